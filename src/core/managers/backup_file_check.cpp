#include "core/managers/backup_file_check.h"

#include "core/db/restored_database.h"

#include <QFile>

BackupFileLayers backupFileLayers(const QString &path)
{
    BackupFileLayers layers;
    layers.encrypted = path.contains(QStringLiteral(".velnor"));
    layers.zipped
        = path.contains(QStringLiteral(".zip.velnor")) || (layers.encrypted && path.contains(QStringLiteral(".zip")));
    return layers;
}

bool hasSQLiteHeader(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16).contains("SQLite");
}

bool isUsableAppDatabase(const QString &path)
{
    return RestoredDatabase::usableVersion(path).has_value();
}
