#pragma once

#include <QColor>
#include <QMargins>

#include <optional>

// The look of a desktop button: fill per state, text colour, inner spacing
// and shape. A state without its own fill falls to the next one (pressed to
// hovered to rest).
struct ZyButtonStyle
{
    QColor restFill;
    std::optional<QColor> hoveredFill;
    std::optional<QColor> pressedFill;
    // Only styles that test pressed before hovered use the pressed fill.
    bool testsPressed = false;
    std::optional<QColor> text; // none: the component set's default
    QMargins padding;
    enum class Shape { rounded, stadium, circle } shape = Shape::rounded;
    int radius = 4;

    QColor fillFor(bool hovered, bool pressed) const;
};

// The shared desktop button styles; each call returns a new style for the
// appearance in effect.
class AppButtonStyle
{
public:
    static AppButtonStyle &instance();

    // The default style of desktop buttons.
    static ZyButtonStyle buttonStyle();

    ZyButtonStyle common() const;
    ZyButtonStyle commonBackground(std::optional<QColor> color = std::nullopt) const;
    ZyButtonStyle primary() const;
    ZyButtonStyle blackWhite() const;
    ZyButtonStyle primaryBackground(std::optional<QColor> color = std::nullopt,
                                    std::optional<QColor> foregroundColor = std::nullopt) const;

private:
    AppButtonStyle() = default;
};
