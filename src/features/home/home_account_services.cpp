/*
 * Connects the home shell's checks, the bill controller and the shared-book sync to the singletons
 * that do the work, and signs the user out. installHomeAccountServices() only stores callbacks;
 * each looks up what it needs when it runs.
 */
#include "features/home/home_account_services.h"

#include "app/app_navigator.h"
#include "app/app_pages.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "core/managers/bill_controller.h"
#include "core/managers/share_book_manager.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "features/home/home_shell_checks.h"

void installHomeAccountServices()
{
    HomeShellCheckServices &services = homeShellCheckServices();
    services.refreshProfile = []() -> QCoro::Task<bool> {
        const bool refreshed = co_await UserController::instance().myProfile();
        co_return refreshed;
    };
    services.rebuildApplication = [] {
        // The navigator is looked up at each call, and without one nothing is rebuilt.
        if (AppNavigator *navigator = AppNavigator::global())
            navigator->rebuildPages();
    };
    // The false is the clearLocalData argument, so this logout leaves local data in place.
    services.logoutKeepingData = []() -> QCoro::Task<> { co_await UserController::instance().logout(false); };

    ShareBookManager &shared = ShareBookManager::instance();
    services.shareBooksSyncAll = [] { return ShareBookManager::instance().syncAll(); };
    services.shareBooksSyncAllOnLogin = [] { return ShareBookManager::instance().syncAllOnLogin(); };
    // The bill arrives by value and is moved on to the shared-book manager.
    BillController::instance().setShareBillDeleter(
        [](BillBean bill) { return ShareBookManager::instance().deleteBill(std::move(bill)); });
    shared.setSyncFailureTip([](const QString &message) {
        TipDialogOptions options;
        options.showService = true;
        // Not awaited: the sync goes on to its end.
        QCoro::Task<> shown = showTipDialog(translate(QStringLiteral("账单同步失败")), translate(message), options);
        Q_UNUSED(shown);
    });
}

// Waits for the logout before leaving the page. A failure is logged and does not stop the move to
// the sign-in page.
QCoro::Task<> signOutFromMainWindow(bool clearLocalData)
{
    try {
        co_await UserController::instance().logout(clearLocalData);
    } catch (const std::exception &error) {
        // The user is signed out all the same; the wipe is what failed.
        logError(QStringLiteral("logout"), error);
    }
    // Without a navigator, or if it does not know the sign-in route, the current page stays.
    if (AppNavigator *navigator = AppNavigator::global(); navigator && navigator->hasRoute(AppPages::kLogin))
        navigator->offAllNamed(AppPages::kLogin);
}
