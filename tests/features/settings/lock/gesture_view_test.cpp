/*
 * Drives the gesture pad with pointer calls, key clicks and a hand-moved clock, and checks which
 * points a stroke chooses, when it reports them and when the pad repaints. The pad's two callbacks
 * write into a Recorded, while the state in the middle of a stroke is read from view->state().
 * Moves are throttled by time, so a move that is meant to count needs the timers advanced first;
 * the fixture's move() does both. Points are numbered 0 to 8, row by row from the top left.
 */
#include "features/settings/lock/gesture_view.h"

#include "support/manual_timer_source.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QColor kGestureBlue(0x21, 0x96, 0xF3);

// Holds one list of indices per finished stroke, so a test sees how many strokes were reported as
// well as what each contained.
struct Recorded
{
    int starts = 0;
    QList<QList<int>> finished;
};

// Both callbacks keep a reference to the record, so it has to outlive the view.
std::unique_ptr<GestureView> gestureView(double size, Recorded &recorded)
{
    return std::make_unique<GestureView>(
        size, kGestureBlue, [&recorded] { ++recorded.starts; },
        [&recorded](const QList<int> &indices) { recorded.finished.append(indices); });
}

class GestureViewTest : public ::testing::Test
{
protected:
    // One processed move: the clock passes the throttle first.
    void move(GestureView &view, QPointF position)
    {
        timers.advance(GestureView::kMoveIntervalMs);
        view.pointerMove(position);
    }

    // The manual timers are in place before a test body makes its view and stay until that view is
    // gone.
    ScopedManualTimers timers;
    Recorded recorded;
};

