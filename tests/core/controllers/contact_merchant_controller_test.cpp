// The live data of one contact's page and of one merchant's page, on a
// seeded database.
#include "core/controllers/contact_controller.h"
#include "core/controllers/merchant_controller.h"

#include "core/db/db.h"
#include "core/db/change_stream.h"
#include "core/db/sql_connection.h"
#include "common/errors.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_statistics.h"
#include "core/managers/common_group_manager.h"
#include "support/await_task.h"
#include "support/manager_test_support.h"

#include <gtest/gtest.h>

namespace {

// Both ids must match rows that SetUp inserts: 3 is the type 2 group with a phone, 6 the type 4
// group. The tests repeat them as text in the extra bill values, so a change here has to be made
// there too.
constexpr qint64 kContactId = 3;
constexpr qint64 kMerchantId = 6;

// The helpers write rows with plain SQL, past the managers. Tests therefore seed before start(),
// or call announce() on the change stream after a later write, and then drain the events before
// reading a controller's values.
class ContactMerchantControllerTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        // The rows go in before init() is awaited, so the manager starts with them in place. Group
        // 4 is a second contact whose loans and bills must not show up on the page of contact 3.
        sql().execute(QStringLiteral("INSERT INTO common_group (cmgid, type, name, ext) VALUES "
                                     "(3, 2, '张三', '{\"phone\":\"1\"}'), (4, 2, 'Other', NULL), (6, 4, 'Shop', NULL)"));
        awaitTask(CommonGroupManager::instance().init());
        drainEvents();
    }

    // A bill row; `extra` names further columns and their values.
    static qint64 bill(qint64 income, qint64 tid, double amount, qint64 minute, const QString &extraColumns = {},
                       const QString &extraValues = {})
    {
        // The extra names and values are pasted into the SQL text, so both lists need the same
        // number of entries and text values must bring their own quotes. The time is a fixed base
        // plus whole minutes: minute 2 gives 1'700'000'120'000.
        sql().execute(QStringLiteral("INSERT INTO bill_record (bid, income, tid, amount, billTime%1) "
                                     "VALUES (1, ?, ?, ?, ?%2)")
                          .arg(extraColumns.isEmpty() ? QString() : QStringLiteral(", ") + extraColumns,
                               extraValues.isEmpty() ? QString() : QStringLiteral(", ") + extraValues),
                      {income, tid, amount, qint64(1'700'000'000'000) + minute * 60'000});
        // The new row's id is read back as the highest rid, which relies on each insert getting a
        // higher one than the rows already there.
        return integers(QStringLiteral("SELECT MAX(rid) FROM bill_record")).value(0);
    }
    static void loan(qint64 lid, qint64 contact, qint64 loanType, qint64 day)
    {
        // The contact's id is stored as text in the name column. The amount is 0, so the totals
        // the tests expect can only come from the bills tied to the loan.
        sql().execute(QStringLiteral("INSERT INTO loan (lid, name, loanType, amount, reckon, date) VALUES (?, ?, ?, 0, "
                                     "1, ?)"),
                      {lid, QString::number(contact), loanType, qint64(1'700'000'000'000) + day * 86'400'000});
    }
    static Contact contactRow()
    {
        // If the group is not found, an empty bean takes its place, and the ContactController
        // constructor refuses that with a StateError.
        return Contact(CommonGroupManager::instance().groupOf(kContactId).value_or(CommonGroupBean {}));
    }
    static QList<qint64> ridsOf(const QList<BillBean> &bills)
    {
        // Keeps the order of the list, so comparing the result also checks the sorting. A bill
        // without an id becomes -1, which equals no stored row.
        QList<qint64> rids;
        for (const BillBean &b : bills)
            rids.append(b.rid.value_or(-1));
        return rids;
    }
};

TEST_F(ContactMerchantControllerTest, ContactLoansWithTheirTotals)
{
    // Lent 100 and repaid 100; lent 50 and repaid 80; borrowed 40.
    loan(1, kContactId, 1, 1);
    // The loan days run 1, 3, 2, so the expected order 2, 3, 1 differs from the order of
    // insertion. Loan 4 has the latest day but belongs to contact 4, so it would come first if the
    // filter failed.
    loan(2, kContactId, 1, 3);
    loan(3, kContactId, 2, 2);
    loan(4, 4, 2, 5);
    // extend3 holds the lid of the loan as text and is what ties a bill to its loan.
    bill(4, 502, 100, 1, QStringLiteral("extend3"), QStringLiteral("'1'"));
    bill(4, 508, 100, 2, QStringLiteral("extend3"), QStringLiteral("'1'"));
    bill(4, 502, 50, 3, QStringLiteral("extend3"), QStringLiteral("'2'"));
    bill(4, 508, 80, 4, QStringLiteral("extend3"), QStringLiteral("'2'"));
    bill(4, 501, 40, 5, QStringLiteral("extend3"), QStringLiteral("'3'"));

    ContactController controller(contactRow());
    controller.start();
    drainEvents();
    const QList<LoanBean> &loans = controller.loans.get();
    // An assertion that stops the test, because the lines below index the list up to 2.
    ASSERT_EQ(loans.size(), 3);
    // Newest loan date first.
    EXPECT_EQ(loans[0].lid, 2);
    EXPECT_EQ(loans[1].lid, 3);
    EXPECT_EQ(loans[2].lid, 1);
    for (const LoanBean &l : loans)
        ASSERT_TRUE(l.statistics) << *l.lid;
    EXPECT_DOUBLE_EQ(loans[0].statistics->paid, 80);
    // 50 lent less 80 repaid would be -30; the remainder stops at 0.
    EXPECT_DOUBLE_EQ(contactLoanRemain(loans[0]), 0);   // overpaid
    EXPECT_DOUBLE_EQ(contactLoanRemain(loans[1]), 40);  // borrowed, open
    EXPECT_DOUBLE_EQ(contactLoanRemain(loans[2]), 0);   // repaid
    EXPECT_EQ(controller.contact.get().phone(), QStringLiteral("1"));

    // A later repayment reaches the list through the table's change.
    BillBean repay;
    repay.bid = 1;
    repay.income = 4;
    repay.tid = 509;
    repay.amount = 15;
    repay.extend3 = QStringLiteral("3");
    repay.billTime = QDateTime::fromMSecsSinceEpoch(1'700'000'900'000);
    // Saving through BillController needs no announce() by hand, unlike the plain SQL writes.
    BillController::instance().createOrUpdateBill(repay);
    drainEvents();
    // Loan 3 keeps index 1, as the order follows the loan date and not its bills. 40 borrowed less
    // 15 repaid leaves 25.
    EXPECT_DOUBLE_EQ(contactLoanRemain(controller.loans.get()[1]), 25);
}

TEST_F(ContactMerchantControllerTest, ContactBillsLeaveOutRefundsAndFollowWrites)
{
    const qint64 expense = bill(2, 1, 30, 1, QStringLiteral("contact"), QStringLiteral("3"));
    const qint64 income = bill(1, 1, 20, 2, QStringLiteral("contact"), QStringLiteral("3"));
    // The bills with tid 506 and 507 carry contact 3 but must be missing from both the list and
    // the totals: income stays 20, not 31.
    bill(1, 506, 5, 3, QStringLiteral("contact"), QStringLiteral("3"));
    bill(1, 507, 6, 4, QStringLiteral("contact"), QStringLiteral("3"));
    bill(2, 1, 99, 5, QStringLiteral("contact"), QStringLiteral("4"));

    ContactController controller(contactRow());
    controller.start();
    drainEvents();
    EXPECT_EQ(ridsOf(controller.bills.get()), (QList<qint64> {income, expense}));
    EXPECT_DOUBLE_EQ(controller.totals.get().income, 20);
    EXPECT_DOUBLE_EQ(controller.totals.get().payout, 30);

    // A bill saved elsewhere shows at once, and so does an edit of the row.
    BillBean added;
    added.bid = 1;
    added.income = 2;
    added.tid = 1;
    added.amount = 12;
    added.contact = kContactId;
    // Later than every seeded bill, so the new one must come first in the list.
    added.billTime = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000);
    const qint64 rid = BillController::instance().createOrUpdateBill(added).rid.value_or(0);
    Contact renamed = contactRow();
    renamed.group().name = QStringLiteral("李四");
    CommonGroupManager::instance().updateGroup(renamed.group());
    drainEvents();
    EXPECT_EQ(ridsOf(controller.bills.get()), (QList<qint64> {rid, income, expense}));
    // The 30 from before plus the new 12.
    EXPECT_DOUBLE_EQ(controller.totals.get().payout, 42);
    EXPECT_EQ(controller.contact.get().group().name, QStringLiteral("李四"));

    // A deleted row leaves the last one shown; a closed controller hears
    // nothing more.
    CommonGroupManager::instance().deleteGroup(renamed.group());
    drainEvents();
    EXPECT_EQ(controller.contact.get().group().name, QStringLiteral("李四"));
    controller.close();
    BillController::instance().createOrUpdateBill(added);
    drainEvents();
    // The save after close() must not reach the list, which keeps its three bills.
    EXPECT_EQ(controller.bills.get().size(), 3);
}

