#include "features/app_routes.h"

#include "app/app_pages.h"
#include "core/beans/home/registry/home_registry_init.h"
#include "features/home/cards/card_views.h"
#include "features/home/dashboard/app_home_page.h"
#include "features/home/overview/overview_hooks.h"
#include "features/auth/login_page.h"
#include "features/auth/welcome_page.h"
#include "features/home/home_shell.h"
#include "features/home/home_shell_controller.h"
#include "widgets/dialogs/move_cash_bills_dialog.h"

namespace {

void installDashboard()
{
    homeShellServices().registerHomeCards = [] {
        HomeRegistryInit::initialize();
        registerCardViews();
    };
    // The overview shows the current book's dashboard with its sale entry.
    overviewHooks().dashboardPage = [](QWidget *context) -> QWidget * {
        return new AppHomePage(std::nullopt, true, context);
    };
}

} // namespace

void registerAppRoutes()
{
    installDashboard();
    installMoveCashBillsDialog();
    AppPages::setRoutes({
        {AppPages::kWelcome, [] { return new WelcomePage(); }, {}},
        {AppPages::kLogin, [] { return new LoginPage(); }, {}},
        {AppPages::kHome, [] { return new HomeShell(); },
         [] {
             if (auto *navigator = AppNavigator::global())
                 navigator->lazyPut<HomeShellController>([] { return std::make_unique<HomeShellController>(); });
         }},
    });
}
