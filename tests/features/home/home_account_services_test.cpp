/*
 * Checks the account hooks that installHomeAccountServices() puts into the shared shell services,
 * and the tip it gives the share book manager for failed syncs. The tests call those hooks and
 * managers directly, then look at the sign-in state, the stored data, the route stack or the
 * dialog on screen. Hooks and the global navigator are process-wide, so the fixture installs them
 * before each test and clears them after it.
 */
#include "features/home/home_account_services.h"

#include "app/app_navigator.h"
#include "app/app_pages.h"
#include "common/errors.h"
#include "core/controllers/user_controller.h"
#include "core/managers/share_book_manager.h"
#include "features/home/home_shell_checks.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/signed_in_user.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/contact_us_hook.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/zy_text_button.h"

#include <QLabel>
#include <QScopeGuard>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The navigator is a member, so a fresh one exists for each test; TearDown withdraws it as the
// global one before it is destroyed.
class HomeAccountServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppNavigator::setGlobal(&navigator);
        navigator.offAllNamed(AppPages::kHome);
        installHomeAccountServices();
    }
    void TearDown() override
    {
        AppNavigator::setGlobal(nullptr);
        homeShellCheckServices() = {};
        ShareBookManager::instance().setSyncFailureTip({});
        signInForTest(0);
    }

    AppNavigator navigator {{{AppPages::kHome, [] { return new QWidget; }},
                             {AppPages::kLogin, [] { return new QWidget; }},
                             {QStringLiteral("/other"), [] { return new QWidget; }}}};
};

TEST_F(HomeAccountServicesTest, SigningOutFromTheMainWindowLeavesOnlyTheLoginPage)
{
    HomeShellCheckServices &services = homeShellCheckServices();
    // Checked before use, because the lines below call these hooks directly and an empty one could
    // not be called.
    ASSERT_TRUE(services.refreshProfile && services.rebuildApplication && services.logoutKeepingData);
    EXPECT_FALSE(awaitTask(services.refreshProfile())) << "nobody signed in: nothing to refresh";

    signInForTest(4);
    // An unrelated entry that must survive: signing out removes the user's own storage key and
    // leaves the other data.
    KeyValueStore::instance().write(QStringLiteral("preference"), true);
    awaitTask(services.logoutKeepingData());
    EXPECT_FALSE(UserController::instance().logined());
    EXPECT_FALSE(KeyValueStore::instance().hasData(QString::fromLatin1(UserController::kStorageKey)));
    EXPECT_TRUE(KeyValueStore::instance().readBool(QStringLiteral("preference"))) << "the data stays";
    EXPECT_EQ(navigator.routeStack(), QStringList {AppPages::kHome}) << "the shell's duty leaves the routes alone";

    signInForTest(4);
    // A second page on the stack shows that signOutFromMainWindow() replaces all routes, where the
    // hook tested above changed none.
    navigator.pushNamed(QStringLiteral("/other"));
    awaitTask(signOutFromMainWindow(false));
    EXPECT_FALSE(UserController::instance().logined());
    EXPECT_EQ(navigator.routeStack(), QStringList {AppPages::kLogin});
}

// A sync page refused with a text for the user: the tip titled "账单同步失败"
// with that text, "知道了" and the customer-service button, which opens the
// contact page.
TEST_F(HomeAccountServicesTest, AFailedSyncPageWithAUserTextShowsTheTipWithCustomerService)
{
    // The tip is meant to appear in the dialog window created below, so the fixture's navigator is
    // taken out of the way first.
    AppNavigator::setGlobal(nullptr);
    // The notices' own opener of the customer-service page.
    int contactOpened = 0;
    setContactUsOpener([&contactOpened](QWidget *) { ++contactOpened; });
    // The opener refers to the local counter, so it is removed on every way out of the test,
    // including a failed ASSERT.
    const auto restore = qScopeGuard([] { setContactUsOpener({}); });
    DialogTestWindow window;
    ShareBookManager::instance().reportPageFailure(AppException(QStringLiteral("账本已被删除")));
    // Waits for the dialog to settle before returning it; a null result means that no tip came up.
    auto *tip = window.settledView<TipDialogView>();
    ASSERT_NE(tip, nullptr);
    QStringList shown;
    // The texts are gathered from all labels, so the check does not depend on the dialog's layout,
    // and a failure prints what was shown.
    for (QLabel *label : tip->findChildren<QLabel *>())
        shown.append(label->text());
    EXPECT_TRUE(shown.contains(QStringLiteral("账单同步失败"))) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("账本已被删除"))) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("知道了"))) << shown.join(u'|').toStdString();
    ASSERT_NE(tip->serviceButton(), nullptr);
    clickCentre(tip->serviceButton());
    EXPECT_EQ(contactOpened, 1);
    // The customer-service button leaves the tip open, so it still has to be closed by its own
    // button before the window can become clear.
    clickCentre(tip->okButton());
    window.waitUntilClear();
    EXPECT_TRUE(window.routes().isEmpty());
}

} // namespace
