/*
 * Drives the application lock through its states on a clock and timers that the tests move by
 * hand, so that limits such as 60,000 ms can be checked one millisecond to either side. The
 * controller is armed with secure(), locked, unlocked, paused and resumed, and the tests read its
 * flags, its unlock baseline and the number of stateChanged signals. Biometric prompts are
 * answered by a scripted plugin placed in the platform registry, and toasts go to a recorder.
 * Registry, toast presenter and key-value store are shared by the process, so the fixture sets
 * them up before each test and puts back the presenter and the plugin afterwards.
 */
#include "app/secure_application_controller.h"

#include "common/clock.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "platform/key_value_store.h"
#include "platform/standard_directories.h"
#include "platform/local_auth.h"
#include "platform/platform_registry.h"
#include "support/await_task.h"
#include "support/manual_timer_source.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QDateTime kLockStart(QDate(2026, 5, 4), QTime(9, 0));

// Gives an instant counted from the common start, so a case can state its time as the milliseconds
// since the unlock made there.
QDateTime lockAfter(qint64 ms)
{
    return kLockStart.addMSecs(ms);
}

QString secureLog()
{
    FileLogger &logger = FileLogger::instance();
    // The logger may still hold lines in memory; flushing puts them in the file before it is read.
    // A file that cannot be opened reads as empty text, which makes the expectations on its
    // content fail.
    logger.flushLogs();
    QFile file(logger.getLogFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Biometrics as a test scripts them: whether the device can check, and what
// one prompt answers (a verdict, or an authentication error).
class ScriptedAuthentication : public LocalAuthentication
{
public:
    bool isAvailable() const override { return canCheck; }
    QCoro::Task<bool> canCheckBiometrics() override { co_return canCheck; }
    QCoro::Task<bool> isDeviceSupported() override { co_return canCheck; }
    QCoro::Task<bool> authenticate(LocalAuthRequest request) override
    {
        // Counted before the error is thrown, so a prompt that ends in an error still counts as
        // shown.
        ++prompts;
        lastRequest = request;
        // A throw inside a coroutine reaches the caller where it awaits the task, the same place
        // where a verdict would arrive. An error set here takes precedence over the verdict.
        if (error)
            throw LocalAuthError(*error, QStringLiteral("scripted"));
        co_return verdict;
    }

    bool canCheck = true;
    bool verdict = true;
    std::optional<LocalAuthErrorCode> error;
    int prompts = 0;
    LocalAuthRequest lastRequest;
};

class SecureControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KeyValueStore::instance().open(applicationFolderPath());
        // Removes a choice that an earlier test may have saved, so each test begins with the
        // setting absent.
        KeyValueStore::instance().remove(QStringLiteral("kStorageFaceIdDevicePasswordFallback"));
        QObject::connect(&controller, &SecureApplicationController::stateChanged, [this] { ++notifications; });
        setToastPresenter(&toasts);
    }
    void TearDown() override
    {
        // The presenter is a plain pointer to a member of this fixture, so it has to be taken back
        // before the fixture is destroyed.
        setToastPresenter(nullptr);
        PlatformRegistry::instance().registerPlugin(std::make_shared<UnavailableLocalAuthentication>());
    }

    // An armed lock unlocked at the start instant.
    void armAndUnlock()
    {
        controller.secure();
        // The forced lock is needed because unlock() moves the baseline only when the window is
        // locked. Without it the baseline would stay 0, and the next unforced lock() would just
        // record a baseline instead of measuring the grace. The signals of these three steps are
        // then dropped, so a test counts only its own.
        controller.lock(true);
        controller.unlock();
        notifications = 0;
    }

    // Registers a new plugin on each call, so the prompt count starts at 0 and no scripted answer
    // is left over from an earlier case. The caller gets a bare reference, which relies on the
    // registry's shared pointer to keep the object alive.
    ScriptedAuthentication &scriptedAuth()
    {
        auto auth = std::make_shared<ScriptedAuthentication>();
        PlatformRegistry::instance().registerPlugin(auth);
        return *auth;
    }

    // Members are built in this order and destroyed in reverse: the clock and the timers are
    // already replaced when the controller is made, and stay replaced until it is gone.
    ScopedFixedClock clock {kLockStart};
    ScopedManualTimers timers;
    RecordingToasts toasts;
    SecureApplicationController controller;
    int notifications = 0;
};

TEST(SecureStateTest, CopyWithReplacesOnlyTheGivenFields)
{
    const SecureState start {true, false, true, false};
    EXPECT_EQ(start.copyWith(), start);
    EXPECT_EQ(start.copyWith(false), (SecureState {false, false, true, false}));
    // An empty optional means "keep this field": with the second and fourth given as true, {true,
    // false, true, false} becomes all true.
    EXPECT_EQ(start.copyWith(std::nullopt, true, std::nullopt, true), (SecureState {true, true, true, true}));
}

