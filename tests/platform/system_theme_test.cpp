/*
 * Sets application palettes and expects QtSystemTheme to answer from them, with the highlight as
 * accent colour.
 */
#include "platform/system_theme.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

class SystemThemeTest : public ::testing::Test
{
protected:
    // The palette belongs to the whole application, so it is put back for the tests that follow.
    void SetUp() override { original_ = QGuiApplication::palette(); }
    void TearDown() override { QGuiApplication::setPalette(original_); }

private:
    QPalette original_;
};

TEST_F(SystemThemeTest, FollowsTheDesktopPalette)
{
    struct Case
    {
        QColor window;
        QColor highlight;
        bool dark;
    };
    const Case cases[] = {
        {QColor(0x20, 0x20, 0x24), QColor(0x35, 0x84, 0xe4), true},
        {QColor(0xf6, 0xf5, 0xf4), QColor(0xe6, 0x61, 0x00), false},
    };
    // One theme serves both cases, so a value remembered from the first palette would fail the
    // second.
    QtSystemTheme theme;
    for (const Case &c : cases) {
        QPalette palette;
        palette.setColor(QPalette::Window, c.window);
        palette.setColor(QPalette::Highlight, c.highlight);
        QGuiApplication::setPalette(palette);

        EXPECT_EQ(theme.accentColor(), c.highlight);
        EXPECT_EQ(theme.isDarkMode(), c.dark);
    }
}

} // namespace
