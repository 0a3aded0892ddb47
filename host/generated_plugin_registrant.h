#pragma once

class PlatformRegistry;
class QWidget;

// Registers every platform facility of this system with `registry`, in the
// fixed order the application library expects; `window` is the main window.
void registerGeneratedPlugins(PlatformRegistry &registry, QWidget *window);
