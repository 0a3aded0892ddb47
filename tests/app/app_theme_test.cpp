/*
 * Checks the colours, fonts and button fills that AppTheme and AppButtonStyle derive from a set of
 * ThemeInputs. Each test installs inputs through use(), which makes the theme recompute, and then
 * compares the results as packed colour numbers. AppTheme is a singleton shared by the tests, so
 * anything set on it directly, such as the system's dark mode or the preview fonts, has to be put
 * back by the test that changed it.
 */
#include "app/app_button_style.h"
#include "app/app_theme.h"

#include "common/color_ext.h"
#include "core/managers/font_manager.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Packs a colour as 0xAARRGGBB, so expectations can be written as plain hex numbers and alpha is
// compared together with the channels.
quint32 argb(const QColor &color)
{
    return ColorExt::argb(color);
}

class AppThemeTest : public ::testing::Test
{
protected:
    // The provider reads inputs_ through the fixture, so inputs_ is assigned first. The override
    // is cleared because one left by an earlier test would hide the tint given here, and the
    // refresh comes last so that it sees both changes.
    void use(ThemeInputs inputs)
    {
        inputs_ = inputs;
        AppTheme::instance().setInputsProvider([this] { return inputs_; });
        AppTheme::instance().clearTintColorOverride();
        AppTheme::instance().refreshThemeForAppSettingMode();
    }
    // The theme outlives the fixture: a provider left reading `inputs_`
    // would read a destroyed test the next time anything paints.
    void TearDown() override { AppTheme::instance().setInputsProvider({}); }
    ThemeInputs inputs_;
};

} // namespace

TEST_F(AppThemeTest, ReadableTintDarkensOnlyVeryLightTints)
{
    use({QColor::fromRgba(0xFFFFFFFF), ThemeInputs::Appearance::light, true, {}, {}});
    // Pure white is darkened to 0xB3 per channel, about 70 percent. The cursor below uses this
    // readable tint, while the scheme's primary colour keeps the tint as chosen.
    EXPECT_EQ(argb(AppTheme::instance().readableTint()), 0xFFB3B3B3u);
    const StandardThemeData light = AppTheme::instance().buildMaterialLightTheme();
    EXPECT_EQ(argb(light.schemePrimary), 0xFFFFFFFFu);
    EXPECT_EQ(argb(light.cursor), 0xFFB3B3B3u);
    // 0x59 is 89 of 255, an alpha of about 35 percent.
    EXPECT_EQ(ColorExt::safeAlpha(light.selection), 0x59);
    EXPECT_EQ(argb(light.schemeSecondary), 0xB3FFFFFFu);

    // Default inputs give the amber 0xFFFFA000, which is dark enough to pass through unchanged.
    use({});
    EXPECT_EQ(argb(AppTheme::instance().readableTint()), 0xFFFFA000u);
    EXPECT_EQ(argb(AppTheme::instance().tintColor()), 0xFFFFA000u);
}

TEST_F(AppThemeTest, AppearanceFollowsTheSettingOrTheSystem)
{
    AppTheme &theme = AppTheme::instance();
    theme.setSystemDark(true);
    use({QColor::fromRgba(0xFFFFA000), ThemeInputs::Appearance::system, true, {}, {}});
    EXPECT_TRUE(theme.isAppAppearanceDark());
    EXPECT_TRUE(theme.installed().dark);
    EXPECT_EQ(argb(theme.installed().pageBackground), 0xFF000000u);
    EXPECT_TRUE(theme.desktopThemeData().dark);
    EXPECT_EQ(argb(theme.desktopThemeData().infoBarFill), 0xFF000000u);

    // The system is still dark at this point, so a light result shows that an explicit setting
    // wins over it.
    use({QColor::fromRgba(0xFFFFA000), ThemeInputs::Appearance::light, true, {}, {}});
    EXPECT_FALSE(theme.isAppAppearanceDark());
    EXPECT_EQ(argb(theme.installed().pageBackground), 0xFFF6F6F6u);
    EXPECT_EQ(argb(theme.desktopThemeData().color(QStringLiteral("textPrimary"))), 0xE4000000u);
    // Put back because the theme outlives this test and later ones may follow the system.
    theme.setSystemDark(false);
}

TEST_F(AppThemeTest, ChangingToTheSameOverrideInstallsNothing)
{
    use({});
    AppTheme &theme = AppTheme::instance();
    // Attached after use({}), so only signals from the two calls below are counted. The second
    // call asks for the colour already in force and must not emit.
    QSignalSpy installs(&theme, &AppTheme::themeChanged);
    theme.changeThemeColor(QColor::fromRgba(0xFF2196F3));
    theme.changeThemeColor(QColor::fromRgba(0xFF2196F3));
    EXPECT_EQ(installs.count(), 1);
    EXPECT_EQ(argb(theme.tintColor()), 0xFF2196F3u);
    EXPECT_EQ(argb(theme.installed().schemePrimary), 0xFF2196F3u);
}

