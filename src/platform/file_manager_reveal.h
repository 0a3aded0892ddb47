#pragma once

#include "platform/url_launcher.h"

#include <QString>

class QDBusConnection;

// Shows a file selected in the desktop's file manager without opening it:
// "ShowItems" of the org.freedesktop.FileManager1 service on `bus`; when no
// such service answers, its folder through `opener` (the desktop when empty).
// False when neither took it. The file itself is never opened or run.
bool revealInFileManager(const QString &path, const QDBusConnection &bus, DesktopUrlOpener opener = {});
// The same on the session bus.
bool revealInFileManager(const QString &path);
