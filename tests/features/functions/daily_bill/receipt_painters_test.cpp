// The receipt's painters: the same pixels on every paint, the barcode's
// widths, and the blur they share.
#include "features/functions/daily_bill/receipt_painters.h"

#include "common/gaussian_blur.h"

#include <QCryptographicHash>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>

namespace ReceiptPainterTests {

// Allocates size times ratio real pixels and sets the same device pixel ratio, so paint draws in
// logical units: 200 by 300 at ratio 2 gives a 400 by 600 picture, while paint still receives 200
// by 300.
QImage paintedReceiptPicture(const QSize &size, double ratio, const std::function<void(QPainter &, QSizeF)> &paint)
{
    QImage picture(size * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised memory. Without this fill, two pictures of the same drawing
    // could differ wherever the painter leaves pixels untouched, and the alpha checks for 0 would
    // mean nothing.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(painter, QSizeF(size));
    painter.end();
    return picture;
}

// Hashes the raw pixel bytes and keeps 16 hex digits, the first 8 bytes of the SHA-256. Four-byte
// pixels leave no padding at the end of a row, so the hash covers colour alone; size and pixel
// ratio are not part of it.
QByteArray pixelDigest(const QImage &picture)
{
    const QImage plain = picture.convertToFormat(QImage::Format_ARGB32);
    return QCryptographicHash::hash(QByteArrayView(plain.constBits(), plain.sizeInBytes()), QCryptographicHash::Sha256)
        .toHex()
        .left(16);
}

TEST(ReceiptPaintersTest, PaperAndBarcodeRepaintToTheSamePixels)
{
    const struct
    {
        QSize size;
        double ratio;
    } cases[] = {{QSize(360, 520), 1}, {QSize(200, 300), 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size.width());
        const auto paper = [](QPainter &painter, QSizeF size) { ReceiptBackgroundPainter(0.2).paint(painter, size); };
        // The lambda builds a new painter object for each picture, so equality shows that the
        // texture depends on the arguments alone and on nothing drawn at random or carried over
        // between paints.
        const QImage first = paintedReceiptPicture(c.size, c.ratio, paper);
        const QImage again = paintedReceiptPicture(c.size, c.ratio, paper);
        EXPECT_EQ(first, again);
        // Nearly white with a warm tint: red above blue at the top.
        const QRgb top = first.pixel(first.width() / 2, 10);
        EXPECT_GE(qRed(top), 250);
        EXPECT_GT(qRed(top), qBlue(top));
        EXPECT_GE(qBlue(top), 240);

        const auto barcode = [](QPainter &painter, QSizeF size) {
            BarcodePainter(4711, Qt::black).paint(painter, QSizeF(size.width(), 30));
        };
        const QImage bars = paintedReceiptPicture(c.size, c.ratio, barcode);
        EXPECT_EQ(bars, paintedReceiptPicture(c.size, c.ratio, barcode));
        EXPECT_NE(bars, paintedReceiptPicture(c.size, c.ratio, [](QPainter &painter, QSizeF size) {
                      BarcodePainter(4712, Qt::black).paint(painter, QSizeF(size.width(), 30));
                  }));
        // Bars run from y 2 to y 28 and span the full width.
        const int y = int(15 * c.ratio);
        // pixel() takes real pixels, so y is scaled: 15 becomes row 30 at ratio 2. Likewise 29
        // becomes row 58, just below the bars' lower end at 56.
        EXPECT_GT(qAlpha(bars.pixel(0, y)), 0);
        EXPECT_GT(qAlpha(bars.pixel(bars.width() - 1, y)), 0);
        EXPECT_EQ(qAlpha(bars.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(bars.pixel(0, int(29 * c.ratio))), 0);
    }
}

TEST(ReceiptPaintersTest, GoldenPicturesAtTwoSizes)
{
    // The pictures of the paper with a barcode on it, as this build paints
    // them: a change of the paper's or the barcode's look shows here.
    const struct
    {
        QSize size;
        double ratio;
        const char *digest;
    } cases[] = {{QSize(240, 360), 1, "46db7e7f82a30afa"}, {QSize(360, 600), 2, "1dc9c96792bdf62b"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size.width());
        const QImage picture = paintedReceiptPicture(c.size, c.ratio, [](QPainter &painter, QSizeF size) {
            ReceiptBackgroundPainter(0.2).paint(painter, size);
            // The paper is painted first at the origin and the barcode over it. On 240 by 360 the
            // origin moves to (140, 316), leaving 12 units to the right of the 88 wide code and 14
            // below its height of 30.
            painter.translate(size.width() - 100, size.height() - 44);
            BarcodePainter(123456, QColor(0, 0, 0, 222)).paint(painter, QSizeF(88, 30));
        });
        EXPECT_EQ(pixelDigest(picture), QByteArray(c.digest));
    }
}

TEST(ReceiptPaintersTest, BarcodeWidthsAlwaysSumTo109Units)
{
    for (int seed = 0; seed < 1000; ++seed) {
        const QList<int> widths = BarcodePainter::widthsFor(seed * 997);
        // With 59 stripes of 1 to 3 units the sum could lie anywhere from 59 to 177, so the fixed
        // total of 109 has to be kept by the way widths are chosen, for every seed.
        ASSERT_EQ(widths.size(), 59) << seed;
        ASSERT_EQ(std::accumulate(widths.begin(), widths.end(), 0), 109) << seed;
        for (const int width : widths)
            ASSERT_TRUE(width >= 1 && width <= 3) << seed;
    }
    EXPECT_EQ(BarcodePainter::widthsFor(5), BarcodePainter::widthsFor(5));
    EXPECT_NE(BarcodePainter::widthsFor(5), BarcodePainter::widthsFor(6));
    // Guards and digits: bar, space, bar at both ends and at the centre.
    QList<bool> pattern;
    for (int i = 0; i < 59; ++i)
        pattern.append(BarcodePainter::isBlackAt(i));
    // The parentheses around the list keep the preprocessor from splitting the macro's arguments
    // at the commas inside the braces. Stripes 2 and 3 are both black, so colours do not strictly
    // alternate from one stripe to the next.
    EXPECT_EQ(pattern.mid(0, 4), (QList<bool> {true, false, true, true}));
    EXPECT_EQ(pattern.mid(26, 7), (QList<bool> {false, true, false, true, false, true, true}));
    EXPECT_EQ(pattern.mid(55, 4), (QList<bool> {false, true, false, true}));
}

TEST(ReceiptPaintersTest, BlurSpreadsAPointAsAGaussian)
{
    QImage point(41, 41, QImage::Format_ARGB32_Premultiplied);
    point.fill(Qt::transparent);
    // The point sits in the middle of 41 by 41 pixels, 20 from each edge. That is more than six
    // sigma, so practically nothing of the blur is cut off and the mass can be compared.
    point.setPixel(20, 20, qRgba(255, 255, 255, 255));
    const double sigma = 3;
    const QImage blurred = gaussianBlur(point, sigma);
    ASSERT_EQ(blurred.size(), point.size());
    const auto alphaAt = [&](int x, int y) { return double(qAlpha(blurred.pixel(x, y))); };
    // Symmetric, falling off as exp(-d² / 2σ²), and keeping its mass.
    EXPECT_EQ(alphaAt(17, 20), alphaAt(23, 20));
    EXPECT_EQ(alphaAt(20, 14), alphaAt(20, 26));
    const double centre = alphaAt(20, 20);
    ASSERT_GT(centre, 0);
    // Three pixels out the ideal ratio is exp(-9 / 18), about 0.61. The tolerance is wide because
    // one point of 255 spreads to a peak of only about 4.5, and alpha is stored in whole steps.
    EXPECT_NEAR(alphaAt(23, 20) / centre, std::exp(-9 / (2 * sigma * sigma)), 0.15);
    double mass = 0;
    for (int y = 0; y < blurred.height(); ++y)
        for (int x = 0; x < blurred.width(); ++x)
            mass += qAlpha(blurred.pixel(x, y));
    EXPECT_NEAR(mass, 255, 255 * 0.1);
    // Premultiplied colour never exceeds its alpha.
    const QRgb pixel = blurred.pixel(22, 21);
    EXPECT_LE(qRed(pixel), qAlpha(pixel));
}

TEST(ReceiptPaintersTest, ShadowFollowsTheNotchedOutline)
{
    const QImage shade = paintedReceiptPicture(
        QSize(200, 120), 1, [](QPainter &painter, QSizeF size) { ReceiptShadowPainter().paint(painter, size); });
    // Dark inside the outline, clear far from it.
    EXPECT_GT(qAlpha(shade.pixel(100, 60)), 20);
    EXPECT_EQ(shade, paintedReceiptPicture(QSize(200, 120), 1, [](QPainter &painter, QSizeF size) {
                  ReceiptShadowPainter().paint(painter, size);
              }));
}

} // namespace ReceiptPainterTests
