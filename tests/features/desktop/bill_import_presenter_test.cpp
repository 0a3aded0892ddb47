// A bill file dropped on the window, imported by keyboard alone: the source
// sheet, the account sheet and the report.
#include "features/desktop/bill_import_presenter.h"

#include "app/app_navigator.h"
#include "common/toast.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/http_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "features/desktop/external_file_import.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/fake_server.h"
#include "support/keyboard_flow.h"
#include "support/recording_toasts.h"
#include "support/scoped_static_site.h"
#include "support/signed_in_user.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/sheet/cash_batch_create_sheet.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_text_button.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Each case gets a fresh database, user 9 signed in, and one fake server that answers both the API
// and the bill parser. The dialogs open over a real window, so focus and keys take the path they
// take in the program.
class BillImportPresenterTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        setToastPresenter(&toasts);
        HttpController::instance().setBaseUrl(server.baseUrl() + QLatin1Char('/'));
        // Signing in comes before the two reloads, so accounts and books are loaded with user 9 as
        // the current user.
        signInForTest(9);
        awaitTask(CashManager::instance().reload());
        BookManager::instance().reload();
        // The global navigator is process-wide: the one found here is kept and put back in
        // TearDown, so later cases don't reach this fixture's member.
        previous_ = AppNavigator::global();
        AppNavigator::setGlobal(&navigator);
        navigator.offAllNamed(QStringLiteral("/home"));
        window.get()->layout()->addWidget(&navigator);
        file = folder.filePath(QStringLiteral("wechat.csv"));
        // The bytes reach the disk when this local QFile is destroyed at the end of SetUp, before
        // a test body hands the path to the import. The content hardly matters, since the fake
        // server decides what was parsed.
        QFile bytes(file);
        ASSERT_TRUE(bytes.open(QIODevice::WriteOnly));
        bytes.write("a,b\n");
    }
    void TearDown() override
    {
        // Dialogs still closing belong to the window and may need the navigator, so they finish
        // before anything is taken apart.
        window.waitUntilClear();
        window.get()->layout()->removeWidget(&navigator);
        // Adding the navigator to the layout made the window its parent. Unparenting it leaves the
        // fixture as the only owner of this member.
        navigator.setParent(nullptr);
        AppNavigator::setGlobal(previous_);
        ExternalFileImport::hooks() = {};
        setToastPresenter(nullptr);
        signInForTest(0);
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
        FreshDatabaseTest::TearDown();
    }

    // Reads the first column of the first row. No row, or a value that isn't an integer, gives -1,
    // so a query that yields nothing can't pass for a count of 0.
    static qint64 count(const QString &query)
    {
        const QList<SqlRow> rows = DB::instance().sql().rawQuery(query);
        const qint64 *value = rows.isEmpty() ? nullptr : rows[0].at(0).integer();
        return value ? *value : -1;
    }

    DialogTestWindow window;
    AppNavigator navigator {{{QStringLiteral("/home"), [] { return new QWidget; }, {}}}};
    FakeServer server;
    // Initialised from server.baseUrl(), so it has to stay declared after the server. It also goes
    // away before the server does, which ends the override while the address is still valid.
    ScopedAppSetting parseHost {"excel_parse_host", server.baseUrl()};
    RecordingToasts toasts;
    QTemporaryDir folder;
    QString file;
    // A QPointer turns null if the earlier navigator is destroyed meanwhile, so TearDown can't
    // restore a dangling one.
    QPointer<AppNavigator> previous_;
};

} // namespace

