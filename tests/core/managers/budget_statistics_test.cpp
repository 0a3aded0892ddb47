// The figures of a budget on a seeded database: the plain figures of one
// period, the walk through earlier periods that carries remainders over and
// deducts overspending, the member form, and the stored options.
#include "core/managers/budget_statistics.h"

#include "common/clock.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/budget_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/dictionary_builders.h"
#include "support/local_times.h"
#include "support/manager_test_support.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <ostream>

// Compares the figures and options of budgets with results worked out by hand. A test typically
// stores budget rows and bills, hands a budget and its options to a stream or to the direct
// reading, and checks the value that comes back. The options decide whether what one period leaves
// moves to the next as carry, as deduction or not at all. Books and categories sit in singletons,
// which the fixture fills before a test adds its own rows. PrintTo stays in the global namespace
// next to BudgetStatistics, because GoogleTest finds it by argument-dependent lookup when it
// prints a mismatch.
static void PrintTo(const BudgetStatistics &figures, std::ostream *out)
{
    *out << "amount " << figures.amount << " payout " << figures.payout << " income " << figures.income << " count "
         << figures.count << " carry " << figures.carry << " deduct " << figures.deduct;
}

namespace {

using namespace DictionaryBuilders;

// Leaving out the last two arguments still asserts something: the expected carry and deduct are
// then 0, so a plain reading that picked up a remainder would fail.
BudgetStatistics figures(double amount, double payout, double income, qint64 count, double carry = 0, double deduct = 0)
{
    // The values are matched by position, so this order has to follow the fields of
    // BudgetStatistics. Swapping two of the double fields there would still compile and quietly
    // mix up the expectations.
    return {amount, payout, income, count, carry, deduct};
}

// Fixture for the tests that need bills, budgets, options or the log. Its static helpers write
// real rows, so the figures come out of the same tables the code under test reads.
class BudgetStatisticsTest : public ManagerDatabaseTest
{
protected:
    // GoogleTest runs this before each test of the fixture, so a test that moved the month start
    // or shared the book does not pass that on to the next one.
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        useBooks(1);
        // 100 is a category with the sub-category 101; 200 another one.
        BillTypeManager::instance().setTypesForTest(
            {makeType(100, 2, 0, 0), makeType(101, 2, 0, 100), makeType(200, 2, 0, 0), makeType(300, 1, 0, 0)});
    }

    // Book 1 starts its months on `startDay`; `sBid` makes it a shared book.
    static void useBooks(int startDay, std::optional<QString> sBid = std::nullopt)
    {
        // The start day travels as text in extend2. Book 2 keeps what makeBook gives it and serves
        // as the foreign book whose bills must stay out of book 1's figures.
        BillBookBean book = makeBook(1, sBid);
        book.extend2 = QString::number(startDay);
        BookManager::instance().setBookListForTest({book, makeBook(2)});
    }

    // Returns the id that saveBill gives, which tests use to flag the row through SQL or to attach
    // member shares to it.
    static qint64 spend(const QDateTime &time, double amount, qint64 tid = 100, qint64 bid = 1)
    {
        BillBean bill;
        bill.bid = bid;
        bill.tid = tid;
        bill.income = BillKind::expense;
        bill.amount = amount;
        bill.billTime = time;
        return saveBill(bill);
    }

    // Income goes to category 300, outside 100 and its sub-category. A budget on category 100
    // therefore shows an income of 0 while the budget of the whole book sees the amount.
    static void earn(const QDateTime &time, double amount)
    {
        BillBean bill;
        bill.bid = 1;
        bill.tid = 300;
        bill.income = BillKind::income;
        bill.amount = amount;
        bill.billTime = time;
        saveBill(bill);
    }

    // Stores the row from which the walk takes an earlier period's amount. The budget being
    // measured is passed as a bean and brings its own amount, so it needs no row. The key for a
    // month is its first day, even when the book's months start later.
    static void storeBudget(qint64 type, const QDateTime &key, double amount, std::optional<qint64> tid = {})
    {
        BudgetBean budget {.type = type, .bid = 1, .tid = tid, .amount = amount, .date = key};
        DB::instance().database().dao<BudgetDao>().insertFn(budget);
    }

