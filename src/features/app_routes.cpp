#include "features/app_routes.h"

#include "app/app_pages.h"
#include "features/auth/login_page.h"
#include "features/auth/welcome_page.h"
#include "features/home/home_shell.h"
#include "features/home/home_shell_controller.h"

void registerAppRoutes()
{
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
