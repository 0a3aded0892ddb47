#pragma once

#include "widgets/keyboard_focus_shown.h"

#include <QColor>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

// The on/off switch in the proportions of the platform's own: a 51 by 31
// track and a round thumb that slides across it. It shows the value it is
// given; a click or a drag of the thumb reports the new value through the
// callback, and without a callback the switch is disabled.
class ZyCupertinoSwitch : public KeyboardFocusShown<QWidget>
{
    Q_OBJECT
public:
    // `inactiveTrackColor` none: the platform's light grey track.
    ZyCupertinoSwitch(const QColor &activeTrackColor, std::function<void(bool)> onChanged,
                      const std::optional<QColor> &inactiveTrackColor, bool value, QWidget *parent = nullptr);

    bool value() const { return value_; }
    // Slides the thumb to `value` (at once while hidden).
    void setValue(bool value);
    void setOnChanged(std::function<void(bool)> onChanged);
    void setActiveTrackColor(const QColor &color);
    void setInactiveTrackColor(const std::optional<QColor> &color);
    bool isInteractive() const;

    // Where the thumb is, from 0 (off) to 1 (on).
    double thumbPosition() const { return position_; }
    // The track inside the widget, which keeps room around it for the focus
    // ring.
    QRectF trackRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyInteractivity();
    void slideTo(bool value);
    void report(bool value);
    QColor inactiveTrack() const;

    QColor activeTrackColor_;
    std::function<void(bool)> onChanged_;
    std::optional<QColor> inactiveTrackColor_;
    bool value_;
    double position_;
    QVariantAnimation *slide_;
    bool pressed_ = false;
    bool dragging_ = false;
    QPointF pressPoint_;
    double dragStartPosition_ = 0;
    bool hovered_ = false;
};