    // Takes the query over and drops it after reading. If nothing was emitted, value(0) yields a
    // default-constructed result instead of failing on the index, so the mismatch shows up in the
    // caller's comparison.
    static BudgetStatistics first(std::unique_ptr<WatchedQuery<BudgetStatistics>> query)
    {
        Emissions<BudgetStatistics> emissions(std::move(query));
        return emissions.values.value(0);
    }

    // The start need not be the first day of a period: the walk begins with the whole period that
    // contains it.
    static BudgetSetting options(bool income, bool carry, bool deduct, const QDateTime &start)
    {
        BudgetSetting setting;
        setting.income = income;
        setting.carry = carry;
        setting.deduct = deduct;
        setting.start = start;
        return setting;
    }
};

// A period includes its start and ends at the start of the next. For years and months the date
// only names the period: 15 June 2024 gives the whole of 2024, and 1 December with start day 10
// gives 10 December to 10 January. Kind 0 has no bounds and yields an empty period.
TEST(BudgetStatisticsPeriods, DateRangeOfEachKind)
{
    struct Case
    {
        qint64 type;
        QDateTime date;
        int startDay;
        BudgetPeriod expected;
    } const cases[] = {
        {1, at(2024, 6, 15), 1, {midnight(2024, 1, 1), midnight(2025, 1, 1)}},
        {2, at(2024, 3, 1), 1, {midnight(2024, 3, 1), midnight(2024, 4, 1)}},
        {2, at(2024, 12, 1), 10, {midnight(2024, 12, 10), midnight(2025, 1, 10)}},
        {3, at(2024, 3, 4), 1, {midnight(2024, 3, 4), midnight(2024, 3, 11)}},
        {0, at(2024, 3, 4), 1, {}},
    };
    for (const Case &item : cases) {
        // The trace names the kind only, so the two failures possible for kind 2 have to be told
        // apart by the dates in the message.
        SCOPED_TRACE(item.type);
        const BudgetPeriod period = BudgetStatistics::dateRange(item.type, item.date, item.startDay);
        EXPECT_EQ(period.start, item.expected.start);
        EXPECT_EQ(period.end, item.expected.end);
    }
}

// The remainder is amount plus carry minus deduct minus payout, here 1000 + 30 − 20 − 400 = 610.
// With income asked for, the 50 is added and it becomes 660.
TEST(BudgetStatisticsPeriods, RemainderCountsIncomeOnlyWhenAsked)
{
    const BudgetStatistics stats = figures(1000, 400, 50, 3, 30, 20);
    EXPECT_DOUBLE_EQ(stats.remainBudget(false), 1000 + 30 - 20 - 400);
    EXPECT_DOUBLE_EQ(stats.remainBudget(true), 1000 + 30 + 50 - 20 - 400);
}

