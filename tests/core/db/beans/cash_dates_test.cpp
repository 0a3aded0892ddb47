/*
 * Pins the date rules of credit accounts, from statement and repayment dates to days left and hint
 * text, then the limit percentage, the labels and the copy. Helpers that depend on today read the
 * clock, so their tests hold a ScopedFixedClock while calling them; repayDateFor takes today as an
 * argument and needs none. Three of the date tests are tables whose rows become a CashBean through
 * credit().
 */
#include "core/db/beans/cash_dates.h"

#include "common/clock.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace {

QDateTime cashDayAt(int y, int m, int d, int hour = 9)
{
    return QDateTime(QDate(y, m, d), QTime(hour, 0));
}

CashBean credit(std::optional<qint64> outDay, std::optional<qint64> repayDay)
{
    CashBean cash;
    cash.name = QStringLiteral("招商");
    cash.isCredit = true;
    cash.outDay = outDay;
    cash.repayDay = repayDay;
    return cash;
}

struct StatementCase
{
    QDate today;
    qint64 outDay;
    QDate last;
    QDate current;
};

// For outDay, 110 behaves as the 10th and 32 as the last day of the month. On an ordinary
// statement day today already counts as the last statement: on 15 May the current one is 15 June.
// On a month-end statement day today is still the current one: on 31 March the last is 29
// February.
TEST(CashDatesTest, StatementDatesAroundMonthEnds)
{
    const StatementCase cases[] = {
        {QDate(2024, 5, 15), 15, QDate(2024, 5, 15), QDate(2024, 6, 15)},
        {QDate(2024, 5, 14), 15, QDate(2024, 4, 15), QDate(2024, 5, 15)},
        {QDate(2024, 1, 3), 15, QDate(2023, 12, 15), QDate(2024, 1, 15)},
        {QDate(2024, 12, 20), 15, QDate(2024, 12, 15), QDate(2025, 1, 15)},
        {QDate(2024, 3, 31), 32, QDate(2024, 2, 29), QDate(2024, 3, 31)},
        {QDate(2024, 3, 30), 32, QDate(2024, 2, 29), QDate(2024, 3, 31)},
        {QDate(2023, 3, 31), 32, QDate(2023, 2, 28), QDate(2023, 3, 31)},
        {QDate(2024, 1, 31), 32, QDate(2023, 12, 31), QDate(2024, 1, 31)},
        {QDate(2024, 5, 10), 110, QDate(2024, 5, 10), QDate(2024, 6, 10)},
        {QDate(2024, 5, 9), 110, QDate(2024, 4, 10), QDate(2024, 5, 10)},
    };
    for (const auto &c : cases) {
        const ScopedFixedClock clock(QDateTime(c.today, QTime(23, 30)));
        const CashBean cash = credit(c.outDay, std::nullopt);
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString() + " outDay " + std::to_string(c.outDay));
        EXPECT_EQ(CashDates::lastOutDate(cash), c.last);
        EXPECT_EQ(CashDates::currentOutDate(cash), c.current);
    }
    EXPECT_FALSE(CashDates::lastOutDate(credit(std::nullopt, 5)));
    EXPECT_FALSE(CashDates::currentRepayDate(credit(std::nullopt, 5)));
}

struct RepayCase
{
    QDate today;
    qint64 repayDay;
    QDate statement;
    QDate repay;
};

// For repayDay a value above 100 is an offset from the statement: 120 gives 5 May + 20 days = 25
// May. A plain day is the next such day seen from today, so on 20 April day 5 gives 5 May even for
// a statement of 20 May.
TEST(CashDatesTest, RepaymentDateForStatement)
{
    const RepayCase cases[] = {
        {QDate(2024, 4, 20), 120, QDate(2024, 5, 5), QDate(2024, 5, 25)},
        {QDate(2024, 4, 20), 5, QDate(2024, 5, 20), QDate(2024, 5, 5)},
        {QDate(2024, 5, 6), 5, QDate(2024, 5, 20), QDate(2024, 6, 5)},
        {QDate(2024, 2, 1), 32, QDate(2024, 2, 10), QDate(2024, 2, 29)},
        {QDate(2024, 12, 20), 5, QDate(2024, 12, 28), QDate(2025, 1, 5)},
        {QDate(2024, 1, 25), 110, QDate(2024, 1, 28), QDate(2024, 2, 7)},
    };
    for (const auto &c : cases) {
        const CashBean cash = credit(1, c.repayDay);
        EXPECT_EQ(CashDates::repayDateFor(cash, c.statement, c.today), c.repay)
            << c.statement.toString(Qt::ISODate).toStdString() << " repayDay " << c.repayDay;
    }
}

