/*
 * Checks how a bill gathers the records it refers to, and how a transfer gets a separate bill for
 * its fee. Bills are saved first and mostly read back through BillController, so the loaders start
 * from stored ids and not from objects already in memory. The fee tests call processShouXuFei,
 * which returns a bill for the caller to save; the link between the two bills is their ids, each
 * held in the other's extend1. Accounts and loans come from CashManager and rates from a shared
 * environment that is reset after each test.
 */
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/loan_bean.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace {

class BillLoadersTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        // Bills here name this tag by the text "3" in their tags field; it has to be cached before
        // they load their tag list.
        cacheTags({{3, QStringLiteral("旅行")}});
    }

    void TearDown() override
    {
        // FeeBillCurrencies changes this shared environment, including its rate function, so it
        // goes back to its defaults before the next test.
        BillAmountEnvironment::current() = BillAmountEnvironment {};
        FreshDatabaseTest::TearDown();
    }

    // Counts the stored rows directly, which lets the fee tests show that building a fee bill
    // writes nothing.
    static qint64 billCount()
    {
        return DB::instance()
            .sql()
            .rawQuery(QStringLiteral("SELECT count(*) AS n FROM bill_record"))
            .first()
            .integer(QStringLiteral("n"));
    }

    // Returns a saved transfer with its rid filled in. One member bears the full 100, and the bill
    // time differs from the creation time, so a fee bill that mixed the two up would be noticed.
    static BillBean transfer()
    {
        BillBean bill;
        bill.income = BillKind::transfer;
        bill.tid = 497;
        bill.bid = 1;
        bill.cid = 5;
        bill.toCid = 6;
        bill.amount = 100.0;
        bill.tags = QStringLiteral("3");
        bill.members = BillMembers::fromMember(1, 100.0);
        bill.billTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
        bill.createTime = QDateTime::fromMSecsSinceEpoch(1690000000000);
        bill.rid = saveBill(bill);
        return bill;
    }
};

} // namespace

TEST_F(BillLoadersTest, LoadAllResolvesAccountsLoanAndTags)
{
    CashBean wallet;
    wallet.cid = 5;
    wallet.name = QStringLiteral("钱包");
    // Only account 5 is known, so 404 below has nothing to resolve to.
    CashManager::instance().setCashes({wallet});
    LoanBean loan;
    loan.lid = 8;
    CashManager::instance().setLoans({loan});

    BillBean bill;
    bill.cid = 5;
    bill.toCid = 404;
    bill.tid = SystemTid::repaid;
    bill.extend3 = QStringLiteral("8");
    bill.tags = QStringLiteral("3");
    BillBean &same = bill.loadAll();
    // loadAll returns the bill itself and not a copy, so calls can be chained.
    EXPECT_EQ(&same, &bill);
    EXPECT_EQ(bill.cash->name, QStringLiteral("钱包"));
    // An unknown account becomes a placeholder named "?", whereas an unknown loan stays unset.
    EXPECT_EQ(bill.toCash->name, QStringLiteral("?"));
    ASSERT_TRUE(bill.loan);
    EXPECT_EQ(bill.loan->lid, 8);
    ASSERT_TRUE(bill.tagList);
    EXPECT_EQ(bill.tagList->size(), 1);

    // Only loan movements look up their loan; an unknown loan is none.
    struct Case
    {
        qint64 tid;
        QString extend3;
        bool hasLoan;
    };
    const Case cases[] = {{SystemTid::borrowed, QStringLiteral("8"), true},
                          {SystemTid::fee, QStringLiteral("8"), false},
                          {SystemTid::lent, QStringLiteral("x"), false},
                          {SystemTid::lent, QString(), false}};
    for (const Case &c : cases) {
        BillBean movement;
        movement.tid = c.tid;
        movement.extend3 = c.extend3;
        EXPECT_EQ(bool(movement.loadAll().loan), c.hasLoan) << c.tid << c.extend3.toStdString();
    }
}

TEST_F(BillLoadersTest, SplitsAndRelatedBillsLoadFully)
{
    BillBean parent;
    parent.splitted = true;
    parent.relationId = QStringLiteral("g");
    // The parent is saved first because the part needs its id in splitFrom.
    parent.rid = saveBill(parent);
    BillBean part;
    part.splitted = true;
    part.splitFrom = parent.rid;
    part.tags = QStringLiteral("3");
    part.relationId = QStringLiteral("g");
    part.rid = saveBill(part);

    BillBean loadedPart = *BillController::instance().billOf(*part.rid);
    loadedPart.loadAll();
    ASSERT_TRUE(loadedPart.splitParent);
    EXPECT_TRUE(loadedPart.splitParent->tagList);
    // The parent was loaded without its own split relation.
    EXPECT_FALSE(loadedPart.splitParent->splitBills);
    ASSERT_TRUE(loadedPart.splitBills);
    ASSERT_EQ(loadedPart.splitBills->size(), 1);
    // The only bill with a tag is the part, so the split list of a part includes the part itself.
    EXPECT_EQ(loadedPart.splitBills->first().tagList->size(), 1);

    BillBean withoutSplit = *BillController::instance().billOf(*part.rid);
    withoutSplit.loadAll({.includeSplitRelation = false});
    EXPECT_FALSE(withoutSplit.splitParent);
    EXPECT_FALSE(withoutSplit.splitBills);

    BillBean related = *BillController::instance().billOf(*parent.rid);
    related.loadRelatedBills();
    ASSERT_TRUE(related.relatedBills);
    // The parent carries the same relationId but is not listed among its own related bills.
    ASSERT_EQ(related.relatedBills->size(), 1);
    const BillBean &relative = related.relatedBills->first();
    EXPECT_EQ(relative.rid, part.rid);
    EXPECT_TRUE(relative.tagList);
    EXPECT_TRUE(relative.splitParent);
}

