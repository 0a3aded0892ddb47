#pragma once

#include "widgets/corner_radii.h"
#include "widgets/response_layouts/page_holder.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QVariantAnimation;

// Holds one child that fills it, cut to rounded corners without smoothing
// (a widget mask, so native children and the child's own painting are cut
// alike), optionally on a surface of its own colour, drawn smooth, whose
// changes fade over 200 ms.
class HardEdgeClip : public PageHolder
{
    Q_OBJECT
public:
    HardEdgeClip(QWidget *child, CornerRadii corners, QWidget *parent = nullptr);

    static constexpr int kFadeMs = 200;
    // How much smaller than the corners the mask's radii are.
    static constexpr double kMaskInset = 2;

    CornerRadii corners() const { return corners_; }
    // None: no surface, the child shows on what lies behind.
    void setSurfaceColor(std::optional<QColor> color, bool fade = true);
    std::optional<QColor> surfaceColorNow() const { return shown_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateMask();

    CornerRadii corners_;
    std::optional<QColor> shown_;
    QVariantAnimation *fade_;
};
