/*
 * Checks the size calculation on its own, then sends generated pictures through the Qt compressor
 * and decodes what comes back. The input is encoded in memory or saved to a temporary folder, so
 * no picture files are needed. Size, detected format and pixel colour are read from the decoded
 * output, not taken from the compressor's word. Bytes that are no picture give an empty result,
 * while a format without an encoder throws.
 */
#include "platform/image_compress.h"

#include "common/errors.h"
#include "common/file_util_fixture.h"
#include "support/await_task.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// With withAlpha each pixel is fully transparent but keeps its colour values, so a conversion that
// merely drops the alpha shows the gradient.
QImage gradient(int width, int height, bool withAlpha = false)
{
    QImage image(width, height, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(x % 256, y % 256, 128, withAlpha ? 0 : 255));
    }
    return image;
}

// Bytes that cannot be decoded give a null image, which callers check before they trust the size.
QImage decoded(const QByteArray &bytes, QByteArray *format = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is asked for before read(), while the buffer still stands at the start of the
    // picture.
    if (format)
        *format = reader.format();
    return reader.read();
}

} // namespace

TEST(ImageCompressTest, FitsWithinBoundsKeepingTheAspectRatio)
{
    struct Case
    {
        QSize size;
        int maxWidth;
        int maxHeight;
        QSize expected;
    };
    // The tighter bound sets the scale: 4000x3000 into 400x400 allows 0.1 by width and 0.133 by
    // height, so 0.1 gives 400x300. Bounds of zero still give one pixel a side, not an empty size.
    const Case cases[] = {
        {{4000, 3000}, 400, 400, {400, 300}},
        {{3000, 4000}, 400, 400, {300, 400}},
        {{1000, 500}, 1920, 1080, {1000, 500}}, // never enlarged
        {{1001, 3}, 100, 100, {100, 1}}, // rounds up to one pixel
        {{333, 200}, 100, 100, {100, 60}}, // 60.06 rounds to 60
        {{300, 201}, 200, 200, {200, 134}}, // 134.0
        {{800, 600}, 0, 0, {1, 1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fitWithin(c.size, c.maxWidth, c.maxHeight), c.expected) << c.size.width() << "x" << c.size.height();
}

TEST(ImageCompressTest, CompressesBytesWithinBoundsAndTheResultDecodes)
{
    QtImageCompressor compressor;
    const QByteArray input = encodedImage(gradient(1200, 800), "PNG");

    // 1200x800 into 300x300 scales by 0.25 to 300x200, whichever format is written.
    for (const ImageFormat format : {ImageFormat::jpeg, ImageFormat::png}) {
        const QByteArray output = awaitTask(compressor.compressBytes(input, format, 80, 300, 300));
        QByteArray decodedFormat;
        const QImage image = decoded(output, &decodedFormat);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(300, 200));
        EXPECT_EQ(decodedFormat, format == ImageFormat::jpeg ? QByteArray("jpeg") : QByteArray("png"));
    }
}

TEST(ImageCompressTest, LowerQualityGivesSmallerJpeg)
{
    QtImageCompressor compressor;
    const QByteArray input = encodedImage(gradient(640, 480), "PNG");

    // The bounds equal the source size, so nothing is scaled and only the quality differs.
    const QByteArray low = awaitTask(compressor.compressBytes(input, ImageFormat::jpeg, 10, 640, 480));
    const QByteArray high = awaitTask(compressor.compressBytes(input, ImageFormat::jpeg, 100, 640, 480));

    EXPECT_LT(low.size(), high.size());
}

TEST(ImageCompressTest, CompressesAFileAndLaysTransparencyOnWhiteForJpeg)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("clear.png"));
    ASSERT_TRUE(gradient(500, 100, true).save(path));

    // The temporary compressor lives until the end of the full expression, so it outlasts the
    // awaited task.
    const QByteArray output = awaitTask(QtImageCompressor().compressFile(path, ImageFormat::jpeg, 250, 250, 90));
    const QImage image = decoded(output);

    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(250, 50));
    // The centre comes from about (250, 50) in the source, whose hidden colour (250, 50, 128) has
    // a lightness near 150. Only a white background gets above 240.
    EXPECT_GT(image.pixelColor(125, 25).lightness(), 240);
}

TEST(ImageCompressTest, NoPictureGivesEmptyBytes)
{
    QtImageCompressor qtCompressor;
    // Calls through the base reference use the default arguments declared there.
    ImageCompressor &compressor = qtCompressor;

    EXPECT_TRUE(awaitTask(compressor.compressBytes(QByteArray("not a picture"), ImageFormat::jpeg)).isEmpty());
    EXPECT_TRUE(awaitTask(compressor.compressBytes(QByteArray(), ImageFormat::png)).isEmpty());
    EXPECT_TRUE(
        awaitTask(compressor.compressFile(QStringLiteral("/nonexistent/picture.jpg"), ImageFormat::jpeg)).isEmpty());
}

TEST(ImageCompressTest, WebpFollowsTheInstalledEncoder)
{
    QtImageCompressor qtCompressor;
    ImageCompressor &compressor = qtCompressor;
    const QByteArray input = encodedImage(gradient(64, 64), "PNG");

    // Whether WebP can be written depends on the installed Qt image plug-ins, so the test asks
    // first and checks the matching branch. The exception tells a missing encoder apart from an
    // unreadable picture.
    if (compressor.canEncode(ImageFormat::webp)) {
        QByteArray format;
        const QImage image
            = decoded(awaitTask(compressor.compressBytes(input, ImageFormat::webp, 80, 32, 32)), &format);
        EXPECT_EQ(image.size(), QSize(32, 32));
        EXPECT_EQ(format, QByteArray("webp"));
    } else {
        EXPECT_THROW(awaitTask(compressor.compressBytes(input, ImageFormat::webp)), FormatError);
    }
}
