#pragma once

#include "widgets/corner_radii.h"
#include "widgets/ink_ripple.h"
#include "widgets/zy_tap_surface.h"

#include <QColor>

#include <optional>

struct ZyInkWellOptions
{
    // Clips the ink; none: the plain rectangle.
    std::optional<CornerRadii> borderRadius;
    // None: the theme's ink colours.
    std::optional<QColor> splashColor;
    std::optional<QColor> highlightColor;
};

// A tappable area around one child with a ripple, a held-down highlight and
// hover and focus washes under the child. Without a tap action it shows no
// ink and lets presses through to what lies behind.
class ZyInkWell : public ZyTapSurface
{
    Q_OBJECT
public:
    using Options = ZyInkWellOptions;

    explicit ZyInkWell(QWidget *child, std::function<void()> onTap = {}, Options options = {},
                       QWidget *parent = nullptr);

    QWidget *child() const { return child_; }
    const Options &options() const { return options_; }

protected:
    // The ink colours of the current theme at this place.
    virtual InkRipple::Colors inkColors() const;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *child_;
    Options options_;
};

// A tappable area with a rounded rectangular ripple (corner radius 8) whose
// ink in every state is the theme's primary colour at alpha 38. Its callers
// always give an action; without one it reacts to nothing.
class ZyInkResponse : public ZyInkWell
{
    Q_OBJECT
public:
    explicit ZyInkResponse(QWidget *child, std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    InkRipple::Colors inkColors() const override;
};
