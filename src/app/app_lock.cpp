/*
 * Decides when the application is locked and passes that on to the secure controller, which is
 * built on first use. The lock counts as set up while the code store reports a lock or biometrics
 * are on; after a change to either, onSecureSettingChanged() brings the controller in line.
 * Lock-at-once and blur are read from the profile and written back to it.
 * syncSecureStateWithProfile() applies the profile before it tries the start-up lock, which runs
 * at most once between sign-outs.
 */
#include "app/app_lock.h"

#include "app/data_center.h"
#include "app/profile/app_lock_attempts.h"
#include "app/profile/app_lock_code_store.h"
#include "app/profile_sync.h"
#include "app/secure_application_controller.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "platform/key_value_store.h"
#include "platform/local_auth.h"
#include "platform/platform_registry.h"
#include "platform/system_prompt_guard.h"

#include <QCoro/QCoroFuture>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

namespace {

const QString kStorageFaceIdEnable = QStringLiteral("kStorageFaceIdEnable");
const QString kStorageFaceIdFallback = QStringLiteral("kStorageFaceIdDevicePasswordFallback");

KeyValueStore &lockStore()
{
    return KeyValueStore::instance();
}

} // namespace

AppLock::AppLock(DataCenter &center)
    : center_(center)
    , lockCodes_(std::make_unique<AppLockCodeStore>(lockStore()))
    , attempts_(std::make_unique<AppLockAttempts>(lockStore()))
{
    // Loaded before the two listeners below are attached, so this first read is not written
    // straight back to the store.
    reloadStoredState();
    faceIdEnable_.listen(this, [](bool on) { lockStore().write(kStorageFaceIdEnable, on); });
    faceIdAllowDevicePassword_.listen(this, [](bool on) { lockStore().write(kStorageFaceIdFallback, on); });

    // The platform's own file, folder and photo dialogs neither lock nor veil.
    setSystemPromptHooks([this] { securePause(); }, [this] { secureUnpause(); });

    UserController::instance().uidObservable().listen(this, [this](qint64 uid) {
        if (uid <= 0)
            handleSignedOut();
    });
}

AppLock::~AppLock()
{
    // The hooks hold this object's pointer; left in place, a later dialog would call into a
    // destroyed lock.
    setSystemPromptHooks({}, {});
}

void AppLock::reloadStoredState()
{
    faceIdEnable_.set(lockStore().readBool(kStorageFaceIdEnable));
    // Read raw instead of through readBool(), because a missing or non-boolean value has to count
    // as true: only a stored false turns the fallback off.
    const nlohmann::ordered_json fallback = lockStore().read(kStorageFaceIdFallback);
    faceIdAllowDevicePassword_.set(fallback.is_boolean() ? fallback.get<bool>() : true);
}

bool AppLock::hasSecure() const
{
    return lockCodes_->isLockOn() || faceIdEnable_.get();
}

AppLockCodeStore &AppLock::lockCodes()
{
    return *lockCodes_;
}

AppLockAttempts &AppLock::attempts()
{
    return *attempts_;
}

SecureApplicationController &AppLock::secureController()
{
    if (!secureController_) {
        secureController_ = std::make_unique<SecureApplicationController>();
        secureController_->setLockImmediately(center_.profile().get().ext_setting.lockImmediately);
        secureController_->setSecureBlur(center_.profile().get().ext_setting.blur);
        // Runs after the pointer is set, since onSecureSettingChanged() returns at once without a
        // controller.
        onSecureSettingChanged();
    }
    return *secureController_;
}

void AppLock::onSecureSettingChanged()
{
    if (!secureController_)
        return; // applied when the controller is built
    if (hasSecure()) {
        secureController_->secure();
    } else {
        // With no unlock method left, a cover still showing would have nothing to lift it, so it
        // is released here.
        secureController_->open();
        if (secureController_->locked())
            secureController_->unlock();
    }
}

QCoro::Task<bool> AppLock::verifyCode(bool gesture, QString code)
{
    // The hash is read here, on the caller's thread; the worker gets copies and touches no member
    // of the lock.
    const QString hash = lockCodes_->storedHash(gesture);
    co_return co_await QtConcurrent::run([hash, code] { return AppLockCodeStore::matchesHash(hash, code); });
}

bool AppLock::setPinCode(const QString &code)
{
    const bool stored = lockCodes_->setPin(code);
    onSecureSettingChanged();
    return stored;
}

bool AppLock::setGestureCode(const QString &code)
{
    const bool stored = lockCodes_->setGesture(code);
    onSecureSettingChanged();
    return stored;
}

void AppLock::setFaceIdEnable(bool on)
{
    faceIdEnable_.set(on);
    onSecureSettingChanged();
}

void AppLock::setFaceIdAllowDevicePassword(bool on)
{
    faceIdAllowDevicePassword_.set(on);
}

void AppLock::setLockImmediately(bool on)
{
    // The profile is copied, changed and set back whole, so syncProfile() runs with the new value
    // in place.
    ProfileBean profile = center_.profile().get();
    profile.ext_setting.lockImmediately = on;
    center_.profile().set(profile);
    center_.profileSync().syncProfile();
    secureController().setLockImmediately(on);
}

void AppLock::setSecureBlur(bool on)
{
    ProfileBean profile = center_.profile().get();
    profile.ext_setting.blur = on;
    center_.profile().set(profile);
    center_.profileSync().syncProfile();
    secureController().setSecureBlur(on);
}

QCoro::Task<> AppLock::secureLock()
{
    if (faceIdEnable_.get()) {
        bool usable = false;
        if (auto *auth = PlatformRegistry::instance().find<LocalAuthentication>())
            usable = co_await auth->canCheckBiometrics();
        if (!usable) {
            setFaceIdEnable(false);
            showToast(translate(QStringLiteral("设备不支持人脸或指纹识别")));
        }
    }
    // Asked after the biometric check, which may just have switched off the only method.
    if (!hasSecure())
        co_return;
    SecureApplicationController &controller = secureController();
    controller.secure();
    controller.lockIfSecured(true);
    // Waits for the event loop, so the prompt starts after the locking above is done; the
    // controller as context drops the call if it is destroyed first.
    if (faceIdEnable_.get())
        QTimer::singleShot(0, &controller, [&controller] { controller.tryUnlockWithFaceId(); });
}

void AppLock::tryStartupSecureLockIfNeeded()
{
    if (startupLockApplied_ || !hasSecure() || center_.profile().get().quick_bill)
        return;
    // Set before secureLock(), which can suspend at the biometric check; a second call meanwhile
    // must not lock again.
    startupLockApplied_ = true;
    logInfo(QStringLiteral("tryStartupSecureLock"), QStringLiteral("secure"));
    secureLock();
}

void AppLock::syncSecureStateWithProfile()
{
    onSecureSettingChanged();
    SecureApplicationController &controller = secureController();
    controller.setLockImmediately(center_.profile().get().ext_setting.lockImmediately);
    controller.setSecureBlur(center_.profile().get().ext_setting.blur);
    tryStartupSecureLockIfNeeded();
    controller.touchUnlockBaselineIfNeeded();
}

void AppLock::securePause()
{
    secureController().pause();
}

void AppLock::secureUnpause()
{
    // Focus changes that arrive as the dialog closes still fall into the pause, which ends 500 ms
    // later.
    QTimer::singleShot(500, this, [this] { secureController().unpause(); });
}

void AppLock::handleSignedOut()
{
    startupLockApplied_ = false;
}
