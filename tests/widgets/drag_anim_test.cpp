/*
 * Tests dragging, auto-scrolling and keyboard moves in a DragAnim grid, with time advanced by hand
 * so that each wait can be checked to the millisecond. Grid builds a window with a scroll area and
 * the items, and its helpers press, move and release through the window handle. A drag needs its
 * steps in order: hold until the item lifts, move onto a target, wait out the move delay, let the
 * layout run, then release. Timings and the scroll-busy flag are static in DragAnimState and so
 * shared by all grids; FastTimings sets the timings for one case and restores both at its end.
 */
#include "support/manual_timer_source.h"
#include "support/sized_widget.h"
#include "support/test_environment.h"
#include "widgets/animation/animation_controller.h"
#include "widgets/drag_anim.h"
#include "widgets/zy_gesture_detector.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Waits of a case's own choosing (the clock is the test's, so they need not
// be short); the real ones and a quiet scroll state are put back afterwards.
class FastTimings
{
public:
    // Without an argument the short set from quick() applies. A case that passes its own set names
    // the fields it cares about, and the others keep their defaults.
    explicit FastTimings(DragAnimTimings timings = quick()) { DragAnimState::setTimings(timings); }
    ~FastTimings()
    {
        DragAnimState::setTimings({});
        DragAnimState::setScrollBusy(false);
    }

    static DragAnimTimings quick()
    {
        // With a step time of 0 a scroll step arrives as one value change, which the auto-scroll
        // case relies on when it compares the scroll bar's values one by one.
        return DragAnimTimings {.longPressMs = 40,
                                .moveDelayMs = 40,
                                .scrollTickMs = 30,
                                .scrollStepMs = 0,
                                .glideMs = 60,
                                .scrollSettleMs = 30};
    }
};

// A grid of items in a scroll area in a window: side by side in one row, or
// one under the other. Its waits and glides run on `clock`, which the case
// declares first, so that it outlives the grid.
struct Grid
{
    Grid(ScopedManualTimers &clock, QList<QString> start, bool column, QSize itemSize = QSize(100, 80),
         QSize window = QSize(420, 300))
        : clock(clock)
        , items(std::move(start))
    {
        auto *outer = new QVBoxLayout(&this->window);
        // Room around the scroll area where a drop lands on no item.
        outer->setContentsMargins(0, 40, 0, 40);
        area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        notification = new DragAnimNotification(area);
        outer->addWidget(notification);
        grid = new DragAnim<QString>(
            items,
            [column](const QList<QWidget *> &views) {
                auto *box = new QWidget;
                // The casts give both branches one type; a conditional expression can't find a
                // common base of two sibling pointer types by itself.
                QBoxLayout *line = column ? static_cast<QBoxLayout *>(new QVBoxLayout(box))
                                          : static_cast<QBoxLayout *>(new QHBoxLayout(box));
                line->setContentsMargins(0, 0, 0, 0);
                line->setSpacing(10);
                for (QWidget *view : views)
                    line->addWidget(view);
                line->addStretch(1);
                return box;
            },
            [this, itemSize](const QString &item, const DragAnim<QString>::Wrap &wrap) {
                auto *content = new SizedWidget(itemSize);
                content->setMinimumSize(itemSize);
                content->setObjectName(item);
                // Counts how often a view is built, so cases can tell a kept view from one that
                // was made again.
                ++built;
                return wrap(content);
            });
        area->setWidget(grid);
        this->window.resize(window);
        this->window.show();
        // EXPECT and not ASSERT, because a fatal assertion contains a return statement that a
        // constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&this->window, int(kConditionTimeout.count())));
        settle();
    }

