/*
 * Runs CountDownButton on a manual clock and checks its label, enabled state, look and reaction to
 * presses, both during the count and after it. The counting tests set up the manual timers before
 * they build the button, so time moves only when a test calls advance(). From there they follow
 * the button from disabled to ready, restart or cancel the count through setSeconds(), and destroy
 * the button halfway.
 */
#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "support/click_sound_recorder.h"
#include "support/manual_timer_source.h"
#include "support/widget_pixels.h"
#include "widgets/count_down_button.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QEvent>

#include <QLabel>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

const QString kOk = QStringLiteral("确定");
// Follows the button's own tick length; StepsOneSecondApart is the test that pins it to 1000 ms.
constexpr qint64 kCountDownStepMs = CountDownButton::kTick.count();

void click(CountDownButton &button)
{
    // Sends a mouse event instead of calling the action, so a disabled button has the chance to
    // refuse it.
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
}

} // namespace

TEST(CountDownButton, CountsTheSecondsDownDisabledThenRunsItsAction)
{
    // Declared before the button, so the manual clock is in place when the count starts and is
    // destroyed after the button.
    ScopedManualTimers timers;
    ClickSoundRecorder recorder;
    int presses = 0;
    CountDownButton button(
        kOk, [&] { ++presses; }, 3);
    button.show();

    EXPECT_EQ(button.labelView()->text(), QStringLiteral("确定 (3)"));
    EXPECT_FALSE(button.enable());
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    click(button);
    // Each second takes exactly one off the label, and presses meanwhile do nothing.
    for (const QString &shown : {QStringLiteral("确定 (2)"), QStringLiteral("确定 (1)")}) {
        timers.advance(kCountDownStepMs);
        EXPECT_EQ(button.labelView()->text(), shown);
        EXPECT_FALSE(button.isEnabled());
        click(button);
        QTest::keyClick(&button, Qt::Key_Space);
    }
    // By now three clicks and two Space presses were made during the count; none of them may run
    // the action or make a sound.
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(recorder.sounds(), 0);

    timers.advance(kCountDownStepMs);
    ASSERT_TRUE(button.enable());
    EXPECT_EQ(button.labelView()->text(), kOk);
    EXPECT_EQ(button.elapsed(), 3);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(button.focusPolicy(), Qt::TabFocus);
    click(button);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(recorder.sounds(), 1);
    QTest::keyClick(&button, Qt::Key_Return);
    EXPECT_EQ(presses, 2);

    // Over for good: the label stays the bare text.
    EXPECT_FALSE(button.isCounting());
    // Three more seconds would bring elapsed() to 6 if the clock were still running.
    timers.advance(3 * kCountDownStepMs);
    EXPECT_EQ(button.label(), kOk);
    EXPECT_EQ(button.elapsed(), 3);
}

TEST(CountDownButton, StepsOneSecondApart)
{
    ScopedManualTimers timers;
    CountDownButton button(
        kOk, [] {}, 3);
    EXPECT_TRUE(button.isCounting());
    // One millisecond short of a second must leave the label alone. The steps fall at 1000 and
    // 2000 ms, so the second one also needs its full second.
    timers.advance(999);
    EXPECT_EQ(button.label(), QStringLiteral("确定 (3)"));
    timers.advance(1);
    EXPECT_EQ(button.label(), QStringLiteral("确定 (2)"));
    timers.advance(999);
    EXPECT_EQ(button.label(), QStringLiteral("确定 (2)"));
    timers.advance(1);
    EXPECT_EQ(button.label(), QStringLiteral("确定 (1)"));
}

TEST(CountDownButton, WithoutACountIsEnabledAtOnceAndStartsNoClock)
{
    // Zero and a negative count behave alike: the button is ready at once, with no clock to
    // advance.
    for (const int seconds : {0, -2}) {
        SCOPED_TRACE(seconds);
        int presses = 0;
        CountDownButton button(
            QStringLiteral("迁移并删除"), [&] { ++presses; }, seconds);
        button.show();
        EXPECT_TRUE(button.enable());
        EXPECT_FALSE(button.isCounting());
        EXPECT_EQ(button.label(), QStringLiteral("迁移并删除"));
        click(button);
        EXPECT_EQ(presses, 1);
    }
}

