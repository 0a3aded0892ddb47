#pragma once

#include "common/timer_source.h"

#include <QColor>
#include <QMargins>
#include <QWidget>

#include <chrono>
#include <optional>

class AnimationController;
class ScannerAnimation;

enum class ScanDirection { horizontal, vertical };

struct ScanningEffectOptions
{
    // None: the theme's tint.
    std::optional<QColor> scanningColor;
    // The band's share of the width.
    double bandWidth = 0.4;
    std::chrono::milliseconds pause {10};
    std::chrono::milliseconds sweepDuration {2000};
    QMargins padding;
    ScanDirection direction = ScanDirection::horizontal;
};

// A picture being recognised, with a band of light sweeping over it again
// and again while `scanning` is set. The sweep runs on while the band is
// off, so turning it on shows the band where the sweep has got to.
class ScanningEffect : public QWidget
{
    Q_OBJECT
public:
    using Options = ScanningEffectOptions;

    ScanningEffect(QWidget *child, bool scanning, Options options = {}, QWidget *parent = nullptr);

    QWidget *child() const { return child_; }
    const Options &options() const { return options_; }
    bool isScanning() const { return scanning_; }
    void setScanning(bool scanning);
    QColor scanningColor() const;
    AnimationController *controller() const { return controller_; }
    ScannerAnimation *scanner() const { return scanner_; }
    // Pictures of the gallery: the sweep held at `v`, still.
    void showFrameForPreview(double v);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *child_;
    bool scanning_;
    Options options_;
    AnimationController *controller_;
    ScannerAnimation *scanner_;
    TimerSource *timers_;
    TimerSource::Id pendingSweep_ = 0;
    bool frozen_ = false;
};

// The band over the picture, drawn for the sweep's value; lets every press
// through.
class ScannerAnimation : public QWidget
{
    Q_OBJECT
public:
    explicit ScannerAnimation(ScanningEffect *effect);

    // The band, in this widget's coordinates, at sweep value `v`.
    QRectF bandRect(double v) const;
    // The opacities of the band's colour from its leading to its trailing
    // edge, evenly spaced.
    static constexpr double kStops[] = {0, 0.1, 0.3, 0.4, 0.5};

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ScanningEffect *effect_;
};