TEST_F(BillImportPresenterTest, ADroppedFileImportsByKeyboardAlone)
{
    // Both rows share one category but name different accounts. That is where the report's numbers
    // come from: 2 bills, 1 new category, 2 new accounts.
    server.serveExcelParse(Json::array({
        Json {{"date", 1709640000000}, {"type", "进口货"}, {"income", 2}, {"amount", 12.5}, {"cash1", "零钱通"}},
        Json {{"date", 1709640000000}, {"type", "进口货"}, {"income", 2}, {"amount", 3}, {"cash1", "亲属卡"}},
    }));
    ExternalFileImport::hooks().importBills = importBillFile;
    // A QCoro task starts running when it is called, so the import is already on its way to the
    // source question when this returns. The keys below answer each dialog, and the task is
    // awaited only after the last one.
    QCoro::Task<> dropped = ExternalFileImport::handleLocalFile(window.get(), file);

    // The source sheet: Down from the dialog to the first choice, once more
    // to "微信", Enter takes it.
    auto *sources = window.settledView<ActionSheetView>();
    ASSERT_NE(sources, nullptr);
    auto *title = sources->findChild<QLabel *>(QStringLiteral("DialogTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("文件从哪里导出的？"));
    ASSERT_TRUE(KeyboardFlow::key(Qt::Key_Down));
    EXPECT_EQ(KeyboardFlow::focused(), sources->itemButtons()[0]);
    // From item 0 the focus goes to 1, then 2, then back to 1, which checks Up as well as Down
    // before Enter chooses.
    KeyboardFlow::key(Qt::Key_Down);
    KeyboardFlow::key(Qt::Key_Down);
    KeyboardFlow::key(Qt::Key_Up);
    EXPECT_EQ(KeyboardFlow::focused(), sources->itemButtons()[1]);
    KeyboardFlow::key(Qt::Key_Return);

    // The account sheet with the two new accounts: Down past both rows to
    // "添加所有账户", Enter adds them.
    ASSERT_TRUE(processEventsUntil([&] {
        // The upload and its reply lie between the two sheets, so for a while there may be no top
        // dialog, or one still moving. Keys sent before it settles could miss it.
        return window.top() && window.top()->isSettled()
            && qobject_cast<CashBatchCreateSheet *>(window.top()->content());
    }));
    auto *accounts = window.settledView<CashBatchCreateSheet>();
    ASSERT_EQ(accounts->rows().size(), 2);
    for (int step = 0; step < 4; ++step)
        KeyboardFlow::key(Qt::Key_Down);
    auto *addAll = accounts->findChild<ZyConfirmButton *>(QStringLiteral("CashBatchAddAll"));
    ASSERT_NE(addAll, nullptr);
    // The confirm button is a wrapper; the keyboard focus sits on the inner button, so that is
    // what gets compared.
    EXPECT_EQ(KeyboardFlow::focused(), addAll->button());
    KeyboardFlow::key(Qt::Key_Return);

    // The report; Enter closes it.
    ASSERT_TRUE(processEventsUntil([&] {
        return window.top() && window.top()->isSettled() && qobject_cast<TipDialogView *>(window.top()->content());
    }));
    auto *report = window.settledView<TipDialogView>();
    EXPECT_EQ(report->messageLabel()->text(),
              QStringLiteral("已导入2条账单\n已创建1个新分类（可通过分类管理可修改图标或名字）\n"
                             "已创建2个新账户（可通过资产管理修改图标等设置）"));
    KeyboardFlow::key(Qt::Key_Return);
    awaitTask(std::move(dropped));
    window.waitUntilClear();
    // value(0) yields an empty entry if nothing was uploaded, so a missing upload fails the
    // comparison instead of reading past the list. The second choice must arrive as "wechat".
    EXPECT_EQ(server.excelParseUploads().value(0).value(QStringLiteral("pt")), QByteArray("wechat"));
    // Looks the bills up through the accounts' cid, which proves that they were linked to the
    // newly created accounts and not merely inserted.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM bill_record WHERE cid IN (SELECT cid FROM cash WHERE name IN "
                                   "('零钱通', '亲属卡'))")),
              2);
}

// Runs the import twice with the presenter passed directly, without the drop hook: first cancelled
// at the source question, then answered by a server that finds no bills.
TEST_F(BillImportPresenterTest, EscapeLeavesTheSourceSheetAndTheFailureTipOffersSupport)
{
    QCoro::Task<> importing = ExportController::instance().importFromFile(file, billImportPresenterFor(window.get()));
    ASSERT_NE(window.settledView<ActionSheetView>(), nullptr);
    window.pressEscape();
    auto *cancelled = window.settledView<TipDialogView>();
    ASSERT_NE(cancelled, nullptr);
    EXPECT_EQ(cancelled->messageLabel()->text(), QStringLiteral("操作已取消，请选择文件导出来源"));
    KeyboardFlow::key(Qt::Key_Return);
    awaitTask(std::move(importing));
    // The source is asked for before anything is sent, so a cancelled import leaves the server
    // without an upload.
    EXPECT_TRUE(server.excelParseUploads().isEmpty());

    server.serveExcelParse(Json::array(), QStringLiteral("文件无法识别"));
    importing = ExportController::instance().importFromFile(file, billImportPresenterFor(window.get()));
    ASSERT_NE(window.settledView<ActionSheetView>(), nullptr);
    KeyboardFlow::key(Qt::Key_Up);
    KeyboardFlow::key(Qt::Key_Up);
    KeyboardFlow::key(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] {
        return window.top() && window.top()->isSettled() && qobject_cast<TipDialogView *>(window.top()->content());
    }));
    auto *failed = window.settledView<TipDialogView>();
    // The two messages take different ways: the dialog says that there is nothing to import and
    // offers the support button, while the server's own text arrives as a toast.
    EXPECT_EQ(failed->messageLabel()->text(), QStringLiteral("没有可导入的账单"));
    ASSERT_NE(failed->serviceButton(), nullptr);
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("文件无法识别")));
    KeyboardFlow::key(Qt::Key_Return);
    awaitTask(std::move(importing));
    // Up from the dialog went to "取消", once more to "其他记账App".
    EXPECT_EQ(server.excelParseUploads().value(0).value(QStringLiteral("pt")), QByteArray("other"));
}
