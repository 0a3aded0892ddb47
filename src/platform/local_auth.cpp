/*
 * Answers for a system without local authentication: both queries give false, and a request fails
 * with notAvailable.
 */
#include "platform/local_auth.h"

LocalAuthError::LocalAuthError(LocalAuthErrorCode code, const QString &message)
    : std::runtime_error(message.toStdString())
    , code_(code)
{
}

QCoro::Task<bool> UnavailableLocalAuthentication::canCheckBiometrics()
{
    co_return false;
}

QCoro::Task<bool> UnavailableLocalAuthentication::isDeviceSupported()
{
    co_return false;
}

QCoro::Task<bool> UnavailableLocalAuthentication::authenticate(LocalAuthRequest)
{
    throw LocalAuthError(LocalAuthErrorCode::notAvailable,
                         QStringLiteral("Local authentication is not available on this system"));
    // Never reached, but the co_return makes this a coroutine, so the exception travels in the
    // task and appears when it is awaited.
    co_return false;
}
