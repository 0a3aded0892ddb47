/*
 * Checks a menu entry's actions and its look in a bar. Mouse, Return and Space must all run the
 * tap action, while a held press runs the long one instead. The second case lays two entries side
 * by side and reads size and pixels.
 */
#include "support/click_sound_recorder.h"
#include "support/test_environment.h"
#include "support/theme_appearance.h"
#include "support/widget_pixels.h"
#include "widgets/menu_item.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QTest>

#include <memory>

namespace {

TEST(MenuItem, TapAndLongPressRunTheirActionsWithTheClickSound)
{
    // In place before the first tap, so that no sound is missed.
    ClickSoundRecorder sounds;
    QStringList ran;
    MenuItem item(
        QStringLiteral("复制"), AppIcon::contentCopy, [&ran] { ran.append(QStringLiteral("tap")); },
        QColor(0x54, 0x6E, 0x7A), [&ran] { ran.append(QStringLiteral("long")); });
    item.resize(100, item.sizeHint().height());
    item.show();
    QTest::mouseClick(&item, Qt::LeftButton);
    item.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&item, Qt::Key_Return);
    QTest::keyClick(&item, Qt::Key_Space);
    QTest::mousePress(&item, Qt::LeftButton);
    // Held until the long press ran: letting go then is no tap.
    ASSERT_TRUE(processEventsUntil([&ran] { return ran.contains(QStringLiteral("long")); }));
    QTest::mouseRelease(&item, Qt::LeftButton);
    EXPECT_EQ(
        ran,
        (QStringList {QStringLiteral("tap"), QStringLiteral("tap"), QStringLiteral("tap"), QStringLiteral("long")}));
    // Three taps and one long press; the release after the long press adds neither an action nor a
    // sound.
    EXPECT_EQ(sounds.sounds(), 4);
}

TEST(MenuItem, FillsItsShareOfTheBarOnTheCardColour)
{
    useDarkAppearance(false);
    QWidget bar;
    auto *row = new QHBoxLayout(&bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *copy = new MenuItem(
        QStringLiteral("复制"), AppIcon::contentCopy, [] {}, Qt::darkGray);
    auto *more = new MenuItem(
        QStringLiteral("一个很长很长很长很长的标题"), AppIcon::moreHoriz, [] {}, Qt::darkGray);
    row->addWidget(copy);
    row->addWidget(more);
    // Less the gap of 8, 200 remain, so each entry gets 100 whatever its title's length.
    bar.resize(208, 80);
    bar.show();
    // A long title does not take more than its share.
    EXPECT_EQ(copy->width(), 100);
    EXPECT_EQ(more->width(), 100);
    // 12 above and below an icon of 20, 4, and a 12-point line.
    EXPECT_GE(copy->sizeHint().height(), 12 + 20 + 4 + 14 + 12);
    // The range of 62 to 66 allows for fonts whose line is 14 to 18 high.
    EXPECT_LE(copy->sizeHint().height(), 12 + 20 + 4 + 18 + 12);
    const QImage painted = paintedAlone(*copy);
    // Two points from the top lies in the padding above the icon, so only the fill shows.
    EXPECT_EQ(painted.pixelColor(50, 2), AppTheme::instance().installed().card);
    EXPECT_EQ(painted.pixelColor(0, 0).alpha(), 0) << "corners of 8";
}

} // namespace
