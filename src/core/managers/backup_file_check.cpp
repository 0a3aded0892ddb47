/*
 * Judges a backup by the text of its path, by its first bytes or by opening it as a database, with
 * separate checks that do not call one another.
 */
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

namespace {

quint32 bigEndian(const QByteArray &bytes, int at, int length)
{
    quint32 value = 0;
    for (int i = 0; i < length; ++i)
        value = (value << 8) | uchar(bytes.at(at + i));
    return value;
}

} // namespace

bool backupDatabaseStartAgrees(const QByteArray &head, quint64 size)
{
    // The explicit length 16 keeps the closing zero byte in the comparison.
    if (head.size() < 100 || !head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return false;
    // Two bytes cannot hold 65536, so the SQLite format writes that page size as 1.
    quint64 pageSize = bigEndian(head, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0 || size % pageSize != 0)
        return false;
    // The header's page count holds when it was written by the same change
    // as the "valid for" number.
    const quint64 pages = bigEndian(head, 28, 4);
    const bool countHolds = pages > 0 && bigEndian(head, 24, 4) == bigEndian(head, 92, 4);
    // With 4096-byte pages and a current count of 10, sizes up to 40960 agree; without a current
    // count the whole-pages rule alone decides.
    return !countHolds || size <= pages * pageSize;
}
