// The coloured tab bar: blending of tabs and line, centring, taps and keys.
#include "widgets/colorful_tab_bar.h"

#include "support/test_environment.h"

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
