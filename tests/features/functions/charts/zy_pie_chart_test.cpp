/*
 * Checks the pie chart in two layers: the geometry functions, which work in a 200 by 200 square
 * centred on (100, 100), and the widget that uses them for taps and animated changes. Slices are
 * laid out in list order from -30 degrees, each taking its share of 360, and hit tests, label
 * anchors and label sides follow from those angles. The widget tests add the chart's own offset to
 * the same coordinates. The opener for the centre is static, so the test that sets it also clears
 * it.
 */
#include "features/functions/charts/zy_pie_chart.h"

#include <QVariantAnimation>
#include <QtMath>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The share is a fraction of the circle and is not derived from the value, so the geometry tests
// can set angles freely.
PieChartItem pieItem(qint64 id, double share, double value = 10)
{
    PieChartItem item;
    item.id = id;
    item.name = QStringLiteral("t%1").arg(id);
    item.value = value;
    item.percentage = share;
    item.color = QColor(0xFF3366CC);
    return item;
}

// Gives the point at an angle and distance from the centre. Y grows downwards, so positive angles
// run clockwise: 90 degrees is down and -30 is up to the right.
QPointF pieAt(double degrees, double distance)
{
    const double a = qDegreesToRadians(degrees);
    return QPointF(100 + distance * std::cos(a), 100 + distance * std::sin(a));
}

