// Recurrence rules: the stepping of RecycleDate and the next generation date
// of a recurring-bill row, under a fixed clock.
#include "common/clock.h"
#include "core/db/beans/recycle_bill_bean.h"
#include "core/db/beans/recycle_bill_ops.h"
#include "core/db/beans/recycle_date.h"
#include "support/scoped_time_zone.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

// Builds local time, so a zone test must have its ScopedTimeZone in place before calling this. A
// time that the zone skips gives an invalid QDateTime.
QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

struct StepCase
{
    RecycleUnit unit;
    // Read according to the unit: days of the month for month, weekdays with 1 as Monday for week,
    // and a step count for day, quarter and year. For month, 32 stands for the last day, so from 1
    // February 2023 it gives the 28th.
    QList<int> values;
    QDateTime from;
    std::optional<QDateTime> expected;
};

} // namespace

TEST(RecycleDateTest, NextDateStepsByUnit)
{
    // The result lies after the start, so {15, 1} on 15 March gives 1 April, and the time of day
    // is kept. A shortened month does not stick: {31} goes from 31 January to 29 February and then
    // on to 31 March. Quarter and year steps clamp too: 30 November plus three months is 28
    // February 2025.
    const StepCase cases[] = {
        {RecycleUnit::month, {31}, at(2024, 1, 31), at(2024, 2, 29)},
        {RecycleUnit::month, {31}, at(2024, 2, 29), at(2024, 3, 31)},
        {RecycleUnit::month, {31}, at(2023, 1, 31), at(2023, 2, 28)},
        {RecycleUnit::month, {32}, at(2024, 4, 1, 9), at(2024, 4, 30, 9)},
        {RecycleUnit::month, {32}, at(2023, 2, 1), at(2023, 2, 28)},
        {RecycleUnit::month, {32}, at(2024, 5, 30), at(2024, 5, 31)},
        {RecycleUnit::month, {15, 1}, at(2024, 3, 15), at(2024, 4, 1)},
        {RecycleUnit::month, {31}, at(2023, 3, 31), at(2023, 4, 30)},
        {RecycleUnit::month, {}, at(2024, 1, 1), std::nullopt},
        // Friday 2024-03-01.
        {RecycleUnit::week, {1, 5}, at(2024, 3, 1, 8), at(2024, 3, 4, 8)},
        {RecycleUnit::week, {}, at(2024, 3, 1), std::nullopt},
        {RecycleUnit::day, {3}, at(2024, 2, 27, 10), at(2024, 3, 1, 10)},
        {RecycleUnit::quarter, {1}, at(2024, 11, 30), at(2025, 2, 28)},
        {RecycleUnit::year, {1}, at(2024, 2, 29), at(2025, 2, 28)},
        {RecycleUnit::year, {4}, at(2024, 2, 29), at(2028, 2, 29)},
    };
    for (const StepCase &c : cases) {
        const RecycleDate rule {c.unit, c.values};
        EXPECT_EQ(rule.nextDate(c.from), c.expected) << int(c.unit) << " from " << c.from.toString().toStdString();
    }
}

TEST(RecycleDateTest, MonthScanStopsAfterSixtyTwoDays)
{
    // A rule whose days never come gives up after the scan instead of looping.
    EXPECT_FALSE(RecycleDate({RecycleUnit::month, {0}}).nextDate(at(2024, 1, 31)));
    // A listed day beyond the month's end does come: {30} is met on 29 February, 30 days after the
    // start.
    EXPECT_EQ(RecycleDate({RecycleUnit::month, {30}}).nextDate(at(2024, 1, 30)), at(2024, 2, 29));
}

TEST(RecycleDateTest, ExecutionDayRunsListedLateDaysOnAShortMonthsLastDay)
{
    EXPECT_TRUE(RecycleDate::isExecutionDayInMonth(2023, 4, 30, {31}));
    EXPECT_FALSE(RecycleDate::isExecutionDayInMonth(2023, 4, 29, {31}));
    EXPECT_TRUE(RecycleDate::isExecutionDayInMonth(2023, 2, 28, {29}));
    // 2024 has a 29 February, so the 28th does not stand in for it. In the last case the 27th
    // already had its own day.
    EXPECT_FALSE(RecycleDate::isExecutionDayInMonth(2024, 2, 28, {29}));
    EXPECT_FALSE(RecycleDate::isExecutionDayInMonth(2023, 2, 28, {27}));
}

