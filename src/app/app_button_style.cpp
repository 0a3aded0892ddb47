/*
 * Builds the fills, text colours, spacing and shapes of the desktop buttons from the installed
 * theme. Each factory method fills a fresh ZyButtonStyle, choosing or stepping its colours by the
 * dark flag, and fillFor() later picks the fill for a button's state. The colours are computed at
 * the moment of the call, so a style kept across a change of appearance holds the old ones and has
 * to be fetched again.
 */
#include "app/app_button_style.h"

#include "app/app_theme.h"
#include "common/color_ext.h"

namespace {

bool isDark()
{
    return AppTheme::instance().installed().dark;
}

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

// Hovered and pressed fills are the rest colour a little lighter in the dark
// and a little darker in the light appearance.
QColor stepped(const QColor &color, double darkDelta, double lightDelta)
{
    // Both deltas are passed at each call and one is used: the first in the dark, the second in
    // the light appearance.
    return ColorExt::adjustColorLightness(color, isDark() ? darkDelta : lightDelta);
}

} // namespace

QColor ZyButtonStyle::fillFor(bool hovered, bool pressed) const
{
    // Pressed counts only while the pointer is still over the button; a press dragged off it shows
    // the rest fill. A style with testsPressed false shows its hovered fill during a press, even
    // if it has a pressed one.
    if (testsPressed && pressed && hovered)
        return pressedFill.value_or(hoveredFill.value_or(restFill));
    if (hovered)
        return hoveredFill.value_or(restFill);
    return restFill;
}

AppButtonStyle &AppButtonStyle::instance()
{
    static AppButtonStyle style;
    return style;
}

ZyButtonStyle AppButtonStyle::buttonStyle()
{
    ZyButtonStyle style;
    // The literals are 0xAARRGGBB, so this is fully transparent and the button shows no fill in
    // any state.
    style.restFill = QColor::fromRgba(0x00000000);
    style.hoveredFill = style.restFill;
    style.pressedFill = style.restFill;
    style.padding = QMargins(15, 8, 15, 8);
    style.radius = 4;
    return style;
}

ZyButtonStyle AppButtonStyle::common() const
{
    ZyButtonStyle style;
    style.restFill = QColor::fromRgba(0x00000000);
    style.hoveredFill
        = isDark() ? stepped(QColor::fromRgba(0x0BFFFFFF), 0.1, 0) : stepped(QColor::fromRgba(0x05000000), 0, -0.01);
    style.text = AppTheme::instance().installed().largeBodyText;
    style.padding = QMargins(8, 4, 8, 4);
    style.radius = 5;
    return style;
}

ZyButtonStyle AppButtonStyle::commonBackground(std::optional<QColor> color) const
{
    ZyButtonStyle style;
    const QColor hovered
        = isDark() ? stepped(QColor::fromRgba(0x0BFFFFFF), 0.1, 0) : stepped(QColor::fromRgba(0x0F000000), 0, -0.01);
    // Three cases: a colour with any alpha fills rest and hover alike, a fully transparent one is
    // kept at rest but still gets the hover fill, and no colour gives the faint default plus the
    // hover fill.
    if (color && color->alpha() > 0) {
        // A visible colour of the caller's stays in every state.
        style.restFill = *color;
        style.hoveredFill = *color;
    } else {
        style.restFill = color ? *color : QColor::fromRgba(0x08000000);
        style.hoveredFill = hovered;
    }
    style.text = AppTheme::instance().installed().largeBodyText;
    style.padding = QMargins(20, 8, 20, 8);
    style.radius = 5;
    return style;
}

ZyButtonStyle AppButtonStyle::primary() const
{
    const QColor foreground = AppTheme::instance().readableTint();
    ZyButtonStyle style;
    style.testsPressed = true;
    // Alphas are out of 255: the tint covers about 11 % at rest, and starts from 13 % hovered and
    // 22 % pressed before its lightness is stepped.
    style.restFill = withAlpha(foreground, 28);
    style.hoveredFill = stepped(withAlpha(foreground, 33), 0.1, -0.01);
    style.pressedFill = stepped(withAlpha(foreground, 55), 0.2, -0.025);
    style.text = isDark() ? QColor::fromRgba(0xFFFFFFFF) : foreground;
    style.padding = QMargins(15, 8, 15, 8);
    style.radius = 6;
    return style;
}

ZyButtonStyle AppButtonStyle::blackWhite() const
{
    ZyButtonStyle style;
    style.testsPressed = true;
    // Fill and text swap together, so the text always contrasts with the fill: white on black in
    // the dark, black on white in the light.
    style.restFill = isDark() ? QColor::fromRgba(0xFF000000) : QColor::fromRgba(0xFFFFFFFF);
    style.hoveredFill = stepped(style.restFill, 0.1, -0.01);
    style.pressedFill = stepped(style.restFill, 0.2, -0.05);
    style.text = isDark() ? QColor::fromRgba(0xFFFFFFFF) : QColor::fromRgba(0xFF000000);
    style.padding = QMargins(20, 8, 20, 8);
    style.radius = 6;
    return style;
}

ZyButtonStyle AppButtonStyle::primaryBackground(std::optional<QColor> color,
                                                std::optional<QColor> foregroundColor) const
{
    ZyButtonStyle style;
    // A given colour is used as it is, even a transparent one, unlike in commonBackground(). No
    // pressed fill is set, so a press keeps the hovered look.
    style.restFill = color.value_or(AppTheme::instance().installed().schemePrimary);
    style.hoveredFill = stepped(style.restFill, 0.1, -0.01);
    style.text = foregroundColor.value_or(QColor::fromRgba(0xFFFFFFFF));
    style.padding = QMargins(50, 8, 50, 8);
    style.shape = ZyButtonStyle::Shape::stadium;
    return style;
}
