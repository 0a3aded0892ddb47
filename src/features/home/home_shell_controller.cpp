#include "features/home/home_shell_controller.h"

#include "platform/key_value_store.h"

namespace {
int g_created = 0;
}

HomeShellController::HomeShellController()
{
    ++g_created;
    // From now on start-up goes straight to the main window.
    KeyValueStore::instance().write(QStringLiteral("launch_completed"), true);
}

int HomeShellController::createdCount()
{
    return g_created;
}