TEST_F(BudgetStatisticsTest, PlainPeriodCountsTheCategoryWithItsSubCategories)
{
    spend(at(2024, 3, 2), 100);
    // An hour before the month ends still counts, while the bill at hour 0 of 1 April does not.
    // Together they pin down the excluded end of the period.
    spend(at(2024, 3, 31, 23), 40, 101);
    spend(at(2024, 3, 10), 7, 200);
    spend(at(2024, 4, 1, 0), 500); // the next period
    spend(at(2024, 3, 5), 9, 100, 2); // another book
    const qint64 excluded = spend(at(2024, 3, 6), 11);
    const qint64 hidden = spend(at(2024, 3, 7), 13);
    // The two flags are set straight in the table on bills that would otherwise match. They would
    // add 11 and 13 to the payout and 2 to the count if either filter were lost.
    sql().execute(QStringLiteral("UPDATE bill_record SET excludeBudget = 1 WHERE rid = ?1"), {excluded});
    sql().execute(QStringLiteral("UPDATE bill_record SET noStatistics = 1 WHERE rid = ?1"), {hidden});
    earn(at(2024, 3, 3), 50);

    BudgetBean category {.type = 2, .bid = 1, .tid = 100, .amount = 600, .date = midnight(2024, 3, 1)};
    // 100 on the category plus 40 on its sub-category 101 make 140 from two bills; the 7 on
    // category 200 stays out.
    EXPECT_EQ(first(BudgetStatistics::statisticsStream(category, BudgetSetting(), true)), figures(600, 140, 0, 2));

    BudgetBean book {.type = 2, .bid = 1, .amount = 1000, .date = midnight(2024, 3, 1)};
    // Without a category the payout is 100 + 40 + 7 = 147. The count of 4 includes the income bill
    // beside the three expenses.
    EXPECT_EQ(first(BudgetStatistics::statisticsStream(book, BudgetSetting(), true)), figures(1000, 147, 50, 4));

    // A total budget measures the whole history.
    BudgetBean total {.type = 0, .bid = 1, .amount = 5000};
    // The April bill of 500 joins in, giving 147 + 500 = 647 and a fifth bill. Book 2 and the two
    // flagged bills are still left out.
    EXPECT_EQ(first(BudgetStatistics::statisticsStream(total, BudgetSetting(), true)), figures(5000, 647, 50, 5));
}

TEST_F(BudgetStatisticsTest, StreamFollowsNewBills)
{
    BudgetBean budget {.type = 2, .bid = 1, .amount = 1000, .date = midnight(2024, 3, 1)};
    Emissions<BudgetStatistics> emissions(BudgetStatistics::statisticsStream(budget, BudgetSetting(), true));
    // The first value has to be there as soon as the query is wrapped, with no event loop turn in
    // between. The assertion stops the test here, since the later checks read the latest value.
    ASSERT_EQ(emissions.values.size(), 1);
    EXPECT_EQ(emissions.latest(), figures(1000, 0, 0, 0));
    spend(at(2024, 3, 9), 250);
    // The test announces the table's change itself and then drains the events, so that the stream
    // has the chance to read again before its latest value is checked.
    dbInstance().changeListener().announce(QStringLiteral("bill_record"));
    drainEvents();
    EXPECT_EQ(emissions.latest(), figures(1000, 250, 0, 1));
}

// January leaves 300 (1000 − 700), February overspends (1000 − 1500, with
// 200 of income), March is the budget's own period.
TEST_F(BudgetStatisticsTest, EarlierPeriodsCarryOverAndDeduct)
{
    storeBudget(2, midnight(2024, 1, 1), 1000);
    storeBudget(2, midnight(2024, 2, 1), 1000);
    storeBudget(2, midnight(2024, 3, 1), 800);
    spend(at(2024, 1, 20), 700);
    spend(at(2024, 2, 3), 1500);
    earn(at(2024, 2, 4), 200);
    spend(at(2024, 3, 3), 100);
    spend(at(2023, 12, 30), 999); // before the options start

    // In each case the first four expected figures are the same, because the options affect only
    // carry and deduct. February's income of 200 never shows in the income of March; it can only
    // change what February leaves.
    struct Case
    {
        const char *name;
        BudgetSetting setting;
        BudgetStatistics expected;
    } const cases[] = {
        // Feb: 1000 + 300 − 1500 = −200, nothing left to carry.
        {"carry", options(false, true, false, midnight(2024, 1, 15)), figures(800, 100, 0, 1, 0, 0)},
        // Feb: 1000 − 1500 = −500 after January's result was dropped.
        {"deduct", options(false, false, true, midnight(2024, 1, 15)), figures(800, 100, 0, 1, 0, 500)},
        {"both", options(false, true, true, midnight(2024, 1, 15)), figures(800, 100, 0, 1, 0, 200)},
        // Feb: 1000 + 200 + 300 − 1500 = 0.
        {"both with income", options(true, true, true, midnight(2024, 1, 15)), figures(800, 100, 0, 1, 0, 0)},
        // Starting in February, January does not count: Feb leaves −500.
        {"from February", options(false, true, true, midnight(2024, 2, 1)), figures(800, 100, 0, 1, 0, 500)},
        // Options that start in the budget's own period walk nothing.
        {"from March", options(false, true, true, midnight(2024, 3, 2)), figures(800, 100, 0, 1, 0, 0)},
    };
    BudgetBean march {.type = 2, .bid = 1, .amount = 800, .date = midnight(2024, 3, 1)};
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(first(BudgetStatistics::statisticsStream(march, item.setting, true)), item.expected);
    }
}

