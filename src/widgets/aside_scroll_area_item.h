#pragma once

#include "widgets/zy_tap_surface.h"

#include <QColor>

#include <optional>

class QGraphicsOpacityEffect;

// One line of a box's border.
struct BorderSide
{
    QColor color;
    double width = 1;
};

struct AsideScrollAreaItemOptions
{
    // This row is the one the content pane shows.
    bool selected = false;
    // Drawn at half opacity.
    bool dimmed = false;
    double height = 64;
    // Left and right of the content.
    double horizontalPadding = 8;
    // The divider lines; none: a 1-point line in the light line colour.
    std::optional<BorderSide> borderSide;
};

// One row of a side list beside a content pane: the content centred on the
// application background, an accent bar on the left of the selected row
// (which also opens toward the pane, without a divider on its right), a
// tint wash while the pointer is over it, and half opacity when dimmed.
class AsideScrollAreaItem : public ZyTapSurface
{
    Q_OBJECT
public:
    using Options = AsideScrollAreaItemOptions;

    AsideScrollAreaItem(QWidget *child, std::function<void()> onTap, Options options = {}, QWidget *parent = nullptr);

    QWidget *child() const { return child_; }
    // Lists that keep their rows move the selection without rebuilding.
    void setSelected(bool selected);
    const Options &options() const { return options_; }
    // The divider in force (the given one or the default).
    BorderSide dividerSide() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *child_;
    Options options_;
    QGraphicsOpacityEffect *dimming_ = nullptr;
};
