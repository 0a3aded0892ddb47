/*
 * Keeps the lock state and moves it through copyWith and setState, so each change replaces the
 * whole value and notifies the listeners. An unforced lock is measured against the moment of the
 * last unlock, while the background timer locks by force. A biometric attempt pauses the
 * controller, and during a pause the timer neither starts nor locks; a short delay after the
 * attempt ends the pause. The time the window went away must be recorded before checkLockOnResume
 * runs.
 */
#include "app/secure_application_controller.h"

#include "common/clock.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "platform/key_value_store.h"
#include "platform/local_auth.h"
#include "platform/platform_registry.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QPointer>

#include <nlohmann/json.hpp>

namespace {

const QString kSecureTag = QStringLiteral("secure");

QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// "kStorageFaceIdDevicePasswordFallback"; absent (or not a flag) is on.
bool devicePasswordFallback()
{
    const nlohmann::ordered_json stored =
        KeyValueStore::instance().read(QStringLiteral("kStorageFaceIdDevicePasswordFallback"));
    return stored.is_boolean() ? stored.get<bool>() : true;
}

} // namespace

// An argument left as nullopt keeps the present value. The four optionals are positional: locked,
// secured, paused, blur.
SecureState SecureState::copyWith(std::optional<bool> newLocked, std::optional<bool> newSecured,
                                  std::optional<bool> newPaused, std::optional<bool> newBlur) const
{
    SecureState next = *this;
    next.locked = newLocked.value_or(locked);
    next.secured = newSecured.value_or(secured);
    next.paused = newPaused.value_or(paused);
    next.blur = newBlur.value_or(blur);
    return next;
}

SecureApplicationController::SecureApplicationController(QObject *parent)
    : QObject(parent)
{
}

SecureApplicationController::~SecureApplicationController()
{
    // The timer callback uses this object, so the timer goes first.
    cancelBackgroundLockTimer();
}

void SecureApplicationController::setState(const SecureState &state)
{
    state_ = state;
    Q_EMIT stateChanged();
}

void SecureApplicationController::secure()
{
    if (!state_.secured)
        setState(state_.copyWith(std::nullopt, true));
}

void SecureApplicationController::open()
{
    if (state_.secured)
        setState(state_.copyWith(std::nullopt, false));
}

void SecureApplicationController::lock(bool force)
{
    if (state_.locked)
        return;
    // A forced lock, or the setting to lock at once, skips both the grace check and the recording
    // of a first baseline.
    if (!force && !lockImmediately_) {
        const qint64 now = Clock::nowMSecsSinceEpoch();
        if (unlockBaseline_ == 0 && state_.secured) {
            unlockBaseline_ = now;
            return;
        }
        // After an unlock at 100000 ms, a call at 130000 finds 30000 and leaves the window open; a
        // call at 160000 finds exactly 60000 and locks.
        if (now - unlockBaseline_ < kGraceMs)
            return;
    }
    // No on-screen keyboard may stay over the lock screen; a platform
    // without one ignores the request.
    if (QGuiApplication::instance())
        if (QInputMethod *input = QGuiApplication::inputMethod())
            input->hide();
    setState(state_.copyWith(true, std::nullopt, std::nullopt, true));
}

void SecureApplicationController::lockIfSecured(bool force)
{
    if (state_.secured)
        lock(force);
}

void SecureApplicationController::unlock()
{
    if (!state_.locked)
        return;
    unlockBaseline_ = Clock::nowMSecsSinceEpoch();
    setState(state_.copyWith(false, std::nullopt, std::nullopt, false));
}

void SecureApplicationController::pause()
{
    if (!state_.paused)
        setState(state_.copyWith(std::nullopt, std::nullopt, true));
}

void SecureApplicationController::unpause()
{
    if (state_.paused)
        setState(state_.copyWith(std::nullopt, std::nullopt, false));
}

void SecureApplicationController::openBlur()
{
    setState(state_.copyWith(std::nullopt, std::nullopt, std::nullopt, true));
}

void SecureApplicationController::closeBlur()
{
    setState(state_.copyWith(std::nullopt, std::nullopt, std::nullopt, false));
}

void SecureApplicationController::scheduleDelayedBackgroundLockIfNeeded()
{
    // Cancelling first means that a second call restarts the full wait and only one timer is
    // pending.
    cancelBackgroundLockTimer();
    if (!state_.secured || state_.locked || state_.paused || lockImmediately_)
        return;
    backgroundLockTimer_ = TimerSource::current().start(std::chrono::milliseconds(kGraceMs), this, [this] {
        // The timer has fired, so its id is dropped before anything asks for it or cancels it. The
        // state is read again because it may have changed during the wait, and the lock is forced
        // because the grace check could otherwise turn it down.
        backgroundLockTimer_.reset();
        if (state_.secured && !state_.locked && !state_.paused)
            lock(true);
    });
}

