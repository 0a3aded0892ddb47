// Saving plans: progress values, end dates, withdrawal numbering and the
// stored deposit list; and the budget and invoice map forms.
#include "core/db/beans/budget_bean.h"
#include "core/db/beans/invoice_bean.h"
#include "core/db/beans/saving_bank_bean.h"
#include "core/db/structured_converters.h"
#include "core/beans/home/param/time_param.h"
#include "support/scoped_time_zone.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

// In these tests an index of -1 marks a withdrawal that has no number yet, and -2 a deposit
// outside the numbered slots.
SavingRecord record(qint64 index, double money, bool withdraw = false)
{
    SavingRecord r;
    r.index = index;
    r.money = money;
    r.withdraw = withdraw;
    return r;
}

// For such a plan time is the interval, 1 for days, 2 for weeks and 3 for months, and times is the
// number of deposits.
SavingBankBean fixedPlan(qint64 time, qint64 times, double interval)
{
    SavingBankBean plan;
    plan.type = 1;
    plan.time = time;
    plan.times = times;
    plan.intervalMoney = interval;
    return plan;
}

} // namespace

TEST(SavingBankBeanTest, ProgressValues)
{
    SavingBankBean fixed = fixedPlan(3, 12, 100);
    EXPECT_DOUBLE_EQ(fixed.remainMoney(), 1200);
    fixed.increase = true;
    // With increase set, each deposit grows by intervalMoney: 100 + 200 and so on up to 1200 is
    // 100 times 78.
    EXPECT_DOUBLE_EQ(fixed.remainMoney(), 7800);
    EXPECT_DOUBLE_EQ(fixed.precent(), 0);

    SavingBankBean free;
    free.type = 2;
    // In a free plan this is the whole target, not one deposit: 500 + 1000 + 1500 is saved, so
    // 2000 of 5000 remains and progress is 0.6.
    free.intervalMoney = 5000;
    free.startMoney = 500;
    free.records = {record(-2, 1000), record(-2, 1500)};
    EXPECT_DOUBLE_EQ(free.savedMoney(), 3000);
    EXPECT_DOUBLE_EQ(free.remainMoney(), 2000);
    EXPECT_DOUBLE_EQ(free.precent(), 0.6);

    SavingBankBean mixed;
    mixed.startMoney = 100;
    mixed.records = {record(0, 50), record(-1, 30, true)};
    EXPECT_DOUBLE_EQ(mixed.savedMoney(), 120);
    // An unexpected type gives a remainder of 0 instead of an exception.
    mixed.type = 9;
    EXPECT_DOUBLE_EQ(mixed.remainMoney(), 0);
}

TEST(SavingBankBeanTest, NormalizeNumbersWithdrawalsAfterTheSlots)
{
    SavingBankBean plan;
    plan.records = {record(0, 1), record(1, 1), record(-1, 5, true), record(2, 1), record(-2, 3), record(-1, 6, true)};
    EXPECT_TRUE(plan.normalizeRecords());
    QList<qint64> indexes;
    for (const SavingRecord &r : plan.records)
        indexes.append(r.index);
    // Withdrawals at -1 are numbered in list order from one above the highest index, here 2,
    // giving 3 and 4. The records keep their places and -2 is left alone.
    EXPECT_EQ(indexes, QList<qint64>({0, 1, 3, 2, -2, 4}));
    // The return value tells whether anything changed, so a second call on the numbered list gives
    // false.
    EXPECT_FALSE(plan.normalizeRecords());

    SavingBankBean onlyWithdrawals;
    // There is no slot to count on from here, so numbering starts at 0.
    onlyWithdrawals.records = {record(-1, 1, true), record(-1, 2, true)};
    EXPECT_TRUE(onlyWithdrawals.normalizeRecords());
    EXPECT_EQ(onlyWithdrawals.records[0].index, 0);
    EXPECT_EQ(onlyWithdrawals.records[1].index, 1);
}

