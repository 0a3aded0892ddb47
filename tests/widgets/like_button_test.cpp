// The like heart: a tap flips it at once with the count, a like bursts for
// its second and rolls the count for half of one, an unlike only rolls, and
// the owner can set the state back without any animation.
#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "support/manual_timer_source.h"
#include "widgets/animation/animation_controller.h"
#include "widgets/like_button.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void tap(LikeButton &button)
{
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.heartRect().center().toPoint());
}

// Whether any pixel of `area` in the button's picture is close to `color`.
bool paintsColorIn(LikeButton &button, const QRectF &area, const QColor &color)
{
    const QImage image = button.grab().toImage();
    for (int y = int(area.top()); y < int(area.bottom()); ++y)
        for (int x = int(area.left()); x < int(area.right()); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) < 24 && std::abs(pixel.green() - color.green()) < 24
                && std::abs(pixel.blue() - color.blue()) < 24)
                return true;
        }
    return false;
}

} // namespace

TEST(LikeButtonTest, ATapLikesWithTheBurstAndTheCountRollsThenAnUnlikeOnlyRolls)
{
    ScopedManualTimers timers;
    QWidget window;
    window.resize(200, 100);
    auto *button = new LikeButton(&window);
    button->move(40, 30);
    window.show();
    EXPECT_EQ(button->countText(), QStringLiteral("收藏")) << "nobody liked it yet";
    EXPECT_FALSE(button->isLiked());
    EXPECT_EQ(button->heartColor(), ZyContextExtensions::color70(button));

    QSignalSpy toggled(button, &LikeButton::toggled);
    tap(*button);
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_TRUE(toggled.at(0).at(0).toBool());
    EXPECT_TRUE(button->isLiked());
    EXPECT_EQ(button->count(), 1);
    EXPECT_EQ(button->countText(), QStringLiteral("1"));
    EXPECT_EQ(button->heartColor(), AppTheme::googleRed());
    EXPECT_TRUE(button->isBursting());
    EXPECT_TRUE(button->isCountChanging());

    // The count settles at half a second, the burst at one.
    timers.advance(LikeButton::kCountMs + AnimationController::kFrameMs);
    EXPECT_FALSE(button->isCountChanging());
    EXPECT_TRUE(button->isBursting());
    timers.advance(LikeButton::kBurstMs - LikeButton::kCountMs);
    EXPECT_FALSE(button->isBursting());
    QApplication::processEvents();
    EXPECT_TRUE(paintsColorIn(*button, button->heartRect(), AppTheme::googleRed()));
    EXPECT_TRUE(paintsColorIn(*button, button->countRect(), AppTheme::googleRed()));

    tap(*button);
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_FALSE(toggled.at(1).at(0).toBool());
    EXPECT_FALSE(button->isLiked());
    EXPECT_EQ(button->count(), 0);
    EXPECT_EQ(button->countText(), QStringLiteral("收藏"));
    EXPECT_FALSE(button->isBursting()) << "an unlike does not burst";
    EXPECT_TRUE(button->isCountChanging());
    timers.advance(LikeButton::kBurstMs);
    EXPECT_FALSE(paintsColorIn(*button, QRectF(button->rect()), AppTheme::googleRed()));
}

TEST(LikeButtonTest, TheOwnerSetsTheStateBackAndTheCountNeverFallsBelowZero)
{
    ScopedManualTimers timers;
    QWidget window;
    window.resize(200, 100);
    auto *button = new LikeButton(&window);
    window.show();

    // A refused like: the owner puts back what was there, the burst stops.
    button->setCount(5);
    tap(*button);
    EXPECT_EQ(button->count(), 6);
    EXPECT_TRUE(button->isBursting());
    button->setLiked(false);
    button->setCount(5);
    EXPECT_FALSE(button->isLiked());
    EXPECT_EQ(button->count(), 5);
    EXPECT_FALSE(button->isBursting());
    EXPECT_FALSE(button->isCountChanging());

    // A liked heart whose stored count is already 0 stays at 0 when unliked.
    button->setLiked(true);
    button->setCount(0);
    EXPECT_FALSE(button->isBursting()) << "only a tap bursts";
    tap(*button);
    EXPECT_FALSE(button->isLiked());
    EXPECT_EQ(button->count(), 0);
    button->setCount(-3);
    EXPECT_EQ(button->count(), 0);

    // Space and Enter toggle from the keyboard.
    QSignalSpy toggled(button, &LikeButton::toggled);
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(toggled.count(), 2);
    EXPECT_FALSE(button->isLiked());
}

TEST(LikeButtonTest, TheCountStandsBesideOrUnderTheHeartOfItsSize)
{
    LikeButton button;
    button.setCount(128);
    for (const int side : {24, 30}) {
        button.setIconSize(side);
        button.setCountPlacement(LikeButton::CountPlacement::right);
        button.resize(button.sizeHint());
        EXPECT_GE(button.heartRect().width(), side);
        EXPECT_GT(button.countRect().left(), button.heartRect().right()) << side;
        EXPECT_LE(button.countRect().right(), button.width() + 0.5);

        button.setCountPlacement(LikeButton::CountPlacement::below);
        button.resize(button.sizeHint());
        EXPECT_GT(button.countRect().top(), button.heartRect().bottom()) << side;
        EXPECT_NEAR(button.countRect().center().x(), button.heartRect().center().x(), 1);
        EXPECT_LE(button.countRect().bottom(), button.height() + 0.5);
    }
}