// With a side of 300 a sixth is 50, which puts the centres at 50, 150 and 250. Index 5, for
// example, has column 5 % 3 = 2 and row 5 / 3 = 1 and so sits at (250, 150).
TEST_F(GestureViewTest, CentresSitAtOddSixthsOfTheSide)
{
    auto view = gestureView(300, recorded);
    const QList<Point> &points = view->state().points;
    ASSERT_EQ(points.size(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(points.at(i).index, i);
        EXPECT_DOUBLE_EQ(points.at(i).x, 50.0 + 100.0 * (i % 3));
        EXPECT_DOUBLE_EQ(points.at(i).y, 50.0 + 100.0 * (i / 3));
        EXPECT_FALSE(points.at(i).selected);
    }
}

// The square reaches 32 to each side of a centre whatever the size of the pad. At 300, point 0
// covers 18 to 82 and the squares stay apart. At 150 the centres are 25, 75 and 125 and the
// squares overlap: (50, 50) lies in those of 0, 1, 3 and 4 and goes to 0, while (57.5, 57.5) is
// past the edge of 0 at 57 and goes to 4.
TEST_F(GestureViewTest, HitSquaresIncludeTheirEdgesAndTheLowerColumnAndRowWin)
{
    const struct
    {
        double size;
        QPointF at;
        int index; // -1: no point chosen
    } cases[] = {
        {300, {50, 50}, 0},       {300, {82, 50}, 0},        {300, {18, 18}, 0},   {300, {82.01, 50}, -1},
        {300, {50, 17.99}, -1},   {300, {250, 250}, 8},      {300, {182, 118}, 4}, {300, {100, 150}, -1},
        {150, {50, 50}, 0},       {150, {57, 57}, 0},        {150, {57.5, 57.5}, 4}, {150, {125, 140}, 8},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(testing::Message() << test.size << " at " << test.at.x() << "," << test.at.y());
        // A record of its own for each row, so the counts below belong to a single stroke.
        Recorded local;
        auto view = gestureView(test.size, local);
        view->pointerDown();
        move(*view, test.at);
        view->pointerUp();
        if (test.index < 0)
            EXPECT_TRUE(local.finished.isEmpty()) << "a stroke that chose nothing finishes nothing";
        else
            EXPECT_EQ(local.finished, (QList<QList<int>> {{test.index}}));
        // The start is reported for a stroke that hits nothing as well, unlike the finish.
        EXPECT_EQ(local.starts, 1);
    }
}

TEST_F(GestureViewTest, AStrokeChoosesEachPointOnceThrottledAndClearsWhenReleased)
{
    auto view = gestureView(300, recorded);
    view->pointerDown();
    view->pointerMove({50, 50});
    EXPECT_TRUE(view->state().path.isEmpty()) << "the first move within 16 ms is dropped too";
    move(*view, {50, 50});
    timers.advance(15);
    view->pointerMove({150, 50});
    EXPECT_EQ(view->state().path.size(), 1) << "15 ms after the last processed move";
    // The interval counts from the last processed move, not from the dropped one. This move comes
    // 15 + 1 = 16 ms after the processed one and is taken; had the dropped move restarted the
    // interval, point 1 would be missing from the result.
    timers.advance(1);
    view->pointerMove({150, 50});
    move(*view, {50, 50});
    move(*view, {150, 150});
    move(*view, {250, 250});
    // curPoint is the bare pointer position, unselected and with index -1, even though the pointer
    // stands on the centre of point 8.
    EXPECT_EQ(view->state().curPoint, (Point {250, 250, false, -1}));
    view->pointerUp();
    EXPECT_EQ(recorded.finished, (QList<QList<int>> {{0, 1, 4, 8}})) << "back over 0: not chosen again";
    EXPECT_TRUE(view->state().path.isEmpty());
    EXPECT_TRUE(view->state().pathPointsNotifier.get().isEmpty());
    for (const Point &point : view->state().pointsNotifier.get())
        EXPECT_FALSE(point.selected);

    // Every point once, at most nine.
    view->pointerDown();
    // A copy, so the loop keeps its centres while the moves change the view.
    const QList<Point> grid = view->state().points;
    for (int lap = 0; lap < 2; ++lap)
        for (const Point &point : grid)
            move(*view, {point.x, point.y});
    view->pointerUp();
    EXPECT_EQ(recorded.finished.last(), (QList<int> {0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(GestureViewTest, ThePointsRepaintOnlyWhenASelectionChanges)
{
    auto view = gestureView(300, recorded);
    view->show();
    // The first paints have to be over before the counts are taken, or they would pass for
    // repaints caused by the stroke.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QApplication::processEvents();
    const int points = view->pointView()->paintCount();
    const int lines = view->lineView()->paintCount();

    view->pointerDown();
    move(*view, {100, 150}); // between points: the pointer moves, nothing is chosen
    QApplication::processEvents();
    EXPECT_EQ(view->pointView()->paintCount(), points);
    EXPECT_EQ(view->lineView()->paintCount(), lines) << "no path: nothing to draw";

    move(*view, {150, 150});
    QApplication::processEvents();
    EXPECT_EQ(view->pointView()->paintCount(), points + 1);
    const int afterChoice = view->lineView()->paintCount();
    EXPECT_GT(afterChoice, lines);

    move(*view, {150, 150}); // the same place again
    QApplication::processEvents();
    EXPECT_EQ(view->pointView()->paintCount(), points + 1);
    EXPECT_EQ(view->lineView()->paintCount(), afterChoice);

    // Dragged off the square, the last line ends on its edge.
    move(*view, {-400, 150});
    QApplication::processEvents();
    // The image starts with undefined pixels, hence the fill. The last line runs level from (150,
    // 150) towards x = -400, so cut off at the edge it still covers the pixel (1, 150); a pixel
    // left unpainted would compare as black.
    QImage lines_(view->size(), QImage::Format_ARGB32);
    lines_.fill(Qt::transparent);
    view->lineView()->render(&lines_);
    EXPECT_EQ(lines_.pixelColor(1, 150).rgb(), kGestureBlue.rgb());
    view->pointerUp();
}

// The arrows move a cursor, Space chooses the point under it and Return finishes the stroke. From
// 1 the first two Downs lead over 4 to 7 and the third has nowhere to go. Passing over 4 does not
// choose it, so the stroke is 0, 1, 7.
TEST_F(GestureViewTest, TheKeyboardDrawsAStroke)
{
    auto view = gestureView(300, recorded);
    view->show();
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_Up);
    QTest::keyClick(view.get(), Qt::Key_Left);
    QTest::keyClick(view.get(), Qt::Key_Space); // 0
    QTest::keyClick(view.get(), Qt::Key_Right);
    QTest::keyClick(view.get(), Qt::Key_Space); // 1
    QTest::keyClick(view.get(), Qt::Key_Space); // 1 again: nothing
    QTest::keyClick(view.get(), Qt::Key_Down);
    QTest::keyClick(view.get(), Qt::Key_Down);
    QTest::keyClick(view.get(), Qt::Key_Down); // stays on the last row
    QTest::keyClick(view.get(), Qt::Key_Space); // 7
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(recorded.finished, (QList<QList<int>> {{0, 1, 7}}));
    EXPECT_EQ(recorded.starts, 1);

    // Escape drops the point just chosen, so the Return after it has no stroke to report and the
    // count stays at the one from before.
    QTest::keyClick(view.get(), Qt::Key_Space);
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_TRUE(view->state().path.isEmpty());
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(recorded.finished.size(), 1) << "a cleared stroke finishes nothing";
}

} // namespace
