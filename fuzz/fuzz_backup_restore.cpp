// What a restore reads of a file before it touches the live database: the
// name rules, the header test, the look at an unpacked database's first bytes
// and the read-only validation of the database.
// The first byte gives the length of the file name; the rest is the file.
#include "fuzz_support.h"

#include "core/managers/backup_file_check.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir folder;
    if (size == 0 || !folder.isValid())
        return 0;
    const std::size_t nameLength = std::min<std::size_t>(data[0], size - 1);
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(nameLength));
    const BackupFileLayers layers = backupFileLayers(name);
    if (layers.zipped && !layers.encrypted)
        __builtin_trap();

    const QString path = QDir(folder.path()).filePath(QStringLiteral("candidate.db"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data + 1 + nameLength), qint64(size - 1 - nameLength));
    }
    if (hasSQLiteHeader(path))
        (void)isUsableAppDatabase(path);
    QFile::remove(path);
    // The look at the unpacked content's first bytes, with the size an
    // archive would declare for it; a header that passes shows SQLite's text.
    const QByteArray content(reinterpret_cast<const char *>(data + 1 + nameLength), qsizetype(size - 1 - nameLength));
    const quint64 declared = content.size() >= 8 ? qFromLittleEndian<quint64>(content.constData() + content.size() - 8)
                                                 : quint64(content.size());
    if (backupDatabaseStartAgrees(content.left(100), declared) && !content.startsWith("SQLite format 3"))
        __builtin_trap();
    (void)backupDatabaseStartAgrees(content.left(100), quint64(content.size()));
    return 0;
}