TEST(ZyPieGeometry, HitTestFollowsTheRingAndTheStartAngle)
{
    // The first half covers -30 to 150 degrees and the second 150 to 330, which is -30 again.
    const QList<PieChartItem> halves = {pieItem(1, 0.5), pieItem(2, 0.5)};
    struct Case
    {
        const char *name;
        QPointF point;
        std::optional<int> expected;
    };
    // Distance 60 is well inside the ring. 39 falls in the hole, 90 is the last distance that
    // counts, and 91 is outside.
    const QList<Case> cases = {
        {"first half starts at -30 degrees", pieAt(-29, 60), 0},
        {"down is in the first half", pieAt(90, 60), 0},
        {"left is in the second half", pieAt(180, 60), 1},
        {"just before the start is the second half", pieAt(-31, 60), 1},
        {"inside the centre", pieAt(0, 39), std::nullopt},
        {"the touched rim still counts", pieAt(0, 90), 0},
        {"beyond the rim", pieAt(0, 91), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZyPieGeometry::sectionIndexAt(c.point, halves), c.expected) << c.name;
    // A share of 0 covers no angle; the next slice starts where the last ended.
    const QList<PieChartItem> withZero = {pieItem(1, 0.25), pieItem(2, 0), pieItem(3, 0.75)};
    // The first slice ends at -30 + 90 = 60 degrees and the empty one ends there too, so 100
    // degrees belongs to index 2.
    EXPECT_EQ(ZyPieGeometry::sectionIndexAt(pieAt(100, 60), withZero), 2);
}

// Adding up shares can miss 1 by a rounding error. Without allowance for it, a thin gap before the
// start angle would answer to no slice.
TEST(ZyPieGeometry, ASingleWholeSliceAnswersOnItsWholeDisc)
{
    // 1.0, and shares whose sum rounds a hair under or over it.
    const QList<QList<PieChartItem>> pies = {
        {pieItem(1, 1.0)},
        {pieItem(1, 0.0), pieItem(2, 1.0)},
        {pieItem(1, 0.1), pieItem(2, 0.2), pieItem(3, 0.7 - 1e-12)},
        {pieItem(1, 1.0 + 1e-12)},
    };
    for (qsizetype pie = 0; pie < pies.size(); ++pie) {
        // Goes round the disc in whole degrees, so a gap on either side of the start angle or at
        // the wrap at 180 would show.
        for (int degrees = -180; degrees < 180; degrees += 1) {
            SCOPED_TRACE(testing::Message() << "pie " << pie << " at " << degrees << " degrees");
            EXPECT_TRUE(ZyPieGeometry::sectionIndexAt(pieAt(degrees, 60), pies.at(pie)).has_value());
        }
        // The exact start angle too.
        EXPECT_TRUE(ZyPieGeometry::sectionIndexAt(pieAt(-30, 60), pies.at(pie)).has_value()) << pie;
    }
    EXPECT_EQ(ZyPieGeometry::sectionIndexAt(pieAt(-30, 60), {pieItem(1, 1.0)}), 0);
    // The allowance must not close a real gap: this slice ends at 150 degrees, and a point just
    // before -30 lies in the open half.
    EXPECT_EQ(ZyPieGeometry::sectionIndexAt(pieAt(-30.0001, 60), {pieItem(1, 0.5)}), std::nullopt)
        << "half a pie leaves the other half untouched";
}

TEST(ZyPieGeometry, ThinSlicesGetNoLabelButKeepTheirAngle)
{
    // One slice just below and one exactly at the 5-degree limit show that the limit itself still
    // gets a label.
    const double thin = 4.9 / 360;
    const double exact = 5.0 / 360;
    const QList<PieChartItem> items = {pieItem(1, thin), pieItem(2, exact), pieItem(3, 1 - thin - exact)};
    const QList<ZyPieGeometry::LabelInfo> labels = ZyPieGeometry::layoutLabels(items, std::nullopt);
    QList<int> indexes;
    for (const ZyPieGeometry::LabelInfo &label : labels)
        indexes.append(label.index);
    // Labels need not come back in slice order, so the indexes are sorted before comparing.
    std::sort(indexes.begin(), indexes.end());
    EXPECT_EQ(indexes, (QList<int> {1, 2}));
    // The 5-degree slice sits after the 4.9-degree one: its middle is at -30 + 4.9 + 2.5.
    for (const ZyPieGeometry::LabelInfo &label : labels) {
        // The unlabelled slice still takes up its 4.9 degrees, which puts this middle at -22.6.
        // That is on the right, with the anchor 80 from the centre, and 5 / 360 is shown as 1.39%.
        if (label.index == 1) {
            const double mid = qDegreesToRadians(-30 + 4.9 + 2.5);
            EXPECT_NEAR(label.anchor.x(), 100 + 80 * std::cos(mid), 1e-9);
            EXPECT_NEAR(label.anchor.y(), 100 + 80 * std::sin(mid), 1e-9);
            EXPECT_FALSE(label.isLeft);
            EXPECT_EQ(label.text, QStringLiteral("t2  1.39%"));
        }
    }
    // A touched slice pulls its anchor out to 90.
    const QList<ZyPieGeometry::LabelInfo> touched = ZyPieGeometry::layoutLabels(items, 2);
    for (const ZyPieGeometry::LabelInfo &label : touched) {
        if (label.index == 2)
            EXPECT_NEAR(std::hypot(label.anchor.x() - 100, label.anchor.y() - 100), 90, 1e-9);
    }
}

TEST(ZyPieGeometry, CollisionPassesSpreadLabelsInsideTheSquare)
{
    struct Case
    {
        const char *name;
        QList<double> ys;
        QList<double> expected;
    };
    // Labels are sorted, kept 14 apart and held between 4 and 196 in a height of 200. For 180,
    // 190, 200 the downward pass would end at 208, so the last is set to 196 and the others move
    // up to 182 and 168. A single label is returned unchanged, even outside those limits.
    const QList<Case> cases = {
        {"downward pass", {105, 100, 110}, {100, 114, 128}},
        {"lowest label held at the bottom", {180, 190, 200}, {168, 182, 196}},
        {"top label held at the top", {0, -10}, {4, 18}},
        {"one label keeps its place", {-20}, {-20}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZyPieGeometry::resolveCollisions(c.ys, 200), c.expected) << c.name;
}

TEST(ZyPieGeometry, EachSideKeepsItsLargestFourteenLabels)
{
    // Twenty slices on the right half (-30 to 90 degrees hold them all).
    QList<PieChartItem> items;
    // Shares grow by 0.0001 from 0.015, but the last falls back to 0.015. The smallest slice is
    // thus 5.4 degrees, enough for a label, so labels are dropped only for lack of room on the
    // side.
    for (int i = 0; i < 20; ++i)
        items.append(pieItem(i + 1, 0.3 / 20 + (i == 19 ? 0 : 0.0001 * i)));
    // The extra shares add up to 0.0001 * (0 + 1 + ... + 18) = 0.0171, and this slice takes the
    // rest of the circle. Its middle lies on the left.
    items.append(pieItem(99, 1 - 0.3 - 0.0001 * 171));
    const QList<ZyPieGeometry::LabelInfo> labels = ZyPieGeometry::layoutLabels(items, std::nullopt);
    int right = 0;
    for (const ZyPieGeometry::LabelInfo &label : labels) {
        right += label.isLeft ? 0 : 1;
        EXPECT_NE(label.index, 0) << "the smallest right-side share is dropped";
    }
    EXPECT_EQ(right, 14);
    // Fourteen on the right plus the one large slice on the left, so the limit is applied to each
    // side separately.
    EXPECT_EQ(labels.size(), 15);
}

TEST(ZyPieGeometry, LeaderLinesBendOnTheOuterCircle)
{
    ZyPieGeometry::LabelInfo level;
    level.labelY = 100;
    // At the height of the centre the line bends 96 to the right of it. At the top edge the bend
    // is 24 to the side, not on the centre line.
    EXPECT_EQ(ZyPieGeometry::elbowOf(level), QPointF(196, 100));
    ZyPieGeometry::LabelInfo top;
    top.isLeft = true;
    top.labelY = 0;
    EXPECT_EQ(ZyPieGeometry::elbowOf(top), QPointF(76, 0));
}

TEST(ZyPieChart, TapsHighlightSlicesAndTheCentreOpensTheChart)
{
    QList<std::pair<int, qint64>> tapped;
    ZyPieChart chart({pieItem(7, 0.6), pieItem(8, 0.4)}, true, [&tapped](int index, const PieChartItem &item) {
        tapped.append({index, item.id});
    });
    chart.resize(300, 240);
    int opened = 0;
    ZyPieChart::setCenterOpener(
        [&opened](QWidget *, const QList<PieChartItem> &items) { opened += int(items.size()); });
    // The widget is larger than the 200-pixel square, so the geometry's coordinates are shifted by
    // the chart's corner.
    const QPointF origin = chart.chartRect().topLeft();
    chart.tapAt(origin + pieAt(0, 60));
    EXPECT_EQ(chart.touchedIndex(), 0);
    // The first slice reaches 186 degrees.
    chart.tapAt(origin + pieAt(190, 60));
    EXPECT_EQ(chart.touchedIndex(), 1);
    // Distance 42 opens the chart and is no slice tap, and 91 does nothing at all. The opener adds
    // the number of slices it receives, so 2 means it ran once.
    chart.tapAt(origin + pieAt(0, 42));
    chart.tapAt(origin + pieAt(0, 91));
    EXPECT_EQ(tapped, (QList<std::pair<int, qint64>> {{0, 7}, {1, 8}}));
    EXPECT_EQ(opened, 2);

    // Uses the same counters as the first chart. They must stay at 2, since an empty chart reacts
    // neither at its centre nor on the ring.
    ZyPieChart empty({}, true, [&tapped](int index, const PieChartItem &item) { tapped.append({index, item.id}); });
    empty.resize(300, 240);
    empty.tapAt(empty.chartRect().center());
    empty.tapAt(empty.chartRect().topLeft() + pieAt(0, 60));
    EXPECT_TRUE(empty.isEmptyView());
    EXPECT_EQ(tapped.size(), 2);
    EXPECT_EQ(opened, 2);
    // The static opener refers to a local counter, so it is removed before the test ends.
    ZyPieChart::setCenterOpener({});
}

TEST(ZyPieChart, NewSlicesMoveFromTheSharesShownOverTheirChange)
{
    ZyPieChart chart({pieItem(7, 0.5), pieItem(8, 0.5)});
    chart.resize(300, 220);
    EXPECT_EQ(chart.shownShares(), (QList<double> {0.5, 0.5}));
    // Two slices shrink from 0.5 to 0.25 and a third is new, so the change has to deal with lists
    // of different length.
    chart.setItems({pieItem(7, 0.25), pieItem(8, 0.25), pieItem(9, 0.5)});
    QVariantAnimation *change = chart.changeAnimation();
    ASSERT_EQ(change->state(), QAbstractAnimation::Running);
    EXPECT_EQ(change->duration(), 150);
    // Half of the 150 ms: the first slice is midway between 0.5 and 0.25, at 0.375.
    change->setCurrentTime(75);
    QList<double> halfway = chart.shownShares();
    ASSERT_EQ(halfway.size(), 3);
    EXPECT_NEAR(halfway.at(0), 0.375, 1e-9);
    // A slice that was not there grows out of nothing.
    EXPECT_NEAR(halfway.at(2), 0.25, 1e-9);
    // Drawing in the middle of a change covers the state where the shown shares differ from those
    // of the items.
    QImage image(chart.size(), QImage::Format_ARGB32);
    chart.render(&image);

    // A change during a change starts from what is shown, not from its end.
    chart.setItems({pieItem(7, 1)});
    // Starting from the old target would give 0.25 here and make the slice jump.
    EXPECT_NEAR(chart.shownShares().at(0), 0.375, 1e-9);
    change->setCurrentTime(change->duration());
    EXPECT_EQ(change->state(), QAbstractAnimation::Stopped);
    // Once the change is over, the slices that were removed are gone from the list, not kept with
    // a share of 0.
    EXPECT_EQ(chart.shownShares(), (QList<double> {1}));
}

} // namespace