TEST_F(ContactMerchantControllerTest, TwoControllersOfOneContactAreIndependent)
{
    bill(2, 1, 30, 1, QStringLiteral("contact"), QStringLiteral("3"));
    // Held by pointer so that it can be destroyed while the second controller is still listening.
    auto first = std::make_unique<ContactController>(contactRow());
    ContactController second(contactRow());
    first->start();
    second.start();
    drainEvents();
    first.reset();
    bill(2, 1, 10, 2, QStringLiteral("contact"), QStringLiteral("3"));
    // The row above was written with plain SQL, so the change has to be announced for the second
    // controller to reload.
    DB::instance().streamController().announce(QStringLiteral("bill_record"));
    drainEvents();
    EXPECT_EQ(second.bills.get().size(), 2);
}

TEST_F(ContactMerchantControllerTest, UnsavedRowsAreRefused)
{
    // A default bean has no id, and the constructor itself throws, before any start().
    EXPECT_THROW(ContactController(Contact(CommonGroupBean {})), StateError);
    EXPECT_THROW(MerchantController(CommonGroupBean {}), StateError);
}

TEST_F(ContactMerchantControllerTest, MerchantFigures)
{
    const CommonGroupBean shop = *CommonGroupManager::instance().groupOf(kMerchantId);
    MerchantController controller(shop);
    controller.start();
    drainEvents();
    // With no bills the average is 0 rather than a division by zero.
    EXPECT_DOUBLE_EQ(controller.totalPayout(), 0);
    EXPECT_DOUBLE_EQ(controller.avgBillAmount(), 0);

    // Spent 100, 30 of it refunded; a refund is never listed.
    const qint64 refund = bill(1, 506, 30, 2, QStringLiteral("merchantId"), QStringLiteral("6"));
    bill(2, 1, 100, 1, QStringLiteral("merchantId, extend2"), QStringLiteral("6, '%1'").arg(refund));
    // In another book, and in another currency: 10 USD counted as its 70 CNY.
    sql().execute(QStringLiteral("INSERT INTO bill_book (bid, name) VALUES (2, 'B')"));
    bill(2, 1, 70, 3, QStringLiteral("merchantId, currencyCode, currencyAmount, bid"), QStringLiteral("6, 'USD', 10, 2"));
    bill(1, 1, 500, 4, QStringLiteral("merchantId"), QStringLiteral("6"));
    DB::instance().streamController().announce(QStringLiteral("bill_record"));
    drainEvents();
    // The two expenses and the income of 500 count as bills; the refund does not.
    EXPECT_EQ(controller.billCount(), 3);
    EXPECT_EQ(controller.expenseCount(), 2);
    // 100 less the refunded 30, plus 70, gives 140; the income plays no part. Over two expenses
    // the average is 70.
    EXPECT_DOUBLE_EQ(controller.totalPayout(), 140);
    EXPECT_DOUBLE_EQ(controller.avgBillAmount(), 70);
}

