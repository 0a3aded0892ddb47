// What the application installs behind the screens' hooks, through the same
// routes the program registers (the test main registers them).
#include "features/app_routes.h"

#include "app/app_navigator.h"
#include "app/app_pages.h"
#include "app/data_center.h"
#include "common/toast.h"
#include "core/controllers/cash_screens.h"
#include "core/controllers/page_controller_registry.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/share_book_manager.h"
#include "core/http/http_controller.h"
#include "features/functions/bill_edit/bill_edit_controller.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "features/home/home_shell_controller.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/dictionary_builders.h"
#include "support/fake_server.h"
#include "support/recording_toasts.h"
#include "support/signed_in_user.h"
#include "support/test_database.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/sheet/bill_detail_sheet.h"

#include <QLabel>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

using namespace DictionaryBuilders;

// The dialog painted over all others of the host.
ZyDialogRoute *topmostRoute(QWidget *host)
{
    ZyDialogRoute *topmost = nullptr;
    for (QObject *child : host->children()) {
        if (auto *route = qobject_cast<ZyDialogRoute *>(child))
            topmost = route;
    }
    return topmost;
}

class AppRoutesTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        BookManager::instance().setBookListForTest({makeBook(1)});
        BillTypeManager::instance().setTypesForTest({makeType(20, 2)});
        DataCenter::instance().currentBookId().set(1);
        setToastPresenter(&toasts);
    }
    void TearDown() override
    {
        setToastPresenter(nullptr);
        PageControllerRegistry::instance().clear();
        BillTypeManager::instance().setTypesForTest({});
        FreshDatabaseTest::TearDown();
    }

    RecordingToasts toasts;
};

// "编辑" on a bill while an editor is open: that editor comes to the front
// and the user is told, no second editor opens.
TEST_F(AppRoutesTest, ASecondEditorRequestBringsTheOpenEditorForward)
{
    DialogTestWindow window;
    QCoro::Task<std::optional<BillBean>> editing = BillEditPage::show(window.get(), {});
    auto *editor = window.settledView<BillEditPage>();
    ASSERT_NE(editor, nullptr);
    ZyDialogRoute *editorRoute = window.top();
    QCoro::Task<std::optional<QVariant>> above = showZyDialog(window.get(), new QLabel(QStringLiteral("above")));
    window.settledTop();
    ASSERT_NE(topmostRoute(editorRoute->parentWidget()), editorRoute);

    BillBean other;
    other.rid = 99;
    other.bid = 1;
    const BillDetailEditOutcome outcome
        = awaitTask(BillDetailSheetServices::instance().editBill(window.get(), other, false));
    EXPECT_FALSE(outcome.saved);
    EXPECT_FALSE(outcome.deleted);
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("已有一个账单正在编辑，已切换到该编辑器")});
    EXPECT_EQ(window.get()->findChildren<BillEditPage *>().size(), 1);
    // Raised over the dialog that covered it.
    EXPECT_EQ(topmostRoute(editorRoute->parentWidget()), editorRoute);
}

// The detail sheet's contact name opens the contact's page; an id without a
// contact opens nothing.
TEST_F(AppRoutesTest, TheDetailSheetsContactOpensTheContactPage)
{
    DialogTestWindow window;
    CommonGroupBean contact;
    contact.cmgid = 5;
    contact.type = 2;
    contact.name = QStringLiteral("Lin");
    CommonGroupManager::instance().setGroups({contact});
    BillDetailSheetServices::instance().contactPage(window.get(), 404);
    QApplication::processEvents();
    EXPECT_EQ(window.get()->findChild<QWidget *>(QStringLiteral("ContactPage")), nullptr);
    BillDetailSheetServices::instance().contactPage(window.get(), 5);
    EXPECT_TRUE(processEventsUntil([&] { return window.get()->findChild<QWidget *>(QStringLiteral("ContactPage")); }));
    CommonGroupManager::instance().setGroups({});
}

// The editor's and the forms' currency rows open the currency chooser, not
// "该功能即将推出".
TEST_F(AppRoutesTest, TheCurrencyRowsOpenTheCurrencyChooser)
{
    DialogTestWindow window;
    for (const bool form : {false, true}) {
        SCOPED_TRACE(form ? "form" : "editor");
        QCoro::Task<std::optional<CurrencyBean>> choosing = form
            ? BillFormServices::instance().chooseCurrency(window.get(), QStringLiteral("CNY"))
            : BillEditServices::instance().chooseCurrency(window.get(), QStringLiteral("CNY"));
        EXPECT_NE(window.settledTop(), nullptr);
        EXPECT_TRUE(toasts.messages.isEmpty()) << toasts.messages.join(QLatin1Char('|')).toStdString();
        window.pressEscape();
        EXPECT_FALSE(awaitTask(std::move(choosing)).has_value());
        window.waitUntilClear();
    }
}

// A balance correction of a shared book's account asks the synchroniser
// instead of failing with "操作失败" after the correction was saved.
TEST_F(AppRoutesTest, TheSharedBookSyncOfTheAccountScreensGoesToTheSynchroniser)
{
    shareBookCashCalls().throttleSyncBill();
    BillEditServices::instance().throttleSyncBill();
    EXPECT_TRUE(toasts.messages.isEmpty()) << toasts.messages.join(QLatin1Char('|')).toStdString();
}

// A shared book the server denied takes the window back to book
// management: the pages over the home route go, and the main shell shows
// its book entry.
TEST_F(AppRoutesTest, ADeniedSharedBookReturnsToBookManagement)
{
    FakeServer server;
    HttpController::instance().setBaseUrl(server.baseUrl());
    signInForTest(7);
    AppNavigator navigator {{{AppPages::kHome, [] { return new QWidget; },
                              [] {
                                  AppNavigator::global()->lazyPut<HomeShellController>(
                                      [] { return std::make_unique<HomeShellController>(false); });
                              }},
                             {QStringLiteral("/book/edit"), [] { return new QWidget; }, {}},
                             {QStringLiteral("/book/tags"), [] { return new QWidget; }, {}}}};
    AppNavigator::setGlobal(&navigator);
    const auto restore = qScopeGuard([] {
        AppNavigator::setGlobal(nullptr);
        signInForTest(0);
        homeShellServices() = {};
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
    });
    navigator.offAllNamed(AppPages::kHome);
    navigator.pushNamed(QStringLiteral("/book/edit"));
    navigator.pushNamed(QStringLiteral("/book/tags"));
    server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/book/book/SB7/update_params/"),
                         QStringLiteral("denied"), nullptr, QStringLiteral("你已不在该账本"));

    EXPECT_FALSE(awaitTask(ShareBookManager::instance().setTags(QStringLiteral("SB7"), {})));
    ASSERT_TRUE(processEventsUntil([] {
        HomeShellController *shell = HomeShellController::find();
        return shell && shell->currentPage.get() == Shell::AppPage::more;
    }));
    EXPECT_EQ(navigator.routeStack(), QStringList {AppPages::kHome});
    EXPECT_EQ(HomeShellController::find()->currentMoreEntry.get(), MoreEntry::bookManager);
    EXPECT_EQ(toasts.messages.value(toasts.messages.size() - 1), QStringLiteral("你已不在该账本"));
}

} // namespace
