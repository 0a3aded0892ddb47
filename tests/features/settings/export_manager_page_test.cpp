// The import and export page: share titles, the export of a whole day read
// back by a second reader, the template's download (only a 200 answer
// replaces the user's file), the import's checks, and undoing an import.
#include "features/settings/export_manager_page.h"

#include "common/app_folders.h"
#include "common/pin_code_prompt.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/book_manager.h"
#include "core/managers/export_controller.h"
#include "platform/file_selector.h"
#include "platform/platform_registry.h"
#include "platform/share_sheet.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/fake_server.h"
#include "support/scoped_static_site.h"
#include "support/settings_database_test.h"
#include "support/shell_route.h"
#include "support/signed_in_user.h"
#include "support/test_environment.h"
#include "support/xlsx_reader.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/user_file_save.h"
#include "widgets/zy_text_button.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each dialog answers from a field the test fills beforehand, so the page's code runs without a
// real window. `openFiles` is the exception: it reports a dismissed dialog whatever the fields
// hold, and `fails` does not touch it.
class ExportScriptedSelector : public FileSelector
{
public:
    QCoro::Task<std::optional<QString>> openFile(FileDialogOptions) override { return answer(file); }
    QCoro::Task<std::optional<QStringList>> openFiles(FileDialogOptions) override
    {
        // The lambda captures nothing, so the coroutine needs nothing from the temporary closure
        // that dies with this statement.
        return []() -> QCoro::Task<std::optional<QStringList>> { co_return std::nullopt; }();
    }
    QCoro::Task<std::optional<QString>> saveFileLocation(FileDialogOptions options) override
    {
        // Recorded before the answer is made, so a dialog that is cancelled or throws still leaves
        // its options behind for the test to read.
        saveOptions.append(options);
        return answer(saveTo);
    }
    QCoro::Task<std::optional<QString>> directoryPath(FileDialogOptions) override { return answer(folder); }

    std::optional<QString> file;
    std::optional<QString> folder;
    // What the save dialog answers, and what it was opened with.
    std::optional<QString> saveTo;
    QList<FileDialogOptions> saveOptions;
    // When set, the dialogs that go through `answer` throw instead of answering, whatever value
    // was prepared for them.
    bool fails = false;

private:
    QCoro::Task<std::optional<QString>> answer(std::optional<QString> value)
    {
        // The value and the flag go in as parameters because a coroutine keeps those in its own
        // frame. Captures would live in the temporary closure, which is gone once this statement
        // ends. The exception is held by the task too, so it surfaces where the page awaits the
        // dialog and not at the call.
        return [](std::optional<QString> value, bool fails) -> QCoro::Task<std::optional<QString>> {
            if (fails)
                throw std::runtime_error("picker failed");
            co_return value;
        }(std::move(value), fails);
    }
};

// Reports success for every share and keeps the request, so a test can prove that a path shared
// nothing.
class ExportRecordingShareSheet : public ShareSheet
{
public:
    QCoro::Task<ShareResult> share(ShareRequest request) override
    {
        requests.append(std::move(request));
        co_return ShareResult {ShareStatus::success};
    }
    QList<ShareRequest> requests;
};

class ExportManagerPageTest : public SettingsDatabaseTest
{
protected:
    void SetUp() override
    {
        SettingsDatabaseTest::SetUp();
        BookManager::instance().reload();
        selector = std::make_shared<ExportScriptedSelector>();
        // The fixture keeps a pointer to the same object it registers, so a field changed in the
        // middle of a test counts for the next dialog.
        PlatformRegistry::instance().registerPlugin(selector);
        sheet = std::make_shared<ExportRecordingShareSheet>();
        PlatformRegistry::instance().registerPlugin(sheet);
        // The history belongs to a singleton that outlives a single test. It is emptied here and
        // again in `TearDown`, so that the counts and row positions a test expects start from
        // nothing.
        ExportController::instance().importHistory().set({});
    }
    void TearDown() override
    {
        // A test may install a presenter that refers to its own local variables. Dropping it here
        // also covers a test that an ASSERT ended early.
        setPinCodeConfirmPresenter({});
        ExportController::instance().importHistory().set({});
        SettingsDatabaseTest::TearDown();
    }
    // Adds a bill of 12.5 to book 1. The time is stored as milliseconds since the epoch, taken
    // from a local time, so the day limits in these tests are local midnights.
    static void addBill(const QDateTime &when)
    {
        DB::instance().sql().execute(
            QStringLiteral("INSERT INTO bill_record (bid, income, amount, billTime, tid) VALUES (1, 2, 12.5, ?1, 1)"),
            {when.toMSecsSinceEpoch()});
    }
    static qint64 billCount()
    {
        // `count(*)` yields one row with a non-null integer even for an empty table, so neither
        // `first()` nor the dereference can miss. The count covers all books and days.
        return *DB::instance().sql().rawQuery(QStringLiteral("SELECT count(*) FROM bill_record")).first().at(0).integer();
    }

