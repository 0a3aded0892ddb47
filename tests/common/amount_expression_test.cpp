/*
 * Runs StringExt::calculate over a table of amounts as typed, where nullopt means that the text
 * has no value.
 */
#include "common/amount_expression.h"

#include <gtest/gtest.h>

namespace {

TEST(AmountExpressionTest, CalculateAmountExpressions)
{
    // One trailing plus or minus is ignored, so "5-" gives 5, but "12++" and "5*" fail. Equal
    // operators group from the left: 8-2-1 is 5, not 7.
    const std::pair<const char *, std::optional<double>> cases[] = {
        {"1+2*3", 7},
        {"10/4", 2.5},
        {"-5+3", -2},
        {"2*(3+4)", 14},
        {"5-", 5},
        {"12+", 12},
        {"12++", std::nullopt},
        {"5*", std::nullopt},
        {"1/0", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {" 1 + 2 ", 3},
        {"0.1+0.2", 0.1 + 0.2},
        {"8-2-1", 5},
        {"8/2/2", 2},
        {"(1+2", std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(StringExt::calculate(QString::fromUtf8(text)), expected) << text;
}

} // namespace
