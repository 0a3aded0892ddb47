/*
 * Checks the animated widgets against a clock the tests move by hand, so durations are exact and
 * nothing waits in real time. Each timed test creates its ScopedManualTimers before the
 * controllers and widgets, then alternates between advancing the clock and reading values,
 * geometry or painted pixels. The curve and shift calculations are also tested directly, without a
 * clock.
 */
#include "support/manual_timer_source.h"
#include "support/sized_widget.h"
#include "support/test_environment.h"
#include "support/widget_pixels.h"
#include "widgets/animation/animated_quick_use_button.h"
#include "widgets/animation/animation_controller.h"
#include "widgets/animation/floating_action_bubble.h"
#include "widgets/animation/scanning_effect.h"
#include "widgets/animation/shaker_box.h"
#include "widgets/zy_icon_button.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

TEST(AnimationController, RunsByTheTimerSourceAndCoversOnlyTheRest)
{
    ScopedManualTimers timers;
    AnimationController controller(std::chrono::milliseconds(200));
    controller.forward();
    EXPECT_EQ(controller.status(), AnimationController::Status::forward);
    timers.advance(96);
    // 96 of 200 ms is 0.48; the 104 ms that follow complete the run.
    EXPECT_NEAR(controller.value(), 0.48, 1e-9);
    timers.advance(104);
    EXPECT_EQ(controller.value(), 1);
    EXPECT_EQ(controller.status(), AnimationController::Status::completed);
    EXPECT_FALSE(controller.isAnimating());

    // Back from half-way takes half the time.
    controller.setValue(0.5);
    controller.reverse();
    // From 0.5 the way back needs 100 ms, so 112 ms is past its end. Spread over the full 200 ms,
    // the value would still be 0.22.
    timers.advance(112);
    EXPECT_EQ(controller.value(), 0);
    EXPECT_EQ(controller.status(), AnimationController::Status::dismissed);

    controller.repeat(true);
    // The forward leg ends at 200 ms, so at 208 ms the controller is on its way back.
    timers.advance(208);
    EXPECT_EQ(controller.status(), AnimationController::Status::reverse);
    EXPECT_TRUE(controller.isAnimating());
}

TEST(AnimatedQuickUseButton, TapRunsTheActionBeforeThePressReturns)
{
    ScopedManualTimers timers;
    int taps = 0;
    AnimatedQuickUseButton button([&] { ++taps; }, QStringLiteral("用一次"));
    button.resize(button.sizeHint());
    button.show();
    EXPECT_EQ(button.buttonRect().size(), QSizeF(80, 32));

    QTest::mouseClick(&button, Qt::LeftButton, {}, button.buttonRect().center().toPoint());
    // No time has passed yet: the action has run although the scale has not begun to change.
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(button.pressScale(), 1);
    // The button has shrunk to 0.9 after 208 ms, is still growing 96 ms later, and is back at full
    // size after another 112 ms.
    timers.advance(208);
    EXPECT_NEAR(button.pressScale(), 0.9, 1e-9);
    timers.advance(96);
    EXPECT_GT(button.pressScale(), 0.9);
    EXPECT_LT(button.pressScale(), 1);
    timers.advance(112);
    EXPECT_EQ(button.pressScale(), 1);

    // Outside the pill, within the halo's room, nothing happens.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(taps, 1);
}

TEST(AnimatedQuickUseButton, HaloPulsesWhileShownAndIconOnlyIsRound)
{
    ScopedManualTimers timers;
    AnimatedQuickUseButton button([] {}, QStringLiteral("用一次"), 80, true);
    // The round button is 32 across, with 10 on each side for the halo. That gives 52 by 52 and
    // puts the button's rectangle at (10, 10).
    EXPECT_EQ(button.sizeHint(), QSize(32 + 20, 32 + 20));
    button.resize(button.sizeHint());
    EXPECT_EQ(button.buttonRect(), QRectF(10, 10, 32, 32));
    EXPECT_FALSE(button.isPulsing());
    button.show();
    EXPECT_TRUE(button.isPulsing());
    // One step of 1504 ms takes the halo to its largest, the next one back to its normal size.
    timers.advance(1504);
    EXPECT_NEAR(button.pulseScale(), 1.2, 1e-9);
    timers.advance(1504);
    EXPECT_NEAR(button.pulseScale(), 1.0, 1e-9);
    button.hide();
    EXPECT_FALSE(button.isPulsing());
}