    std::shared_ptr<ExportScriptedSelector> selector;
    std::shared_ptr<ExportRecordingShareSheet> sheet;
};

TEST(ExportBillDialogBodyTitles, TheShareTitleNamesTheRangeThatWasChosen)
{
    const QDateTime start(QDate(2024, 3, 5), QTime(0, 0));
    const QDateTime end(QDate(2024, 12, 25), QTime(0, 0));
    // An open side of the range is shown as the infinity sign, and with both sides open the
    // brackets go as well. Months and days carry no leading zero: 5 March reads 2024-3-5.
    const struct
    {
        std::optional<QDateTime> start, end;
        const char *title;
    } cases[] = {{std::nullopt, std::nullopt, "日常账单"},
                 {start, std::nullopt, "日常(2024-3-5 - ♾️)账单"},
                 {std::nullopt, end, "日常(♾️ - 2024-12-25)账单"},
                 {start, end, "日常(2024-3-5至2024-12-25)账单"}};
    for (const auto &c : cases)
        EXPECT_EQ(ExportBillDialogBody::shareTitle(QStringLiteral("日常"), c.start, c.end), QString::fromUtf8(c.title));
    // Empty and unreadable pieces become 0 and are not dropped, so "4,x,,17" gives four entries.
    // The undo of an import relies on this being harmless, as its "junk" entry shows.
    EXPECT_EQ(ExportManagerPage::ridsOf(QStringLiteral("4,x,,17")), (QList<qint64> {4, 0, 0, 17}));
}

