#pragma once

#include "common/observable.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

class AppLockCodeStore;
class DataCenter;
class SecureApplicationController;
class AppLockAttempts;

// The application lock: the PIN and gesture codes, biometric unlock and the
// controller that covers the window. The codes live in the device-local
// store; the lock's behaviour (lock at once, blur) follows the profile.
class AppLock : public QObject
{
    Q_OBJECT
public:
    explicit AppLock(DataCenter &center);
    ~AppLock() override;

    Observable<bool> &faceIdEnable() { return faceIdEnable_; }
    Observable<bool> &faceIdAllowDevicePassword() { return faceIdAllowDevicePassword_; }
    bool startupLockApplied() const { return startupLockApplied_; }

    bool hasSecure() const;
    SecureApplicationController &secureController();
    AppLockCodeStore &lockCodes();
    // Wrong codes in a row and the wait they earn.
    AppLockAttempts &attempts();
    // Checks a PIN or gesture code against its stored hash on a worker.
    QCoro::Task<bool> verifyCode(bool gesture, QString code);
    bool setPinCode(const QString &code);
    bool setGestureCode(const QString &code);
    void setFaceIdEnable(bool on);
    void setFaceIdAllowDevicePassword(bool on);
    void setLockImmediately(bool on);
    void setSecureBlur(bool on);
    QCoro::Task<> secureLock();
    void tryStartupSecureLockIfNeeded();
    void syncSecureStateWithProfile();
    void securePause();
    void secureUnpause();
    // The user signed out: the next sign-in may lock again.
    void handleSignedOut();

    // Reads the biometric switches again from the device-local store.
    void reloadStoredState();

    // The lock codes or the profile's lock settings changed.
    void onSecureSettingChanged();

private:
    DataCenter &center_;
    Observable<bool> faceIdEnable_ {false};
    Observable<bool> faceIdAllowDevicePassword_ {true};
    bool startupLockApplied_ = false;
    std::unique_ptr<SecureApplicationController> secureController_;
    std::unique_ptr<AppLockCodeStore> lockCodes_;
    std::unique_ptr<AppLockAttempts> attempts_;
};
