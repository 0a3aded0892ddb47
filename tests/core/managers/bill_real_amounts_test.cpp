// The realBaseAmount of every listed bill read without building the bills
// gives what the fully loaded list gives, for combined payments, refunds and
// the damaged links a stored file can hold.
#include "support/bill_fixture.h"
#include "support/test_database.h"

#include "core/db/beans/bill_bean.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"

#include <gtest/gtest.h>

namespace {

class BillRealAmountsTest : public FreshDatabaseTest
{
};

BillBean billOf(int income, qint64 tid, double amount, qint64 minute)
{
    BillBean bill;
    bill.bid = 1;
    bill.cid = 1;
    bill.income = income;
    bill.tid = tid;
    bill.amount = amount;
    bill.billTime = QDateTime(QDate(2024, 3, 1), QTime(8, 0)).addSecs(minute * 60);
    return bill;
}

void setText(qint64 rid, const char *column, const QString &text)
{
    DB::instance().sql().execute(QStringLiteral("UPDATE bill_record SET %1 = ?1 WHERE rid = ?2").arg(QLatin1String(column)),
                                 {text, rid});
}

} // namespace

TEST_F(BillRealAmountsTest, EveryListedBillHasTheAmountOfTheLoadedList)
{
    // A combined payment of three, one part listed twice and one missing.
    const qint64 head = saveBill(billOf(BillKind::expense, 81, 30, 1));
    const qint64 part1 = saveBill(billOf(BillKind::expense, 81, 12.5, 1));
    const qint64 part2 = saveBill(billOf(BillKind::expense, 81, 7.25, 1));
    setText(head, "combine", QStringLiteral("%1,%2,%3,%3,999999").arg(head).arg(part1).arg(part2));
    setText(part1, "combine", QString::number(head));
    setText(part2, "combine", QString::number(head));
    // An expense with two refunds, one named twice, one id missing and a
    // piece that is no number.
    const qint64 origin = saveBill(billOf(BillKind::expense, 82, 100, 2));
    const qint64 refund1 = saveBill(billOf(BillKind::income, SystemTid::refund, 20, 3));
    const qint64 refund2 = saveBill(billOf(BillKind::income, SystemTid::reimbursement, 15.5, 4));
    setText(origin, "extend2", QStringLiteral("%1,%2,%1,888888,x").arg(refund1).arg(refund2));
    setText(refund1, "extend2", QString::number(origin));
    setText(refund2, "extend2", QString::number(origin));
    // A refund whose list names others: its own amount alone counts.
    setText(refund1, "combine", QStringLiteral("%1,%2").arg(refund1).arg(part1));
    // Plain bills, one without an amount, one income, one transfer.
    saveBill(billOf(BillKind::expense, 83, 4.5, 5));
    const qint64 empty = saveBill(billOf(BillKind::expense, 83, 1, 6));
    DB::instance().sql().execute(QStringLiteral("UPDATE bill_record SET amount = NULL WHERE rid = ?1"), {empty});
    saveBill(billOf(BillKind::income, 204, 5000, 7));
    BillBean transfer = billOf(BillKind::transfer, 497, 80, 8);
    transfer.toCid = 2;
    saveBill(transfer);
    // An empty refund list.
    const qint64 emptyList = saveBill(billOf(BillKind::expense, 84, 9, 9));
    setText(emptyList, "extend2", QString());

    struct Case
    {
        const char *name;
        BillQuery query;
    };
    const Case cases[] = {
        {"the whole list", BillQuery {}},
        {"as the receipt asks",
         BillQuery {.where = {.noStatistics = false,
                              .begin = QDateTime(QDate(2024, 1, 1), QTime(0, 0)),
                              .end = QDateTime(QDate(2025, 1, 1), QTime(0, 0)),
                              .excludeSubCombine = true},
                    .excludeRefund = true}},
        {"one type", BillQuery {.where = {.tids = {81}}}},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        BillQuery loaded = testCase.query;
        loaded.loadAll = true;
        const QList<BillBean> bills = BillController::instance().queryBills(loaded);
        const QList<BillRealAmount> amounts = BillController::instance().queryRealBaseAmounts(testCase.query);
        ASSERT_EQ(amounts.size(), bills.size());
        ASSERT_FALSE(bills.isEmpty());
        for (qsizetype i = 0; i < bills.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(amounts.at(i).rid, bills.at(i).rid.value_or(0));
            EXPECT_EQ(amounts.at(i).tid, bills.at(i).tid);
            EXPECT_EQ(amounts.at(i).income, bills.at(i).income);
            EXPECT_DOUBLE_EQ(amounts.at(i).amount, bills.at(i).realBaseAmount());
        }
    }
    // The sums the cases rest on, so that neither side can agree by being empty.
    const QList<BillRealAmount> all = BillController::instance().queryRealBaseAmounts({});
    const auto amountOf = [&](qint64 rid) {
        for (const BillRealAmount &bill : all) {
            if (bill.rid == rid)
                return bill.amount;
        }
        return -1.0;
    };
    EXPECT_DOUBLE_EQ(amountOf(head), 30 + 12.5 + 7.25 + 7.25);
    EXPECT_DOUBLE_EQ(amountOf(origin), 100 - 20 - 15.5);
    EXPECT_DOUBLE_EQ(amountOf(refund1), 20);
    EXPECT_DOUBLE_EQ(amountOf(empty), 0);
}
