#include "common/zip_archive.h"

#include "common/errors.h"

#include <QBuffer>
#include <QDateTime>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

QByteArray ZipArchive::packOne(const QString &entryName, const QByteArray &content)
{
    QByteArray archive;
    {
        QBuffer buffer(&archive);
        QuaZip zip(&buffer);
        zip.setUtf8Enabled(true);
        if (!zip.open(QuaZip::mdCreate))
            throw FormatError(QStringLiteral("cannot start archive (%1)").arg(zip.getZipError()));
        QuaZipNewInfo info(entryName);
        info.dateTime = QDateTime::currentDateTime();
        info.uncompressedSize = quint64(content.size());
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION))
            throw FormatError(QStringLiteral("cannot add entry (%1)").arg(entry.getZipError()));
        // QuaZip writes in int-sized pieces.
        constexpr qsizetype kSlice = 1 << 26;
        for (qsizetype done = 0; done < content.size(); done += kSlice) {
            const qsizetype slice = std::min(kSlice, content.size() - done);
            if (entry.write(content.constData() + done, slice) != slice)
                throw FormatError(QStringLiteral("cannot write entry (%1)").arg(entry.getZipError()));
        }
        entry.close();
        if (entry.getZipError() != ZIP_OK)
            throw FormatError(QStringLiteral("cannot close entry (%1)").arg(entry.getZipError()));
        zip.close();
        if (zip.getZipError() != ZIP_OK)
            throw FormatError(QStringLiteral("cannot finish archive (%1)").arg(zip.getZipError()));
    }
    if (archive.isEmpty())
        throw FormatError(QStringLiteral("the archive came out empty"));
    return archive;
}

std::optional<ZipArchive::Entry> ZipArchive::firstFile(const QByteArray &archive)
{
    QByteArray bytes = archive;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        throw FormatError(QStringLiteral("not a ZIP archive (%1)").arg(zip.getZipError()));
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            throw FormatError(QStringLiteral("unreadable entry (%1)").arg(zip.getZipError()));
        if (info.name.endsWith(QLatin1Char('/')) || info.name.endsWith(QLatin1Char('\\')))
            continue;
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly))
            throw FormatError(QStringLiteral("cannot open entry (%1)").arg(entry.getZipError()));
        Entry found {info.name, entry.readAll()};
        entry.close();
        // Closing checks the CRC of what was read.
        if (entry.getZipError() != UNZ_OK || quint64(found.content.size()) != info.uncompressedSize)
            throw FormatError(QStringLiteral("damaged entry (%1)").arg(entry.getZipError()));
        return found;
    }
    if (zip.getZipError() != UNZ_OK)
        throw FormatError(QStringLiteral("damaged archive (%1)").arg(zip.getZipError()));
    return std::nullopt;
}
