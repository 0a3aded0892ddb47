#include "features/home/home_account_services.h"

#include "app/app_navigator.h"
#include "app/app_pages.h"
#include "common/file_logger.h"
#include "core/controllers/user_controller.h"
#include "features/home/home_shell_checks.h"

void installHomeAccountServices()
{
    HomeShellCheckServices &services = homeShellCheckServices();
    services.refreshProfile = []() -> QCoro::Task<bool> {
        const bool refreshed = co_await UserController::instance().myProfile();
        co_return refreshed;
    };
    services.rebuildApplication = [] {
        if (AppNavigator *navigator = AppNavigator::global())
            navigator->rebuildPages();
    };
    services.logoutKeepingData = []() -> QCoro::Task<> { co_await UserController::instance().logout(false); };
}

QCoro::Task<> signOutFromMainWindow(bool clearLocalData)
{
    try {
        co_await UserController::instance().logout(clearLocalData);
    } catch (const std::exception &error) {
        // The user is signed out all the same; the wipe is what failed.
        logError(QStringLiteral("logout"), error);
    }
    if (AppNavigator *navigator = AppNavigator::global(); navigator && navigator->hasRoute(AppPages::kLogin))
        navigator->offAllNamed(AppPages::kLogin);
}
