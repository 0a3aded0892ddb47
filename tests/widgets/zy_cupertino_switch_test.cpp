/*
 * Works the switch by click, key and drag, and follows its value, its thumb position from 0 to 1
 * and its track colour. A change made by the user is just reported; the thumb settles at the new
 * end after the owner calls setValue. Since the thumb slides, tests wait for its end position by
 * processing events.
 */
#include "support/click_sound_recorder.h"
#include "support/press_counter.h"
#include "support/test_environment.h"
#include "widgets/zy_cupertino_switch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QVBoxLayout>

namespace {

const QColor kActive(0, 120, 255);

TEST(ZyCupertinoSwitch, AClickGivesTheClickSoundThenReportsTheNewValue)
{
    ClickSoundRecorder sounds;
    QList<bool> reported;
    int soundsBefore = -1;
    ZyCupertinoSwitch toggle(
        kActive,
        [&](bool value) {
            reported.append(value);
            // Read inside the callback, so a 1 means that the sound had been started before the
            // report.
            soundsBefore = sounds.sounds();
        },
        std::nullopt, false);
    EXPECT_EQ(toggle.trackRect().size(), QSizeF(51, 31));
    EXPECT_EQ(toggle.cursor().shape(), Qt::PointingHandCursor);
    toggle.show();
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.trackRect().center().toPoint());
    EXPECT_EQ(reported, (QList<bool> {true}));
    EXPECT_EQ(soundsBefore, 1);
    // Not set by the owner: the thumb stays off.
    EXPECT_FALSE(toggle.value());
    EXPECT_EQ(toggle.thumbPosition(), 0.0);

    EXPECT_EQ(toggle.focusPolicy(), Qt::StrongFocus);
    QTest::keyClick(&toggle, Qt::Key_Space);
    toggle.setValue(true);
    QTest::keyClick(&toggle, Qt::Key_Space);
    // Space asks for the opposite of the current value: true while off, then false once the owner
    // has switched it on. The setValue between them adds no report.
    EXPECT_EQ(reported, (QList<bool> {true, true, false}));
}

