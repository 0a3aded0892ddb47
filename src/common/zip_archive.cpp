/*
 * Parses ZIP records directly and unpacks or packs with zlib; packing several entries goes through
 * QuaZip. Reading runs backwards through the format: the end record locates the directory, the
 * directory yields the first entry that is not a folder, and that entry is then unpacked from its
 * local header on. The streaming reader and writer keep their state between calls and pass bytes
 * to a sink. Each needs a closing finish(): the reader checks lengths and CRC there, the writer
 * emits the descriptor, directory and end record. The whole-archive functions at the end combine
 * these parts.
 */
#include "common/zip_archive.h"

#include "common/errors.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QStorageInfo>
#include <QtEndian>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <zlib.h>

#include <algorithm>

namespace {

// 256 KiB: the slice handed to zlib at a time, whose counters are narrower than qint64, and also
// the size of the writer's output buffer and of file reads.
constexpr qint64 kPieceSize = qint64(256) << 10;
// Signatures are compared after a little-endian read, so the file bytes "PK", 3, 4 appear here as
// 0x04034b50.
constexpr quint32 kLocalHeaderSignature = 0x04034b50;
constexpr quint32 kCentralHeaderSignature = 0x02014b50;
constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kZip64EndSignature = 0x06064b50;
constexpr quint32 kZip64LocatorSignature = 0x07064b50;
constexpr quint32 kDescriptorSignature = 0x08074b50;
// The three sizes cover the fixed parts of the records; names, extra fields and comments of
// variable length follow them.
constexpr int kLocalHeaderSize = 30;
constexpr int kCentralHeaderSize = 46;
constexpr int kEndSize = 22;
// The end record's comment is at most this long, so the record lies within
// the last kEndSize + kMaxComment bytes.
constexpr int kMaxComment = 0xffff;
// A backup's directory holds one entry; even a crafted one is read only this
// far.
constexpr quint64 kMaxDirectorySize = quint64(1) << 20;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
constexpr quint16 kFlagEncrypted = 0x0001;
// Set when a local header leaves CRC and sizes at zero and a descriptor after the data carries
// them. The reading side does not depend on it, because it takes these values from the directory.
constexpr quint16 kFlagDescriptor = 0x0008;
constexpr quint16 kFlagUtf8 = 0x0800;

// The get functions check no bounds: the caller must already know that the whole number lies
// within `bytes`. Any alignment of `at` will do.
quint16 get16(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 get32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint64 get64(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint64>(bytes.constData() + at);
}

void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Both separators count, since some archives store names with backslashes.
bool isDirectoryEntry(const QString &name)
{
    return name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
}

QString sizeRefusal(quint64 size, quint64 limit)
{
    return QStringLiteral("the entry expands to %1 bytes or more, past the limit of %2 bytes").arg(size).arg(limit);
}

// A callback may answer with fewer bytes at the end of the archive or after a failed seek. Turning
// that into an exception here lets callers use fixed offsets in the result without checking again.
QByteArray readExactly(const ZipArchive::ReadAt &readAt, quint64 offset, qint64 length)
{
    QByteArray bytes = readAt(offset, length);
    if (bytes.size() != length)
        throw FormatError(QStringLiteral("damaged archive: cut short"));
    return bytes;
}

// The directory's place, from the end record (or its 64-bit form).
struct Directory
{
    quint64 offset = 0;
    quint64 size = 0;
    quint64 entries = 0;
    // Where the records after the directory begin: entries end before it.
    quint64 end = 0;
};

// Finds the end record in the archive's tail, replaces its values with the 64-bit ones where it
// points to them, and returns only a place that lies wholly before the closing records.
Directory readDirectoryPlace(quint64 archiveSize, const ZipArchive::ReadAt &readAt)
{
    if (archiveSize < quint64(kEndSize))
        throw FormatError(QStringLiteral("not a ZIP archive: too short"));
    const quint64 tailLength = std::min<quint64>(archiveSize, kEndSize + kMaxComment);
    const quint64 tailStart = archiveSize - tailLength;
    const QByteArray tail = readExactly(readAt, tailStart, qint64(tailLength));
    qsizetype at = tail.size() - kEndSize;
    // The scan goes backwards from the last possible position, so the record nearest the end wins.
    // Signature bytes alone do not suffice: the comment length must also fit. With a 100-byte
    // archive and no comment, the first try is at 78, and 78 + 22 + 0 <= 100 accepts it.
    for (; at >= 0; --at) {
        if (get32(tail, at) == kEndSignature && quint64(at) + kEndSize + get16(tail, at + 20) <= tailLength)
            break;
    }
    if (at < 0)
        throw FormatError(QStringLiteral("not a ZIP archive: no end record"));
    Directory directory;
    const quint64 endAt = tailStart + quint64(at);
    directory.entries = get16(tail, at + 10);
    directory.size = get32(tail, at + 12);
    directory.offset = get32(tail, at + 16);
    directory.end = endAt;
    // A field of all ones announces that the real value is in the 64-bit record. It may also be a
    // plain value, as with exactly 65535 entries, so a missing locator is no error and the 32-bit
    // values stand.
    const bool wide = directory.entries == 0xffff || directory.size == 0xffffffffu || directory.offset == 0xffffffffu;
    // The 20-byte locator sits directly before the end record; without this check the unsigned
    // subtraction would wrap.
    if (wide && endAt >= 20) {
        const QByteArray locator = readExactly(readAt, endAt - 20, 20);
        if (get32(locator, 0) == kZip64LocatorSignature) {
            const quint64 recordAt = get64(locator, 8);
            // The first comparison must come first, as it keeps the subtraction in the second from
            // wrapping. The second demands room for the record's 56 fixed bytes before the
            // locator.
            if (recordAt > endAt - 20 || endAt - 20 - recordAt < 56)
                throw FormatError(QStringLiteral("damaged archive: 64-bit end record"));
            const QByteArray record = readExactly(readAt, recordAt, 56);
            if (get32(record, 0) != kZip64EndSignature)
                throw FormatError(QStringLiteral("damaged archive: 64-bit end record"));
            directory.entries = get64(record, 32);
            directory.size = get64(record, 40);
            directory.offset = get64(record, 48);
            // The directory must now end before the 64-bit record, which precedes the locator and
            // the end record.
            directory.end = recordAt;
        }
    }
    // Written with a subtraction because offset + size could overflow with 64-bit values and slip
    // past a plain sum check.
    if (directory.offset > directory.end || directory.size > directory.end - directory.offset)
        throw FormatError(QStringLiteral("damaged archive: directory out of place"));
    // Checked before the caller reads the directory into memory, so the declared size cannot force
    // a large allocation.
    if (directory.size > kMaxDirectorySize)
        throw FormatError(QStringLiteral("damaged archive: directory too large"));
    return directory;
}

// The 64-bit values an entry's extra field holds for those of its 32-bit
// fields that are all ones, in the format's order.
void applyZip64Extra(const QByteArray &extra, ZipArchive::EntryInfo &info, bool wideUncompressed, bool wideCompressed,
                     bool wideOffset)
{
    // The extra field is a chain of blocks, each with a 2-byte id, a 2-byte length and its data.
    // Blocks with other ids are stepped over; one to three bytes left at the end are ignored.
    for (qsizetype at = 0; at + 4 <= extra.size();) {
        const quint16 id = get16(extra, at);
        const quint16 length = get16(extra, at + 2);
        if (at + 4 + length > extra.size())
            throw FormatError(QStringLiteral("damaged archive: extra field"));
        if (id == 0x0001) {
            qsizetype field = at + 4;
            const qsizetype end = field + length;
            const auto next = [&](quint64 &value) {
                if (field + 8 > end)
                    throw FormatError(QStringLiteral("damaged archive: 64-bit sizes"));
                value = get64(extra, field);
                field += 8;
            };
            // The block holds values only for the fields that overflowed, packed without gaps, so
            // the order of these calls matters. If just the compressed size and the offset are
            // wide, they come from its bytes 0 to 7 and 8 to 15.
            if (wideUncompressed)
                next(info.uncompressedSize);
            if (wideCompressed)
                next(info.compressedSize);
            if (wideOffset)
                next(info.localHeaderOffset);
            return;
        }
        at += 4 + length;
    }
    // Reached when no 64-bit block was found. That is normal for a small entry, but a field of all
    // ones then has no real value.
    if (wideUncompressed || wideCompressed || wideOffset)
        throw FormatError(QStringLiteral("damaged archive: 64-bit sizes missing"));
}

// Inflates raw deflate data, or passes stored data through.
class Unpacker
{
public:
    // Any method other than kDeflated is treated as stored, so the method has to be checked
    // beforehand, as firstFileInfo does.
    explicit Unpacker(quint16 method)
        : deflated_(method == kDeflated)
    {
        // Negative window bits select raw deflate, which is what ZIP entries hold; with a positive
        // value inflate would look for a zlib header and reject the data.
        if (deflated_ && inflateInit2(&stream_, -MAX_WBITS) != Z_OK)
            throw FormatError(QStringLiteral("inflate set-up failed"));
    }
    ~Unpacker()
    {
        if (deflated_)
            inflateEnd(&stream_);
    }
    // A copy would share the inflate state and end it a second time.
    Unpacker(const Unpacker &) = delete;
    Unpacker &operator=(const Unpacker &) = delete;

    // Stored data carry no end marker and so always count as ended; whether they are complete must
    // be judged by their length.
    bool ended() const { return !deflated_ || ended_; }

    // Unpacks `size` compressed bytes, handing what comes out to `out` in
    // pieces; stops early once `out` answers false.
    template<typename Out> void run(const char *data, qint64 size, Out &&out)
    {
        // Stored data go out in one piece, and the answer of `out` is not looked at.
        if (!deflated_) {
            out(data, size);
            return;
        }
        while (size > 0 && !ended_) {
            const uInt slice = uInt(std::min<qint64>(size, kPieceSize));
            stream_.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
            stream_.avail_in = slice;
            // A full output buffer means inflate may hold more for the same input, so it is called
            // again until it leaves room. Z_BUF_ERROR then only says that nothing more can be done
            // without new input.
            do {
                stream_.next_out = reinterpret_cast<Bytef *>(buffer_);
                stream_.avail_out = sizeof buffer_;
                const int result = inflate(&stream_, Z_NO_FLUSH);
                if (result == Z_STREAM_END)
                    ended_ = true;
                else if (result != Z_OK && result != Z_BUF_ERROR)
                    throw FormatError(QStringLiteral("damaged entry: %1").arg(result));
                const qint64 made = qint64(sizeof buffer_ - stream_.avail_out);
                // Input not yet consumed is forgotten on this return, so the unpacker must not be
                // run again after `out` has answered false.
                if (made > 0 && !out(buffer_, made))
                    return;
                if (result == Z_BUF_ERROR)
                    break;
            } while (stream_.avail_out == 0 && !ended_);
            const qint64 used = qint64(slice - stream_.avail_in);
            data += used;
            size -= used;
            // Without this check, input that inflate neither consumes nor rejects would keep the
            // outer loop running forever.
            if (used == 0 && stream_.avail_in > 0 && !ended_)
                throw FormatError(QStringLiteral("damaged entry: inflate made no progress"));
        }
    }

private:
    bool deflated_;
    bool ended_ = false;
    z_stream stream_ {};
    char buffer_[64 << 10];
};

} // namespace

// --- the directory -----------------------------------------------------------------

std::optional<ZipArchive::EntryInfo> ZipArchive::firstFileInfo(quint64 archiveSize, const ReadAt &readAt)
{
    // Walks the directory records up to the first that is not a folder and checks that one before
    // returning it. Later records are not looked at.
    const Directory directory = readDirectoryPlace(archiveSize, readAt);
    const QByteArray records = readExactly(readAt, directory.offset, qint64(directory.size));
    qsizetype at = 0;
    // The entry count is only an upper bound taken from the archive. Each pass needs at least 46
    // bytes of a directory of at most 1 MiB, so a false count fails in the check below after 22795
    // records at the latest.
    for (quint64 index = 0; index < directory.entries; ++index) {
        if (at + kCentralHeaderSize > records.size() || get32(records, at) != kCentralHeaderSignature)
            throw FormatError(QStringLiteral("damaged archive: directory record %1").arg(index));
        const quint16 flags = get16(records, at + 8);
        const quint16 nameLength = get16(records, at + 28);
        const quint16 extraLength = get16(records, at + 30);
        const quint16 commentLength = get16(records, at + 32);
        const qsizetype next = at + kCentralHeaderSize + nameLength + extraLength + commentLength;
        if (next > records.size())
            throw FormatError(QStringLiteral("damaged archive: directory record %1").arg(index));
        const QByteArray rawName = records.mid(at + kCentralHeaderSize, nameLength);
        EntryInfo info;
        // Latin-1 gives every byte a character, so a name without the UTF-8 flag still decodes,
        // though possibly to other letters than were meant.
        info.name = (flags & kFlagUtf8) ? QString::fromUtf8(rawName) : QString::fromLatin1(rawName);
        // Folders are skipped before the checks on method, encryption and sizes, so an odd folder
        // record does not spoil the archive.
        if (isDirectoryEntry(info.name)) {
            at = next;
            continue;
        }
        info.method = get16(records, at + 10);
        info.crc = get32(records, at + 16);
        info.compressedSize = get32(records, at + 20);
        info.uncompressedSize = get32(records, at + 24);
        info.localHeaderOffset = get32(records, at + 42);
        applyZip64Extra(records.mid(at + kCentralHeaderSize + nameLength, extraLength), info,
                        info.uncompressedSize == 0xffffffffu, info.compressedSize == 0xffffffffu,
                        info.localHeaderOffset == 0xffffffffu);
        if (flags & kFlagEncrypted)
            throw FormatError(QStringLiteral("encrypted entry"));
        if (info.method != kStored && info.method != kDeflated)
            throw FormatError(QStringLiteral("entry method %1").arg(info.method));
        // The entry's header and data lie before the directory.
        if (info.localHeaderOffset > directory.offset
            || info.compressedSize > directory.offset - info.localHeaderOffset)
            throw FormatError(QStringLiteral("damaged archive: entry out of place"));
        // Stored data must have equal sizes. Deflated data may declare only a bounded growth; the
        // added 1024 bytes leave slack for very small entries. This refuses an implausible size
        // before anything is unpacked.
        if (info.method == kStored ? info.uncompressedSize != info.compressedSize
                                   : info.uncompressedSize > info.compressedSize * kMaxDeflateRatio + 1024)
            throw ExpandedSizeError(QStringLiteral("the entry declares %1 bytes from %2 compressed ones")
                                        .arg(info.uncompressedSize)
                                        .arg(info.compressedSize));
        return info;
    }
    // The archive is well formed but holds no file, which callers can tell from damage, as that
    // throws.
    return std::nullopt;
}

namespace {

// Where the entry's data begin, from its local header.
quint64 dataOffset(const ZipArchive::EntryInfo &entry, const QByteArray &localHeader)
{
    // The lengths of name and extra field are read from the local header because they may differ
    // from those in the directory. With the header at 0, a 10-byte name and no extra field, the
    // data begin at 30 + 10 = 40.
    if (get32(localHeader, 0) != kLocalHeaderSignature)
        throw FormatError(QStringLiteral("damaged archive: local header"));
    return entry.localHeaderOffset + kLocalHeaderSize + get16(localHeader, 26) + get16(localHeader, 28);
}

} // namespace

// Returns up to `count` unpacked bytes for a look at the content. The result may be shorter,
// either because the entry is or because 1 MiB of compressed input did not yield enough, and its
// CRC is not checked.
QByteArray ZipArchive::entryStart(const EntryInfo &entry, const ReadAt &readAt, qint64 count)
{
    const quint64 start = dataOffset(entry, readExactly(readAt, entry.localHeaderOffset, kLocalHeaderSize));
    QByteArray content;
    Unpacker unpacker(entry.method);
    constexpr qint64 kLook = 16 << 10;
    // Deflate needs only its first few blocks for the first bytes; a look
    // that has to read further is given up on.
    for (quint64 read = 0;
         read < entry.compressedSize && read < quint64(64 * kLook) && content.size() < count && !unpacker.ended();) {
        const qint64 length = qint64(std::min<quint64>(kLook, entry.compressedSize - read));
        const QByteArray piece = readExactly(readAt, start + read, length);
        read += quint64(length);
        unpacker.run(piece.constData(), piece.size(), [&](const char *data, qint64 size) {
            // The cut keeps `content` within `count` even for stored data, where the unpacker
            // ignores the answer returned below.
            content.append(data, std::min<qint64>(size, count - content.size()));
            return content.size() < count;
        });
    }
    // A deflate stream may produce more than the directory declares; such a surplus is not
    // returned.
    return content.left(qsizetype(std::min<quint64>(quint64(count), entry.uncompressedSize)));
}

// --- reading an entry as a stream ----------------------------------------------------

struct ZipArchive::EntryReader::State
{
    EntryInfo entry;
    Sink sink;
    quint64 position = 0; // of the next byte fed, in the archive
    // Collects the local header, which may arrive spread over several calls of feed.
    QByteArray header;
    quint64 dataStart = 0; // known once the local header was read
    quint64 compressedRead = 0;
    quint64 handed = 0;
    quint32 crc = 0;
    // Empty until the local header is complete, so its presence also tells feed and finish that
    // `dataStart` is valid.
    std::optional<Unpacker> unpacker;
};

ZipArchive::EntryReader::EntryReader(EntryInfo entry, Sink sink)
    : state_(std::make_unique<State>())
{
    state_->entry = std::move(entry);
    state_->sink = std::move(sink);
    state_->crc = quint32(crc32(0, nullptr, 0));
}

ZipArchive::EntryReader::~EntryReader() = default;

// Takes the archive from its first byte on, in pieces of any size. Each pass handles one stretch:
// bytes before the entry, its local header, its name and extra field, then its data. With the
// header at 0 and data at 40, 30 bytes are collected, 10 skipped and the rest unpacked, wherever
// the pieces are split.
void ZipArchive::EntryReader::feed(const char *data, qint64 size)
{
    State &state = *state_;
    const EntryInfo &entry = state.entry;
    while (size > 0) {
        if (state.position < entry.localHeaderOffset) {
            const qint64 skip = qint64(std::min<quint64>(entry.localHeaderOffset - state.position, quint64(size)));
            state.position += quint64(skip);
            data += skip;
            size -= skip;
            continue;
        }
        if (!state.unpacker && state.header.size() < kLocalHeaderSize) {
            const qint64 taken = std::min<qint64>(kLocalHeaderSize - state.header.size(), size);
            state.header.append(data, taken);
            state.position += quint64(taken);
            data += taken;
            size -= taken;
            if (state.header.size() == kLocalHeaderSize) {
                state.dataStart = dataOffset(entry, state.header);
                state.unpacker.emplace(entry.method);
            }
            continue;
        }
        if (state.position < state.dataStart) {
            const qint64 skip = qint64(std::min<quint64>(state.dataStart - state.position, quint64(size)));
            state.position += quint64(skip);
            data += skip;
            size -= skip;
            continue;
        }
        const qint64 taken = qint64(std::min<quint64>(entry.compressedSize - state.compressedRead, quint64(size)));
        if (taken == 0)
            return; // past the entry: the rest of the archive is not needed
        state.unpacker->run(data, taken, [&](const char *out, qint64 length) {
            // Tested before the sink is called, so the sink never gets more than the declared
            // size, whatever the stream expands to.
            if (state.handed + quint64(length) > entry.uncompressedSize)
                throw ExpandedSizeError(sizeRefusal(state.handed + quint64(length), entry.uncompressedSize));
            state.crc = quint32(crc32(state.crc, reinterpret_cast<const Bytef *>(out), uInt(length)));
            state.handed += quint64(length);
            state.sink(out, length);
            // Always true, because stopping early would lose input that the unpacker has not
            // consumed.
            return true;
        });
        state.compressedRead += quint64(taken);
        state.position += quint64(taken);
        data += taken;
        size -= taken;
    }
}

// To be called once the archive has been fed. What the sink received is unconfirmed until this
// returns without throwing.
void ZipArchive::EntryReader::finish()
{
    const State &state = *state_;
    // No unpacker means the local header never became complete. For stored data `ended()` is
    // always true, so there the two counts alone show a cut.
    if (!state.unpacker || state.compressedRead != state.entry.compressedSize || !state.unpacker->ended()
        || state.handed != state.entry.uncompressedSize)
        throw FormatError(QStringLiteral("damaged entry: cut short"));
    if (state.crc != state.entry.crc)
        throw FormatError(QStringLiteral("damaged entry: CRC"));
}

// --- writing an archive as a stream --------------------------------------------------

struct ZipArchive::Writer::State
{
    Sink sink;
    QByteArray name;
    quint16 time = 0;
    quint16 date = 0;
    z_stream stream {};
    // Guards deflateEnd. If the Writer's constructor throws, its destructor does not run but this
    // state is still destroyed, with or without a stream set up.
    bool streamReady = false;
    quint32 crc = 0;
    quint64 size = 0;
    quint64 compressed = 0;
    quint64 headerSize = 0;
    bool finished = false;
    QByteArray buffer;

