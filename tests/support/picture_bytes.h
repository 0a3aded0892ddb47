#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// `image` encoded as PNG, as a picture server would send it.
inline QByteArray pngBytesOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
