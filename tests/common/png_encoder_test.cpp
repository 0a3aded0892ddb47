#include "common/png_encoder.h"

#include "common/errors.h"

#include <QImage>

#include <gtest/gtest.h>

#include <random>

namespace {

// A picture with flat areas, gradients and noise, so that both repeated and
// incompressible rows go through deflate.
QImage samplePicture(int width, int height, unsigned seed)
{
    QImage picture(width, height, QImage::Format_RGBA8888);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<quint32 *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (y % 7 == 3)
                row[x] = quint32(random());
            else if (x < width / 2)
                row[x] = 0xfff5f5f7u;
            else
                row[x] = quint32((x * 3 + y) & 0xff) | 0x80000000u;
        }
    }
    return picture;
}

TEST(PngEncoder, ThePngReadsBackAsTheSamePixelsAtEverySize)
{
    // Sizes around the strip bounds: one row, fewer rows than a strip, and
    // heights that split unevenly over several strips.
    const QSize sizes[] = {{1, 1}, {5, 63}, {17, 64}, {33, 129}, {640, 1001}, {3, 4099}};
    unsigned seed = 1;
    for (const QSize size : sizes) {
        const QImage picture = samplePicture(size.width(), size.height(), seed++);
        const QByteArray png = encodeRgbaPng(picture);
        ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
        QImage read;
        ASSERT_TRUE(read.loadFromData(png, "PNG")) << size.width() << "x" << size.height();
        EXPECT_EQ(read.convertToFormat(QImage::Format_RGBA8888), picture) << size.width() << "x" << size.height();
    }
}

TEST(PngEncoder, RefusesPicturesItCannotWriteAsTheyAre)
{
    EXPECT_THROW(encodeRgbaPng(QImage()), StateError);
    EXPECT_THROW(encodeRgbaPng(QImage(4, 4, QImage::Format_ARGB32_Premultiplied)), StateError);
}

} // namespace
