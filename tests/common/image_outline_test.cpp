/*
 * Checks the white outline and the shadow drawn around pictures with a transparent background,
 * from the width rules up to the files written. The file functions are coroutines, so each test
 * blocks on them with QCoro::waitFor and then loads the picture at the returned path. That path
 * also tells the outcome: a new one means a file was written, the input's own means the picture
 * could not be processed.
 */
#include "common/file_util.h"
#include "common/file_util_fixture.h"
#include "common/image_outline.h"
#include "platform/standard_directories.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace {

QImage transparent(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so the background has to be filled before anything
    // is set on it.
    image.fill(Qt::transparent);
    return image;
}

// A picture with an opaque red box on a transparent background.
QImage withSubject(int width, int height, QRect box)
{
    // QRect's bottom() and right() are the last row and column inside the box, hence `<=` in the
    // loops: QRect(50, 30, 80, 40) ends at (129, 69).
    QImage image = transparent(width, height);
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            image.setPixel(x, y, qRgba(200, 0, 0, 255));
    return image;
}

QImage loadResult(const QString &path)
{
    QImage image(path);
    return image.convertToFormat(QImage::Format_ARGB32);
}

TEST(ImageOutlineTest, SizeRules)
{
    // The expected values fit 1.25 % of the size for the outline and 2.5 % for the blur, rounded,
    // with minimums of 1 and 2. Size 1000 gives 12.5, so 13, and 25; size 40 gives a blur of 1,
    // raised to 2. Below a size of 1 both are 0.
    const struct
    {
        double size;
        int outline;
        int blur;
    } cases[] = {{0.5, 0, 0}, {1, 1, 2}, {100, 1, 3}, {400, 5, 10}, {1000, 13, 25}, {40, 1, 2}};
    for (const auto &testCase : cases) {
        EXPECT_EQ(ImageOutline::calculateTransparentOutlineWidth(testCase.size), testCase.outline) << testCase.size;
        EXPECT_EQ(ImageOutline::calculateTransparentShadowBlur(testCase.size), testCase.blur) << testCase.size;
    }
}

TEST(ImageOutlineTest, CropCentresTheSubjectOnASquare)
{
    const QString path
        = writeTemporaryFile(QStringLiteral("cut.png"), encodedImage(withSubject(200, 100, QRect(50, 30, 80, 40))));
    const QString result = QCoro::waitFor(FileUtil::autoCropTransparentAndSquare(path, true, false));
    ASSERT_NE(result, path);
    EXPECT_TRUE(result.endsWith(QStringLiteral(".png")));
    const QImage image = loadResult(result);
    // The longer side of the subject, 80, plus an outline of 1 on both sides.
    EXPECT_EQ(image.size(), QSize(82, 82));
    // s = 80, o = 1: the subject sits at (1, 21) with a white band around it.
    EXPECT_EQ(image.pixel(1, 21), qRgba(200, 0, 0, 255));
    // The subject's last pixel: 1 + 80 - 1 = 80 and 21 + 40 - 1 = 60.
    EXPECT_EQ(image.pixel(80, 60), qRgba(200, 0, 0, 255));
    // One step diagonally outside the subject, so the band has to cover corners too.
    EXPECT_EQ(image.pixel(0, 20), qRgba(255, 255, 255, 255));
    EXPECT_EQ(qAlpha(image.pixel(40, 10)), 0);
}