TEST_F(ExportManagerPageTest, TheWorkbookGoesWhereTheUserSaysWithTheWholeDayAndEveryBill)
{
    // The four plain bills sit on the edges of the day: 00:00:00 and 23:59:59 belong to it, while
    // the next midnight and the last second of the day before do not. With the two odd bills added
    // below, four of the six are exported.
    const QDate day(2024, 6, 1);
    addBill(QDateTime(day, QTime(0, 0)));
    addBill(QDateTime(day, QTime(23, 59, 59)));
    addBill(QDateTime(day.addDays(1), QTime(0, 0)));
    addBill(QDateTime(day.addDays(-1), QTime(23, 59, 59)));
    // A damaged bill (text in its amount and type columns) and one whose
    // remark is longer than a workbook cell holds.
    DB::instance().sql().execute(
        QStringLiteral("INSERT INTO bill_record (bid, income, amount, billTime, tid) VALUES (1, 2, 'abc', ?1, 'x')"),
        {QDateTime(day, QTime(8, 0)).toMSecsSinceEpoch()});
    // The character takes one UTF-16 unit, so `size()` counts 40000 of them, which is over
    // `kMaxCellLength`.
    const QString longRemark = QString(40000, u'长');
    DB::instance().sql().execute(QStringLiteral("INSERT INTO bill_record (bid, income, amount, billTime, tid, remark) "
                                                "VALUES (1, 2, 3.5, ?1, 1, ?2)"),
                                 {QDateTime(day, QTime(9, 0)).toMSecsSinceEpoch(), longRemark});
    QTemporaryDir folder;
    // The user typed a name without its extension.
    selector->saveTo = folder.filePath(QStringLiteral("六月账单"));
    // Both export and button press append to this one list. Finding a single entry after the press
    // therefore also proves that the export opened no folder by itself.
    QStringList revealed;
    bool revealWorks = true;
    UserFileSave::setRevealer([&](const QString &path) {
        revealed.append(path);
        return revealWorks;
    });
    // The list is compared before and after, since the temporary folder may already hold matching
    // files from elsewhere.
    const QStringList cachedBefore = QDir(appTemporaryPath()).entryList({QStringLiteral("pimo*")}, QDir::Files);

    ExportBillDialogBody body;
    // The start's clock time is later than the end's, on the same day. Only the dates may count:
    // taken literally, 15:00 to 09:00 would be a reversed range, yet the whole of 1 June is
    // expected.
    body.setRange(QDateTime(day, QTime(15, 0)), QDateTime(day, QTime(9, 0)));
    awaitTask(body.onExport());
    // The revealer refers to locals of this test, so it is taken out again after each use.
    UserFileSave::setRevealer({});

    ASSERT_EQ(selector->saveOptions.size(), 1);
    EXPECT_EQ(selector->saveOptions.first().suggestedName,
              BookManager::instance().bookOf(0).name + QStringLiteral("(2024-6-1至2024-6-1)账单.xlsx"));
    EXPECT_FALSE(selector->saveOptions.first().initialDirectory.isEmpty());
    const QString written = folder.filePath(QStringLiteral("六月账单.xlsx"));
    ASSERT_TRUE(QFileInfo::exists(written));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList {QStringLiteral("六月账单.xlsx")})
        << "no part file is left beside it";
    EXPECT_EQ(QDir(appTemporaryPath()).entryList({QStringLiteral("pimo*")}, QDir::Files), cachedBefore)
        << "nothing in the hidden cache folder";
    EXPECT_TRUE(sheet->requests.isEmpty()) << "a saved file is not handed to a share that only opens a folder";
    EXPECT_FALSE(toasts.loading);

    const nlohmann::json read = readXlsx(written);
    ASSERT_FALSE(read.is_null());
    ASSERT_EQ(read["rows"].size(), 5u) << "the header and the four bills of that day";
    // Rows follow the bills' time, not the order of insertion: row 0 is the header, row 1 is
    // 00:00, row 2 the damaged bill of 08:00, row 3 the long remark of 09:00 and row 4 is 23:59.
    // Unreadable values turn into placeholders, so one bad bill does not stop the export.
    const QStringList damaged = xlsxRowTexts(read["rows"][2]);
    EXPECT_EQ(damaged.mid(0, 5),
              (QStringList {QStringLiteral("2024-06-01 08:00"), QStringLiteral("支出"), QStringLiteral("--"),
                            QStringLiteral("<none>"), QStringLiteral("--")}));
    const QString cut = QString::fromStdString(read["rows"][3][8][1].get<std::string>());
    // The ellipsis counts towards the limit: the cell holds the first `kMaxCellLength - 1`
    // characters of the remark and then the sign.
    EXPECT_EQ(cut.size(), ExportController::kMaxCellLength);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
    EXPECT_TRUE(longRemark.startsWith(cut.chopped(1)));

    ASSERT_EQ(toasts.actions.size(), 1);
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("已保存到: ") + QDir::toNativeSeparators(written)))
        << toasts.messages.join(u'|').toStdString();
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("1 段文字超过单元格的长度，已截断"));
    // The notice's button shows the file; a folder that does not open is a failure.
    UserFileSave::setRevealer([&](const QString &path) {
        revealed.append(path);
        return revealWorks;
    });
    toasts.actions.first().run();
    EXPECT_EQ(revealed, QStringList {written});
    // The revealer captured this flag by reference, so the second press fails without installing
    // another one.
    revealWorks = false;
    toasts.actions.first().run();
    UserFileSave::setRevealer({});
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("无法打开文件所在的文件夹"));
}

