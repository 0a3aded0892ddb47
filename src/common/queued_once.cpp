#include "common/queued_once.h"

#include <QTimer>

QueuedOnce::QueuedOnce(QObject *owner, std::function<void()> run)
    : owner_(owner)
    , run_(std::move(run))
{
}

void QueuedOnce::request()
{
    if (pending_)
        return;
    pending_ = true;
    // The owner holds this object, so the timer's context keeps `this` alive.
    QTimer::singleShot(0, owner_, [this] {
        pending_ = false;
        run_();
    });
}
