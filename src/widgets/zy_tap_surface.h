#pragma once

#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <functional>

class InkRipple;

// What every tappable common control shares: a tap action and a long-press
// action run with the press feedback (click sound first), hover, press and
// keyboard focus states, the hand cursor while it reacts (the arrow, or the
// pointer of what presses go through to, otherwise), and activation from
// the keyboard (Space, Enter). Controls
// derive from it and paint their own look from its states.
class ZyTapSurface : public QWidget
{
    Q_OBJECT
public:
    // How a control without a tap action shows itself.
    enum class WithoutAction {
        // Greyed and disabled: skipped by the keyboard, presses go to what
        // lies behind. A long-press action alone does not enable it.
        disabled,
        // Looks as always and reacts to nothing; a long-press action alone
        // makes it react.
        inert,
    };

    void setOnTap(std::function<void()> onTap);
    void setOnLongPress(std::function<void()> onLongPress);
    bool hasOnTap() const { return bool(onTap_); }
    bool hasOnLongPress() const { return bool(onLongPress_); }
    // Whether presses do anything now.
    bool reacts() const;

    // Off for the few controls that act without the click sound.
    void setPlaysClickSound(bool plays) { playsClickSound_ = plays; }
    bool playsClickSound() const { return playsClickSound_; }

    bool isHovered() const { return hovered_; }
    // Held down with the pointer (still over the control) or the Space key.
    bool isPressed() const { return pressed_ && pressInside_; }
    // Keyboard focus shown as the control's focus state: only focus that
    // came from the keyboard shows, not the focus a window hands its first
    // control when it opens.
    bool showsFocus() const { return (hasFocus() && focusVisible_) || previewFocused_; }

    // Pictures of the gallery: the control held in one state without any
    // pointer or keyboard.
    void showHoveredForPreview();
    void showPressedForPreview();
    void showFocusedForPreview();

    // Gives the labels inside `widget` their text colours: `rest` while
    // enabled, `disabled` otherwise.
    static void setTextColors(QWidget *widget, const QColor &rest, const QColor &disabled);

protected:
    ZyTapSurface(WithoutAction withoutAction, QWidget *parent);

    // Ink for the control to paint; made on first use.
    InkRipple *ink();
    InkRipple *inkIfAny() const { return ink_; }
    // Whether the ink shows the keyboard focus as a wash (else the control
    // draws a focus ring itself).
    void setInkShowsFocus(bool shows) { inkShowsFocus_ = shows; }
    // A long press adds the light haptic tick of tap wrappers; buttons give
    // the click sound alone.
    void setLongPressTicks(bool ticks) { longPressTicks_ = ticks; }

    // Whether a press at `position` belongs to the control at all.
    virtual bool takesPressAt(const QPoint &position) const;
    // Whether a press the control takes still travels on to the views
    // behind it.
    virtual bool passesPressesOn() const { return false; }
    // Whether a press on a control that does not react is still kept from
    // the views behind it.
    virtual bool blocksPressesWhenInert() const { return false; }
    // Hover, press, focus or enabled state changed.
    virtual void statesChanged();
    // The actions changed (and with them whether the control reacts).
    virtual void actionsChanged() { }
    // Reads the colours of the theme in effect here again: when the theme
    // changes, and when the control moves or appears, since its place
    // decides light or dark.
    virtual void refreshColors() { }

    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateInteractivity();
    void endPress(bool showRelease);
    bool keepsFromBehind(const QPoint &position) const;
    void runTap();
    void runLongPress();

    WithoutAction withoutAction_;
    std::function<void()> onTap_;
    std::function<void()> onLongPress_;
    InkRipple *ink_ = nullptr;
    QTimer longPressTimer_;
    QPoint pressOrigin_;
    bool playsClickSound_ = true;
    bool inkShowsFocus_ = false;
    bool longPressTicks_ = false;
    bool hovered_ = false;
    bool pressed_ = false;
    bool pressInside_ = false;
    bool pressedByKey_ = false;
    bool longPressFired_ = false;
    bool previewFocused_ = false;
    bool focusVisible_ = false;
};