TEST(ZyCupertinoSwitch, WithoutACallbackItIsDisabledAndLetsPressesThrough)
{
    ClickSoundRecorder sounds;
    PressCounter behind;
    auto *layout = new QVBoxLayout(&behind);
    auto *toggle = new ZyCupertinoSwitch(kActive, nullptr, QColor(200, 200, 200), true);
    // A twin with the same colours and value, so the missing callback is the one difference when
    // their pixels are compared.
    auto *enabled = new ZyCupertinoSwitch(
        kActive, [](bool) {}, QColor(200, 200, 200), true);
    layout->addWidget(toggle);
    layout->addWidget(enabled);
    behind.show();
    drainEvents();
    EXPECT_FALSE(toggle->isInteractive());
    EXPECT_EQ(toggle->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(toggle->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->trackRect().center().toPoint());
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_EQ(sounds.sounds(), 0);
    // The click on the disabled switch went on to the parent, unlike with a checkbox that has no
    // callback, which keeps it.
    EXPECT_EQ(behind.presses, 1);
    // Drawn faded: the track is lighter than that of an enabled switch.
    const QPoint onTrack(10, 18);
    EXPECT_EQ(enabled->grab().toImage().pixelColor(onTrack), kActive);
    EXPECT_NE(toggle->grab().toImage().pixelColor(onTrack), kActive);
}

TEST(ZyCupertinoSwitch, DraggingMovesTheThumbFromTheFirstMovementAndDecidesByTheHalf)
{
    QList<bool> reported;
    // The callback needs the switch that is still being constructed, so it goes through a pointer
    // filled in before the first event.
    ZyCupertinoSwitch *shown = nullptr;
    ZyCupertinoSwitch toggle(
        kActive,
        [&](bool value) {
            reported.append(value);
            // Plays the part of an owner that accepts the change.
            shown->setValue(value);
        },
        std::nullopt, false);
    shown = &toggle;
    toggle.show();
    drainEvents();
    // The centre of the thumb while off. The track is 51 long and the thumb's place in it 31, so
    // the thumb travels 20 points.
    const QPoint thumb(3 + 15, 18);
    QTest::mousePress(&toggle, Qt::LeftButton, {}, thumb);
    QTest::mouseMove(&toggle, thumb + QPoint(2, 0));
    // Two of the 20 points make 0.1, so no starting distance is swallowed before the drag takes
    // hold.
    EXPECT_NEAR(toggle.thumbPosition(), 0.1, 0.001);
    QTest::mouseMove(&toggle, thumb + QPoint(16, 0));
    // 16 / 20 = 0.8, which is past the half, so the release switches on.
    EXPECT_NEAR(toggle.thumbPosition(), 0.8, 0.001);
    QTest::mouseRelease(&toggle, Qt::LeftButton, {}, thumb + QPoint(16, 0));
    EXPECT_EQ(reported, (QList<bool> {true}));
    EXPECT_TRUE(processEventsUntil([&toggle] { return toggle.thumbPosition() == 1.0; }));

    // Not past the half: no change, and the thumb goes back.
    const QPoint onThumb(3 + 35, 18);
    QTest::mousePress(&toggle, Qt::LeftButton, {}, onThumb);
    QTest::mouseMove(&toggle, onThumb - QPoint(6, 0));
    // 1 - 6 / 20 = 0.7 is still on the upper half, so letting go reports nothing.
    EXPECT_NEAR(toggle.thumbPosition(), 0.7, 0.001);
    QTest::mouseRelease(&toggle, Qt::LeftButton, {}, onThumb - QPoint(6, 0));
    EXPECT_EQ(reported.size(), 1);
    EXPECT_TRUE(processEventsUntil([&toggle] { return toggle.thumbPosition() == 1.0; }));

    // A press that shook by a point is still a click.
    QTest::mousePress(&toggle, Qt::LeftButton, {}, onThumb);
    QTest::mouseMove(&toggle, onThumb + QPoint(1, 0));
    QTest::mouseRelease(&toggle, Qt::LeftButton, {}, onThumb + QPoint(1, 0));
    // By the rule of the half this release would have left the switch on; the report of false
    // shows that so small a movement is taken as a click.
    EXPECT_EQ(reported, (QList<bool> {true, false}));
    EXPECT_TRUE(processEventsUntil([&toggle] { return toggle.thumbPosition() == 0.0; }));
}

TEST(ZyCupertinoSwitch, TheThumbSlidesToTheOwnersValueOverTheTrackColours)
{
    const QColor inactive(210, 210, 214);
    ZyCupertinoSwitch toggle(
        kActive, [](bool) {}, inactive, false);
    toggle.show();
    drainEvents();
    // Whatever the pointer did before, the colours are read without hover.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&toggle, &leave);
    // Near the right end of the track, free of the thumb while the switch is off.
    const QPoint trackEnd(3 + 45, 18);
    EXPECT_EQ(toggle.grab().toImage().pixelColor(trackEnd), inactive);
    toggle.setValue(true);
    ASSERT_TRUE(processEventsUntil([&toggle] { return toggle.thumbPosition() > 0; }));
    // Caught between the two ends, which proves that the thumb slides and does not jump. The wait
    // above stops at the first movement.
    EXPECT_LT(toggle.thumbPosition(), 1.0);
    ASSERT_TRUE(processEventsUntil([&toggle] { return toggle.thumbPosition() == 1.0; }));
    // The thumb now covers the right end, so the colour is read at the left.
    EXPECT_EQ(toggle.grab().toImage().pixelColor(QPoint(10, 18)), kActive);

    // Without a colour of its own the off track is the platform's light grey.
    ZyCupertinoSwitch plain(
        kActive, [](bool) {}, std::nullopt, false);
    const QColor grey = plain.grab().toImage().pixelColor(trackEnd);
    // A range and not an exact value, wide enough for any light grey but excluding white.
    EXPECT_GT(grey.red(), 180);
    EXPECT_LT(grey.red(), 250);
}

} // namespace
