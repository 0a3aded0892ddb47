/*
 * Exercises a list row through its public rectangles, painted pixels and simulated input. Options
 * given at construction decide its height, its fill and which gestures it answers. The input tests
 * read the ripple between press and release and count click sounds through a process-wide hook,
 * which shows the order of sound and action as well as their number. Tests whose result depends on
 * the light or dark appearance set it first, because it is shared.
 */
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "support/sized_widget.h"
#include "support/test_environment.h"
#include "support/theme_appearance.h"
#include "widgets/ink_ripple.h"
#include "widgets/my_list_tile.h"
#include "widgets/press_feedback.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

// Counts the click sounds the rows start, and stops counting at the end.
struct SoundCounter
{
    // The starter captures `this`, so the counter has to stay in place until its destructor clears
    // the hook. Tests declare it before the rows, so it outlives them.
    SoundCounter()
    {
        PressFeedback::setClickSoundStarter([this] { ++sounds; });
    }
    ~SoundCounter() { PressFeedback::setClickSoundStarter({}); }
    int sounds = 0;
};

TEST(MyListTile, RowHeightFollowsTheSubtitle)
{
    useDarkAppearance(false);
    struct Case
    {
        QString subtitle;
        std::optional<double> height;
        int expected;
    };
    // A row is 50 high and 56 with a subtitle. A height given in the options wins in both cases,
    // even a 44 that is less than the subtitle row would take.
    const Case cases[] = {
        {QString(), std::nullopt, 50},
        {QStringLiteral("每天备份"), std::nullopt, 56},
        {QString(), 64, 64},
        {QStringLiteral("每天备份"), 44, 44},
    };
    for (const Case &item : cases) {
        MyListTile tile({.title = QStringLiteral("自动备份"), .subtitle = item.subtitle, .height = item.height});
        // The row is laid out at its own hint before the subtitle rectangle is read.
        tile.resize(300, tile.sizeHint().height());
        tile.show();
        EXPECT_EQ(tile.sizeHint().height(), item.expected) << item.subtitle.toStdString();
        EXPECT_EQ(tile.subtitleRect().isEmpty(), item.subtitle.isEmpty());
    }
    // The dark card adds its point of margin above and below.
    useDarkAppearance(true);
    MyListTile dark({.title = QStringLiteral("自动备份")});
    // 50 and one point at the top and at the bottom.
    EXPECT_EQ(dark.sizeHint().height(), 52);
}

TEST(MyListTile, ColourWinsOverSelectionAndSelectionTintsTheRow)
{
    useDarkAppearance(false);
    const QColor tint = ZyContextExtensions::tintColor(nullptr);
    MyListTile selected({.title = QStringLiteral("已选中"), .selected = true});
    // Selection alone fills the row with the theme's tint at 12 % opacity.
    EXPECT_EQ(selected.fillColor(), ColorExt::withSafeOpacity(tint, 0.12));
    MyListTile coloured({.title = QStringLiteral("自定义"), .color = QColor(Qt::red), .selected = true});
    EXPECT_EQ(coloured.fillColor(), QColor(Qt::red));
    coloured.resize(200, 50);
    // The point lies to the right of the short title, so it hits the fill and not a letter.
    EXPECT_EQ(coloured.grab().toImage().pixelColor(150, 25), QColor(Qt::red));
    MyListTile plain({.title = QStringLiteral("普通")});
    plain.resize(200, 50);
    // QColor::rgb() reports full opacity, so this compares the colour channels alone.
    EXPECT_EQ(plain.grab().toImage().pixelColor(150, 25).rgb(), AppTheme::instance().installed().cardFill.rgb());
}

