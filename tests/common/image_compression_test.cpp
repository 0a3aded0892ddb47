/*
 * Exercises the picture compressors of FileUtil with generated pictures, checking mainly the pixel
 * size of what comes out. Inputs are encoded in memory and, for the functions that take a path,
 * written to a temporary file first. The functions answer bad input in different ways: an empty
 * optional, the input unchanged or an exception.
 */
#include "common/errors.h"
#include "common/file_util.h"
#include "common/file_util_fixture.h"
#include "platform/standard_directories.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Noise does not compress, so byte budgets bite.
QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The pixels differ on every run, so the tests can rely on sizes and bounds but not on exact
    // bytes.
    auto *random = QRandomGenerator::global();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random->generate());
    return image;
}

// Bytes that cannot be decoded give 0 × 0, so a broken result fails the size comparison.
QSize sizeOf(const QByteArray &bytes)
{
    QImage image;
    image.loadFromData(bytes);
    return image.size();
}

TEST(ImageCompressionTest, CompressImageFitsWithinTheTarget)
{
    const QString path = writeTemporaryFile(QStringLiteral("big.png"), encodedImage(noise(300, 200), "PNG"));
    // Width is the tighter side: 108 / 300 = 0.36, and 200 * 0.36 = 72.
    const std::optional<QByteArray> result = FileUtil::compressImage(path, QSizeF(108, 108.9));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->startsWith("\xFF\xD8")) << "JPEG";
    EXPECT_EQ(sizeOf(*result), QSize(108, 72));

    const QString small = writeTemporaryFile(QStringLiteral("small.png"), encodedImage(noise(50, 40), "PNG"));
    EXPECT_EQ(sizeOf(FileUtil::compressImage(small, QSizeF(1080, 1080)).value()), QSize(50, 40)) << "never enlarged";
    EXPECT_FALSE(FileUtil::compressImage(writeTemporaryFile(QStringLiteral("bad.png"), "no picture"), QSizeF(10, 10)));
}

TEST(ImageCompressionTest, CompressToLengthStepsTheSizeDown)
{
    const QByteArray input = encodedImage(noise(200, 200), "PNG");
    EXPECT_EQ(FileUtil::compressImageToLength(QByteArray(), QSizeF(100, 100), 10), QByteArray());

    const QByteArray roomy = FileUtil::compressImageToLength(input, QSizeF(100, 100), 10'000'000);
    EXPECT_EQ(sizeOf(roomy), QSize(100, 100)) << "a met budget stops after the first pass";

    // The passes after the first try 90 %, 80 % and so on, so with a target of 100 the width stays
    // a multiple of 10.
    const QByteArray tight = FileUtil::compressImageToLength(input, QSizeF(100, 100), 6000);
    EXPECT_LT(tight.size(), 6000);
    EXPECT_LT(sizeOf(tight).width(), 100);
    EXPECT_EQ(sizeOf(tight).width() % 10, 0) << "sizes step by 10 % of the target";

    // No picture fits into one byte, so all ten passes run. The last works at 10 % of the target,
    // and 6.4 becomes 6.
    const QByteArray never = FileUtil::compressImageToLength(input, QSizeF(64, 64), 1);
    EXPECT_EQ(sizeOf(never), QSize(6, 6)) << "the tenth pass's result, over budget";
}

TEST(ImageCompressionTest, MemoryImageAndBudgetedFile)
{
    const QByteArray input = encodedImage(noise(120, 80), "PNG");
    const QByteArray jpeg = FileUtil::compressMemoryImage(input);
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8"));
    EXPECT_EQ(sizeOf(jpeg), QSize(120, 80));
    // Unlike compressImage, which gives an empty optional, this function hands undecodable bytes
    // back.
    EXPECT_EQ(FileUtil::compressMemoryImage("not a picture"), QByteArray("not a picture"));

    const QString path = writeTemporaryFile(QStringLiteral("budget.png"), input);
    const std::optional<QByteArray> result
        = FileUtil::compressImageWithFile(path, QSizeF(60, 60), CompressFormat::webp, 1'000'000);
    ASSERT_TRUE(result);
    EXPECT_EQ(sizeOf(*result), QSize(60, 40));
}

TEST(ImageCompressionTest, IconIsSmallPngWithWhiteMadeTransparent)
{
    // The background is 250 and not pure white, so the icon code must accept near-white. Scaled by
    // 128 / 400 = 0.32, the blue box starts at (48, 16), well away from the pixel (2, 2) checked
    // below.
    QImage white(400, 200, QImage::Format_RGB32);
    white.fill(qRgb(250, 250, 250));
    for (int y = 50; y < 150; ++y)
        for (int x = 150; x < 250; ++x)
            white.setPixel(x, y, qRgb(0, 0, 200));
    const std::optional<QString> icon
        = FileUtil::compressIcon(writeTemporaryFile(QStringLiteral("icon.jpg"), encodedImage(white, "JPEG")));
    ASSERT_TRUE(icon);
    QImage result(*icon);
    EXPECT_EQ(result.size(), QSize(128, 64));
    EXPECT_EQ(qAlpha(result.convertToFormat(QImage::Format_ARGB32).pixel(2, 2)), 0);

    EXPECT_FALSE(FileUtil::compressIcon(writeTemporaryFile(QStringLiteral("bad.png"), "\x89PNG\r\n\x1A\nbroken")));
    // A missing file throws, while a file that exists but cannot be decoded gives an empty
    // optional.
    EXPECT_THROW(FileUtil::compressIcon(directories().temporaryPath() + QStringLiteral("/none.png")), AppException);
}

} // namespace
