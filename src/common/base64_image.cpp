/*
 * Turns base64 text into an image by way of a cache file named after a digest of the text. load
 * writes that file only when it is missing and then decodes from the file in either case, so first
 * and later loads take the same path.
 */
#include "common/base64_image.h"

#include "common/errors.h"
#include "common/file_logger.h"
#include "common/app_folders.h"
#include "common/private_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHashFunctions>
#include <QSaveFile>
#include <QtEndian>

Base64Image::Base64Image(QString base64)
    : base64_(std::move(base64))
{
}

QString Base64Image::cacheKey() const
{
    // A content digest, not qHash: the key must be the same in every run.
    const QByteArray digest = QCryptographicHash::hash(base64_.toUtf8(), QCryptographicHash::Sha256);
    // The first 8 of the digest's 32 bytes, read in a fixed byte order so that the number does not
    // depend on the machine.
    return QString::number(qFromBigEndian<quint64>(digest.constData()));
}

QString Base64Image::cacheFilePath() const
{
    const QString folder = QDir(appTemporaryPath()).filePath(QStringLiteral("image_cache"));
    makePrivatePath(folder);
    return QDir(folder).filePath(cacheKey() + QStringLiteral(".png"));
}

QImage Base64Image::load() const
{
    const QString path = cacheFilePath();
    if (!QFile::exists(path)) {
        // QSaveFile puts the file in place only at commit, so a failed write leaves no partial
        // picture for the exists check to find next time.
        QSaveFile file(path);
        // fromBase64 skips invalid characters by default, so damaged text shows up only when the
        // image is decoded below.
        const QByteArray bytes = QByteArray::fromBase64(base64_.toLatin1());
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(privateFilePermissions())
            || file.write(bytes) != bytes.size() || !file.commit())
            throw FormatError(QStringLiteral("cannot cache the picture"));
    }
    QFile cached(path);
    if (!cached.open(QIODevice::ReadOnly))
        throw FormatError(QStringLiteral("cannot read the cached picture"));
    const QByteArray bytes = cached.readAll();
    if (bytes.isEmpty())
        throw FormatError(QStringLiteral("File is empty"));
    QImage image;
    // The format is detected from the bytes, so a JPEG loads as well despite the ".png" name.
    if (!image.loadFromData(bytes)) {
        logInfo(QStringLiteral("Base64ImageProvider: the bytes are no picture"), QStringLiteral("image"));
        throw FormatError(QStringLiteral("the bytes are no picture"));
    }
    return image;
}

size_t qHash(const Base64Image &image, size_t seed) noexcept
{
    // Hashes the same text that operator== compares, so equal images have equal hashes under one
    // seed.
    return qHash(image.base64(), seed);
}
