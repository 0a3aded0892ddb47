// The coloured tab bar: blending of tabs and line, centring, taps and keys.
#include "widgets/colorful_tab_bar.h"

#include "support/test_environment.h"
#include "support/theme_appearance.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QList<TabItem> tabsOf(const QList<QColor> &colours, const QString &text = QStringLiteral("Tab"))
{
    QList<TabItem> tabs;
    for (const QColor &c : colours)
        tabs.append({text, c, Qt::white, Qt::white, Qt::black});
    return tabs;
}

void expectColour(const QColor &actual, const QColor &expected, const char *what)
{
    EXPECT_NEAR(actual.redF(), expected.redF(), 0.002) << what;
    EXPECT_NEAR(actual.greenF(), expected.greenF(), 0.002) << what;
    EXPECT_NEAR(actual.blueF(), expected.blueF(), 0.002) << what;
}

TEST(ColorfulTabBarTest, LineColourAtFractionalPositions)
{
    const QList<TabItem> tabs = tabsOf({QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 255, 0)});
    const struct
    {
        int index;
        double position;
        QColor expected;
    } cases[] = {
        {1, 1.5, QColor::fromRgbF(0, 0.5, 0.5)},   // halfway from blue to green
        {1, 0.75, QColor::fromRgbF(0.25, 0, 0.75)}, // a quarter back towards red
        {0, -0.4, QColor(255, 0, 0)},               // beyond the first tab
        {2, 2.6, QColor(0, 255, 0)},                // beyond the last
        {1, 1, QColor(0, 0, 255)},
        {0, std::nan(""), QColor(255, 0, 0)},
    };
    for (const auto &c : cases)
        expectColour(ColorfulTabBar::lineColor(tabs, c.index, c.position), c.expected,
                     QByteArray::number(c.position).constData());
}

TEST(ColorfulTabBarTest, WhichTabsBlend)
{
    using Look = ColorfulTabBar::TabLook;
    const auto flat = [](const QList<Look> &looks) {
        QList<std::pair<bool, double>> out;
        for (const Look &l : looks)
            out.append({l.selected, l.t});
        return out;
    };
    // At rest on tab 0: tabs 0 and 1 use live values (neither blended), the
    // rest stay put.
    EXPECT_EQ(flat(ColorfulTabBar::tabLooks(4, 0, 0, 0, 0, false)),
              (QList<std::pair<bool, double>> {{true, 0}, {false, 0}, {false, 0}, {false, 0}}));
    // A drag halfway from 1 to 2.
    EXPECT_EQ(flat(ColorfulTabBar::tabLooks(4, 1, 1, 1, 1.5, false)),
              (QList<std::pair<bool, double>> {{false, 0}, {true, 0.5}, {false, 0.5}, {false, 0}}));
    // A tap on tab 3 from tab 0, a third of the way: only 0 and 3 blend.
    EXPECT_EQ(flat(ColorfulTabBar::tabLooks(4, 3, 3, 0, 1, true)),
              (QList<std::pair<bool, double>> {{false, 2.0 / 3}, {false, 0}, {false, 0}, {true, 2.0 / 3}}));
    EXPECT_TRUE(ColorfulTabBar::tabLooks(0, 0, 0, 0, 0, false).isEmpty());
}

TEST(ColorfulTabBarTest, CentringAndFollowingADrag)
{
    // Four tabs of 100 in a bar of 150.
    const QList<double> offsets {0, 100, 200, 300, 400};
    const double maxScroll = 250;
    EXPECT_DOUBLE_EQ(ColorfulTabBar::centeredOffset(offsets, 0, 150, maxScroll), 0);
    EXPECT_DOUBLE_EQ(ColorfulTabBar::centeredOffset(offsets, 1, 150, maxScroll), 75);
    EXPECT_DOUBLE_EQ(ColorfulTabBar::centeredOffset(offsets, 2, 150, maxScroll), 175);
    EXPECT_DOUBLE_EQ(ColorfulTabBar::centeredOffset(offsets, 3, 150, maxScroll), 250);
    EXPECT_DOUBLE_EQ(ColorfulTabBar::centeredOffset(offsets, 1, 150, maxScroll, true, 400), 175);
    // Halfway from 1 to 2, and a quarter back from 2 towards 1.
    EXPECT_DOUBLE_EQ(ColorfulTabBar::followOffset(offsets, 1, 1.5, 150, maxScroll), 125);
    EXPECT_DOUBLE_EQ(ColorfulTabBar::followOffset(offsets, 2, 1.75, 150, maxScroll), 150);
    EXPECT_DOUBLE_EQ(ColorfulTabBar::followOffset(offsets, 0, -0.5, 150, maxScroll), 0);
    // Tabs that fit never scroll.
    EXPECT_DOUBLE_EQ(ColorfulTabBar::centeredOffset({0, 50, 100}, 1, 300, 0), 0);
}

