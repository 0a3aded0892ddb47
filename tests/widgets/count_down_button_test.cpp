#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "support/click_sound_recorder.h"
#include "support/widget_pixels.h"
#include "widgets/count_down_button.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QEvent>

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;

namespace {

const QString kOk = QStringLiteral("确定");

void click(CountDownButton &button)
{
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
}

// Every label the button shows, in order, read far more often than it ticks.
class LabelTrail
{
public:
    explicit LabelTrail(const CountDownButton &button)
    {
        labels.append(button.labelView()->text());
        sampler_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&sampler_, &QTimer::timeout, [this, &button] {
            const QString now = button.labelView()->text();
            if (labels.last() != now)
                labels.append(now);
        });
        sampler_.start(1);
    }
    QStringList labels;

private:
    QTimer sampler_;
};

} // namespace

TEST(CountDownButton, CountsTheSecondsDownDisabledThenRunsItsAction)
{
    const ScopedCountDownTick tick(40ms);
    ClickSoundRecorder recorder;
    int presses = 0;
    CountDownButton button(
        kOk, [&] { ++presses; }, 3);
    button.show();
    LabelTrail trail(button);

    EXPECT_EQ(button.label(), QStringLiteral("确定 (3)"));
    EXPECT_FALSE(button.enable());
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    click(button);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button.label() == QStringLiteral("确定 (1)"); }, 2000));
    click(button);
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(recorder.sounds(), 0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return button.enable(); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return trail.labels.last() == kOk; }, 500));
    EXPECT_EQ(trail.labels,
              QStringList({QStringLiteral("确定 (3)"), QStringLiteral("确定 (2)"), QStringLiteral("确定 (1)"), kOk}));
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
    QTest::qWait(150);
    EXPECT_EQ(button.label(), kOk);
    EXPECT_FALSE(button.isCounting());
}

TEST(CountDownButton, StepsOneSecondApart)
{
    CountDownButton button(
        kOk, [] {}, 3);
    EXPECT_TRUE(button.isCounting());
    // Timers fire late, never early: before the second is up nothing moved.
    QTest::qWait(900);
    EXPECT_EQ(button.label(), QStringLiteral("确定 (3)"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return button.label() == QStringLiteral("确定 (2)"); }, 1000));
}

TEST(CountDownButton, WithoutACountIsEnabledAtOnceAndStartsNoClock)
{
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
    const ScopedCountDownTick tick(20ms);
    CountDownButton button(
        kOk, [] {}, 1);
    button.resize(120, 44);
    // The fill is read without the hover wash, wherever the pointer is.
    QCursor::setPos(-1000, -1000);
    button.show();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    const QColor tint = ZyContextExtensions::tintColor(&button);
    const auto fillAtEdge = [&] { return paintedAlone(button).pixelColor(3, button.height() / 2); };

    EXPECT_EQ(button.fillNow(), ColorExt::withSafeOpacity(tint, 0.5));
    EXPECT_NEAR(fillAtEdge().alphaF(), 0.5, 0.01);
    const QPalette counting = button.labelView()->palette();
    EXPECT_EQ(counting.color(QPalette::Disabled, QPalette::WindowText), ZyContextExtensions::color54(&button));

    ASSERT_TRUE(QTest::qWaitFor([&] { return button.enable(); }, 2000));
    EXPECT_EQ(button.fillNow(), tint);
    EXPECT_EQ(fillAtEdge(), tint);
    const QPalette ready = button.labelView()->palette();
    EXPECT_EQ(ready.color(QPalette::Active, QPalette::WindowText),
              ZyContextExtensions::blackOrWhiteOnTintColor(&button));
}

TEST(CountDownButton, FollowsANewTint)
{
    CountDownButton counting(
        kOk, [] {}, 5);
    CountDownButton ready(kOk, [] {});
    const QColor blue = AppTheme::googleBlue();
    AppTheme::instance().changeThemeColor(blue);
    EXPECT_EQ(counting.fillNow(), ColorExt::withSafeOpacity(blue, 0.5));
    EXPECT_EQ(ready.fillNow(), blue);
    EXPECT_EQ(ready.labelView()->palette().color(QPalette::Active, QPalette::WindowText),
              ZyContextExtensions::blackOrWhiteOnTintColor(&ready));
}

TEST(CountDownButton, ANewCountStartsOverAndTheSameCountKeepsRunning)
{
    const ScopedCountDownTick tick(30ms);
    int presses = 0;
    CountDownButton button(
        kOk, [&] { ++presses; }, 2);
    button.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return button.enable(); }, 2000));

    // The reminder switched back on: a fresh count from the start.
    button.setSeconds(5);
    EXPECT_TRUE(button.isCounting());
    EXPECT_EQ(button.elapsed(), 0);
    EXPECT_EQ(button.label(), QStringLiteral("确定 (5)"));
    click(button);
    EXPECT_EQ(presses, 0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return button.elapsed() == 2; }, 2000));
    button.setSeconds(5);
    EXPECT_EQ(button.elapsed(), 2);
    EXPECT_EQ(button.label(), QStringLiteral("确定 (3)"));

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
    const ScopedCountDownTick tick(10ms);
    int presses = 0;
    auto button = std::make_unique<CountDownButton>(
        kOk, [&] { ++presses; }, 3);
    button->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->elapsed() == 1; }, 2000));
    QPointer<QLabel> label = button->labelView();
    button.reset();
    EXPECT_TRUE(label.isNull());
    // Ticks that would have come must not reach the freed button.
    QTest::qWait(80);
    EXPECT_EQ(presses, 0);
}
