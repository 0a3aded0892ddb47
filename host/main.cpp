#include "first_frame_probe.h"
#include "generated_plugin_registrant.h"
#include "host_channel_handler.h"
#include "main_window.h"

#include "app/app_main.h"
#include "common/private_files.h"
#include "app/managers_rebinder.h"
#include "features/app_routes.h"
#include "features/home/home_shell_controller.h"
#include "platform/platform_registry.h"
#include "platform/process_time_zone.h"
#include "widgets/bill_type_icon.h"
#include "widgets/button_keys.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/sheet/bill_members_sheet.h"
#include "widgets/response_layouts/responsive_dialog_opener.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    pinProcessTimeZone();
    restrictNewFileModes();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PimoDesktop"));
    QApplication::setApplicationVersion(QStringLiteral(PIMO_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/host/pimo-desktop.svg")));
    // Names the desktop entry the run script installs, so the window takes its icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("pimo-desktop"));
    // Closing the last window quits the program.
    QApplication::setQuitOnLastWindowClosed(true);

    MainWindow window;
    LinuxHostPlatformOperations hostOperations;
    installHostChannel(hostOperations);
    registerGeneratedPlugins(PlatformRegistry::instance(), &window);

    registerAppRoutes();
    // A restored database file restarts the managers the main window's way.
    setManagersStarter(&HomeShellController::rebindManagersAfterDatabaseReplace);
    installResponsiveDialogOpener();
    // Tips, confirmations and choices asked for below the widgets show as dialogs.
    installStandardDialogPresenters();
    // Enter presses the focused button, as Space does.
    installButtonKeys();
    installBillTypeIconPainter();
    // The member rows of the bill forms open the member chooser.
    installBillMembersSheetOpener();
    FirstFrameProbe::installIfRequested(&window);
    QCoro::Task<> startup = appMain();
    return QApplication::exec();
}
