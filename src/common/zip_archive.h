#pragma once

#include "common/errors.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One-entry ZIP archives held in memory, as the backup files carry them.
class ZipArchive
{
public:
    // An archive with one deflated entry named `entryName` (UTF-8) holding
    // `content`, stamped with the current time. Throws FormatError.
    static QByteArray packOne(const QString &entryName, const QByteArray &content);

    struct Entry
    {
        QString name;
        QByteArray content;
    };
    // An archive of the entries in their order, names in UTF-8. Throws
    // FormatError.
    static QByteArray packMany(const QList<Entry> &entries);
    // The first file entry in archive order (directory entries are passed
    // over), none when the archive holds no file. Throws FormatError when
    // the bytes are no ZIP archive or the entry is damaged.
    // Read into memory, so it refuses an entry larger than
    // kExpandedSizeCeiling.
    static std::optional<Entry> firstFile(const QByteArray &archive);

    // No backup comes near this; an archive that expands past it is a
    // mistake or an attack, whatever the free space.
    static constexpr quint64 kExpandedSizeCeiling = quint64(2) << 30;
    // Left free on the disk after an extraction: SQLite and the log still
    // need room to write.
    static constexpr quint64 kFreeSpaceReserve = quint64(64) << 20;

    // The most an archive may expand to when extracted into `folder`: the
    // ceiling, or the free space of its volume less the reserve when that is
    // smaller.
    static quint64 expandedSizeLimit(const QString &folder);

    // Streams the first file entry (as firstFile picks it) of the archive at
    // `archivePath` into `targetPath` (mode 0600), holding only a small piece
    // of it in memory, and returns the entry's name; none when the archive
    // holds no file. Throws ExpandedSizeError when the entry declares or
    // turns out to be larger than `limit`, FormatError when the file is no
    // ZIP archive, the entry is damaged or the target cannot be written;
    // after a failure no target file is left.
    static std::optional<QString> extractFirstFile(const QString &archivePath, const QString &targetPath,
                                                   quint64 limit);
};

// An archive refused because it would expand past the bound.
class ExpandedSizeError : public FormatError
{
public:
    using FormatError::FormatError;
};
