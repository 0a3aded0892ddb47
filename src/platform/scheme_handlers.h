#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// Links into other programs ("mqqapi:", "xhsdiscover:") go only to a program
// the desktop names for their scheme in its MIME associations
// ("x-scheme-handler/<scheme>" in a mimeapps.list), and only for the schemes
// the application knows; everything else is refused before the desktop sees it.
namespace SchemeHandlers {

// The schemes that may leave the application this way.
const QStringList &allowedSchemes();
// The mimeapps.list files in XDG order (config home, config dirs, data home
// applications, data dirs applications).
QStringList mimeAppsFiles();
// Whether one of those files names a handler for `scheme` under
// "[Default Applications]" or "[Added Associations]".
bool hasHandler(const QString &scheme);
// Hands `url` to its handler; false for a scheme not allowed, without a
// handler, or when the desktop refused it.
bool openWithHandler(const QUrl &url);
// What hands the link on: the desktop unless a test sets another (none: the desktop again).
void setDesktopOpener(std::function<bool(const QUrl &)> opener);

} // namespace SchemeHandlers
