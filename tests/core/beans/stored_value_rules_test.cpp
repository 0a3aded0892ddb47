/*
 * Tables of texts and numbers are run through the rules for stored values, covering which texts
 * become amounts and which times and income kinds lie in range. The edges are tested on both
 * sides, so a limit can't move by one unnoticed.
 */
#include "core/beans/stored_value_rules.h"

#include <QString>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

// An empty expected means that the text must be refused.
struct AmountCase
{
    const char *text;
    std::optional<double> expected;
};

} // namespace

// One rule for every value that comes in: what it turns a text into.
TEST(StoredValueRules, TextsBecomeAmountsOnlyWithinTheRule)
{
    // The limit of 1e15 is itself allowed in both directions; one more is refused. Spaces around
    // the number are accepted, but commas, units, hexadecimal and the names of non-finite values
    // are not.
    const AmountCase cases[] = {
        {"12.5", 12.5},
        {" -3 ", -3.0},
        {"1e3", 1000.0},
        {"1000000000000000", 1e15},
        {"-1e15", -1e15},
        {"1000000000000001", std::nullopt},
        {"1e999", std::nullopt},
        {"12,5", std::nullopt},
        {"1,234", std::nullopt},
        {"NaN", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"-Infinity", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"12.5元", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const AmountCase &row : cases) {
        const std::optional<double> read = StoredValueRules::amountOfText(QString::fromUtf8(row.text));
        EXPECT_EQ(read.has_value(), row.expected.has_value()) << row.text;
        // Both sides must hold a value before they are dereferenced; a mismatch has already been
        // reported by the line above.
        if (read && row.expected)
            EXPECT_DOUBLE_EQ(*read, *row.expected) << row.text;
    }
    EXPECT_FALSE(StoredValueRules::isAmount(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(StoredValueRules::isAmount(std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(StoredValueRules::isAmount(-0.0));
}

TEST(StoredValueRules, TimesAndKindsHaveTheirRanges)
{
    EXPECT_TRUE(StoredValueRules::isTime(0));
    EXPECT_FALSE(StoredValueRules::isTime(-1));
    // 31 December 2100, 23:59:59.999 UTC, and the next instant.
    EXPECT_TRUE(StoredValueRules::isTime(4133980799999LL));
    EXPECT_FALSE(StoredValueRules::isTime(4133980800000LL));
    EXPECT_FALSE(StoredValueRules::isTime(std::numeric_limits<qint64>::min()));
    EXPECT_EQ(StoredValueRules::timeOfSeconds(1700000000), 1700000000000LL);
    // 4133980800 seconds are 4133980800000 milliseconds, the first instant out of range.
    EXPECT_EQ(StoredValueRules::timeOfSeconds(4133980800LL), std::nullopt);
    // Multiplying this by 1000 would overflow a qint64, so it must give no value instead of a
    // wrapped time.
    EXPECT_EQ(StoredValueRules::timeOfSeconds(std::numeric_limits<qint64>::max()), std::nullopt);
    EXPECT_EQ(StoredValueRules::timeOfSeconds(-1), std::nullopt);
    for (const qint64 kind : {1, 2, 3, 4, 5})
        EXPECT_TRUE(StoredValueRules::isIncomeKind(kind)) << kind;
    for (const qint64 kind : {0, 6, 99, -1})
        EXPECT_FALSE(StoredValueRules::isIncomeKind(kind)) << kind;
}
