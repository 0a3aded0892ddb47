/*
 * Compares sums held by ExactSum with the correctly rounded result of what went in, first on fixed
 * inputs and then on random amounts. Values are added, taken out and merged in differing orders,
 * and each result must equal that of a fresh sum of the same values. Finite results are compared
 * for exact equality, so an error in the last bit fails.
 */
#include "core/managers/cash_bill_totals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

TEST(ExactSumTest, TheSumIsTheRoundedExactSum)
{
    // Near 1e16 doubles lie 2 apart, so 1e16 + 1 is a tie that goes to the even 1e16. The extra
    // 1e-16 in the half-even case puts the exact sum just past the tie, which gives
    // 10000000000000002.
    const struct
    {
        const char *name;
        QList<double> values;
        double expected;
    } cases[] = {
        {"nothing", {}, 0.0},
        {"cancelling magnitudes", {1e16, 1.0, -1e16}, 1.0},
        {"decimal cents", {0.1, 0.2, -0.3}, 0x1p-55}, // what the three doubles add up to
        {"half-even across partials", {1e-16, 1.0, 1e16}, 10000000000000002.0},
        {"an infinity", {1.0, std::numeric_limits<double>::infinity()}, std::numeric_limits<double>::infinity()},
    };
    for (const auto &c : cases) {
        ExactSum sum;
        for (const double value : c.values)
            sum.add(value);
        EXPECT_EQ(sum.value(), c.expected) << c.name;
    }
    ExactSum opposite;
    opposite.add(std::numeric_limits<double>::infinity());
    opposite.add(-std::numeric_limits<double>::infinity());
    // NaN compares unequal even to itself, so this case cannot be a row of the table above.
    EXPECT_TRUE(std::isnan(opposite.value()));
}

// Whatever came and went, and in whatever order, the result is that of the
// values left in: what lets a few bills be taken out and read again.
TEST(ExactSumTest, TakingValuesOutLeavesTheSumOfTheRest)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> cents(-1e7, 1e7);
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        QList<double> kept;
        QList<double> gone;
        for (int i = 0; i < 200; ++i)
            (i % 3 == 0 ? gone : kept).append(std::round(cents(random)) / 100.0 * (i % 7 == 0 ? 1e-6 : 1));
        ExactSum fresh;
        for (const double value : kept)
            fresh.add(value);

        QList<double> all = kept + gone;
        std::shuffle(all.begin(), all.end(), random);
        ExactSum churned;
        // The infinity goes in first and comes out last, so the finite values must stay
        // recoverable while the sum reads as infinite.
        churned.add(std::numeric_limits<double>::infinity());
        for (const double value : all)
            churned.add(value);
        std::shuffle(gone.begin(), gone.end(), random);
        for (const double value : gone)
            churned.subtract(value);
        churned.subtract(std::numeric_limits<double>::infinity());
        EXPECT_EQ(churned.value(), fresh.value());

        ExactSum merged;
        ExactSum half;
        for (qsizetype i = 0; i < kept.size(); ++i)
            (i % 2 == 0 ? merged : half).add(kept[i]);
        merged.add(half);
        EXPECT_EQ(merged.value(), fresh.value());
    }
}

} // namespace
