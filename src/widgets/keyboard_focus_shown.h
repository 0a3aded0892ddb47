#pragma once

#include "widgets/focus_ring.h"

#include <QFocusEvent>
#include <QWidget>

// A control that draws its own focus ring, and draws it only while the focus
// came from the keyboard (a click leaves none behind), or while a gallery
// picture asks for it without the focus.
template<typename Base = QWidget> class KeyboardFocusShown : public Base
{
public:
    using Base::Base;

    // Gallery pictures: the control as keyboard focus shows it.
    void showFocusForPreview()
    {
        previewFocus_ = true;
        this->update();
    }

protected:
    // The focus is here and came from the keyboard.
    bool keyboardFocused() const { return keyboardFocus_ && this->hasFocus(); }
    // Whether the ring is drawn now.
    bool showsFocusRing() const { return keyboardFocused() || previewFocus_; }
    // A key pressed while the control has the focus shows the ring from then
    // on, however the focus came.
    void markKeyboardFocus() { keyboardFocus_ = true; }

    void focusInEvent(QFocusEvent *event) override
    {
        keyboardFocus_ = FocusRing::isKeyboardReason(event->reason());
        this->update();
        Base::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        keyboardFocus_ = false;
        this->update();
        Base::focusOutEvent(event);
    }

private:
    bool keyboardFocus_ = false;
    bool previewFocus_ = false;
};
