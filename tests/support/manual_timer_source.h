#pragma once

#include "common/keyed_timers.h"
#include "common/timer_source.h"

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <vector>

// A timer source whose clock moves only when the test advances it; due
// calls run in the order of their due time (ties: the order they were
// started), each at its own moment, so chained timers (animation frames)
// run as they would in real time.
class ManualTimerSource : public TimerSource
{
public:
    qint64 elapsedMs() const override { return now_; }

    Id start(std::chrono::milliseconds delay, const QObject *context, Callback callback) override
    {
        const Id id = ++lastId_;
        pending_.push_back(Entry {id, now_ + std::max<qint64>(0, delay.count()),
                                  QPointer<QObject>(const_cast<QObject *>(context)), context != nullptr,
                                  std::move(callback)});
        return id;
    }

    void cancel(Id id) override
    {
        std::erase_if(pending_, [id](const Entry &entry) { return entry.id == id; });
    }

    // Moves the clock on by `ms`, running every call that falls due on the way.
    void advance(qint64 ms)
    {
        const qint64 target = now_ + ms;
        while (true) {
            const auto next = std::min_element(pending_.begin(), pending_.end(), [](const Entry &a, const Entry &b) {
                return a.due != b.due ? a.due < b.due : a.id < b.id;
            });
            if (next == pending_.end() || next->due > target)
                break;
            Entry entry = std::move(*next);
            pending_.erase(next);
            now_ = entry.due;
            if (!entry.guarded || entry.context)
                entry.callback();
        }
        now_ = target;
    }
    // Runs what is due now (zero-delay calls), without moving the clock.
    void flush() { advance(0); }

    int pendingCount() const { return int(pending_.size()); }

private:
    struct Entry
    {
        Id id;
        qint64 due;
        QPointer<QObject> context;
        bool guarded;
        Callback callback;
    };
    std::vector<Entry> pending_;
    qint64 now_ = 0;
    Id lastId_ = 0;
};

// Installs a manual timer source for the lifetime of the object; widgets made
// meanwhile take it. Declare it before the widgets, so they go first.
class ScopedManualTimers
{
public:
    ScopedManualTimers() { TimerSource::setCurrent(&source); }
    ~ScopedManualTimers()
    {
        // Keyed waits started meanwhile hold this source; none may reach it
        // once it is gone.
        KeyedTimers::cancelAll();
        TimerSource::setCurrent(nullptr);
    }
    ScopedManualTimers(const ScopedManualTimers &) = delete;
    ScopedManualTimers &operator=(const ScopedManualTimers &) = delete;

    void advance(qint64 ms) { source.advance(ms); }
    void flush() { source.flush(); }

    ManualTimerSource source;
};
