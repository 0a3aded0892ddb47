#include "first_frame_probe.h"
#include "host_channel_handler.h"
#include "install_application.h"
#include "main_window.h"

#include "app/app_lock.h"
#include "app/app_main.h"
#include "app/data_center.h"
#include "common/private_files.h"
#include "features/desktop/desktop_application_menus.h"
#include "features/desktop/external_file_import.h"
#include "features/settings/lock/secure_application.h"
#include "platform/process_time_zone.h"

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
    // The application's id: the name of its desktop entry (packaging/), so that
    // the window takes the entry's icon and name (Wayland's app id too).
    QGuiApplication::setDesktopFileName(QStringLiteral("app.pimo.Pimo"));
    // Closing the last window quits the program.
    QApplication::setQuitOnLastWindowClosed(true);

    MainWindow window;
    LinuxHostPlatformOperations hostOperations;
    installApplication(&window, hostOperations);
    FirstFrameProbe::installIfRequested(&window);
    // Files dropped anywhere on the window: bill files, backups, pictures, PDF files.
    installDesktopFileDrop(&window);
    // The application and edit menus, with Ctrl+Q and Ctrl+H on the window,
    // all under the application lock: while it is locked, neither the content
    // nor the menus' shortcuts take any input.
    QCoro::Task<> startup = appMain([](QWidget *root) {
        return new SecureApplication(new DesktopMenuScope(root), DataCenter::instance().lock().secureController());
    });
    return QApplication::exec();
}
