#include "features/home/home_account_services.h"

#include "app/app_navigator.h"
#include "app/app_pages.h"
#include "core/controllers/user_controller.h"
#include "features/home/home_shell_checks.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/signed_in_user.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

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
        signInForTest(0);
    }

    AppNavigator navigator {{{AppPages::kHome, [] { return new QWidget; }},
                             {AppPages::kLogin, [] { return new QWidget; }},
                             {QStringLiteral("/other"), [] { return new QWidget; }}}};
};

TEST_F(HomeAccountServicesTest, SigningOutFromTheMainWindowLeavesOnlyTheLoginPage)
{
    HomeShellCheckServices &services = homeShellCheckServices();
    ASSERT_TRUE(services.refreshProfile && services.rebuildApplication && services.logoutKeepingData);
    EXPECT_FALSE(awaitTask(services.refreshProfile())) << "nobody signed in: nothing to refresh";

    signInForTest(4);
    KeyValueStore::instance().write(QStringLiteral("preference"), true);
    awaitTask(services.logoutKeepingData());
    EXPECT_FALSE(UserController::instance().logined());
    EXPECT_FALSE(KeyValueStore::instance().hasData(QString::fromLatin1(UserController::kStorageKey)));
    EXPECT_TRUE(KeyValueStore::instance().readBool(QStringLiteral("preference"))) << "the data stays";
    EXPECT_EQ(navigator.routeStack(), QStringList {AppPages::kHome}) << "the shell's duty leaves the routes alone";

    signInForTest(4);
    navigator.pushNamed(QStringLiteral("/other"));
    awaitTask(signOutFromMainWindow(false));
    EXPECT_FALSE(UserController::instance().logined());
    EXPECT_EQ(navigator.routeStack(), QStringList {AppPages::kLogin});
}

} // namespace
