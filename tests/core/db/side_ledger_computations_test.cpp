/*
 * Checks the calculations on saving plans, loans and target days, using beans built in memory and
 * no database. Most tests change one bean step by step, so later checks depend on the fields set
 * before them. Where a result depends on the current day, a ScopedFixedClock holds the time at
 * 15:00 on 10 May 2024; countOf is given its day as an argument instead. Many dates differ in hour
 * on purpose, to show that calendar days count and not elapsed hours.
 */
#include "common/clock.h"
#include "core/db/beans/side_ledger_computations.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// Local time on the full hour; hour must be 0 to 23, or the QTime is invalid.
QDateTime at(int year, int month, int day, int hour = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

SavingRecord record(qint64 index, double money, bool withdraw = false)
{
    SavingRecord result;
    result.index = index;
    result.money = money;
    result.withdraw = withdraw;
    return result;
}

TEST(SavingPlans, SumsCountsAndIndexes)
{
    SavingBankBean plan;
    EXPECT_EQ(SavingPlans::nextIndex(plan), 1);
    // The sums follow from this list: 10 + 20 + 5 gives 35 without the withdrawal of 7, and the
    // free money is the 5 at index -2. The highest index, 3, makes the next one 4.
    plan.records = {record(1, 10), record(2, 20), record(-2, 5), record(3, 7, true), record(-1, 0)};
    EXPECT_EQ(SavingPlans::recordCount(plan), 3);
    EXPECT_DOUBLE_EQ(SavingPlans::recordMoney(plan), 35);
    EXPECT_DOUBLE_EQ(SavingPlans::freeRecordMoney(plan), 5);
    EXPECT_DOUBLE_EQ(SavingPlans::withdrawMoney(plan), 7);
    EXPECT_EQ(SavingPlans::withdrawRecords(plan).size(), 1);
    EXPECT_EQ(SavingPlans::nextIndex(plan), 4);
    EXPECT_TRUE(SavingPlans::isAddPlaceholder(plan.records.last()));
    // Index -1 alone does not make a placeholder; the money must be zero as well.
    EXPECT_FALSE(SavingPlans::isAddPlaceholder(record(-1, 0.01)));

    SavingBankBean placeholderOnly;
    placeholderOnly.records = {record(-1, 0)};
    // The placeholder's -1 takes part in the calculation and leads to 0, whereas a plan with no
    // records starts at 1.
    EXPECT_EQ(SavingPlans::nextIndex(placeholderOnly), 0);

    plan.startDate = at(2024, 1, 30);
    EXPECT_FALSE(SavingPlans::endDate(plan).has_value());
    plan.times = 3;
    plan.time = 3;
    // Three days after 30 January, across the end of the month.
    EXPECT_EQ(SavingPlans::endDate(plan), at(2024, 2, 2));
    EXPECT_EQ(SavingPlans::timeDesc(plan), QStringLiteral("月"));
    plan.time = 9;
    EXPECT_TRUE(SavingPlans::timeDesc(plan).isEmpty());
}

TEST(Loans, RepaymentTexts)
{
    // Must stay a named variable: the fixed time applies while the object lives.
    ScopedFixedClock clock(at(2024, 5, 10, 15));
    LoanBean loan;
    loan.name = QStringLiteral("12");
    EXPECT_EQ(Loans::cmgid(loan), 12);
    loan.name = QStringLiteral("x");
    // A name that is not a number reads as 0 instead of failing.
    EXPECT_EQ(Loans::cmgid(loan), 0);
    Loans::setCmgid(loan, 7);
    EXPECT_EQ(loan.name, QStringLiteral("7"));

    loan.date = at(2024, 5, 1, 9);
    // With no backDate set, the text falls back to the loan's own date.
    EXPECT_EQ(Loans::desc(loan), QStringLiteral("2024-05-01"));
    struct Case
    {
        QDateTime backDate;
        int remain;
        QString text;
    };
    // Against the clock's 15:00, 01:00 the same day is still 0, 23:00 the evening before is
    // already -1, and midnight on the 13th is 3 although less than three full days remain.
    const QList<Case> cases = {
        {at(2024, 5, 10, 1), 0, QStringLiteral("今天是还款日")},
        {at(2024, 5, 9, 23), -1, QStringLiteral("还款日期已过 (2024-05-09)")},
        {at(2024, 5, 13), 3, QStringLiteral("距还款日还剩3天")},
    };
    for (const Case &c : cases) {
        loan.backDate = c.backDate;
        EXPECT_EQ(Loans::remainDays(loan), c.remain);
        EXPECT_EQ(Loans::desc(loan), c.text);
    }
    EXPECT_TRUE(Loans::photoUrls(loan).isEmpty());
    loan.photos = QString();
    // Photos that are set but hold a null string give one empty entry; unset photos give an empty
    // list.
    EXPECT_EQ(Loans::photoUrls(loan), QStringList {QString()});
    EXPECT_EQ(Loans::loanDef().name, QStringLiteral("?"));
    EXPECT_EQ(Loans::loanDef().type, 2);
}

TEST(TargetDays, CountOfOccurrences)
{
    struct Case
    {
        const char *name;
        QDateTime first;
        RepeatUnit unit;
        int count;
        QDateTime asked;
        int expected;
    };
    // The first day counts as an occurrence: 1, 8 and 15 January make 3. From 31 January the
    // monthly count is already 2 on the next day. Days before the start, and a unit of None, give
    // 0.
    const QList<Case> cases = {
        {"yearly", at(2020, 3, 15), RepeatUnit::Year, 1, at(2024, 3, 15, 18), 5},
        {"every 7 days", at(2024, 1, 1), RepeatUnit::Day, 7, at(2024, 1, 15), 3},
        {"every 2 weeks", at(2024, 1, 1), RepeatUnit::Week, 2, at(2024, 1, 15), 2},
        {"monthly from 31 January", at(2024, 1, 31), RepeatUnit::Month, 1, at(2024, 2, 1), 2},
        {"before the first day", at(2024, 1, 31), RepeatUnit::Month, 1, at(2024, 1, 30), 0},
        {"on the first day", at(2024, 1, 31, 8), RepeatUnit::Day, 1, at(2024, 1, 31, 20), 1},
        {"no repeat", at(2024, 1, 1), RepeatUnit::None, 1, at(2024, 2, 1), 0},
    };
    for (const Case &c : cases) {
        TargetDayBean day;
        day.date = c.first;
        // The optional needs a value before its unit and count can be written.
        day.repeat = RepeatBean();
        day.repeat->unit = c.unit;
        day.repeat->count = c.count;
        EXPECT_EQ(TargetDays::countOf(day, c.asked), c.expected) << c.name;
    }
}

TEST(TargetDays, TodayWordsAndForms)
{
    ScopedFixedClock clock(at(2024, 5, 10, 15));
    TargetDayBean day;
    day.name = QStringLiteral("生日");
    // Earlier than the clock's hour but on the same day, so it is neither past nor ahead and the
    // action text is empty.
    day.date = at(2024, 5, 10, 8);
    EXPECT_TRUE(TargetDays::isToday(day));
    EXPECT_TRUE(TargetDays::actionDesc(day).isEmpty());
    day.date = at(2024, 5, 9, 23);
    EXPECT_EQ(TargetDays::actionDesc(day), QStringLiteral("已经"));
    day.date = at(2024, 5, 11);
    EXPECT_EQ(TargetDays::actionDesc(day), QStringLiteral("还有"));
    EXPECT_EQ(TargetDays::notificationTitle(day), QStringLiteral("生日 提醒"));

    EXPECT_TRUE(TargetDays::localUrl(day).isEmpty());
    day.backgroundUri = QStringLiteral("file:.images/a.png");
    // The file: prefix is dropped and the rest is appended to a directory, so only the ending is
    // compared.
    EXPECT_TRUE(TargetDays::localUrl(day).endsWith(QStringLiteral("/.images/a.png")));

    day.calculatedNextDate = at(2025, 5, 11);
    day.sort = 3;
    const TargetDayBean copy = TargetDays::copyWith(day);
    // The copy drops the calculated next date but keeps fields such as sort.
    EXPECT_FALSE(copy.calculatedNextDate.has_value());
    EXPECT_EQ(copy.sort, 3);
    const nlohmann::ordered_json share = TargetDays::toShareJson(day);
    EXPECT_EQ(share.size(), 5u);
    // An unset id is still written, as a JSON null, and counts among the five keys.
    EXPECT_TRUE(share["targetId"].is_null());
    EXPECT_EQ(share["date"], at(2024, 5, 11).toMSecsSinceEpoch());

    RepeatBean repeat;
    EXPECT_EQ(TargetDays::unitDesc(repeat), QStringLiteral("不重复"));
    repeat.unit = RepeatUnit::Week;
    EXPECT_EQ(TargetDays::unitDesc(repeat), QStringLiteral("周"));
}

} // namespace
