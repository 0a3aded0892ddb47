// A batch of bill updates against the same updates made one bill at a time
// on a copy of the file: the same stored rows, counts, month sums and write
// stamps, and as many rows written (the triggers' included), so that the
// batch writes exactly the columns one bill at a time writes.
#include "core/db/app_database.h"
#include "core/db/bill_month_sums.h"
#include "core/db/change_stream.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/sql_connection.h"
#include "support/test_database.h"
#include "support/test_environment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

qint64 batchMs(int month, int day)
{
    return QDateTime(QDate(2024, month, day), QTime(10, 0)).toMSecsSinceEpoch();
}

BillBean plainBill(double amount, int month)
{
    BillBean bill;
    bill.bid = 1;
    bill.cid = 1;
    bill.tid = 10;
    bill.income = 2;
    bill.amount = amount;
    bill.billTime = QDateTime::fromMSecsSinceEpoch(batchMs(month, 3));
    return bill;
}

QString describedValue(const SqlValue &value)
{
    if (const double *real = value.real())
        return QStringLiteral("r") + QString::number(*real, 'g', 17);
    if (const qint64 *integer = value.integer())
        return QStringLiteral("i") + QString::number(*integer);
    if (const QString *text = value.text())
        return QStringLiteral("t") + *text;
    return value.isNull() ? QStringLiteral("null") : QStringLiteral("blob");
}

// Every value of `table` as stored, kind included, in the order of `order`.
QStringList storedTable(SqlConnection &db, const QString &table, const QString &order)
{
    QStringList rows;
    for (const SqlRow &row : db.rawQuery(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order))) {
        QStringList values;
        for (int i = 0; i < row.columnCount(); ++i) {
            // The rests below a cent may differ in their last bits when the
            // same bills are added in another order: compared in billionths.
            const bool isRest = row.columnName(i).endsWith(QLatin1String("Rest"));
            const double rest = row.at(i).real() ? *row.at(i).real() : 0.0;
            values.append(isRest ? QString::number(qRound64(rest * 1e9)) : describedValue(row.at(i)));
        }
        rows.append(values.join(u'|'));
    }
    return rows;
}

struct StoredState
{
    QStringList bills;
    QStringList sums;
    QStringList stamps;
};

StoredState storedState(SqlConnection &db)
{
    return {storedTable(db, QStringLiteral("bill_record"), QStringLiteral("rid")),
            storedTable(db, QStringLiteral("bill_month_sum"), QStringLiteral("month, bid, tid, income")),
            storedTable(db, QStringLiteral("bill_month_sum_stamp"), QStringLiteral("month"))};
}

void expectSameState(const StoredState &actual, const StoredState &expected, const char *label)
{
    EXPECT_EQ(actual.bills, expected.bills) << label;
    EXPECT_EQ(actual.sums, expected.sums) << label;
    EXPECT_EQ(actual.stamps, expected.stamps) << label;
}

qint64 totalChanges(SqlConnection &db)
{
    return db.rawQuery(QStringLiteral("SELECT total_changes() AS n")).first().integer(QStringLiteral("n"));
}

// Thrown to roll a transaction back on purpose.
struct UndoOnPurpose
{
};

} // namespace

class BillDaoBatchUpdateTest : public FreshDatabaseTest
{
protected:
    SqlConnection &db() const { return database().database(); }
    BillDao &dao() const { return database().dao<BillDao>(); }

    // Bills of every shape the writes meet: plain ones over two months, a
    // refunded bill with its refund, a combined payment, one whose amount is
    // unreadable text, and 620 plain bills for the longer batches.
    void seed()
    {
        QList<BillBean> bills;
        for (int i = 0; i < 640; ++i)
            bills.append(plainBill(1.25 + i, i % 2 ? 3 : 4));
        bills[1].remark = QStringLiteral("note");
        bills[2].extend2 = QStringLiteral("4");
        bills[3].tid = 506;
        bills[3].income = 1;
        bills[3].amount = 0.75;
        bills[3].extend2 = QStringLiteral("3");
        bills[5].combine = QStringLiteral("6,7");
        ids_ = dao().insertRecords(bills);
        db().execute(QStringLiteral("UPDATE bill_record SET amount = 'abc' WHERE rid = ?1"), {ids_.at(8)});
    }

    BillBean stored(qsizetype index) const { return *dao().findBillWithRid(ids_.at(index)); }

    QList<qint64> ids_;
};

