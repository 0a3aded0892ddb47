/*
 * Runs a band of light over a child widget in repeated sweeps. A controller gives the sweep's
 * value; each change repaints the overlay, which works out the band from that value and fills it
 * with a gradient. A finished sweep starts a short timer, and the timer starts the next sweep.
 * Visibility of the widget drives this cycle, while the scanning flag only shows or hides the
 * overlay.
 */
#include "widgets/animation/scanning_effect.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "widgets/animation/animation_controller.h"

#include <QLinearGradient>
#include <QPainter>

ScanningEffect::ScanningEffect(QWidget *child, bool scanning, Options options, QWidget *parent)
    : QWidget(parent)
    , child_(child)
    , scanning_(scanning)
    , options_(std::move(options))
    , controller_(new AnimationController(options_.sweepDuration, this))
    , timers_(&TimerSource::current())
{
    child_->setParent(this);
    child_->show();
    scanner_ = new ScannerAnimation(this);
    scanner_->setVisible(scanning_);
    scanner_->raise();
    connect(controller_, &AnimationController::valueChanged, scanner_, qOverload<>(&QWidget::update));
    connect(controller_, &AnimationController::statusChanged, this, [this](AnimationController::Status status) {
        if (status != AnimationController::Status::completed)
            return;
        // A short pause between two sweeps, and none once off the screen.
        pendingSweep_ = timers_->start(options_.pause, this, [this] {
            pendingSweep_ = 0;
            if (isVisible()) {
                controller_->reset();
                controller_->forward();
            }
        });
    });
}

void ScanningEffect::setScanning(bool scanning)
{
    scanning_ = scanning;
    scanner_->setVisible(scanning_);
}

QColor ScanningEffect::scanningColor() const
{
    return options_.scanningColor.value_or(ZyContextExtensions::tintColor(this));
}

QSize ScanningEffect::sizeHint() const
{
    return child_->sizeHint();
}

QSize ScanningEffect::minimumSizeHint() const
{
    return child_->minimumSizeHint();
}

void ScanningEffect::resizeEvent(QResizeEvent *)
{
    child_->setGeometry(rect());
    scanner_->setGeometry(rect());
}

void ScanningEffect::showFrameForPreview(double v)
{
    // Keeps showEvent from starting a sweep over the held value.
    frozen_ = true;
    controller_->setValue(v);
}

void ScanningEffect::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A sweep under way or a pause still pending leads on by itself; starting here too would cut
    // it short.
    if (!frozen_ && !controller_->isAnimating() && !pendingSweep_)
        controller_->forward(0.0);
}

void ScanningEffect::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    timers_->cancel(pendingSweep_);
    // Without this, showEvent would take a pause for pending and start no sweep.
    pendingSweep_ = 0;
    controller_->stop();
}

ScannerAnimation::ScannerAnimation(ScanningEffect *effect)
    : QWidget(effect)
    , effect_(effect)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Slides the band from one extent before the area to one extent after it. For a width of 200
// without padding and a share of 0.4, the left edge is -200 at 0, 0 at 0.5 and 200 at 1, so the
// band comes into view after 0.3.
QRectF ScannerAnimation::bandRect(double v) const
{
    const QRectF area = QRectF(rect()).marginsRemoved(effect_->options().padding);
    const double share = effect_->options().bandWidth;
    if (effect_->options().direction == ScanDirection::vertical) {
        const double extent = area.height();
        return QRectF(area.left(), area.top() + v * 2 * extent - extent, area.width(), share * extent);
    }
    const double extent = area.width();
    return QRectF(area.left() + v * 2 * extent - extent, area.top(), share * extent, area.height());
}

void ScannerAnimation::paintEvent(QPaintEvent *)
{
    const QRectF band = bandRect(effect_->controller()->value());
    if (band.isEmpty())
        return;
    QPainter painter(this);
    painter.setClipRect(rect());
    const bool vertical = effect_->options().direction == ScanDirection::vertical;
    QLinearGradient fill(band.topLeft(), vertical ? band.bottomLeft() : band.topRight());
    const QColor colour = effect_->scanningColor();
    const int stops = int(std::size(kStops));
    // The five stops lie at 0, 0.25, 0.5, 0.75 and 1, counted from the left or top edge of the
    // band.
    for (int index = 0; index < stops; ++index)
        fill.setColorAt(double(index) / (stops - 1), ColorExt::withSafeOpacity(colour, kStops[index]));
    painter.fillRect(band, fill);
}