TEST(SavingBankBeanTest, EndDates)
{
    SavingBankBean monthly = fixedPlan(3, 12, 100);
    monthly.startDate = QDateTime(QDate(2024, 3, 15), QTime(10, 0));
    // A monthly plan ends on the first of a month: 15 March 2024 plus 12 months gives 1 March
    // 2025, not the 15th.
    EXPECT_EQ(monthly.endDateString(), QStringLiteral("2025.03.01"));
    SavingBankBean weekly = fixedPlan(2, 52, 10);
    weekly.startDate = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    // 52 weeks are 364 days, so the plan ends on 30 December 2024 and not on the same date a year
    // later.
    EXPECT_EQ(weekly.endDateString(), QDate(2024, 1, 1).addDays(364).toString(QStringLiteral("yyyy.MM.dd")));
    SavingBankBean daily = fixedPlan(1, 30, 1);
    daily.startDate = QDateTime(QDate(2024, 2, 15), QTime(23, 0));
    EXPECT_EQ(daily.endDateString(), QStringLiteral("2024.03.16"));

    SavingBankBean free;
    free.type = 2;
    free.startDate = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    // A free plan without times is open-ended. Once times is set it counts days, 10 from 1 January
    // giving the 11th, and without a start date the end is open again.
    EXPECT_EQ(free.endDateString(), QStringLiteral("∞"));
    free.times = 10;
    EXPECT_EQ(free.endDateString(), QStringLiteral("2024.01.11"));
    free.startDate.reset();
    EXPECT_EQ(free.endDateString(), QStringLiteral("∞"));
}

// America/Asuncion skipped midnight on 1 October 2023, the end of a monthly
// plan started in September.
TEST(SavingBankBeanTest, MonthlyEndOnADayWithoutMidnight)
{
    const ScopedTimeZone zone("America/Asuncion");
    ASSERT_FALSE(QDateTime(QDate(2023, 10, 1), QTime(0, 0)).isValid()) << "midnight is not skipped here";
    // One month from 15 September leads to 1 October, whose midnight does not exist; the text must
    // still name that day.
    SavingBankBean monthly = fixedPlan(3, 1, 100);
    monthly.startDate = QDateTime(QDate(2023, 9, 15), QTime(10, 0));
    EXPECT_EQ(monthly.endDateString(), QStringLiteral("2023.10.01"));
}

TEST(SavingBankBeanTest, StoredDepositList)
{
    SavingRecord deposit = record(0, 100);
    deposit.date = QDateTime::fromMSecsSinceEpoch(1700000000000);
    deposit.rid = 4;
    // Set so that the decoded copy can show that isTodo is not stored.
    deposit.isTodo = true;
    const SavingRecord withdrawal = record(1, 20, true);
    const SavingReocrdCoverter &converter = SavingReocrdCoverter::instance();
    EXPECT_EQ(converter.encode({}), QStringLiteral("[]"));
    EXPECT_TRUE(converter.decode(QStringLiteral("[]")).isEmpty());
    // An unset date or rid and a false withdraw are left out of the text. Money keeps its decimal
    // point, which decode insists on.
    EXPECT_EQ(converter.encode({deposit, withdrawal}),
              QStringLiteral(R"([{"index":0,"date":1700000000000,"money":100.0,"rid":4},)"
                             R"({"index":1,"money":20.0,"withdraw":true}])"));
    const QList<SavingRecord> back = converter.decode(converter.encode({deposit, withdrawal}));
    ASSERT_EQ(back.size(), 2);
    EXPECT_FALSE(back[0].isTodo);
    EXPECT_EQ(back[0].date, deposit.date);
    EXPECT_TRUE(back[1].withdraw);
    EXPECT_EQ(record(0, 1).toJson().count("withdraw"), 0u);

    // Each text has one fault: money as an integer, no index, and an object in place of the list.
    EXPECT_THROW(converter.decode(QStringLiteral(R"([{"index":0,"money":100}])")), std::exception);
    EXPECT_THROW(converter.decode(QStringLiteral(R"([{"money":1.0}])")), std::exception);
    EXPECT_THROW(converter.decode(QStringLiteral("{}")), std::exception);

    SavingBankBean plan;
    plan.name = QStringLiteral("p");
    plan.records = {withdrawal};
    const nlohmann::ordered_json json = plan.toJson();
    // In the plan's map the records are a string holding JSON, not an array.
    EXPECT_EQ(json["records"], R"([{"index":1,"money":20.0,"withdraw":true}])");
    EXPECT_EQ(json.begin().key(), "savingId");
}