// statementDays counts today as well, repayDays does not: on 5 May a statement on the 15th gives
// 11 and a repayment on the 5th gives 0. -1 means no date. red is true in the rows with 0 and 2
// days left and false with 4.
struct HintCase
{
    QDate today;
    qint64 outDay;
    std::optional<qint64> repayDay;
    int statementDays;
    int repayDays;
    const char *tip;
    bool red;
};

TEST(CashDatesTest, CreditDaysHintsAndWarning)
{
    const HintCase cases[] = {
        // Statement tomorrow counts 2 and speaks of the day after tomorrow.
        {QDate(2024, 5, 14), 15, std::nullopt, 2, -1, "后天出账", false},
        // Statement on the 10th, repayment on the 5th, seen on the 12th: the
        // repayment of the statement just closed lies 24 days ahead.
        {QDate(2024, 5, 12), 10, 5, 30, 24, "24天后还款", false},
        // Repayment due today with the statement 10 days away.
        {QDate(2024, 5, 5), 15, 5, 11, 0, "今天还款", true},
        {QDate(2024, 5, 3), 15, 5, 13, 2, "后天还款", true},
        {QDate(2024, 5, 1), 15, 5, 15, 4, "4天后还款", false},
        // Repayment after the statement: the statement hint stays.
        {QDate(2024, 5, 16), 20, 125, 5, 29, "5天后出账", false},
        // The repayment date of the previous statement is still ahead.
        {QDate(2024, 5, 22), 20, 110, 30, 8, "8天后还款", false},
    };
    for (const auto &c : cases) {
        const ScopedFixedClock clock(QDateTime(c.today, QTime(8, 0)));
        const CashBean cash = credit(c.outDay, c.repayDay);
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        const auto days = CashDates::creditDays(cash);
        EXPECT_EQ(days[0], c.statementDays);
        EXPECT_EQ(days[1], c.repayDays);
        // In these rows the text speaks of whichever of the two dates is nearer.
        EXPECT_EQ(CashDates::tipText(cash), QString::fromUtf8(c.tip));
        EXPECT_EQ(CashDates::noticeRepay(cash), c.red);
    }
}

TEST(CashDatesTest, NonCreditAccountHasNoDaysOrHint)
{
    const ScopedFixedClock clock(cashDayAt(2024, 5, 5));
    CashBean cash = credit(15, 5);
    cash.isCredit = false;
    // Both days are set, so it is the isCredit flag that turns them into -1.
    EXPECT_EQ(CashDates::creditDays(cash), (std::array<int, 2> {-1, -1}));
    EXPECT_TRUE(CashDates::tipText(cash).isEmpty());
    EXPECT_FALSE(CashDates::noticeRepay(cash));
    EXPECT_TRUE(CashDates::tipText(credit(std::nullopt, std::nullopt)).isEmpty());
}

// Counting in 24-hour steps loses a day across the spring change and lands on
// the wrong date across the autumn one; calendar dates do neither.
TEST(CashDatesTest, DaylightSavingChangesKeepWholeDays)
{
    // Must come before the clock values are built, as a local QDateTime takes its meaning from the
    // zone in force.
    const ScopedTimeZone zone("Europe/Berlin");
    {
        const ScopedFixedClock clock(QDateTime(QDate(2024, 3, 30), QTime(0, 0)));
        // 30 March to 20 April is 21 days, 22 with today. 31 March is an hour short, so whole
        // 24-hour steps would find just 20.
        EXPECT_EQ(CashDates::creditDays(credit(20, std::nullopt))[0], 22);
    }
    {
        const ScopedFixedClock clock(QDateTime(QDate(2024, 10, 21), QTime(0, 0)));
        // 20 October + 10 days = 30 October. Adding 240 hours would end at 23:00 on the 29th, as
        // 27 October has 25 hours.
        EXPECT_EQ(CashDates::lastRepayDate(credit(20, 110)), QDate(2024, 10, 30));
        EXPECT_EQ(CashDates::creditDays(credit(20, 110))[1], 9);
    }
}

