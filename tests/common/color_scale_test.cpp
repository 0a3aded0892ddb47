/*
 * Checks the upper and lower bound that calculateMaxMin picks for a colour scale, given as a list
 * with the maximum first.
 */
#include "common/color_scale.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorScaleTest, CalculateMaxMinDropsOutliers)
{
    const struct
    {
        QList<double> values;
        QList<double> bounds;
    } cases[] = {
        {{}, {0, 0}},
        {{5}, {5, 5}},
        {{1, 2}, {2, 1}},
        {{1000, 2, 3, 4}, {4, 2}},
        {{10, 10, 10, 0}, {10, 10}},
        {{4, 3, 2}, {4, 2}},
        {{1, 100, 100, 100, 100}, {100, 100}},
    };
    for (auto testCase : cases) {
        // A copy, because the function sorts its argument in place, largest first, as the last
        // check requires.
        QList<double> values = testCase.values;
        EXPECT_EQ(calculateMaxMin(values), testCase.bounds);
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end(), std::greater<double>()));
    }
}

} // namespace
