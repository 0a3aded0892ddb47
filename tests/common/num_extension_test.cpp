/*
 * Pins how amounts are rounded, grouped, given a currency symbol and turned into text, mostly from
 * tables of values and expected strings. Where settings matter, most calls receive a
 * NumFormatSettings built by plainSettings or multiCurrency, so their rows do not depend on shared
 * state. Calls without settings read them through the provider set with
 * NumExtension::setSettingsProvider, which outlives a test and has to be cleared again after use.
 */
#include "common/num_extension.h"


#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A group size of 0 leaves the integer part ungrouped; the currency fields keep the defaults of
// NumFormatSettings.
NumFormatSettings plainSettings(bool twoDecimals = false, int groupSize = 0)
{
    NumFormatSettings settings;
    settings.twoDeciaml = twoDecimals;
    settings.amountGroupSize = groupSize;
    return settings;
}

// Only CNY gets a symbol here, so the symbols expected for USD, EUR or CZK must come from
// NumExtension itself.
NumFormatSettings multiCurrency()
{
    NumFormatSettings settings = plainSettings();
    settings.currencyEnable = true;
    settings.currency = QStringLiteral("CNY");
    settings.currencyUnits = {{QStringLiteral("CNY"), QStringLiteral("¥")}};
    return settings;
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(NumExtensionTest, FormatCurrencyRoundsHalfAwayFromZeroOnTheHundredfoldValue)
{
    struct Case
    {
        double value;
        bool twoDecimals;
        QString expected;
    };
    // Both modes round to hundredths and differ in the trailing zeros: 12.0 shows as 12 or as
    // 12.00.
    const Case cases[] = {
        {12.5, false, "12.5"},
        {12.0, false, "12"},
        {0.125, false, "0.13"},
        {-0.125, false, "-0.13"},
        {-0.005, false, "-0.01"},
        {0.004, false, "0"},
        // 2.675 and 1.005 are stored just below themselves: the typed half
        // still rounds up.
        {2.675, false, "2.68"},
        {-2.675, false, "-2.68"},
        {1.005, false, "1.01"},
        // A negative value that rounds to zero shows no "-0".
        {-0.004, false, "0"},
        {-0.004, true, "0.00"},
        // A negative value that counts as zero is shown as 0.00 in either mode.
        {-0.0000001, false, "0.00"},
        {0.0000001, false, "0"},
        {12.0, true, "12.00"},
        {0.5, true, "0.50"},
        {-3.0, true, "-3.00"},
        {kInfinity, false, "Infinite"},
        {-kInfinity, true, "Infinite"},
        {kNaN, true, "NaN"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(NumExtension::formatCurrency(c.value, plainSettings(c.twoDecimals)), c.expected)
            << c.value << " twoDecimals " << c.twoDecimals;
    }
}

TEST(NumExtensionTest, RoundHalfAwayTakesABinaryNearHalfAsTheHalf)
{
    struct Case
    {
        double value;
        int decimals;
        double expected;
    };
    // 1.005 * 100 comes out as 100.49999999999999, yet has to round like 100.5 to 101. 1.0049
    // gives about 100.49 and must still go down, so the tolerance for a near half has to stay
    // narrow.
    const Case cases[] = {
        {1.005, 2, 1.01},
        {-1.005, 2, -1.01},
        {2.675, 2, 2.68},
        {0.125, 2, 0.13},
        {-0.125, 2, -0.13},
        {1.0049, 2, 1.0},
        {1.0051, 2, 1.01},
        {0.285, 2, 0.29},
        {10.0, 2, 10.0},
        {2.5, 0, 3.0},
        {-2.5, 0, -3.0},
        {0.0000005, 6, 0.000001},
        {7.1428565, 6, 7.142857},
        {1.0 / 0.14, 6, 7.142857},
        {123456789.005, 2, 123456789.01},
        {0.3333333, 2, 0.33},
    };
    // The comparison is exact: the result must be the very double that the literal denotes, with
    // no leftover binary error.
    for (const Case &test : cases)
        EXPECT_EQ(NumExtension::roundHalfAway(test.value, test.decimals), test.expected)
            << test.value << " at " << test.decimals;
    // Negative zero becomes zero; what cannot be rounded comes back unchanged.
    EXPECT_FALSE(std::signbit(NumExtension::roundHalfAway(-0.001, 2)));
    EXPECT_TRUE(std::isinf(NumExtension::roundHalfAway(INFINITY, 2)));
    EXPECT_TRUE(std::isnan(NumExtension::roundHalfAway(NAN, 2)));
    // 1e308 times 100 overflows to infinity, so the value has to come back untouched.
    EXPECT_EQ(NumExtension::roundHalfAway(1e308, 2), 1e308);
}

TEST(NumExtensionTest, FormatCurrencyGroupsTheIntegerPartEveryThreeOrFourDigits)
{
    struct Case
    {
        double value;
        int groupSize;
        bool twoDecimals;
        QString expected;
    };
    // Groups count from the right and the minus is no digit: -1000 becomes -1,000.00, and -12345.6
    // in fours becomes -1,2345.60. 1e20 lies beyond qint64, so the integer part of a double cannot
    // pass through a 64-bit integer.
    const Case cases[] = {
        {1234567.5, 3, true, "1,234,567.50"},
        {999, 3, true, "999.00"},
        {-1000, 3, true, "-1,000.00"},
        {-1234.5, 3, false, "-1,234.5"},
        {1234567, 4, true, "123,4567.00"},
        {9999, 4, true, "9999.00"},
        {100000000, 4, false, "1,0000,0000"},
        {-12345.6, 4, true, "-1,2345.60"},
        {1234567.891, 0, true, "1234567.89"},
        {1e12 + 0.5, 3, true, "1,000,000,000,000.50"},
        {1e20, 3, false, "100,000,000,000,000,000,000"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(NumExtension::formatCurrency(c.value, plainSettings(c.twoDecimals, c.groupSize)), c.expected)
            << c.value << " group " << c.groupSize;
    }
}

TEST(NumExtensionTest, FormatCurrencyTakesIntegersUnchanged)
{
    // The qint64 type selects the integer overload. Going through double would turn
    // 9223372036854775807 into 9223372036854775808.
    EXPECT_EQ(NumExtension::formatCurrency(qint64(12), plainSettings(false)), "12");
    EXPECT_EQ(NumExtension::formatCurrency(qint64(12), plainSettings(true)), "12.00");
    EXPECT_EQ(NumExtension::formatCurrency(qint64(-3), plainSettings(true)), "-3.00");
    // Beyond the doubles' exact range an integer keeps every digit.
    EXPECT_EQ(NumExtension::formatCurrency(std::numeric_limits<qint64>::max(), plainSettings(false, 3)),
              "9,223,372,036,854,775,807");
}

TEST(NumExtensionTest, ProviderSettingsApplyAtTheNextCall)
{
    // formatCurrency without a settings argument uses the current provider, and installing another
    // one shows in the next call.
    NumExtension::setSettingsProvider([] { return plainSettings(true, 3); });
    EXPECT_EQ(NumExtension::formatCurrency(1234.5), "1,234.50");
    EXPECT_EQ(NumExtension::formatCurrency(7), "7.00");
    NumExtension::setSettingsProvider([] { return plainSettings(false, 0); });
    EXPECT_EQ(NumExtension::formatCurrency(1234.5), "1234.5");
    // An empty function removes the provider. Leaving one installed would change the results of
    // later tests in the same process that pass no settings.
    NumExtension::setSettingsProvider({});
    // Without a provider the fresh profile's settings hold: two decimals, thousands.
    EXPECT_EQ(NumExtension::formatCurrency(1234.5), "1,234.50");
}

TEST(NumExtensionTest, NumCurrencyWithCodePlacesSymbolAndSign)
{
    const NumFormatSettings on = multiCurrency();
    struct Case
    {
        double value;
        std::optional<QString> code;
        QString expected;
    };
    // An empty code means the base currency of the settings, here CNY. A prefix symbol goes
    // between the minus and the digits (-¥12.5), a suffix follows the digits (-12.5AED). A value
    // that counts as zero loses its minus and shows ¥0.00, whereas -0.004 rounds to ¥0.
    const Case cases[] = {
        {12.5, std::nullopt, "¥12.5"},
        {-12.5, std::nullopt, "-¥12.5"},
        {-0.0000001, std::nullopt, "¥0.00"},
        {-0.004, std::nullopt, "¥0"},
        {-kInfinity, std::nullopt, "-¥Infinite"},
        // Suffix currencies keep the minus in front of the digits.
        {-12.5, QStringLiteral("AED"), "-12.5AED"},
        {3, QStringLiteral("USD"), "$3"},
        {-3, QStringLiteral("EUR"), "-€3"},
        {5, QStringLiteral("CZK"), "5Kč"},
        // A code no table knows is shown as itself.
        {1, QStringLiteral("XYZ"), "XYZ1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NumExtension::numCurrencyWithCode(c.value, c.code, false, on), c.expected) << c.value;

    NumFormatSettings grouped = on;
    grouped.twoDeciaml = true;
    grouped.amountGroupSize = 3;
    EXPECT_EQ(NumExtension::numCurrencyWithCode(-1234.5, std::nullopt, false, grouped), "-¥1,234.50");

    // A symbol in the settings wins over the one NumExtension knows: USD turns from $ into US$.
    NumFormatSettings ownUnits = on;
    ownUnits.currencyUnits.insert(QStringLiteral("USD"), QStringLiteral("US$"));
    EXPECT_EQ(NumExtension::numCurrencyWithCode(2, QStringLiteral("USD"), false, ownUnits), "US$2");

    // The base currency need not be listed in currencyUnits: USD still finds $, and with no base
    // at all the amount shows ¥.
    NumFormatSettings usdBase = on;
    usdBase.currency = QStringLiteral("USD");
    EXPECT_EQ(NumExtension::numCurrencyWithCode(2, std::nullopt, false, usdBase), "$2");
    usdBase.currency.reset();
    EXPECT_EQ(NumExtension::numCurrencyWithCode(2, std::nullopt, false, usdBase), "¥2");
}

TEST(NumExtensionTest, SymbolsOnlyWhenMultiCurrencyIsOnOrAsked)
{
    NumFormatSettings off = multiCurrency();
    off.currencyEnable = false;
    // The third argument asks for the symbol even though multi-currency is off. Naming a code does
    // not: USD yields a plain 12.5.
    EXPECT_EQ(NumExtension::numCurrencyWithCode(12.5, std::nullopt, false, off), "12.5");
    EXPECT_EQ(NumExtension::numCurrencyWithCode(12.5, QStringLiteral("USD"), false, off), "12.5");
    EXPECT_EQ(NumExtension::numCurrencyWithCode(12.5, std::nullopt, true, off), "¥12.5");

    EXPECT_EQ(NumExtension::numCurrencyWithoutZero(12.5, off), "12.5");
    EXPECT_EQ(NumExtension::numCurrencyWithoutZero(3.0, off), "3");
    EXPECT_EQ(NumExtension::numCurrencyWithoutZero(0.125, off), "0.13");
}

TEST(NumExtensionTest, NumCurrencyWithoutZeroIgnoresDecimalAndGroupingSettings)
{
    NumFormatSettings on = multiCurrency();
    // With these two settings formatCurrency would write 12,345.68 and 12.50; the results below
    // show neither the comma nor the padding.
    on.twoDeciaml = true;
    on.amountGroupSize = 3;
    EXPECT_EQ(NumExtension::numCurrencyWithoutZero(12345.678, on), "¥12345.68");
    EXPECT_EQ(NumExtension::numCurrencyWithoutZero(-12.5, on), "-¥12.5");
    EXPECT_EQ(NumExtension::numCurrencyWithoutZero(-0.001, on), "¥0");
    EXPECT_EQ(NumExtension::numCurrencyWithoutZero(kNaN, on), "¥NaN");
    on.currency = QStringLiteral("AED");
    EXPECT_EQ(NumExtension::numCurrencyWithoutZero(-2, on), "-2AED");
}

TEST(NumExtensionTest, FixedTextsWithoutTrailingZeros)
{
    struct Case
    {
        double value;
        int decimals;
        QString expected;
    };
    // Infinity is written as ∞ here, unlike the "Infinite" of formatCurrency.
    const Case cases[] = {
        {1.5, 2, "1.5"},       {2.0, 2, "2"},    {0.125, 2, "0.13"}, {-0.001, 2, "0"},
        {1.23456, 3, "1.235"}, {2.5, 0, "3"},    {-2.5, 0, "-3"},    {1234567.891, 2, "1234567.89"},
        {-kInfinity, 2, "-∞"}, {kNaN, 2, "NaN"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NumExtension::toStringAsFixedWithoutZero(c.value, c.decimals), c.expected) << c.value;

    // The result has either no decimals or two: a whole value drops them, while 1.5 is padded to
    // 1.50.
    EXPECT_EQ(NumExtension::toDoubleStringAsFixed(3.0), "3");
    EXPECT_EQ(NumExtension::toDoubleStringAsFixed(3.456), "3.46");
    EXPECT_EQ(NumExtension::toDoubleStringAsFixed(1.5), "1.50");
    EXPECT_EQ(NumExtension::toDoubleStringAsFixed(-0.0), "0");
}

TEST(NumExtensionTest, FloorAndCeilingToCentsKeepValuesAlreadyOnACent)
{
    struct Case
    {
        double value;
        double floor;
        double ceil;
    };
    // Floor and ceiling follow the number line, not the magnitude: -1.231 goes down to -1.24 and
    // up to -1.23. 0.29 * 100 gives 28.999999999999996, which a plain floor would turn into 0.28.
    const Case cases[] = {
        {1.239, 1.23, 1.24},
        {1.231, 1.23, 1.24},
        // 0.29, 4.35 and 1.1 times 100 miss the whole cent by a binary fraction.
        {0.29, 0.29, 0.29},
        {4.35, 4.35, 4.35},
        {1.1, 1.1, 1.1},
        {-1.231, -1.24, -1.23},
        {100.0, 100.0, 100.0},
        {0.0, 0.0, 0.0},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(NumExtension::toFloorPrecision(c.value), c.floor) << c.value;
        EXPECT_DOUBLE_EQ(NumExtension::toCeilPrecision(c.value), c.ceil) << c.value;
    }
    // Splitting 100 into three cent-exact parts sums back to the whole.
    const double part = NumExtension::toFloorPrecision(100.0 / 3);
    EXPECT_DOUBLE_EQ(part, 33.33);
    // The remainder 100 - 66.66 is 33.34 only up to a binary error, and the ceiling must not lift
    // it to 33.35.
    EXPECT_NEAR(part * 2 + NumExtension::toCeilPrecision(100.0 - part * 2), 100.0, 1e-9);
}

TEST(NumExtensionTest, ZeroTestAndPadding)
{
    // The limit 0.000001 itself still counts as zero, on both sides; 0.0000011 does not.
    EXPECT_TRUE(NumExtension::isZero(0.000001));
    EXPECT_TRUE(NumExtension::isZero(-0.000001));
    EXPECT_FALSE(NumExtension::isZero(0.0000011));
    EXPECT_TRUE(NumExtension::isNotZero(-0.0000011));

    EXPECT_EQ(NumExtension::padLeft(7), "07");
    EXPECT_EQ(NumExtension::padLeft(0), "00");
    EXPECT_EQ(NumExtension::padLeft(10), "10");
    // Padding goes to two characters and the minus sign counts as one of them.
    EXPECT_EQ(NumExtension::padLeft(-1), "-1");
}