    // Lets the layout run and the glides finish, frame by frame.
    void settle() const
    {
        // A frame moves apart from its slot: the layout places the slot at once, while the frame
        // may still be gliding there. Rest means no glide is running and the frame's position
        // equals the slot's, both in the grid's coordinates. Checking the glide alone would miss a
        // frame whose move has not begun yet.
        const auto inPlace = [this] {
            for (DragAnimSlot *slot : grid->itemSlots()) {
                if (slot->frame()->isGliding() || slot->frame()->pos() != slot->mapTo(grid, QPoint()))
                    return false;
            }
            return true;
        };
        drainEvents();
        // Far longer than any glide of these cases.
        for (int frame = 0; frame < 200 && !inPlace(); ++frame) {
            // Each round advances one frame and then handles events, since a glide may start only
            // after a layout pass. The loop ends early once all is in place, and the limit of 200
            // keeps a glide that never ends from hanging the case.
            clock.advance(AnimationController::kFrameMs);
            drainEvents();
        }
        EXPECT_TRUE(inPlace());
    }

    // The item must be in the list: slotOf() gives null for an unknown one.
    DragAnimWidget *frame(const QString &item) const { return grid->slotOf(item)->frame(); }
    // Window coordinates of the frame as it stands now. During a glide this is a passing point, so
    // take it before a move or after settle().
    QPoint centre(const QString &item) const { return frame(item)->mapTo(&window, frame(item)->rect().center()); }
    // Holds `item` down until it lifts.
    void press(const QString &item)
    {
        // The button stays down afterwards, so the case has to end with a release.
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, centre(item));
        clock.advance(DragAnimState::timings().longPressMs);
        EXPECT_TRUE(grid->isDragStart());
    }
    // Through the window, as the pointer's events come: to the view under
    // the pointer, or to the one holding the press.
    void moveTo(const QPoint &position) { QTest::mouseMove(window.windowHandle(), position); }
    void release(const QPoint &position) { QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, position); }
    // Drags `item` onto `target` and waits for the move there.
    void drag(const QString &item, const QString &target)
    {
        press(item);
        // Kept from before the move, because the target shifts once the list is reordered. The
        // release then happens at the same point the pointer hovered.
        const QPoint goal = centre(target);
        moveTo(goal);
        clock.advance(DragAnimState::timings().moveDelayMs);
        // The delay has run out, so the move has been made. It also holds when an item is dropped
        // on itself, where there is nothing to move.
        EXPECT_FALSE(grid->isMovePending());
        // The grid lays the items out anew before the pointer lets go.
        drainEvents();
        release(goal);
    }

    ScopedManualTimers &clock;
    // Declared before `window`, so it is destroyed after it and outlives the grid, which the
    // window's widget tree owns.
    Observable<QList<QString>> items;
    QWidget window;
    QScrollArea *area;
    DragAnimNotification *notification;
    DragAnim<QString> *grid;
    int built = 0;
};

TEST(DragAnim, AnItemLiftsAfterAHalfSecondHold)
{
    // No FastTimings here: this case checks the default wait, with nothing at 499 ms and the lift
    // at 500.
    ScopedManualTimers timers;
    Grid grid(timers, {QStringLiteral("A"), QStringLiteral("B")}, false);
    QTest::mousePress(grid.window.windowHandle(), Qt::LeftButton, {}, grid.centre(QStringLiteral("A")));
    timers.advance(499);
    EXPECT_FALSE(grid.grid->isDragStart());
    timers.advance(1);
    ASSERT_TRUE(grid.grid->isDragStart());
    EXPECT_EQ(grid.grid->draggedItem(), QStringLiteral("A"));
    EXPECT_TRUE(grid.frame(QStringLiteral("A"))->isDimmed());
    EXPECT_FALSE(grid.frame(QStringLiteral("B"))->isDimmed());
    ASSERT_NE(grid.grid->feedback(), nullptr);
    EXPECT_TRUE(grid.grid->feedback()->isVisible());
    grid.release(grid.centre(QStringLiteral("A")));
    EXPECT_FALSE(grid.grid->isDragStart());
}

