/*
 * Checks which taps a gesture wrapper takes, which it passes to an area behind it, and what
 * feedback comes with them. The hit-test behaviour decides the outcome, so the tests compare
 * wrappers that differ only in it, either alone or nested inside a second tappable wrapper. Sounds
 * and ticks go to a recorder; where order matters, the actions write into the same event list.
 * Mouse and key events are sent straight to a chosen widget, so the position given is relative to
 * that widget.
 */
#include "support/click_sound_recorder.h"
#include "support/test_environment.h"
#include "widgets/zy_gesture_detector.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace {

TEST(ZyGestureDetector, OpaqueTakesTapsOnEmptySpaceDeferringDoesNot)
{
    // The bottom margin of 60 leaves the lower part of the 100-high wrapper without any child,
    // which is where the empty-space clicks land. The counter is captured by reference and must
    // outlive the wrapper; the caller owns the returned pointer.
    const auto build = [](HitTestBehavior behavior, int &taps) {
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 60);
        layout->addWidget(new QLabel(QStringLiteral("label")));
        auto *detector = new ZyGestureDetector(
            content, [&taps] { ++taps; }, behavior);
        detector->resize(120, 100);
        detector->show();
        return detector;
    };
    int opaqueTaps = 0;
    int deferringTaps = 0;
    std::unique_ptr<ZyGestureDetector> opaque(build(HitTestBehavior::opaque, opaqueTaps));
    std::unique_ptr<ZyGestureDetector> deferring(build(HitTestBehavior::deferToChild, deferringTaps));
    const QPoint emptySpace(60, 90);
    QTest::mouseClick(opaque.get(), Qt::LeftButton, {}, emptySpace);
    QTest::mouseClick(deferring.get(), Qt::LeftButton, {}, emptySpace);
    EXPECT_EQ(opaqueTaps, 1);
    EXPECT_EQ(deferringTaps, 0);
    // On the label both answer: the label lets the press through.
    QLabel *label = deferring->findChild<QLabel *>();
    // This click is sent to the label itself and reaches the wrapper only by travelling up through
    // the parents.
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(deferringTaps, 1);

    // An empty function takes the action away. With no long-press action either, the wrapper turns
    // inert, and the same click no longer counts.
    deferring->setOnTap({});
    EXPECT_TRUE(deferring->isInert());
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(deferringTaps, 1);
}

// An outer tappable area with an inner wrapper of the given kind in it.
struct Nested
{
    explicit Nested(HitTestBehavior behavior, std::function<void()> innerTap)
    {
        auto *innerContent = new QLabel(QStringLiteral("inner"));
        inner = new ZyGestureDetector(innerContent, std::move(innerTap), behavior);
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->addWidget(inner);
        // The action captures this object's address, so a Nested has to stay where it was built;
        // moving it would leave the counter update pointing at the old place.
        outer = std::make_unique<ZyGestureDetector>(content, [this] { ++outerTaps; });
        outer->resize(200, 120);
        outer->show();
    }

    std::unique_ptr<ZyGestureDetector> outer;
    // Not owned here: it sits in the content of the outer wrapper and goes away with it.
    ZyGestureDetector *inner;
    int outerTaps = 0;
};

