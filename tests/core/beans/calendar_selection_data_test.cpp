#include "core/beans/calendar_selection_data.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

QDateTime day(int month, int dayOfMonth)
{
    return QDateTime(QDate(2024, month, dayOfMonth), QTime(0, 0));
}

TEST(CalendarSelectionData, SeparatelyMadeRecordsOfTheSameDatesAreEqualAndHashEqually)
{
    const CalendarSelectionData first({day(3, 1), day(3, 5)}, day(3, 1), day(3, 5));
    const CalendarSelectionData second({day(3, 1), day(3, 5)}, day(3, 1), day(3, 5));
    EXPECT_EQ(first, second);
    EXPECT_EQ(qHash(first), qHash(second));
    EXPECT_EQ(qHash(first, 7), qHash(second, 7));
    EXPECT_EQ(first, first);
    EXPECT_EQ(CalendarSelectionData(), CalendarSelectionData({}, std::nullopt, std::nullopt));
}

TEST(CalendarSelectionData, EveryFieldAndTheOrderOfTheDaysTell)
{
    const CalendarSelectionData base({day(3, 1), day(3, 5)}, day(3, 1), day(3, 5));
    const struct
    {
        const char *what;
        CalendarSelectionData other;
    } cases[] = {
        {"days in the other order", {{day(3, 5), day(3, 1)}, day(3, 1), day(3, 5)}},
        {"one day fewer", {{day(3, 1)}, day(3, 1), day(3, 5)}},
        {"another start", {{day(3, 1), day(3, 5)}, day(3, 2), day(3, 5)}},
        {"no end", {{day(3, 1), day(3, 5)}, day(3, 1), std::nullopt}},
        {"no start", {{day(3, 1), day(3, 5)}, std::nullopt, day(3, 5)}},
        {"start and end swapped", {{day(3, 1), day(3, 5)}, day(3, 5), day(3, 1)}},
    };
    QSet<size_t> hashes {qHash(base)};
    for (const auto &testCase : cases) {
        EXPECT_FALSE(base == testCase.other) << testCase.what;
        hashes.insert(qHash(testCase.other));
    }
    // Not a promise of the hash, but a hash that ignored a field would
    // collide here.
    EXPECT_EQ(hashes.size(), std::size(cases) + 1);
}

TEST(CalendarSelectionData, ADayWithItsStartDiffersFromTheSameDayWithout)
{
    const CalendarSelectionData withStart({day(3, 1)}, day(3, 1), std::nullopt);
    const CalendarSelectionData withoutStart({day(3, 1)}, std::nullopt, std::nullopt);
    EXPECT_FALSE(withStart == withoutStart);
    EXPECT_NE(qHash(withStart), qHash(withoutStart));
    // Nor does an invalid date stand in for a missing one.
    EXPECT_FALSE(withoutStart == CalendarSelectionData({day(3, 1)}, QDateTime(), std::nullopt));
}

} // namespace
