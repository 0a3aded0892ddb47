// The multi-row writes of the bill-type pages on a seeded database: one type
// deleted with its bills handed over, the batch operations on a selection,
// the deletion of every unused type, the tids never given twice and the
// rollback of a failing delete.
#include "core/managers/bill_type_writes.h"

#include "common/errors.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_type_manager.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/test_database.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

namespace {

SqlConnection &typeWritesSql()
{
    return DB::instance().sql();
}

void addTypeRow(qint64 tid, qint64 income, std::optional<qint64> father = std::nullopt,
                std::optional<qint64> del = std::nullopt, std::optional<QString> sTid = std::nullopt)
{
    typeWritesSql().execute(
        QStringLiteral("INSERT INTO bill_type (tid, fatherTid, name, icon, income, del, count, sTid) "
                       "VALUES (?1, ?2, ?3, 'qita', ?4, ?5, 0, ?6)"),
        {tid, SqlValue(father), QStringLiteral("t%1").arg(tid), income, SqlValue(del), SqlValue(sTid)});
}

bool typeExists(qint64 tid)
{
    return !typeWritesSql().rawQuery(QStringLiteral("SELECT 1 FROM bill_type WHERE tid = ?1"), {tid}).isEmpty();
}

// The parent column, -1 for NULL, -2 for a missing row.
qint64 fatherOf(qint64 tid)
{
    const QList<SqlRow> rows
        = typeWritesSql().rawQuery(QStringLiteral("SELECT fatherTid FROM bill_type WHERE tid = ?1"), {tid});
    return rows.isEmpty() ? -2 : rows.first().optInteger(QStringLiteral("fatherTid")).value_or(-1);
}

std::optional<qint64> delOf(qint64 tid)
{
    return typeWritesSql()
        .rawQuery(QStringLiteral("SELECT del FROM bill_type WHERE tid = ?1"), {tid})
        .first()
        .optInteger(QStringLiteral("del"));
}

qint64 billsOf(qint64 tid)
{
    return typeWritesSql()
        .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM bill_record WHERE tid = ?1"), {tid})
        .first()
        .integer(QStringLiteral("n"));
}

// A bill of `tid`; with an amount, timed in March 2024 so that the month
// sums count it.
qint64 billOn(qint64 tid, std::optional<double> amount = std::nullopt)
{
    BillBean bill;
    bill.tid = tid;
    bill.bid = 1;
    if (amount) {
        bill.income = 2;
        bill.amount = *amount;
        bill.billTime = QDateTime(QDate(2024, 3, 5), QTime(12, 0));
    }
    return saveBill(bill);
}

// The month sums' bill count and expense in cents of `tid`, as "bills:cents".
QString sumsOf(qint64 tid)
{
    const SqlRow row = typeWritesSql()
                           .rawQuery(QStringLiteral("SELECT total(bills) AS bills, total(payCents) AS "
                                                    "cents FROM bill_month_sum WHERE tid = ?1"),
                                     {tid})
                           .first();
    return QStringLiteral("%1:%2").arg(row.real(QStringLiteral("bills"))).arg(row.real(QStringLiteral("cents")));
}

void setBookTypes(qint64 bid, const QString &types)
{
    typeWritesSql().execute(QStringLiteral("UPDATE bill_book SET types = ?1 WHERE bid = ?2"), {types, bid});
}

QString bookTypes(qint64 bid)
{
    return typeWritesSql()
        .rawQuery(QStringLiteral("SELECT types FROM bill_book WHERE bid = ?1"), {bid})
        .first()
        .optText(QStringLiteral("types"))
        .value_or(QStringLiteral("<null>"));
}

class BillTypeWritesTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(BillTypeManager::instance().init());
        // A top expense type 2001 with a sub type in use (2002) and a
        // disabled one (2003); top types 2010 and 2020 with one sub each.
        addTypeRow(2001, 2);
        addTypeRow(2002, 2, 2001);
        addTypeRow(2003, 2, 2001, 2);
        addTypeRow(2010, 2);
        addTypeRow(2011, 2, 2010);
        addTypeRow(2020, 2);
        addTypeRow(2021, 2, 2020);
        drainEvents();
    }
};

} // namespace

