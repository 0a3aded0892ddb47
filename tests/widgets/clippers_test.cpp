/*
 * Checks the outlines that the receipt, wave and coupon clippers give for a size, and what two
 * painted items look like. Most tests treat the path as geometry: they walk its elements or probe
 * points just inside and outside an edge, without drawing. The receipt's notches vary in width and
 * depth along an edge, so they are checked against ranges, while the same size must repeat the
 * same outline. The last two tests paint a coupon card and a filled rectangle and sample their
 * pixels.
 */
#include "widgets/clippers.h"

#include "support/sized_widget.h"
#include "support/widget_pixels.h"
#include "widgets/coupon_card.h"
#include "widgets/draw_rectangle.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The points of a path in order, curve control points included.
QList<QPointF> pointsOf(const QPainterPath &path)
{
    QList<QPointF> points;
    for (int index = 0; index < path.elementCount(); ++index)
        points.append(QPointF(path.elementAt(index)));
    return points;
}

// The control points of the path's curves, which lie one per notch.
QList<QPointF> curveControls(const QPainterPath &path)
{
    QList<QPointF> controls;
    for (int index = 0; index < path.elementCount(); ++index) {
        // QPainterPath stores a curve as one CurveToElement, the first inner point, followed by
        // two data elements. Taking just the first counts each curve once.
        if (path.elementAt(index).type == QPainterPath::CurveToElement)
            controls.append(QPointF(path.elementAt(index)));
    }
    return controls;
}

TEST(ReceiptClipper, TheSameSizeGivesTheSameOutlineWhateverCameBefore)
{
    const ReceiptClipper clipper;
    const QPainterPath first = clipper.getClip(QSizeF(300, 120));
    // The call with another size comes between on purpose: if notches depended on state kept from
    // earlier calls, the next outline would differ.
    clipper.getClip(QSizeF(57, 40));
    EXPECT_EQ(pointsOf(clipper.getClip(QSizeF(300, 120))), pointsOf(first));
    EXPECT_EQ(pointsOf(ReceiptClipper().getClip(QSizeF(300, 120))), pointsOf(first));
    EXPECT_FALSE(clipper.shouldReclip(ReceiptClipper()));
}

TEST(ReceiptClipper, NotchesBiteShallowlyIntoBothEdgesAndStayInsideTheArea)
{
    const QSizeF size(300, 120);
    const QPainterPath path = ReceiptClipper().getClip(size);
    // The bounds equal the full area, so notches cut inwards and never bulge past an edge.
    EXPECT_EQ(path.boundingRect(), QRectF(QPointF(0, 0), size));
    int top = 0;
    int bottom = 0;
    // A quadratic notch is stored as a cubic whose first inner point lies two
    // thirds of the way to the drawn control point, which is 5 to 13 deep.
    for (const QPointF &control : curveControls(path)) {
        // The first inner point lies at most 13 * 2 / 3, about 8.7, from its edge, so half the
        // height of 120 clearly separates top from bottom.
        if (control.y() < size.height() / 2) {
            ++top;
            // The drawn depths of 5 to 13 become about 3.33 to 8.67 here; the 1e-9 allows for
            // rounding.
            EXPECT_GE(control.y(), 5 * 2.0 / 3 - 1e-9);
            EXPECT_LE(control.y(), 13 * 2.0 / 3 + 1e-9);
        } else {
            ++bottom;
            // Bottom notches point upwards, so their depth is measured from the lower edge.
            EXPECT_GE(size.height() - control.y(), 5 * 2.0 / 3 - 1e-9);
            EXPECT_LE(size.height() - control.y(), 13 * 2.0 / 3 + 1e-9);
        }
    }
    // Segments are 8 to 18 wide: 300 holds 16 to 37 of them on each edge.
    EXPECT_GE(top, 300 / 18);
    EXPECT_LE(top, 300 / 8);
    EXPECT_GE(bottom, 300 / 18);
    EXPECT_LE(bottom, 300 / 8);
    // Inside the paper under a notch, outside in the notch itself.
    EXPECT_TRUE(path.contains(QPointF(150, 60)));
    EXPECT_FALSE(path.contains(QPointF(150, -1)));
}