TEST(ImageOutlineTest, OutlineAndShadowGrowTheCanvas)
{
    const QString path = writeTemporaryFile(QStringLiteral("wide.png"),
                                            encodedImage(withSubject(1000, 500, QRect(100, 100, 800, 300))));
    // Nothing is cropped here, and the outline follows the picture's side of 1000, not the
    // subject's 800, which would give 10: 1000 + 2 * 13 = 1026.
    EXPECT_EQ(loadResult(QCoro::waitFor(FileUtil::addTransparentOutline(path, true, false))).size(), QSize(1026, 526));
    const QImage both = loadResult(QCoro::waitFor(FileUtil::addTransparentOutline(path, true, true)));
    // The shadow adds three times the blur of 25 to each dimension. The picture starts at 25 + 13,
    // so 25 of it lies before the outline and 50 behind.
    EXPECT_EQ(both.size(), QSize(1101, 601));
    // The shadow is black and faint; the picture itself is drawn over it.
    const QRgb shadow = both.pixel(120, 25 + 13 + 250); // left of the outline band
    EXPECT_EQ(qRed(shadow), 0);
    EXPECT_GT(qAlpha(shadow), 0);
    EXPECT_LE(qAlpha(shadow), 64);
    EXPECT_EQ(both.pixel(25 + 13 + 500, 25 + 13 + 250), qRgba(200, 0, 0, 255));

    const QString plain = QCoro::waitFor(FileUtil::addTransparentOutline(path, false, false));
    EXPECT_NE(plain, path) << "re-encoded into a new file even without options";
    EXPECT_EQ(loadResult(plain).size(), QSize(1000, 500));
}

TEST(ImageOutlineTest, OutlineThresholdIsAlphaNine)
{
    QImage image = transparent(5, 1);
    image.setPixel(2, 0, qRgba(0, 0, 255, 9));
    image.setPixel(3, 0, qRgba(0, 0, 255, 8));
    // With a width of 1, pixel 2 turns its neighbours 1 and 3 white, while pixel 0 is two steps
    // away and stays clear.
    const QImage outlined = ImageOutline::paintTransparentImageOutline(image, 1);
    EXPECT_EQ(outlined.pixel(1, 0), qRgba(255, 255, 255, 255));
    // The faint blue is still drawn over the white, which lowers red to about 255 - 8 = 247; hence
    // a bound and not 255.
    EXPECT_GE(qRed(outlined.pixel(3, 0)), 240) << "alpha 8 is background and turns white";
    EXPECT_EQ(qAlpha(outlined.pixel(3, 0)), 255);
    EXPECT_EQ(qAlpha(outlined.pixel(0, 0)), 0);
    EXPECT_NE(qRed(outlined.pixel(2, 0)), 255) << "the subject pixel itself gets no outline";
}

TEST(ImageOutlineTest, TroubleGivesTheInputBack)
{
    const QByteArray empty = encodedImage(transparent(30, 20));
    const QString clear = writeTemporaryFile(QStringLiteral("clear.jpg"), empty);
    const QString cropped = QCoro::waitFor(FileUtil::autoCropTransparentAndSquare(clear, true, true));
    ASSERT_NE(cropped, clear);
    EXPECT_TRUE(cropped.endsWith(QStringLiteral(".png")));
    QFile copy(cropped);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // With no subject to crop, the bytes are copied to a new file, and its name ends in .png
    // although the input's ended in .jpg.
    EXPECT_EQ(copy.readAll(), empty) << "a fully transparent picture comes back byte for byte";

    const QString broken = writeTemporaryFile(QStringLiteral("broken.png"), "not a picture");
    EXPECT_EQ(QCoro::waitFor(FileUtil::addTransparentOutline(broken, true, false)), broken);
    EXPECT_EQ(QCoro::waitFor(FileUtil::autoCropTransparentAndSquare(broken, true, false)), broken);
    const QString missing = directories().temporaryPath() + QStringLiteral("/missing.png");
    EXPECT_EQ(QCoro::waitFor(FileUtil::addTransparentOutline(missing, true, false)), missing);
}

TEST(ImageOutlineTest, NearWhiteBecomesTransparent)
{
    QImage image(3, 1, QImage::Format_RGB32);
    // All three channels must be above 240: 241 everywhere is cleared, while a single channel at
    // 240 keeps the next pixel opaque.
    image.setPixel(0, 0, qRgb(241, 241, 241));
    image.setPixel(1, 0, qRgb(240, 255, 255));
    image.setPixel(2, 0, qRgb(10, 20, 30));
    QImage result;
    ASSERT_TRUE(result.loadFromData(transparentImageBytes(encodedImage(image))));
    result = result.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(result.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(result.pixel(1, 0)), 255);
    EXPECT_EQ(qAlpha(result.pixel(2, 0)), 255);
    EXPECT_EQ(transparentImageBytes("garbage"), QByteArray("garbage"));
}

} // namespace
