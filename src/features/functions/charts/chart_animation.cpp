/*
 * Gives a chart widget a clock from 0 to 1: the animation only asks its owner for repaints, and
 * the paint code reads the current value back through progress().
 */
#include "features/functions/charts/chart_animation.h"

#include <QVariantAnimation>
#include <QWidget>

namespace ChartAnimation {

QVariantAnimation *make(QWidget *owner, int durationMs)
{
    auto *animation = new QVariantAnimation(owner);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(durationMs);
    animation->setEasingCurve(QEasingCurve::Linear);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner, [owner] { owner->update(); });
    QObject::connect(animation, &QVariantAnimation::finished, owner, [owner] { owner->update(); });
    return animation;
}

void restart(QVariantAnimation *animation)
{
    // start() does nothing on a running animation, so it is stopped first.
    animation->stop();
    animation->setCurrentTime(0);
    animation->start();
}

double progress(const QVariantAnimation *animation)
{
    // Null, stopped and paused all count as done, so the chart paints its final values.
    if (!animation || animation->state() != QAbstractAnimation::Running)
        return 1;
    return animation->currentValue().toDouble();
}

} // namespace ChartAnimation
