#pragma once

#include <QString>

#include <chrono>
#include <functional>

// Debounce and throttle by text key, one key space for the whole process, on
// the UI event loop: work asked for from several places under one key (the
// account balances' "loadCashs") runs once. Each wait runs on the timer
// source in effect when it started.
class KeyedTimers
{
public:
    using Callback = std::function<void()>;

    // Runs `callback` once `duration` passed without another debounce of
    // `key`; a later call replaces the pending callback and starts the wait
    // again.
    static void debounce(const QString &key, std::chrono::milliseconds duration, Callback callback);
    // Runs `callback` at once unless `key` ran within the last `duration`;
    // calls inside that window are dropped. True when it ran.
    static bool throttle(const QString &key, std::chrono::milliseconds duration, Callback callback);

    // Drops the pending debounce of `key` and ends its throttle window.
    static void cancel(const QString &key);
    static void cancelAll();
    // Whether a debounced callback of `key` is waiting.
    static bool isPending(const QString &key);
};
