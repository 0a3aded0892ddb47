/*
 * Turns mouse, keyboard and focus events into a tap, a long press and a set of visible states that
 * derived controls paint. A change of action runs updateInteractivity, which derives the enabled
 * state, cursor and focus policy from reacts(). A press sets pressed_ and may start
 * longPressTimer_; the release or the timer then decides which action runs. endPress is the one
 * place that clears a press, and statesChanged tells the derived control to show the result. State
 * is settled before an action runs, because the action may delete the control.
 */
#include "widgets/zy_tap_surface.h"

#include "widgets/focus_ring.h"

#include "app/app_theme.h"
#include "widgets/ink_ripple.h"
#include "widgets/press_feedback.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// How long a press is held before it counts as a long press.
constexpr int kLongPressMs = 500;

} // namespace

ZyTapSurface::ZyTapSurface(WithoutAction withoutAction, QWidget *parent)
    : QWidget(parent)
    , withoutAction_(withoutAction)
{
    longPressTimer_.setSingleShot(true);
    longPressTimer_.setInterval(kLongPressMs);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { refreshColors(); });
    connect(&longPressTimer_, &QTimer::timeout, this, [this] {
        // An action removed during the press must not fire. The flag is set first so that the
        // release that follows does not also tap, and the action comes last because it may delete
        // the control.
        if (!pressed_ || !onLongPress_)
            return;
        longPressFired_ = true;
        runLongPress();
    });
    // During construction the virtual hooks called from here resolve to this class's own versions,
    // not to those of a derived class.
    updateInteractivity();
}

void ZyTapSurface::setOnTap(std::function<void()> onTap)
{
    onTap_ = std::move(onTap);
    updateInteractivity();
    actionsChanged();
}

void ZyTapSurface::setOnLongPress(std::function<void()> onLongPress)
{
    onLongPress_ = std::move(onLongPress);
    updateInteractivity();
    actionsChanged();
}

bool ZyTapSurface::reacts() const
{
    if (withoutAction_ == WithoutAction::disabled)
        return bool(onTap_);
    return onTap_ || onLongPress_;
}

void ZyTapSurface::updateInteractivity()
{
    const bool active = reacts();
    if (withoutAction_ == WithoutAction::disabled)
        setEnabled(active);
    if (active)
        setCursor(Qt::PointingHandCursor);
    else if (withoutAction_ == WithoutAction::disabled || blocksPressesWhenInert())
        setCursor(Qt::ArrowCursor);
    else
        // Presses go through to what lies behind, and so does its pointer:
        // the arrow, or the hand of a tappable area around it.
        unsetCursor();
    setFocusPolicy(active ? Qt::TabFocus : Qt::NoFocus);
    if (!active) {
        // An action can be taken away in mid-press; without this the held look and the long-press
        // timer would outlive it.
        endPress(false);
        hovered_ = false;
        if (ink_)
            ink_->setHovered(false);
    }
    statesChanged();
}

void ZyTapSurface::setTextColors(QWidget *widget, const QColor &rest, const QColor &disabled)
{
    QPalette colors = widget->palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        colors.setColor(QPalette::Active, role, rest);
        colors.setColor(QPalette::Inactive, role, rest);
        colors.setColor(QPalette::Disabled, role, disabled);
    }
    widget->setPalette(colors);
}

bool ZyTapSurface::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show || event->type() == QEvent::Polish)
        refreshColors();
    return QWidget::event(event);
}

InkRipple *ZyTapSurface::ink()
{
    if (!ink_)
        ink_ = new InkRipple(this);
    return ink_;
}

bool ZyTapSurface::takesPressAt(const QPoint &position) const
{
    return rect().contains(position);
}

void ZyTapSurface::statesChanged()
{
    update();
}

void ZyTapSurface::showHoveredForPreview()
{
    hovered_ = true;
    if (ink_)
        ink_->setHovered(true);
    statesChanged();
}

void ZyTapSurface::showPressedForPreview()
{
    pressed_ = true;
    pressInside_ = true;
    if (ink_)
        ink_->showPressedForPreview(QRectF(rect()).center());
    statesChanged();
}

void ZyTapSurface::showFocusedForPreview()
{
    previewFocused_ = true;
    if (ink_ && inkShowsFocus_)
        ink_->setFocused(true);
    statesChanged();
}

bool ZyTapSurface::keepsFromBehind(const QPoint &position) const
{
    if (!takesPressAt(position) || passesPressesOn())
        return false;
    return reacts() || blocksPressesWhenInert();
}

void ZyTapSurface::endPress(bool showRelease)
{
    longPressTimer_.stop();
    // Remembered because the ink is told of an end only when a press was under way; this function
    // also runs when nothing is held, for example on hide.
    const bool wasPressed = pressed_;
    pressed_ = false;
    pressInside_ = false;
    pressedByKey_ = false;
    if (ink_ && wasPressed) {
        if (showRelease)
            ink_->release();
        else
            ink_->cancel();
    }
}

void ZyTapSurface::runTap()
{
    // The action may rebuild or delete this control: nothing of it is
    // touched afterwards.
    const std::function<void()> action = onTap_;
    if (!action)
        return;
    if (playsClickSound_)
        PressFeedback::tap(action);
    else
        action();
}

