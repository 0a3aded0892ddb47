#pragma once

#include <QFocusEvent>
#include <QWidget>

// A painted control that draws its own focus mark: it paints again whenever
// it gains or loses the keyboard focus.
template<class Base = QWidget> class FocusRepaint : public Base
{
public:
    using Base::Base;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        Base::focusInEvent(event);
        this->update();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        Base::focusOutEvent(event);
        this->update();
    }
};
