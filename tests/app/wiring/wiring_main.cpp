// The wiring test's own main: it must read every hook before anything is
// installed, so it cannot share the main of the other test programs, which
// installs the routes first.
#include "hook_inventory.h"
#include "wiring_defaults.h"

#include "host_channel_handler.h"
#include "install_application.h"
#include "main_window.h"
#include "support/private_home.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QHash<QString, const std::type_info *> g_defaults;
}

const QHash<QString, const std::type_info *> &hookDefaults()
{
    return g_defaults;
}

int main(int argc, char **argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/pimo-wiring-XXXXXX"));
    if (!home.isValid())
        return 2;
    usePrivateHome(home.path());
    useOffscreenUnlessSet();

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PimoDesktop"));
    for (const HookEntry &entry : hookInventory())
        g_defaults.insert(entry.name, entry.held());

    MainWindow window;
    LinuxHostPlatformOperations hostOperations;
    installApplication(&window, hostOperations);

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