TEST(CashDatesTest, PercentageOfUsableLimit)
{
    CashBean cash = credit(1, 1);
    cash.creditLimit = 1000.0;
    cash.amount = 500.0; // balance = 500 - 1000 = -500
    cash.lockLimit = 300.0;
    // Used is limit less amount, 1000 - 500 = 500; usable is limit less held, 1000 - 300 = 700.
    EXPECT_DOUBLE_EQ(CashDates::percentage(cash), 500.0 / 700.0);
    // Usable falls to 0 and then to -200; both give 1.0 rather than a division by zero or a
    // negative share.
    cash.lockLimit = 1000.0;
    EXPECT_DOUBLE_EQ(CashDates::percentage(cash), 1.0);
    cash.lockLimit = 1200.0;
    EXPECT_DOUBLE_EQ(CashDates::percentage(cash), 1.0);
    cash.lockLimit = 0.0;
    cash.amount = -500.0;
    // The share is clamped: 1500 used of 1000 gives 1, and an amount above the limit gives 0.
    EXPECT_DOUBLE_EQ(CashDates::percentage(cash), 1.0);
    cash.amount = 1500.0;
    EXPECT_DOUBLE_EQ(CashDates::percentage(cash), 0.0);
    cash.creditLimit.reset();
    cash.amount = -10.0;
    EXPECT_DOUBLE_EQ(CashDates::percentage(cash), 0.0);
}

TEST(CashDatesTest, DescriptionsAndNames)
{
    EXPECT_EQ(CashDates::outDayDesc(credit(110, 132)), QStringLiteral("每月10日"));
    EXPECT_EQ(CashDates::outDayDesc(credit(32, 3)), QStringLiteral("每月月末"));
    EXPECT_EQ(CashDates::repayDayDesc(credit(32, 132)), QStringLiteral("账单日后32天"));
    EXPECT_EQ(CashDates::repayDayDesc(credit(32, 32)), QStringLiteral("每月月末"));
    EXPECT_EQ(CashDates::repayDayDesc(credit(32, 7)), QStringLiteral("每月7日"));
    EXPECT_TRUE(CashDates::outDayDesc(credit(std::nullopt, 7)).isEmpty());

    CashBean cash = credit(1, 1);
    cash.cardNo = QStringLiteral("62221234");
    EXPECT_EQ(CashDates::nameDesc(cash), QStringLiteral("招商(1234)"));
    EXPECT_EQ(CashDates::nameForBillCard(cash), QStringLiteral("[信用卡] 招商"));
    EXPECT_TRUE(CashDates::isSimilarCardNo(cash, QStringLiteral("1234")));
    EXPECT_TRUE(CashDates::isSimilarName(cash, QStringLiteral("招商银行信用卡")));
    EXPECT_FALSE(CashDates::isSimilarCardNo(cash, QStringLiteral("9999")));
    cash.cardNo = QStringLiteral("123");
    cash.isCredit = false;
    EXPECT_EQ(CashDates::nameDesc(cash), QStringLiteral("招商"));
    EXPECT_EQ(CashDates::nameForBillCard(cash), QStringLiteral("招商"));
    EXPECT_EQ(CashDates::backgroundColor(cash), 0xFFE9765B);
    cash.customColor = 0xFF112233;
    EXPECT_EQ(CashDates::backgroundColor(cash), 0xFF112233);
}

TEST(CashDatesTest, CopyKeepsColumnsAndResetsHeldLimit)
{
    CashBean cash = credit(15, 5);
    cash.cid = 7;
    cash.billTotal = 12.5;
    cash.lockLimit = 300.0;
    cash.sCid = QStringLiteral("s1");
    const CashBean copied = CashDates::copy(cash);
    EXPECT_EQ(copied.cid, 7);
    EXPECT_EQ(copied.sCid, cash.sCid);
    EXPECT_EQ(copied.outDay, 15);
    EXPECT_DOUBLE_EQ(copied.billTotal, 12.5);
    // The held limit starts again at 0, so a caller that needs the 300 must set it on the copy.
    EXPECT_DOUBLE_EQ(copied.lockLimit, 0.0);
}

} // namespace
