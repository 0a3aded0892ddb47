#pragma once

#include <QObject>

#include <QDateTime>

#include <optional>

// The application lock's state: whether a lock is set (secured), whether the
// window is locked now, paused while a system dialog holds the focus, and the
// lock-immediately and blur preferences.
class SecureApplicationController : public QObject
{
    Q_OBJECT
public:
    explicit SecureApplicationController(QObject *parent = nullptr);

    bool secured() const { return secured_; }
    bool locked() const { return locked_; }
    bool paused() const { return paused_; }
    bool lockImmediately() const { return lockImmediately_; }
    bool blur() const { return blur_; }

    void secure();
    void open();
    void lock();
    void unlock();
    void pause();
    void unpause();
    void setLockImmediately(bool on);
    void setBlur(bool on);

    // Locks when a lock is set and not paused; without `force` only after the
    // one-minute grace since the last unlock.
    void lockIfSecured(bool force = false);
    // Starts an unlock by biometrics; the lock screen handles its outcome.
    void tryUnlockWithFaceId();
    // Remembers now as the last unlock when none is known yet.
    void touchUnlockBaselineIfNeeded();
    std::optional<QDateTime> unlockBaseline() const { return unlockBaseline_; }

    static constexpr int kGraceSeconds = 60;

Q_SIGNALS:
    void stateChanged();
    void faceIdUnlockRequested();

private:
    bool secured_ = false;
    bool locked_ = false;
    bool paused_ = false;
    bool lockImmediately_ = false;
    bool blur_ = false;
    std::optional<QDateTime> unlockBaseline_;
};
