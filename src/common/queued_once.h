#pragma once

#include <QObject>

#include <functional>

// Runs an action once on the next turn of the event loop, however often it
// was asked for before then: many changes in one go cost one rebuild. Never
// after its owner has gone.
class QueuedOnce
{
public:
    QueuedOnce(QObject *owner, std::function<void()> run);

    void request();
    bool isPending() const { return pending_; }

private:
    QObject *owner_;
    std::function<void()> run_;
    bool pending_ = false;
};