TEST_F(ExportManagerPageTest, ACancelledOrFailedExportSaysSoAndLeavesNoOverlay)
{
    addBill(QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    ExportBillDialogBody body;
    selector->saveTo = std::nullopt;
    awaitTask(body.onExport());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作已取消"));
    // The place is asked for before the overlay goes up, so a cancelled dialog never shows it.
    EXPECT_EQ(toasts.loadingShows, 0);

    // A folder that cannot be written: a file stands where it should be.
    QTemporaryDir folder;
    QFile blocker(folder.filePath(QStringLiteral("not a folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The parent of this path is a regular file, so writing fails whatever rights the user running
    // the tests has.
    selector->saveTo = folder.filePath(QStringLiteral("not a folder/bills.xlsx"));
    awaitTask(body.onExport());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("导出失败! 无法写入所选位置"));
    // Taken together with the next check: the overlay did appear for this attempt and was removed
    // again on the failing path.
    EXPECT_GT(toasts.loadingShows, 0);
    EXPECT_FALSE(toasts.loading);
    EXPECT_TRUE(toasts.actions.isEmpty());

    // Here the end lies a whole day before the start, which is refused, unlike the reversed clock
    // times within one day in the test above.
    body.setRange(QDateTime(QDate(2024, 6, 2), QTime(0, 0)), QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
    awaitTask(body.onExport());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("结束日期不能早于开始日期"));
}

TEST_F(ExportManagerPageTest, DismissingTheBookChooserKeepsTheChosenBook)
{
    DialogTestWindow window;
    // The window is the parent and deletes the body, so the test must not.
    auto *body = new ExportBillDialogBody(window.get());
    body->show();
    body->setBookId(1);
    // The task runs up to the open chooser and is held, not awaited: awaiting it here would wait
    // for an Escape that is only pressed further down.
    QCoro::Task<> choosing = body->chooseBook();
    ASSERT_NE(window.settledTop(), nullptr);
    window.pressEscape();
    awaitTask(std::move(choosing));
    // No answer must not be taken for book 0; the 1 set before has to survive.
    EXPECT_EQ(body->bookId(), 1);
}

TEST_F(ExportManagerPageTest, TheTemplateReplacesTheUsersFileOnlyAfterA200)
{
    FakeServer server;
    ScopedStaticSite site(server.baseUrl());
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("pimo_template.xlsx"));
    {
        // The inner scope closes the file, so its bytes are on disk and no handle is open when the
        // download comes to replace it.
        QFile older(target);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("the user's own template");
    }
    // A file that cannot be opened reads as empty, so a template that was deleted fails the
    // comparisons below as surely as one that was overwritten.
    const auto content = [&] {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    ExportManagerPage page;

    selector->saveTo = std::nullopt;
    awaitTask(page.onDownloadTemplate());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作已取消"));
    // The save dialog proposes the template's name in the user's folder.
    ASSERT_FALSE(selector->saveOptions.isEmpty());
    EXPECT_EQ(selector->saveOptions.last().suggestedName, QStringLiteral("pimo_template.xlsx"));
    EXPECT_EQ(selector->saveOptions.last().initialDirectory, UserFileSave::defaultFolder());

    // The name the user typed, without its extension.
    selector->saveTo = folder.filePath(QStringLiteral("pimo_template"));
    // The error answer carries a body on purpose: a download that ignored the status would put
    // this HTML into the user's file.
    server.reply(QStringLiteral("GET"), QStringLiteral("/pimo_template.xlsx"),
                 FakeResponse {404, QByteArray("<html>not here</html>"), "text/html"});
    awaitTask(page.onDownloadTemplate());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("网络异常或服务器无响应"));
    EXPECT_EQ(content(), QByteArray("the user's own template"));

    server.reply(QStringLiteral("GET"), QStringLiteral("/pimo_template.xlsx"),
                 FakeResponse {200, QByteArray("PK template bytes"), "application/octet-stream"});
    awaitTask(page.onDownloadTemplate());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("已下载到: ") + target);
    // One action in total, so neither the cancelled attempt nor the 404 before it offered to show
    // a file.
    EXPECT_EQ(toasts.actions.size(), 1) << "the notice offers to show the file in its folder";
    EXPECT_FALSE(toasts.loading);
    EXPECT_EQ(content(), QByteArray("PK template bytes"));
    const FakeRequest request = server.requestsTo(QStringLiteral("/pimo_template.xlsx")).last();
    EXPECT_FALSE(request.headers.contains("authorization")) << "a plain client, no application headers";

    // A dialog that cannot open counts as closed (and is logged): nothing
    // is downloaded.
    selector->fails = true;
    // `saveTo` still holds a valid path, so the cancellation can only come from the throwing
    // dialog. The request count is compared with its value just before, as earlier attempts have
    // already reached the server.
    const qsizetype asked = server.requestsTo(QStringLiteral("/pimo_template.xlsx")).size();
    awaitTask(page.onDownloadTemplate());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作已取消"));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/pimo_template.xlsx")).size(), asked);
}

TEST_F(ExportManagerPageTest, TheImportChecksTheSignInTheChoiceAndTheExtension)
{
    ShellRoute route;
    signInForTest(0);
    int logins = 0;
    // The login returns without signing anybody in, so the page has to look at the user again
    // after the wait. That gives two messages: the prompt before the login and the refusal after
    // it.
    homeShellServices().openLoginAndWait = [&]() -> QCoro::Task<> {
        ++logins;
        co_return;
    };
    ExportManagerPage page;
    awaitTask(page.showImportSheet());
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(toasts.messages.mid(toasts.messages.size() - 2),
              (QStringList {QStringLiteral("请先登录"), QStringLiteral("需要登录才能进行导入操作")}));

    signInForTest(3);
    selector->file = std::nullopt;
    awaitTask(page.showImportSheet());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请选择要导入的账单文件"));
    // The test never creates this file; the refusal rests on the extension in the path alone.
    selector->file = QStringLiteral("/tmp/bills.pdf");
    awaitTask(page.showImportSheet());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("仅支持 *.csv、*.xlsx、*.xls 文件"));
    EXPECT_FALSE(ExportController::instance().isImporting());
}

