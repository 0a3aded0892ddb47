#include "app/app_pages.h"

#include "features/auth/login_page.h"
#include "features/auth/welcome_page.h"
#include "features/home/home_shell.h"
#include "features/home/home_shell_controller.h"

QList<AppRoute> AppPages::routes()
{
    return {
        {kWelcome, [] { return new WelcomePage(); }, {}},
        {kLogin, [] { return new LoginPage(); }, {}},
        {kHome, [] { return new HomeShell(); },
         [] {
             if (auto *navigator = AppNavigator::global())
                 navigator->lazyPut<HomeShellController>([] { return std::make_unique<HomeShellController>(); });
         }},
    };
}
