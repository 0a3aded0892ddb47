// The derived record lists and form rules of saving plans: pending pending,
// targets, the indexes new records get and the withdrawal limit.
#include "core/managers/saving_plan_records.h"

#include "common/clock.h"
#include "core/db/beans/side_ledger_computations.h"

#include <gtest/gtest.h>

namespace {

QDateTime planAt(int y, int m, int d, int h = 10)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

SavingBankBean fixedPlan(qint64 time, std::optional<qint64> times, double amount, std::optional<bool> increase)
{
    SavingBankBean plan;
    plan.name = QStringLiteral("plan");
    plan.type = 1;
    plan.time = time;
    plan.times = times;
    plan.intervalMoney = amount;
    plan.increase = increase;
    plan.startDate = planAt(2024, 1, 1);
    return plan;
}

SavingRecord deposit(qint64 index, double money, std::optional<QDateTime> date = std::nullopt)
{
    SavingRecord record;
    record.index = index;
    record.money = money;
    record.date = date;
    return record;
}

SavingRecord withdrawal(qint64 index, double money, std::optional<QDateTime> date = std::nullopt)
{
    SavingRecord record = deposit(index, money, date);
    record.withdraw = true;
    return record;
}

} // namespace

TEST(SavingPlanRecordsTest, TargetsOfTheTemplatesAndOfPlansWithStartMoney)
{
    SavingBankBean free;
    free.type = 2;
    free.intervalMoney = 500;
    free.startMoney = 100;
    SavingBankBean week = fixedPlan(2, 52, 10, true);
    week.startMoney = 100;
    const struct
    {
        const char *name;
        SavingBankBean plan;
        double target;
    } cases[] = {
        {"12 months of 1000", fixedPlan(3, 12, 1000, false), 12000},
        {"52 increasing weeks of 10", fixedPlan(2, 52, 10, true), 13780},
        {"365 increasing days of 1", fixedPlan(1, 365, 1, true), 66795},
        {"52 weeks with 100 at the start", week, 13880},
        {"a free plan's target, start money aside", free, 500},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(c.plan.targetMoney(), c.target) << c.name;
}

TEST(SavingPlanRecordsTest, PendingSlotsSkipFilledSlotsOnly)
{
    SavingBankBean once = fixedPlan(1, std::nullopt, 5, std::nullopt);
    ASSERT_EQ(SavingPlanRecords::todoRecords(once).size(), 1);
    EXPECT_EQ(SavingPlanRecords::todoRecords(once).first().index, 0);
    EXPECT_TRUE(SavingPlanRecords::todoRecords(once).first().isTodo);
    once.records = {deposit(0, 5)};
    EXPECT_TRUE(SavingPlanRecords::todoRecords(once).isEmpty());

    SavingBankBean plan = fixedPlan(1, 4, 5, false);
    plan.records = {withdrawal(2, 1), deposit(-2, 3), deposit(1, 5, planAt(2024, 3, 1))};
    QList<qint64> indexes;
    for (const SavingRecord &slot : SavingPlanRecords::todoRecords(plan))
        indexes.append(slot.index);
    EXPECT_EQ(indexes, (QList<qint64> {0, 2, 3})) << "a withdrawal or a free deposit fills nothing";

    SavingBankBean free = plan;
    free.type = 2;
    EXPECT_TRUE(SavingPlanRecords::todoRecords(free).isEmpty());
    SavingBankBean undated = plan;
    undated.startDate.reset();
    EXPECT_TRUE(SavingPlanRecords::todoRecords(undated).isEmpty());
}

TEST(SavingPlanRecordsTest, WeeklySlotsOnMondaysIncreasing)
{
    SavingBankBean plan = fixedPlan(2, 52, 10, true);
    plan.startDate = planAt(2024, 1, 1); // a Monday
    const QList<SavingRecord> pending = SavingPlanRecords::todoRecords(plan);
    ASSERT_EQ(pending.size(), 52);
    for (int i = 0; i < pending.size(); ++i) {
        EXPECT_EQ(pending[i].date->date().dayOfWeek(), 1) << i;
        EXPECT_EQ(pending[i].date->date(), QDate(2024, 1, 1).addDays(7 * i)) << i;
        EXPECT_EQ(pending[i].date->time(), QTime(10, 0)) << i;
        EXPECT_DOUBLE_EQ(pending[i].money, 10.0 * (i + 1)) << i;
    }
}

TEST(SavingPlanRecordsTest, MonthlySlotsFallOnTheFirstAtMidnight)
{
    SavingBankBean plan = fixedPlan(3, 14, 100, false);
    plan.startDate = planAt(2024, 1, 31);
    const QList<SavingRecord> pending = SavingPlanRecords::todoRecords(plan);
    ASSERT_EQ(pending.size(), 14);
    EXPECT_EQ(*pending[0].date, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    EXPECT_EQ(*pending[1].date, QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    EXPECT_EQ(*pending[13].date, QDateTime(QDate(2025, 2, 1), QTime(0, 0)));

    SavingBankBean march = fixedPlan(3, 12, 100, false);
    march.startDate = planAt(2024, 3, 15);
    EXPECT_EQ(march.endDateString(), QStringLiteral("2025.03.01"));
}

TEST(SavingPlanRecordsTest, SlotLimitsEndTheList)
{
    const struct
    {
        qint64 time;
        qint64 times;
        qsizetype pending;
    } cases[] = {
        {1, 80000, 73001},
        {2, 20000, 10429},
        {3, 5000, 2400}, // start month 1: months 1 + i up to 2400
    };
    for (const auto &c : cases) {
        SavingBankBean plan = fixedPlan(c.time, c.times, 1, false);
        const QList<SavingRecord> pending = SavingPlanRecords::todoRecords(plan);
        EXPECT_EQ(pending.size(), c.pending) << c.time;
        EXPECT_EQ(pending.last().index, c.pending - 1) << c.time;
    }
}

TEST(SavingPlanRecordsTest, DepositsAndWithdrawalsNewestFirstWithAddCells)
{
    SavingBankBean plan = fixedPlan(1, 10, 1, false);
    SavingRecord planned = deposit(0, 1, planAt(2024, 1, 1));
    planned.savedDate = planAt(2024, 5, 1);
    const SavingRecord later = deposit(1, 1, planAt(2024, 2, 1));
    const SavingRecord undated = deposit(-2, 1);
    plan.records = {undated, planned, later, withdrawal(3, 1, planAt(2024, 1, 5)), withdrawal(4, 1, planAt(2024, 6, 5))};
    const QList<SavingRecord> saved = SavingPlanRecords::savedRecords(plan);
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved[0].index, 0) << "ordered by savedDate first";
    EXPECT_EQ(saved[1].index, 1);
    EXPECT_EQ(saved[2].index, -2) << "no date counts as the oldest";
    SavingBankBean free = plan;
    free.type = 2;
    EXPECT_EQ(SavingPlanRecords::savedRecords(free)[0].index, 1) << "a free plan orders by date";

    const QList<SavingRecord> out = SavingPlanRecords::withdrawRecords(plan);
    EXPECT_EQ(out[0].index, 4);
    const QList<SavingRecord> grid = SavingPlanRecords::withAddCell(out, true);
    ASSERT_EQ(grid.size(), 3);
    EXPECT_TRUE(SavingPlans::isAddPlaceholder(grid[0]));
    EXPECT_TRUE(grid[0].withdraw);
    EXPECT_TRUE(SavingPlanRecords::withAddCell({}, false).isEmpty());
}

TEST(SavingPlanRecordsTest, IndexesOfNewRecords)
{
    SavingBankBean free;
    free.type = 2;
    const SavingRecord blank = SavingPlanRecords::addCell(false);
    EXPECT_EQ(SavingPlanRecords::checkInIndex(free, blank), 1) << "first free deposit";
    free.records = {deposit(-2, 1), withdrawal(-1, 1)};
    EXPECT_EQ(SavingPlanRecords::checkInIndex(free, blank), 0) << "all negative";
    free.records = {deposit(1, 1), withdrawal(4, 1)};
    EXPECT_EQ(SavingPlanRecords::checkInIndex(free, blank), 5);
    const SavingBankBean fixed = fixedPlan(1, 3, 1, false);
    EXPECT_EQ(SavingPlanRecords::checkInIndex(fixed, blank), -2);
    EXPECT_EQ(SavingPlanRecords::checkInIndex(fixed, deposit(2, 1)), 2) << "a planned slot keeps its number";
    EXPECT_EQ(SavingPlans::nextIndex(free), 5) << "withdrawals take the next number";
}

TEST(SavingPlanRecordsTest, WithdrawalLimitIsTheNetSavedAmount)
{
    SavingBankBean plan;
    plan.type = 2;
    plan.startMoney = 100;
    const SavingRecord out = withdrawal(2, 20);
    plan.records = {deposit(0, 50), deposit(1, 30), out};
    const struct
    {
        double money;
        bool passes;
    } cases[] = {{160, true}, {160.01, false}, {160.000001, true}, {160.00001, false}};
    for (const auto &c : cases)
        EXPECT_EQ(SavingPlanRecords::withinWithdrawLimit(plan, c.money), c.passes) << c.money;
    SavingBankBean drained = plan;
    drained.records.append(withdrawal(3, 160));
    EXPECT_TRUE(SavingPlanRecords::withinWithdrawLimit(drained, 160, drained.records.last()))
        << "an unchanged full withdrawal is not counted against itself";
    EXPECT_FALSE(SavingPlanRecords::withinWithdrawLimit(drained, 160));
}

TEST(SavingPlanRecordsTest, DefaultsOfNewRecordsComeFromEarlierOnes)
{
    const ScopedFixedClock clock(planAt(2024, 7, 1));
    SavingBankBean plan = fixedPlan(1, 3, 1, false);
    SavingRecord first = deposit(0, 1);
    first.fromCid = 1;
    first.toCid = 2;
    SavingRecord second = deposit(1, 1);
    second.toCid = 3;
    plan.records = {first, second, deposit(2, 1)};
    SavingRecord checkIn = SavingPlanRecords::addCell(false);
    SavingPlanRecords::applyCheckInDefaults(checkIn, plan);
    EXPECT_EQ(checkIn.fromCid, std::nullopt) << "both accounts of the last deposit naming one";
    EXPECT_EQ(checkIn.toCid, 3);
    EXPECT_EQ(checkIn.savedDate, planAt(2024, 7, 1));

    SavingRecord out = SavingPlanRecords::addCell(true);
    SavingPlanRecords::applyWithdrawDefaults(out, plan);
    EXPECT_EQ(out.fromCid, 3) << "money leaves where the deposits went";
    EXPECT_EQ(out.toCid, std::nullopt);
    SavingRecord earlier = withdrawal(4, 1);
    earlier.fromCid = 5;
    earlier.toCid = 6;
    plan.records.append(earlier);
    SavingRecord again = SavingPlanRecords::addCell(true);
    SavingPlanRecords::applyWithdrawDefaults(again, plan);
    EXPECT_EQ(again.fromCid, 5);
    EXPECT_EQ(again.toCid, 6);
    EXPECT_EQ(again.date, planAt(2024, 7, 1));
}
