// Accounts whose currency has no usable exchange rate: listed everywhere,
// counted nowhere, and named so that the screens can mark their totals.
#include "core/managers/cash_manager.h"

#include "support/await_task.h"
#include "support/cash_fixture.h"

#include <gtest/gtest.h>

namespace {

class CashGroupTotalTest : public CashPassTest
{
protected:
    // The state is overwritten even when the argument is left out, so an account built without one
    // has an empty state.
    static CashBean inCurrency(qint64 cid, double amount, const char *code, std::optional<qint64> state = {})
    {
        CashBean cash = account(cid, amount);
        cash.currency = QString::fromLatin1(code);
        cash.state = state;
        return cash;
    }
};

TEST_F(CashGroupTotalTest, ConvertedAccountsAddUpInTheBaseCurrency)
{
    setBaseCurrency(QStringLiteral("CNY"));
    // A rate is the amount of foreign currency that one unit of the base buys, so converting to
    // the base divides by it: 100 USD / 0.125 = 800 CNY.
    seedRates(QStringLiteral("CNY"), {{QStringLiteral("USD"), 0.125}});
    CashBean notCounted = account(3, 1000);
    notCounted.reckon = false;
    const QList<CashBean> group {inCurrency(1, 100, "USD"), account(2, 10), notCounted};
    for (const CashBean &cash : group)
        addAccount(cash);
    // The rates and accounts are stored before the start, because the accounts are read from the
    // manager right after it with no further wait.
    startManager();

    const CashGroupTotal total = manager().groupTotal(manager().cashes());
    // 800 from the dollars plus 10 in yuan; the 1000 of account 3 stays out because its reckon is
    // false.
    EXPECT_DOUBLE_EQ(total.total, 810);
    EXPECT_TRUE(total.converted);
    EXPECT_FALSE(total.hasUncounted());

    // With base currency accounts alone nothing is divided by a rate, so converted stays false.
    const CashGroupTotal local = manager().groupTotal({account(2, 10)});
    EXPECT_DOUBLE_EQ(local.total, 10);
    EXPECT_FALSE(local.converted);
}

TEST_F(CashGroupTotalTest, AnAccountWithoutRateIsListedCountedNowhereAndReported)
{
    setBaseCurrency(QStringLiteral("CNY"));
    // EUR is listed with a rate of 0, which would divide by zero; XYZ is
    // in no list at all, and a stand-in rate of 1 would count it as yuan.
    seedRates(QStringLiteral("CNY"), {{QStringLiteral("USD"), 0.5}, {QStringLiteral("EUR"), 0.0}});
    // Account 5 has state 2, which keeps it out of the overall list and its unrated ids; only
    // loadHideCashs(2) below returns it.
    for (const CashBean &cash : {account(1, 100), inCurrency(2, 50, "USD"), inCurrency(3, 40, "XYZ"),
                                 inCurrency(4, 30, "EUR"), inCurrency(5, 70, "XYZ", 2)})
        addAccount(cash);
    startManager();

    const CashStatistics overall = manager().statistics().get();
    EXPECT_EQ(idsOf(overall.cashs), (QList<qint64> {1, 2, 3, 4}));
    // 100 yuan plus 50 USD / 0.5 = 100; the 40 XYZ and 30 EUR add nothing.
    EXPECT_DOUBLE_EQ(overall.posAmount, 100 + 100);
    EXPECT_EQ(overall.unratedCids, (QList<qint64> {3, 4}));
    // A missing key 0 would give default statistics, so this also needs the book's entry to exist.
    EXPECT_EQ(manager().bookStatistics().get().value(0).unratedCids, (QList<qint64> {3, 4}));

    const CashGroupTotal total = manager().groupTotal(overall.cashs);
    EXPECT_DOUBLE_EQ(total.total, 200);
    EXPECT_EQ(total.unratedCids, (QList<qint64> {3, 4}));

    const CashStatistics hidden = awaitTask(manager().loadHideCashs(2));
    EXPECT_EQ(idsOf(hidden.cashs), (QList<qint64> {5}));
    // The only account listed has no rate, so the sum is 0 and not 70.
    EXPECT_DOUBLE_EQ(hidden.posAmount, 0);
    EXPECT_EQ(hidden.unratedCids, (QList<qint64> {5}));
}

TEST_F(CashGroupTotalTest, HiddenTotalsCountOnlyCountedAccounts)
{
    CashBean notCounted = account(3, 999);
    notCounted.reckon = false;
    // Each account is taken by copy because the elements of a braced list are const and the state
    // is set here.
    for (CashBean cash : {account(1, -50), account(2, 200), notCounted}) {
        cash.state = 2;
        addAccount(cash);
    }
    startManager();

    const CashStatistics hidden = awaitTask(manager().loadHideCashs(2));
    EXPECT_EQ(idsOf(hidden.cashs), (QList<qint64> {1, 2, 3}));
    // 200 - 50 = 150: the uncounted 999 is listed but not added, and negAmount holds the debt as a
    // positive 50.
    EXPECT_DOUBLE_EQ(hidden.netAssets(), 150);
    EXPECT_DOUBLE_EQ(hidden.posAmount, 200);
    EXPECT_DOUBLE_EQ(hidden.negAmount, 50);
}

} // namespace