TEST_F(BillTypeWritesTest, DeletingATypeHandsItsBillsOverAndLeavesTheBookLists)
{
    billOn(2001, 12.34);
    billOn(2001, 0.66);
    billOn(7, 1);
    const qint64 subBill = billOn(2002, 5);
    setBookTypes(1, QStringLiteral("2001,2002,x,7"));

    const BillTypeWrites::DeleteOutcome outcome
        = BillTypeWrites::deleteType(*BillTypeManager::instance().typeOf(2001), 7);
    drainEvents();

    EXPECT_EQ(outcome.movedBills, 2);
    EXPECT_TRUE(outcome.booksChanged);
    EXPECT_FALSE(typeExists(2001));
    EXPECT_EQ(billsOf(2001), 0);
    EXPECT_EQ(billsOf(7), 3);
    // The month sums moved with the bills, to the cent.
    EXPECT_EQ(sumsOf(2001), QStringLiteral("0:0"));
    EXPECT_EQ(sumsOf(7), QStringLiteral("3:-1400"));
    EXPECT_EQ(sumsOf(2002), QStringLiteral("1:-500"));
    EXPECT_EQ(billsOf(2002), 1) << "the sub type's bill " << subBill << " keeps its type";
    // Both sub types are top types now, the disabled one still disabled.
    EXPECT_EQ(fatherOf(2002), -1);
    EXPECT_EQ(fatherOf(2003), -1);
    EXPECT_EQ(delOf(2003), 2);
    EXPECT_EQ(bookTypes(1), QStringLiteral("2002,7"));
    EXPECT_FALSE(BillTypeManager::instance().typeOf(2001)) << "the cache followed the announcement";
}

