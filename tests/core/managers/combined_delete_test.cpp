// A combined payment is deleted whole, from any of its bills: the batch
// delete of the bill list and the bills table and the single delete of the
// detail sheet leave no part naming a head that is gone.
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace {

// The links live in the text column combine. A head lists the rids of its parts separated by
// commas, and a part holds the rid of its head alone, so a comma is what tells the two apart here.
class CombinedDeleteTest : public FreshDatabaseTest
{
protected:
    static SqlConnection &sql() { return DB::instance().sql(); }

    struct Payment
    {
        qint64 head = 0;
        QList<qint64> parts;
    };

    // A head of 10 and two parts of 5 and 7, linked as the editor links them.
    static Payment combined()
    {
        Payment payment;
        // The three rows are saved without links first, because the link texts need rids that
        // exist only after saving.
        payment.head = saveBill(BillBean {});
        for (int index = 0; index < 2; ++index)
            payment.parts.append(saveBill(BillBean {}));
        // With head 2 and parts 3 and 4, the head gets "3,4" and both parts get "2".
        sql().execute(QStringLiteral("UPDATE bill_record SET combine = ?1 WHERE rid = ?2"),
                      {QStringLiteral("%1,%2").arg(payment.parts[0]).arg(payment.parts[1]), payment.head});
        for (qint64 part : payment.parts)
            sql().execute(QStringLiteral("UPDATE bill_record SET combine = ?1 WHERE rid = ?2"),
                          {QString::number(payment.head), part});
        return payment;
    }

    // Reads the bill back from the database, so the bean carries the links that were written by
    // SQL after it was saved. The rid must exist, as the result is dereferenced unchecked.
    static BillBean stored(qint64 rid) { return *BillController::instance().billOf(rid); }

    static QList<qint64> remaining()
    {
        QList<qint64> rids;
        for (const SqlRow &row : sql().rawQuery(QStringLiteral("SELECT rid FROM bill_record ORDER BY rid")))
            rids.append(row.integer(QStringLiteral("rid")));
        return rids;
    }

    // Parts whose head is gone, over the whole table.
    static qint64 orphans()
    {
        // Values with a comma are lists kept by a head and are skipped. The rid is cast to text
        // because combine is text.
        return sql()
            .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM bill_record AS P WHERE IFNULL(P.combine, '') != '' "
                                     "AND INSTR(P.combine, ',') = 0 AND NOT EXISTS (SELECT 1 FROM bill_record AS H "
                                     "WHERE CAST(H.rid AS TEXT) = P.combine)"))
            .first()
            .integer(QStringLiteral("n"));
    }
};

// Whichever bills are chosen, the deletion must extend to the head and both parts, through the
// batch call as well as the single one, and spare the unrelated bill.
TEST_F(CombinedDeleteTest, AnyBillOfACombinedPaymentTakesTheWholePaymentWithIt)
{
    enum class Place { batch, single };
    const struct
    {
        const char *name;
        Place place;
        // 0 the head, 1 and 2 the parts.
        QList<int> chosen;
    } cases[] = {
        {"batch: one part", Place::batch, {1}},
        {"batch: the head", Place::batch, {0}},
        {"batch: both parts", Place::batch, {1, 2}},
        {"single: one part", Place::single, {2}},
        {"single: the head", Place::single, {0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starting each case with an empty table lets remaining() be compared with the one
        // unrelated bill.
        sql().execute(QStringLiteral("DELETE FROM bill_record"));
        const qint64 other = saveBill(BillBean {});
        const Payment payment = combined();
        // The head is saved before its parts, so the rids are expected in ascending order; that is
        // why the counted list is sorted before the comparison.
        const QList<qint64> all {payment.head, payment.parts[0], payment.parts[1]};
        QList<BillBean> chosen;
        for (int index : c.chosen)
            chosen.append(stored(all[index]));
        // Asked before the deletion, while the links can still be followed from the chosen bill to
        // the others.
        QList<qint64> counted = BillController::instance().ridsToDelete(chosen);
        std::sort(counted.begin(), counted.end());
        EXPECT_EQ(counted, all) << "the question counts every bill of the payment";
        if (c.place == Place::batch)
            ASSERT_TRUE(BillController::instance().deleteBills(chosen));
        else
            ASSERT_TRUE(awaitTask(BillController::instance().deleteShareBillOrLocal(chosen.first())));
        EXPECT_EQ(remaining(), QList<qint64> {other});
        EXPECT_EQ(orphans(), 0);
    }
}

// Following links must stop at a bill that was already visited. One bill here names itself, and
// two others name each other.
TEST_F(CombinedDeleteTest, LinksThatLoopOrNameThemselvesStillEnd)
{
    const qint64 self = saveBill(BillBean {});
    // Both uses of ?1 take the same text value; SQLite converts it to a number when comparing it
    // with the integer rid.
    sql().execute(QStringLiteral("UPDATE bill_record SET combine = ?1 WHERE rid = ?1"), {QString::number(self)});
    const qint64 a = saveBill(BillBean {});
    const qint64 b = saveBill(BillBean {});
    sql().execute(QStringLiteral("UPDATE bill_record SET combine = ?1 WHERE rid = ?2"), {QString::number(b), a});
    // The list names a, which points back here, and also b itself, so both kinds of loop meet in
    // one row.
    sql().execute(QStringLiteral("UPDATE bill_record SET combine = ?1 WHERE rid = ?2"),
                  {QStringLiteral("%1,%2").arg(a).arg(b), b});
    const qint64 kept = saveBill(BillBean {});
    // b is not among the chosen bills and must be reached through the link from a.
    ASSERT_TRUE(BillController::instance().deleteBills({stored(self), stored(a)}));
    EXPECT_EQ(remaining(), QList<qint64> {kept});
    EXPECT_EQ(orphans(), 0);
}

} // namespace
