#pragma once

#include <QString>
#include <QtGlobal>

class KeyValueStore;

// Wrong lock codes in a row, PIN and gesture together. After five, entry
// waits 30 seconds, twice as long for each further wrong code, at most 15
// minutes. The count and the end of the wait live in this computer's
// key-value store, so a restart does not shorten the wait, and a clock set
// back cannot stretch it beyond the wait its count earns.
class AppLockAttempts
{
public:
    static constexpr int kFreeAttempts = 5;
    static constexpr qint64 kFirstWaitMs = 30'000;
    static constexpr qint64 kLongestWaitMs = 15 * 60'000;

    explicit AppLockAttempts(KeyValueStore &store);

    // The wait that `failures` wrong codes in a row earn; 0 below five.
    static qint64 waitFor(int failures);

    int failures() const;
    // Milliseconds until a code may be tried again; 0 when it may now.
    qint64 remainingWaitMs() const;
    // "错误次数过多，请%s秒后再试" with the whole seconds left, translated;
    // empty while a code may be tried.
    QString waitMessage() const;

    // A wrong code; returns the wait it starts (0 while still free).
    qint64 recordFailure();
    // A right code clears the count and any wait.
    void recordSuccess();

private:
    struct Record
    {
        int failures = 0;
        qint64 until = 0;
    };
    Record read() const;
    void write(const Record &record) const;

    KeyValueStore &store_;
};
