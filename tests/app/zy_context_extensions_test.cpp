/*
 * Checks that widget colours follow an appearance forced on an enclosing widget, while
 * application-wide colours follow the theme alone. Each test first installs its own inputs
 * provider in the AppTheme singleton, then reads the colours that come out of it.
 */
#include "app/zy_context_extensions.h"

#include "app/app_theme.h"
#include "common/color_ext.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace ZyContextExtensions;

TEST(ZyContextExtensionsTest, PlaceColoursFollowTheNearestForcedAppearance)
{
    AppTheme::instance().setInputsProvider([] {
        ThemeInputs inputs;
        inputs.appearance = ThemeInputs::Appearance::light;
        return inputs;
    });
    AppTheme::instance().refreshThemeForAppSettingMode();
    QWidget card;
    QWidget label(&card);
    EXPECT_EQ(color87(&label).alpha(), 221);
    EXPECT_EQ(color12(&label), QColor(236, 236, 236));
    EXPECT_FALSE(switchTrackColor(&label).has_value());
    EXPECT_EQ(ColorExt::argb(backgroundColor()), 0xFFFFFFFFu);

    // Forced on the card but read through its child label. White at 87 percent has alpha 0.87 *
    // 255 = 221.85, rounded to 222.
    setPlaceDark(&card, true);
    EXPECT_EQ(color87(&label), QColor(255, 255, 255, 222));
    EXPECT_EQ(color99(&label).alpha(), 252);
    EXPECT_EQ(switchTrackColor(&label), QColor(255, 255, 255, 138));
    // Application-wide colours ignore the place.
    EXPECT_EQ(ColorExt::argb(backgroundColor()), 0xFFFFFFFFu);

    // nullopt lifts the forced value, so the label returns to the light theme's 221.
    setPlaceDark(&card, std::nullopt);
    EXPECT_EQ(color87(&label).alpha(), 221);
}

TEST(ZyContextExtensionsTest, ForegroundIsTheReadableTint)
{
    AppTheme::instance().setInputsProvider([] {
        ThemeInputs inputs;
        inputs.tint = QColor::fromRgba(0xFFFFFFFF);
        return inputs;
    });
    AppTheme::instance().clearTintColorOverride();
    // White is darkened to lightness 0.7: 0.7 * 255 = 178.5, rounded to 179, which is 0xB3.
    EXPECT_EQ(ColorExt::argb(foregroundColor(nullptr)), 0xFFB3B3B3u);
    EXPECT_EQ(blackOrWhiteOnTintColor(nullptr), QColor(0, 0, 0));
    EXPECT_EQ(blackOrWhiteOnForegroundColor(nullptr), QColor(255, 255, 255));
}
