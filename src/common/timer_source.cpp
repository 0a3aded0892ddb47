/*
 * Provides one-shot timers, and debouncing by key on top of them. The system source keeps a QTimer
 * for each pending id; debounce uses only start and cancel, so it works the same on an installed
 * replacement. Callers reach the active source through current, which falls back to the system
 * one.
 */
#include "common/timer_source.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace {

class SystemTimerSource final : public TimerSource
{
public:
    SystemTimerSource() { clock_.start(); }

    qint64 elapsedMs() const override { return clock_.elapsed(); }

    Id start(std::chrono::milliseconds delay, const QObject *context, Callback callback) override
    {
        const Id id = ++lastId_;
        auto *timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        const QPointer<QObject> guard(const_cast<QObject *>(context));
        // A null guard alone cannot tell a context that was destroyed from one that was never
        // given; only the first suppresses the callback.
        const bool guarded = context != nullptr;
        QObject::connect(timer, &QTimer::timeout, timer,
                         [this, id, timer, guard, guarded, callback = std::move(callback)] {
                             // The entry goes first, so cancelling this id from inside the
                             // callback finds nothing. The timer is still emitting its signal
                             // here, hence deleteLater.
                             timers_.remove(id);
                             timer->deleteLater();
                             if (!guarded || guard)
                                 callback();
                         });
        timers_.insert(id, timer);
        timer->start(delay);
        return id;
    }

    void cancel(Id id) override
    {
        // Ids start at 1 and leave the map once they run, so take returns null for 0 and for
        // finished ids.
        if (QTimer *timer = timers_.take(id)) {
            timer->stop();
            timer->deleteLater();
        }
    }

private:
    QElapsedTimer clock_;
    QHash<Id, QTimer *> timers_;
    Id lastId_ = 0;
};

TimerSource *installed = nullptr;

} // namespace

void TimerSource::debounce(const QString &key, std::chrono::milliseconds delay, const QObject *context,
                           Callback callback)
{
    cancelDebounce(key);
    // The id is only known once started, so the callback finds its own entry
    // through a shared slot.
    auto ownId = std::make_shared<Id>(0);
    const Id id = start(delay, context, [this, key, ownId, callback = std::move(callback)] {
        // The entry is removed before the callback runs, so the callback can debounce the same key
        // again without its new entry being lost.
        if (debounced_.value(key) == *ownId)
            debounced_.remove(key);
        callback();
    });
    *ownId = id;
    debounced_.insert(key, id);
}

void TimerSource::cancelDebounce(const QString &key)
{
    if (const auto found = debounced_.find(key); found != debounced_.end()) {
        cancel(found.value());
        debounced_.erase(found);
    }
}

TimerSource &TimerSource::system()
{
    static SystemTimerSource source;
    return source;
}

TimerSource &TimerSource::current()
{
    return installed ? *installed : system();
}

void TimerSource::setCurrent(TimerSource *source)
{
    installed = source;
}
