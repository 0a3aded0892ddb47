#pragma once

#include <QColor>
#include <QWidget>

class AnimationController;

// The small activity mark that follows a "working" text: three dots that
// swell and shrink one after another, `size` high and twice as wide.
class BouncingDotsIndicator : public QWidget
{
    Q_OBJECT
public:
    BouncingDotsIndicator(const QColor &color, double size, int cycleMs, QWidget *parent = nullptr);

    static constexpr int kDots = 3;
    // Each dot starts its swell this share of a cycle after the one before.
    static constexpr double kDelayStep = 0.2;

    QColor color() const { return color_; }
    double dotSize() const { return size_; }
    // The scale (0..1) of dot `index` at `phase` (0..1) of the cycle.
    static double scaleAt(int index, double phase);
    double phase() const;
    bool isRunning() const;
    // Pictures of the gallery: the dots as they stand at `phase`, still.
    void showPhaseForPreview(double phase);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor color_;
    double size_;
    AnimationController *controller_;
    bool frozen_ = false;
};