TEST(ColorfulTabBarTest, TapsKeysAndTheStripFollow)
{
    TabController controller(5);
    ColorfulTabBar bar(&controller, tabsOf({Qt::red, Qt::blue, Qt::green, Qt::cyan, Qt::magenta},
                                           QStringLiteral("A long tab title")));
    bar.resize(200, 50);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    ASSERT_EQ(bar.tabOffsets().size(), 6);
    EXPECT_GT(bar.tabOffsets().last(), 200);
    EXPECT_EQ(bar.scrollOffset(), 0);

    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(1).center().toPoint());
    EXPECT_EQ(controller.index(), 1);
    EXPECT_EQ(controller.previousIndex(), 0);
    EXPECT_TRUE(controller.indexIsChanging());
    QTRY_VERIFY_WITH_TIMEOUT(!controller.indexIsChanging(), 10000);
    EXPECT_EQ(controller.position(), 1);

    bar.setFocus();
    QTest::keyClick(&bar, Qt::Key_Right);
    EXPECT_EQ(controller.index(), 2);
    QTest::keyClick(&bar, Qt::Key_Left);
    EXPECT_EQ(controller.index(), 1);
    controller.setIndex(1);

    // A drag moves the strip without animation, halfway between centres.
    controller.setDragPosition(1.5);
    const double expected = ColorfulTabBar::followOffset(bar.tabOffsets(), controller.index(), 1.5, bar.width(),
                                                         bar.tabOffsets().last() - bar.width());
    EXPECT_DOUBLE_EQ(bar.scrollOffset(), expected);
    EXPECT_EQ(bar.currentIndex(), controller.index());
}

// Mid-swipe the surface is a mix of the two looks. The text is the colour
// of the nearer look, or the other one where the nearer one falls below a
// contrast of 3 and the other reads better; never a blend of the two that
// fades into a pale mix.
TEST(ColorfulTabBarTest, TextReadsOnTheBlendedSurface)
{
    const QColor blue(0xFF42A5F5);
    const QColor red(0xFFEF5350);
    const QColor paleGrey(0xFFF2F2F2);
    const QColor darkButton(0xFF1C1C1E);
    const QColor greyText(0xFF666666);
    const QColor dimWhite = QColor::fromRgba(0x8AFFFFFF);
    const struct
    {
        QColor selected;
        QColor unselected;
        QColor selectedText;
        QColor unselectedText;
        double t;
        QColor expected;
    } cases[] = {
        // At rest on blue white is kept: grey would read no better.
        {blue, paleGrey, Qt::white, greyText, 0, Qt::white},
        // Still nearer the blue look, but white no longer reads on the mix.
        {blue, paleGrey, Qt::white, greyText, 0.4, greyText},
        {blue, paleGrey, Qt::white, greyText, 0.5, greyText},
        {blue, paleGrey, Qt::white, greyText, 0.9, greyText},
        // Dark: the dim text reads on a deep red mix and on its own surface.
        {red, darkButton, Qt::white, dimWhite, 0.2, Qt::white},
        {red, darkButton, Qt::white, dimWhite, 0.5, dimWhite},
        {red, darkButton, Qt::white, dimWhite, 1, dimWhite},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.t);
        const QColor surface = ColorfulTabBar::blend(c.selected, c.unselected, c.t);
        const QColor chosen = c.t < 0.5 ? ColorfulTabBar::readableText(surface, c.selectedText, c.unselectedText)
                                        : ColorfulTabBar::readableText(surface, c.unselectedText, c.selectedText);
        EXPECT_EQ(chosen.rgba(), c.expected.rgba());
        const QColor other = chosen == c.selectedText ? c.unselectedText : c.selectedText;
        EXPECT_TRUE(ColorfulTabBar::contrastRatio(chosen, surface) >= ColorfulTabBar::kMinContrast
                    || ColorfulTabBar::contrastRatio(chosen, surface) >= ColorfulTabBar::contrastRatio(other, surface));
    }
    EXPECT_NEAR(ColorfulTabBar::contrastRatio(Qt::black, Qt::white), 21, 0.01);
    EXPECT_NEAR(ColorfulTabBar::contrastRatio(Qt::white, Qt::white), 1, 0.01);
    EXPECT_NEAR(ColorfulTabBar::contrastRatio(QColor::fromRgba(0x00000000), Qt::white), 1, 0.01)
        << "a clear text is the surface itself";
}

// Unset colours follow the appearance: in dark the unselected tabs are no
// brighter than the page's dark buttons and their text is light.
TEST(ColorfulTabBarTest, UnsetColoursFollowTheAppearance)
{
    TabController controller(2);
    ColorfulTabBar bar(&controller, {{QStringLiteral("A"), QColor(0xFFFFEB3B), {}, {}, {}},
                                     {QStringLiteral("B"), QColor(0xFF3F51B5), {}, {}, {}}});
    const auto lightness = [](const QColor &c) { return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF(); };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        useDarkAppearance(dark);
        const TabItem yellow = bar.resolvedTab(0);
        const TabItem indigo = bar.resolvedTab(1);
        EXPECT_EQ(dark, lightness(yellow.unselectedColor) < 0.2) << yellow.unselectedColor.name().toStdString();
        EXPECT_EQ(dark, lightness(yellow.unselectedTextColor) > 0.5);
        EXPECT_EQ(yellow.selectedTextColor, QColor(Qt::black)) << "black reads on yellow";
        EXPECT_EQ(indigo.selectedTextColor, QColor(Qt::white)) << "white reads on indigo";
    }
}

TEST(ColorfulTabBarTest, NoTabsIsAnEmptyStrip)
{
    TabController controller(0);
    ColorfulTabBar bar(&controller, {});
    EXPECT_EQ(bar.minimumSizeHint().height(), ColorfulTabBar::kContentHeight);
    EXPECT_TRUE(bar.tabLooks().isEmpty());
    QTest::mouseClick(&bar, Qt::LeftButton);
    EXPECT_EQ(controller.index(), 0);
}

} // namespace
