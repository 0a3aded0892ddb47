/*
 * Checks that a locked container keeps pointer and keyboard away from its child and gives both
 * back when unlocked, then checks the colours it paints. Clicks go to the window rather than to
 * the row, so whatever lies on top at that point receives them. The second case reads pixels from
 * a grabbed picture over a white child.
 */
#include "app/zy_context_extensions.h"
#include "support/test_environment.h"
#include "support/theme_appearance.h"
#include "widgets/lock_container.h"
#include "widgets/my_list_tile.h"
#include "widgets/press_feedback.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

namespace {

TEST(LockContainer, LockedViewTakesNoTapAndNoFocus)
{
    useDarkAppearance(false);
    // The starter is shared by all press feedback, so the silent one set here is taken out again
    // at the end of the case.
    PressFeedback::setClickSoundStarter([] {});
    int taps = 0;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new MyListTile({.title = QStringLiteral("预算"), .onTap = [&] { ++taps; }});
    auto *container = new LockContainer(row, {.locked = true, .text = QStringLiteral("会员功能")});
    layout->addWidget(container);
    window.resize(300, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Presses go where the pointer is, as a real click's would.
    const auto clickAt = [&](QPoint point) { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, point); };
    // The middle and two opposite corners of the 300 x 120 window, so a cover that left an edge
    // open would let a tap through.
    clickAt(QPoint(150, 60));
    clickAt(QPoint(20, 10));
    clickAt(QPoint(290, 110));
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(row->focusPolicy(), Qt::NoFocus);
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_FALSE(row->hasFocus());
    EXPECT_FALSE(container->badgeRect().isEmpty());

    container->setLocked(false);
    EXPECT_EQ(row->focusPolicy(), Qt::StrongFocus);
    clickAt(QPoint(150, 60));
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(container->badgeRect().isEmpty());
    // Locking takes the focus away from a row that held it.
    row->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(row->hasFocus());
    container->setLocked(true);
    EXPECT_FALSE(row->hasFocus());
    // With the focus gone, Space must not reach the row, so the count stays at 1.
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_EQ(taps, 1);
    PressFeedback::setClickSoundStarter({});
}

TEST(LockContainer, CoverIsTheSecondaryColourAndTheBadgeItsDeeperShade)
{
    useDarkAppearance(false);
    auto *child = new QWidget;
    child->setAutoFillBackground(true);
    QPalette palette = child->palette();
    palette.setColor(QPalette::Window, Qt::white);
    child->setPalette(palette);
    LockContainer container(child, {.locked = true});
    container.resize(200, 120);
    container.show();
    EXPECT_EQ(container.coverColor(), ZyContextExtensions::color54(&container));
    // Alpha 179 of 255 is about 70 %, against the cover's 54 %.
    EXPECT_EQ(container.badgeColor(), QColor(0, 0, 0, 179));
    const QImage picture = container.grab().toImage();
    // Black at 54 % over white.
    EXPECT_NEAR(picture.pixelColor(5, 5).red(), 117, 2);
    // The badge is 16 + 16 + 16 points square without a caption.
    EXPECT_EQ(container.badgeRect(), QRectF(100 - 24, 60 - 24, 48, 48));
    // Four points in from the badge's top left corner, outside its icon. The cover alone gives
    // about 117; the badge's black over it leaves 117 x 0.3, about 35.
    EXPECT_LT(picture.pixelColor(100 - 20, 60 - 20).red(), 80);
}

} // namespace
