/*
 * Checks the colour arithmetic on ARGB values: opacity, lightness, and the choice of black or
 * white for contrast. Results are compared as whole 32-bit numbers where possible, so an unwanted
 * change of alpha shows up as well.
 */
#include "common/color_ext.h"

#include <gtest/gtest.h>

using namespace ColorExt;

TEST(ColorExtTest, OpacityIsClampedAndRoundedHalfAwayFromZero)
{
    const QColor tint = fromArgb(0xFFFFA000);
    EXPECT_EQ(argb(withSafeOpacity(tint, 1.5)), 0xFFFFA000u);
    EXPECT_EQ(argb(withSafeOpacity(tint, -0.2)), 0x00FFA000u);
    // 0.5 * 255 = 127.5 rounds to 128 and 0.7 * 255 = 178.5 to 179 (0xB3), while 0.35 * 255 =
    // 89.25 goes down to 89 (0x59).
    EXPECT_EQ(safeAlpha(withSafeOpacity(tint, 0.5)), 128);
    EXPECT_EQ(safeAlpha(withSafeOpacity(tint, 0.7)), 0xB3);
    EXPECT_EQ(safeAlpha(withSafeOpacity(tint, 0.35)), 0x59);
}

TEST(ColorExtTest, LightnessOperations)
{
    struct Case
    {
        quint32 input;
        quint32 darkened;
    };
    // Only a lightness above 0.8 is brought down to 0.7. For the pale blue, (255 + 224) / 510 is
    // about 0.94; at full saturation, lightness 0.7 puts the lowest channel at 0.4 * 255 = 102, or
    // 0x66.
    const Case cases[] = {
        {0xFFFFFFFF, 0xFFB3B3B3}, // white becomes the grey of lightness 0.7
        {0xFFFFA000, 0xFFFFA000}, // the default tint (lightness 0.5) stays
        {0xFFCCCCCC, 0xFFCCCCCC}, // lightness exactly 0.8 stays
        {0x80E0F0FF, 0x8066B5FF}, // a pale blue darkens and keeps its alpha
    };
    for (const Case &c : cases)
        EXPECT_EQ(argb(darkenColor(fromArgb(c.input))), c.darkened) << std::hex << c.input;

    // 0.8 + 0.5 is clamped to 1, giving white with the alpha untouched.
    EXPECT_EQ(argb(adjustColorLightness(fromArgb(0x7FCCCCCC), 0.5)), 0x7FFFFFFFu);
    EXPECT_EQ(argb(adjustColorLightness(fromArgb(0xFF000000), 0.1)), 0xFF1A1A1Au);
    EXPECT_EQ(argb(adjustColorLightness(fromArgb(0xFF000000), 0.2)), 0xFF333333u);
    EXPECT_EQ(argb(adjustColorLightness(fromArgb(0xFFFFFFFF), -0.01)), 0xFFFCFCFCu);
    EXPECT_EQ(argb(adjustColorLightness(fromArgb(0xFFFFFFFF), -0.05)), 0xFFF2F2F2u);
    EXPECT_NEAR(lightness(fromArgb(0xFF2196F3)), 0.541, 0.001);
}

TEST(ColorExtTest, BlackOrWhiteFollowsTheThreshold)
{
    EXPECT_EQ(blackOrWhiteOnColor(Qt::white), QColor(Qt::black));
    // (255 + 204) / 510 is exactly 0.9.
    EXPECT_EQ(blackOrWhiteOnColor(fromArgb(0xFFFFE6CC)), QColor(Qt::white));
    // Lightness 0.6 lies above the threshold passed here, so the answer is black.
    EXPECT_EQ(blackOrWhiteOnColor(withLightness(fromArgb(0xFF808080), 0.6), 0.5), QColor(Qt::black));
}
