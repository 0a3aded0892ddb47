#include "support/path_points.h"
#include "support/widget_pixels.h"
#include "widgets/bill_arrow_clipper.h"
#include "widgets/triangle_clipper.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <memory>

namespace {

struct ArrowCase
{
    const char *name;
    QSizeF box;
    double radius;
    double arrowX;
    // What the arrow reaches left and right of the box's body.
    double arrowLeft;
    double arrowRight;
};

TEST(BillArrowClipper, RoundedBodyUnderAnArrowCutAtTheBoxEdges)
{
    const ArrowCase cases[] = {
        {"sheet panel, arrow in the middle", QSizeF(300, 200), 5, 150, 144, 156},
        {"sub-type bubble", QSizeF(400, 300), 12, 40, 34, 46},
        {"arrow at the left edge", QSizeF(100, 60), 5, 0, 0, 6},
        {"arrow at the right edge", QSizeF(100, 60), 5, 100, 94, 100},
    };
    for (const ArrowCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QPainterPath clip = BillArrowClipper(c.radius, c.arrowX).getClip(c.box);
        EXPECT_EQ(clip.boundingRect(), QRectF(QPointF(0, 0), c.box));
        // The tip stands on the top edge; below the arrow's base the body
        // starts 6 down.
        EXPECT_TRUE(clip.contains(QPointF(std::clamp(c.arrowX, 0.5, c.box.width() - 0.5), 0.6)));
        EXPECT_TRUE(clip.contains(QPointF(c.box.width() / 2, 6.5)));
        EXPECT_TRUE(clip.contains(QPointF(c.box.width() / 2, c.box.height() - 1)));
        // Beside the arrow, above the body, nothing.
        if (c.arrowLeft > 2) {
            EXPECT_FALSE(clip.contains(QPointF(c.arrowLeft - 1, 3)));
        }
        if (c.arrowRight < c.box.width() - 2) {
            EXPECT_FALSE(clip.contains(QPointF(c.arrowRight + 1, 3)));
        }
        // Half-way up, the arrow is 6 wide around the tip.
        const double inward = c.arrowX >= c.box.width() ? -2.5 : 2.5;
        EXPECT_TRUE(clip.contains(QPointF(c.arrowX + inward, 3)));
        EXPECT_FALSE(clip.contains(QPointF(c.arrowX + 3.5, 3)));
        EXPECT_FALSE(clip.contains(QPointF(c.arrowX - 3.5, 3)));
        // The body's corners are rounded by the radius.
        EXPECT_FALSE(clip.contains(QPointF(0.5, c.box.height() - 0.5)));
        EXPECT_TRUE(clip.contains(QPointF(c.radius, c.box.height() - c.radius)));
        // The arrow's corners: its tip and the ends of its base over the box.
        const QList<QPointF> points = pathCorners(clip);
        EXPECT_TRUE(points.contains(QPointF(c.arrowX, 0)));
        EXPECT_TRUE(points.contains(QPointF(c.arrowLeft, 6)));
        EXPECT_TRUE(points.contains(QPointF(c.arrowRight, 6)));
    }
}

struct TriangleCase
{
    Qt::Corner alignment;
    QList<QPointF> corners;
    // A point inside the triangle, and its mirror across the hypotenuse.
    QPointF inside;
    QPointF outside;
};

TEST(TriangleClipper, RightAngleInTheGivenCorner)
{
    const QSizeF box(30, 20);
    const TriangleCase cases[] = {
        {Qt::BottomRightCorner, {QPointF(0, 20), QPointF(30, 20), QPointF(30, 0)}, QPointF(25, 17), QPointF(5, 3)},
        {Qt::BottomLeftCorner, {QPointF(0, 0), QPointF(0, 20), QPointF(30, 20)}, QPointF(5, 17), QPointF(25, 3)},
        {Qt::TopRightCorner, {QPointF(0, 0), QPointF(30, 0), QPointF(30, 20)}, QPointF(25, 3), QPointF(5, 17)},
        {Qt::TopLeftCorner, {QPointF(0, 0), QPointF(0, 20), QPointF(30, 0)}, QPointF(5, 3), QPointF(25, 17)},
    };
    for (const TriangleCase &c : cases) {
        SCOPED_TRACE(int(c.alignment));
        const QPainterPath clip = TriangleClipper(c.alignment).getClip(box);
        EXPECT_EQ(clip.boundingRect(), QRectF(QPointF(0, 0), box));
        EXPECT_EQ(pathCorners(clip), c.corners);
        EXPECT_TRUE(clip.contains(c.inside));
        EXPECT_FALSE(clip.contains(c.outside));
    }
}

TEST(ClipPathBox, KeepsItsShapeUntilTheClipperOrTheSizeAsksForANewOne)
{
    ClipPathBox box(std::make_unique<BillArrowClipper>(5, 20));
    box.resize(100, 60);
    EXPECT_TRUE(box.clipPath().contains(QPointF(20, 1)));

    // A new arrow position shows at once.
    box.setClipper(std::make_unique<BillArrowClipper>(5, 70));
    EXPECT_FALSE(box.clipPath().contains(QPointF(20, 1)));
    EXPECT_TRUE(box.clipPath().contains(QPointF(70, 1)));

    // So does a new radius alone: a kept shape would show the old corners.
    box.setClipper(std::make_unique<BillArrowClipper>(20, 70));
    EXPECT_FALSE(box.clipPath().contains(QPointF(2, 58)));

    // A triangle always replaces the shape; a resize works it out again.
    box.setClipper(std::make_unique<TriangleClipper>());
    EXPECT_TRUE(box.clipPath().contains(QPointF(95, 55)));
    box.resize(40, 40);
    EXPECT_EQ(box.clipPath().boundingRect(), QRectF(0, 0, 40, 40));
}

TEST(ClipPathBox, FillsAndShowsChildrenOnlyInsideTheShape)
{
    // Qt applies a view's clip effect only where the view paints inside
    // another.
    QWidget holder;
    holder.resize(40, 40);
    auto &box = *new ClipPathBox(std::make_unique<TriangleClipper>(Qt::BottomRightCorner), &holder);
    box.setFill(QColor(Qt::blue));
    auto *child = new QWidget(&box);
    child->setAutoFillBackground(true);
    QPalette palette = child->palette();
    palette.setColor(QPalette::Window, Qt::red);
    child->setPalette(palette);
    child->setGeometry(0, 0, 20, 40);
    box.resize(40, 40);
    holder.show();
    for (const qreal scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const QImage painted = paintedAlone(holder, scale);
        const auto at = [&](int x, int y) { return painted.pixelColor(int(x * scale), int(y * scale)); };
        // Above the hypotenuse neither the fill nor the child shows.
        EXPECT_EQ(at(3, 3).alpha(), 0);
        EXPECT_EQ(at(15, 10).alpha(), 0);
        // Below it, the child over its part and the fill beside it.
        EXPECT_EQ(at(15, 35), QColor(Qt::red));
        EXPECT_EQ(at(35, 35), QColor(Qt::blue));
    }
}

} // namespace
