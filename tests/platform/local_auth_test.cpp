/*
 * Checks that the Linux authentication facility answers no to each query and refuses a request
 * with an error, not a false result.
 */
#include "platform/local_auth.h"

#include "support/await_task.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

TEST(LocalAuthTest, LinuxAnswersThatNothingCanBeChecked)
{
    UnavailableLocalAuthentication auth;

    EXPECT_FALSE(auth.isAvailable());
    EXPECT_FALSE(awaitTask(auth.canCheckBiometrics()));
    EXPECT_FALSE(awaitTask(auth.isDeviceSupported()));

    LocalAuthRequest request;
    request.reason = QStringLiteral("unlock");
    try {
        awaitTask(auth.authenticate(request));
        // Reached only if no error was thrown; without it a call that simply returned would pass.
        ADD_FAILURE() << "authentication succeeded without any authenticator";
    } catch (const LocalAuthError &error) {
        EXPECT_EQ(error.code(), LocalAuthErrorCode::notAvailable);
    }
}
