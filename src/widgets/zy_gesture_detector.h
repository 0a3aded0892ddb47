#pragma once

#include "widgets/zy_tap_surface.h"

class FocusRingOverlay;

// Which parts of a tap wrapper answer presses.
enum class HitTestBehavior {
    // Only where a view of the child lies, not its empty layout space.
    deferToChild,
    // The whole area, empty space included; presses stop here, also while
    // the wrapper has no action.
    opaque,
    // The whole area, and every press also travels on to the views behind.
    translucent,
};

// The common tap wrapper: an invisible area around one child with a tap and
// a long-press action, both run with the press feedback (a long press adds a
// light haptic tick). Without actions it reacts to nothing: an opaque one
// shows the arrow pointer and keeps presses from what lies behind, the others
// let both through. With an action it takes keyboard focus, shows a focus
// ring above its child and acts on Space and Enter.
class ZyGestureDetector : public ZyTapSurface
{
    Q_OBJECT
public:
    explicit ZyGestureDetector(QWidget *child, std::function<void()> onTap = {},
                               HitTestBehavior behavior = HitTestBehavior::opaque, QWidget *parent = nullptr);

    QWidget *child() const { return child_; }
    bool isInert() const { return !reacts(); }
    HitTestBehavior behavior() const { return behavior_; }
    // The corners of the focus ring, to follow the child's shape.
    void setFocusRingRadius(double radius);

protected:
    bool takesPressAt(const QPoint &position) const override;
    bool passesPressesOn() const override { return behavior_ == HitTestBehavior::translucent; }
    bool blocksPressesWhenInert() const override { return behavior_ == HitTestBehavior::opaque; }
    void statesChanged() override;

private:
    QWidget *child_;
    HitTestBehavior behavior_;
    FocusRingOverlay *focusRing_ = nullptr;
};