TEST(MyListTile, RowWithoutActionsNeitherRipplesNorSounds)
{
    SoundCounter counter;
    MyListTile inert({.title = QStringLiteral("说明")});
    inert.resize(200, 50);
    inert.show();
    QTest::mousePress(&inert, Qt::LeftButton, {}, QPoint(100, 25));
    // Read while the button is still down, since a release would end a ripple anyway.
    EXPECT_FALSE(inert.ink()->isPressed());
    QTest::mouseRelease(&inert, Qt::LeftButton, {}, QPoint(100, 25));
    EXPECT_EQ(counter.sounds, 0);
    EXPECT_EQ(inert.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(inert.cursor().shape(), Qt::ArrowCursor);
    // QTest sends the key straight to the row, so it arrives even though the row takes no focus.
    QTest::keyClick(&inert, Qt::Key_Space);
    EXPECT_EQ(counter.sounds, 0);
}

TEST(MyListTile, TapPlaysTheSoundFirstUnlessTold)
{
    SoundCounter counter;
    QList<int> order;
    // Records how many sounds had started when the action ran: 1 means the sound came first, 0
    // would mean the action did.
    MyListTile tile({.title = QStringLiteral("备份"), .onTap = [&] { order.append(counter.sounds); }});
    tile.resize(200, 50);
    tile.show();
    EXPECT_EQ(tile.cursor().shape(), Qt::PointingHandCursor);
    QTest::mousePress(&tile, Qt::LeftButton, {}, QPoint(100, 25));
    EXPECT_TRUE(tile.ink()->isPressed());
    QTest::mouseRelease(&tile, Qt::LeftButton, {}, QPoint(100, 25));
    // The sound had started when the action ran.
    EXPECT_EQ(order, (QList<int> {1}));

    MyListTile silent(
        {.title = QStringLiteral("备份"), .onTap = [&] { order.append(counter.sounds); }, .playSound = false});
    silent.resize(200, 50);
    silent.show();
    QTest::mouseClick(&silent, Qt::LeftButton, {}, QPoint(100, 25));
    // The silent row ran its action, but the count it recorded is still the 1 from the first row.
    EXPECT_EQ(order, (QList<int> {1, 1}));

    // A press dragged off the row is no tap.
    QTest::mousePress(&tile, Qt::LeftButton, {}, QPoint(100, 25));
    // The row is 50 high, so y = 80 is outside. The release comes back inside, and leaving the row
    // must have ended the tap for good.
    QTest::mouseMove(&tile, QPoint(100, 80));
    QTest::mouseRelease(&tile, Qt::LeftButton, {}, QPoint(100, 25));
    EXPECT_EQ(order.size(), 2);
    EXPECT_EQ(counter.sounds, 1);
}

TEST(MyListTile, KeyboardActivatesRowsWithATapAction)
{
    SoundCounter counter;
    int taps = 0;
    MyListTile tile({.title = QStringLiteral("导出"), .onTap = [&] { ++taps; }});
    EXPECT_EQ(tile.focusPolicy(), Qt::StrongFocus);
    tile.resize(200, 50);
    tile.show();
    QTest::keyClick(&tile, Qt::Key_Space);
    QTest::keyClick(&tile, Qt::Key_Return);
    // Enter on the number pad is a different key from Return, so both are tried. The letter after
    // it must do nothing, which leaves three taps.
    QTest::keyClick(&tile, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(&tile, Qt::Key_A);
    EXPECT_EQ(taps, 3);
    EXPECT_EQ(counter.sounds, 3);
}

TEST(MyListTile, LongPressRunsInsteadOfTheTap)
{
    SoundCounter counter;
    int taps = 0;
    int longPresses = 0;
    MyListTile tile({.title = QStringLiteral("账单"), .onTap = [&] { ++taps; }, .onLongPress = [&] { ++longPresses; }});
    tile.resize(200, 50);
    tile.show();
    QTest::mousePress(&tile, Qt::LeftButton, {}, QPoint(100, 25));
    // The button stays down during the wait, so the long press fires before the release.
    EXPECT_TRUE(processEventsUntil([&] { return longPresses == 1; }));
    QTest::mouseRelease(&tile, Qt::LeftButton, {}, QPoint(100, 25));
    // The release after a long press must not count as a tap too; the one sound belongs to the
    // long press.
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(counter.sounds, 1);

    // A long press alone is a gesture of the row, without a ripple.
    MyListTile holdOnly({.title = QStringLiteral("账单"), .onLongPress = [&] { ++longPresses; }});
    holdOnly.resize(200, 50);
    holdOnly.show();
    EXPECT_EQ(holdOnly.cursor().shape(), Qt::PointingHandCursor);
    QTest::mousePress(&holdOnly, Qt::LeftButton, {}, QPoint(100, 25));
    EXPECT_FALSE(holdOnly.ink()->isPressed());
    // Both rows add to the same counter, so the second long press makes it 2.
    EXPECT_TRUE(processEventsUntil([&] { return longPresses == 2; }));
    QTest::mouseRelease(&holdOnly, Qt::LeftButton, {}, QPoint(100, 25));
}

TEST(MyListTile, PartsLieInTheirOrderWithTheirGaps)
{
    useDarkAppearance(false);
    auto *leading = new SizedWidget(QSize(20, 20));
    auto *trailing = new SizedWidget(QSize(40, 20));
    // The title is too long for the row, so its right end is set by the trailing view and not by
    // the text.
    MyListTile tile({.title = QStringLiteral("一个很长很长很长很长很长很长的标题"),
                     .leading = leading,
                     .icon = AppIcon::backup,
                     .trailing = trailing,
                     .showArrow = true});
    tile.resize(300, 50);
    tile.show();
    // The row has 10 of padding at the side, and parts are centred in its height: (50 − 20) / 2 =
    // 15. The icon follows at 10 + 20 = 30 without a gap.
    EXPECT_EQ(leading->geometry(), QRect(10, 15, 20, 20));
    EXPECT_EQ(tile.iconRect(), QRect(30, 13, 24, 24));
    EXPECT_EQ(tile.titleRect().left(), 30 + 24 + 8);
    EXPECT_EQ(tile.arrowRect(), QRect(300 - 10 - 12, 19, 12, 12));
    // QRect::right() is one less than the true edge, hence the + 1. The arrow starts at 278, so
    // the trailing view ends at 272, begins at 232 and the title ends at 224.
    EXPECT_EQ(trailing->geometry().right() + 1, tile.arrowRect().left() - 6);
    EXPECT_EQ(trailing->width(), 40);
    EXPECT_EQ(tile.titleRect().right() + 1, trailing->x() - 8);
    // The title can be shortened, so the row may become narrower than it would like to be.
    EXPECT_LT(tile.minimumSizeHint().width(), tile.sizeHint().width());

    // With expandTrailing the title keeps its own width and the trailing view
    // takes what is left.
    auto *wide = new SizedWidget(QSize(40, 20));
    MyListTile expanded({.title = QStringLiteral("备注"), .trailing = wide, .expandTrailing = true});
    expanded.resize(300, 50);
    expanded.show();
    EXPECT_LT(expanded.titleRect().width(), 60);
    // The view starts 8 after the title and reaches the padding at 290, well past the 40 of its
    // own hint.
    EXPECT_EQ(wide->x(), expanded.titleRect().right() + 1 + 8);
    EXPECT_EQ(wide->geometry().right() + 1, 300 - 10);
}

} // namespace
