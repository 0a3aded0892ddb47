/*
 * Pins down the palette table and the lookups that turn a stored palette index and an id into a
 * colour. The stored index comes from the shared profile and the gradient from the current theme
 * colour, so the tests set both, and a PaletteSetting guard puts the profile back and clears the
 * tint override at the end of its scope. Expected gradient colours are worked out separately with
 * lerpToWhite, starting from the accent after ColorExt::darkenColor.
 */
#include "widgets/color_palette.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "common/color_ext.h"

#include <gtest/gtest.h>

namespace {

// Puts a palette index into the profile for the length of a test.
class PaletteSetting
{
public:
    PaletteSetting()
        : saved_(DataCenter::instance().profile().get())
    {
    }
    // Runs even when an ASSERT leaves the test early, so the chosen palette and the tint do not
    // leak into the next test.
    ~PaletteSetting()
    {
        DataCenter::instance().profile().set(saved_);
        AppTheme::instance().clearTintColorOverride();
    }
    void choose(int palette) const
    {
        ProfileBean profile = DataCenter::instance().profile().get();
        profile.app_setting.palette = palette;
        DataCenter::instance().profile().set(profile);
    }

private:
    ProfileBean saved_;
};

QColor lerpToWhite(const QColor &base, double fraction)
{
    const auto channel = [fraction](int value) { return qRound(value + (255 - value) * fraction); };
    return QColor(channel(base.red()), channel(base.green()), channel(base.blue()), channel(base.alpha()));
}

TEST(ColorPalette, TwelveSchemesInTheirFixedOrder)
{
    const QList<ColorPalette> &palettes = ColorPalette::gPalettes();
    // Stops here on a wrong count, since the loop below uses the same index into names.
    ASSERT_EQ(palettes.size(), 12);
    const QStringList names {QStringLiteral("莫兰迪"), QStringLiteral("经典"), QStringLiteral("渐变"), QStringLiteral("马卡龙"),
                             QStringLiteral("深空"),   QStringLiteral("糖果"), QStringLiteral("赛博"), QStringLiteral("森林"),
                             QStringLiteral("极简"),   QStringLiteral("复古"), QStringLiteral("星空"), QStringLiteral("少女心")};
    for (int i = 0; i < palettes.size(); ++i) {
        EXPECT_EQ(palettes[i].name, names[i]);
        EXPECT_EQ(palettes[i].colors.size(), i == 0 ? 17 : i == 2 ? 20 : 10) << i;
        for (const QColor &color : palettes[i].colors)
            EXPECT_EQ(color.alpha(), 255) << i;
    }
    // The amber placeholder of the gradient, and the grey that the
    // minimalist scheme repeats.
    EXPECT_EQ(palettes[2].colors.first(), QColor::fromRgba(0xFFFFA000));
    EXPECT_EQ(palettes[8].colors[9], palettes[8].colors[1]);
}

TEST(ColorPalette, LookupsReduceTheSettingAndTheIdWithANonNegativeModulo)
{
    PaletteSetting setting;
    AppTheme::instance().changeThemeColor(QColor::fromRgba(0xFF2196F3));
    const QColor accent = ColorExt::darkenColor(QColor::fromRgba(0xFF2196F3));
    // Ids wrap by the length of the list in use, and a negative one counts from the end. With 17
    // colours, -1 gives 16 and 17 gives 0; with ten, -11 gives 9. Under the gradient the two
    // lookups wrap differently: id 20 is 20 - 17 = 3 for the fixed colour but 20 % 5 = 0 for the
    // slice. The palette index wraps by 12, so -1 is the last scheme.
    const struct
    {
        int palette;
        qint64 id;
        int count;
        QColor staticColor;
        QColor sliceColor;
        QString paletteName;
    } cases[] = {
        {0, -1, 5, QColor::fromRgba(0xFFC9EBD7), QColor::fromRgba(0xFFC9EBD7), QStringLiteral("莫兰迪")},
        {0, 17, 5, QColor::fromRgba(0xFFF7AE97), QColor::fromRgba(0xFFF7AE97), QStringLiteral("莫兰迪")},
        {1, -11, 5, QColor::fromRgba(0xFF5B8FF9), QColor::fromRgba(0xFF5B8FF9), QStringLiteral("经典")},
        // The gradient: fixed colours come from the first scheme, slice
        // colours from a gradient of as many steps as the chart has slices.
        {2, 20, 5, QColor::fromRgba(0xFFA7D3FB), accent, QStringLiteral("渐变")},
        {2, 3, 5, QColor::fromRgba(0xFFA7D3FB), lerpToWhite(accent, 0.6), QStringLiteral("渐变")},
        {2, -1, 5, QColor::fromRgba(0xFFC9EBD7), lerpToWhite(accent, 0.8), QStringLiteral("渐变")},
        // 13 reduces to the classic scheme; 14 reduces to the amber
        // placeholder itself, since the test for 2 looks at the stored value.
        {13, 1, 5, QColor::fromRgba(0xFF91CC75), QColor::fromRgba(0xFF91CC75), QStringLiteral("经典")},
        {14, 0, 5, QColor::fromRgba(0xFFFFA000), QColor::fromRgba(0xFFFFA000), QStringLiteral("渐变")},
        {-1, 0, 5, QColor::fromRgba(0xFFFF77A9), QColor::fromRgba(0xFFFF77A9), QStringLiteral("少女心")},
        {8, 9, 12, QColor::fromRgba(0xFF546E7A), QColor::fromRgba(0xFF546E7A), QStringLiteral("极简")},
    };
    for (const auto &c : cases) {
        setting.choose(c.palette);
        EXPECT_EQ(ColorPalette::staticColorWithId(c.id), c.staticColor) << c.palette << " id " << c.id;
        EXPECT_EQ(ColorPalette::colorWithId(c.id, c.count), c.sliceColor) << c.palette << " id " << c.id;
        EXPECT_EQ(ColorPalette::getPalette(c.count).name, c.paletteName) << c.palette;
    }
    setting.choose(14);
    EXPECT_EQ(ColorPalette::getPalette(5).colors.size(), 20) << "the placeholder, not a five-step gradient";
    setting.choose(2);
    EXPECT_EQ(ColorPalette::getPalette(7).colors.size(), 7);
}

TEST(ColorPalette, GradientRunsFromTheDarkenedAccentTowardWhite)
{
    PaletteSetting setting;
    // A light tint is darkened to lightness 0.7 first.
    const QColor light = QColor::fromRgba(0xFFFFE0B2);
    AppTheme::instance().changeThemeColor(light);
    const QColor base = ColorExt::darkenColor(light);
    // Without this the test could not tell a gradient that starts at the darkened accent from one
    // that starts at the raw tint.
    ASSERT_NE(ColorExt::argb(base), ColorExt::argb(light));
    // The fractions run evenly from 0 to 0.8, so the last shade stops short of white: with five
    // steps they are 0.2 apart, with two just 0 and 0.8. A single step is the base alone.
    const struct
    {
        int count;
        QList<QColor> expected;
    } cases[] = {
        {0, {}},
        {1, {base}},
        {2, {base, lerpToWhite(base, 0.8)}},
        {5, {base, lerpToWhite(base, 0.2), lerpToWhite(base, 0.4), lerpToWhite(base, 0.6), lerpToWhite(base, 0.8)}},
    };
    for (const auto &c : cases) {
        const ColorPalette gradient = ColorPalette::gradientPalette(c.count);
        EXPECT_EQ(gradient.name, QStringLiteral("渐变"));
        EXPECT_EQ(gradient.colors, c.expected) << c.count;
    }
    const ColorPalette ten = ColorPalette::gradientPalette(10);
    ASSERT_EQ(ten.colors.size(), 10);
    EXPECT_EQ(ten.colors.first(), base);
    EXPECT_EQ(ten.colors.last(), lerpToWhite(base, 0.8));
    EXPECT_EQ(ten.colors.last().alpha(), 255);

    // A chart that asks the gradient for no colours still gets one.
    setting.choose(2);
    // gradientPalette(0) is empty, so wrapping the id by that length would divide by zero.
    EXPECT_TRUE(ColorPalette::colorWithId(4, 0).isValid());
}

} // namespace