// A missing row counts as an amount of 0, not as a period to skip: 0 − 300 = −300, which reaches
// February as a deduction of 300.
TEST_F(BudgetStatisticsTest, PeriodWithoutBudgetRowOverspendsWhatItSpent)
{
    // January has no row: its 300 of spending becomes overspending.
    storeBudget(2, midnight(2024, 2, 1), 1000);
    spend(at(2024, 1, 10), 300);
    BudgetBean february {.type = 2, .bid = 1, .amount = 1000, .date = midnight(2024, 2, 1)};
    EXPECT_EQ(
        first(BudgetStatistics::statisticsStream(february, options(false, true, true, midnight(2024, 1, 1)), true)),
        figures(1000, 0, 0, 0, 0, 300));
}

// The rows are keyed by the 1st although the periods begin on the 10th, so row and bills meet
// through the month's name. January runs from 10 January to 10 February and leaves 500 − 100 − 150
// = 250, which February carries.
TEST_F(BudgetStatisticsTest, MonthsStartingLaterGroupBillsIntoTheirBudgetMonth)
{
    // Months start on the 10th: 5 February belongs to the January period.
    useBooks(10);
    storeBudget(2, midnight(2024, 1, 1), 500);
    storeBudget(2, midnight(2024, 2, 1), 500);
    spend(at(2024, 1, 12), 100);
    spend(at(2024, 2, 5), 150); // January's period
    spend(at(2024, 1, 8), 1000); // December's period, before the options
    spend(at(2024, 2, 12), 60); // February's period
    BudgetBean february {.type = 2, .bid = 1, .amount = 500, .date = midnight(2024, 2, 1)};
    EXPECT_EQ(
        first(BudgetStatistics::statisticsStream(february, options(false, true, false, midnight(2024, 1, 10)), true)),
        figures(500, 60, 0, 1, 250, 0));
}

// The options start on Wednesday 6 March, yet the bill of Tuesday the 5th counts: the first week
// is taken whole and leaves 100 − 20 − 30 = 50. Had only the days from the 6th counted, week 1
// would leave 70 and 20 would be carried into week 3.
TEST_F(BudgetStatisticsTest, WeeksAddTheirDaysUp)
{
    // Mondays 4, 11 and 18 March 2024.
    storeBudget(3, midnight(2024, 3, 4), 100);
    storeBudget(3, midnight(2024, 3, 11), 100);
    storeBudget(3, midnight(2024, 3, 18), 100);
    spend(at(2024, 3, 5), 20);
    spend(at(2024, 3, 10), 30); // Sunday of the first week
    spend(at(2024, 3, 11), 150);
    spend(at(2024, 3, 19), 10);
    BudgetBean third {.type = 3, .bid = 1, .amount = 100, .date = midnight(2024, 3, 18)};
    // Week 1 leaves 50, week 2: 100 + 50 − 150 = 0.
    EXPECT_EQ(first(BudgetStatistics::statisticsStream(third, options(false, true, true, midnight(2024, 3, 6)), true)),
              figures(100, 10, 0, 1, 0, 0));
    // Deduction alone: week 2 overspends 50.
    EXPECT_EQ(first(BudgetStatistics::statisticsStream(third, options(false, false, true, midnight(2024, 3, 6)), true)),
              figures(100, 10, 0, 1, 0, 50));
}