TEST(SavingBankBeanTest, ReadFromItsMap)
{
    SavingBankBean plan;
    plan.savingId = 5;
    plan.name = QStringLiteral("旅行");
    plan.image = QStringLiteral("assets/images/saving/1.png");
    plan.startDate = QDateTime::fromMSecsSinceEpoch(1714521600000);
    plan.startMoney = 50;
    plan.type = 1;
    plan.time = 2;
    plan.times = 52;
    plan.intervalMoney = 10;
    plan.increase = true;
    plan.sort = 3;
    plan.records = {record(0, 10), record(1, 5, true)};
    const SavingBankBean back = SavingBankBean::fromJson(plan.toJson());
    EXPECT_EQ(back.toJson(), plan.toJson());
    EXPECT_EQ(back.records.size(), 2);

    const auto parse = [](const char *text) { return SavingBankBean::fromJson(nlohmann::ordered_json::parse(text)); };
    const SavingBankBean least = parse(R"({"name":"n","type":2,"records":"[]"})");
    EXPECT_EQ(least.startMoney, 0);
    EXPECT_FALSE(least.savingId || least.startDate || least.time || least.times || least.intervalMoney);
    // Name, type and records are required and nothing is converted: "2" is no number, 1 is no bool
    // and a plain array is no records text. In the last text one record without money fails the
    // whole plan.
    for (const char *text :
         {R"({"type":2,"records":"[]"})", R"({"name":"n","records":"[]"})", R"({"name":"n","type":2})",
          R"({"name":"n","type":"2","records":"[]"})", R"({"name":"n","type":2,"records":[]})",
          R"({"name":"n","type":2,"records":"[]","increase":1})",
          R"({"name":"n","type":2,"records":"[{\"index\":0}]"})"}) {
        EXPECT_THROW(parse(text), std::exception) << text;
    }
}

TEST(BudgetBeanTest, MapForm)
{
    BudgetBean budget;
    budget.budgetId = 3;
    budget.type = 2;
    budget.bid = 1;
    budget.amount = 500;
    budget.sort = 4;
    budget.date = QDateTime::fromMSecsSinceEpoch(1714521600000);
    const nlohmann::ordered_json json = budget.toJson();
    // Unset values are written as null, 500 appears as 500.0, and the key order is part of the
    // comparison.
    EXPECT_EQ(json.dump(),
              R"({"budgetId":3,"bid":1,"tid":null,"type":2,"amount":500.0,"date":1714521600000,)"
              R"("sort":4,"updateTime":null,"createTime":null})");
    const BudgetBean back = BudgetBean::formJson(json);
    EXPECT_EQ(back.date, budget.date);
    EXPECT_EQ(back.sort, 4);
    // The amount may be an integer here, unlike the money of a saving record.
    EXPECT_DOUBLE_EQ(
        BudgetBean::formJson(nlohmann::ordered_json::parse(R"({"bid":1,"type":0,"sort":0,"amount":7})")).amount, 7);
    EXPECT_THROW(BudgetBean::formJson(nlohmann::ordered_json::parse(R"({"bid":1,"type":0})")), std::exception);
}

TEST(BudgetBeanTest, TimeParamFollowsThePeriodKind)
{
    const struct
    {
        qint64 type;
        // 1, 2 and 3 select year, month and week; the values on either side, 0, 4 and -1, fall
        // back to all.
        TimeEnum expected;
    } cases[] = {{1, TimeEnum::year}, {2, TimeEnum::month}, {3, TimeEnum::weekly},
                 {0, TimeEnum::all},  {4, TimeEnum::all},   {-1, TimeEnum::all}};
    for (const auto &c : cases) {
        BudgetBean budget;
        budget.type = c.type;
        EXPECT_EQ(budget.timeParam(), TimeParam(c.expected)) << c.type;
    }
}

TEST(InvoiceBeanTest, MapFormKeepsNulls)
{
    InvoiceBean invoice;
    invoice.invId = 1;
    invoice.status = 1;
    invoice.files = QStringLiteral("a.pdf,b.pdf");
    const nlohmann::ordered_json json = invoice.toJson();
    // Fields left unset stay in the map as null, so the count is 13 although three were filled in.
    EXPECT_EQ(json.size(), 13u);
    EXPECT_TRUE(json["invoiceTime"].is_null());
    EXPECT_EQ(json["files"], "a.pdf,b.pdf");
    EXPECT_EQ(std::prev(json.end()).key(), "createTime");
}
