/*
 * Runs bill operations against a fresh database and checks what ends up stored: tag links built
 * from a bill's comma-separated tags text, the parts of a combined payment, a refund's link to its
 * bill, and a custom installment amount carried over to its bill. Rows are set up with plain SQL,
 * the operation runs, and the outcome is read back by SQL or through the bill controller. The
 * tests insert fixed ids, so the database must start without those bills and tags.
 */
#include "core/db/beans/bill_operations.h"
#include "core/db/beans/installment_calculator.h"

#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace {

class BillTagLinksTest : public FreshDatabaseTest
{
protected:
    SqlConnection &sql() const { return DB::instance().sql(); }

    // Reads the link rows straight from the table. The ORDER BY lets a test compare with an
    // ascending list, and a NULL tagId would show up as -1 instead of vanishing.
    QList<qint64> linkedTags(qint64 rid) const
    {
        QList<qint64> ids;
        for (const auto &row : sql().rawQuery(
                 QStringLiteral("SELECT tagId FROM bill_tag_rel WHERE billId = ?1 ORDER BY tagId"), {SqlValue(rid)}))
            ids << row.optInteger(QStringLiteral("tagId")).value_or(-1);
        return ids;
    }

    // Takes the highest rid as that of the row just inserted, which holds while new ids grow.
    qint64 storedBill() const
    {
        sql().execute(QStringLiteral("INSERT INTO bill_record (bid, tid, income, amount) VALUES (1, 1, 2, 5)"));
        const auto rows = sql().rawQuery(QStringLiteral("SELECT max(rid) AS rid FROM bill_record"));
        return rows.first().optInteger(QStringLiteral("rid")).value_or(0);
    }
};

TEST_F(BillTagLinksTest, LinksExistingTagsOnlyAndRebuilds)
{
    sql().execute(QStringLiteral("INSERT INTO tag (tagId, type, name) VALUES (3, 1, 'a'), (5, 1, 'b')"));
    BillBean bill;
    bill.rid = storedBill();
    // Only 3 and 5 may be linked: x is not a number and no tag 9 is stored. The tag table is
    // needed again further down, so this text must not run as SQL.
    bill.tags = QStringLiteral("3,x,5,9; DROP TABLE tag");
    BillOperations::buildTagRel(bill);
    EXPECT_EQ(linkedTags(*bill.rid), (QList<qint64> {3, 5}));

    bill.tags = QString();
    // With false as the last argument, empty tags leave the old links alone; the default call
    // below clears them.
    BillOperations::buildTagRel(bill, nullptr, false);
    EXPECT_EQ(linkedTags(*bill.rid), (QList<qint64> {3, 5}));
    BillOperations::buildTagRel(bill);
    EXPECT_TRUE(linkedTags(*bill.rid).isEmpty());

    // A caller's batch only queues the statements.
    bill.tags = QStringLiteral("5");
    SqlBatch batch = sql().batch();
    BillOperations::buildTagRel(bill, &batch);
    EXPECT_TRUE(linkedTags(*bill.rid).isEmpty());
    batch.commit();
    EXPECT_EQ(linkedTags(*bill.rid), (QList<qint64> {5}));

    // A bill without a stored row gets no links.
    BillBean unsaved;
    // Tag 3 exists, so the absent bill is the only reason for an empty result.
    unsaved.rid = 9999;
    unsaved.tags = QStringLiteral("3");
    BillOperations::buildTagRel(unsaved);
    EXPECT_TRUE(linkedTags(9999).isEmpty());
}

TEST_F(BillTagLinksTest, CombinedPaymentPartsFromAnyPart)
{
    sql().execute(QStringLiteral("INSERT INTO bill_record (rid, bid, tid, income, amount, combine) VALUES "
                                 "(1, 1, 1, 2, 30, '2,3'), (2, 1, 1, 2, 10, '1'), (3, 1, 1, 2, 20, '1')"));
    BillBean part;
    part.rid = 2;
    // Part 2 names bill 1, whose own text 2,3 lists the parts, so the result includes the asking
    // part but not bill 1.
    part.combine = QStringLiteral("1");
    QList<qint64> rids;
    for (const BillBean &bill : BillOperations::getCommbines(part))
        rids << bill.rid.value_or(0);
    std::sort(rids.begin(), rids.end());
    EXPECT_EQ(rids, (QList<qint64> {2, 3}));

    part.combine = QStringLiteral("77");
    EXPECT_TRUE(BillOperations::getCommbines(part).isEmpty());
    part.combine.reset();
    EXPECT_TRUE(BillOperations::getCommbines(part).isEmpty());
}

TEST_F(BillTagLinksTest, RefundLinkIsSaved)
{
    // Bill 1 already holds 12, so the new link must be appended to it, not replace it.
    sql().execute(QStringLiteral("INSERT INTO bill_record (rid, bid, tid, income, amount, extend2) VALUES "
                                 "(1, 1, 1, 2, 30, '12'), (15, 1, 506, 1, 10, NULL)"));
    BillBean bill = *BillController::instance().billOf(1);
    const BillBean refund = *BillController::instance().billOf(15);
    BillOperations::processRefundOrBaoxiao(bill, refund);
    EXPECT_EQ(BillController::instance().billOf(1)->extend2, QStringLiteral("12,15"));
}

TEST_F(BillTagLinksTest, CustomAmountOfAGeneratedPeriodUpdatesItsBill)
{
    sql().execute(QStringLiteral("INSERT INTO tag (tagId, type, name) VALUES (3, 1, 'a')"));
    sql().execute(QStringLiteral("INSERT INTO bill_record (rid, bid, tid, income, amount, tags) VALUES "
                                 "(1, 1, 1, 2, 333.34, '3')"));
    InstallmentBean plan;
    plan.amount = 1000;
    plan.periods = 3;
    plan.rids = QStringLiteral("1");
    // Fills plan.components, whose first entry the calls below copy and change.
    InstallmentCalculator::storeComponent(plan, *InstallmentCalculator::getComponentByPeriod(plan, 1, false));

    InstallmentCalculator::setComponent(plan, InstallmentCalculator::copyWith(plan.components->first(), 400, 0, 0));
    EXPECT_DOUBLE_EQ(BillController::instance().billOf(1)->amount.value_or(0), 400.0);
    EXPECT_EQ(linkedTags(1), (QList<qint64> {3}));
    EXPECT_DOUBLE_EQ(plan.paidAmount, 400.0);

    // A future period is only stored; no bill is touched.
    InstallmentCalculator::setComponent(plan, InstallmentCalculator::copyWith(plan.components->first(), 10, 0, 0));
    InstallmentComponent third;
    third.peroid = 3;
    InstallmentCalculator::setComponent(plan, InstallmentCalculator::copyWith(third, 100, 0, 0));
    // Period 1 was set twice and replaced in place, so with period 3 there are two entries, and
    // the bill keeps 10, not 100.
    EXPECT_EQ(plan.components->size(), 2);
    EXPECT_DOUBLE_EQ(BillController::instance().billOf(1)->amount.value_or(0), 10.0);
}

} // namespace