    ~State()
    {
        if (streamReady)
            deflateEnd(&stream);
    }

    // Compresses one piece and passes on whatever deflate releases, which may be nothing yet. The
    // loop repeats while the output buffer comes back full, and with Z_FINISH until the stream has
    // ended. A Z_BUF_ERROR is harmless: it means that the last call had already emptied
    // everything.
    void deflatePiece(const char *data, qint64 length, int flush)
    {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        stream.avail_in = uInt(length);
        int result = Z_OK;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            result = deflate(&stream, flush);
            if (result == Z_STREAM_ERROR)
                throw FormatError(QStringLiteral("deflate failed"));
            const qint64 made = buffer.size() - qint64(stream.avail_out);
            compressed += quint64(made);
            if (made > 0)
                sink(buffer.constData(), made);
        } while (stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    }
};

// The local header goes to the sink right here, so the sink must be ready before construction and
// gets bytes even if nothing is ever written.
ZipArchive::Writer::Writer(const QString &entryName, Sink sink)
    : state_(std::make_unique<State>())
{
    State &state = *state_;
    state.sink = std::move(sink);
    state.name = entryName.toUtf8();
    // The header stores the name's length, counted in UTF-8 bytes, in 16 bits.
    if (state.name.size() > 0xffff)
        throw FormatError(QStringLiteral("entry name too long"));
    const QDateTime now = QDateTime::currentDateTime();
    const QDate day = now.date();
    const QTime time = now.time();
    // The date field packs years since 1980 above four bits of month and five of day. Earlier
    // years are raised to 1980, as the field cannot hold a negative count.
    state.date = quint16(((std::max(day.year(), 1980) - 1980) << 9) | (day.month() << 5) | day.day());
    // Seconds are kept in steps of two to fit five bits: 13:45:30 gives 26624 + 1440 + 15 = 28079,
    // and 13:45:31 gives the same.
    state.time = quint16((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
    if (deflateInit2(&state.stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw FormatError(QStringLiteral("deflate set-up failed"));
    state.streamReady = true;
    state.crc = quint32(crc32(0, nullptr, 0));
    state.buffer.resize(kPieceSize);

    // Sizes and CRC are not known yet: they follow the data.
    QByteArray header;
    put32(header, kLocalHeaderSignature);
    put16(header, 20);
    put16(header, kFlagDescriptor | kFlagUtf8);
    put16(header, kDeflated);
    put16(header, state.time);
    put16(header, state.date);
    put32(header, 0);
    put32(header, 0);
    put32(header, 0);
    put16(header, quint16(state.name.size()));
    put16(header, 0);
    header.append(state.name);
    // Also the offset at which the data begin, 40 for a 10-byte name; finish needs it to place the
    // directory.
    state.headerSize = quint64(header.size());
    state.sink(header.constData(), header.size());
}

ZipArchive::Writer::~Writer() = default;

// May be called any number of times before finish. The CRC and `size` count the bytes as they come
// in, while `compressed` lags behind, since deflate holds output back.
void ZipArchive::Writer::write(const char *data, qint64 size)
{
    State &state = *state_;
    while (size > 0) {
        const qint64 slice = std::min(size, kPieceSize);
        state.crc = quint32(crc32(state.crc, reinterpret_cast<const Bytef *>(data), uInt(slice)));
        state.size += quint64(slice);
        // Without the 64-bit extension the sizes stop short of 4 GiB, far
        // past what a restore takes.
        if (state.size >= 0xffffffffu)
            throw FormatError(QStringLiteral("the entry is too large for the archive"));
        state.deflatePiece(data, slice, Z_NO_FLUSH);
        data += slice;
        size -= slice;
    }
}

void ZipArchive::Writer::finish()
{
    State &state = *state_;
    if (state.finished)
        return;
    // Set before anything is written, so a call after a failure does not append a second ending.
    state.finished = true;
    state.deflatePiece(nullptr, 0, Z_FINISH);
    // Checked apart from `size`, because data that do not compress come out slightly larger than
    // they went in.
    if (state.compressed >= 0xffffffffu)
        throw FormatError(QStringLiteral("the entry is too large for the archive"));

    QByteArray tail;
    put32(tail, kDescriptorSignature);
    put32(tail, state.crc);
    put32(tail, quint32(state.compressed));
    put32(tail, quint32(state.size));
    // Must be computed while `tail` holds just the 16-byte descriptor. With a 40-byte header and
    // 100 compressed bytes the directory starts at 40 + 100 + 16 = 156.
    const quint64 directoryOffset = state.headerSize + state.compressed + quint64(tail.size());
    if (directoryOffset >= 0xffffffffu)
        throw FormatError(QStringLiteral("the entry is too large for the archive"));
    QByteArray directory;
    put32(directory, kCentralHeaderSignature);
    put16(directory, 20);
    put16(directory, 20);
    put16(directory, kFlagDescriptor | kFlagUtf8);
    put16(directory, kDeflated);
    put16(directory, state.time);
    put16(directory, state.date);
    // The real CRC and sizes, which the local header left at zero; readers that start from the
    // directory find them here.
    put32(directory, state.crc);
    put32(directory, quint32(state.compressed));
    put32(directory, quint32(state.size));
    put16(directory, quint16(state.name.size()));
    put16(directory, 0); // extra
    put16(directory, 0); // comment
    put16(directory, 0); // disk
    put16(directory, 0); // internal attributes
    put32(directory, 0); // external attributes
    // Zero holds only if the sink's first byte is the first byte of the archive.
    put32(directory, 0); // local header offset
    directory.append(state.name);
    tail.append(directory);
    put32(tail, kEndSignature);
    // Two disk numbers of zero, then the entry count for this disk and for the whole archive, both
    // one. The final zero below is the length of the archive comment.
    put16(tail, 0);
    put16(tail, 0);
    put16(tail, 1);
    put16(tail, 1);
    put32(tail, quint32(directory.size()));
    put32(tail, quint32(directoryOffset));
    put16(tail, 0);
    state.sink(tail.constData(), tail.size());
}

// --- whole archives ---------------------------------------------------------------

QByteArray ZipArchive::packOne(const QString &entryName, const QByteArray &content)
{
    QByteArray archive;
    Writer writer(entryName, [&archive](const char *data, qint64 size) { archive.append(data, size); });
    writer.write(content.constData(), content.size());
    writer.finish();
    return archive;
}

QByteArray ZipArchive::packMany(const QList<Entry> &entries)
{
    QByteArray archive;
    {
        // The inner scope destroys the QuaZip object and the buffer, which writes into `archive`,
        // before the result is examined.
        QBuffer buffer(&archive);
        QuaZip zip(&buffer);
        zip.setUtf8Enabled(true);
        if (!zip.open(QuaZip::mdCreate))
            throw FormatError(QStringLiteral("cannot start archive (%1)").arg(zip.getZipError()));
        const QDateTime stamp = QDateTime::currentDateTime();
        for (const Entry &item : entries) {
            QuaZipNewInfo info(item.name);
            info.dateTime = stamp;
            info.uncompressedSize = quint64(item.content.size());
            QuaZipFile entry(&zip);
            if (!entry.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION))
                throw FormatError(QStringLiteral("cannot add entry (%1)").arg(entry.getZipError()));
            // QuaZip writes in int-sized pieces.
            constexpr qsizetype kSlice = 1 << 26;
            // An empty entry makes no pass here but is still opened and closed, so it appears in
            // the archive.
            for (qsizetype done = 0; done < item.content.size(); done += kSlice) {
                const qsizetype slice = std::min(kSlice, item.content.size() - done);
                if (entry.write(item.content.constData() + done, slice) != slice)
                    throw FormatError(QStringLiteral("cannot write entry (%1)").arg(entry.getZipError()));
            }
            entry.close();
            // close() returns nothing, so a failure while finishing the entry shows only in the
            // error code.
            if (entry.getZipError() != ZIP_OK)
                throw FormatError(QStringLiteral("cannot close entry (%1)").arg(entry.getZipError()));
        }
        zip.close();
        if (zip.getZipError() != ZIP_OK)
            throw FormatError(QStringLiteral("cannot finish archive (%1)").arg(zip.getZipError()));
    }
    // Even an archive without entries has a 22-byte end record, so no bytes at all mean that
    // writing failed.
    if (archive.isEmpty())
        throw FormatError(QStringLiteral("the archive came out empty"));
    return archive;
}

std::optional<ZipArchive::Entry> ZipArchive::firstFile(const QByteArray &archive)
{
    const ReadAt readAt = [&archive](quint64 offset, qint64 length) {
        // An offset past the end gives no bytes, and `mid` shortens a range that runs over it;
        // readExactly reports both as damage.
        if (offset >= quint64(archive.size()))
            return QByteArray();
        return archive.mid(qsizetype(offset), qsizetype(length));
    };
    const std::optional<EntryInfo> info = firstFileInfo(quint64(archive.size()), readAt);
    if (!info)
        return std::nullopt;
    // The declared size is tested before any memory is filled, and the reader then holds the
    // content to that size.
    if (info->uncompressedSize > kExpandedSizeCeiling)
        throw ExpandedSizeError(sizeRefusal(info->uncompressedSize, kExpandedSizeCeiling));
    Entry found {info->name, {}};
    EntryReader reader(*info, [&found](const char *data, qint64 size) { found.content.append(data, size); });
    reader.feed(archive.constData(), archive.size());
    reader.finish();
    return found;
}

quint64 ZipArchive::expandedSizeLimit(const QString &folder)
{
    const QStorageInfo volume(folder);
    // -1 stands for an unknown amount of free space; the fixed ceiling then applies alone.
    const qint64 available = volume.isValid() ? volume.bytesAvailable() : -1;
    if (available < 0)
        return kExpandedSizeCeiling;
    // Clamped to 0, as the unsigned difference would otherwise wrap to a huge limit. A limit of 0
    // admits only an empty entry.
    const quint64 room = quint64(available) > kFreeSpaceReserve ? quint64(available) - kFreeSpaceReserve : 0;
    return std::min(kExpandedSizeCeiling, room);
}

std::optional<QString> ZipArchive::extractFirstFile(const QString &archivePath, const QString &targetPath,
                                                    quint64 limit)
{
    QFile source(archivePath);
    if (!source.open(QIODevice::ReadOnly))
        throw FormatError(QStringLiteral("cannot read %1: %2").arg(archivePath, source.errorString()));
    const ReadAt readAt = [&source](quint64 offset, qint64 length) {
        if (!source.seek(qint64(offset)))
            return QByteArray();
        return source.read(length);
    };
    const std::optional<EntryInfo> info = firstFileInfo(quint64(source.size()), readAt);
    if (!info)
        return std::nullopt;
    // Refused before the target is opened, so a file already at `targetPath` stays as it was.
    if (info->uncompressedSize > limit)
        throw ExpandedSizeError(sizeRefusal(info->uncompressedSize, limit));
    // A QSaveFile leaves nothing behind when it is not committed.
    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly))
        throw FormatError(QStringLiteral("cannot write %1: %2").arg(targetPath, target.errorString()));
    // Set before the first byte is written, so the content is not first written under wider
    // permissions.
    target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // An exception thrown in the sink travels out through feed and leaves the target uncommitted.
    EntryReader reader(*info, [&](const char *data, qint64 size) {
        if (target.write(data, size) != size)
            throw FormatError(QStringLiteral("cannot write %1: %2").arg(targetPath, target.errorString()));
    });
    // Reading the directory moved the file position, while the reader counts from the first byte
    // of the archive.
    if (!source.seek(0))
        throw FormatError(QStringLiteral("cannot read %1: %2").arg(archivePath, source.errorString()));
    QByteArray piece(kPieceSize, Qt::Uninitialized);
    for (;;) {
        const qint64 read = source.read(piece.data(), kPieceSize);
        if (read < 0)
            throw FormatError(QStringLiteral("cannot read %1: %2").arg(archivePath, source.errorString()));
        if (read == 0)
            break;
        reader.feed(piece.constData(), read);
    }
    // Must come before commit, so that only content with the right length and CRC replaces the
    // target.
    reader.finish();
    if (!target.commit())
        throw FormatError(QStringLiteral("cannot write %1: %2").arg(targetPath, target.errorString()));
    // The stored name is only reported; the content went to `targetPath`, whatever the name holds.
    return info->name;
}