// The last argument decides for a shared book whether the options apply. The same carry setting
// gives a carry of 0 when it is false and January's 1000 − 400 = 600 when it is true; the period's
// own figures do not change.
TEST_F(BudgetStatisticsTest, SharedBookCarriesOverOnlyWhenAllowed)
{
    useBooks(1, QStringLiteral("s-1"));
    storeBudget(2, midnight(2024, 1, 1), 1000);
    storeBudget(2, midnight(2024, 2, 1), 1000);
    spend(at(2024, 1, 10), 400);
    spend(at(2024, 2, 10), 100);
    BudgetBean february {.type = 2, .bid = 1, .amount = 1000, .date = midnight(2024, 2, 1)};
    const BudgetSetting carry = options(false, true, false, midnight(2024, 1, 1));
    EXPECT_EQ(first(BudgetStatistics::statisticsStream(february, carry, false)), figures(1000, 100, 0, 1));
    EXPECT_EQ(first(BudgetStatistics::statisticsStream(february, carry, true)), figures(1000, 100, 0, 1, 600));
}

// A member's payout is the sum of the shares in bill_member_rel, not of the bills' full amounts.
// Member 5 gets 30 + 70 = 100 and member 4 gets 20. Income and count stay 0 in this form, even
// though two bills contribute.
TEST_F(BudgetStatisticsTest, MemberFiguresAreTheirShareOfTheExpenses)
{
    sql().execute(QStringLiteral("INSERT INTO member (mid, name) VALUES (4, 'cai'), (5, 'dan')"));
    const qint64 shared = spend(at(2024, 3, 2), 50);
    const qint64 own = spend(at(2024, 3, 3), 70);
    spend(at(2024, 4, 2), 90); // outside the period
    // The first bill's id is bound once and used twice through ?1. Its shares of 20 and 30 add up
    // to the bill's 50.
    sql().execute(QStringLiteral("INSERT INTO bill_member_rel (billId, memberId, amount) VALUES (?1, 4, 20), "
                                 "(?1, 5, 30), (?2, 5, 70)"),
                  {shared, own});
    BudgetBean budget {.type = 2, .bid = 1, .amount = 300, .date = midnight(2024, 3, 1)};
    // The member form takes its period from the caller, so it has to be worked out from the
    // budget's kind, key and the book's start day beforehand.
    const BudgetPeriod march = BudgetStatistics::dateRange(2, midnight(2024, 3, 1), 1);
    EXPECT_EQ(first(BudgetStatistics::memberStatisticsStream(budget, 5, march)), figures(300, 100, 0, 0));
    EXPECT_EQ(first(BudgetStatistics::memberStatisticsStream(budget, 4, march)), figures(300, 20, 0, 0));
}