void ZyTapSurface::runLongPress()
{
    const std::function<void()> action = onLongPress_;
    if (!action)
        return;
    if (longPressTicks_)
        PressFeedback::longPress(action);
    else if (playsClickSound_)
        PressFeedback::tap(action);
    else
        action();
}

void ZyTapSurface::mousePressEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    // Acting on a press and stopping it are separate answers: with passesPressesOn the control
    // takes the press and still leaves the event ignored for the views behind.
    const bool taken = event->button() == Qt::LeftButton && reacts() && takesPressAt(position);
    event->setAccepted(event->button() == Qt::LeftButton && keepsFromBehind(position));
    if (!taken)
        return;
    pressed_ = true;
    pressInside_ = true;
    pressedByKey_ = false;
    // endPress leaves this flag alone, so it is reset here; otherwise one long press would block
    // the mouse taps after it.
    longPressFired_ = false;
    pressOrigin_ = position;
    if (ink_)
        ink_->press(event->position());
    if (onLongPress_)
        longPressTimer_.start();
    statesChanged();
}

void ZyTapSurface::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    if (!pressed_ || pressedByKey_) {
        event->ignore();
        return;
    }
    event->setAccepted(!passesPressesOn());
    // Moving too far gives up the long press for the rest of this press: with a drag distance of
    // 10, a move of 6 across and 5 down counts as 11 and stops the timer. A tap is still possible.
    if ((position - pressOrigin_).manhattanLength() > QApplication::startDragDistance())
        longPressTimer_.stop();
    const bool inside = rect().contains(position);
    if (inside == pressInside_)
        return;
    // Dragged off, the press shows released and will not tap; dragged back,
    // it shows held again.
    pressInside_ = inside;
    if (ink_) {
        if (inside)
            ink_->press(event->position());
        else
            ink_->cancel();
    }
    statesChanged();
}

void ZyTapSurface::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    if (!pressed_ || pressedByKey_ || event->button() != Qt::LeftButton) {
        event->setAccepted(event->button() == Qt::LeftButton && keepsFromBehind(position));
        return;
    }
    const bool isTap = pressInside_ && rect().contains(position) && !longPressFired_;
    event->setAccepted(!passesPressesOn());
    endPress(true);
    statesChanged();
    if (isTap)
        runTap();
}

void ZyTapSurface::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool activates
        = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
    // The keypad flag is masked out so that the keypad's Enter still activates; with Shift, Ctrl
    // or Alt the key goes to QWidget.
    const bool modified = (event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) != Qt::NoModifier;
    if (!activates || !reacts() || modified) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // A held key repeats; the repeats are swallowed so that one hold gives at most one action.
    if (event->isAutoRepeat())
        return;
    if (key == Qt::Key_Space) {
        // Space acts when it is let go, as a click does.
        pressed_ = true;
        pressInside_ = true;
        pressedByKey_ = true;
        if (ink_)
            ink_->press(QRectF(rect()).center());
        statesChanged();
        return;
    }
    // Return, Enter and Select act on the way down and do not set pressed_, so the ink is pressed
    // and released in one go.
    if (ink_) {
        ink_->press(QRectF(rect()).center());
        ink_->release();
    }
    if (onTap_)
        runTap();
    else
        runLongPress();
}

void ZyTapSurface::keyReleaseEvent(QKeyEvent *event)
{
    // A Space pressed elsewhere, or one whose press was cancelled by a loss of focus, must not
    // activate on release.
    if (event->key() != Qt::Key_Space || !pressedByKey_) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // Some platforms send repeated releases while the key is held; the press lasts until the real
    // one.
    if (event->isAutoRepeat())
        return;
    endPress(true);
    statesChanged();
    if (onTap_)
        runTap();
    else
        runLongPress();
}

void ZyTapSurface::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (!reacts() || hovered_)
        return;
    hovered_ = true;
    if (ink_)
        ink_->setHovered(true);
    statesChanged();
}

void ZyTapSurface::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (!hovered_)
        return;
    hovered_ = false;
    if (ink_)
        ink_->setHovered(false);
    statesChanged();
}

void ZyTapSurface::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Focus coming back to the window shows as it showed before.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        focusVisible_ = FocusRing::isKeyboardReason(reason);
    if (ink_ && inkShowsFocus_)
        ink_->setFocused(showsFocus());
    statesChanged();
}

void ZyTapSurface::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // The release of Space will go to another widget, so the press is cancelled here or the
    // control would stay held.
    if (pressedByKey_)
        endPress(false);
    if (ink_)
        ink_->setFocused(previewFocused_ && inkShowsFocus_);
    // Mirrors focusInEvent: for a window switch or a popup the flag is kept, so that focus can
    // come back looking the same.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        focusVisible_ = false;
    statesChanged();
}

void ZyTapSurface::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::EnabledChange)
        return;
    if (!isEnabled()) {
        // A disabled widget gets no mouse events from Qt, so the release that would clear the
        // press cannot be counted on.
        endPress(false);
        hovered_ = false;
        if (ink_)
            ink_->setHovered(false);
    }
    statesChanged();
}

void ZyTapSurface::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A hidden control may not see the release. Ending the press also stops the timer, so no long
    // press fires while it is out of sight.
    endPress(false);
}
