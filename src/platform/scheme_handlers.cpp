#include "platform/scheme_handlers.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTextStream>
#include <QUrl>

namespace SchemeHandlers {

namespace {

std::function<bool(const QUrl &)> &schemeOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

// Whether one association file names a program for `key`.
bool fileNamesHandler(const QString &path, const QString &key)
{
    QFile file(path);
    if (file.size() > 1024 * 1024 || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    bool inAssociations = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inAssociations = line == QLatin1String("[Default Applications]")
                             || line == QLatin1String("[Added Associations]");
            continue;
        }
        if (!inAssociations)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && line.left(equals).trimmed() == key
            && !line.mid(equals + 1).remove(QLatin1Char(';')).trimmed().isEmpty())
            return true;
    }
    return false;
}

} // namespace

bool hasHandler(const QString &scheme)
{
    if (scheme.isEmpty())
        return false;
    const QString key = QStringLiteral("x-scheme-handler/") + scheme.toLower();
    QStringList files;
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        files.append(QDir(folder).filePath(QStringLiteral("mimeapps.list")));
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        files.append(QDir(folder).filePath(QStringLiteral("applications/mimeapps.list")));
        files.append(QDir(folder).filePath(QStringLiteral("applications/defaults.list")));
    }
    for (const QString &path : files)
        if (fileNamesHandler(path, key))
            return true;
    return false;
}

bool open(const QUrl &url)
{
    if (!hasHandler(url.scheme()))
        return false;
    if (const auto &opener = schemeOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

void setOpener(std::function<bool(const QUrl &)> opener)
{
    schemeOpener() = std::move(opener);
}

} // namespace SchemeHandlers
