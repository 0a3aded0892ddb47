#include "core/managers/rid_table.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// The table against an ordered map through bulk fills and random single
// changes, for dense ids, sparse ones spanning several radix digits, and
// ids around the 32-bit edge.
TEST(RidTable, AgreesWithAMapThroughBulkFillsAndSingleChanges)
{
    struct Case
    {
        const char *name;
        qint64 lowest;
        qint64 spread;
    };
    const Case cases[] = {
        {"dense", 1, 3'000},
        {"sparse", 10, qint64(1) << 40},
        {"32-bit edge", (qint64(1) << 32) - 3'000, 6'000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937_64 random(42);
        std::uniform_int_distribution<qint64> ids(c.lowest, c.lowest + c.spread);
        RidTable<double> table;
        std::map<qint64, double> expected;
        for (int round = 0; round < 3; ++round) {
            table.clear();
            expected.clear();
            while (expected.size() < 2'000) {
                const qint64 rid = ids(random);
                if (expected.emplace(rid, double(rid % 97)).second)
                    table.append(rid, double(rid % 97));
            }
            for (int step = 0; step < 3'000; ++step) {
                const qint64 rid
                    = step % 3 == 0 ? ids(random) : std::next(expected.begin(), step % expected.size())->first;
                switch (step % 4) {
                case 0:
                case 1:
                    table.insertOrAssign(rid, double(step));
                    expected[rid] = double(step);
                    break;
                case 2:
                    EXPECT_EQ(table.erase(rid), expected.erase(rid) == 1);
                    break;
                default: {
                    const double *found = table.find(rid);
                    const auto known = expected.find(rid);
                    ASSERT_EQ(found != nullptr, known != expected.end()) << rid;
                    if (found) {
                        EXPECT_EQ(*found, known->second);
                    }
                }
                }
                if (expected.empty())
                    break;
            }
            EXPECT_EQ(table.size(), expected.size());
            for (const auto &[rid, value] : expected) {
                const double *found = table.find(rid);
                ASSERT_NE(found, nullptr) << rid;
                EXPECT_EQ(*found, value);
            }
        }
    }
}

TEST(RidTable, ARemovedBulkIdComesBackInPlace)
{
    RidTable<int> table;
    table.append(7, 1);
    table.append(3, 2);
    EXPECT_TRUE(table.erase(7));
    EXPECT_FALSE(table.erase(7));
    EXPECT_EQ(table.find(7), nullptr);
    EXPECT_EQ(table.size(), 1u);
    table.insertOrAssign(7, 5);
    ASSERT_NE(table.find(7), nullptr);
    EXPECT_EQ(*table.find(7), 5);
    EXPECT_EQ(table.size(), 2u);
}

} // namespace