TEST(CountDownButton, HalfStrengthAndGreyLabelWhileCounting)
{
    ScopedManualTimers timers;
    CountDownButton button(
        kOk, [] {}, 1);
    button.resize(120, 44);
    // The fill is read without the hover wash, wherever the pointer is.
    QCursor::setPos(-1000, -1000);
    button.show();
    QEvent leave(QEvent::Leave);
    // Sent by hand, so that clearing the hover state does not depend on the window system
    // reporting the pointer's move.
    QCoreApplication::sendEvent(&button, &leave);
    const QColor tint = ZyContextExtensions::tintColor(&button);
    // Sampled 3 pixels from the left edge at half height, to keep the label's text and the corners
    // out of the colour.
    const auto fillAtEdge = [&] { return paintedAlone(button).pixelColor(3, button.height() / 2); };

    EXPECT_EQ(button.fillNow(), ColorExt::withSafeOpacity(tint, 0.5));
    // An 8 bit alpha channel cannot hold 0.5 exactly: 127/255 is about 0.498 and 128/255 about
    // 0.502, hence the tolerance.
    EXPECT_NEAR(fillAtEdge().alphaF(), 0.5, 0.01);
    const QPalette counting = button.labelView()->palette();
    // The label is a child of a disabled button, so Qt draws it from the Disabled group; once the
    // count is over, the Active group is the one that matters.
    EXPECT_EQ(counting.color(QPalette::Disabled, QPalette::WindowText), ZyContextExtensions::color54(&button));

    timers.advance(kCountDownStepMs);
    ASSERT_TRUE(button.enable());
    EXPECT_EQ(button.fillNow(), tint);
    EXPECT_EQ(fillAtEdge(), tint);
    const QPalette ready = button.labelView()->palette();
    EXPECT_EQ(ready.color(QPalette::Active, QPalette::WindowText),
              ZyContextExtensions::blackOrWhiteOnTintColor(&button));
}

TEST(CountDownButton, FollowsANewTint)
{
    ScopedManualTimers timers;
    CountDownButton counting(
        kOk, [] {}, 5);
    // Built without a count, so it is ready from the start and one theme change covers both
    // states.
    CountDownButton ready(kOk, [] {});
    const QColor blue = AppTheme::googleBlue();
    // Changed only after both buttons exist, so they have to pick up the new tint while alive.
    AppTheme::instance().changeThemeColor(blue);
    EXPECT_EQ(counting.fillNow(), ColorExt::withSafeOpacity(blue, 0.5));
    EXPECT_EQ(ready.fillNow(), blue);
    EXPECT_EQ(ready.labelView()->palette().color(QPalette::Active, QPalette::WindowText),
              ZyContextExtensions::blackOrWhiteOnTintColor(&ready));
}

TEST(CountDownButton, ANewCountStartsOverAndTheSameCountKeepsRunning)
{
    ScopedManualTimers timers;
    int presses = 0;
    CountDownButton button(
        kOk, [&] { ++presses; }, 2);
    button.show();
    timers.advance(2 * kCountDownStepMs);
    ASSERT_TRUE(button.enable());

    // The reminder switched back on: a fresh count from the start.
    button.setSeconds(5);
    EXPECT_TRUE(button.isCounting());
    EXPECT_EQ(button.elapsed(), 0);
    EXPECT_EQ(button.label(), QStringLiteral("确定 (5)"));
    click(button);
    EXPECT_EQ(presses, 0);

    timers.advance(2 * kCountDownStepMs);
    ASSERT_EQ(button.elapsed(), 2);
    // Setting the same count again is not a restart: elapsed() stays 2, the label shows 5 - 2 = 3,
    // and the next tick brings it to 2.
    button.setSeconds(5);
    EXPECT_EQ(button.elapsed(), 2);
    EXPECT_EQ(button.label(), QStringLiteral("确定 (3)"));
    timers.advance(kCountDownStepMs);
    EXPECT_EQ(button.label(), QStringLiteral("确定 (2)"));

    // Switched off mid-count: enabled at once.
    button.setSeconds(0);
    EXPECT_TRUE(button.enable());
    EXPECT_FALSE(button.isCounting());
    EXPECT_EQ(button.label(), kOk);
    click(button);
    EXPECT_EQ(presses, 1);
}

TEST(CountDownButton, GoingAwayMidCountStopsTheClock)
{
    ScopedManualTimers timers;
    int presses = 0;
    auto button = std::make_unique<CountDownButton>(
        kOk, [&] { ++presses; }, 3);
    button->show();
    timers.advance(kCountDownStepMs);
    ASSERT_EQ(button->elapsed(), 1);
    // A QPointer turns null when its object is destroyed, which shows that the label went together
    // with the button.
    QPointer<QLabel> label = button->labelView();
    button.reset();
    EXPECT_TRUE(label.isNull());
    // Ticks that would have come must not reach the freed button, nor stay
    // behind on the clock.
    EXPECT_EQ(timers.source.pendingCount(), 0);
    timers.advance(5 * kCountDownStepMs);
    EXPECT_EQ(presses, 0);
}