TEST_F(SecureControllerTest, LockFollowsTheGraceMinuteTheBaselineAndForce)
{
    struct Case
    {
        const char *what;
        bool armed;
        bool lockImmediately;
        bool unlockFirst; // an unlock at the start sets the baseline to it
        qint64 at;
        bool force;
        bool locks;
        qint64 baselineAfter;
    };
    const qint64 start = kLockStart.toMSecsSinceEpoch();
    // The grace is the time since the baseline, and its end is exclusive: 59,999 ms after the
    // unlock nothing locks, at 60,000 ms it does. A baseline of 0 means no unlock has been
    // recorded; an armed, unforced lock() then only stores the current time, here start + 5,000.
    // Forcing or locking immediately skips the grace, and a lock that takes effect leaves the
    // baseline as it was.
    const Case cases[] = {
        {"armed, baseline 0: only records the baseline", true, false, false, 5'000, false, false, start + 5'000},
        {"not armed, baseline 0: the baseline stays", false, false, false, 5'000, false, true, 0},
        {"59,999 ms after the unlock", true, false, true, 59'999, false, false, start},
        {"60,000 ms after the unlock", true, false, true, 60'000, false, true, start},
        {"forced within the grace", true, false, true, 10, true, true, start},
        {"forced with baseline 0", true, false, false, 10, true, true, 0},
        {"lock immediately within the grace", true, true, true, 10, false, true, start},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        // Each case moves the clock forward, so it is put back before the next controller is made;
        // otherwise the unlock would set a baseline later than the start the table counts from.
        clock.set(kLockStart);
        SecureApplicationController fresh;
        fresh.setLockImmediately(test.lockImmediately);
        if (test.unlockFirst) {
            fresh.secure();
            fresh.lock(true);
            fresh.unlock();
        }
        if (test.armed)
            fresh.secure();
        else
            fresh.open();
        // Time moves only after the optional unlock, so the distance between baseline and lock is
        // exactly the case's value.
        clock.set(lockAfter(test.at));
        fresh.lock(test.force);
        EXPECT_EQ(fresh.locked(), test.locks);
        EXPECT_EQ(fresh.blured(), test.locks) << "locking always veils";
        EXPECT_EQ(fresh.unlockBaseline(), test.baselineAfter);
    }
}

TEST_F(SecureControllerTest, NotificationsOnlyOnChangesExceptTheBlur)
{
    controller.secure();
    controller.secure();
    // The second secure() changes nothing and so sends no signal. The expected counts below are
    // running totals over the whole test, so a step added in between shifts all the later ones.
    EXPECT_EQ(notifications, 1);

    controller.lock(true);
    EXPECT_EQ(notifications, 2);
    controller.lock(true);
    controller.lockIfSecured(true);
    EXPECT_EQ(notifications, 2) << "a lock while locked notifies nobody";

    controller.unlock();
    const qint64 baseline = controller.unlockBaseline();
    EXPECT_EQ(baseline, kLockStart.toMSecsSinceEpoch());
    EXPECT_FALSE(controller.blured());
    // Five seconds pass before the second unlock, so a baseline wrongly moved by it would differ
    // from the first one.
    clock.set(lockAfter(5'000));
    controller.unlock();
    EXPECT_EQ(controller.unlockBaseline(), baseline) << "an unlock while open keeps the baseline";
    EXPECT_EQ(notifications, 3);

    controller.openBlur();
    controller.openBlur();
    controller.closeBlur();
    // Three blur calls take the total from 3 to 6, although the second openBlur() finds the blur
    // already open.
    EXPECT_EQ(notifications, 6) << "the blur notifies even when it stays";

    controller.pause();
    controller.pause();
    controller.unpause();
    controller.unpause();
    // Only the first pause() and the first unpause() change the state, so four calls add two
    // signals.
    EXPECT_EQ(notifications, 8);

    controller.open();
    controller.lockIfSecured(true);
    EXPECT_FALSE(controller.locked()) << "an open lock never locks";

    controller.dispose();
    controller.secure();
    // The ninth signal came from open(); the secure() after dispose() adds none.
    EXPECT_EQ(notifications, 9) << "no listener after dispose";
}

TEST_F(SecureControllerTest, TheBackgroundTimerLocksOnlyAWindowStillOpenAndNotPaused)
{
    armAndUnlock();
    controller.scheduleDelayedBackgroundLockIfNeeded();
    ASSERT_TRUE(controller.hasBackgroundLockTimer());
    // One millisecond short of the minute the window is still open; the next step completes the
    // 60,000 ms, locks it and leaves no timer behind.
    timers.advance(59'999);
    EXPECT_FALSE(controller.locked());
    timers.advance(1);
    EXPECT_TRUE(controller.locked()) << "the timer forces the lock past the grace";
    EXPECT_FALSE(controller.hasBackgroundLockTimer());

    controller.unlock();
    controller.scheduleDelayedBackgroundLockIfNeeded();
    // The pause comes after the timer was started, so this covers the check made when the timer
    // fires. The refusals further down cover the check made when it is to be started.
    controller.pause();
    timers.advance(60'000);
    EXPECT_FALSE(controller.locked()) << "paused when it fired";
    controller.unpause();

    controller.scheduleDelayedBackgroundLockIfNeeded();
    controller.cancelBackgroundLockTimer();
    timers.advance(60'000);
    EXPECT_FALSE(controller.locked()) << "cancelled by the return";

    controller.scheduleDelayedBackgroundLockIfNeeded();
    // Scheduling twice must not leave a stray timer that still locks the window after the lock has
    // been disarmed by open().
    controller.scheduleDelayedBackgroundLockIfNeeded();
    controller.open();
    timers.advance(60'000);
    EXPECT_FALSE(controller.locked()) << "the last method was removed meanwhile";

    struct Refusal
    {
        const char *what;
        std::function<void()> arrange;
    };
    // The rows build on one another and must stay in this order. Each removes the reason of the
    // row before and adds its own: secure() ends the unarmed state, unlock() ends the lock, and
    // unpause() ends the pause before immediate locking is switched on.
    const Refusal refusals[] = {
        {"not armed", [this] { controller.open(); }},
        {"locked", [this] {
             controller.secure();
             controller.lock(true);
         }},
        {"paused", [this] {
             controller.unlock();
             controller.pause();
         }},
        {"lock immediately", [this] {
             controller.unpause();
             controller.setLockImmediately(true);
         }},
    };
    for (const Refusal &refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        refusal.arrange();
        controller.scheduleDelayedBackgroundLockIfNeeded();
        EXPECT_FALSE(controller.hasBackgroundLockTimer());
    }
}

TEST_F(SecureControllerTest, ResumeKeepsALockAndSaysWhy)
{
    struct Case
    {
        const char *what;
        bool lockImmediately;
        qint64 pausedAt;
        bool unlockedAtPause;
        const char *line;
        qint64 pausedAtAfter;
        bool unlockedAtPauseAfter;
    };
    // The clock stands at the start instant, so a pause recorded 30,000 ms earlier gives an
    // absence of exactly that length.
    const qint64 away = kLockStart.toMSecsSinceEpoch() - 30'000;
    // A recorded pause is used up by the check: the time goes back to 0 and the unlocked flag to
    // false, whichever reason keeps the lock. With no pause recorded the check leaves the flag
    // alone, which is why that row still expects true afterwards and names no reason line.
    const Case cases[] = {
        {"lock immediately", true, away, true, "checkLockOnResume: lockImmediately -> keep locked", 0, false},
        {"no pause recorded", false, 0, true, nullptr, 0, true},
        {"locked before the absence", false, away, false, "checkLockOnResume: was locked before pause -> keep locked",
         0, false},
        {"locked while away", false, away, true, "checkLockOnResume: desktop -> skip short-background auto-unlock", 0,
         false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        SecureApplicationController fresh;
        fresh.secure();
        fresh.lock(true);
        fresh.setLockImmediately(test.lockImmediately);
        fresh.setPausedAt(test.pausedAt);
        fresh.setUnlockedAtPause(test.unlockedAtPause);
        fresh.checkLockOnResume();
        EXPECT_TRUE(fresh.locked()) << "coming back never unlocks by itself";
        EXPECT_EQ(fresh.pausedAt(), test.pausedAtAfter);
        EXPECT_EQ(fresh.unlockedAtPause(), test.unlockedAtPauseAfter);
        const QString log = secureLog();
        // The logged duration is now minus the pause time, or 0 when no pause was recorded; it is
        // not the time since 1970 that subtracting a 0 would give.
        const QString duration = QString::number(test.pausedAt ? 30'000 : 0);
        EXPECT_TRUE(log.contains(QStringLiteral("checkLockOnResume: locked=true, secured=true, lockImmediately=")
                                 + (test.lockImmediately ? QStringLiteral("true") : QStringLiteral("false"))
                                 + QStringLiteral(", pausedDuration=") + duration));
        if (test.line)
            EXPECT_TRUE(log.contains(QString::fromUtf8(test.line)));
    }

    // An open window only forgets its absence.
    armAndUnlock();
    controller.setPausedAt(away);
    controller.setUnlockedAtPause(true);
    controller.checkLockOnResume();
    EXPECT_FALSE(controller.locked());
    EXPECT_EQ(controller.pausedAt(), 0);
    EXPECT_FALSE(controller.unlockedAtPause());
}

TEST_F(SecureControllerTest, BiometricUnlockOutcomes)
{
    struct Case
    {
        const char *what;
        bool canCheck;
        bool fallbackOff;
        bool verdict;
        std::optional<LocalAuthErrorCode> error;
        bool unlocked;
        const char *toast;
    };
    // A success or a plain refusal is silent, and so are cancellations by the user or the system.
    // The lockout message appears only with the fallback off; with it on, a lockout gets the
    // general message, as does a code without a text of its own.
    const Case cases[] = {
        {"success", true, false, true, std::nullopt, true, nullptr},
        {"declined", true, false, false, std::nullopt, false, nullptr},
        {"no biometrics: no prompt", false, false, true, std::nullopt, false, nullptr},
        {"locked out, fallback off", true, true, false, LocalAuthErrorCode::lockedOut, false,
         "面部/指纹识别已锁定，请先用手机系统密码解锁后再试"},
        {"locked out for good, fallback off", true, true, false, LocalAuthErrorCode::permanentlyLockedOut, false,
         "面部/指纹识别已锁定，请先用手机系统密码解锁后再试"},
        {"locked out with the fallback on", true, false, false, LocalAuthErrorCode::lockedOut, false,
         "面部/指纹识别不可用，请稍后重试"},
        {"the fallback asked for while off", true, true, false, LocalAuthErrorCode::userFallback, false,
         "当前已关闭设备密码解锁，请使用面部/指纹识别"},
        {"another code", true, false, false, LocalAuthErrorCode::notEnrolled, false, "面部/指纹识别不可用，请稍后重试"},
        {"cancelled by the user", true, true, false, LocalAuthErrorCode::userCanceled, false, nullptr},
        {"cancelled by the system", true, false, false, LocalAuthErrorCode::systemCanceled, false, nullptr},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        toasts.messages.clear();
        ScriptedAuthentication &auth = scriptedAuth();
        auth.canCheck = test.canCheck;
        auth.verdict = test.verdict;
        auth.error = test.error;
        // The stored value says that the fallback is allowed, the opposite of the column, so it is
        // negated here. It has to be written before the unlock attempt that reads it.
        KeyValueStore::instance().write(QStringLiteral("kStorageFaceIdDevicePasswordFallback"), !test.fallbackOff);

        SecureApplicationController fresh;
        fresh.secure();
        // The window must be locked before the attempt, since the outcome is read from whether the
        // lock has gone.
        fresh.lock(true);
        awaitTask(fresh.tryUnlockWithFaceId());
        EXPECT_EQ(auth.prompts, test.canCheck ? 1 : 0);
        EXPECT_EQ(!fresh.locked(), test.unlocked);
        // The task has already finished here, yet the pause goes on: it ends by a timer, not with
        // the prompt. When the device cannot check biometrics there is no prompt and no pause
        // either.
        EXPECT_EQ(fresh.paused(), test.canCheck) << "paused through the prompt";
        if (test.canCheck) {
            // With the fallback off the prompt accepts biometrics only; with it on the request
            // leaves the device password open as a way in.
            EXPECT_EQ(auth.lastRequest.biometricOnly, test.fallbackOff);
            EXPECT_EQ(auth.lastRequest.title, QStringLiteral("请验证面部/指纹"));
            // 499 ms is the last moment still paused and one more completes the 500. Running the
            // timer out also keeps it from reaching into the next case.
            timers.advance(499);
            EXPECT_TRUE(fresh.paused());
            timers.advance(1);
            EXPECT_FALSE(fresh.paused()) << "unpaused 500 ms later";
        }
        if (test.toast)
            EXPECT_EQ(toasts.messages, QStringList {QString::fromUtf8(test.toast)});
        else
            EXPECT_TRUE(toasts.messages.isEmpty()) << toasts.messages.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(SecureControllerTest, ADeclinedPromptOnAnOpenWindowLocksOnlyPastTheGrace)
{
    ScriptedAuthentication &auth = scriptedAuth();
    auth.verdict = false;
    armAndUnlock();
    // A declined prompt asks for an unforced lock, so the grace decides: 10,000 ms after the
    // unlock is too early.
    clock.set(lockAfter(10'000));
    awaitTask(controller.tryUnlockWithFaceId());
    EXPECT_FALSE(controller.locked()) << "not forced: within the grace";
    // Lets the pause of the first prompt end before the second attempt begins.
    timers.advance(500);
    // 70,000 ms after the same unlock is past the 60,000 ms grace, since the declined prompt did
    // not move the baseline.
    clock.set(lockAfter(70'000));
    awaitTask(controller.tryUnlockWithFaceId());
    EXPECT_TRUE(controller.locked());
}

} // namespace
