#include "common/zip_archive.h"

#include "common/errors.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QStorageInfo>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

QByteArray ZipArchive::packOne(const QString &entryName, const QByteArray &content)
{
    return packMany({Entry {entryName, content}});
}

QByteArray ZipArchive::packMany(const QList<Entry> &entries)
{
    QByteArray archive;
    {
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
            for (qsizetype done = 0; done < item.content.size(); done += kSlice) {
                const qsizetype slice = std::min(kSlice, item.content.size() - done);
                if (entry.write(item.content.constData() + done, slice) != slice)
                    throw FormatError(QStringLiteral("cannot write entry (%1)").arg(entry.getZipError()));
            }
            entry.close();
            if (entry.getZipError() != ZIP_OK)
                throw FormatError(QStringLiteral("cannot close entry (%1)").arg(entry.getZipError()));
        }
        zip.close();
        if (zip.getZipError() != ZIP_OK)
            throw FormatError(QStringLiteral("cannot finish archive (%1)").arg(zip.getZipError()));
    }
    if (archive.isEmpty())
        throw FormatError(QStringLiteral("the archive came out empty"));
    return archive;
}

namespace {

constexpr qint64 kPieceSize = 1 << 16;

bool isDirectoryEntry(const QString &name)
{
    return name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
}

QString sizeRefusal(quint64 size, quint64 limit)
{
    return QStringLiteral("the entry expands to %1 bytes or more, past the limit of %2 bytes").arg(size).arg(limit);
}

// Positions `zip` on its first file entry; false when it holds none.
bool goToFirstFileEntry(QuaZip &zip, QuaZipFileInfo64 &info)
{
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        if (!zip.getCurrentFileInfo(&info))
            throw FormatError(QStringLiteral("unreadable entry (%1)").arg(zip.getZipError()));
        if (!isDirectoryEntry(info.name))
            return true;
    }
    if (zip.getZipError() != UNZ_OK)
        throw FormatError(QStringLiteral("damaged archive (%1)").arg(zip.getZipError()));
    return false;
}

// Hands the entry's bytes to `sink` piece by piece; the declared size is
// checked first and the running total again, since the header may lie.
template<typename Sink> void streamEntry(QuaZip &zip, const QuaZipFileInfo64 &info, quint64 limit, Sink &&sink)
{
    if (info.uncompressedSize > limit)
        throw ExpandedSizeError(sizeRefusal(info.uncompressedSize, limit));
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly))
        throw FormatError(QStringLiteral("cannot open entry (%1)").arg(entry.getZipError()));
    QByteArray piece(kPieceSize, Qt::Uninitialized);
    quint64 total = 0;
    for (;;) {
        const qint64 read = entry.read(piece.data(), kPieceSize);
        if (read < 0)
            throw FormatError(QStringLiteral("damaged entry (%1)").arg(entry.getZipError()));
        if (read == 0)
            break;
        total += quint64(read);
        if (total > limit)
            throw ExpandedSizeError(sizeRefusal(total, limit));
        sink(piece.constData(), read);
    }
    entry.close();
    // Closing checks the CRC of what was read.
    if (entry.getZipError() != UNZ_OK || total != info.uncompressedSize)
        throw FormatError(QStringLiteral("damaged entry (%1)").arg(entry.getZipError()));
}

} // namespace

std::optional<ZipArchive::Entry> ZipArchive::firstFile(const QByteArray &archive)
{
    QByteArray bytes = archive;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        throw FormatError(QStringLiteral("not a ZIP archive (%1)").arg(zip.getZipError()));
    QuaZipFileInfo64 info;
    if (!goToFirstFileEntry(zip, info))
        return std::nullopt;
    Entry found {info.name, {}};
    streamEntry(zip, info, kExpandedSizeCeiling,
                [&](const char *data, qint64 size) { found.content.append(data, size); });
    return found;
}

quint64 ZipArchive::expandedSizeLimit(const QString &folder)
{
    const QStorageInfo volume(folder);
    const qint64 available = volume.isValid() ? volume.bytesAvailable() : -1;
    if (available < 0)
        return kExpandedSizeCeiling;
    const quint64 room = quint64(available) > kFreeSpaceReserve ? quint64(available) - kFreeSpaceReserve : 0;
    return std::min(kExpandedSizeCeiling, room);
}

std::optional<QString> ZipArchive::extractFirstFile(const QString &archivePath, const QString &targetPath,
                                                    quint64 limit)
{
    QFile source(archivePath);
    if (!source.open(QIODevice::ReadOnly))
        throw FormatError(QStringLiteral("cannot read %1: %2").arg(archivePath, source.errorString()));
    QuaZip zip(&source);
    if (!zip.open(QuaZip::mdUnzip))
        throw FormatError(QStringLiteral("not a ZIP archive (%1)").arg(zip.getZipError()));
    QuaZipFileInfo64 info;
    if (!goToFirstFileEntry(zip, info))
        return std::nullopt;
    // A QSaveFile leaves nothing behind when it is not committed.
    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly))
        throw FormatError(QStringLiteral("cannot write %1: %2").arg(targetPath, target.errorString()));
    target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    streamEntry(zip, info, limit, [&](const char *data, qint64 size) {
        if (target.write(data, size) != size)
            throw FormatError(QStringLiteral("cannot write %1: %2").arg(targetPath, target.errorString()));
    });
    if (!target.commit())
        throw FormatError(QStringLiteral("cannot write %1: %2").arg(targetPath, target.errorString()));
    return info.name;
}
