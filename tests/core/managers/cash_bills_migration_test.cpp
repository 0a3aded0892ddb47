// Handing the bills of a deleted account to another one, on a real database
// with the balances the account manager works out before and after.
#include "core/managers/cash_bills_migration.h"

#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "support/bill_fixture.h"
#include "support/cash_fixture.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

namespace {

// Account 1 is referred to in three ways: as the account of a bill, as the receiving side of a
// transfer and as bnplPreCid of a pay-later bill. The manager starts after the rows are written,
// so a test can read balances at once.
class CashBillsMigrationTest : public CashPassTest
{
protected:
    void SetUp() override
    {
        CashPassTest::SetUp();
        setBaseCurrency(QStringLiteral("CNY"));
        addAccount(account(1, 100));
        addAccount(account(2, 50));
        addAccount(account(3, 0));
        CashBean dollars = account(4, 10);
        dollars.currency = QStringLiteral("USD");
        addAccount(dollars);
        expense = saveBill(bill(1, 2, 1, 30));
        income = saveBill(bill(1, 1, 1, 10));
        out = saveBill(transfer(1, 3, 20));
        in = saveBill(transfer(3, 1, 5));
        // This bill has no cid, so bnplPreCid is its one link to account 1, and its 25 is in no
        // balance.
        BillBean later = bill(std::nullopt, 2, 1, 25);
        later.payState = 1;
        later.bnplPreCid = 1;
        payLater = saveBill(later);
        other = saveBill(bill(2, 2, 1, 4));
        startManager();
    }

    static double balanceOf(qint64 cid) { return manager().cashOf(cid).balance(); }
    static bool exists(qint64 cid) { return manager().cashOfOrNull(cid).has_value(); }
    static BillBean stored(qint64 rid) { return *BillController::instance().billOf(rid); }
    static CashBean cash(qint64 cid) { return manager().cashOf(cid); }

    qint64 expense = 0, income = 0, out = 0, in = 0, payLater = 0, other = 0;
};

TEST_F(CashBillsMigrationTest, TheTargetTakesOverEveryReferenceAndTheBalance)
{
    // Account 1 opens with 100 and its bills add up to -35, which gives 65. After the move account
    // 2 holds 46 - 35 = 11: the effect of the bills goes over, the opening 100 does not.
    ASSERT_DOUBLE_EQ(balanceOf(1), 100 - 30 + 10 - 20 + 5);
    ASSERT_DOUBLE_EQ(balanceOf(2), 50 - 4);
    ASSERT_DOUBLE_EQ(balanceOf(3), 20 - 5);

    EXPECT_TRUE(CashBillsMigration::moveBillsAndDelete(cash(1), cash(2)));
    drainEvents();
    ASSERT_TRUE(runPass());
    EXPECT_FALSE(exists(1));
    EXPECT_EQ(stored(expense).cid, 2);
    EXPECT_EQ(stored(income).cid, 2);
    EXPECT_EQ(stored(out).cid, 2);
    EXPECT_EQ(stored(in).toCid, 2);
    EXPECT_EQ(stored(payLater).bnplPreCid, 2);
    // The bills' net effect moved with them; the third account keeps its own.
    EXPECT_DOUBLE_EQ(balanceOf(2), 50 - 4 - 30 + 10 - 20 + 5);
    EXPECT_DOUBLE_EQ(balanceOf(3), 20 - 5);
}

// The bills outlive the account with an empty reference. The other side of a transfer must stay
// intact, or account 3 would lose its 20 - 5.
TEST_F(CashBillsMigrationTest, WithoutATargetTheBillsKeepNoAccount)
{
    EXPECT_TRUE(CashBillsMigration::moveBillsAndDelete(cash(1), std::nullopt));
    drainEvents();
    ASSERT_TRUE(runPass());
    EXPECT_FALSE(exists(1));
    EXPECT_FALSE(stored(expense).cid);
    EXPECT_FALSE(stored(in).toCid);
    EXPECT_FALSE(stored(payLater).bnplPreCid);
    EXPECT_EQ(stored(other).cid, 2);
    EXPECT_DOUBLE_EQ(balanceOf(3), 20 - 5);
    EXPECT_DOUBLE_EQ(balanceOf(2), 50 - 4);
}

TEST_F(CashBillsMigrationTest, OnlyAnotherAccountOfTheSameCurrencyMayTakeTheBills)
{
    EXPECT_TRUE(CashBillsMigration::canTakeOver(cash(1), cash(2)));
    EXPECT_FALSE(CashBillsMigration::canTakeOver(cash(1), cash(1)));
    EXPECT_FALSE(CashBillsMigration::canTakeOver(cash(1), cash(4)));
    EXPECT_FALSE(CashBillsMigration::canTakeOver(cash(4), cash(1)));
    // An account without currency is in the base currency.
    CashBean yuan = cash(2);
    yuan.currency = QStringLiteral("CNY");
    EXPECT_TRUE(CashBillsMigration::canTakeOver(cash(1), yuan));

    // The move applies the same currency rule itself: it returns false and leaves account, bills
    // and both balances as they were.
    EXPECT_FALSE(CashBillsMigration::moveBillsAndDelete(cash(1), cash(4)));
    drainEvents();
    ASSERT_TRUE(runPass());
    EXPECT_TRUE(exists(1));
    EXPECT_EQ(stored(expense).cid, 1);
    EXPECT_DOUBLE_EQ(balanceOf(1), 65);
    EXPECT_DOUBLE_EQ(balanceOf(4), 10);
}

TEST_F(CashBillsMigrationTest, AFailedDeletionMovesNoBill)
{
    // The trigger aborts the DELETE itself, so the references are back at account 1 only if moving
    // and deleting succeed or fail together.
    sql().execute(
        QStringLiteral("CREATE TRIGGER keep_cash BEFORE DELETE ON cash BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    // Called for its effect: it takes the announcements gathered during setup, so that the check
    // below sees those of the failed move alone.
    announced();

    EXPECT_THROW(CashBillsMigration::moveBillsAndDelete(cash(1), cash(2)), SqlError);
    // Listeners must not be told of a change that did not last.
    EXPECT_TRUE(announced().isEmpty());
    drainEvents();
    ASSERT_TRUE(runPass());
    EXPECT_TRUE(exists(1));
    EXPECT_EQ(stored(expense).cid, 1);
    EXPECT_EQ(stored(in).toCid, 1);
    EXPECT_EQ(stored(payLater).bnplPreCid, 1);
    EXPECT_DOUBLE_EQ(balanceOf(1), 65);
    EXPECT_DOUBLE_EQ(balanceOf(2), 46);
}

} // namespace
