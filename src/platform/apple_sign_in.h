#pragma once

#include "platform/platform_plugin.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>
#include <stdexcept>

enum class AppleIdScope { email, fullName };

// What Apple hands back after the user agreed; the name and e-mail only on
// the first authorisation.
struct AppleIdCredential
{
    std::optional<QString> userIdentifier;
    std::optional<QString> identityToken;
    std::optional<QString> authorizationCode;
    std::optional<QString> email;
    std::optional<QString> givenName;
    std::optional<QString> familyName;
};

// This system cannot sign in with Apple at all.
class AppleSignInNotSupportedError : public std::runtime_error
{
public:
    AppleSignInNotSupportedError();
};

// The authorisation ran and ended without a credential.
class AppleAuthorizationError : public std::runtime_error
{
public:
    enum class Code { canceled, failed, invalidResponse, notHandled, notInteractive, unknown };

    AppleAuthorizationError(Code code, const QString &message);

    Code code() const { return code_; }
    // The code's name as the user is shown it ("canceled").
    QString codeName() const;

private:
    Code code_;
};

// Sign in with Apple, for binding an Apple ID to the account.
class AppleSignIn : public PlatformPlugin
{
public:
    QString registrationKey() const override { return QStringLiteral("apple_sign_in"); }

    // Throws AppleSignInNotSupportedError or AppleAuthorizationError.
    virtual QCoro::Task<AppleIdCredential> requestCredential(QList<AppleIdScope> scopes) = 0;
};

// Apple offers no sign-in to Linux programs: every request throws
// AppleSignInNotSupportedError.
class UnavailableAppleSignIn : public AppleSignIn
{
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<AppleIdCredential> requestCredential(QList<AppleIdScope> scopes) override;
};