TEST(ReceiptClipper, ANarrowAreaHasAStraightTopAndTheBottomEndsWithAStraightLine)
{
    const QList<QPointF> narrow = pointsOf(ReceiptClipper().getClip(QSizeF(7, 30)));
    // The smallest segment is 8 wide, so none fits into 7 and the top runs straight from corner to
    // corner.
    ASSERT_GE(narrow.size(), 3);
    EXPECT_EQ(narrow.at(0), QPointF(0, 0));
    EXPECT_EQ(narrow.at(1), QPointF(7, 0));
    EXPECT_EQ(narrow.at(2), QPointF(7, 30));

    // Whatever width is left when the next segment no longer fits is one
    // straight line to the corner, then up the left side.
    for (const double width : {7.0, 50.0, 301.0}) {
        const QPainterPath path = ReceiptClipper().getClip(QSizeF(width, 30));
        // Read from the end, because the number of elements before it depends on how many notches
        // fitted.
        const int last = path.elementCount() - 1;
        ASSERT_GE(last, 3);
        EXPECT_EQ(QPointF(path.elementAt(last)), QPointF(0, 0)) << width;
        EXPECT_EQ(QPointF(path.elementAt(last - 1)), QPointF(0, 30)) << width;
        EXPECT_EQ(path.elementAt(last - 1).type, QPainterPath::LineToElement) << width;
        // This is where the closing line along the bottom starts. It must be the end of a line
        // too, since the end of a notch would be stored as a curve's data element; for width 7 it
        // is the corner (7, 30).
        EXPECT_EQ(path.elementAt(last - 2).y, 30) << width;
        EXPECT_EQ(path.elementAt(last - 2).type, QPainterPath::LineToElement) << width;
    }
}

TEST(WaveClipper, KeepsTheAreaBelowACurveThatSagsToFortyPercent)
{
    const QPainterPath path = WaveClipper().getClip(QSizeF(200, 30));
    // The sag in the middle is 0.4 * 30 = 12, so the probes at 11.5 and 12.5 lie just either side
    // of the curve.
    EXPECT_FALSE(path.contains(QPointF(100, 0.4 * 30 - 0.5)));
    EXPECT_TRUE(path.contains(QPointF(100, 0.4 * 30 + 0.5)));
    // At the sides the curve meets the top.
    EXPECT_TRUE(path.contains(QPointF(1, 1)));
    EXPECT_TRUE(path.contains(QPointF(199, 1)));
    // The curve rises to the top at both sides, so the bounds keep the full height despite the
    // sag.
    EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 200, 30));
}

TEST(CouponClipper, NotchesFaceEachOtherAcrossTheDividerAndMirrorRightToLeft)
{
    const QSizeF size(320, 96);
    const struct
    {
        Qt::LayoutDirection direction;
        // The notch begins 80 from the leading edge and is 16 wide, so its centre is at 80 + 8 =
        // 88, or at 232 when mirrored.
        double notchCentre;
    } cases[] = {{Qt::LeftToRight, 88}, {Qt::RightToLeft, 320 - 88}};
    for (const auto &testCase : cases) {
        const CouponClipper clipper(testCase.direction);
        const QPainterPath path = clipper.getClip(size);
        // The notch curves reach a third of their width (5.3) deep at the
        // centre; beside the notch the card runs to its edge.
        EXPECT_FALSE(path.contains(QPointF(testCase.notchCentre, 3))) << testCase.direction;
        EXPECT_FALSE(path.contains(QPointF(testCase.notchCentre, size.height() - 3))) << testCase.direction;
        // 7 is deeper than the 5.3 the notch reaches, so the card is whole again here, whereas 3
        // was still inside the notch.
        EXPECT_TRUE(path.contains(QPointF(testCase.notchCentre, 7))) << testCase.direction;
        // 12 from the centre is past the notch's half width of 8, so even 1 below the edge belongs
        // to the card.
        EXPECT_TRUE(path.contains(QPointF(testCase.notchCentre + 12, 1))) << testCase.direction;
        // The other side has no notch.
        EXPECT_TRUE(path.contains(QPointF(size.width() - testCase.notchCentre, 3))) << testCase.direction;
        // Rounded corners.
        EXPECT_FALSE(path.contains(QPointF(0.8, 0.8))) << testCase.direction;
        EXPECT_FALSE(path.contains(QPointF(size.width() - 0.8, size.height() - 0.8))) << testCase.direction;
        EXPECT_TRUE(path.contains(QPointF(4, 4))) << testCase.direction;
    }
    // The start is counted from the left in both directions: 224 here, and 224 + 8 gives the
    // centre of 232 used above.
    EXPECT_EQ(CouponClipper(Qt::RightToLeft).notchStart(320), 320 - 80 - 16);
    EXPECT_TRUE(CouponClipper(Qt::RightToLeft).shouldReclip(CouponClipper(Qt::LeftToRight)));
    EXPECT_FALSE(CouponClipper(Qt::LeftToRight).shouldReclip(CouponClipper(Qt::LeftToRight)));
}

