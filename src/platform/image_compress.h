#pragma once

#include "common/image_fit.h"
#include "platform/platform_plugin.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

class QSize;

enum class ImageFormat { jpeg, png, webp };

// The system's image compressor: decodes a picture, scales it down to fit
// within a width and height (keeping its aspect ratio, never enlarging) and
// encodes it again. Both operations complete with the encoded bytes, or
// empty bytes when the input is no picture; they throw FormatError for an
// output format this system cannot encode. The work runs off the UI thread.
class ImageCompressor : public PlatformPlugin
{
public:
    QString registrationKey() const override { return QStringLiteral("image_compress"); }

    // The compressor's own defaults, for callers that give no size or quality.
    static constexpr int kDefaultMaxWidth = 1920;
    static constexpr int kDefaultMaxHeight = 1080;
    static constexpr int kDefaultQuality = 95;

    virtual bool canEncode(ImageFormat format) const = 0;

    // `quality` is clamped to 1 ... 100; PNG ignores it.
    virtual QCoro::Task<QByteArray> compressFile(QString path, ImageFormat format, int maxWidth = kDefaultMaxWidth,
                                                 int maxHeight = kDefaultMaxHeight, int quality = kDefaultQuality)
        = 0;
    virtual QCoro::Task<QByteArray> compressBytes(QByteArray bytes, ImageFormat format, int quality = kDefaultQuality,
                                                  int maxWidth = kDefaultMaxWidth, int maxHeight = kDefaultMaxHeight)
        = 0;
};


// QImage decoding and encoding; WebP where Qt's image-format plug-in is
// installed.
class QtImageCompressor : public ImageCompressor
{
public:
    bool canEncode(ImageFormat format) const override;
    QCoro::Task<QByteArray> compressFile(QString path, ImageFormat format, int maxWidth, int maxHeight,
                                         int quality) override;
    QCoro::Task<QByteArray> compressBytes(QByteArray bytes, ImageFormat format, int quality, int maxWidth,
                                          int maxHeight) override;
};
