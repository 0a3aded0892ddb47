#include "widgets/rotated_corner_decoration.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

RotatedCornerDecoration badge(BadgeAlignment alignment, double size, double cut, bool shadow = false)
{
    RotatedCornerDecoration decoration;
    decoration.geometry = {.width = size, .height = size, .cutX = cut, .cutY = cut, .alignment = alignment};
    decoration.color = QColor(Qt::red);
    QFont font;
    font.setPixelSize(10);
    decoration.textSpan = {.text = QString(), .font = font, .color = Qt::white};
    if (shadow)
        decoration.badgeShadow = BadgeShadow {QColor(Qt::black), 4};
    return decoration;
}

// The badge painted for a box at `box` on a clear canvas of `canvas`.
QImage painted(const RotatedCornerDecoration &decoration, const QRectF &box, QSize canvas = QSize(120, 80))
{
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    decoration.paint(painter, box);
    return image;
}

TEST(RotatedCornerDecoration, RibbonLiesBetweenTheDiagonalAndTheCutLine)
{
    // 100 × 60 box, 44 × 44 badge at the bottom right cut at 22: the
    // diagonal runs through x + y = 116, the cut through x + y = 138.
    const QImage image = painted(badge(BadgeAlignment::bottomRight, 44, 22), QRectF(0, 0, 100, 60));
    EXPECT_EQ(image.pixelColor(85, 42), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(98, 58).alpha(), 0); // the corner beyond the cut
    EXPECT_EQ(image.pixelColor(70, 40).alpha(), 0); // inside the diagonal
    EXPECT_EQ(image.pixelColor(20, 20).alpha(), 0);
}

TEST(RotatedCornerDecoration, CutsOfZeroFillTheCornerTriangle)
{
    struct Case
    {
        BadgeAlignment alignment;
        QPoint inside;
        QPoint outside;
    } const cases[] = {
        {BadgeAlignment::topLeft, {3, 3}, {25, 25}},
        {BadgeAlignment::topRight, {96, 3}, {75, 25}},
        {BadgeAlignment::bottomLeft, {3, 56}, {25, 35}},
        {BadgeAlignment::bottomRight, {96, 56}, {75, 35}},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(int(item.alignment));
        const QImage image = painted(badge(item.alignment, 30, 0), QRectF(0, 0, 100, 60));
        EXPECT_EQ(image.pixelColor(item.inside), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(item.outside).alpha(), 0);
    }
}

TEST(RotatedCornerDecoration, BadgeStaysInsideTheRoundedBox)
{
    // A box smaller than the badge cuts it; its rounded corner stays clear.
    const QImage image = painted(badge(BadgeAlignment::topRight, 44, 0), QRectF(40, 20, 20, 20));
    EXPECT_EQ(image.pixelColor(58, 22), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(59, 20).alpha(), 0); // the rounded corner
    EXPECT_EQ(image.pixelColor(62, 22).alpha(), 0); // beside the box
    EXPECT_EQ(image.pixelColor(50, 18).alpha(), 0); // above it
}

TEST(RotatedCornerDecoration, ShadowOnlyWhenGiven)
{
    // Just beyond the cut line, where only the shadow cast downwards reaches.
    const QPoint nearEdge(90, 49);
    EXPECT_EQ(painted(badge(BadgeAlignment::bottomRight, 44, 22), QRectF(0, 0, 100, 60)).pixelColor(nearEdge).alpha(),
              0);
    EXPECT_GT(
        painted(badge(BadgeAlignment::bottomRight, 44, 22, true), QRectF(0, 0, 100, 60)).pixelColor(nearEdge).alpha(),
        0);
}

TEST(RotatedCornerDecoration, LabelRunsAlongTheDiagonal)
{
    const BadgeGeometry square {.width = 44, .height = 44, .cutX = 22, .cutY = 22};
    const double quarter = M_PI / 4;
    struct Case
    {
        BadgeAlignment alignment;
        double angle;
        QPointF translate;
    } const cases[] = {
        // Label 14 high, gap 1: k = 14 / √2 + 1.
        {BadgeAlignment::topLeft, -quarter, {-(14 / std::sqrt(2.0) + 1), -(14 / std::sqrt(2.0) + 1)}},
        {BadgeAlignment::topRight, quarter, {14 / std::sqrt(2.0) + 1, -(14 / std::sqrt(2.0) + 1)}},
        {BadgeAlignment::bottomLeft, quarter, {-1, 1}},
        {BadgeAlignment::bottomRight, -quarter, {1, 1}},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(int(item.alignment));
        BadgeGeometry geometry = square;
        geometry.alignment = item.alignment;
        EXPECT_DOUBLE_EQ(geometry.calcAngle(), item.angle);
        const QPointF translate = geometry.calcTextTranslate(14, LabelInsets {.labelGap = -1});
        EXPECT_NEAR(translate.x(), item.translate.x(), 1e-9);
        EXPECT_NEAR(translate.y(), item.translate.y(), 1e-9);
    }
    EXPECT_EQ((LabelInsets {.labelGap = 0, .labelStart = 2}).createTextOffset(), QPointF(2, 0));

    // A label wider than the diagonal wraps onto more lines.
    RotatedCornerDecoration decoration = badge(BadgeAlignment::bottomRight, 30, 15);
    decoration.textSpan.text = QStringLiteral("一二三四五六七八九十");
    double height = 0;
    const QPainterPath path = decoration.labelPath(&height);
    EXPECT_GT(height, 1.5 * QFontMetricsF(decoration.textSpan.font).height());
    EXPECT_LE(path.boundingRect().width(), std::hypot(30.0, 30.0) + 1);
}

} // namespace
