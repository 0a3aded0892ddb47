// The application lock on a real X server with a real window manager: the
// program is started as the host starts it, with a PIN set, and driven from
// outside with xdotool as a person would: minimised, activated again, the PIN
// typed, Ctrl+N pressed, the window closed. Every wait is bounded; the
// program prints "N passed, N failed" and exits 0 only when every check
// passed and closing the window ended the event loop with 0.
#include "host_channel_handler.h"
#include "install_application.h"
#include "main_window.h"

#include "app/app_lock.h"
#include "app/app_main.h"
#include "app/data_center.h"
#include "app/secure_application_controller.h"
#include "common/clock.h"
#include "features/desktop/desktop_application_menus.h"
#include "features/home/home_shell.h"
#include "features/settings/lock/secure_application.h"
#include "platform/key_value_store.h"
#include "platform/standard_directories.h"
#include "support/private_home.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

constexpr int kStepBoundMs = 20000;
constexpr int kWholeBoundMs = 240000;
const QString kPin = QStringLiteral("2580");

int g_passed = 0;
int g_failed = 0;

void check(bool condition, const char *what)
{
    if (condition) {
        ++g_passed;
        std::printf("[ OK ] %s\n", what);
    } else {
        ++g_failed;
        std::printf("[FAIL] %s\n", what);
    }
    std::fflush(stdout);
}

// Runs the event loop until `done` holds or the bound passes.
bool waitUntil(const std::function<bool()> &done, int boundMs = kStepBoundMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > boundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Lets the events of the last action arrive (a settled state, not a timing).
void settle(int ms = 600)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// xdotool with the event loop running meanwhile, so that the window answers
// whatever the window manager asks of it.
bool xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForStarted(kStepBoundMs))
        return false;
    if (!waitUntil([&process] { return process.state() == QProcess::NotRunning; })) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

SecureApplicationController &controller()
{
    return DataCenter::instance().lock().secureController();
}

void advanceClock(qint64 ms)
{
    Clock::setFixed(QDateTime::fromMSecsSinceEpoch(Clock::nowMSecsSinceEpoch() + ms));
}

void runChecks(MainWindow &window, const int &editorOpenings)
{
    QString id;
    const auto activate = [&] {
        return xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id})
            && waitUntil([&] { return window.isActiveWindow() && !window.isMinimized(); });
    };
    const auto minimise = [&] {
        return xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), id})
            && waitUntil([&] { return window.isMinimized(); });
    };
    const auto typePin = [&] {
        return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), kPin});
    };
    const auto pressRecord = [&] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+n")}); };

    check(waitUntil([&] { return window.findChild<SecureApplication *>() && window.isVisible(); }),
          "the window shows the wrapped application");
    id = QString::number(window.winId());
    check(waitUntil([] { return controller().locked(); }), "a set PIN locks the window at start");
    check(activate(), "the window manager activates the window");

    pressRecord();
    settle();
    check(editorOpenings == 0, "Ctrl+N while locked opens nothing");

    check(typePin(), "xdotool types the PIN");
    check(waitUntil([] { return !controller().locked(); }), "the typed PIN unlocks");
    pressRecord();
    check(waitUntil([&] { return editorOpenings == 1; }), "Ctrl+N reaches the window once unlocked");

    // Within a minute of unlocking, going away does not lock.
    advanceClock(1000);
    check(minimise(), "xdotool minimises the window");
    settle();
    check(!controller().locked(), "minimised within the grace: not locked");
    check(activate(), "activated again");
    settle();
    check(!controller().locked(), "back within the grace: still open");

    // A minute after unlocking, going away locks; coming back keeps it.
    advanceClock(SecureApplicationController::kGraceMs);
    check(minimise(), "minimised again after the grace");
    check(waitUntil([] { return controller().locked(); }), "minimised after the grace: locked");
    check(activate(), "activated after the grace");
    settle();
    check(controller().locked(), "activated again: stays locked");
    pressRecord();
    settle();
    check(editorOpenings == 1, "Ctrl+N while locked again opens nothing");

    // Lock at once: minimising locks without the grace.
    check(typePin() && waitUntil([] { return !controller().locked(); }), "the PIN unlocks again");
    DataCenter::instance().lock().setLockImmediately(true);
    check(controller().lockImmediately(), "the setting reaches the controller");
    check(minimise(), "minimised with lock at once");
    check(waitUntil([] { return controller().locked(); }), "with lock at once, minimising locks");
    check(activate(), "activated before closing");
    settle();

    // The window manager's close (Alt+F4) ends the program; a locked window
    // closes without asking.
    check(xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")}), "the window manager is asked to close");
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/pimo-lock-x11-XXXXXX"));
    if (!home.isValid())
        return 2;
    usePrivateHome(home.path());
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("no X display\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PimoDesktop"));
    QApplication::setQuitOnLastWindowClosed(true);
    Clock::setFixed(QDateTime::currentDateTime());

    MainWindow window;
    LinuxHostPlatformOperations hostOperations;
    installApplication(&window, hostOperations);
    // A returning user (the main window, not the welcome) with a PIN.
    KeyValueStore::instance().open(applicationFolderPath());
    KeyValueStore::instance().write(QStringLiteral("launch_completed"), true);
    if (!DataCenter::instance().lock().setPinCode(kPin)) {
        std::printf("the PIN could not be stored\n");
        return 2;
    }
    KeyValueStore::instance().save();

    QCoro::Task<> startup = appMain([](QWidget *root) {
        return new SecureApplication(new DesktopMenuScope(root), DataCenter::instance().lock().secureController());
    });

    QTimer watchdog;
    int editorOpenings = 0;
    bool checksDone = false;
    QTimer::singleShot(0, &application, [&] {
        // The editor itself is not under test: whether the shortcut reached
        // the content is.
        HomeShellPages::setBillEditorOpener([&editorOpenings](std::optional<QDateTime>) { ++editorOpenings; });
        runChecks(window, editorOpenings);
        checksDone = true;
        // From here only the close is awaited.
        watchdog.start(kStepBoundMs);
    });
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &application, [] {
        std::printf("[FAIL] the program did not end in time\n");
        QApplication::exit(3);
    });
    watchdog.start(kWholeBoundMs);

    const int code = QApplication::exec();
    check(checksDone && code == 0, "closing the window ended the program with 0");
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    Clock::reset();
    return g_failed == 0 ? 0 : 1;
}
