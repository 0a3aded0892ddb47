/*
 * Checks the sliding control from input to report: a click or arrow key passes a segment's key to
 * the callback, and the value changes only when the owner calls setValue. That call also starts
 * the slide of the thumb, whose position is counted in segments, with 0.0 for the first. Other
 * tests cover sizes, label fitting and painted colours. The slide is tested on manual timers, so
 * its steps fall on exact milliseconds.
 */
#include "support/click_sound_recorder.h"
#include "support/manual_timer_source.h"
#include "support/test_environment.h"
#include "widgets/zy_sliding_control.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

QList<ZySlidingControl::Segment> threeSegments()
{
    return {{1, QStringLiteral("Day")}, {2, QStringLiteral("Month")}, {3, QStringLiteral("Year")}};
}

// Gives the middle of a segment in widget coordinates, past the 2 points of inner space and at
// half of the 34 height. With the default width, segment 2 gives 2 + 2.5 * 60 = 152. The width
// must match the control's own segments, or the click lands elsewhere.
QPoint centreOf(int segment, double width = 60)
{
    return QPoint(int(2 + (segment + 0.5) * width), 17);
}

TEST(ZySlidingControl, ATappedSegmentGivesTheClickSoundThenReportsItsKey)
{
    ClickSoundRecorder sounds;
    QList<QVariant> reported;
    int soundsBefore = -1;
    ZySlidingControl control(
        1,
        [&](const QVariant &key) {
            reported.append(key);
            // Taken inside the callback, so a count of 1 proves that the sound came before the
            // report and not just at some time during the click.
            soundsBefore = sounds.sounds();
        },
        threeSegments());
    // Three segments of 60 and 2 points of inner space on both sides make 184.
    EXPECT_EQ(control.sizeHint(), QSize(184, 34));
    EXPECT_EQ(control.cursor().shape(), Qt::PointingHandCursor);
    control.show();
    QTest::mouseClick(&control, Qt::LeftButton, {}, centreOf(2));
    EXPECT_EQ(reported, (QList<QVariant> {3}));
    EXPECT_EQ(soundsBefore, 1);
    // The owner has not set it yet.
    EXPECT_EQ(control.value(), QVariant(1));
    // The selected segment reports nothing, and neither does the space
    // beyond the last segment.
    QTest::mouseClick(&control, Qt::LeftButton, {}, centreOf(0));
    EXPECT_EQ(reported.size(), 1);
    EXPECT_EQ(sounds.sounds(), 1);
}

TEST(ZySlidingControl, ArrowKeysChooseTheNeighbouringSegment)
{
    QList<QVariant> reported;
    ZySlidingControl control(
        2, [&](const QVariant &key) { reported.append(key); }, threeSegments());
    EXPECT_EQ(control.focusPolicy(), Qt::StrongFocus);
    QTest::keyClick(&control, Qt::Key_Right);
    QTest::keyClick(&control, Qt::Key_Left);
    control.setValue(1);
    QTest::keyClick(&control, Qt::Key_Left);
    control.setValue(3);
    QTest::keyClick(&control, Qt::Key_Right);
    // The value stays 2 after the first key because nobody sets it, so Left reports 1 and not 2.
    // At either end the key pointing outwards reports nothing, with no wrap to the other side.
    EXPECT_EQ(reported, (QList<QVariant> {3, 1}));
}

TEST(ZySlidingControl, TypedKeysAndAMissingLabel)
{
    enum class Period { week, month, year };
    std::optional<Period> reported;
    ZySlidingControl *control
        = ZySlidingControl::create<Period>(Period::week, [&reported](const Period &period) { reported = period; },
                                           {{Period::week, QStringLiteral("Week")},
                                            {Period::month, std::nullopt},
                                            {Period::year, QStringLiteral("Year")}});
    // create() returns a plain pointer and the control has no parent here, so the test takes
    // ownership.
    std::unique_ptr<ZySlidingControl> owner(control);
    EXPECT_EQ(control->labelText(0), QStringLiteral("Week"));
    EXPECT_EQ(control->labelText(1), QString());
    control->show();
    // A segment without a label can still be chosen.
    QTest::mouseClick(control, Qt::LeftButton, {}, centreOf(1));
    EXPECT_EQ(reported, Period::month);
    control->setValue(QVariant::fromValue(Period::year));
    EXPECT_EQ(control->value().value<Period>(), Period::year);
    // The value changes at once, but the thumb slides there on real timers, so the test waits for
    // its final position.
    EXPECT_TRUE(processEventsUntil([control] { return control->thumbPosition() == 2.0; }));
}

TEST(ZySlidingControl, LabelsShrinkToFitDownToEight)
{
    ZySlidingControl::Options mini;
    mini.mini = true;
    ZySlidingControl control(0, {},
                             {{0, QStringLiteral("Day")},
                              {1, QStringLiteral("Refunds")},
                              {2, QStringLiteral("Refunds and returns of the whole year")}},
                             mini);
    EXPECT_EQ(control.labelPixelSize(0), 12);
    const int refunds = control.labelPixelSize(1);
    EXPECT_LE(refunds, 12);
    EXPECT_GT(refunds, 8);
    // Eight is the floor: this label would need a smaller size to fit, but shrinks no further.
    EXPECT_EQ(control.labelPixelSize(2), 8);

    ZySlidingControl::Options wide;
    wide.fixedWidth = 100;
    control.setOptions(wide);
    EXPECT_EQ(control.labelPixelSize(0), 14);
    // The fixed width counts per segment: 3 * 100 + 2 * 2 = 304.
    EXPECT_EQ(control.sizeHint(), QSize(304, 34));
}

TEST(ZySlidingControl, TheThumbSlidesToTheNewValueOnTheCardColour)
{
    // Comes before the control, so the manual timers are in place when the slide starts.
    ScopedManualTimers timers;
    ZySlidingControl control(1, {}, threeSegments());
    control.show();
    drainEvents();
    const QImage picture = control.grab().toImage();
    // The track in the 2 points of inner space, away from the thumb.
    EXPECT_EQ(picture.pixelColor(150, 1), QColor::fromRgba(0xFFF2F2F7));
    EXPECT_EQ(picture.pixelColor(6, 5), QColor(Qt::white));
    EXPECT_EQ(control.thumbPosition(), 0.0);

    // 200 ms from the first segment to the third, through the one between.
    control.setValue(3);
    EXPECT_EQ(control.thumbPosition(), 0.0);
    timers.advance(100);
    ASSERT_TRUE(control.thumbPosition().has_value());
    // The wide bounds at half time leave the easing curve free while ruling out a jump to either
    // end.
    EXPECT_GT(*control.thumbPosition(), 0.2);
    EXPECT_LT(*control.thumbPosition(), 1.8);
    timers.advance(99);
    // At 199 ms the thumb is still short of the end; the next millisecond completes the 200.
    EXPECT_LT(*control.thumbPosition(), 2.0);
    timers.advance(1);
    EXPECT_EQ(control.thumbPosition(), 2.0);

    // A value without a segment has no thumb.
    control.setValue(9);
    EXPECT_FALSE(control.thumbPosition().has_value());
}

} // namespace
