// The daily receipt's content and periods: the rows built from bills, the
// receipt numbers, and the periods and steps across months and clock
// changes.
#include "features/functions/daily_bill/daily_summary.h"

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/managers/bill_type_manager.h"
#include "support/dictionary_builders.h"
#include "support/scoped_time_zone.h"

#include <QSet>

#include <gtest/gtest.h>

namespace DailySummaryTests {

using namespace DictionaryBuilders;

// Fills the type manager with a small catalogue in memory and builds bills that are never saved,
// so the summary is tested as a plain function of its input. In the catalogue, kind 2 is expense
// and kind 1 is income.
class DailySummaryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BillTypeBean food = makeType(10, 2);
        food.name = QStringLiteral("餐饮");
        // The last argument is the parent's id: lunch and dinner both belong to food, type 10.
        BillTypeBean lunch = makeType(11, 2, 0, 10);
        lunch.name = QStringLiteral("午餐");
        BillTypeBean dinner = makeType(12, 2, 1, 10);
        dinner.name = QStringLiteral("晚餐");
        // Parent 99 is not in the catalogue, which is how the tests reach the missing-parent case.
        BillTypeBean orphan = makeType(13, 2, 0, 99);
        orphan.name = QStringLiteral("孤儿");
        BillTypeBean salary = makeType(20, 1);
        salary.name = QStringLiteral("工资");
        BillTypeBean shopping = makeType(30, 2);
        shopping.name = QStringLiteral("购物");
        BillTypeManager::instance().setTypesForTest({food, lunch, dinner, orphan, salary, shopping});
    }
    // The manager is shared by the whole process, so the types are cleared again for the tests
    // that follow.
    void TearDown() override { BillTypeManager::instance().setTypesForTest({}); }

    // The type id is optional because a bill without one must also be counted, under the unknown
    // name.
    static BillBean bill(int kind, std::optional<qint64> tid, double amount)
    {
        BillBean made;
        made.income = kind;
        made.tid = tid;
        made.amount = amount;
        return made;
    }
    // A refund is an income bill with a positive amount; the summary subtracts it from the bill
    // that carries it.
    static BillBean refundOf(double amount) { return bill(BillKind::income, SystemTid::refund, amount); }

    const QDateTime day {QDate(2024, 3, 12), QTime(9, 30)};
};

