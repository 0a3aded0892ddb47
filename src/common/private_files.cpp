/*
 * Creates folders and files that only their owner can open, giving the mode at creation or before
 * any content is written instead of narrowing it afterwards.
 */
#include "common/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <sys/stat.h>

QFileDevice::Permissions privateFolderPermissions()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
}

QFileDevice::Permissions privateFilePermissions()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

bool makePrivatePath(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString target = QDir::cleanPath(QDir(path).absolutePath());
    // QDir::mkpath would give every folder it creates the umask's mode.
    QStringList missing;
    // Walks up to the nearest existing folder. With only "/a" present, "/a/b/c" gives "/a/b",
    // "/a/b/c": parents come first because mkdir makes one level at a time.
    for (QString current = target; !QFileInfo::exists(current);) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        // The root is its own parent, so the walk must stop there.
        if (parent == current)
            break;
        current = parent;
    }
    for (const QString &folder : std::as_const(missing)) {
        // Another process may have made it meanwhile; only the outcome counts.
        if (!QDir().mkdir(folder, privateFolderPermissions()) && !QFileInfo(folder).isDir())
            return false;
    }
    return QFileInfo(target).isDir();
}

void restrictNewFileModes()
{
    ::umask(S_IRWXG | S_IRWXO);
}

bool writePrivateFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // The mode is set before the bytes go in, and commit comes last: if an earlier step fails, the
    // old file stays.
    const bool written = file.open(QIODevice::WriteOnly) && file.setPermissions(privateFilePermissions()) &&
                         file.write(bytes) == bytes.size() && file.commit();
    if (!written && error)
        *error = file.errorString();
    return written;
}