// Covers the way options are kept: one key per kind, written as JSON, and read back with a
// fallback that does not fail the caller.
TEST_F(BudgetStatisticsTest, StoredOptionsByKindWithDefaultsForAnythingElse)
{
    EXPECT_EQ(BudgetSetting::storageKey(1), QStringLiteral("kv_year_budget_settings"));
    EXPECT_EQ(BudgetSetting::storageKey(2), QStringLiteral("kv_month_budget_settings"));
    EXPECT_EQ(BudgetSetting::storageKey(3), QStringLiteral("kv_week_budget_settings"));
    EXPECT_TRUE(BudgetSetting::storageKey(0).isEmpty());

    // Fallback options start at the current time, so the clock has to stand still for the
    // comparison with 1 May to hold.
    const ScopedFixedClock clock(at(2024, 5, 1));
    awaitTask(KVManager::instance().init());
    const BudgetSetting stored = options(true, false, true, midnight(2024, 2, 1));
    // The coroutine refers to `stored` and to its own closure by reference. Both outlive it,
    // because awaitTask is called within the same full expression that creates the closure.
    awaitTask([&]() -> QCoro::Task<> {
        co_await KVManager::instance().writeObject(QStringLiteral("kv_month_budget_settings"),
                                                   std::optional<BudgetSetting>(stored));
        co_await KVManager::instance().write(QStringLiteral("kv_year_budget_settings"), QStringLiteral("{broken"));
    }());

    const BudgetSetting month = BudgetSetting::stored(2);
    EXPECT_EQ(month.toJson(), stored.toJson());
    // Comparing the dumped text also fixes the order of the keys and the form of the start, which
    // is milliseconds since the epoch. Comparing a value with its own round trip would miss a
    // change made on both sides.
    EXPECT_EQ(
        month.toJson().dump(),
        nlohmann::ordered_json(
            {{"income", true}, {"carry", false}, {"deduct", true}, {"start", midnight(2024, 2, 1).toMSecsSinceEpoch()}})
            .dump());
    // Unreadable or missing options are the defaults: all off, from now.
    for (qint64 type : {1, 3, 0}) {
        SCOPED_TRACE(type);
        const BudgetSetting fallback = BudgetSetting::stored(type);
        EXPECT_FALSE(fallback.income || fallback.carry || fallback.deduct);
        EXPECT_EQ(fallback.start, at(2024, 5, 1));
    }
    // The fallback hides the broken text from the caller, so the log has to name the key it came
    // from.
    EXPECT_TRUE(loggedText().contains(QStringLiteral("kv_year_budget_settings")));
    // A missing "income" reads as off.
    EXPECT_FALSE(BudgetSetting::fromJson({{"carry", true}, {"deduct", false}, {"start", 0}}).income);
}

// Options are taken whole or not at all. When carry, deduct or start is missing or has the wrong
// form, the readable parts are dropped too: in "no deduct" the stored carry of true comes back as
// false and the start as now. Only a missing income is tolerated.
TEST_F(BudgetStatisticsTest, HalfASettingIsNoSetting)
{
    const ScopedFixedClock clock(at(2024, 5, 1));
    const qint64 jan = midnight(2024, 1, 1).toMSecsSinceEpoch();
    using Json = nlohmann::ordered_json;
    // The number 9e18 would still fit a signed 64-bit integer, so a check of the integer range
    // alone would not turn that start away.
    struct Case
    {
        const char *name;
        Json json;
        bool carry;
        bool deduct;
        QDateTime start;
    } const cases[] = {
        {"whole", Json {{"income", false}, {"carry", true}, {"deduct", true}, {"start", jan}}, true, true,
         midnight(2024, 1, 1)},
        {"no income", Json {{"carry", true}, {"deduct", false}, {"start", jan}}, true, false, midnight(2024, 1, 1)},
        {"no deduct", Json {{"income", false}, {"carry", true}, {"start", jan}}, false, false, at(2024, 5, 1)},
        {"null start", Json {{"carry", true}, {"deduct", true}, {"start", nullptr}}, false, false, at(2024, 5, 1)},
        {"text carry", Json {{"carry", "yes"}, {"deduct", true}, {"start", jan}}, false, false, at(2024, 5, 1)},
        {"fraction start", Json {{"carry", true}, {"deduct", true}, {"start", 1.5}}, false, false, at(2024, 5, 1)},
        {"start past the calendar", Json {{"carry", true}, {"deduct", true}, {"start", 9e18}}, false, false,
         at(2024, 5, 1)},
        {"an array", Json::array({true, true}), false, false, at(2024, 5, 1)},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        const BudgetSetting setting = BudgetSetting::fromJson(item.json);
        EXPECT_EQ(setting.carry, item.carry);
        EXPECT_EQ(setting.deduct, item.deduct);
        EXPECT_EQ(setting.start, item.start);
    }
}

