#pragma once

#include <QEvent>

// An event after which a widget may stand elsewhere on the screen, or no
// longer show: whatever is drawn over it follows.
inline bool changesPlace(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        return true;
    default:
        return false;
    }
}
