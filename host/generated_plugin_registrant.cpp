#include "generated_plugin_registrant.h"

#include "platform/platform_registry.h"
#include "platform/standard_directories.h"
#include "platform/window_manager.h"

#include <memory>

void registerGeneratedPlugins(PlatformRegistry &registry, QWidget *window)
{
    registry.registerPlugin(std::make_shared<XdgStandardDirectories>());
    registry.registerPlugin(std::make_shared<QtWindowManager>(window));
}
