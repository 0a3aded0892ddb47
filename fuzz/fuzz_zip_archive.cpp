// One-entry ZIP archives, as backup files carry them: the directory, the
// look at the entry's first bytes and the entry read as a stream.
#include "fuzz_support.h"

#include "common/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray archive = bytesOf(data, size);
    refusedOrRead([&] {
        const std::optional<ZipArchive::Entry> entry = ZipArchive::firstFile(archive);
        if (entry && quint64(entry->content.size()) > ZipArchive::kExpandedSizeCeiling)
            __builtin_trap();
    });
    refusedOrRead([&] {
        const ZipArchive::ReadAt readAt = [&archive](quint64 offset, qint64 length) {
            return offset >= quint64(archive.size()) ? QByteArray() : archive.mid(qsizetype(offset), qsizetype(length));
        };
        const std::optional<ZipArchive::EntryInfo> info = ZipArchive::firstFileInfo(quint64(archive.size()), readAt);
        if (!info)
            return;
        const QByteArray head = ZipArchive::entryStart(*info, readAt, 100);
        if (head.size() > 100 || quint64(head.size()) > info->uncompressedSize)
            __builtin_trap();
        // Fed in uneven pieces, as a decrypting reader hands them on; what
        // comes out never passes the declared size.
        quint64 out = 0;
        ZipArchive::EntryReader reader(*info, [&](const char *, qint64 length) {
            out += quint64(length);
            if (out > info->uncompressedSize)
                __builtin_trap();
        });
        for (qsizetype at = 0; at < archive.size(); at += 7)
            reader.feed(archive.constData() + at, std::min<qsizetype>(7, archive.size() - at));
        reader.finish();
    });
    return 0;
}