TEST(ZyGestureDetector, WithoutActionsItIsInertSilentAndOnlyOpaqueKeepsTapsFromBehind)
{
    ClickSoundRecorder recorder;
    Nested opaque(HitTestBehavior::opaque, {});
    EXPECT_TRUE(opaque.inner->isInert());
    EXPECT_EQ(opaque.inner->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(opaque.inner->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(opaque.inner, Qt::LeftButton, {}, opaque.inner->rect().center());
    // The inert opaque wrapper still swallows the click, so the outer count stays at 0 although
    // the outer area has an action.
    EXPECT_EQ(opaque.outerTaps, 0);

    // A widget without a cursor of its own reports its parent's, so the hand seen on the inner
    // wrapper is the outer one.
    Nested deferring(HitTestBehavior::deferToChild, {});
    // Taps go through to the outer area, and its hand shows.
    EXPECT_EQ(deferring.inner->cursor().shape(), Qt::PointingHandCursor);
    // The recorder has been listening since before the first click, so the single sound expected
    // below also proves that the swallowed click was silent.
    QTest::mouseClick(deferring.inner, Qt::LeftButton, {}, deferring.inner->rect().center());
    EXPECT_EQ(deferring.outerTaps, 1);
    // The sound is the outer area's; the inert wrapper gave none.
    EXPECT_EQ(recorder.sounds(), 1);
}

TEST(ZyGestureDetector, TranslucentTapsAlsoReachTheViewBehind)
{
    int innerTaps = 0;
    Nested translucent(HitTestBehavior::translucent, [&innerTaps] { ++innerTaps; });
    // One click has to run both actions. The opaque pair below differs only in behaviour and keeps
    // the same click to itself.
    QTest::mouseClick(translucent.inner, Qt::LeftButton, {}, translucent.inner->rect().center());
    EXPECT_EQ(innerTaps, 1);
    EXPECT_EQ(translucent.outerTaps, 1);

    int opaqueTaps = 0;
    Nested opaque(HitTestBehavior::opaque, [&opaqueTaps] { ++opaqueTaps; });
    QTest::mouseClick(opaque.inner, Qt::LeftButton, {}, opaque.inner->rect().center());
    EXPECT_EQ(opaqueTaps, 1);
    EXPECT_EQ(opaque.outerTaps, 0);
}

TEST(ZyGestureDetector, TapAndLongPressGiveTheirFeedbackBeforeTheAction)
{
    ClickSoundRecorder recorder;
    ZyGestureDetector detector(new QLabel(QStringLiteral("row")),
                               [&] { recorder.events.append(QStringLiteral("tap")); });
    EXPECT_EQ(detector.cursor().shape(), Qt::PointingHandCursor);
    detector.resize(100, 40);
    detector.show();

    QTest::mouseClick(&detector, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_EQ(recorder.events, QStringList({QStringLiteral("sound"), QStringLiteral("tap")}));

    // A long press runs instead of the tap: sound, tick, then the action.
    recorder.events.clear();
    detector.setOnLongPress([&] { recorder.events.append(QStringLiteral("long")); });
    // The press is held while events run, because the long press fires from the event loop. The
    // release comes after it and must not add a tap to the list.
    QTest::mousePress(&detector, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_TRUE(processEventsUntil([&] { return recorder.events.contains(QStringLiteral("long")); }));
    QTest::mouseRelease(&detector, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_EQ(recorder.events, QStringList({QStringLiteral("sound"), QStringLiteral("tick"), QStringLiteral("long")}));

    // A press dragged off the area before its release is no tap.
    recorder.events.clear();
    // The wrapper is 100 wide, so x = 300 lies well outside. The long-press action is still set,
    // and the quick release must not trigger that one either.
    QTest::mousePress(&detector, Qt::LeftButton, {}, QPoint(50, 20));
    QTest::mouseMove(&detector, QPoint(300, 20));
    QTest::mouseRelease(&detector, Qt::LeftButton, {}, QPoint(300, 20));
    EXPECT_TRUE(recorder.events.isEmpty());

    // A long-press action alone makes the wrapper react.
    detector.setOnTap({});
    EXPECT_FALSE(detector.isInert());
    EXPECT_EQ(detector.cursor().shape(), Qt::PointingHandCursor);
}

TEST(ZyGestureDetector, KeyboardActivatesAFocusableWrapper)
{
    int taps = 0;
    ZyGestureDetector detector(new QLabel(QStringLiteral("row")), [&taps] { ++taps; });
    EXPECT_EQ(detector.focusPolicy(), Qt::TabFocus);
    // Each key click is a press and a release, and each gives one tap.
    QTest::keyClick(&detector, Qt::Key_Space);
    QTest::keyClick(&detector, Qt::Key_Return);
    EXPECT_EQ(taps, 2);
    // Held Space shows pressed and acts only when let go.
    QTest::keyPress(&detector, Qt::Key_Space);
    EXPECT_TRUE(detector.isPressed());
    EXPECT_EQ(taps, 2);
    QTest::keyRelease(&detector, Qt::Key_Space);
    EXPECT_EQ(taps, 3);
}

} // namespace
