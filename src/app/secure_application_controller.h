#pragma once

#include "common/timer_source.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

// What the application lock shows: whether a lock is armed (secured), whether
// the lock screen is up, whether decisions are suspended while one of our own
// system prompts or pickers is in front, and whether the content is veiled.
// A value: every change makes a new one.
struct SecureState
{
    bool locked = false;
    bool secured = false;
    bool paused = false;
    bool blur = false;

    SecureState copyWith(std::optional<bool> locked = std::nullopt, std::optional<bool> secured = std::nullopt,
                         std::optional<bool> paused = std::nullopt, std::optional<bool> blur = std::nullopt) const;

    bool operator==(const SecureState &) const = default;
};

// The one lock controller of the process: it decides when the window locks
// and unlocks, keeps the grace minute after an unlock and the background
// timer, and runs the biometric unlock. It draws nothing; the wrapper round
// the root view listens to `stateChanged` (sent on every notification, also
// when the state stays the same) and feeds it the window's events.
class SecureApplicationController : public QObject
{
    Q_OBJECT
public:
    // The grace after an unlock and the background timer.
    static constexpr qint64 kGraceMs = 60'000;
    static constexpr qint64 kUnpauseDelayMs = 500;

    explicit SecureApplicationController(QObject *parent = nullptr);
    ~SecureApplicationController() override;

    const SecureState &state() const { return state_; }
    bool locked() const { return state_.locked; }
    bool paused() const { return state_.paused; }
    bool blured() const { return state_.blur; }
    bool secured() const { return state_.secured; }

    // Milliseconds since the epoch; 0 = not set.
    qint64 unlockBaseline() const { return unlockBaseline_; }
    qint64 pausedAt() const { return pausedAt_; }
    bool unlockedAtPause() const { return unlockedAtPause_; }
    // The window went away: the wrapper records when, and whether it was open.
    void setPausedAt(qint64 ms) { pausedAt_ = ms; }
    void setUnlockedAtPause(bool unlocked) { unlockedAtPause_ = unlocked; }

    // Copies of the settings "进入后台立即上锁" and "后台模糊".
    bool lockImmediately() const { return lockImmediately_; }
    bool secureBlur() const { return secureBlur_; }
    void setLockImmediately(bool on) { lockImmediately_ = on; }
    void setSecureBlur(bool on) { secureBlur_ = on; }

    void secure();
    void open();
    // Without `force`, not within the grace minute after the last unlock, and
    // an armed lock never looked at yet only takes now as that moment.
    void lock(bool force);
    void lockIfSecured(bool force = false);
    void unlock();
    void pause();
    void unpause();
    void openBlur();
    void closeBlur();

    // A one-shot 60 s timer that locks a window left open in the background.
    void scheduleDelayedBackgroundLockIfNeeded();
    void cancelBackgroundLockTimer();
    bool hasBackgroundLockTimer() const { return backgroundLockTimer_.has_value(); }

    void touchUnlockBaselineIfNeeded();
    // The window came back to the foreground.
    void checkLockOnResume();
    // Asks the platform's biometrics; completes when the attempt is over.
    QCoro::Task<> tryUnlockWithFaceId();

    // Cancels the timer and drops every listener.
    void dispose();

Q_SIGNALS:
    void stateChanged();

private:
    void setState(const SecureState &state);

    SecureState state_;
    qint64 unlockBaseline_ = 0;
    qint64 pausedAt_ = 0;
    bool unlockedAtPause_ = false;
    bool lockImmediately_ = false;
    bool secureBlur_ = false;
    std::optional<TimerSource::Id> backgroundLockTimer_;
};