TEST_F(ExportManagerPageTest, AnImportIsForgottenOrUndoneWithItsBills)
{
    DialogTestWindow window;
    addBill(QDateTime::currentDateTime());
    addBill(QDateTime::currentDateTime());
    addBill(QDateTime::currentDateTime());
    // The ids are given out by the database, so they are read back and not assumed.
    const QList<qint64> rids = [] {
        QList<qint64> ids;
        for (const auto &row : DB::instance().sql().rawQuery(QStringLiteral("SELECT rid FROM bill_record ORDER BY rid")))
            ids.append(*row.at(0).integer());
        return ids;
    }();
    // The record lists its bills as comma-separated text. The last piece is not a number and
    // becomes 0, which matches no bill.
    const ImportBean first {QStringLiteral("a.xlsx"), QDateTime::currentDateTime(), 2,
                            QStringLiteral("%1,%2,junk").arg(rids[0]).arg(rids[1])};
    const ImportBean empty {QStringLiteral("b.csv"), QDateTime::currentDateTime(), 0, QString()};
    const ImportBean kept {QStringLiteral("c.xls"), QDateTime::currentDateTime(), 1, QString::number(rids[2])};
    ExportController::instance().importHistory().set({first, empty, kept});
    auto *page = new ExportManagerPage(window.get());
    page->show();
    ASSERT_NE(page->historyHeader(), nullptr);
    EXPECT_EQ(page->historyRows().size(), 3);

    // Answers the sheet that a pending `onDeleteBills` has opened: -1 presses Escape, 0 removes
    // the record only, 1 removes its bills too. The task must be started first and awaited
    // afterwards, since it cannot finish until this has run.
    const auto choose = [&](int press) {
        auto *view = window.settledView<ActionSheetView>();
        ASSERT_NE(view, nullptr);
        if (press < 0)
            window.pressEscape();
        else
            clickCentre(view->itemButtons().at(press));
    };
    // Dismissed: nothing changes.
    QCoro::Task<> dismissed = page->onDeleteBills(first, 0);
    choose(-1);
    awaitTask(std::move(dismissed));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作已取消"));
    EXPECT_EQ(ExportController::instance().importHistory().get().size(), 3);

    // With its bills, but the typed confirmation is not given: the record stays.
    std::optional<bool> answer = false;
    // `answer` is captured by reference, so setting it to true later changes the reply of the
    // presenter already installed.
    setPinCodeConfirmPresenter([&](const QString &, const QString &, const std::optional<QString> &)
                                   -> QCoro::Task<std::optional<bool>> { co_return answer; });
    QCoro::Task<> refused = page->onDeleteBills(first, 0);
    choose(1);
    awaitTask(std::move(refused));
    // The closed sheet must be gone before the next one opens, or `choose` could find the old
    // view.
    window.waitUntilClear();
    EXPECT_EQ(ExportController::instance().importHistory().get().size(), 3);
    EXPECT_EQ(billCount(), 3);

    answer = true;
    QCoro::Task<> undone = page->onDeleteBills(first, 0);
    choose(1);
    awaitTask(std::move(undone));
    window.waitUntilClear();
    EXPECT_EQ(billCount(), 1) << "the two bills of the import, not the third; \"junk\" names no bill";
    // The remaining records move up, so `empty` and then `kept` stand at position 0 when their
    // turn comes, and the calls below pass 0 again.
    EXPECT_EQ(ExportController::instance().importHistory().get(), (QList<ImportBean> {empty, kept}));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("已删除"));

    // An empty rids still offers both choices; with bills it deletes none.
    QCoro::Task<> none = page->onDeleteBills(empty, 0);
    choose(1);
    awaitTask(std::move(none));
    window.waitUntilClear();
    EXPECT_EQ(billCount(), 1);
    QCoro::Task<> recordOnly = page->onDeleteBills(kept, 0);
    choose(0);
    awaitTask(std::move(recordOnly));
    // The bill that `kept` names is still there: the first choice forgets the import and leaves
    // its bills alone.
    EXPECT_EQ(billCount(), 1);
    EXPECT_TRUE(ExportController::instance().importHistory().get().isEmpty());
    EXPECT_EQ(page->historyHeader(), nullptr) << "no records, no header";
}

} // namespace
