#pragma once

#include "platform/platform_plugin.h"

#include <QCoro/QCoroTask>

#include <stdexcept>

// Why an authentication did not happen.
enum class LocalAuthErrorCode {
    notAvailable,
    notEnrolled,
    passcodeNotSet,
    lockedOut,
    permanentlyLockedOut,
    userFallback,
    userCanceled,
    systemCanceled,
    other,
};

// The local authentication could not ask or was stopped; a plain "no" from
// the user is the answer false instead.
class LocalAuthError : public std::runtime_error
{
public:
    LocalAuthError(LocalAuthErrorCode code, const QString &message);

    LocalAuthErrorCode code() const { return code_; }

private:
    LocalAuthErrorCode code_;
};

struct LocalAuthRequest
{
    QString reason;
    QString title;
    QString cancelText;
    QString confirmText;
    // Without it the device password is accepted in place of biometrics.
    bool biometricOnly = false;
};

// Biometrics with the device password as fallback.
class LocalAuthentication : public PlatformPlugin
{
public:
    QString registrationKey() const override { return QStringLiteral("local_auth"); }

    virtual QCoro::Task<bool> canCheckBiometrics() = 0;
    virtual QCoro::Task<bool> isDeviceSupported() = 0;
    // True when the user proved who they are, false when they declined;
    // throws LocalAuthError when no authentication could take place.
    virtual QCoro::Task<bool> authenticate(LocalAuthRequest request) = 0;
};

// The desktop offers applications no biometric prompt here: nothing can be
// checked, and every authentication fails with notAvailable.
class UnavailableLocalAuthentication : public LocalAuthentication
{
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<bool> canCheckBiometrics() override;
    QCoro::Task<bool> isDeviceSupported() override;
    QCoro::Task<bool> authenticate(LocalAuthRequest request) override;
};
