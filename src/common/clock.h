#pragma once

#include <QDateTime>

#include <functional>

// The one source of "now" for the whole application. Everything that asks for
// the current time goes through here so that tests, and computations that must
// agree on a single instant, can substitute a fixed or scripted clock.
class Clock
{
public:
    using Source = std::function<QDateTime()>;

    // The current local time (or the substituted one).
    static QDateTime now();
    static qint64 nowMSecsSinceEpoch();

    // Substitutes the clock; an empty source restores the system clock.
    static void setSource(Source source);
    // Freezes the clock at one instant, handed out in local time.
    static void setFixed(const QDateTime &instant);
    static void reset();
};

// Substitutes a fixed clock for the lifetime of the object and restores the
// system clock afterwards, so a failing test cannot leak its time into others.
class ScopedFixedClock
{
public:
    explicit ScopedFixedClock(const QDateTime &instant) { Clock::setFixed(instant); }
    ~ScopedFixedClock() { Clock::reset(); }
    ScopedFixedClock(const ScopedFixedClock &) = delete;
    ScopedFixedClock &operator=(const ScopedFixedClock &) = delete;

    void set(const QDateTime &instant) { Clock::setFixed(instant); }
};