void SecureApplicationController::cancelBackgroundLockTimer()
{
    if (!backgroundLockTimer_)
        return;
    TimerSource::current().cancel(*backgroundLockTimer_);
    backgroundLockTimer_.reset();
}

void SecureApplicationController::touchUnlockBaselineIfNeeded()
{
    // Gives an armed, open window a starting moment, so that the next unforced lock() is measured
    // against it and not used up on recording one.
    if (state_.secured && !state_.locked && unlockBaseline_ == 0)
        unlockBaseline_ = Clock::nowMSecsSinceEpoch();
}

void SecureApplicationController::checkLockOnResume()
{
    // An unset pausedAt_ gives 0 and not the time since the epoch. The duration only goes to the
    // log.
    const qint64 pausedDuration = pausedAt_ >= 1 ? Clock::nowMSecsSinceEpoch() - pausedAt_ : 0;
    logInfo(QStringLiteral("checkLockOnResume: locked=%1, secured=%2, lockImmediately=%3, pausedDuration=%4")
                .arg(yesNo(state_.locked), yesNo(state_.secured), yesNo(lockImmediately_))
                .arg(pausedDuration),
            kSecureTag);
    if (state_.locked && state_.secured) {
        if (lockImmediately_) {
            logInfo(QStringLiteral("checkLockOnResume: lockImmediately -> keep locked"), kSecureTag);
        } else if (pausedAt_ < 1) {
            return;
        } else if (!unlockedAtPause_) {
            logInfo(QStringLiteral("checkLockOnResume: was locked before pause -> keep locked"), kSecureTag);
            pausedAt_ = 0;
            return;
        } else {
            // A lock that engaged while the window was away stays until the
            // user unlocks: no automatic unlock after a short absence.
            logInfo(QStringLiteral("checkLockOnResume: desktop -> skip short-background auto-unlock"), kSecureTag);
        }
    }
    pausedAt_ = 0;
    unlockedAtPause_ = false;
}

QCoro::Task<> SecureApplicationController::tryUnlockWithFaceId()
{
    LocalAuthentication *auth = PlatformRegistry::instance().find<LocalAuthentication>();
    if (!auth)
        co_return;
    // The controller may be destroyed while either await is pending. self is null then, so members
    // are touched only after it is checked.
    QPointer<SecureApplicationController> self(this);
    bool usable = false;
    try {
        usable = co_await auth->canCheckBiometrics();
    } catch (...) {
        usable = false;
    }
    if (!self || !usable)
        co_return;

    pause();
    LocalAuthRequest request;
    request.reason = translate(QStringLiteral("面部/指纹识别"));
    request.title = translate(QStringLiteral("请验证面部/指纹"));
    request.cancelText = translate(QStringLiteral("取消"));
    request.confirmText = translate(QStringLiteral("取消"));
    request.biometricOnly = !devicePasswordFallback();
    try {
        const bool passed = co_await auth->authenticate(request);
        if (self) {
            // A refusal locks without force: a locked window stays as it is, and an open one
            // within the grace minute stays open.
            if (passed)
                unlock();
            else
                lockIfSecured();
        }
    } catch (const LocalAuthError &error) {
        logInfo(QStringLiteral("local auth failed: ") + QString::fromUtf8(error.what()), kSecureTag);
        const bool fallback = devicePasswordFallback();
        const LocalAuthErrorCode code = error.code();
        // The two special notices apply only with the password fallback off; with it on, the same
        // codes get the general notice. A cancel by the user or the system shows nothing.
        if (!fallback && (code == LocalAuthErrorCode::lockedOut || code == LocalAuthErrorCode::permanentlyLockedOut))
            showToast(translate(QStringLiteral("面部/指纹识别已锁定，请先用手机系统密码解锁后再试")));
        else if (!fallback && code == LocalAuthErrorCode::userFallback)
            showToast(translate(QStringLiteral("当前已关闭设备密码解锁，请使用面部/指纹识别")));
        else if (code != LocalAuthErrorCode::userCanceled && code != LocalAuthErrorCode::systemCanceled)
            showToast(translate(QStringLiteral("面部/指纹识别不可用，请稍后重试")));
        if (self)
            lockIfSecured();
    } catch (...) {
        // Anything but an authentication error is not the user's to see.
    }
    // Reached after success, refusal and error alike, so the pause ends in each case while the
    // controller exists.
    if (self)
        TimerSource::current().start(std::chrono::milliseconds(kUnpauseDelayMs), this, [this] { unpause(); });
}

void SecureApplicationController::dispose()
{
    cancelBackgroundLockTimer();
    // The null receiver and slot match every connection of stateChanged; the object itself lives
    // on.
    disconnect(this, &SecureApplicationController::stateChanged, nullptr, nullptr);
}