TEST(DragAnim, AShortPressOrAPressThatMovesFirstLiftsNothing)
{
    FastTimings timings;
    ScopedManualTimers timers;
    Grid grid(timers, {QStringLiteral("A"), QStringLiteral("B")}, false);
    const QPoint a = grid.centre(QStringLiteral("A"));
    QTest::mouseClick(grid.window.windowHandle(), Qt::LeftButton, {}, a);
    // The click was released before the 40 ms were over. Waiting 80 shows that the release stopped
    // the wait and didn't merely delay the lift.
    timers.advance(2 * DragAnimState::timings().longPressMs);
    EXPECT_FALSE(grid.grid->isDragStart());
    QTest::mousePress(grid.window.windowHandle(), Qt::LeftButton, {}, a);
    // The pointer leaves its starting point by 30 pixels before the hold is complete, which gives
    // up the lift even though the button stays down.
    grid.moveTo(a + QPoint(30, 0));
    timers.advance(2 * DragAnimState::timings().longPressMs);
    EXPECT_FALSE(grid.grid->isDragStart());
    grid.release(a + QPoint(30, 0));
    EXPECT_EQ(grid.items.get(), QList<QString>({QStringLiteral("A"), QStringLiteral("B")}));
}

TEST(DragAnim, ADroppedItemLandsBesideItsTarget)
{
    FastTimings timings;
    struct Case
    {
        QString item;
        QString target;
        QList<QString> result;
    };
    // The dragged item takes the index its target had. A onto C: without A the list is B, C, and
    // inserting at index 2 gives B, C, A. C onto A inserts at index 0 and gives C, A, B. So an
    // item lands after a target to its right and before one to its left.
    const Case cases[] = {
        {QStringLiteral("A"), QStringLiteral("C"), {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}},
        {QStringLiteral("C"), QStringLiteral("A"), {QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}},
        {QStringLiteral("B"), QStringLiteral("B"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}},
    };
    ScopedManualTimers timers;
    // Each round has its own grid on the shared clock; the grid is gone before the next one
    // starts.
    for (const Case &c : cases) {
        Grid grid(timers, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, false);
        QSignalSpy ended(grid.grid, &DragAnimState::dragEnded);
        grid.drag(c.item, c.target);
        EXPECT_EQ(grid.items.get(), c.result) << c.item.toStdString() << " onto " << c.target.toStdString();
        ASSERT_EQ(ended.size(), 1);
        // The flag is true for a drop on an item, even for B onto itself, where the order does not
        // change.
        EXPECT_TRUE(ended.first().first().toBool());
        // The views are kept: nothing was built again.
        EXPECT_EQ(grid.built, 3);
        EXPECT_FALSE(grid.frame(c.item)->isDimmed());
    }
}

