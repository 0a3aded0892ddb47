#pragma once

#include <QByteArray>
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
    // The first file entry in archive order (directory entries are passed
    // over), none when the archive holds no file. Throws FormatError when
    // the bytes are no ZIP archive or the entry is damaged.
    static std::optional<Entry> firstFile(const QByteArray &archive);
};
