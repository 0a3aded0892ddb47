/*
 * Makes its own navigator the global one for as long as the object lives and opens "/home" on it,
 * with a binding that registers how the controller is built. The destructor clears the global
 * pointer, signs out and resets the shell's services.
 */
#pragma once

#include "app/app_navigator.h"
#include "core/controllers/user_controller.h"
#include "support/signed_in_user.h"
#include "features/home/home_shell_controller.h"

#include <QWidget>

#include <memory>

// The main window's route with its controller registered, the controller
// built without its start-up unless the case starts it.
class ShellRoute
{
public:
    explicit ShellRoute(bool runStartup = false)
        : navigator({{QStringLiteral("/home"), [] { return new QWidget; },
                      [runStartup] {
                          AppNavigator::global()->lazyPut<HomeShellController>(
                              [runStartup] { return std::make_unique<HomeShellController>(runStartup); });
                      }}})
    {
        // Has to precede offAllNamed(), because the route's binding reaches the navigator through
        // AppNavigator::global().
        AppNavigator::setGlobal(&navigator);
        navigator.offAllNamed(QStringLiteral("/home"));
    }
    ~ShellRoute()
    {
        AppNavigator::setGlobal(nullptr);
        signInForTest(0);
        homeShellServices() = {};
    }

    HomeShellController &controller() { return *HomeShellController::find(); }

    AppNavigator navigator;
};