TEST_F(ContactMerchantControllerTest, MerchantAverageAndIncomeOnly)
{
    const CommonGroupBean shop = *CommonGroupManager::instance().groupOf(kMerchantId);
    bill(1, 1, 500, 1, QStringLiteral("merchantId"), QStringLiteral("6"));
    {
        // The inner block ends this controller's life before the table is emptied below.
        MerchantController incomeOnly(shop);
        incomeOnly.start();
        drainEvents();
        EXPECT_EQ(incomeOnly.billCount(), 1);
        EXPECT_EQ(incomeOnly.expenseCount(), 0);
        EXPECT_DOUBLE_EQ(incomeOnly.totalPayout(), 0);
        EXPECT_DOUBLE_EQ(incomeOnly.avgBillAmount(), 0);
    }
    // Removes the income bill, so that the second half starts from expenses alone.
    sql().execute(QStringLiteral("DELETE FROM bill_record"));
    bill(2, 1, 20, 1, QStringLiteral("merchantId"), QStringLiteral("6"));
    bill(2, 1, 30, 2, QStringLiteral("merchantId"), QStringLiteral("6"));
    bill(2, 1, 50, 3, QStringLiteral("merchantId"), QStringLiteral("6"));
    // The invoice of merchant 9 must be filtered out, leaving only invoice 1.
    sql().execute(QStringLiteral("INSERT INTO invoice (invId, merchantId, status) VALUES (1, 6, 0), (2, 9, 0)"));
    MerchantController controller(shop);
    controller.start();
    drainEvents();
    // 20 + 30 + 50 over three expenses, a quotient that does not come out even, so a rounded
    // average would fail.
    EXPECT_DOUBLE_EQ(controller.avgBillAmount(), 100.0 / 3);
    ASSERT_EQ(controller.invoices.get().size(), 1);
    EXPECT_EQ(controller.invoices.get().first().invId, 1);
}

} // namespace