// Feeds the same eleven bills through the three category levels. The grouping changes, but the
// count and the totals must not.
TEST_F(DailySummaryTest, RowsByLevelWithUnknownTypesRefundsAndTotals)
{
    // Refunds above spending, a combined payment, unknown types, transfers.
    BillBean refunded = bill(BillKind::expense, 30, 20);
    // 20 spent less 35 refunded leaves -15, so the shopping row turns into income of 15.
    refunded.refundBills = {refundOf(35)};
    BillBean combined = bill(BillKind::expense, 11, 10);
    // The parts add to the main amount, 10 + 5 + 7 = 22, and the whole payment counts as one bill.
    combined.combineBills = QList<BillBean> {bill(BillKind::expense, 11, 5), bill(BillKind::expense, 11, 7)};
    // The transfer, the loan and the bill of kind 5 are left out of the receipt, which leaves 8 of
    // the 11.
    const QList<BillBean> bills {
        bill(BillKind::expense, 11, 8),
        bill(BillKind::expense, 12, 30),
        combined,
        bill(BillKind::income, 20, 100),
        refunded,
        bill(BillKind::expense, 404, 3),
        bill(BillKind::expense, std::nullopt, 4),
        bill(BillKind::transfer, 497, 300),
        bill(BillKind::loan, 501, 500),
        bill(5, 499, 60),
        bill(BillKind::expense, 13, 2),
    };
    struct Case
    {
        int level;
        // Each row holds kind, name, number of bills, largest single bill and sum. Lunch has bills
        // of 8 and 22, so it reads 2, 22, 30. The largest bill keeps its sign when a row flips,
        // hence -15 beside 15.
        QList<CategorySummary> rows;
    };
    const QString unknown = QStringLiteral("未知");
    const Case cases[] = {
        // Own categories by short name, in first-met order (sort 3 keeps it).
        {0,
         {{2, QStringLiteral("午餐"), 2, 22, 30},
          {2, QStringLiteral("晚餐"), 1, 30, 30},
          {1, QStringLiteral("工资"), 1, 100, 100},
          {1, QStringLiteral("购物"), 1, -15, 15},
          {2, unknown, 2, 4, 7},
          {2, QStringLiteral("孤儿"), 1, 2, 2}}},
        // First level: lunch and dinner merge; a missing parent is unknown.
        {1,
         {{2, QStringLiteral("餐饮"), 3, 30, 60},
          {1, QStringLiteral("工资"), 1, 100, 100},
          {1, QStringLiteral("购物"), 1, -15, 15},
          {2, unknown, 3, 4, 9}}},
        // Full names join parent and child.
        {2,
         {{2, QStringLiteral("餐饮·午餐"), 2, 22, 30},
          {2, QStringLiteral("餐饮·晚餐"), 1, 30, 30},
          {1, QStringLiteral("工资"), 1, 100, 100},
          {1, QStringLiteral("购物"), 1, -15, 15},
          {2, unknown, 2, 4, 7},
          {2, unknown + QStringLiteral("·孤儿"), 1, 2, 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        const DailySummary summary = DailySummary::fromBills(bills, day, false, c.level, 3, ReceiptUnit::day);
        // The lists are compared in order, so this also checks the sorting.
        EXPECT_EQ(summary.categories, c.rows);
        EXPECT_EQ(summary.billCount, 8);
        // Only rows that stayed expenses count as expense; the flipped
        // refund row counts as income.
        EXPECT_DOUBLE_EQ(summary.totalExpense, 69);
        EXPECT_DOUBLE_EQ(summary.totalIncome, 115);
    }
}

// With income hidden, the salary of 100 must vanish from the rows, the count and the total alike,
// leaving one expense of 8.
TEST_F(DailySummaryTest, HiddenIncomeIsNeitherCountedNorListed)
{
    const QList<BillBean> bills {bill(BillKind::income, 20, 100), bill(BillKind::expense, 10, 8)};
    const DailySummary summary = DailySummary::fromBills(bills, day, true, 0, 1, ReceiptUnit::day);
    ASSERT_EQ(summary.categories.size(), 1);
    EXPECT_EQ(summary.categories.first().name, QStringLiteral("餐饮"));
    EXPECT_EQ(summary.billCount, 1);
    EXPECT_DOUBLE_EQ(summary.totalIncome, 0);
    EXPECT_DOUBLE_EQ(summary.totalExpense, 8);
}

// A row changes kind when its sum is clearly below zero, not when it is below by a rounding error.
// The first bill ends at about -1e-12 and stays an expense; the second ends at 5 - 6 = -1 and
// flips.
TEST_F(DailySummaryTest, FlipsOnlyBeyondTheThreshold)
{
    BillBean tiny = bill(BillKind::expense, 10, 1);
    tiny.refundBills = {refundOf(1 + 1e-12)};
    BillBean clear = bill(BillKind::income, 20, 5);
    clear.refundBills = {refundOf(6)};
    const DailySummary summary = DailySummary::fromBills({tiny, clear}, day, false, 0, 3, ReceiptUnit::day);
    ASSERT_EQ(summary.categories.size(), 2);
    // Rounding noise keeps its kind and is added as it is.
    EXPECT_EQ(summary.categories[0].income, 2);
    EXPECT_LT(summary.categories[0].amount, 0);
    // An income row whose refunds exceed it becomes an expense.
    EXPECT_EQ(summary.categories[1].income, 2);
    EXPECT_DOUBLE_EQ(summary.categories[1].amount, 1);
    EXPECT_DOUBLE_EQ(summary.totalIncome, 0);
    // The sum is 1 less the tiny remainder, so it is compared with a tolerance.
    EXPECT_NEAR(summary.totalExpense, 1, 1e-9);
}

// Shopping has one bill of 5, food two bills adding up to 2, and lunch one of 9. By amount that
// gives 9, 5, 2. By count food leads, and the tie between shopping and lunch keeps the order in
// which they were first met. An unknown sort such as 7 keeps that order throughout.
TEST_F(DailySummaryTest, SortsByNameAmountOrCount)
{
    const QList<BillBean> bills {bill(BillKind::expense, 30, 5), bill(BillKind::expense, 10, 1),
                                 bill(BillKind::expense, 10, 1), bill(BillKind::expense, 11, 9)};
    struct Case
    {
        int sort;
        QStringList names;
    };
    // Code-unit order: 午 (5348) < 购 (8D2D) < 餐 (9910).
    const Case cases[] = {
        {0, {QStringLiteral("午餐"), QStringLiteral("购物"), QStringLiteral("餐饮")}},
        {1, {QStringLiteral("午餐"), QStringLiteral("购物"), QStringLiteral("餐饮")}},
        {2, {QStringLiteral("餐饮"), QStringLiteral("购物"), QStringLiteral("午餐")}},
        {7, {QStringLiteral("购物"), QStringLiteral("餐饮"), QStringLiteral("午餐")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sort);
        QStringList names;
        // The loop binds to a member of the temporary summary, which keeps the whole summary alive
        // until the loop ends.
        for (const CategorySummary &row : DailySummary::fromBills(bills, day, false, 0, c.sort, 0).categories)
            names.append(row.name);
        EXPECT_EQ(names, c.names);
    }
}

// The number comes from the date given, not from the start of the period: the week case gives the
// 12th although its Monday is the 11th. An unknown unit is numbered like a day, and an empty bill
// list still gets a number.
TEST_F(DailySummaryTest, ReceiptNumberIsTheDatesDigits)
{
    const struct
    {
        int unit;
        const char *number;
    } cases[] = {{ReceiptUnit::day, "20240312"},
                 {ReceiptUnit::week, "20240312"},
                 {ReceiptUnit::month, "202403"},
                 {ReceiptUnit::year, "2024"},
                 {9, "20240312"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.unit);
        const DailySummary empty = DailySummary::fromBills({}, day, false, 0, 1, c.unit);
        EXPECT_EQ(empty.receiptNo, QString::fromLatin1(c.number));
        EXPECT_EQ(empty.billCount, 0);
        EXPECT_TRUE(empty.categories.isEmpty());
        EXPECT_DOUBLE_EQ(empty.totalExpense + empty.totalIncome, 0);
    }
}

// Monday and Sunday are the edges to watch: the 11th must be its own week start, and the 17th must
// not slip into the next week. A week step drops the time of day and lands on a Monday at
// midnight.
TEST(DailyReceiptPeriodTest, WeeksStartOnMondayFromEveryWeekday)
{
    // 11 to 17 March 2024 is a Monday-to-Sunday week.
    for (int day = 11; day <= 17; ++day) {
        SCOPED_TRACE(day);
        const QDateTime date(QDate(2024, 3, day), QTime(15, 20));
        EXPECT_EQ(ReceiptPeriods::weekStart(date), QDateTime(QDate(2024, 3, 11), QTime(0, 0)));
        EXPECT_EQ(ReceiptPeriods::weekEnd(date).date(), QDate(2024, 3, 17));
        const QDateTime next = ReceiptPeriods::step(date, ReceiptUnit::week, true);
        EXPECT_EQ(next, QDateTime(QDate(2024, 3, 18), QTime(0, 0)));
        EXPECT_EQ(next.date().dayOfWeek(), 1);
        EXPECT_EQ(ReceiptPeriods::step(date, ReceiptUnit::week, false).date(), QDate(2024, 3, 4));
    }
}

// Checks each period as start, first instant after it and last day, and the steps in both
// directions, in a zone with clock changes. Periods must follow the calendar: 168 hours after
// Monday 25 March is 01:00 on 1 April, and 168 hours after 21 October is 23:00 on the 27th.
TEST(DailyReceiptPeriodTest, PeriodsAreHalfOpenAndStepByTheCalendar)
{
    // The zone must be set before the cases are built, since their date-times are in local time.
    const ScopedTimeZone berlin("Europe/Berlin");
    struct Case
    {
        QDateTime date;
        int unit;
        QDate start;
        // The first day after the period, at whose midnight the period ends; that instant is no
        // longer inside.
        QDate nextStart;
        QDate lastDay;
        QDateTime forward;
        QDateTime back;
    };
    const auto at = [](int y, int m, int d, QTime t = QTime(0, 0)) { return QDateTime(QDate(y, m, d), t); };
    const Case cases[] = {
        // 31 January plus a month is 1 February; December wraps to January.
        {at(2024, 1, 31, QTime(10, 0)), ReceiptUnit::month, QDate(2024, 1, 1), QDate(2024, 2, 1), QDate(2024, 1, 31),
         at(2024, 2, 1), at(2023, 12, 1)},
        {at(2024, 12, 5), ReceiptUnit::month, QDate(2024, 12, 1), QDate(2025, 1, 1), QDate(2024, 12, 31),
         at(2025, 1, 1), at(2024, 11, 1)},
        // The spring clock change (31 March 2024, a 23-hour day) and the
        // autumn one (27 October 2024, 25 hours): a day keeps its time of day.
        {at(2024, 3, 30, QTime(12, 0)), ReceiptUnit::day, QDate(2024, 3, 30), QDate(2024, 3, 31), QDate(2024, 3, 30),
         at(2024, 3, 31, QTime(12, 0)), at(2024, 3, 29, QTime(12, 0))},
        {at(2024, 10, 27, QTime(1, 30)), ReceiptUnit::day, QDate(2024, 10, 27), QDate(2024, 10, 28),
         QDate(2024, 10, 27), at(2024, 10, 28, QTime(1, 30)), at(2024, 10, 26, QTime(1, 30))},
        {at(2024, 3, 27), ReceiptUnit::week, QDate(2024, 3, 25), QDate(2024, 4, 1), QDate(2024, 3, 31), at(2024, 4, 1),
         at(2024, 3, 18)},
        {at(2024, 10, 24), ReceiptUnit::week, QDate(2024, 10, 21), QDate(2024, 10, 28), QDate(2024, 10, 27),
         at(2024, 10, 28), at(2024, 10, 14)},
        {at(2024, 7, 9), ReceiptUnit::year, QDate(2024, 1, 1), QDate(2025, 1, 1), QDate(2024, 12, 31), at(2025, 1, 1),
         at(2023, 1, 1)},
    };
    // The unit is added to the trace because the same kind of date appears with different units.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString() + " unit " + std::to_string(c.unit));
        const ReceiptPeriod period = ReceiptPeriods::periodOf(c.date, c.unit);
        EXPECT_EQ(period.start, at(c.start.year(), c.start.month(), c.start.day()));
        EXPECT_EQ(period.end, at(c.nextStart.year(), c.nextStart.month(), c.nextStart.day()));
        EXPECT_EQ(period.lastDay, c.lastDay);
        EXPECT_EQ(ReceiptPeriods::step(c.date, c.unit, true), c.forward);
        EXPECT_EQ(ReceiptPeriods::step(c.date, c.unit, false), c.back);
        // The last millisecond of the last day is inside; the next period's
        // first instant is not.
        const QDateTime lastMoment = QDateTime(c.lastDay, QTime(23, 59, 59, 999));
        EXPECT_LT(lastMoment, period.end);
        EXPECT_GE(lastMoment, period.start);
    }
    // Aligning to a day leaves the time as it is, while aligning to a month goes to midnight on
    // the 1st.
    EXPECT_EQ(ReceiptPeriods::align(at(2024, 3, 27, QTime(8, 0)), ReceiptUnit::day), at(2024, 3, 27, QTime(8, 0)));
    EXPECT_EQ(ReceiptPeriods::align(at(2024, 3, 27, QTime(8, 0)), ReceiptUnit::month), at(2024, 3, 1));
}

// Pins the size, the two ends and the uniqueness of the list, so a lost, added or repeated saying
// is noticed.
TEST(DailyReceiptSloganTest, SayingsAreTheHundredAndOneSourceTexts)
{
    const QStringList &sayings = receiptSlogans();
    ASSERT_EQ(sayings.size(), 101);
    EXPECT_EQ(sayings.first(), QStringLiteral("记录每一笔小支出，成就更好的自己"));
    EXPECT_EQ(sayings.last(), QStringLiteral("记录金钱的流向，也记录幸福的方向"));
    // A set drops duplicates, so a repeated saying would make it smaller than 101.
    EXPECT_EQ(QSet<QString>(sayings.begin(), sayings.end()).size(), 101);
}

} // namespace DailySummaryTests
