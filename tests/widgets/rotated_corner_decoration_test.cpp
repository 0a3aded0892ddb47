#include "support/path_points.h"
#include "support/widget_pixels.h"
#include "widgets/rotated_corner_decoration.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

RotatedCornerDecoration badge(BadgeGeometry geometry, const QString &label = QStringLiteral("已归档"),
                              LabelInsets insets = {}, std::optional<BadgeShadow> shadow = std::nullopt,
                              QColor color = Qt::blue)
{
    TextStyleData style;
    style.size = 10;
    style.weight = 600;
    style.color = Qt::white;
    return RotatedCornerDecoration(geometry, color, BadgeTextSpan {label, style}, insets, shadow);
}

// The badge painted over a clear box of `box`.
QImage paintedBadge(const RotatedCornerDecoration &decoration, const QSize &box, qreal scale = 1)
{
    QImage canvas(box * scale, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(scale);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    decoration.createBoxPainter().paint(painter, QPointF(0, 0), QSizeF(box));
    return canvas;
}

struct ShapeCase
{
    const char *name;
    BadgeAlignment alignment;
    double cut;
    QList<QPointF> corners;
    // Inside the badge, in the corner beyond a ribbon, and across the long
    // diagonal from it.
    QPointF inside;
    std::optional<QPointF> cornerTip;
    QPointF beyondDiagonal;
};

TEST(RotatedCornerDecoration, BadgeShapeForEveryCorner)
{
    // A 100 × 80 box with a 44 × 44 badge; cuts of 22 give a ribbon, 0 a
    // triangle.
    const QSizeF box(100, 80);
    const ShapeCase cases[] = {
        {"top left ribbon",
         BadgeAlignment::topLeft,
         22,
         {{0, 44}, {44, 0}, {22, 0}, {0, 22}},
         {14, 14},
         QPointF(3, 3),
         {30, 30}},
        {"top right ribbon",
         BadgeAlignment::topRight,
         22,
         {{56, 0}, {78, 0}, {100, 22}, {100, 44}},
         {86, 14},
         QPointF(97, 3),
         {70, 30}},
        {"bottom left ribbon",
         BadgeAlignment::bottomLeft,
         22,
         {{0, 36}, {0, 58}, {22, 80}, {44, 80}},
         {14, 66},
         QPointF(3, 77),
         {30, 50}},
        {"bottom right ribbon",
         BadgeAlignment::bottomRight,
         22,
         {{56, 80}, {78, 80}, {100, 58}, {100, 36}},
         {86, 66},
         QPointF(97, 77),
         {70, 50}},
        {"top right triangle",
         BadgeAlignment::topRight,
         0,
         {{56, 0}, {100, 0}, {100, 0}, {100, 44}},
         {97, 3},
         std::nullopt,
         {70, 30}},
        {"bottom left triangle",
         BadgeAlignment::bottomLeft,
         0,
         {{0, 36}, {0, 36}, {0, 80}, {44, 80}},
         {3, 77},
         std::nullopt,
         {30, 50}},
    };
    for (const ShapeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const RotatedCornerDecoration decoration = badge({44, 44, c.cut, c.cut, 4, c.alignment});
        const QPainterPath path = decoration.badgePath(box);
        QList<QPointF> expected = c.corners;
        // A cut of 0 repeats a corner; the drawn outline has three.
        QList<QPointF> distinct;
        for (const QPointF &point : expected) {
            if (!distinct.contains(point))
                distinct.append(point);
        }
        EXPECT_EQ(pathCorners(path), distinct);
        const double left
            = c.alignment == BadgeAlignment::topLeft || c.alignment == BadgeAlignment::bottomLeft ? 0 : 56;
        const double top = c.alignment == BadgeAlignment::topLeft || c.alignment == BadgeAlignment::topRight ? 0 : 36;
        EXPECT_EQ(path.boundingRect(), QRectF(left, top, 44, 44));
        EXPECT_TRUE(path.contains(c.inside));
        if (c.cornerTip) {
            EXPECT_FALSE(path.contains(*c.cornerTip));
        }
        EXPECT_FALSE(path.contains(c.beyondDiagonal));
    }
}

TEST(RotatedCornerDecoration, PaintsInsideTheRoundedBoxOnly)
{
    // A box smaller than its badge: the badge is cut at the box's edge and
    // its rounded corner.
    const RotatedCornerDecoration decoration = badge({60, 60, 0, 0, 4, BadgeAlignment::topRight}, QString());
    const QImage painted = paintedBadge(decoration, QSize(40, 30));
    EXPECT_EQ(painted.pixelColor(38, 10), QColor(Qt::blue));
    EXPECT_EQ(painted.pixelColor(39, 0).alpha(), 0) << "the rounded corner";
    // The triangle's hypotenuse runs from (-20, 0) to (40, 60): left of it
    // there is nothing.
    EXPECT_EQ(painted.pixelColor(2, 28).alpha(), 0);
    EXPECT_EQ(painted.pixelColor(20, 10), QColor(Qt::blue));
}

TEST(RotatedCornerDecoration, ShadowOnlyWhenGiven)
{
    const BadgeGeometry ribbon {44, 44, 22, 22, 4, BadgeAlignment::topRight};
    const QSize box(100, 80);
    // Just beside the ribbon's inner edge, toward the box's middle.
    const QPoint beside(70, 20);
    EXPECT_EQ(paintedBadge(badge(ribbon, QString()), box).pixelColor(beside).alpha(), 0);
    EXPECT_GT(paintedBadge(badge(ribbon, QString(), {}, BadgeShadow {}), box).pixelColor(beside).alpha(), 0);
}

// The middle of what the label inked, in box coordinates, and how many
// pixels it took; the badge itself is drawn clear.
std::pair<QPointF, int> labelInk(const QImage &image)
{
    double x = 0;
    double y = 0;
    int count = 0;
    for (int row = 0; row < image.height(); ++row) {
        for (int column = 0; column < image.width(); ++column) {
            if (image.pixelColor(column, row).alpha() > 128) {
                x += column;
                y += row;
                ++count;
            }
        }
    }
    return {count ? QPointF(x / count, y / count) : QPointF(), count};
}

TEST(RotatedCornerDecoration, LabelRunsAlongTheDiagonalOnTheCornerSide)
{
    const QSize box(120, 120);
    struct LabelCase
    {
        BadgeAlignment alignment;
        // Which side of the diagonal is the corner's: the sign of x + y
        // (top left), -x + y... measured as the distance toward the corner.
        QPointF corner;
    };
    const LabelCase cases[] = {
        {BadgeAlignment::topLeft, QPointF(0, 0)},
        {BadgeAlignment::topRight, QPointF(120, 0)},
        {BadgeAlignment::bottomLeft, QPointF(0, 120)},
        {BadgeAlignment::bottomRight, QPointF(120, 120)},
    };
    for (const LabelCase &c : cases) {
        SCOPED_TRACE(int(c.alignment));
        const RotatedCornerDecoration decoration
            = badge({60, 60, 30, 30, 4, c.alignment}, QStringLiteral("HIDDEN"), {1}, std::nullopt, Qt::transparent);
        const auto [ink, count] = labelInk(paintedBadge(decoration, box));
        ASSERT_GT(count, 20);
        // The label's middle lies on the badge's centre line: as far from
        // the corner along both edges.
        EXPECT_NEAR(std::abs(ink.x() - c.corner.x()), std::abs(ink.y() - c.corner.y()), 3);
        // On the corner side of the long diagonal, within the ribbon: the
        // diagonal lies 60 / sqrt(2) from the corner, the ribbon's outer
        // edge half that.
        const double fromCorner = (std::abs(ink.x() - c.corner.x()) + std::abs(ink.y() - c.corner.y())) / 2;
        EXPECT_LT(fromCorner, 60 / 2.0);
        EXPECT_GT(fromCorner, 30 / 2.0);
    }
}

TEST(RotatedCornerDecoration, LabelStartShiftsAlongTheBaseline)
{
    const QSize box(120, 120);
    const BadgeGeometry ribbon {60, 60, 30, 30, 4, BadgeAlignment::topRight};
    const auto inkOf = [&](std::optional<double> start) {
        return labelInk(paintedBadge(badge(ribbon, QStringLiteral("HIDDEN"), {0, start}, std::nullopt, Qt::transparent),
                                     box, 2))
            .first;
    };
    const QPointF plain = inkOf(std::nullopt);
    const QPointF shifted = inkOf(10);
    // 10 points along the diagonal from its start at the top: down and to
    // the right, 10 / sqrt(2) each (at 2x).
    EXPECT_NEAR(shifted.x() - plain.x(), 2 * 10 / std::sqrt(2.0), 1.5);
    EXPECT_NEAR(shifted.y() - plain.y(), 2 * 10 / std::sqrt(2.0), 1.5);
}

TEST(RotatedCornerDecoration, LabelWiderThanTheDiagonalWraps)
{
    const BadgeGeometry small {30, 25, 0, 0, 4, BadgeAlignment::bottomRight};
    const BadgePainter oneWord = badge(small, QStringLiteral("ok")).createBoxPainter();
    const BadgePainter long_ = badge(small, QStringLiteral("archived items here")).createBoxPainter();
    EXPECT_GT(long_.labelHeight(), 1.5 * oneWord.labelHeight());
}

} // namespace

namespace {

TEST(RotatedCornerDecoration, AttachedBadgeLiesOverTheContentAndLetsPressesThrough)
{
    QWidget host;
    host.resize(120, 60);
    auto *content = new QWidget(&host);
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, Qt::red);
    content->setPalette(palette);
    content->setGeometry(host.rect());
    badge({44, 44, 0, 0, 4, BadgeAlignment::topRight}, QString()).attachAsForeground(&host);
    // A view added later still lies under the badge.
    auto *later = new QWidget(&host);
    later->setAutoFillBackground(true);
    later->setPalette(palette);
    later->setGeometry(60, 0, 60, 60);
    host.show();
    QApplication::processEvents();
    const QImage painted = paintedAlone(host);
    EXPECT_EQ(painted.pixelColor(115, 8), QColor(Qt::blue));
    EXPECT_EQ(painted.pixelColor(20, 40), QColor(Qt::red));
    // Presses find the content under the badge.
    EXPECT_EQ(host.childAt(QPoint(115, 8)), later);
    EXPECT_EQ(host.childAt(QPoint(30, 30)), content);
}

} // namespace
