#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>

class QObject;

// Where views take their deferred calls and their sense of elapsed time:
// Qt's timers and a monotonic clock in the application. Tests install a
// source they advance by hand, so that waits and animations run to a script
// instead of the wall clock.
class TimerSource
{
public:
    using Id = quint64;
    using Callback = std::function<void()>;

    virtual ~TimerSource() = default;

    // Milliseconds on a monotonic clock.
    virtual qint64 elapsedMs() const = 0;
    // Calls `callback` once after `delay`, unless it is cancelled first or
    // `context` is gone by then.
    virtual Id start(std::chrono::milliseconds delay, const QObject *context, Callback callback) = 0;
    // Nothing for 0 or an id that already ran.
    virtual void cancel(Id id) = 0;

    // Runs `callback` once `delay` passed without another debounce of `key`
    // on this source; a later call replaces the pending one.
    void debounce(const QString &key, std::chrono::milliseconds delay, const QObject *context, Callback callback);
    void cancelDebounce(const QString &key);
    bool isDebouncePending(const QString &key) const { return debounced_.contains(key); }

    // The source that views made from now on take: the system one unless a
    // test installed another.
    static TimerSource &current();
    // None: the system source again.
    static void setCurrent(TimerSource *source);
    static TimerSource &system();

private:
    QHash<QString, Id> debounced_;
};