// The week of 26 February leaves 100 − 150 = −50, which the week of 4 March receives as a
// deduction of 50. Periods before the first row or bill have nothing to hand on, so leaving them
// out does not change the result.
TEST_F(BudgetStatisticsTest, AStartCenturiesBackWalksOnlyThePeriodsWithRowsOrBills)
{
    storeBudget(3, midnight(2024, 2, 26), 100);
    storeBudget(3, midnight(2024, 3, 4), 100);
    spend(at(2024, 2, 27), 150);
    spend(at(2024, 3, 5), 30);
    const BudgetBean week {.type = 3, .bid = 1, .amount = 100, .date = midnight(2024, 3, 4)};
    // Week by week from the year 1200 would be some 43,000 steps a value.
    const BudgetStatistics walked
        = first(BudgetStatistics::statisticsStream(week, options(false, true, true, midnight(1200, 1, 1)), true));
    EXPECT_EQ(walked, figures(100, 30, 0, 1, 0, 50));
}

// Uses the reading of a single budget as the measure for the reading of many. A shortcut in the
// shared reading that mixes up categories, periods or books shows as a difference at that budget's
// index.
TEST_F(BudgetStatisticsTest, BudgetsReadTogetherHaveTheFiguresEachGetsAlone)
{
    // Months start on the 10th. Book 1 holds the book's budget, 100 with its
    // sub-category 101, 101 itself and 200, month by month, in years and in
    // weeks; bills fall on both sides of the 10th, into a month without rows,
    // into book 2, without a category, kept out of budgets or statistics,
    // and as income.
    useBooks(10);
    // February is left out on purpose of the data: it has bills but no rows, so the walk has to
    // cross a month with an amount of 0.
    for (const int month : {1, 3, 4}) {
        storeBudget(2, midnight(2024, month, 1), 3000);
        storeBudget(2, midnight(2024, month, 1), 900, 100);
        storeBudget(2, midnight(2024, month, 1), 300, 101);
        storeBudget(2, midnight(2024, month, 1), 400, 200);
    }
    storeBudget(1, midnight(2023, 1, 1), 20000);
    storeBudget(1, midnight(2024, 1, 1), 20000);
    storeBudget(1, midnight(2023, 1, 1), 5000, 100);
    storeBudget(1, midnight(2024, 1, 1), 5000, 100);
    storeBudget(3, midnight(2024, 4, 1), 250, 100);
    storeBudget(3, midnight(2024, 4, 8), 250, 100);
    storeBudget(3, midnight(2024, 4, 15), 250);
    spend(at(2023, 11, 20), 6100, 100);
    spend(at(2024, 1, 9), 1200, 101); // December's period
    spend(at(2024, 1, 10, 0), 350, 101); // the first hour of January's
    spend(at(2024, 2, 9, 23), 480, 100);
    spend(at(2024, 2, 14), 2200, 200); // February has no rows
    spend(at(2024, 3, 12), 125.5, 101);
    spend(at(2024, 4, 2), 90, 100);
    spend(at(2024, 4, 9), 410, 200);
    spend(at(2024, 4, 11), 75, 100);
    spend(at(2024, 4, 16), 33, 101);
    spend(at(2024, 4, 12), 999, 100, 2);
    // Without a category, and one kept out of budgets.
    for (const auto &[tid, excluded] : {std::pair<std::optional<qint64>, bool> {std::nullopt, false}, {200, true}}) {
        BillBean bill;
        bill.bid = 1;
        bill.tid = tid;
        bill.income = BillKind::expense;
        bill.amount = 44;
        bill.billTime = at(2024, 4, 13);
        bill.excludeBudget = excluded;
        saveBill(bill);
    }
    earn(at(2024, 3, 20), 650);

    const auto month = [](std::optional<qint64> tid, double amount, int of) {
        return BudgetBean {.type = 2, .bid = 1, .tid = tid, .amount = amount, .date = midnight(2024, of, 1)};
    };
    // Category 300 has no stored rows and no expenses, so this list also holds a budget whose walk
    // finds nothing.
    const QList<BudgetBean> april {month({}, 3000, 4), month(100, 900, 4), month(101, 300, 4), month(200, 400, 4),
                                   month(300, 50, 4)};
    // Breaks the uniformity of the April list: another month, another book, a total budget, and a
    // monthly one without a date. A joint reading cannot assume that its budgets share one period
    // or one book.
    QList<BudgetBean> mixed = april;
    mixed.append(month(100, 900, 3));
    mixed.append(BudgetBean {.type = 2, .bid = 2, .tid = 100, .amount = 900, .date = midnight(2024, 4, 1)});
    mixed.append(BudgetBean {.type = 0, .bid = 1, .tid = 100, .amount = 1});
    mixed.append(BudgetBean {.type = 2, .bid = 1, .tid = 100, .amount = 900});
    // The last entry has no stored yearly rows, so its earlier years count with an amount of 0.
    const QList<BudgetBean> years {
        BudgetBean {.type = 1, .bid = 1, .amount = 20000, .date = midnight(2024, 1, 1)},
        BudgetBean {.type = 1, .bid = 1, .tid = 100, .amount = 5000, .date = midnight(2024, 1, 1)},
        BudgetBean {.type = 1, .bid = 1, .tid = 200, .amount = 1, .date = midnight(2024, 1, 1)}};
    const QList<BudgetBean> weeks {
        BudgetBean {.type = 3, .bid = 1, .tid = 100, .amount = 250, .date = midnight(2024, 4, 15)},
        BudgetBean {.type = 3, .bid = 1, .amount = 250, .date = midnight(2024, 4, 15)},
        BudgetBean {.type = 3, .bid = 1, .tid = 101, .amount = 250, .date = midnight(2024, 4, 15)}};

    // The expected figures are not listed here because they come from the single reading. A new
    // case needs just budgets and options.
    struct Case
    {
        const char *name;
        QList<BudgetBean> budgets;
        BudgetSetting setting;
        bool allowSharedCarry;
    } const cases[] = {
        {"months, carry and deduct", april, options(false, true, true, midnight(2023, 12, 1)), true},
        {"months, with income", april, options(true, true, true, midnight(2023, 12, 1)), true},
        {"months, deduct only", april, options(false, false, true, midnight(2024, 2, 10)), true},
        {"months, plain", april, options(false, false, false, midnight(2023, 12, 1)), true},
        {"two periods, two books, total and undated", mixed, options(false, true, true, midnight(2023, 10, 1)), true},
        {"years", years, options(false, true, true, midnight(2023, 3, 1)), true},
        {"weeks", weeks, options(false, true, true, midnight(2024, 3, 28)), true},
        {"a start centuries back", weeks, options(false, true, true, midnight(1300, 1, 1)), true},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        const QList<BudgetStatistics> together
            = BudgetStatistics::figures(item.budgets, item.setting, item.allowSharedCarry);
        // Results are matched to budgets by index, so the sizes must agree before at(index) is
        // used; a shorter list would otherwise be read past its end.
        ASSERT_EQ(together.size(), item.budgets.size());
        for (qsizetype index = 0; index < item.budgets.size(); ++index) {
            SCOPED_TRACE(index);
            EXPECT_EQ(together.at(index),
                      BudgetStatistics::figures(item.budgets.at(index), item.setting, item.allowSharedCarry));
        }
    }
    // Not every reading is empty: April's category 100 spent 75 and 33 of
    // its sub-category (the 2nd lies in March's period), and carries over
    // what January to March left: 900 − 830, nothing in February, 900 − 215.5.
    const QList<BudgetStatistics> read
        = BudgetStatistics::figures(april, options(false, true, true, midnight(2024, 1, 10)), true);
    // January leaves 900 − 350 − 480 = 70, February passes the 70 on with no amount and no
    // spending of its own, and March adds 900 − 125.5 − 90 = 684.5, which makes 754.5. The fixed
    // numbers guard against both readings being wrong in the same way.
    EXPECT_EQ(read.at(1), figures(900, 108, 0, 2, 754.5, 0));
}

} // namespace
