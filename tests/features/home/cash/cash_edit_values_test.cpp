/*
 * Checks the conversions between what the account editor shows and what a CashBean stores. Day
 * codes pack a flag into one integer: above 100 the flag is set and the day is the code minus 100,
 * with 32 for the month end. For a credit account the stored amount is the limit minus the debt,
 * so balances are turned round on the way in and out. The repayment cases build on the same amount
 * and limit. Each case works on plain values, without a fixture or database.
 */
#include "features/home/cash/cash_edit_values.h"

#include <gtest/gtest.h>

using namespace CashEditValues;

TEST(CashEditValues, StatementDayCodes)
{
    // The flag comes from the old code and the day from the picker: 115 is day 15 plus 100, so
    // picking 3 gives 3 + 100 = 103.
    const struct
    {
        const char *name;
        std::optional<qint64> old;
        qint64 picked;
        qint64 stored;
    } picks[] = {
        {"115 changed to day 3 keeps the same-day flag", 115, 3, 103},
        {"a plain day stays plain", 15, 3, 3},
        {"month end", 9, kMonthEnd, 32},
        {"month end with the flag", 101, kMonthEnd, 132},
        {"none before: day 1 untouched", std::nullopt, 1, 1},
        {"exactly 100 counts as no flag", 100, 4, 4},
    };
    for (const auto &c : picks) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outDayAfterPicker(c.old, c.picked), c.stored);
    }
    EXPECT_EQ(outDayPickerStart(115), (QList<qint64> {0, 15}));
    EXPECT_EQ(outDayPickerStart(std::nullopt), (QList<qint64> {0, 1}));
    EXPECT_EQ(outDayPickerStart(132), (QList<qint64> {0, 32}));

    // Switching on twice must not add 100 twice: 103 stays 103. An unset day counts as day 1,
    // hence 101.
    const struct
    {
        std::optional<qint64> outDay;
        bool on;
        qint64 stored;
    } switches[] = {{103, false, 3}, {3, true, 103}, {std::nullopt, true, 101}, {132, false, 32}, {103, true, 103}};
    for (const auto &c : switches) {
        SCOPED_TRACE(c.outDay.value_or(-1));
        EXPECT_EQ(outDayWithSameDaySwitch(c.outDay, c.on), c.stored);
    }
}

TEST(CashEditValues, RepaymentDayCodes)
{
    const struct
    {
        // A left value of 1 adds 100 to the right one, 0 stores it as it is. The loop checks both
        // directions, so 130 must open as {1, 30}.
        qint64 left, right, stored;
    } picks[] = {{1, 5, 105}, {0, kMonthEnd, 32}, {0, 28, 28}, {1, 30, 130}};
    for (const auto &c : picks) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(repayDayAfterPicker(c.left, c.right), c.stored);
        EXPECT_EQ(repayDayPickerStart(c.stored), (QList<qint64> {c.left, c.right}));
    }
    EXPECT_EQ(repayDayPickerStart(std::nullopt), (QList<qint64> {0, 1}));
    // 101 is already "one day after the statement day".
    EXPECT_EQ(repayDayPickerStart(101), (QList<qint64> {1, 1}));
}

TEST(CashEditValues, BalanceAndDebtMapOntoTheAmount)
{
    CashBean credit;
    credit.isCredit = true;
    applyBalance(credit, 300, 1000);
    EXPECT_EQ(credit.amount, 700);
    EXPECT_EQ(credit.creditLimit, 1000);
    // Read back without bills: the debt again; with 50 spent in bills, 350.
    EXPECT_EQ(balanceValueOf(credit, 0), 300);
    // 1000 - (700 - 50) = 350.
    EXPECT_EQ(balanceValueOf(credit, -50), 350);

    CashBean debit;
    // Set beforehand so that applyBalance has a limit to clear on an account that is not a credit
    // one.
    debit.creditLimit = 500;
    applyBalance(debit, 120.5, 0);
    EXPECT_EQ(debit.amount, 120.5);
    EXPECT_FALSE(debit.creditLimit.has_value());
    EXPECT_EQ(balanceValueOf(debit, 30), 150.5);

    // A credit account without limit counts the limit as 0.
    CashBean unlimited;
    unlimited.isCredit = true;
    unlimited.amount = -20;
    EXPECT_EQ(balanceValueOf(unlimited, 0), 20);
}

TEST(CashEditValues, RepaymentDueLeavesTheCurrentCycleOut)
{
    CashBean card;
    card.isCredit = true;
    // An amount equal to the limit means no debt to begin with, so the bills alone decide what is
    // due.
    card.amount = 1000;
    card.creditLimit = 1000;
    const struct
    {
        const char *name;
        double billTotal;
        // Taken out of the total before the sign is turned: -500 - (-200) = -300 gives 300 due,
        // and a refund of 50 gives -100 - 50 = -150, so 150.
        double currentCycle;
        double amount;
        bool nothingDue;
    } cases[] = {
        {"spent 300 last cycle and 200 in this one: 300 due", -500, -200, 300, false},
        {"all spending in the current cycle", -200, -200, 0, true},
        {"overpaid", 100, 0, 0, true},
        {"a rounding crumb is nothing", -200.0000001, -200, 0, true},
        {"a refund in this cycle does not lower the old debt", -100, 50, 150, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RepaymentDue due = repaymentDue(card, c.billTotal, c.currentCycle);
        // The tolerance is tighter than the crumb of 0.0000001, so the crumb has to be cut to 0,
        // not merely be small.
        EXPECT_NEAR(due.amount, c.amount, 1e-9);
        EXPECT_EQ(due.nothingDue, c.nothingDue);
    }
}
