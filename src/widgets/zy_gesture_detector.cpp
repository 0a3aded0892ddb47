/*
 * Wraps one child in a pressable area and decides which points in it take a press. The child fills
 * the layout without margins, under a focus ring. Each state change goes to the base first and
 * then repaints the ring.
 */
#include "widgets/zy_gesture_detector.h"

#include "widgets/focus_ring.h"

#include <QVBoxLayout>

ZyGestureDetector::ZyGestureDetector(QWidget *child, std::function<void()> onTap, HitTestBehavior behavior,
                                     QWidget *parent)
    : ZyTapSurface(WithoutAction::inert, parent)
    , child_(child)
    , behavior_(behavior)
{
    setLongPressTicks(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child_)
        layout->addWidget(child_);
    focusRing_ = new FocusRingOverlay(this, [this] { return showsFocus(); });
    setOnTap(std::move(onTap));
}

bool ZyGestureDetector::takesPressAt(const QPoint &position) const
{
    if (!rect().contains(position))
        return false;
    if (behavior_ != HitTestBehavior::deferToChild)
        return true;
    const QWidget *hit = childAt(position);
    if (!hit)
        return false;
    // A bare container is layout space, not a view of the child.
    return hit != child_ || child_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty();
}

void ZyGestureDetector::setFocusRingRadius(double radius)
{
    focusRing_->setRadius(radius);
}

void ZyGestureDetector::statesChanged()
{
    ZyTapSurface::statesChanged();
    // The pointer starts null, so a state change that comes before the constructor has made the
    // ring must skip the repaint.
    if (focusRing_)
        focusRing_->update();
}
