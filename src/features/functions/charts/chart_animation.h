#pragma once

class QVariantAnimation;
class QWidget;

// The progress of a chart's change or appearance, 0 to 1 over `durationMs`,
// linear, repainting `owner` at every step. It runs on Qt's animation
// framework, so a test can finish it with setCurrentTime(duration()).
namespace ChartAnimation {

QVariantAnimation *make(QWidget *owner, int durationMs);
// Runs the animation again from 0.
void restart(QVariantAnimation *animation);
// 1 while nothing runs.
double progress(const QVariantAnimation *animation);
// The value `t` of the way from `from` to `to`.
inline double between(double from, double to, double t)
{
    return from + (to - from) * t;
}

} // namespace ChartAnimation
