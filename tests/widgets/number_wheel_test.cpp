/*
 * Drives a number wheel with keys, wheel turns, clicks and drags, and checks its value, texts,
 * signals and painted pixels. Most interaction goes through ShownWheel, which puts a focused wheel
 * on screen. The value changes as soon as the input is handled while the rows may still be moving,
 * so the tests read value() directly but wait for rest before anything that depends on where a row
 * lies.
 */
#include "widgets/number_wheel.h"

#include "support/test_environment.h"
#include "support/widget_pixels.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

struct ShownWheel
{
    // Size, visibility and focus are settled here, and pending events are run, so that a test can
    // send input straight after construction.
    explicit ShownWheel(int value, NumberWheelOptions options = {})
        : wheel(value, options)
    {
        wheel.resize(wheel.sizeHint());
        wheel.show();
        wheel.activateWindow();
        QApplication::setActiveWindow(&wheel);
        wheel.setFocus();
        QApplication::processEvents();
    }

    // Needed before a click or valueAt(), since both go by the row found at a position.
    void waitUntilAtRest() const
    {
        processEventsUntil([this] { return !wheel.isMoving(); });
    }

    // Sends one wheel event with the given vertical angle. A positive angle leads to smaller
    // values: 120 takes 10 to 9. sendEvent delivers it before returning, so the event can live on
    // the stack.
    void turn(int angle)
    {
        const QPointF middle = QPointF(wheel.rect().center());
        QWheelEvent event(middle, wheel.mapToGlobal(middle), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&wheel, &event);
    }

    NumberWheel wheel;
};

NumberWheelOptions dayOfMonth()
{
    NumberWheelOptions options;
    options.minimum = 1;
    options.maximum = 28;
    return options;
}

TEST(NumberWheel, KeysStepWithinTheBoundsWithoutWrapping)
{
    ShownWheel shown(28, dayOfMonth());
    QSignalSpy changes(&shown.wheel, &NumberWheel::valueChanged);
    // Every row starts from the value the row before it left. A page is five values, so PageUp
    // takes 27 to 22 and PageDown 2 to 7, while Down at 28 and Up at 1 stay put.
    const struct
    {
        int key;
        int expected;
    } steps[] = {
        {Qt::Key_Down, 28}, {Qt::Key_Up, 27},  {Qt::Key_PageUp, 22},  {Qt::Key_Home, 1},
        {Qt::Key_Up, 1},    {Qt::Key_Down, 2}, {Qt::Key_PageDown, 7}, {Qt::Key_End, 28},
    };
    for (const auto &step : steps) {
        QTest::keyClick(&shown.wheel, Qt::Key(step.key));
        EXPECT_EQ(shown.wheel.value(), step.expected) << step.key;
    }
    // Only real changes are announced.
    EXPECT_EQ(changes.size(), 6);
    EXPECT_EQ(changes.last().first().toInt(), 28);
}

TEST(NumberWheel, MouseWheelClicksAndDragsComeToRestOnAValue)
{
    ShownWheel shown(10, dayOfMonth());
    shown.turn(120);
    EXPECT_EQ(shown.wheel.value(), 9);
    // A touch pad's small deltas add up to one notch.
    shown.turn(-60);
    // Half a notch leaves the value alone; the second -60 completes -120 and moves it on from 9 to
    // 10.
    EXPECT_EQ(shown.wheel.value(), 9);
    shown.turn(-60);
    EXPECT_EQ(shown.wheel.value(), 10);
    shown.waitUntilAtRest();

    // A click on the row under the middle one picks it.
    const QPoint middle = shown.wheel.rect().center();
    QTest::mouseClick(&shown.wheel, Qt::LeftButton, {}, middle + QPoint(0, NumberWheel::kRowHeight));
    EXPECT_EQ(shown.wheel.value(), 11);
    shown.waitUntilAtRest();

    // Dragging up by two rows and a little more moves two values on.
    QTest::mousePress(&shown.wheel, Qt::LeftButton, {}, middle);
    QTest::mouseMove(&shown.wheel, middle - QPoint(0, NumberWheel::kRowHeight));
    // Counted from 11, two rows give 13, and the 10 extra pixels do not carry it to 14.
    QTest::mouseMove(&shown.wheel, middle - QPoint(0, 2 * NumberWheel::kRowHeight + 10));
    QTest::mouseRelease(&shown.wheel, Qt::LeftButton, {}, middle - QPoint(0, 2 * NumberWheel::kRowHeight + 10));
    EXPECT_EQ(shown.wheel.value(), 13);
    shown.waitUntilAtRest();
    EXPECT_EQ(shown.wheel.valueAt(middle), 13);

    // Dragging past the end stops at the last value.
    QTest::mousePress(&shown.wheel, Qt::LeftButton, {}, middle);
    QTest::mouseMove(&shown.wheel, middle - QPoint(0, 10));
    // Forty rows are far more than the 15 values left between 13 and 28.
    QTest::mouseMove(&shown.wheel, middle - QPoint(0, 40 * NumberWheel::kRowHeight));
    QTest::mouseRelease(&shown.wheel, Qt::LeftButton, {}, middle - QPoint(0, 40 * NumberWheel::kRowHeight));
    EXPECT_EQ(shown.wheel.value(), 28);
}

