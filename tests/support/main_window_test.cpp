/*
 * Sets up and takes down the surroundings of a main window test; the test itself calls
 * openMainWindow between the two.
 */
#include "support/main_window_test.h"

#include "app/app_navigator.h"
#include "app/app_pages.h"
#include "app/pimo_app.h"
#include "core/controllers/page_controller_registry.h"
#include "features/app_routes.h"
#include "features/home/home_shell_controller.h"
#include "support/test_environment.h"
#include "widgets/focus_ring.h"

#include <gtest/gtest.h>

#include <QApplication>

MainWindowTest::MainWindowTest() = default;

// Defined here because unique_ptr needs the complete PimoApp to delete it, and the header only
// declares the class.
MainWindowTest::~MainWindowTest() = default;

void MainWindowTest::SetUp()
{
    FreshDatabaseTest::SetUp();
    setToastPresenter(&toasts);
}

void MainWindowTest::openMainWindow()
{
    registerAppRoutes();
    // The host shows the keyboard's focus so.
    KeyboardFocusFrame::install();
    app = std::make_unique<PimoApp>(AppPages::kHome);
    app->resize(1400, 900);
    app->show();
    app->activateWindow();
    QApplication::setActiveWindow(app.get());
    ASSERT_TRUE(processEventsUntil([] {
        const HomeShellController *shell = HomeShellController::find();
        return shell && shell->isStarted();
    }));
}

void MainWindowTest::TearDown()
{
    // The window goes first, while the navigator, controllers and toast presenter are still in
    // place; the drain then runs what is queued before the registry is cleared.
    app.reset();
    AppNavigator::setGlobal(nullptr);
    drainEvents();
    PageControllerRegistry::instance().clear();
    setToastPresenter(nullptr);
    FreshDatabaseTest::TearDown();
}
