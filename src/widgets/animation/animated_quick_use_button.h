#pragma once

#include "widgets/zy_tap_surface.h"

#include <QString>

class AnimationController;

// The quick-use button of item cards: a pill (or a round button, icon only)
// in the foreground colour over a halo that pulses without end; a tap
// presses the whole down to 0.9 and back, and runs the action at once.
// The widget keeps room around the 32-high button for the halo and shadow.
class AnimatedQuickUseButton : public ZyTapSurface
{
    Q_OBJECT
public:
    AnimatedQuickUseButton(std::function<void()> onTap, const QString &text, double width = 80, bool iconOnly = false,
                           QWidget *parent = nullptr);

    static constexpr double kHeight = 32;
    static constexpr double kRadius = 16;
    static constexpr int kPulseMs = 1500;
    static constexpr double kPulseScale = 1.2;
    static constexpr int kPressMs = 200;
    static constexpr double kPressScale = 0.9;
    static constexpr int kIconSize = 16;
    static constexpr int kIconGap = 4;
    static constexpr int kTextSize = 12;
    // Room on every side: the halo at its widest and the shadow's blur.
    static constexpr int kRoom = 10;

    QString text() const { return text_; }
    bool isIconOnly() const { return iconOnly_; }
    // The button itself, without the room around it.
    QRectF buttonRect() const;
    // The halo's and the whole button's scale now.
    double pulseScale() const;
    double pressScale() const;
    bool isPulsing() const;

    // Pictures of the gallery: the halo and press held at `value` (0..1 of
    // their runs), still.
    void showFrameForPreview(double pulse, double press);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool takesPressAt(const QPoint &position) const override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void handleTap();

    std::function<void()> onTap_;
    QString text_;
    double width_;
    bool iconOnly_;
    AnimationController *pulseController_;
    AnimationController *scaleController_;
    bool frozen_ = false;
};