TEST_F(BillTypeWritesTest, TheDeletedTypeIsNoTargetAndAFailingDeleteRollsTheMoveBack)
{
    billOn(2010);
    setBookTypes(1, QStringLiteral("2010"));
    const BillTypeBean type = *BillTypeManager::instance().typeOf(2010);
    EXPECT_THROW(BillTypeWrites::deleteType(type, 2010), AppException);
    EXPECT_TRUE(typeExists(2010));

    typeWritesSql().execute(QStringLiteral("CREATE TRIGGER refuse_type_delete BEFORE DELETE ON bill_type "
                                           "WHEN old.tid = 2010 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(BillTypeWrites::deleteType(type, 7), std::exception);
    EXPECT_TRUE(typeExists(2010));
    EXPECT_EQ(billsOf(2010), 1) << "the bills were not moved";
    EXPECT_EQ(fatherOf(2011), 2010) << "the sub type was not detached";
    EXPECT_EQ(bookTypes(1), QStringLiteral("2010"));
}

TEST_F(BillTypeWritesTest, NoTidIsGivenTwiceAfterTheHighestWasDeleted)
{
    BillTypeManager &manager = BillTypeManager::instance();
    BillTypeBean fresh;
    fresh.name = QStringLiteral("fresh");
    fresh.icon = QStringLiteral("qita");
    fresh.income = 2;
    const qint64 first = manager.updateType(fresh);
    ASSERT_EQ(first, 2022);

    // Every delete path: one type, a batch, and the unused sweep.
    BillTypeWrites::deleteType(fresh, std::nullopt);
    BillTypeBean second = fresh;
    second.tid.reset();
    EXPECT_EQ(manager.updateType(second), 2023);
    BillTypeWrites::deleteTypes({2023});
    BillTypeBean third = fresh;
    third.tid.reset();
    EXPECT_EQ(manager.updateType(third), 2024);
    EXPECT_TRUE(BillTypeWrites::deleteUnused().contains(2024));
    EXPECT_EQ(manager.getNextTid(), 2025);
}

TEST_F(BillTypeWritesTest, BatchOperationsOnASelection)
{
    // Disabling a sub type alone, then its top type with every sub type.
    BillTypeWrites::disableTypes({2002});
    EXPECT_EQ(delOf(2002), 2);
    EXPECT_EQ(delOf(2001), std::nullopt);
    BillTypeWrites::disableTypes({2010});
    EXPECT_EQ(delOf(2010), 2);
    EXPECT_EQ(delOf(2011), 2);
    EXPECT_EQ(delOf(2020), std::nullopt);

    // Two top types under a third: their own sub types become top types.
    BillTypeWrites::makeSubTypes({2001, 2010}, 2020);
    EXPECT_EQ(fatherOf(2001), 2020);
    EXPECT_EQ(fatherOf(2010), 2020);
    EXPECT_EQ(fatherOf(2002), -1);
    EXPECT_EQ(fatherOf(2011), -1);
    EXPECT_EQ(fatherOf(2021), 2020);

    BillTypeWrites::makeTopTypes({2001, 2010});
    EXPECT_EQ(fatherOf(2001), -1);
    BillTypeWrites::moveToParent({2002, 2011}, 2001);
    EXPECT_EQ(fatherOf(2002), 2001);
    EXPECT_EQ(fatherOf(2011), 2001);
}

TEST_F(BillTypeWritesTest, ASelectedTargetIsRefusedWithNothingWritten)
{
    EXPECT_THROW(BillTypeWrites::makeSubTypes({2001, 2010}, 2001), AppException);
    EXPECT_THROW(BillTypeWrites::moveToParent({2002, 2011}, 2011), AppException);
    EXPECT_EQ(fatherOf(2001), -1);
    EXPECT_EQ(fatherOf(2002), 2001);
    EXPECT_EQ(fatherOf(2011), 2010);
}

TEST_F(BillTypeWritesTest, MovingBillsCountsEveryChangedBillAndDeletingDetachesSubTypes)
{
    // Counted bills, whose sums the move writes too: those rows are no
    // moved bills.
    billOn(2001, 1);
    billOn(2002, 2);
    billOn(2010, 3);
    EXPECT_TRUE(BillTypeWrites::hasBills({2002, 2020}));
    EXPECT_FALSE(BillTypeWrites::hasBills({2020, 2021}));
    // The target is selected too: its own bill counts.
    EXPECT_EQ(BillTypeWrites::moveBills({2001, 2002, 2010}, 2010), 3);
    EXPECT_EQ(billsOf(2010), 3);
    EXPECT_EQ(sumsOf(2010), QStringLiteral("3:-600"));

    setBookTypes(1, QStringLiteral("2021,2020,2001"));
    EXPECT_TRUE(BillTypeWrites::deleteTypes({2001, 2020}));
    EXPECT_FALSE(typeExists(2001));
    EXPECT_FALSE(typeExists(2020));
    EXPECT_EQ(fatherOf(2002), -1);
    EXPECT_EQ(fatherOf(2021), -1);
    EXPECT_EQ(bookTypes(1), QStringLiteral("2021"));
}

TEST_F(BillTypeWritesTest, DeletingUnusedTypesKeepsEveryParentOfATypeInUse)
{
    // Top types stored with 0 and with their own tid as parent, each with a
    // sub type in use; a plain top type whose only sub type is unused; a
    // disabled unused sub type; a shared unused type; the system types.
    addTypeRow(3000, 2, 0);
    addTypeRow(3001, 2, 3000);
    addTypeRow(3010, 1, 3010);
    addTypeRow(3011, 1, 3010);
    addTypeRow(3020, 2);
    addTypeRow(3021, 2, 3020);
    addTypeRow(3030, 2, 2001, 2);
    addTypeRow(3040, 2, std::nullopt, std::nullopt, QStringLiteral("s1"));
    billOn(3001);
    billOn(3011);
    billOn(2002);
    billOn(3);
    setBookTypes(1, QStringLiteral("3021,3,3000"));

    const QList<qint64> deleted = BillTypeWrites::deleteUnused();
    drainEvents();

    for (const qint64 kept : {3000, 3001, 3010, 3011, 2001, 2002, 3040, 3, 495, 500, 512})
        EXPECT_TRUE(typeExists(kept)) << kept;
    for (const qint64 gone : {3020, 3021, 3030, 2003, 2010, 2011})
        EXPECT_FALSE(typeExists(gone)) << gone;
    EXPECT_TRUE(deleted.contains(3020));
    EXPECT_TRUE(deleted.contains(3021));
    EXPECT_EQ(bookTypes(1), QStringLiteral("3,3000"));
    // No type is left pointing at a parent that is gone.
    EXPECT_TRUE(typeWritesSql()
                    .rawQuery(QStringLiteral("SELECT 1 FROM bill_type c WHERE c.fatherTid >= 1 AND NOT EXISTS "
                                             "(SELECT 1 FROM bill_type p WHERE p.tid = c.fatherTid)"))
                    .isEmpty());
}