TEST(ShakerBox, OffsetFollowsThePiecewiseCurve)
{
    const struct
    {
        double v;
        double shift;
    } cases[] = {{0, 0}, {0.25, -1}, {0.5, 0}, {0.7, 0.8}, {0.75, 4}, {0.875, 2}, {1, 0}};
    for (const auto &entry : cases)
        EXPECT_NEAR(ShakerBox::translateX(entry.v, 4), entry.shift, 1e-9) << entry.v;
}

TEST(ShakerBox, SecondSignalRestartsTheShake)
{
    ScopedManualTimers timers;
    // Declared before the box that is given its address, so it is destroyed after it.
    ShakeNotifier notifier;
    ShakerBox box(&notifier, new SizedWidget(QSize(120, 40)), 4);
    box.resize(120, 40);
    box.show();
    notifier.notifyListeners();
    timers.advance(100);
    EXPECT_NEAR(box.controller()->value(), 0.5, 0.05);
    notifier.notifyListeners();
    // The second signal starts again from 0 at once; it is neither ignored nor queued behind the
    // running shake.
    EXPECT_EQ(box.controller()->value(), 0);
    EXPECT_TRUE(box.controller()->isAnimating());
    // 160 of 200 ms is 0.8, where the shift is 16 x 0.2 = 3.2, which the widget's whole-pixel
    // position shows as 3.
    timers.advance(160);
    // Past three quarters the content has jumped right and comes back.
    EXPECT_EQ(box.child()->x(), 3);
    timers.advance(39);
    EXPECT_TRUE(box.controller()->isAnimating());
    // 200 ms after the second signal.
    timers.advance(1);
    EXPECT_FALSE(box.controller()->isAnimating());
    EXPECT_EQ(box.child()->x(), 0);

    // A signal after the shake ended shakes once more.
    notifier.notifyListeners();
    EXPECT_TRUE(box.controller()->isAnimating());
}

TEST(ScanningEffect, SweepRunsOnWhileTheBandIsOff)
{
    ScopedManualTimers timers;
    auto *picture = new SizedWidget(QSize(200, 100));
    // An opaque white ground gives the pixels below a known colour, since paintedAlone() starts
    // from a transparent canvas.
    picture->setAutoFillBackground(true);
    QPalette white = picture->palette();
    white.setColor(QPalette::Window, Qt::white);
    picture->setPalette(white);
    ScanningEffect::Options options;
    options.scanningColor = QColor(0, 0, 255);
    ScanningEffect effect(picture, false, options);
    effect.resize(200, 100);
    effect.show();
    EXPECT_FALSE(effect.scanner()->isVisible());

    // Scanning is off, yet the controller moves: 1504 of 2000 ms is 0.752. Switching it on later
    // shows the band in mid-sweep instead of starting from the edge.
    timers.advance(1504);
    const double v = effect.controller()->value();
    EXPECT_NEAR(v, 0.75, 0.01);
    effect.setScanning(true);
    EXPECT_TRUE(effect.scanner()->isVisible());
    // At three quarters the band spans half to nine tenths of the width,
    // brightest at its right edge.
    const QRectF band = effect.scanner()->bandRect(0.75);
    EXPECT_DOUBLE_EQ(band.left(), 100);
    EXPECT_DOUBLE_EQ(band.width(), 80);
    // Set exactly, because the clock left the value slightly past three quarters.
    effect.controller()->setValue(0.75);
    const QImage image = paintedAlone(effect);
    // The band covers x from 100 to 180. The pixel at 60 lies outside it and stays white, while
    // 178 is just inside the bright edge, where blue over white lowers the red and keeps the blue
    // high.
    EXPECT_EQ(image.pixelColor(60, 50), QColor(Qt::white));
    const QColor edge = image.pixelColor(178, 50);
    EXPECT_LT(edge.red(), 160);
    EXPECT_GT(edge.blue(), 200);
}

TEST(ScanningEffect, SweepsAgainAfterTheShortPause)
{
    ScopedManualTimers timers;
    ScanningEffect effect(new SizedWidget(QSize(200, 100)), true);
    effect.resize(200, 100);
    effect.show();
    timers.advance(2000);
    EXPECT_EQ(effect.controller()->status(), AnimationController::Status::completed);
    // The pause lasts 10 ms: after 9 the finished sweep still stands at 1, and one more starts it
    // again from 0.
    timers.advance(9);
    EXPECT_EQ(effect.controller()->value(), 1);
    timers.advance(1);
    EXPECT_EQ(effect.controller()->status(), AnimationController::Status::forward);
    EXPECT_EQ(effect.controller()->value(), 0);

    effect.hide();
    // Long enough for two more sweeps and their pauses, so a restart left pending by hide() would
    // show up here.
    timers.advance(5000);
    EXPECT_FALSE(effect.controller()->isAnimating());
}

