/*
 * Checks that sign-in on Linux reports itself unavailable and that awaiting a credential request
 * throws the not-supported error.
 */
#include "platform/apple_sign_in.h"

#include "support/await_task.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

TEST(AppleSignInTest, LinuxReportsSignInAsNotSupported)
{
    UnavailableAppleSignIn signIn;

    EXPECT_FALSE(signIn.isAvailable());
    EXPECT_THROW(awaitTask(signIn.requestCredential({AppleIdScope::email, AppleIdScope::fullName})),
                 AppleSignInNotSupportedError);
}
