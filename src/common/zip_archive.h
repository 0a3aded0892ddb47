#pragma once

#include "common/errors.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One-entry ZIP archives, as the backup files carry them: written and read
// as streams, piece by piece, so that an archive of any size passes through
// a few hundred KiB of memory; and small archives of several entries held in
// memory, for sharing.
class ZipArchive
{
public:
    // Takes bytes as they come out; throwing from it stops the work.
    using Sink = std::function<void(const char *data, qint64 size)>;
    // `length` bytes of the archive from `offset` (fewer at its end).
    using ReadAt = std::function<QByteArray(quint64 offset, qint64 length)>;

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
    // Deflate never gives more than this many bytes for one compressed byte;
    // an entry declaring more than that is lying.
    static constexpr quint64 kMaxDeflateRatio = 1032;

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

    // --- streams ---

    // Where the first file entry lies and what its central-directory record
    // declares.
    struct EntryInfo
    {
        QString name;
        quint16 method = 0;
        quint32 crc = 0;
        quint64 compressedSize = 0;
        quint64 uncompressedSize = 0;
        quint64 localHeaderOffset = 0;
    };
    // Reads the end record and the central directory of an archive of
    // `archiveSize` bytes, nothing else: the first file entry, none when
    // there is no file. FormatError for no archive, a damaged directory, an
    // entry beyond the archive, an encrypted entry or a method other than
    // stored and deflate; ExpandedSizeError for a declared size that the
    // compressed bytes cannot give.
    static std::optional<EntryInfo> firstFileInfo(quint64 archiveSize, const ReadAt &readAt);
    // The first `count` bytes of the entry's content (fewer when it is
    // shorter), unpacked from its first compressed bytes alone: a look at
    // the content before it is unpacked. FormatError when they do not unpack.
    static QByteArray entryStart(const EntryInfo &entry, const ReadAt &readAt, qint64 count);

    // Takes an archive's bytes in order, from its first, and hands the
    // content of `entry` to the sink; the rest is passed over. What it hands
    // on never goes past the declared size: more is refused with
    // ExpandedSizeError before it is handed on. `finish` checks that the
    // entry was whole (size and CRC), FormatError otherwise.
    class EntryReader
    {
    public:
        EntryReader(EntryInfo entry, Sink sink);
        ~EntryReader();
        EntryReader(const EntryReader &) = delete;
        EntryReader &operator=(const EntryReader &) = delete;

        void feed(const char *data, qint64 size);
        void finish();

    private:
        struct State;
        std::unique_ptr<State> state_;
    };

    // Writes a one-entry archive to the sink as the content is written: a
    // local header, the deflated content, a data descriptor (the sizes and
    // CRC known only at the end), the central directory and its end record.
    // The entry is stamped with the current time; its name is UTF-8.
    class Writer
    {
    public:
        Writer(const QString &entryName, Sink sink);
        ~Writer();
        Writer(const Writer &) = delete;
        Writer &operator=(const Writer &) = delete;

        void write(const char *data, qint64 size);
        void finish();

    private:
        struct State;
        std::unique_ptr<State> state_;
    };
};

// An archive refused because it would expand past the bound.
class ExpandedSizeError : public FormatError
{
public:
    using FormatError::FormatError;
};
