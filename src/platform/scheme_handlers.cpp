/*
 * Decides whether a link may go to another program, then hands it on. openWithHandler() asks
 * hasHandler(), which checks the scheme against the fixed list and then reads the mimeapps.list
 * files in order until one names a handler. The files are read again on each query, so a newly
 * installed handler counts without a restart. The opener is the one piece of state that can be
 * changed, shared by the whole process.
 */
#include "platform/scheme_handlers.h"

#include "platform/url_launcher.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

namespace {

QStringList schemeXdgList(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // An unset and an empty variable both take the fallback, and empty entries are dropped:
    // "/a::/b" gives "/a" and "/b".
    QStringList parts = (value.isEmpty() ? fallback : value).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return parts;
}

QString schemeXdgHome(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // The fallback is appended directly to the home path, so it must begin with a slash.
    return value.isEmpty() ? QDir::homePath() + fallback : value;
}

// Whether the file names a handler for `mime` in one of the two sections.
bool schemeNamesHandler(const QString &path, const QString &mime)
{
    QFile file(path);
    // A file over 1 MiB counts as naming no handler. A missing file has size 0 and is turned away
    // by open().
    if (file.size() > (1 << 20) || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other header switches matching off, so an entry under "[Removed Associations]"
            // does not count as a handler.
            inSection = line == QLatin1String("[Default Applications]") || line == QLatin1String("[Added Associations]");
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" or with nothing before it; the key must equal `mime` exactly.
        if (equals <= 0 || line.left(equals).trimmed() != mime)
            continue;
        const QStringList handlers = line.mid(equals + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &handler : handlers) {
            // "a.desktop;b.desktop;" passes at its first entry. A key with an empty value does not
            // end the search; later lines and files may still name a handler.
            if (handler.trimmed().endsWith(QLatin1String(".desktop")))
                return true;
        }
    }
    return false;
}

std::function<bool(const QUrl &)> &schemeDesktopOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

} // namespace

void SchemeHandlers::setDesktopOpener(std::function<bool(const QUrl &)> opener)
{
    schemeDesktopOpener() = std::move(opener);
}

const QStringList &SchemeHandlers::allowedSchemes()
{
    static const QStringList schemes {QStringLiteral("mqqapi"), QStringLiteral("xhsdiscover")};
    return schemes;
}

QStringList SchemeHandlers::mimeAppsFiles()
{
    QStringList files;
    const QString name = QStringLiteral("/mimeapps.list");
    files << schemeXdgHome("XDG_CONFIG_HOME", QStringLiteral("/.config")) + name;
    for (const QString &dir : schemeXdgList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")))
        files << dir + name;
    files << schemeXdgHome("XDG_DATA_HOME", QStringLiteral("/.local/share")) + QStringLiteral("/applications") + name;
    for (const QString &dir : schemeXdgList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        files << dir + QStringLiteral("/applications") + name;
    return files;
}

bool SchemeHandlers::hasHandler(const QString &scheme)
{
    // Scheme names are case-insensitive; the associations name them in
    // lower case.
    const QString lower = scheme.toLower();
    // Checked first, so an unknown scheme causes no file to be read.
    if (!allowedSchemes().contains(lower))
        return false;
    const QString mime = QStringLiteral("x-scheme-handler/") + lower;
    for (const QString &file : mimeAppsFiles()) {
        if (schemeNamesHandler(file, mime))
            return true;
    }
    return false;
}

bool SchemeHandlers::openWithHandler(const QUrl &url)
{
    if (!url.isValid() || !hasHandler(url.scheme()))
        return false;
    return schemeDesktopOpener() ? schemeDesktopOpener()(url) : openWithDesktop(url);
}
