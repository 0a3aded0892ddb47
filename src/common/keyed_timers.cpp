#include "common/keyed_timers.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>

namespace {

struct Timers
{
    // Owned here; a timer is deleted through the event loop because it may
    // be the one whose timeout is running.
    QHash<QString, QTimer *> debounced;
    QHash<QString, QTimer *> throttled;
};

Timers &timers()
{
    static Timers instance;
    return instance;
}

QTimer *singleShot(std::chrono::milliseconds duration)
{
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    timer->setInterval(duration);
    return timer;
}

void drop(QHash<QString, QTimer *> &table, const QString &key)
{
    if (QTimer *timer = table.take(key)) {
        timer->stop();
        timer->deleteLater();
    }
}

} // namespace

void KeyedTimers::debounce(const QString &key, std::chrono::milliseconds duration, Callback callback)
{
    drop(timers().debounced, key);
    QTimer *timer = singleShot(duration);
    QObject::connect(timer, &QTimer::timeout, timer, [key, timer, callback = std::move(callback)] {
        // Out of the table before the call, so the callback may debounce the
        // same key again.
        if (timers().debounced.value(key) == timer)
            timers().debounced.remove(key);
        timer->deleteLater();
        callback();
    });
    timers().debounced.insert(key, timer);
    timer->start();
}

bool KeyedTimers::throttle(const QString &key, std::chrono::milliseconds duration, Callback callback)
{
    if (timers().throttled.contains(key))
        return false;
    QTimer *window = singleShot(duration);
    QObject::connect(window, &QTimer::timeout, window, [key, window] {
        if (timers().throttled.value(key) == window)
            timers().throttled.remove(key);
        window->deleteLater();
    });
    timers().throttled.insert(key, window);
    window->start();
    callback();
    return true;
}

void KeyedTimers::cancel(const QString &key)
{
    drop(timers().debounced, key);
    drop(timers().throttled, key);
}

void KeyedTimers::cancelAll()
{
    for (const QString &key : timers().debounced.keys())
        drop(timers().debounced, key);
    for (const QString &key : timers().throttled.keys())
        drop(timers().throttled, key);
}

bool KeyedTimers::isPending(const QString &key)
{
    return timers().debounced.contains(key);
}
