#pragma once

#include "widgets/box_shadow.h"

#include <QMargins>
#include <QWidget>

#include <functional>

class ZyGestureDetector;

// A translucent white pill (corner radius 22, a light rim, a soft shadow)
// around small actions laid over pictures. The whole pill is one opaque tap
// area; without a tap action it ignores taps but keeps them from what lies
// behind. The widget keeps room around the pill for the shadow.
class ZyToolbarPill : public QWidget
{
    Q_OBJECT
public:
    ZyToolbarPill(QWidget *child, std::function<void()> onTap, const QMargins &padding, QWidget *parent = nullptr);

    static BoxShadow shadow();
    ZyGestureDetector *tapArea() const { return tapArea_; }
    // Where the pill lies in the widget.
    QRectF pillRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ZyGestureDetector *tapArea_;
};
