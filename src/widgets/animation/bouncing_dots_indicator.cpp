/*
 * Paints three dots whose sizes follow one sine wave, each a fifth of a cycle behind the one
 * before. A controller runs the phase from 0 to 1 again and again while the widget is shown, and
 * each change asks for a repaint. A preview phase sets `frozen_`, which keeps `showEvent` from
 * starting the run.
 */
#include "widgets/animation/bouncing_dots_indicator.h"

#include "widgets/animation/animation_controller.h"

#include <QPainter>

#include <cmath>
#include <numbers>

BouncingDotsIndicator::BouncingDotsIndicator(const QColor &color, double size, int cycleMs, QWidget *parent)
    : QWidget(parent)
    , color_(color)
    , size_(size)
    , controller_(new AnimationController(std::chrono::milliseconds(cycleMs), this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(controller_, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
}

double BouncingDotsIndicator::scaleAt(int index, double phase)
{
    // Lifts the sine from -1..1 to 0..1. Dot 1 at phase 0.45 is a quarter cycle in, so its scale
    // is 1; at 0.2 it is 0.5. Phases 0 and 1 give the same scale, so the restart shows no jump.
    return (std::sin((phase - index * kDelayStep) * 2 * std::numbers::pi) + 1) / 2;
}

double BouncingDotsIndicator::phase() const
{
    return controller_->value();
}

bool BouncingDotsIndicator::isRunning() const
{
    return controller_->isAnimating();
}

void BouncingDotsIndicator::showPhaseForPreview(double phase)
{
    frozen_ = true;
    controller_->setValue(phase);
    update();
}

QSize BouncingDotsIndicator::sizeHint() const
{
    return QSize(int(std::ceil(size_ * 2)), int(std::ceil(size_)));
}

void BouncingDotsIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    // Three cells of a third of the width, each holding a dot of half the
    // height at full swell.
    const double cell = width() / double(kDots);
    const double dot = size_ / 2;
    for (int index = 0; index < kDots; ++index) {
        // `dot` is a diameter: at size 12 it is 6, and the radius grows to 3 at most.
        const double radius = dot / 2 * scaleAt(index, phase());
        if (radius <= 0.01)
            continue;
        const QPointF centre(cell * (index + 0.5), height() / 2.0);
        painter.drawEllipse(centre, radius, radius);
    }
}

void BouncingDotsIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!frozen_)
        controller_->repeat(false);
}

void BouncingDotsIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Ends the endless run, which would otherwise keep its timer going while hidden.
    controller_->stop();
}