TEST_F(AppThemeTest, NumberFontFamily)
{
    AppTheme &theme = AppTheme::instance();
    // The shipped number font, under the family inside its file.
    const QString builtIn = FontManager::instance().registeredFamily(QStringLiteral("num"));
    EXPECT_EQ(builtIn, QStringLiteral("Quicksand"));
    // A family in the fourth input alone does not change the number font; with the fifth input
    // empty, the built-in one is used.
    use({QColor::fromRgba(0xFFFFA000), ThemeInputs::Appearance::light, true, QStringLiteral("UI"), {}});
    EXPECT_EQ(theme.numberStyleFamily(), builtIn);
    use({QColor::fromRgba(0xFFFFA000), ThemeInputs::Appearance::light, true, {}, QStringLiteral("Digits")});
    EXPECT_EQ(theme.numberStyleFamily(), QStringLiteral("Digits"));
    // With the third input false the result is empty even though a family is named.
    use({QColor::fromRgba(0xFFFFA000), ThemeInputs::Appearance::light, false, {}, QStringLiteral("Digits")});
    EXPECT_EQ(theme.numberStyleFamily(), QString());
    // The preview values outrank the inputs: the third input is still false and Digits still
    // named, yet the built-in font comes back, because an empty preview family stands for the
    // built-in one.
    theme.previewNumFont = true;
    theme.previewNumberFontFamily = QString();
    EXPECT_EQ(theme.numberStyleFamily(), builtIn);
    // Both are optionals on the shared theme; left set, they would override the inputs of later
    // tests.
    theme.previewNumFont.reset();
    theme.previewNumberFontFamily.reset();
}

TEST_F(AppThemeTest, ButtonFillsPerAppearanceAndState)
{
    AppTheme::instance().setSystemDark(false);
    const AppButtonStyle &styles = AppButtonStyle::instance();
    struct Case
    {
        ThemeInputs::Appearance appearance;
        quint32 rest, hovered, pressed, text;
    };
    const Case cases[] = {
        {ThemeInputs::Appearance::dark, 0xFF000000, 0xFF1A1A1A, 0xFF333333, 0xFFFFFFFF},
        {ThemeInputs::Appearance::light, 0xFFFFFFFF, 0xFFFCFCFC, 0xFFF2F2F2, 0xFF000000},
    };
    // fillFor() takes hovered, then pressed. A pressed button is under the pointer, so the pressed
    // case passes true for both.
    for (const Case &c : cases) {
        use({QColor::fromRgba(0xFFFFA000), c.appearance, true, {}, {}});
        const ZyButtonStyle style = styles.blackWhite();
        EXPECT_EQ(argb(style.fillFor(false, false)), c.rest);
        EXPECT_EQ(argb(style.fillFor(true, false)), c.hovered);
        EXPECT_EQ(argb(style.fillFor(true, true)), c.pressed);
        EXPECT_EQ(argb(*style.text), c.text);
    }

    use({QColor::fromRgba(0xFF2196F3), ThemeInputs::Appearance::light, true, {}, {}});
    const ZyButtonStyle primary = styles.primary();
    // The primary fill is the tint at alpha 0x1C, 28 of 255 or about 11 percent, while the text
    // has the full tint.
    EXPECT_EQ(argb(primary.fillFor(false, false)), 0x1C2196F3u);
    EXPECT_EQ(argb(*primary.text), 0xFF2196F3u);

    const ZyButtonStyle clear = styles.commonBackground(QColor::fromRgba(0x00FFFFFF));
    EXPECT_EQ(argb(clear.fillFor(false, false)), 0x00FFFFFFu);
    // A fully transparent background has nothing of its own to show on hover, so it turns to black
    // at alpha 0x0F, about 6 percent. The half-transparent red below keeps its fill in both
    // states.
    EXPECT_EQ(argb(clear.fillFor(true, false)), 0x0F000000u);
    const ZyButtonStyle red = styles.commonBackground(QColor::fromRgba(0x80FF0000));
    for (const bool hovered : {false, true})
        EXPECT_EQ(argb(red.fillFor(hovered, hovered)), 0x80FF0000u);
    // Styles that test only hover show their hovered fill while pressed.
    EXPECT_EQ(argb(styles.common().fillFor(true, true)), argb(styles.common().fillFor(true, false)));
}
