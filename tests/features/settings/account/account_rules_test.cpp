#include "features/settings/account/account_code_countdown.h"

#include "support/manual_timer_source.h"

#include <gtest/gtest.h>

TEST(AccountTextRules, MobileNumbersPhoneNumbersAndPasswordLengths)
{
    const struct
    {
        const char *text;
        bool mobile;
        bool phone;
        bool longEnough;
    } cases[] = {
        {"13800138000", true, true, true},
        {"1380013800", false, true, true},      // ten characters
        {" 1380013800", false, false, true},    // eleven with a leading space
        {"1380013800 ", false, true, true},     // eleven with a trailing space
        {"12345678", false, false, true},       // a phone number needs nine
        {"123456789", false, true, true},
        {"+86 138-0013.800", false, true, true},   // sixteen characters
        {"+86 138-0013.8000", false, false, true}, // seventeen
        {"(010)6552/1234", false, true, true},
        {"12345a789", false, false, true},
        {"123456", false, false, true},         // six characters are enough
        {"12345", false, false, false},
        {"12345 ", false, false, false},        // five once trimmed
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.text);
        const QString text = QString::fromUtf8(testCase.text);
        EXPECT_EQ(AccountTextRules::isBindableMobile(text), testCase.mobile);
        EXPECT_EQ(AccountTextRules::isPhoneNumber(text), testCase.phone);
        EXPECT_EQ(AccountTextRules::isLongEnoughPassword(text), testCase.longEnough);
    }
}

// The wait counts down on the timer source and only its end sends again,
// also when the address is edited meanwhile.
TEST(AccountCodeCountdown, RunsOneHundredTwentySecondsAndEditsKeepSendingOff)
{
    ScopedManualTimers timers;
    AccountCodeCountdown countdown;
    countdown.addressChanged(true);
    EXPECT_TRUE(countdown.sendEnabled().get());
    countdown.start();
    EXPECT_EQ(countdown.countdown().get(), 120);
    EXPECT_FALSE(countdown.sendEnabled().get());
    timers.advance(1000);
    EXPECT_EQ(countdown.countdown().get(), 119);
    countdown.addressChanged(true);
    EXPECT_FALSE(countdown.sendEnabled().get());
    timers.advance(118 * 1000);
    EXPECT_EQ(countdown.countdown().get(), 1);
    EXPECT_FALSE(countdown.sendEnabled().get());
    timers.advance(1000);
    EXPECT_EQ(countdown.countdown().get(), 0);
    EXPECT_TRUE(countdown.sendEnabled().get());
    EXPECT_EQ(timers.source.pendingCount(), 0);
}
