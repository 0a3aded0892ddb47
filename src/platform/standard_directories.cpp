/*
 * Works out the application's folders from the XDG variables and creates them on the way. Each
 * path passes through ensureFolder(), which throws StateError rather than return a folder that
 * could not be made. The free functions reach the folders through the registry, so a facility must
 * be registered before they are called.
 */
#include "platform/standard_directories.h"

#include "common/app_folders.h"
#include "common/errors.h"
#include "common/private_files.h"
#include "platform/platform_registry.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

const QString kApplicationFolderName = QStringLiteral("PimoDesktop");

QString ensureFolder(const QString &path, bool isPrivate)
{
    if (path.isEmpty())
        throw StateError(QStringLiteral("No standard folder could be determined"));
    if (!makePrivatePath(path))
        throw StateError(QStringLiteral("Cannot create folder %1").arg(path));
    // Applied on each call, so a folder that already existed is narrowed to its owner as well.
    if (isPrivate)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return QDir(path).absolutePath();
}

QString xdgHome(const char *variable, const QString &fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    // The XDG rules ignore relative values.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    // With home "/home/u", ".cache" gives "/home/u/.cache".
    return QDir::home().filePath(fallbackBelowHome);
}

} // namespace

// The sources go through the registry instead of capturing this object, so they do not depend on
// how long it lives.
StandardDirectories::StandardDirectories()
{
    // Looked up on each call, so a later registration (a test's fake) wins.
    setAppFolderSource({[] { return directories().temporaryPath(); },
                        [] { return directories().applicationDocumentsPath(); }});
}

QString XdgStandardDirectories::applicationSupportPath() const
{
    // Other programs keep data here too, so its permissions are not narrowed.
    return ensureFolder(xdgHome("XDG_DATA_HOME", QStringLiteral(".local/share")), false);
}

QString XdgStandardDirectories::applicationDocumentsPath() const
{
    // The parent is made in a step of its own so that it becomes private too, not just "documents"
    // inside it.
    const QString appFolder = ensureFolder(QDir(applicationSupportPath()).filePath(kApplicationFolderName), true);
    return ensureFolder(QDir(appFolder).filePath(QStringLiteral("documents")), true);
}

QString XdgStandardDirectories::temporaryPath() const
{
    const QString cacheHome = ensureFolder(xdgHome("XDG_CACHE_HOME", QStringLiteral(".cache")), false);
    return ensureFolder(QDir(cacheHome).filePath(kApplicationFolderName), true);
}

const StandardDirectories &directories()
{
    return PlatformRegistry::instance().get<StandardDirectories>();
}

QString applicationFolderPath()
{
    return ensureFolder(QDir(directories().applicationSupportPath()).filePath(kApplicationFolderName), true);
}