TEST(RecycleDateTest, JsonFormNamesTheUnit)
{
    const RecycleDate rule {RecycleUnit::month, {1, 32}};
    // Comparing the dumped text pins the key order and the unit's prefix, and shows that 32 is
    // stored as it is.
    EXPECT_EQ(rule.toJson().dump(), R"({"unit":"RecycleUnit.month","values":[1,32]})");
    EXPECT_EQ(RecycleDate::fromJson(rule.toJson()), rule);
    // Unknown unit text reads as day and a missing list as empty, without an exception.
    const RecycleDate unknown = RecycleDate::fromJson(nlohmann::ordered_json::parse(R"({"unit":"weekly"})"));
    EXPECT_EQ(unknown.unit, RecycleUnit::day);
    EXPECT_TRUE(unknown.values.isEmpty());
}

namespace {

struct RowCase
{
    const char *name;
    RecycleUnit unit;
    QList<int> values;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> lastExcuteDate;
    std::optional<QDateTime> endDate;
    // 0 lets the row compute a date; 1 marks the stopped row, which gives none.
    qint64 state;
    QDateTime today;
    std::optional<QDateTime> expected;
};

void checkRows(const QList<RowCase> &cases)
{
    for (const RowCase &c : cases) {
        // Created inside the loop so that each row is evaluated at its own today; nextDate takes
        // no time argument.
        ScopedFixedClock clock(c.today);
        RecycleBillBean row;
        row.date = {c.unit, c.values};
        row.startDate = c.startDate;
        row.lastExcuteDate = c.lastExcuteDate;
        row.endDate = c.endDate;
        row.state = c.state;
        EXPECT_EQ(row.nextDate(), c.expected) << c.name;
    }
}

} // namespace

// At short months a row differs from RecycleDate::nextDate: surplus days roll over instead of
// being clamped. 30 November plus a quarter would be 30 February 2025 and becomes 2 March. The
// time of day comes from startDate, so the weekly row last run at 09:00 is next due at midnight.
TEST(RecycleBillBeanTest, NextDateOfARow)
{
    // Three-day steps from 1 January reach the 10th, whose midnight has passed by 15:00, so the
    // first row gives the 13th. A month rule that has not run yet is not moved up to today: it
    // gives 10 January although the clock shows 20 April. The last row gives nothing because 10
    // January plus 5 days lies after its end date.
    checkRows({
        {"every 3 days, never run",
         RecycleUnit::day,
         {3},
         at(2024, 1, 1),
         {},
         {},
         0,
         at(2024, 1, 10, 15),
         at(2024, 1, 13)},
        {"daily, starts today",
         RecycleUnit::day,
         {1},
         at(2024, 1, 10, 8, 30),
         {},
         {},
         0,
         at(2024, 1, 10, 15),
         at(2024, 1, 10, 8, 30)},
        {"start in the future",
         RecycleUnit::day,
         {2},
         at(2024, 2, 1, 7),
         {},
         {},
         0,
         at(2024, 1, 10),
         at(2024, 2, 1, 7)},
        {"quarter rolls over",
         RecycleUnit::quarter,
         {1},
         at(2024, 1, 1),
         at(2024, 11, 30),
         {},
         0,
         at(2024, 12, 5),
         at(2025, 3, 2)},
        {"year rolls over",
         RecycleUnit::year,
         {1},
         at(2020, 1, 1),
         at(2024, 2, 29),
         {},
         0,
         at(2024, 3, 5),
         at(2025, 3, 1)},
        {"month from an old start",
         RecycleUnit::month,
         {10},
         at(2024, 1, 5),
         {},
         {},
         0,
         at(2024, 4, 20),
         at(2024, 1, 10)},
        {"month into the next month",
         RecycleUnit::month,
         {3},
         at(2024, 1, 5),
         at(2024, 12, 3),
         {},
         0,
         at(2024, 12, 10),
         at(2025, 1, 3)},
        {"week after the last run",
         RecycleUnit::week,
         {1},
         at(2024, 1, 1),
         at(2024, 3, 4, 9),
         {},
         0,
         at(2024, 3, 6),
         at(2024, 3, 11)},
        {"stopped", RecycleUnit::day, {1}, at(2024, 1, 1), {}, {}, 1, at(2024, 1, 10), std::nullopt},
        {"ended", RecycleUnit::day, {1}, at(2024, 1, 1), {}, at(2024, 1, 9), 0, at(2024, 1, 10), std::nullopt},
        {"next run after the end",
         RecycleUnit::day,
         {5},
         at(2024, 1, 1),
         at(2024, 1, 10),
         at(2024, 1, 12),
         0,
         at(2024, 1, 10, 12),
         std::nullopt},
    });
}

