// Soft shadows: what is painted again from the kept blur is what a fresh
// blur paints, for the shape, colour and scale asked for.
#include "widgets/box_shadow.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

QImage shadowOf(const QRectF &rect, const QColor &color, double blur, double ratio = 1, QSize size = {120, 90})
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintSoftShadow(painter, rect, 8, color, QPointF(0, 2), blur);
    painter.end();
    return image;
}

TEST(BoxShadowTest, AShadowPaintedAgainIsTheSameWhereverItSitsAndFollowsItsColourAndScale)
{
    const QImage first = shadowOf(QRectF(20, 20, 60, 40), QColor(255, 0, 0, 160), 12);
    // The same shadow again, and moved by whole pixels: the same pixels.
    EXPECT_EQ(shadowOf(QRectF(20, 20, 60, 40), QColor(255, 0, 0, 160), 12), first);
    const QImage moved = shadowOf(QRectF(30, 25, 60, 40), QColor(255, 0, 0, 160), 12);
    EXPECT_EQ(moved.copy(10, 5, 110, 85), first.copy(0, 0, 110, 85));

    // Each of colour, blur, size and scale makes a shadow of its own.
    const QImage blue = shadowOf(QRectF(20, 20, 60, 40), QColor(0, 0, 255, 160), 12);
    const QColor centre = blue.pixelColor(50, 42);
    EXPECT_GT(centre.blue(), centre.red());
    EXPECT_NE(shadowOf(QRectF(20, 20, 60, 40), QColor(255, 0, 0, 160), 4), first);
    const QImage wider = shadowOf(QRectF(20, 20, 80, 40), QColor(255, 0, 0, 160), 12);
    EXPECT_LT(wider.pixelColor(95, 42).green(), first.pixelColor(95, 42).green());
    const QImage sharp = shadowOf(QRectF(20, 20, 60, 40), QColor(255, 0, 0, 160), 12, 2);
    EXPECT_EQ(sharp.size(), QSize(240, 180));
    // At twice the pixels the shadow covers the same place: its middle is
    // as red as at one, its far corner as white.
    EXPECT_NEAR(sharp.pixelColor(100, 84).green(), first.pixelColor(50, 42).green(), 8);
    EXPECT_EQ(sharp.pixelColor(236, 176), QColor(Qt::white));
}

} // namespace
