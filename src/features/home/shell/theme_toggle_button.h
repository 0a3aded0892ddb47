#pragma once

#include "widgets/zy_tap_surface.h"

#include <QVariantAnimation>

// The light/dark switch of the title bar: a pill whose knob rests on the
// left in the light appearance and on the right in the dark one, holding
// the icon of the appearance in effect. A tap switches the appearance (see
// HomeShell); the knob follows whenever the appearance changes.
class ThemeToggleButton : public ZyTapSurface
{
    Q_OBJECT
public:
    explicit ThemeToggleButton(std::function<void()> onToggle, QWidget *parent = nullptr);

    static constexpr int kSlideMs = 420;
    static constexpr int kIconMs = 320;

    // 0 with the knob on the left (light), 1 on the right (dark).
    double knobPosition() const { return knob_; }
    bool showsDark() const { return dark_; }
    // Moves the knob to the appearance in effect, sliding unless told not to.
    void follow(bool animated = true);

    QSize sizeHint() const override { return QSize(48, 28); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void statesChanged() override;

private:
    QVariantAnimation slide_;
    QVariantAnimation icon_;
    double knob_ = 0;
    double iconProgress_ = 1;
    bool dark_ = false;
};