TEST(RecycleBillBeanTest, DepositEndDateAndSettings)
{
    RecycleBillBean deposit;
    deposit.type = 1;
    deposit.startDate = at(2024, 8, 31, 10);
    deposit.extra = QStringLiteral(R"({"term":6,"termUnit":1,"amount":1000.0})");
    // termUnit 1 counts months: 31 August plus 6 has no 31 February, so the deposit ends on the
    // 28th, still at 10:00.
    EXPECT_EQ(deposit.depositEndDate(), at(2025, 2, 28, 10));
    EXPECT_EQ(deposit.fixedDeposit().amount(), 1000.0);

    deposit.extra = QStringLiteral(R"({"term":0,"termUnit":2})");
    EXPECT_EQ(deposit.depositEndDate(), at(2025, 8, 31, 10));
    // Unit 0 counts days, and the term is capped at 3650. At the other end, the term of 0 above
    // was raised to 1.
    deposit.extra = QStringLiteral(R"({"term":5000,"termUnit":0})");
    EXPECT_EQ(deposit.fixedDeposit().term(), 3650);
    EXPECT_EQ(deposit.depositEndDate(), at(2024, 8, 31, 10).addDays(3650));

    deposit.extra = QStringLiteral("not json");
    const FixedDepositExtra empty = deposit.fixedDeposit();
    EXPECT_EQ(empty.amount(), 0.0);
    EXPECT_EQ(empty.cid(), 0);
    EXPECT_EQ(empty.term(), 1);
    EXPECT_EQ(empty.termUnit(), 2);
    EXPECT_FALSE(empty.date());

    deposit.endDate = at(2030, 1, 1);
    EXPECT_EQ(deposit.depositEndDate(), at(2030, 1, 1));
}

// Europe/Berlin leaves summer time on 27 October 2024: that day has 25 hours,
// and counting 24-hour steps would land an hour early, on the wrong day.
TEST(RecycleBillBeanTest, CalendarDaysAcrossADaylightSavingChange)
{
    const ScopedTimeZone zone("Europe/Berlin");
    // Without a change of offset the dates below could pass and prove nothing, so the test stops
    // here.
    ASSERT_NE(at(2024, 1, 1).offsetFromUtc(), at(2024, 7, 1).offsetFromUtc()) << "no daylight saving in effect";
    const QDateTime before = at(2024, 10, 26, 0, 30);
    EXPECT_EQ(RecycleDate({RecycleUnit::day, {1}}).nextDate(before), at(2024, 10, 27, 0, 30));
    // 48 hours after 00:30 on the 26th is 23:30 on the 27th, so the step has to count calendar
    // days.
    EXPECT_EQ(RecycleDate({RecycleUnit::day, {2}}).nextDate(before), at(2024, 10, 28, 0, 30));
    checkRows({
        {"daily across the change",
         RecycleUnit::day,
         {2},
         at(2024, 10, 1),
         {},
         {},
         0,
         at(2024, 10, 30, 0, 10),
         at(2024, 10, 31)},
        {"spring forward", RecycleUnit::day, {7}, at(2024, 3, 24), {}, {}, 0, at(2024, 3, 31, 12), at(2024, 4, 7)},
    });
}

// Berlin skips 02:00 to 03:00 on 31 March 2024: a rule started at 02:30 runs
// at 03:30 that day instead of at no valid time.
TEST(RecycleBillBeanTest, StartTimeSkippedByDaylightSaving)
{
    const ScopedTimeZone zone("Europe/Berlin");
    ASSERT_FALSE(at(2024, 3, 31, 2, 30).isValid()) << "02:30 is not skipped here";
    checkRows({{"daily at a skipped time",
                RecycleUnit::day,
                {1},
                at(2024, 3, 1, 2, 30),
                at(2024, 3, 30, 2, 30),
                {},
                0,
                at(2024, 3, 30, 12),
                at(2024, 3, 31, 3, 30)}});
    RecycleBillBean row;
    row.date = {RecycleUnit::day, {1}};
    row.startDate = at(2024, 3, 1, 2, 30);
    // The search start takes its day from this run and its time from startDate: 02:30, moved to
    // 03:30, and not 01:00.
    row.lastExcuteDate = at(2024, 3, 31, 1);
    EXPECT_EQ(RecycleBillOps::getExecutionSearchStart(row), at(2024, 3, 31, 3, 30));
}

// America/Santiago skips midnight on 8 September 2024.
TEST(RecycleBillBeanTest, MidnightSkippedByDaylightSaving)
{
    const ScopedTimeZone zone("America/Santiago");
    ASSERT_FALSE(at(2024, 9, 8).isValid()) << "midnight is not skipped here";
    // The first row has no start date and no last run, so its date comes from the clock and the
    // rule alone. The second adds three months to 8 June and takes midnight from startDate, not
    // 09:00 from the last run.
    checkRows({{"monthly onto the skipped midnight",
                RecycleUnit::month,
                {8},
                {},
                {},
                {},
                0,
                at(2024, 9, 2, 12),
                at(2024, 9, 8, 1)},
               {"quarterly onto the skipped midnight",
                RecycleUnit::quarter,
                {1},
                at(2024, 1, 1),
                at(2024, 6, 8, 9),
                {},
                0,
                at(2024, 7, 1),
                at(2024, 9, 8, 1)}});
}