TEST(NumberWheel, TextsStepsAndWrapping)
{
    NumberWheelOptions padded;
    padded.minimum = 0;
    padded.maximum = 59;
    padded.step = 5;
    padded.zeroPad = true;
    padded.wrapAround = true;
    ShownWheel shown(57, padded);
    // A start between steps snaps to the nearest one.
    EXPECT_EQ(shown.wheel.value(), 55);
    // The values run 0, 5, 10 up to 55, which makes 12; the maximum of 59 is not itself on a step.
    EXPECT_EQ(shown.wheel.count(), 12);
    EXPECT_EQ(shown.wheel.textOf(5), QStringLiteral("05"));
    QTest::keyClick(&shown.wheel, Qt::Key_Down);
    // Wrapping joins 55 to 0: Down goes from 55 to 0, then two Ups go back to 55 and on to 50.
    EXPECT_EQ(shown.wheel.value(), 0);
    QTest::keyClick(&shown.wheel, Qt::Key_Up);
    QTest::keyClick(&shown.wheel, Qt::Key_Up);
    EXPECT_EQ(shown.wheel.value(), 50);

    NumberWheelOptions mapped = dayOfMonth();
    mapped.textMapper = [](int value) { return QStringLiteral("第%1天").arg(value); };
    // Zero padding is set as well to show that the mapper's text wins over it.
    mapped.zeroPad = true;
    EXPECT_EQ(NumberWheel(3, mapped).textOf(3), QStringLiteral("第3天"));
    // A start above the maximum is pulled down to it.
    EXPECT_EQ(NumberWheel(99, mapped).value(), 28);
}

TEST(NumberWheel, ANarrowedRangeMovesOnlyAValueOutsideIt)
{
    NumberWheelOptions days;
    days.minimum = 0;
    days.maximum = 29;
    days.rowHeight = 32;
    days.visibleRows = 3;
    ShownWheel shown(29, days);
    // Three visible rows of 32 make 96.
    EXPECT_EQ(shown.wheel.sizeHint().height(), 96);
    QSignalSpy changes(&shown.wheel, &NumberWheel::valueChanged);

    // 29 falls outside 0 to 28, so the value drops to 28 and is reported once.
    shown.wheel.setRange(0, 28);
    EXPECT_EQ(shown.wheel.value(), 28);
    EXPECT_EQ(shown.wheel.count(), 29);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.first().first().toInt(), 28);

    // Widening again keeps the value where it is, without a report.
    shown.wheel.setRange(0, 29);
    EXPECT_EQ(shown.wheel.value(), 28);
    EXPECT_EQ(changes.size(), 1);
    // No value moved when the range widened, so End shows that the new maximum is in force.
    QTest::keyClick(&shown.wheel, Qt::Key_End);
    EXPECT_EQ(shown.wheel.value(), 29);
}

TEST(NumberWheel, OnlyTheMiddleRowTakesTheChosenTextColour)
{
    NumberWheelOptions options = dayOfMonth();
    options.rowHeight = 40;
    options.visibleRows = 3;
    // The band is left out of the picture whose pixels are counted below.
    options.paintBand = false;
    options.chosenTextColor = [](const QWidget *) { return QColor(255, 0, 0); };
    NumberWheel wheel(10, options);
    wheel.resize(120, 120);
    const QImage painted = paintedAlone(wheel);
    // Rows of 40 points: the middle one from y 40 to 80.
    const auto redRows = [&](int top, int bottom) {
        int red = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < painted.width(); ++x) {
                const QColor pixel = painted.pixelColor(x, y);
                // Blended glyph edges are not pure red, so the limits accept strong reds and leave
                // out faint or greyish pixels.
                if (pixel.alpha() > 100 && pixel.red() > 150 && pixel.green() < 80 && pixel.blue() < 80)
                    ++red;
            }
        }
        return red;
    };
    EXPECT_GT(redRows(40, 80), 10) << "the value is drawn in the chosen colour";
    EXPECT_EQ(redRows(0, 40), 0);
    EXPECT_EQ(redRows(80, 120), 0);
}

} // namespace
