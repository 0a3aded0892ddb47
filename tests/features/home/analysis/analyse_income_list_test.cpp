/*
 * Checks the arithmetic and navigation behind the income list with hand-made rows, filters and
 * clock times, without saving any bills. The current time is passed in as an argument, so results
 * for a running month or year do not depend on when the tests run. The first two tests cover the
 * divisor of the average row and the total and average rows themselves. The other two cover the
 * unit, range and key handed on when a period is tapped, and which filter changes count as a
 * change. Ranges are half-open: the end is the first moment after the period.
 */
#include "features/home/analysis/analyse_income_list.h"

#include <gtest/gtest.h>

namespace {

QDateTime listAt(int year, int month, int day, int hour = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

// Income comes before payout and both are doubles, so swapped arguments would still compile. The
// date text is as fine as the grouping: "2024" for a year, "2024-06-02" for a day.
SQLIncomeBean listRow(const QString &date, double income, double payout, qint64 count = 1)
{
    SQLIncomeBean row;
    row.date = date;
    row.income = income;
    row.payout = payout;
    row.count = count;
    return row;
}

// A period still running counts only up to now, with the current day or month included, while a
// finished one counts in full. The group decides what is counted, so the same March gives 31 by
// day and 1 by month.
TEST(AnalyseIncomeList, AverageRowsDivideByThePeriodsThatCount)
{
    struct Case
    {
        const char *name;
        AnalyseDateUnit unit;
        BillDateRange range;
        GroupUnit group;
        QDateTime now;
        int expected;
    };
    // Days run from the start of the range, not from the first of the calendar month: 15, 16 and
    // 17 June make 3 in the book month. An open end gives 0.
    const QList<Case> cases = {
        {"current month on the 10th",
         AnalyseDateUnit::Month,
         {listAt(2024, 6, 1), listAt(2024, 7, 1)},
         GroupUnit::day,
         listAt(2024, 6, 10, 8),
         10},
        {"past leap February",
         AnalyseDateUnit::Month,
         {listAt(2024, 2, 1), listAt(2024, 3, 1)},
         GroupUnit::day,
         listAt(2024, 6, 10),
         29},
        {"book month from the 15th, on its 3rd day",
         AnalyseDateUnit::Month,
         {listAt(2024, 6, 15), listAt(2024, 7, 15)},
         GroupUnit::day,
         listAt(2024, 6, 17),
         3},
        {"past year",
         AnalyseDateUnit::Year,
         {listAt(2023, 1, 1), listAt(2024, 1, 1)},
         GroupUnit::month,
         listAt(2024, 5, 2),
         12},
        {"current year in May",
         AnalyseDateUnit::Year,
         {listAt(2024, 1, 1), listAt(2025, 1, 1)},
         GroupUnit::month,
         listAt(2024, 5, 2),
         5},
        {"current quarter, second month",
         AnalyseDateUnit::Quarter,
         {listAt(2024, 4, 1), listAt(2024, 7, 1)},
         GroupUnit::month,
         listAt(2024, 5, 2),
         2},
        {"custom March by day",
         AnalyseDateUnit::All,
         {listAt(2024, 3, 1), listAt(2024, 4, 1)},
         GroupUnit::day,
         listAt(2024, 5, 2),
         31},
        {"custom March by month",
         AnalyseDateUnit::All,
         {listAt(2024, 3, 1), listAt(2024, 4, 1)},
         GroupUnit::month,
         listAt(2024, 5, 2),
         1},
        {"open end", AnalyseDateUnit::All, {listAt(2024, 3, 1), std::nullopt}, GroupUnit::day, listAt(2024, 5, 2), 0},
    };
    for (const Case &c : cases) {
        // In this table All stands for a custom range, so the flag follows from the unit. The two
        // are separate inputs, though: the next test passes All with the flag off.
        const bool custom = c.unit == AnalyseDateUnit::All;
        EXPECT_EQ(AnalyseIncomeList::avgDays(c.unit, c.range, c.group, custom, c.now), c.expected) << c.name;
    }
}

TEST(AnalyseIncomeList, TotalAndAverageRowsHeadThePeriods)
{
    const QList<SQLIncomeBean> years = {listRow(QStringLiteral("2024"), 30, 90, 2),
                                        listRow(QStringLiteral("2023"), 0, 60), listRow(QStringLiteral("2022"), 30, 0)};
    const QList<AnalyseIncomeEntry> all
        = AnalyseIncomeList::entries(years, AnalyseDateUnit::All, {}, GroupUnit::year, false, listAt(2024, 5, 1));
    // Asserted rather than expected, because the indexed reads below would run past the end of a
    // shorter list.
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all.at(0).key, QStringLiteral("total"));
    EXPECT_DOUBLE_EQ(all.at(0).payout, 150);
    EXPECT_EQ(all.at(0).count, 4);
    EXPECT_EQ(all.at(1).key, QStringLiteral("avg"));
    // The divisor is 3, one for each year listed: payout 90 + 60 + 0 = 150 gives 50, and income 30
    // + 0 + 30 = 60 gives 20. A year with a zero on one side still counts.
    EXPECT_DOUBLE_EQ(all.at(1).payout, 50);
    EXPECT_DOUBLE_EQ(all.at(1).income, 20);
    // One year alone: a total but no average.
    const QList<AnalyseIncomeEntry> one = AnalyseIncomeList::entries({years.first()}, AnalyseDateUnit::All, {},
                                                                     GroupUnit::year, false, listAt(2024, 5, 1));
    ASSERT_EQ(one.size(), 2);
    EXPECT_EQ(one.at(1).key, QStringLiteral("2024"));
    // No rows give no entries at all, rather than a total of zeros.
    EXPECT_TRUE(AnalyseIncomeList::entries({}, AnalyseDateUnit::Month, {listAt(2024, 6, 1), listAt(2024, 7, 1)},
                                           GroupUnit::day, false, listAt(2024, 6, 10))
                    .isEmpty());
    const QList<AnalyseIncomeEntry> month = AnalyseIncomeList::entries(
        {listRow(QStringLiteral("2024-06-02"), 0, 100)}, AnalyseDateUnit::Month,
        {listAt(2024, 6, 1), listAt(2024, 7, 1)}, GroupUnit::day, false, listAt(2024, 6, 10));
    // A single row does get an average here, because the divisor is the 10 days of June so far and
    // not the one day with a row: 100 / 10 = 10.
    EXPECT_DOUBLE_EQ(month.at(1).payout, 10);
}

TEST(AnalyseIncomeList, TappedPeriodsAreClampedToTheFilter)
{
    BillQueryFilter filter;
    filter.bids = {1};
    filter.range = {listAt(2024, 3, 10), listAt(2024, 5, 20)};
    const AnalyseBillListArgs march
        = AnalyseIncomeList::rowTap(AnalyseDateUnit::All, GroupUnit::month, true, QDate(2024, 3, 1), filter);
    EXPECT_EQ(march.unit, AnalyseDateUnit::Month);
    // The start is the later of 1 and 10 March, the end the earlier of 1 April and 20 May. The
    // unit stays Month although the period is cut short.
    EXPECT_EQ(march.filter.range, (BillDateRange {listAt(2024, 3, 10), listAt(2024, 4, 1)}));
    // Fields other than the range have to pass through, or the opened list could hold bills the
    // tapped row did not include.
    EXPECT_EQ(march.filter.bids, QList<qint64> {1});
    const AnalyseBillListArgs may
        = AnalyseIncomeList::rowTap(AnalyseDateUnit::All, GroupUnit::month, true, QDate(2024, 5, 1), filter);
    EXPECT_EQ(may.filter.range, (BillDateRange {listAt(2024, 5, 1), listAt(2024, 5, 20)}));

    BillQueryFilter month;
    month.range = {listAt(2024, 3, 1), listAt(2024, 4, 1)};
    const AnalyseBillListArgs day
        = AnalyseIncomeList::rowTap(AnalyseDateUnit::Month, GroupUnit::day, false, QDate(2024, 3, 5), month);
    // A tapped day is opened as All with an explicit range of one day.
    EXPECT_EQ(day.unit, AnalyseDateUnit::All);
    EXPECT_EQ(day.filter.range, (BillDateRange {listAt(2024, 3, 5), listAt(2024, 3, 6)}));
    // The key holds the unit and both bounds in milliseconds, so different periods get different
    // keys. The expected bounds are built from the same local times, which keeps the check
    // independent of the time zone.
    EXPECT_EQ(day.key,
              QStringLiteral("income-list-All-%1-%2")
                  .arg(listAt(2024, 3, 5).toMSecsSinceEpoch())
                  .arg(listAt(2024, 3, 6).toMSecsSinceEpoch()));
    // A filter without a range clamps nothing, so the tap covers the whole of 2022.
    const AnalyseBillListArgs year
        = AnalyseIncomeList::rowTap(AnalyseDateUnit::All, GroupUnit::year, false, QDate(2022, 1, 1), {});
    EXPECT_EQ(year.unit, AnalyseDateUnit::Year);
    EXPECT_EQ(year.key,
              QStringLiteral("income-list-Year-%1-%2")
                  .arg(listAt(2022, 1, 1).toMSecsSinceEpoch())
                  .arg(listAt(2023, 1, 1).toMSecsSinceEpoch()));
}

TEST(AnalyseIncomeList, TheKindDoesNotRebuildButTagOrderDoes)
{
    BillQueryFilter a;
    a.tagIds = {1, 2};
    BillQueryFilter kind = a;
    kind.income = 2;
    EXPECT_TRUE(AnalyseIncomeList::sameFilter(a, kind));
    BillQueryFilter reordered = a;
    // Tag ids are compared as a sequence, so the same ids in another order make a different
    // filter.
    reordered.tagIds = {2, 1};
    EXPECT_FALSE(AnalyseIncomeList::sameFilter(a, reordered));
    BillQueryFilter budget = a;
    // This copy differs from a only as long as the field does not default to false.
    budget.excludeBudget = false;
    EXPECT_FALSE(AnalyseIncomeList::sameFilter(a, budget));
}

} // namespace
