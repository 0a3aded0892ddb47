/*
 * Keeps a child widget as large as its host and on top of it by filtering the host's events.
 */
#include "widgets/host_overlay.h"

#include <QChildEvent>
#include <QEvent>

HostOverlay::HostOverlay(QWidget *host)
    : QWidget(host)
    , host_(host)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(host->rect());
    host->installEventFilter(this);
    raise();
}

bool HostOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == host_) {
        // A resize is matched at once, but the raise is queued so that it runs after the new child
        // has been put in place.
        if (event->type() == QEvent::Resize) {
            setGeometry(host_->rect());
        } else if (event->type() == QEvent::ChildAdded) {
            // Children added later would cover the overlay.
            if (static_cast<QChildEvent *>(event)->child() != this)
                QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}
