#include "widgets/zy_gesture_detector.h"

#include <QMouseEvent>
#include <QVBoxLayout>

ZyGestureDetector::ZyGestureDetector(QWidget *child, std::function<void()> onTap, HitTestBehavior behavior,
                                     QWidget *parent)
    : QWidget(parent)
    , child_(child)
    , behavior_(behavior)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child_)
        layout->addWidget(child_);
    setOnTap(std::move(onTap));
}

void ZyGestureDetector::setOnTap(std::function<void()> onTap)
{
    onTap_ = std::move(onTap);
    if (onTap_)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

bool ZyGestureDetector::takesPressAt(const QPoint &position) const
{
    if (behavior_ == HitTestBehavior::opaque)
        return rect().contains(position);
    const QWidget *hit = childAt(position);
    if (!hit)
        return false;
    // A bare container is layout space, not a view of the child.
    return hit != child_ || child_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty();
}

void ZyGestureDetector::mousePressEvent(QMouseEvent *event)
{
    pressed_ = onTap_ && event->button() == Qt::LeftButton && takesPressAt(event->position().toPoint());
    if (pressed_)
        event->accept();
    else
        event->ignore();
}

void ZyGestureDetector::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (!wasPressed || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // A press dragged off the wrapper is no tap.
    if (rect().contains(event->position().toPoint()) && onTap_)
        onTap_();
}