TEST(DragAnim, OnlyTheLastItemHoveredLongEnoughCounts)
{
    // The two waits of 149 ms add up to 298, far over the delay of 150, but neither reaches it
    // alone.
    FastTimings timings({.longPressMs = 40, .moveDelayMs = 150, .glideMs = 60});
    ScopedManualTimers timers;
    Grid grid(timers, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, false);
    grid.press(QStringLiteral("A"));
    grid.moveTo(grid.centre(QStringLiteral("B")));
    timers.advance(149);
    const QPoint c = grid.centre(QStringLiteral("C"));
    grid.moveTo(c);
    // The wait starts over at each new target.
    timers.advance(149);
    EXPECT_TRUE(grid.grid->isMovePending());
    // Had the wait for B gone on after the pointer left it, A would already have changed places
    // here.
    EXPECT_EQ(grid.items.get(), QList<QString>({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    timers.advance(1);
    ASSERT_FALSE(grid.grid->isMovePending());
    grid.release(c);
    EXPECT_EQ(grid.items.get(), QList<QString>({QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}));
}

TEST(DragAnim, ItemsThatShiftGlideFromTheirOldPlace)
{
    // A glide of 400 ms is long enough to be looked at halfway, at 200, and exactly at its end.
    FastTimings timings({.longPressMs = 40, .moveDelayMs = 40, .glideMs = 400});
    ScopedManualTimers timers;
    Grid grid(timers, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, false);
    DragAnimWidget *b = grid.frame(QStringLiteral("B"));
    // B's resting place before the move; the glide has to begin here, although the layout has
    // already given its slot a new position.
    const QPoint before = b->pos();
    grid.press(QStringLiteral("A"));
    grid.moveTo(grid.centre(QStringLiteral("C")));
    timers.advance(40);
    // The grid lays the items out anew after the move.
    drainEvents();
    ASSERT_TRUE(b->isGliding());
    // B starts where it stood, passes through the places between and ends
    // where the grid lays it out now.
    const QPoint goal = grid.grid->slotOf(QStringLiteral("B"))->mapTo(grid.grid, QPoint());
    EXPECT_LT(goal.x(), before.x());
    EXPECT_EQ(b->pos(), before);
    EXPECT_EQ(grid.grid->lastAnimationStatus(), DragAnimStatus::forward);
    timers.advance(200);
    EXPECT_TRUE(b->isGliding());
    EXPECT_LT(b->pos().x(), before.x());
    EXPECT_GT(b->pos().x(), goal.x());
    timers.advance(200);
    ASSERT_FALSE(b->isGliding());
    EXPECT_EQ(b->pos(), goal);
    EXPECT_EQ(grid.grid->lastAnimationStatus(), DragAnimStatus::completed);
    grid.release(grid.centre(QStringLiteral("A")));
}

TEST(DragAnim, ADropOutsideEveryItemCancelsTheDrag)
{
    FastTimings timings;
    ScopedManualTimers timers;
    Grid grid(timers, {QStringLiteral("A"), QStringLiteral("B")}, false);
    QSignalSpy ended(grid.grid, &DragAnimState::dragEnded);
    grid.press(QStringLiteral("A"));
    // Straight down into the window's free margin under the grid.
    const QPoint outside(grid.centre(QStringLiteral("A")).x(), grid.window.height() - 10);
    grid.moveTo(outside);
    grid.release(outside);
    ASSERT_EQ(ended.size(), 1);
    // False marks a cancelled drag. The checks after it make sure that nothing of the drag is
    // left: no scroll, no busy flag, no feedback widget, no dimmed item, and the same order as
    // before.
    EXPECT_FALSE(ended.first().first().toBool());
    EXPECT_FALSE(grid.grid->isDragStart());
    EXPECT_FALSE(grid.grid->isAutoScrolling());
    EXPECT_FALSE(DragAnimState::isScrollBusy());
    EXPECT_EQ(grid.grid->feedback(), nullptr);
    EXPECT_FALSE(grid.frame(QStringLiteral("A"))->isDimmed());
    EXPECT_EQ(grid.items.get(), QList<QString>({QStringLiteral("A"), QStringLiteral("B")}));

    // Escape ends a drag the same way.
    grid.press(QStringLiteral("B"));
    QTest::keyClick(&grid.window, Qt::Key_Escape);
    EXPECT_FALSE(grid.grid->isDragStart());
    EXPECT_EQ(ended.size(), 2);
    // Escape ended the drag while the mouse button was still held, so the press has to be released
    // separately.
    grid.release(grid.centre(QStringLiteral("B")));
}

TEST(DragAnim, APressOnATappableItemEndsWithoutATapWhenItLifts)
{
    FastTimings timings;
    ScopedManualTimers timers;
    // Declared before the window, so the list outlives the grid that works on it.
    Observable<QList<QString>> items({QStringLiteral("A"), QStringLiteral("B")});
    int taps = 0;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *grid = new DragAnim<QString>(items, {}, [&taps](const QString &item, const DragAnim<QString>::Wrap &wrap) {
        return wrap(new ZyGestureDetector(new QLabel(item), [&taps] { ++taps; }));
    });
    layout->addWidget(grid);
    window.resize(200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, int(kConditionTimeout.count())));
    drainEvents();
    DragAnimWidget *a = grid->slotOf(QStringLiteral("A"))->frame();
    const QPoint at = a->mapTo(&window, a->rect().center());

    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
    // The plain click proves that the item does react to taps; without it, an unchanged count at
    // the end would say nothing about the lift.
    EXPECT_EQ(taps, 1);
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, at);
    // The lift takes the press away from the gesture detector, so the release that follows ends
    // the drag and adds no tap.
    timers.advance(DragAnimState::timings().longPressMs);
    ASSERT_TRUE(grid->isDragStart());
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(grid->isDragStart());
    EXPECT_EQ(taps, 1);
}

TEST(DragAnim, RestingInTheBottomBandScrollsATenthOfTheWindowPerTick)
{
    FastTimings timings;
    QList<QString> many;
    for (int index = 0; index < 8; ++index)
        many.append(QString::number(index));
    // Window 400 high: the band and the step are 40.
    ScopedManualTimers timers;
    Grid grid(timers, many, true, QSize(100, 100), QSize(300, 400));
    QScrollBar *bar = grid.area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QList<int> values;
    QObject::connect(bar, &QScrollBar::valueChanged, [&values](int value) { values.append(value); });

    grid.press(QStringLiteral("0"));
    const int viewportBottom
        = grid.area->viewport()->mapTo(&grid.window, QPoint()).y() + grid.area->viewport()->height();
    // Ten pixels above the viewport's lower edge, well within the band of 40.
    const QPoint band(150, viewportBottom - 10);
    grid.moveTo(band);
    EXPECT_TRUE(grid.grid->isAutoScrolling());
    EXPECT_TRUE(DragAnimState::isScrollBusy());
    // Moving inside the band keeps the scroll going: the first step comes
    // one tick after it began, not one tick after the last movement.
    const int tickMs = DragAnimState::timings().scrollTickMs;
    // With a tick of 30 ms the second movement comes at 20 and the first step at 30. If moving
    // restarted the tick, the step would come at 50 and the list of values would still be empty.
    timers.advance(tickMs - 10);
    grid.moveTo(band + QPoint(5, 0));
    timers.advance(10);
    EXPECT_EQ(values.size(), 1);
    // Scrolling stops by itself at the end of the range; the limit of 100 ticks ends the loop if
    // it doesn't.
    for (int tick = 0; tick < 100 && grid.grid->isAutoScrolling(); ++tick)
        timers.advance(tickMs);
    ASSERT_FALSE(grid.grid->isAutoScrolling());
    EXPECT_EQ(bar->value(), bar->maximum());
    ASSERT_FALSE(values.isEmpty());
    // Each step adds 40 and the last is cut off at the maximum: with a maximum of 100 the values
    // would be 40, 80, 100.
    for (int index = 0; index < values.size(); ++index)
        EXPECT_EQ(values[index], std::min(40 * (index + 1), bar->maximum())) << index;
    // Item "0" passed over others on the way, but the list stayed as it was.
    EXPECT_EQ(grid.items.get(), many);
    grid.release(band);
}

TEST(DragAnim, AGridThatCannotScrollDoesNotScroll)
{
    FastTimings timings;
    ScopedManualTimers timers;
    Grid grid(timers, {QStringLiteral("A"), QStringLiteral("B")}, true, QSize(100, 60), QSize(300, 400));
    // Two items of 60 and the gap of 10 need 130 pixels, less than the viewport offers, so there
    // is no range to scroll through. The same spot near the bottom edge must then start nothing
    // and leave the busy flag unset.
    ASSERT_EQ(grid.area->verticalScrollBar()->maximum(), 0);
    grid.press(QStringLiteral("A"));
    const int viewportBottom
        = grid.area->viewport()->mapTo(&grid.window, QPoint()).y() + grid.area->viewport()->height();
    grid.moveTo(QPoint(150, viewportBottom - 10));
    EXPECT_FALSE(grid.grid->isAutoScrolling());
    EXPECT_FALSE(DragAnimState::isScrollBusy());
    grid.release(QPoint(150, viewportBottom - 10));
}

TEST(DragAnim, NoMoveHappensWhileTheAreaScrolls)
{
    FastTimings timings;
    ScopedManualTimers timers;
    Grid grid(timers, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, false);
    // Starts the wait for a move of A onto C directly, without a press. The area becomes busy
    // while the wait is running, so what counts is the state when the delay runs out: the move is
    // dropped, not put off.
    grid.grid->setWillAccept(QStringLiteral("A"), QStringLiteral("C"));
    DragAnimState::setScrollBusy(true);
    timers.advance(DragAnimState::timings().moveDelayMs);
    ASSERT_FALSE(grid.grid->isMovePending());
    EXPECT_EQ(grid.items.get(), QList<QString>({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));

    // The scroll listener holds the grid still until the scroll settles.
    DragAnimState::setScrollBusy(false);
    QList<QString> many;
    for (int index = 0; index < 8; ++index)
        many.append(QString::number(index));
    Grid tall(timers, many, true, QSize(100, 100), QSize(300, 400));
    // Setting the bar's value stands for any scroll that no drag caused. The busy flag must last
    // for the whole settle time: still set at 29 ms, cleared at 30.
    tall.area->verticalScrollBar()->setValue(50);
    EXPECT_TRUE(DragAnimState::isScrollBusy());
    timers.advance(DragAnimState::timings().scrollSettleMs - 1);
    EXPECT_TRUE(DragAnimState::isScrollBusy());
    timers.advance(1);
    EXPECT_FALSE(DragAnimState::isScrollBusy());
}

TEST(DragAnim, CtrlWithAnArrowMovesTheFocusedItem)
{
    FastTimings timings;
    ScopedManualTimers timers;
    Grid grid(timers, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, false);
    DragAnimWidget *b = grid.frame(QStringLiteral("B"));
    ASSERT_EQ(b->focusPolicy(), Qt::StrongFocus);
    b->setFocus(Qt::TabFocusReason);
    // Keyboard moves take effect at once, so this case never advances the clock.
    QTest::keyClick(b, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(grid.items.get(), QList<QString>({QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B")}));
    // B is already last, so the second press changes nothing; the order does not wrap round.
    QTest::keyClick(b, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(grid.items.get(), QList<QString>({QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B")}));
    // Up and Left both move an item one place back, also in a row: B goes from index 2 to 1 and
    // then to 0.
    QTest::keyClick(b, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(b, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(grid.items.get(), QList<QString>({QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_TRUE(b->hasFocus());
    // Tab follows the new order.
    EXPECT_EQ(b->nextInFocusChain(), grid.frame(QStringLiteral("A")));
    // Without Ctrl the arrows are left to the focus chain.
    QTest::keyClick(b, Qt::Key_Right);
    EXPECT_EQ(grid.items.get(), QList<QString>({QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}));
}

TEST(DragAnim, ItemsAddedOrRemovedByTheOwnerKeepTheOthersViews)
{
    FastTimings timings;
    ScopedManualTimers timers;
    Grid grid(timers, {QStringLiteral("A"), QStringLiteral("B")}, false);
    // The built content inside the frame. Comparing this pointer later shows that A kept its very
    // widget and not just an equal one.
    QWidget *a = grid.frame(QStringLiteral("A"))->child();
    // Replaces the whole list in one go: B drops out, C comes in at the front and A moves from
    // index 0 to 1.
    grid.items.set({QStringLiteral("C"), QStringLiteral("A")});
    EXPECT_EQ(grid.grid->slotOf(QStringLiteral("B")), nullptr);
    ASSERT_NE(grid.grid->slotOf(QStringLiteral("C")), nullptr);
    EXPECT_EQ(grid.frame(QStringLiteral("A"))->child(), a);
    // Two views from the start and one for C; a rebuilt A would make it four.
    EXPECT_EQ(grid.built, 3);
    // The new order shows in the positions only after the layout and A's glide are done.
    grid.settle();
    EXPECT_LT(grid.frame(QStringLiteral("C"))->x(), grid.frame(QStringLiteral("A"))->x());
}

} // namespace
