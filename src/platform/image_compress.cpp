/*
 * Turns a picture, from a path or from bytes, into scaled and re-encoded bytes. Both entry points
 * check the output format first, then hand a worker thread its own copies of the arguments, where
 * one shared routine decodes, orients, fits, flattens and encodes. The awaiting coroutine gets the
 * bytes back, and empty bytes stand for a failed decode or encode.
 */
#include "platform/image_compress.h"

#include "common/errors.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSize>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

QByteArray formatName(ImageFormat format)
{
    switch (format) {
    case ImageFormat::jpeg:
        return "jpeg";
    case ImageFormat::png:
        return "png";
    case ImageFormat::webp:
        return "webp";
    }
    // Reached only by a value outside the enum; it keeps the function returning something.
    return "jpeg";
}

// Runs on a worker thread: touches only its own values.
QByteArray encodeFitted(QImageReader &reader, ImageFormat format, int maxWidth, int maxHeight, int quality)
{
    // Camera pictures carry their orientation as metadata; apply it first so
    // that the bounds hold for the picture as it is seen.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    const QSize target = fitWithin(image.size(), maxWidth, maxHeight);
    if (target != image.size())
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // JPEG has no transparency; lay transparent pixels on white rather than
    // letting them turn black.
    if (format == ImageFormat::jpeg && image.hasAlphaChannel()) {
        // A new QImage holds uninitialised pixels, so the fill must come before the drawing.
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
        // The painter has to let go of the image before that image is moved from.
        painter.end();
        image = std::move(opaque);
    }
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, formatName(format));
    writer.setQuality(std::clamp(quality, 1, 100));
    if (!writer.write(image))
        return {};
    return encoded;
}

} // namespace

bool QtImageCompressor::canEncode(ImageFormat format) const
{
    return QImageWriter::supportedImageFormats().contains(formatName(format));
}

QCoro::Task<QByteArray> QtImageCompressor::compressFile(QString path, ImageFormat format, int maxWidth, int maxHeight,
                                                        int quality)
{
    // Checked before any work starts, so an unsupported format is an exception and cannot be
    // mistaken for the empty result of an unreadable picture.
    if (!canEncode(format))
        throw FormatError(
            QStringLiteral("Image format %1 cannot be encoded here").arg(QString::fromLatin1(formatName(format))));
    QFuture<QByteArray> work = QtConcurrent::run([path, format, maxWidth, maxHeight, quality] {
        QImageReader reader(path);
        return encodeFitted(reader, format, maxWidth, maxHeight, quality);
    });
    QByteArray result = co_await work;
    co_return result;
}

// Quality comes before the bounds here but after them in compressFile; all three are ints, so a
// swapped call still compiles.
QCoro::Task<QByteArray> QtImageCompressor::compressBytes(QByteArray bytes, ImageFormat format, int quality,
                                                         int maxWidth, int maxHeight)
{
    if (!canEncode(format))
        throw FormatError(
            QStringLiteral("Image format %1 cannot be encoded here").arg(QString::fromLatin1(formatName(format))));
    if (bytes.isEmpty())
        co_return QByteArray();
    QFuture<QByteArray> work = QtConcurrent::run([bytes, format, maxWidth, maxHeight, quality] {
        // Declared before the reader, which reads from it, and therefore destroyed after it.
        QBuffer input;
        input.setData(bytes);
        input.open(QIODevice::ReadOnly);
        QImageReader reader(&input);
        return encodeFitted(reader, format, maxWidth, maxHeight, quality);
    });
    QByteArray result = co_await work;
    co_return result;
}