TEST_F(BillLoadersTest, FeeBillOfATransfer)
{
    BillBean expense;
    expense.income = BillKind::expense;
    expense.extend1 = QStringLiteral("1");
    // A bill that is no transfer gets no fee bill, even with a fee of 5 and an id in extend1.
    EXPECT_FALSE(awaitTask(expense.processShouXuFei(true, 5.0)));

    BillBean bill = transfer();
    const qint64 before = billCount();
    EXPECT_FALSE(awaitTask(bill.processShouXuFei(false, 0.0)));
    EXPECT_EQ(billCount(), before);

    std::optional<BillBean> fee = awaitTask(bill.processShouXuFei(false, 2.5));
    ASSERT_TRUE(fee);
    // No id yet: the fee bill is only built here, and the caller has to save it.
    EXPECT_FALSE(fee->rid);
    EXPECT_EQ(fee->income, BillKind::expense);
    EXPECT_EQ(fee->tid, SystemTid::fee);
    EXPECT_EQ(fee->bid, 1);
    EXPECT_EQ(fee->cid, 5);
    EXPECT_EQ(fee->billTime, bill.billTime);
    EXPECT_EQ(fee->createTime, bill.createTime);
    EXPECT_EQ(fee->tags, bill.tags);
    // The fee bill points back to its transfer through extend1.
    EXPECT_EQ(fee->extend1, QString::number(*bill.rid));
    EXPECT_DOUBLE_EQ(*fee->amount, 2.5);
    ASSERT_TRUE(fee->members);
    // The member's share is brought down to the fee in the fee bill alone; the transfer keeps its
    // 100.
    EXPECT_DOUBLE_EQ(fee->members->members.first().amount, 2.5);
    EXPECT_DOUBLE_EQ(bill.members->members.first().amount, 100.0);
    EXPECT_EQ(billCount(), before);

    // The saved fee bill is updated in place and follows the transfer's time and account.
    bill.extend1 = QString::number(saveBill(*fee));
    bill.billTime = QDateTime::fromMSecsSinceEpoch(1710000000000);
    bill.cid = 7;
    fee = awaitTask(bill.processShouXuFei(false, 3.0));
    ASSERT_TRUE(fee);
    EXPECT_EQ(QString::number(fee->rid.value_or(0)), *bill.extend1);
    EXPECT_EQ(fee->billTime, bill.billTime);
    EXPECT_EQ(fee->cid, 7);
    EXPECT_DOUBLE_EQ(*fee->amount, 3.0);

    // No fee any more: the fee bill goes and the transfer forgets it.
    BillController::instance().createOrUpdateBill(bill, false);
    const qint64 feeRid = *fee->rid;
    EXPECT_FALSE(awaitTask(bill.processShouXuFei(true, 0.0)));
    EXPECT_FALSE(BillController::instance().billOf(feeRid));
    EXPECT_FALSE(bill.extend1);
    EXPECT_FALSE(BillController::instance().billOf(*bill.rid)->extend1);
}

TEST_F(BillLoadersTest, FeeBillCurrencies)
{
    BillAmountEnvironment &environment = BillAmountEnvironment::current();
    environment.baseCurrency = QStringLiteral("CNY");
    // Only USD has a rate; other codes come back empty.
    environment.rateOf = [](const QString &code) -> std::optional<double> {
        return code == QStringLiteral("USD") ? std::optional<double>(0.5) : std::nullopt;
    };
    struct Case
    {
        const char *name;
        bool currencyEnable;
        bool feeFromAmount;
        std::optional<QString> currencyCode;
        std::optional<QString> payCode;
        std::optional<double> exchangerate;
        double amount;
    };
    // A USD transfer paid from a CNY account at 2 CNY per USD; fee 4.
    const Case cases[] = {
        {"single currency", false, true, std::nullopt, std::nullopt, std::nullopt, 4.0},
        {"fee out of the amount: in USD", true, true, QStringLiteral("USD"), QStringLiteral("CNY"), 2.0, 8.0},
        {"fee on top: in the pay currency", true, false, QStringLiteral("CNY"), QStringLiteral("CNY"), std::nullopt,
         4.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        environment.currencyEnable = c.currencyEnable;
        BillBean bill = transfer();
        bill.currencyCode = QStringLiteral("USD");
        bill.payCode = QStringLiteral("CNY");
        bill.exchangerate = 2.0;
        const std::optional<BillBean> fee = awaitTask(bill.processShouXuFei(c.feeFromAmount, 4.0));
        ASSERT_TRUE(fee);
        EXPECT_EQ(fee->currencyCode, c.currencyCode);
        EXPECT_EQ(fee->payCode, c.payCode);
        EXPECT_EQ(fee->exchangerate, c.exchangerate);
        // An unset amount turns into −1 and fails the comparison instead of being dereferenced.
        EXPECT_DOUBLE_EQ(fee->amount.value_or(-1), c.amount);
    }
}