TEST_F(BillDaoBatchUpdateTest, EachShapeWritesWhatOneBillAtATimeWrites)
{
    seed();
    const QString copyPath = QDir(testHomePath()).filePath(QStringLiteral("batch-update-copy.db"));
    QFile::remove(copyPath);
    db().backupTo(copyPath);
    auto reference = std::make_unique<SqlConnection>(copyPath);
    const BillDao oneByOne(*reference, nullptr);

    struct Case
    {
        const char *label;
        std::function<QList<BillBean>()> batch;
    };
    const QList<Case> cases {
        {"unchanged bills are counted and not written",
         [&] {
             return QList<BillBean> {stored(0), stored(1), stored(2), stored(5)};
         }},
        {"shapes interleaved: remark, amount, type and month, both",
         [&] {
             QList<BillBean> batch;
             for (qsizetype i = 10; i < 40; ++i) {
                 BillBean bill = stored(i);
                 if (i % 3 == 0)
                     bill.remark = QStringLiteral("r%1").arg(i);
                 if (i % 3 == 1)
                     bill.amount = *bill.amount + 0.01;
                 if (i % 5 == 0) {
                     bill.tid = 11;
                     bill.billTime = QDateTime::fromMSecsSinceEpoch(batchMs(5, 1));
                 }
                 batch.append(bill);
             }
             return batch;
         }},
        {"null to a value and a value to null",
         [&] {
             BillBean noted = stored(1);
             noted.remark.reset();
             BillBean refunded = stored(2);
             refunded.extend2.reset();
             refunded.refundAmount = 0.5;
             BillBean plain = stored(11);
             plain.remark = QStringLiteral("was none");
             plain.merchantId = 3;
             return QList<BillBean> {noted, refunded, plain};
         }},
        {"and back again",
         [&] {
             BillBean refunded = stored(2);
             refunded.extend2 = QStringLiteral("4");
             refunded.refundAmount.reset();
             BillBean plain = stored(11);
             plain.remark.reset();
             plain.merchantId.reset();
             return QList<BillBean> {refunded, plain};
         }},
        {"an unreadable amount is kept, a new one written",
         [&] {
             BillBean unreadable = stored(8);
             EXPECT_FALSE(unreadable.amountCountable);
             unreadable.remark = QStringLiteral("kept");
             BillBean mended = stored(8);
             mended.amount = 8.5;
             mended.amountCountable = true;
             return QList<BillBean> {unreadable, stored(9), mended};
         }},
        {"a bill that is gone and one without an id count nothing",
         [&] {
             BillBean ghost = stored(12);
             ghost.rid = 999999;
             ghost.remark = QStringLiteral("ghost");
             BillBean unsaved = plainBill(3, 3);
             BillBean real = stored(12);
             real.remark = QStringLiteral("real");
             return QList<BillBean> {ghost, unsaved, real};
         }},
        {"the same bill twice, the second from before the first write",
         [&] {
             const BillBean before = stored(13);
             BillBean first = before;
             first.amount = 99.5;
             first.tid = 12;
             BillBean second = before;
             second.remark = QStringLiteral("second");
             BillBean third = stored(14);
             third.amount = 7.25;
             return QList<BillBean> {first, third, second, first, stored(15)};
         }},
        {"more bills of one shape than a statement and a read-ahead hold",
         [&] {
             QList<BillBean> batch;
             for (qsizetype i = 16; i < 636; ++i) {
                 BillBean bill = stored(i);
                 bill.amount = *bill.amount * 2;
                 if (i % 7 == 0)
                     bill.billTime = QDateTime::fromMSecsSinceEpoch(batchMs(6, 2));
                 batch.append(bill);
             }
             // Given again after the read-ahead moved on, with its own change.
             BillBean again = stored(20);
             again.remark = QStringLiteral("again");
             batch.append(again);
             return batch;
         }},
    };

    for (const Case &step : cases) {
        const QList<BillBean> batch = step.batch();
        const qint64 changesBefore = totalChanges(db());
        const qint64 referenceBefore = totalChanges(*reference);
        drainEvents();
        QSignalSpy announced(&database().changeListener(), &ChangeStream::tableChanged);
        const qint64 counted = dao().updateRecords(batch);
        qint64 expected = 0;
        reference->transaction([&] {
            for (const BillBean &bill : batch)
                expected += oneByOne.updateRecord(bill);
        });
        EXPECT_EQ(counted, expected) << step.label;
        EXPECT_EQ(totalChanges(db()) - changesBefore, totalChanges(*reference) - referenceBefore) << step.label;
        expectSameState(storedState(db()), storedState(*reference), step.label);
        drainEvents();
        EXPECT_EQ(announced.count(), 1) << step.label;

        // The sums kept by the triggers are those a fresh fill gives.
        const StoredState kept = storedState(db());
        StoredState fresh;
        try {
            db().transaction([&] {
                BillMonthSums::rebuild(db());
                fresh = storedState(db());
                throw UndoOnPurpose();
            });
        } catch (const UndoOnPurpose &) {
        }
        EXPECT_EQ(kept.sums, fresh.sums) << step.label;
    }
    // The cases did change bills (the comparison above is not between two
    // untouched files).
    EXPECT_EQ(stored(13).amount, 99.5);
    EXPECT_EQ(stored(13).tid, 12);
    EXPECT_EQ(stored(20).remark, QStringLiteral("again"));
    EXPECT_EQ(db().rawQuery(QStringLiteral("SELECT amount FROM bill_record WHERE rid = ?1"), {ids_.at(8)})
                  .first()
                  .optReal(QStringLiteral("amount")),
              8.5);
    reference.reset();
    QFile::remove(copyPath);
}

// A statement that fails in the middle of a batch takes back the statements
// of the batch that ran before it, and only those.
TEST_F(BillDaoBatchUpdateTest, AFailureMidBatchLeavesNoneOfIt)
{
    seed();
    // A write the schema refuses, for this connection only.
    db().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_boom BEFORE UPDATE OF remark ON bill_record "
                                "WHEN NEW.remark = 'boom' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const StoredState before = storedState(db());
    QList<BillBean> batch;
    for (qsizetype i = 0; i < 300; ++i) {
        BillBean bill = stored(i);
        bill.amount = 5.5;
        batch.append(bill);
    }
    // After two full statements of amounts, in a statement of its own shape.
    batch[250].remark = QStringLiteral("boom");
    EXPECT_THROW(dao().updateRecords(batch), SqlError);
    expectSameState(storedState(db()), before, "alone");

    // Inside a caller's transaction: its own earlier write stays.
    db().transaction([&] {
        db().execute(QStringLiteral("UPDATE bill_record SET remark = 'mine' WHERE rid = ?1"), {ids_.at(600)});
        EXPECT_THROW(dao().updateRecords(batch), SqlError);
    });
    const StoredState after = storedState(db());
    EXPECT_EQ(after.sums, before.sums);
    EXPECT_EQ(after.stamps, before.stamps);
    EXPECT_EQ(stored(600).remark, QStringLiteral("mine"));
    EXPECT_EQ(stored(0).amount, 1.25);
}
