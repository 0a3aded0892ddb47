#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

// Steps of a test that drives a window by keys alone, each delivered to the
// control that holds the keyboard, as a user's would be.
namespace KeyboardFlow {

inline QWidget *focused()
{
    return QApplication::focusWidget();
}

// Presses `pressed` on the focused control; false when none holds the
// keyboard.
inline bool key(Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (!focused())
        return false;
    QTest::keyClick(focused(), pressed, modifiers);
    QApplication::processEvents();
    return true;
}

// Presses `move` until `target` holds the keyboard, at most `steps` times.
inline bool moveTo(const QWidget *target, Qt::Key move, int steps)
{
    for (int step = 0; step < steps && focused() && focused() != target; ++step) {
        QTest::keyClick(focused(), move);
        QApplication::processEvents();
    }
    return focused() == target;
}

// Tabs until `target` holds the keyboard, at most `steps` times.
inline bool tabTo(const QWidget *target, int steps = 60)
{
    return moveTo(target, Qt::Key_Tab, steps);
}

} // namespace KeyboardFlow
