/*
 * Gives the sign-in errors their texts and names, and fails every request where the feature is
 * unavailable.
 */
#include "platform/apple_sign_in.h"

AppleSignInNotSupportedError::AppleSignInNotSupportedError()
    : std::runtime_error("Sign in with Apple is not supported on this system")
{
}

AppleAuthorizationError::AppleAuthorizationError(Code code, const QString &message)
    : std::runtime_error(message.toStdString())
    , code_(code)
{
}

QString AppleAuthorizationError::codeName() const
{
    switch (code_) {
    case Code::canceled:
        return QStringLiteral("canceled");
    case Code::failed:
        return QStringLiteral("failed");
    case Code::invalidResponse:
        return QStringLiteral("invalidResponse");
    case Code::notHandled:
        return QStringLiteral("notHandled");
    case Code::notInteractive:
        return QStringLiteral("notInteractive");
    case Code::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

QCoro::Task<AppleIdCredential> UnavailableAppleSignIn::requestCredential(QList<AppleIdScope>)
{
    throw AppleSignInNotSupportedError();
    // Not reached, but co_return makes the function a coroutine, so the exception is kept in the
    // task and comes out when the caller awaits it.
    co_return AppleIdCredential {};
}
