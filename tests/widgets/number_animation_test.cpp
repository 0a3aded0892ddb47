/*
 * Checks a number that counts up or down to its value and the text it shows on the way. Manual
 * timers stand in for real time, so a count moves only when a test advances them. A 500 ms count
 * is finished after two advances of 256 ms.
 */
#include "common/num_extension.h"
#include "support/manual_timer_source.h"
#include "support/test_environment.h"
#include "widgets/number_animation.h"

#include <gtest/gtest.h>

namespace {

// Without currency the text depends on the decimals alone and can be compared with a literal.
NumberAnimation::Options plain(int decimals = 2)
{
    NumberAnimation::Options options;
    options.isCurrency = false;
    options.decimalPoint = decimals;
    return options;
}

TEST(NumberAnimation, FirstCountRunsFromZeroFastThenSlow)
{
    ScopedManualTimers timers;
    NumberAnimation number(std::chrono::milliseconds(500), {}, 1234.5);
    // Nothing counts before the number is on screen.
    timers.advance(1000);
    // Twice the duration has passed, yet the count waits for show().
    EXPECT_EQ(number.shownNumber(), 0);
    number.show();
    timers.advance(256);
    // Past half the way in half the time: the count slows towards its end.
    EXPECT_GT(number.shownNumber(), 1234.5 / 2 + 200);
    EXPECT_LT(number.shownNumber(), 1234.5);
    timers.advance(256);
    EXPECT_EQ(number.shownNumber(), 1234.5);
    EXPECT_EQ(number.text(), NumExtension::numCurrencyWithCode(1234.5));
}

TEST(NumberAnimation, SameValueKeepsTheCountAndNewValueStartsFromTheShownNumber)
{
    ScopedManualTimers timers;
    NumberAnimation number(std::chrono::milliseconds(500), {}, 100, plain());
    number.show();
    timers.advance(512);
    // Setting the value it already has must not start again from 0.
    number.setValue(100);
    EXPECT_EQ(number.shownNumber(), 100);

    number.setValue(0);
    timers.advance(512);
    number.setValue(100);
    timers.advance(256);
    const double halfWay = number.shownNumber();
    ASSERT_GT(halfWay, 0);
    ASSERT_LT(halfWay, 100);
    number.setValue(200);
    // A value set in the middle of a count takes over from the number on screen, without a jump.
    EXPECT_DOUBLE_EQ(number.shownNumber(), halfWay);
    timers.advance(16);
    EXPECT_GT(number.shownNumber(), halfWay);
    timers.advance(500);
    EXPECT_EQ(number.shownNumber(), 200);
    EXPECT_EQ(number.text(), QStringLiteral("200"));
}

TEST(NumberAnimation, TextsOfNumbers)
{
    // Numbers are rounded to the given decimals and trailing zeros are dropped. A tiny negative
    // number rounds to 0 and must lose its minus sign.
    const struct
    {
        double number;
        int decimals;
        QString text;
    } cases[] = {
        {-0.0000004, 2, QStringLiteral("0")},
        {2.5, 6, QStringLiteral("2.5")},
        {0.1234567, 6, QStringLiteral("0.123457")},
        {1234.5, 2, QStringLiteral("1234.5")},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(NumberAnimation::format(entry.number, plain(entry.decimals)), entry.text) << entry.number;
    NumberAnimation::Options money;
    EXPECT_EQ(NumberAnimation::format(-0.0000004, money), NumExtension::numCurrencyWithCode(0));
    EXPECT_FALSE(NumberAnimation::format(-0.0000004, money).contains(QLatin1Char('-')));
}

} // namespace
