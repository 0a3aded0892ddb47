#include "common/keyed_timers.h"

#include "common/timer_source.h"

#include <QHash>

#include <memory>

namespace {

// A wait under way: the source it runs on (the one in effect when it
// started) and its id there.
struct KeyedWait
{
    TimerSource *source = nullptr;
    TimerSource::Id id = 0;

    bool operator==(const KeyedWait &other) const { return source == other.source && id == other.id; }
};

struct KeyedWaits
{
    QHash<QString, KeyedWait> debounced;
    QHash<QString, KeyedWait> throttled;
};

KeyedWaits &keyedWaits()
{
    static KeyedWaits instance;
    return instance;
}

void drop(QHash<QString, KeyedWait> &table, const QString &key)
{
    if (const auto found = table.find(key); found != table.end()) {
        found->source->cancel(found->id);
        table.erase(found);
    }
}

// Starts `callback` after `duration` as the wait of `key` in `table`, which
// leaves the table before the callback runs (so that the callback may start
// the same key again).
void startKeyedWait(QHash<QString, KeyedWait> &table, const QString &key, std::chrono::milliseconds duration,
                    KeyedTimers::Callback callback)
{
    TimerSource &source = TimerSource::current();
    // The id is only known once started, so the call finds its own entry
    // through a shared slot.
    auto own = std::make_shared<KeyedWait>();
    own->source = &source;
    own->id = source.start(duration, nullptr, [&table, key, own, callback = std::move(callback)] {
        if (table.value(key) == *own)
            table.remove(key);
        if (callback)
            callback();
    });
    table.insert(key, *own);
}

} // namespace

void KeyedTimers::debounce(const QString &key, std::chrono::milliseconds duration, Callback callback)
{
    drop(keyedWaits().debounced, key);
    startKeyedWait(keyedWaits().debounced, key, duration, std::move(callback));
}

bool KeyedTimers::throttle(const QString &key, std::chrono::milliseconds duration, Callback callback)
{
    if (keyedWaits().throttled.contains(key))
        return false;
    startKeyedWait(keyedWaits().throttled, key, duration, {});
    callback();
    return true;
}

void KeyedTimers::cancel(const QString &key)
{
    drop(keyedWaits().debounced, key);
    drop(keyedWaits().throttled, key);
}

void KeyedTimers::cancelAll()
{
    for (const QString &key : keyedWaits().debounced.keys())
        drop(keyedWaits().debounced, key);
    for (const QString &key : keyedWaits().throttled.keys())
        drop(keyedWaits().throttled, key);
}

bool KeyedTimers::isPending(const QString &key)
{
    return keyedWaits().debounced.contains(key);
}
