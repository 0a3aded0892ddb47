#pragma once

#include <QString>

#include <functional>

class QUrl;

// Links of another application's scheme ("xhsdiscover://…") that a page may
// hand on: only when the desktop's MIME associations name a program for
// "x-scheme-handler/<scheme>".
namespace SchemeHandlers {

// Whether a mimeapps.list (or defaults.list) of the XDG configuration and
// data folders names a handler for the scheme.
bool hasHandler(const QString &scheme);
// Hands the link to its handler; false when none is named or the desktop
// refused it.
bool open(const QUrl &url);
// Stands in for the desktop in tests; none: QDesktopServices.
void setOpener(std::function<bool(const QUrl &)> opener);

} // namespace SchemeHandlers