TEST(CouponCard, PaintsItsColourInsideTheTicketAndPlacesTheLeftPartAtTheLeadingEnd)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        auto *left = new SizedWidget(QSize(40, 40));
        auto *divider = new SizedWidget(QSize(2, 80));
        auto *right = new SizedWidget(QSize(100, 40));
        CouponCard card(left, right, divider, QColor(200, 40, 40));
        card.setLayoutDirection(direction);
        // Asks for a height of 200 although the card must stay at kHeight; just the width is taken
        // over.
        card.resize(320, 200);
        // Showing the card delivers the pending resize and layout, so the children's positions are
        // read after it.
        card.show();
        EXPECT_EQ(card.height(), CouponCard::kHeight);
        EXPECT_EQ(left->width(), CouponCard::kLeftWidth);
        const bool ltr = direction == Qt::LeftToRight;
        EXPECT_EQ(left->x(), ltr ? 0 : 320 - CouponCard::kLeftWidth) << direction;
        EXPECT_EQ(divider->x(), ltr ? CouponCard::kLeftWidth : 320 - CouponCard::kLeftWidth - 2) << direction;
        // The right part fills what the left part and the 2 wide divider leave, not the 100 it was
        // created with.
        EXPECT_EQ(right->width(), 320 - CouponCard::kLeftWidth - 2) << direction;

        // Painted at ratio 2, so logical positions are doubled when sampling: the pixel (2 *
        // notch, 2) is 1 below the top edge at the notch's centre.
        const QImage picture = paintedAlone(card, 2);
        const int notch = ltr ? 88 : 320 - 88;
        EXPECT_EQ(picture.pixelColor(2 * 160, 2 * 48), QColor(200, 40, 40)) << direction;
        EXPECT_EQ(picture.pixelColor(2 * notch, 2).alpha(), 0) << direction;
        EXPECT_EQ(picture.pixelColor(1, 1).alpha(), 0) << direction;
        EXPECT_EQ(picture.pixelColor(2 * (320 - notch), 2), QColor(200, 40, 40)) << direction;
    }
}

TEST(DrawRectangle, FillsOneUnitAboveItsTopEdge)
{
    // One unit is added above the top edge while the bottom stays, so a height of 1 becomes a
    // rectangle from -1 to 1.
    EXPECT_EQ(DrawRectangle::filledRect(QSizeF(100, 1)), QRectF(0, -1, 100, 2));
    QImage canvas(10, 4, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The block ends the painter before the pixels are read.
        QPainter painter(&canvas);
        // Moves the origin down to row 2, so the unit above the edge falls on row 1 inside the
        // canvas. Rows 1 and 2 are then filled, and rows 0 and 3 must stay clear.
        painter.translate(0, 2);
        DrawRectangle(QColor(0, 0, 255)).paint(painter, QSizeF(10, 1));
    }
    EXPECT_EQ(canvas.pixelColor(5, 0).alpha(), 0);
    EXPECT_EQ(canvas.pixelColor(5, 1), QColor(0, 0, 255));
    EXPECT_EQ(canvas.pixelColor(5, 2), QColor(0, 0, 255));
    EXPECT_EQ(canvas.pixelColor(5, 3).alpha(), 0);
}

} // namespace
