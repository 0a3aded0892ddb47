/*
 * Compares the reported displays with those Qt knows, then looks screens up by role and by
 * position.
 */
#include "platform/screen_info.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

TEST(ScreenInfoTest, DescribesTheAttachedDisplays)
{
    QtScreenInfo info;
    const QList<ScreenDetails> screens = info.screens();
    // These stop the test on failure, as the checks below need at least one screen.
    ASSERT_EQ(screens.size(), QGuiApplication::screens().size());
    ASSERT_FALSE(screens.isEmpty());

    const auto primary = info.primaryScreen();
    ASSERT_TRUE(primary);
    EXPECT_TRUE(primary->isPrimary);
    EXPECT_EQ(std::count_if(screens.begin(), screens.end(), [](const ScreenDetails &s) { return s.isPrimary; }), 1);
    EXPECT_EQ(primary->name, QGuiApplication::primaryScreen()->name());
    EXPECT_GT(primary->devicePixelRatio, 0.0);
    EXPECT_FALSE(primary->visibleArea.isEmpty());
    // The visible area may be smaller than the screen, for instance beside a panel, but never
    // reaches outside it.
    EXPECT_TRUE(primary->geometry.contains(primary->visibleArea));

    const auto atCentre = info.screenAt(primary->geometry.center());
    ASSERT_TRUE(atCentre);
    EXPECT_EQ(atCentre->name, primary->name);
    // A point outside every display gives no value, not the nearest screen.
    EXPECT_FALSE(info.screenAt(QPoint(-100000, -100000)));
}
