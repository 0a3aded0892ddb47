#pragma once

#include "widgets/box_shadow.h"
#include "widgets/corner_radii.h"
#include "widgets/zy_tap_surface.h"

#include <QEasingCurve>
#include <QGradient>
#include <QTransform>

#include <functional>
#include <optional>

class QVariantAnimation;

// The interaction states a raised button resolves its look by.
enum class ButtonState : unsigned {
    pressed = 0x1,
    hovered = 0x2,
    focused = 0x4,
    disabled = 0x8,
};
Q_DECLARE_FLAGS(ButtonStates, ButtonState)
Q_DECLARE_OPERATORS_FOR_FLAGS(ButtonStates)

// A value that may differ by state; an empty function leaves the default.
template<class T> using ButtonStateValue = std::function<T(ButtonStates)>;

// The outline of a button.
struct ButtonShape
{
    enum class Kind { rectangle, stadium, circle, rounded };
    Kind kind = Kind::rounded;
    // Used by rounded shapes only.
    CornerRadii radii = CornerRadii::circular(4);

    static ButtonShape rectangle() { return {Kind::rectangle, {}}; }
    static ButtonShape stadium() { return {Kind::stadium, {}}; }
    static ButtonShape circle() { return {Kind::circle, {}}; }
    static ButtonShape rounded(const CornerRadii &radii) { return {Kind::rounded, radii}; }
};

// The look of a raised button by state. Unset values take the standard
// raised button's: corners of 4, elevation 2 (4 hovered or focused, 8 held,
// 0 disabled), the theme's tint with a readable label, greyed when disabled.
struct RaisedButtonStyle
{
    ButtonStateValue<ButtonShape> shape;
    ButtonStateValue<double> elevation;
    // None: the theme's shadow colour.
    ButtonStateValue<std::optional<QColor>> shadowColor;
    ButtonStateValue<std::optional<QColor>> backgroundColor;
    ButtonStateValue<std::optional<QColor>> foregroundColor;
};

// What a raised button adds: a gradient for every state (it covers the
// background colour; give it in object coordinates, 0..1 across the box) and
// per state the transform of the box about its centre and the length and
// curve of the motion into that state.
struct EnhancedButtonStyle
{
    std::optional<QGradient> gradient;
    ButtonStateValue<QTransform> transform;
    // Milliseconds; unset: 200.
    ButtonStateValue<int> duration;
    ButtonStateValue<QEasingCurve> curve;
};

// A full-width raised button, 50 high, whose outline, fill, shadow and
// transform move to the values of its current states whenever they change.
// Nothing is clipped: the widget keeps room around the box for the shadow
// and for a transform that grows it. Without a tap action it is disabled. A
// press runs the action at once, without the click sound.
class EnhancedButton : public ZyTapSurface
{
    Q_OBJECT
public:
    static constexpr int kHeight = 50;

    // What the box looks like in one set of states.
    struct Decoration
    {
        ButtonShape::Kind kind = ButtonShape::Kind::rectangle;
        CornerRadii radii;
        QColor fill;
        BoxShadow shadow;
        QTransform transform;
    };

    EnhancedButton(QWidget *child, std::function<void()> onPressed, RaisedButtonStyle style = {},
                   EnhancedButtonStyle enhancedStyle = {}, QWidget *parent = nullptr);

    QWidget *child() const { return child_; }
    ButtonStates states() const;
    Decoration decorationFor(ButtonStates states) const;
    // The decoration drawn now, partway through a change.
    Decoration decorationNow() const;
    bool isAnimating() const;
    // The 50-high box, before its transform.
    QRectF boxRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void statesChanged() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    QColor foregroundFor(ButtonStates states) const;
    QMargins overflowRoom(double boxWidth) const;
    void refreshColors() override;
    void placeChild();

    QWidget *child_;
    RaisedButtonStyle style_;
    EnhancedButtonStyle enhancedStyle_;
    ButtonStates shownStates_;
    Decoration from_;
    Decoration to_;
    double progress_ = 1;
    QVariantAnimation *motion_;
};
