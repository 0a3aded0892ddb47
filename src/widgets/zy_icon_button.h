#pragma once

#include "widgets/app_icons.h"
#include "widgets/box_shadow.h"
#include "widgets/theme_follow.h"
#include "widgets/zy_tap_surface.h"

#include <QMargins>
#include <QPainterPath>

#include <optional>

// How much tighter than the standard 48-point box the button is; each
// step is 4 points.
struct VisualDensity
{
    int horizontal = 0;
    int vertical = 0;
};

struct ZyIconButtonOptions
{
    // None: the theme's icon colour. A theme role is read when painting.
    ThemeColor color;
    double iconSize = 24;
    QMargins padding {8, 8, 8, 8};
    // The smallest box; none: 48 by 48 adjusted by the density.
    std::optional<QSize> constraints;
    VisualDensity visualDensity {-2, -2};
    // Clips the button and its ink.
    double radius = 8;
    // Names the button among its siblings (its object name).
    QString key;
};

// The standard icon button: an icon in a box of at least 40 by 40 (the
// desktop's compact density), clipped with corners of 8, with the press
// feedback. Without a tap action it is disabled and greys its icon.
class ZyIconButton : public ZyTapSurface
{
    Q_OBJECT
public:
    using Options = ZyIconButtonOptions;

    explicit ZyIconButton(AppIcon icon, std::function<void()> onPressed = {}, Options options = {},
                          QWidget *parent = nullptr);

    // The icon colour of the theme at `place`: dark grey on light pages,
    // white on dark ones.
    static QColor defaultIconColor(const QWidget *place);

    AppIcon icon() const { return icon_; }
    const Options &options() const { return options_; }
    // The colour the icon is drawn in now (greyed when disabled).
    QColor iconColorNow() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The icon colour while enabled.
    virtual QColor restColor() const;
    // Where the ink spreads (and the focus ring runs).
    virtual QPainterPath inkShape() const;
    virtual void paintIcon(QPainter &painter, const QRectF &box, const QColor &color) const;
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon icon_;
    Options options_;
};

struct ZyAppbarIconButtonOptions
{
    std::optional<QColor> color;
    // The box is built from 20 when none is given, and the icon then
    // keeps the standard icon size.
    std::optional<double> size;
};

// An icon action of a title bar: exactly (size + 12) square without inner
// space, its ink a circle of 0.8 × size around the centre. Without a colour
// it takes the title colour on dark and coloured bars. Its callers always
// give an action.
class ZyAppbarIconButton : public ZyIconButton
{
    Q_OBJECT
public:
    using Options = ZyAppbarIconButtonOptions;

    ZyAppbarIconButton(AppIcon icon, std::function<void()> onPressed, Options options = {}, QWidget *parent = nullptr);

    double inkRadius() const { return 0.8 * size_; }

protected:
    QColor restColor() const override;
    QPainterPath inkShape() const override;

private:
    std::optional<QColor> color_;
    double size_;
};

// The close mark (×, 24, weight 600) of pages and dialogs. Without its own
// action it leaves the page or dialog that holds it.
class ZyBackButton : public ZyIconButton
{
    Q_OBJECT
public:
    explicit ZyBackButton(std::function<void()> onPressed = {}, std::optional<QColor> color = std::nullopt,
                          QWidget *parent = nullptr);

protected:
    void paintIcon(QPainter &painter, const QRectF &box, const QColor &color) const override;
};

// A round control that keeps room around its circle for a shadow; only the
// circle takes presses.
class ZyRoundTapSurface : public ZyTapSurface
{
    Q_OBJECT
public:
    double diameter() const { return diameter_; }
    // Where the circle lies in the widget.
    QRectF circleRect() const;
    QPainterPath circlePath() const;

    QSize sizeHint() const override;

protected:
    ZyRoundTapSurface(double diameter, const QMargins &shadowRoom, QWidget *parent);

    bool takesPressAt(const QPoint &position) const override;

private:
    double diameter_;
    QMargins shadowRoom_;
};

// A round floating icon button of the card colour with a soft shadow, used
// to close panels and sheets. A tap runs its action at once, without the
// click sound; without an action it ignores taps.
class ZyCircleButton : public ZyRoundTapSurface
{
    Q_OBJECT
public:
    ZyCircleButton(AppIcon icon, double size, std::function<void()> onTap = {}, QWidget *parent = nullptr);

    static BoxShadow shadow();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon icon_;
};

struct ZyFloatingActionButtonOptions
{
    // None: the theme's tint.
    std::optional<QColor> backgroundColor;
    // None: black or white, whichever reads on the background.
    std::optional<QColor> iconColor;
    // Resting elevation.
    double elevation = 6;
};

// The round floating add button of list pages: 56 across, raised, lifted
// further while hovered and held. Its callers always give an action.
class ZyFloatingActionButton : public ZyRoundTapSurface
{
    Q_OBJECT
public:
    using Options = ZyFloatingActionButtonOptions;

    ZyFloatingActionButton(AppIcon icon, std::function<void()> onPressed, Options options = {},
                           QWidget *parent = nullptr);

    static constexpr double kDiameter = 56;
    QColor backgroundNow() const;
    double elevationNow() const;
    // The shadow at `elevation` in the theme at this place.
    BoxShadow shadowAt(double elevation) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon icon_;
    Options options_;
};