Bubble bubble(const QString &title, std::function<void()> onPress)
{
    Bubble item;
    item.icon = AppIcon::creditCard;
    item.iconColor = Qt::white;
    item.bubbleColor = QColor(0x21, 0x96, 0xF3);
    item.onPress = std::move(onPress);
    item.title = title;
    item.titleStyle.size = 16;
    item.titleStyle.color = Qt::white;
    return item;
}

TEST(FloatingActionBubble, BubblesSlideInAsTheAnimationOpens)
{
    // With three bubbles and a width of 400, each place counts 100. The first starts 3 x 100 away
    // and the last 100; half-way open, 150 of the first one's 300 remain; fully open, nothing
    // does. The last argument flips the sign.
    EXPECT_DOUBLE_EQ(FloatingActionBubble::bubbleShift(0, 3, 0, 400, false), -300);
    EXPECT_DOUBLE_EQ(FloatingActionBubble::bubbleShift(2, 3, 0, 400, false), -100);
    EXPECT_DOUBLE_EQ(FloatingActionBubble::bubbleShift(0, 3, 0.5, 400, true), 150);
    EXPECT_DOUBLE_EQ(FloatingActionBubble::bubbleShift(1, 3, 1, 400, false), 0);

    ScopedManualTimers timers;
    // Outlives the menu, which is given its address.
    AnimationController animation(std::chrono::milliseconds(260));
    FloatingActionBubble menu(
        {bubble(QStringLiteral("消费分期"), {}), bubble(QStringLiteral("还款分期"), {})}, [] {}, &animation, Qt::white,
        QColor(0xFF, 0xA0, 0x00));
    menu.resize(menu.sizeHint());
    menu.show();
    animation.setValue(1);
    // Open: the bubbles stand at the end side, 8 apart, under a 12 margin.
    const QList<BubbleMenu *> bubbles = menu.bubbles();
    // QRect::right() is left + width - 1, so a bubble flush with the edge ends at width() - 1.
    EXPECT_EQ(bubbles[0]->geometry().right(), menu.width() - 1);
    EXPECT_EQ(bubbles[0]->y(), 12);
    EXPECT_EQ(bubbles[1]->y(), 12 + 50 + 8);
    EXPECT_EQ(bubbles[1]->height(), 50);
    EXPECT_EQ(bubbles[0]->opacity(), 1);
    EXPECT_EQ(menu.mainButton()->objectName(), QStringLiteral("<default FloatingActionBubble tag>"));
}

TEST(FloatingActionBubble, ClosedMenuLetsPressesThroughButKeepsItsButton)
{
    ScopedManualTimers timers;
    AnimationController animation(std::chrono::milliseconds(260));
    int bubblePresses = 0;
    int mainPresses = 0;
    int behindPresses = 0;
    QWidget page;
    page.resize(400, 400);
    // Fills the whole page and is created before the menu, so the menu is stacked above it.
    auto *behind = new ZyFloatingActionButton(
        AppIcon::add, [&] { ++behindPresses; }, {}, &page);
    behind->setGeometry(0, 0, 400, 400);
    auto *menu = new FloatingActionBubble(
        {bubble(QStringLiteral("房贷分期"), [&] { ++bubblePresses; })}, [&] { ++mainPresses; }, &animation, Qt::white,
        QColor(0xFF, 0xA0, 0x00), AppIcon::add, &page);
    menu->setGeometry(QRect(QPoint(400 - menu->sizeHint().width(), 0), menu->sizeHint()));
    page.show();

    // A point in the first bubble's middle row: 12 margin plus half of its height of 50. The same
    // point must reach the button behind while the menu is closed and the bubble once it is open.
    const QPoint overBubble = menu->mapTo(&page, QPoint(menu->width() - 30, 12 + 25));
    EXPECT_EQ(page.childAt(overBubble), behind);
    const QPoint overMain = menu->mapTo(&page, menu->mainButton()->geometry().center());
    EXPECT_EQ(page.childAt(overMain), menu->mainButton());
    // mouseClick() delivers straight to the widget it is given, so it is the childAt() checks that
    // show where a real press would land.
    QTest::mouseClick(menu->mainButton(), Qt::LeftButton, {}, menu->mainButton()->rect().center());
    EXPECT_EQ(mainPresses, 1);

    animation.setValue(1);
    EXPECT_EQ(page.childAt(overBubble), menu->bubbles().first());
    QTest::mouseClick(menu->bubbles().first(), Qt::LeftButton, {}, QPoint(30, 25));
    EXPECT_EQ(bubblePresses, 1);
    EXPECT_EQ(behindPresses, 0);
}

} // namespace
