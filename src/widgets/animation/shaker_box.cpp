/*
 * Holds one child and shifts it sideways while a controller runs. A signal starts the run, each
 * value change goes through translateX to placeChild, and the size hints are the child's own.
 */
#include "widgets/animation/shaker_box.h"

#include "widgets/animation/animation_controller.h"

#include <QEvent>

#include <cmath>

ShakerBox::ShakerBox(ShakeNotifier *notifier, QWidget *child, double offset, QWidget *parent)
    : QWidget(parent)
    , child_(child)
    , offset_(offset)
    , controller_(new AnimationController(std::chrono::milliseconds(kShakeMs), this))
{
    child_->setParent(this);
    child_->show();
    setSizePolicy(child_->sizePolicy());
    if (notifier)
        connect(notifier, &ShakeNotifier::shake, this, &ShakerBox::shakeHandler);
    connect(controller_, &AnimationController::valueChanged, this, &ShakerBox::placeChild);
}

// For an offset of 4 the move is -1 at 0.25, 0 at 0.5, 4 at 0.75 and 0 at 1, so the child ends
// where it began.
double ShakerBox::translateX(double v, double offset)
{
    // Out to a quarter on the left, across to a quarter on the right, then a
    // full kick right that settles back evenly.
    if (v <= 0.25)
        return -v * offset;
    if (v < 0.75)
        return (v - 0.5) * offset;
    return 4 * (1 - v) * offset;
}

double ShakerBox::shift() const
{
    return translateX(controller_->value(), offset_);
}

void ShakerBox::shakeHandler()
{
    using Status = AnimationController::Status;
    const Status status = controller_->status();
    if (status == Status::dismissed && !controller_->isAnimating()) {
        controller_->forward();
    } else if (status == Status::completed || status == Status::forward) {
        // A finished run stays at its end value, so it has to be reset before it can run again;
        // other states are left alone.
        controller_->reset();
        controller_->forward();
    }
}

QSize ShakerBox::sizeHint() const
{
    return child_->sizeHint();
}

QSize ShakerBox::minimumSizeHint() const
{
    return child_->minimumSizeHint();
}

bool ShakerBox::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::event(event);
}

void ShakerBox::resizeEvent(QResizeEvent *)
{
    placeChild();
}

void ShakerBox::placeChild()
{
    // The full width and height are kept, so the child moves without being laid out anew.
    child_->setGeometry(int(std::lround(shift())), 0, width(), height());
}
