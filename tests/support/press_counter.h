#pragma once

#include <QMouseEvent>
#include <QWidget>

// A view that counts the presses reaching it: placed behind a control, it
// tells whether the control let a press through.
class PressCounter : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        event->accept();
    }
};
