#pragma once

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

// Turns the mouse wheel over the middle of `scroll`'s view, `notches` steps
// down (negative: up), as a person scrolls a page.
inline void wheelOver(QScrollArea *scroll, int notches)
{
    QWidget *viewport = scroll->viewport();
    const QPointF middle(viewport->width() / 2.0, viewport->height() / 2.0);
    for (int step = 0; step < std::abs(notches); ++step) {
        QWheelEvent wheel(middle, viewport->mapToGlobal(middle), QPoint(), QPoint(0, notches > 0 ? -120 : 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
    QApplication::processEvents();
}

// Wheels `scroll` down to its end.
inline void wheelToEnd(QScrollArea *scroll)
{
    for (int guard = 0; guard < 1000 && scroll->verticalScrollBar()->value() < scroll->verticalScrollBar()->maximum();
         ++guard)
        wheelOver(scroll, 1);
}
