// The bills' month sums kept by triggers against the same sums worked out
// afresh from every bill, after each kind of write any writer makes, and
// their making on an upgrade, a reopen that finds them wrong and a repair.
#include "support/migration_fixture.h"
#include "support/test_database.h"

#include "core/db/app_database.h"
#include "core/db/bill_account_sums.h"
#include "core/db/bill_merchant_sums.h"
#include "core/db/bill_month_sums.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/db.h"
#include "core/db/db_repair.h"
#include "core/db/migrations.h"
#include "core/db/schema.h"
#include "core/db/sql_connection.h"

#include "support/test_environment.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

qint64 localMs(int y, int m, int d, QTime t = QTime(12, 0))
{
    return QDateTime(QDate(y, m, d), t).toMSecsSinceEpoch();
}

// The rows of the sums, the rests below a cent apart (summed in another
// order they may differ in the last bits).
struct SumRow
{
    QString key;
    double inRest = 0;
    double payRest = 0;
};

QList<SumRow> sumRows(SqlConnection &db)
{
    QList<SumRow> rows;
    for (const SqlRow &row : db.rawQuery(QStringLiteral(
             "SELECT month, bid, tid, income, bills, leftOut, inCents, payCents, inRest, payRest FROM bill_month_sum "
             "ORDER BY month, bid, tid, income"))) {
        QStringList key;
        for (int i = 0; i < 8; ++i)
            key.append(row.at(i).integer() ? QString::number(*row.at(i).integer()) : QStringLiteral("?"));
        rows.append({key.join(u' '), row.real(QStringLiteral("inRest")), row.real(QStringLiteral("payRest"))});
    }
    return rows;
}

// The kept sums equal those of a fresh fill.
void expectSumsAsIfFilledAfresh(SqlConnection &db)
{
    const QList<SumRow> kept = sumRows(db);
    db.transaction([&] { BillMonthSums::rebuild(db); });
    const QList<SumRow> fresh = sumRows(db);
    ASSERT_EQ(kept.size(), fresh.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept.at(i).key, fresh.at(i).key);
        EXPECT_NEAR(kept.at(i).inRest, fresh.at(i).inRest, 1e-9) << kept.at(i).key.toStdString();
        EXPECT_NEAR(kept.at(i).payRest, fresh.at(i).payRest, 1e-9) << kept.at(i).key.toStdString();
    }
}

// Each month's write count, as "month:writes".
QStringList stampRows(SqlConnection &db)
{
    QStringList rows;
    for (const SqlRow &row :
         db.rawQuery(QStringLiteral("SELECT month, writes FROM bill_month_sum_stamp ORDER BY month")))
        rows.append(QStringLiteral("%1:%2")
                        .arg(row.integer(QStringLiteral("month")))
                        .arg(row.integer(QStringLiteral("writes"))));
    return rows;
}

qint64 countOf(SqlConnection &db, const QString &sql)
{
    const QList<SqlRow> rows = db.rawQuery(sql);
    const qint64 *count = rows.first().at(0).integer();
    return count ? *count : -1;
}

void expectSameSums(const QList<SumRow> &got, const QList<SumRow> &expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got.at(i).key, expected.at(i).key);
        EXPECT_NEAR(got.at(i).inRest, expected.at(i).inRest, 1e-9) << got.at(i).key.toStdString();
        EXPECT_NEAR(got.at(i).payRest, expected.at(i).payRest, 1e-9) << got.at(i).key.toStdString();
    }
}

BillBean batchBill(qint64 bid, std::optional<qint64> tid, int income, double amount, std::optional<QDateTime> time)
{
    BillBean bill;
    bill.bid = bid;
    bill.cid = 1;
    bill.tid = tid;
    bill.income = income;
    bill.amount = amount;
    bill.billTime = std::move(time);
    return bill;
}

class BillMonthSumsTest : public FreshDatabaseTest
{
protected:
    SqlConnection &db() const { return database().database(); }

    void insert(qint64 rid, const QString &bid, const QString &tid, const QString &income, const QString &amount,
                const QString &billTime, const QString &more = QString(), const QString &moreValues = QString())
    {
        db().execute(QStringLiteral("INSERT INTO bill_record (rid, bid, tid, income, amount, billTime%1) VALUES (%2, "
                                    "%3, %4, %5, %6, %7%8)")
                         .arg(more)
                         .arg(rid)
                         .arg(bid, tid, income, amount, billTime, moreValues));
    }

    // A few bills of every shape the sums meet.
    void seed()
    {
        const QString t = QString::number(localMs(2024, 3, 5));
        insert(1, "1", "10", "2", "12.34", t);
        insert(2, "1", "10", "2", "0.005", t);
        insert(3, "1", "20", "1", "100", t);
        insert(4, "2", "10", "2", "-7.5", t);
        insert(5, "NULL", "NULL", "2", "3", t);
        insert(6, "1", "10", "2", "'NaN'", t);
        insert(7, "1", "10", "2", "1e300", t);
        insert(8, "1", "10", "2", "9", t, QStringLiteral(", noStatistics"), QStringLiteral(", 1"));
        insert(9, "1", "30", "3", "50", t);
        // The last millisecond of January, the first of February.
        insert(10, "1", "10", "2", "1", QString::number(localMs(2024, 1, 31, QTime(23, 59, 59, 999))));
        insert(11, "1", "10", "2", "2", QString::number(QDate(2024, 2, 1).startOfDay().toMSecsSinceEpoch()));
        // Left to the readers: no time, a time that is text, one outside
        // 1970 to 2037, a refunded bill, a combined head.
        insert(12, "1", "10", "2", "4", "NULL");
        insert(13, "1", "10", "2", "4", "'soon'");
        insert(14, "1", "10", "2", "4", QString::number(localMs(1965, 5, 5)));
        insert(15, "1", "10", "2", "20", t, QStringLiteral(", extend2"), QStringLiteral(", '16'"));
        insert(16, "1", "506", "1", "5", t, QStringLiteral(", extend2"), QStringLiteral(", '15'"));
        insert(17, "1", "10", "2", "30", t, QStringLiteral(", combine"), QStringLiteral(", '1,2'"));
    }
};

TEST_F(BillMonthSumsTest, EveryWriteKeepsTheSumsOfAFreshFill)
{
    db().transaction([&] { seed(); });
    expectSumsAsIfFilledAfresh(db());
    // In the sums: the counted bills of March, January and February (the
    // refund bill counts as its own income).
    const auto march = db().rawQuery(
        QStringLiteral("SELECT sum(bills) AS n, sum(leftOut) AS lost FROM bill_month_sum WHERE month = 202403"));
    EXPECT_EQ(march.first().integer(QStringLiteral("n")), 10);
    EXPECT_EQ(march.first().integer(QStringLiteral("lost")), 2);
    EXPECT_EQ(db().rawQuery(QStringLiteral("SELECT 1 FROM bill_month_sum WHERE month = 202401")).size(), 1);
    EXPECT_EQ(db().rawQuery(QStringLiteral("SELECT 1 FROM bill_month_sum WHERE month = 202402")).size(), 1);

    struct Step
    {
        const char *what;
        const char *sql;
    };
    const QList<Step> steps = {
        {"moved to another month", "UPDATE bill_record SET billTime = billTime + 40 * 86400000 WHERE rid = 1"},
        {"moved to another book", "UPDATE bill_record SET bid = 3 WHERE rid = 3"},
        {"made an income", "UPDATE bill_record SET income = 1, tid = 20 WHERE rid = 4"},
        {"a new amount", "UPDATE bill_record SET amount = 99.99 WHERE rid = 2"},
        {"only the remark", "UPDATE bill_record SET remark = 'x' WHERE rid = 2"},
        {"made countable", "UPDATE bill_record SET amount = 6 WHERE rid = 6"},
        {"not counted any more", "UPDATE bill_record SET noStatistics = 1 WHERE rid = 3"},
        {"refunded, so read by itself", "UPDATE bill_record SET extend2 = '16' WHERE rid = 11"},
        {"no longer refunded", "UPDATE bill_record SET extend2 = NULL WHERE rid = 15"},
        {"given a time", "UPDATE bill_record SET billTime = 1709251200000 WHERE rid = 12"},
        {"its time taken", "UPDATE bill_record SET billTime = NULL WHERE rid = 10"},
        {"deleted", "DELETE FROM bill_record WHERE rid IN (5, 9)"},
        {"replaced whole",
         "INSERT OR REPLACE INTO bill_record (rid, bid, tid, income, amount, billTime) VALUES (1, 2, "
         "10, 2, 8, 1709251200000)"},
        {"a batch edit", "UPDATE bill_record SET bid = 4, tid = 11 WHERE income = 2"},
        {"every bill deleted", "DELETE FROM bill_record"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        db().transaction([&] { db().execute(QString::fromLatin1(step.sql)); });
        expectSumsAsIfFilledAfresh(db());
    }
    // No row outlives its bills.
    EXPECT_TRUE(db().rawQuery(QStringLiteral("SELECT 1 FROM bill_month_sum")).isEmpty());
}

TEST_F(BillMonthSumsTest, TheBillsLeftOutAndThoseTheyNameAreFoundThroughTheirIndexes)
{
    // The readers name the indexes: a condition one could not serve would
    // fail, and one that needed the table would read a page per bill.
    const struct
    {
        const char *index;
        QString sql;
    } reads[] = {
        {BillMonthSums::kOutsideIndex,
         QStringLiteral("SELECT A.rid, A.amount, A.combine, A.extend2 FROM bill_record AS A INDEXED BY %1 WHERE "
                        "A.bid = 1 AND A.billTime IS NOT NULL AND ")
             + BillMonthSums::outsideSql(QStringLiteral("A"))},
        {BillMonthSums::kNamedIndex,
         QStringLiteral("SELECT A.rid, A.billTime, A.amount, A.currencyAmount, A.refundAmount, A.payAmount, "
                        "A.exchangerate, A.discount FROM bill_record AS A INDEXED BY %1 WHERE A.rid IN (3, 5) AND ")
             + BillMonthSums::namedSql(QStringLiteral("A"))},
        // The merchant's page names its index itself.
        {BillMerchantSums::kOutsideIndex,
         BillMerchantSums::outsideBillsSql()
             .replace(QStringLiteral("?1"), QStringLiteral("1"))
             .replace(QLatin1String(BillMerchantSums::kOutsideIndex), QStringLiteral("%1"))},
    };
    for (const auto &read : reads) {
        const QString plan
            = db().rawQuery(QStringLiteral("EXPLAIN QUERY PLAN ") + read.sql.arg(QLatin1String(read.index)))
                  .first()
                  .text(QStringLiteral("detail"));
        EXPECT_TRUE(plan.contains(QStringLiteral("COVERING INDEX %1").arg(QLatin1String(read.index))))
            << plan.toStdString();
    }
}

TEST_F(BillMonthSumsTest, AddingAndTakingAwayLeavesNoDriftBehind)
{
    // A thousand edits of amounts no binary fraction holds exactly.
    db().transaction([&] { insert(1, "1", "10", "2", "0.1", QString::number(localMs(2024, 3, 5))); });
    db().transaction([&] {
        for (int i = 0; i < 1000; ++i)
            db().execute(QStringLiteral("UPDATE bill_record SET amount = ? WHERE rid = 1"), {0.1 + 0.01 * (i % 7)});
        db().execute(QStringLiteral("UPDATE bill_record SET amount = 0.3 WHERE rid = 1"));
    });
    const SqlRow row = db().rawQuery(QStringLiteral("SELECT payCents, payRest FROM bill_month_sum")).first();
    EXPECT_EQ(row.integer(QStringLiteral("payCents")), -30);
    EXPECT_NEAR(row.real(QStringLiteral("payRest")), 0, 1e-12);
}

TEST_F(BillMonthSumsTest, AReopenRebuildsSumsOfAnotherZoneOrWithoutTheirTriggers)
{
    db().transaction([&] { seed(); });
    const QList<SumRow> right = sumRows(db());
    const QString path = db().path();
    struct Damage
    {
        const char *what;
        const char *sql;
    };
    for (const Damage &damage :
         {Damage {"months of another zone", "UPDATE bill_month_sum_zone SET zone = 'elsewhere'"},
          Damage {"a trigger dropped", "DROP TRIGGER bill_month_sum_update_new"},
          Damage {"the table dropped", "DROP TABLE bill_month_sum"},
          Damage {"a batch's pause committed, with a bill the sums never got",
                  "INSERT INTO bill_month_sum_pause (paused) VALUES (1); INSERT INTO bill_record (bid, tid, income, "
                  "amount, billTime) VALUES (1, 10, 2, 3.5, 1709640000000)"}}) {
        SCOPED_TRACE(damage.what);
        {
            std::unique_ptr<AppDatabase> opened = AppDatabase::open(path, appMigrations(), nullptr);
            SqlConnection &connection = opened->database();
            if (QByteArray(damage.what) != "the table dropped")
                connection.execute(QStringLiteral("UPDATE bill_month_sum SET bills = bills + 5"));
            for (const QString &statement : QString::fromLatin1(damage.sql).split(u';'))
                connection.execute(statement);
            if (QByteArray(damage.what) == "a trigger dropped")
                connection.execute(QStringLiteral("UPDATE bill_record SET amount = amount + 1 WHERE rid = 1"));
        }
        std::unique_ptr<AppDatabase> reopened = AppDatabase::open(path, appMigrations(), nullptr);
        expectSumsAsIfFilledAfresh(reopened->database());
        if (QByteArray(damage.what) == "a trigger dropped")
            reopened->database().execute(QStringLiteral("UPDATE bill_record SET amount = amount - 1 WHERE rid = 1"));
        expectSumsAsIfFilledAfresh(reopened->database());
        EXPECT_EQ(countOf(reopened->database(), QStringLiteral("SELECT count(*) FROM bill_month_sum_pause")), 0);
        if (QByteArray(damage.what).startsWith("a batch's pause"))
            reopened->database().execute(QStringLiteral("DELETE FROM bill_record WHERE rid > 17"));
        else
            EXPECT_EQ(sumRows(reopened->database()).size(), right.size());
    }
}

// The insert trigger of the builds before batches could pause it counted
// every bill as the pausable one does: an open swaps it for the new one and
// keeps the sums, as a fill at 1,000,000 bills would cost seconds. Any
// other insert trigger may have missed bills, and the sums are filled again.
TEST_F(BillMonthSumsTest, AnEarlierInsertTriggerIsSwappedWithoutAFill)
{
    db().transaction([&] { seed(); });
    const QString path = db().path();
    const QString trigger
        = QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = 'bill_month_sum_insert'");
    const QString pausable = db().rawQuery(trigger).first().text(QStringLiteral("sql"));
    const QString pause = QStringLiteral("NOT EXISTS (SELECT 1 FROM `bill_month_sum_pause`) AND ");
    ASSERT_TRUE(pausable.contains(pause)) << pausable.toStdString();
    const QString earlier = QString(pausable).remove(pause);
    const QString other = QString(earlier).replace(QStringLiteral("ON `bill_record` WHEN "),
                                                   QStringLiteral("ON `bill_record` WHEN NEW.bid != 9 AND "));
    struct Case
    {
        const char *what;
        QString trigger;
        bool filledAgain;
    };
    for (const Case &earlierFile : {Case {"the earlier insert trigger", earlier, false},
                                    Case {"an insert trigger of another definition", other, true}}) {
        SCOPED_TRACE(earlierFile.what);
        const qint64 rows = countOf(db(), QStringLiteral("SELECT count(*) FROM bill_month_sum"));
        {
            std::unique_ptr<AppDatabase> opened = AppDatabase::open(path, appMigrations(), nullptr);
            SqlConnection &connection = opened->database();
            connection.transaction([&] {
                connection.execute(QStringLiteral("DROP TRIGGER bill_month_sum_insert"));
                connection.execute(QStringLiteral("DROP TABLE bill_month_sum_pause"));
                connection.execute(earlierFile.trigger);
                // A mark no fill would leave.
                connection.execute(QStringLiteral("UPDATE bill_month_sum SET bills = bills + 1000"));
            });
        }
        std::unique_ptr<AppDatabase> reopened = AppDatabase::open(path, appMigrations(), nullptr);
        SqlConnection &connection = reopened->database();
        EXPECT_EQ(connection.rawQuery(trigger).first().text(QStringLiteral("sql")), pausable);
        EXPECT_EQ(countOf(connection, QStringLiteral("SELECT count(*) FROM bill_month_sum WHERE bills >= 1000")),
                  earlierFile.filledAgain ? 0 : rows);
        connection.transaction([&] { BillMonthSums::rebuild(connection); });
        // The swapped trigger pauses for a batch and counts a lone bill.
        QList<BillBean> batch;
        for (int i = 0; i < 40; ++i)
            batch.append(batchBill(1, 10, 2, 1.25 * i, QDateTime(QDate(2024, 3 + i % 2, 5), QTime(12, 0))));
        reopened->dao<BillDao>().insertRecords(batch);
        reopened->dao<BillDao>().insertRecord(batch.first());
        expectSumsAsIfFilledAfresh(connection);
        connection.execute(QStringLiteral("DELETE FROM bill_record WHERE rid > 17"));
    }
}

// A batch's bills reach the sums in grouped statements after them, with
// the per-bill trigger paused: the same rows, counts, cents and write counts
// as a trigger run a bill, for every shape of bill a batch may hold.
TEST_F(BillMonthSumsTest, ABatchAddsWhatThePerBillTriggerAdds)
{
    const auto at = [](int y, int m, int d, QTime t = QTime(12, 0)) {
        return std::optional<QDateTime>(QDateTime(QDate(y, m, d), t));
    };
    struct Shape
    {
        const char *what;
        QList<BillBean> bills;
    };
    QList<Shape> shapes;
    {
        QList<BillBean> bills;
        for (int i = 0; i < 1300; ++i)
            bills.append(batchBill(1 + i % 3, i % 7 == 0 ? std::nullopt : std::optional<qint64>(10 + i % 4), 1 + i % 3,
                                   0.01 * (i * 37 % 1000) - 2.5,
                                   at(2023 + i % 2, 1 + i % 12, 1 + i % 28, QTime(i % 24, i % 60))));
        shapes.append({"months, books, types and kinds over three statements", bills});
    }
    {
        QList<BillBean> bills;
        for (int i = 0; i < 11; ++i) {
            // The last millisecond of a month and the first of the next.
            bills.append(batchBill(1, 10, 2, 0.1 * i,
                                   at(2024, 1 + i, QDate(2024, 1 + i, 1).daysInMonth(), QTime(23, 59, 59, 999))));
            bills.append(batchBill(1, 10, 2, 0.2 * i, QDate(2024, 2 + i, 1).startOfDay()));
        }
        // A refund (counted as its own income), a refunded bill, combined
        // parts and a combined refund: only the refunds are in the sums.
        BillBean refund = batchBill(1, 506, 1, 5, at(2024, 3, 5));
        refund.extend2 = QStringLiteral("15");
        BillBean refunded = batchBill(1, 10, 2, 20, at(2024, 3, 5));
        refunded.extend2 = QStringLiteral("16");
        BillBean part = batchBill(1, 10, 2, 3, at(2024, 3, 5));
        part.combine = QStringLiteral("17");
        BillBean combinedRefund = batchBill(1, 507, 1, 2, at(2024, 3, 5));
        combinedRefund.combine = QStringLiteral("1,2");
        for (int i = 0; i < 5; ++i)
            bills << refund << refunded << part << combinedRefund;
        shapes.append({"a month's edges, refunds and combined parts", bills});
    }
    {
        QList<BillBean> bills;
        for (int i = 0; i < 10; ++i) {
            bills.append(batchBill(1, 10, 2, 4, std::nullopt));
            bills.append(batchBill(1, 10, 2, 4, at(1965, 5, 5)));
            bills.append(batchBill(1, 10, 2, 4, at(2040, 1, 1)));
            bills.append(batchBill(2, 20, 1, 7.77, at(2024, 6, 6)));
        }
        shapes.append({"bills without a time or outside 1970 to 2037", bills});
    }
    {
        QList<BillBean> bills;
        for (int i = 0; i < 10; ++i) {
            bills.append(batchBill(1, 10, 2, 1e300, at(2024, 3, 5)));
            BillBean rate = batchBill(1, 10, 2, 12, at(2024, 3, 5));
            rate.exchangerate = 1e20;
            BillBean uncounted = batchBill(1, 10, 2, 9, at(2024, 3, 5));
            uncounted.noStatistics = true;
            bills << rate << uncounted << batchBill(1, 10, 2, -0.005, at(2024, 3, 5));
        }
        shapes.append({"amounts that cannot be counted and bills not counted", bills});
    }
    {
        QList<BillBean> bills;
        for (int i = 0; i < 40; ++i)
            bills.append(batchBill(3, 11, 2, 0.3 * i, at(2024, 7 + i / 28, 1 + i % 28)));
        bills[0].rid = 5000;
        bills[12].rid = 4000;
        shapes.append({"bills that bring their own ids", bills});
    }
    shapes.append({"a batch too small to pause",
                   {batchBill(1, 10, 2, 1.5, at(2024, 3, 9)), batchBill(2, 10, 1, 2.5, at(2024, 4, 9))}});

    db().transaction([&] { seed(); });
    // Which batches held the pause, and so went the grouped way: all but
    // the two-bill one.
    db().execute(QStringLiteral("CREATE TEMP TABLE pauses (n INTEGER)"));
    db().execute(QStringLiteral("CREATE TEMP TRIGGER counted AFTER INSERT ON bill_month_sum_pause BEGIN INSERT INTO "
                                "pauses VALUES (1); END"));
    BillDao &dao = database().dao<BillDao>();
    struct TakenBack
    {
    };
    for (const Shape &shape : std::as_const(shapes)) {
        SCOPED_TRACE(shape.what);
        QList<SumRow> batched;
        QStringList batchedStamps;
        try {
            db().transaction([&] {
                EXPECT_EQ(dao.insertRecords(shape.bills).size(), shape.bills.size());
                EXPECT_EQ(countOf(db(), QStringLiteral("SELECT count(*) FROM pauses")), shape.bills.size() > 2 ? 1 : 0);
                batched = sumRows(db());
                batchedStamps = stampRows(db());
                throw TakenBack {};
            });
        } catch (const TakenBack &) {
        }
        // The same bills one statement each, through the trigger.
        db().transaction([&] {
            for (const BillBean &bill : shape.bills)
                dao.insertRecord(bill);
        });
        expectSameSums(batched, sumRows(db()));
        EXPECT_EQ(batchedStamps, stampRows(db()));
        expectSumsAsIfFilledAfresh(db());
    }
}

// The account and loan totals' rows, as text.
QStringList accountSumRows(SqlConnection &db)
{
    QStringList rows;
    for (const SqlRow &row : db.rawQuery(QStringLiteral(
             "SELECT 'a' || cid || ':' || bills || ':' || cents || ':' || printf('%.9f', rest) FROM bill_account_sum "
             "UNION ALL SELECT 'l' || lid || ':' || bills || ':' || inCents || ':' || outCents FROM bill_loan_sum "
             "ORDER BY 1")))
        rows.append(*row.at(0).text());
    return rows;
}

// A category move hands the sums of the moved bills from row to row in
// grouped statements, its statement run without the triggers: the rows,
// cents and write counts the triggers give a bill at a time, equal to a
// fresh fill, and the account totals as a rebuild of them has them. A move
// into or out of a refund type or one an account counts by goes through the
// triggers. Afterwards the triggers are on again.
TEST_F(BillMonthSumsTest, ATypeMoveMovesTheSumsAsTheTriggersDo)
{
    db().transaction([&] {
        seed();
        // More months, books and kinds of the types moved, and bills that
        // an account counts only under type 498.
        for (int i = 0; i < 60; ++i)
            insert(100 + i, QString::number(1 + i % 3), i % 2 ? "10" : "40", QString::number(1 + i % 2),
                   QString::number(0.37 * i - 3.3, 'f', 3),
                   QString::number(localMs(2023 + i % 2, 1 + i % 12, 1 + i % 28, QTime(i % 24, 30))),
                   QStringLiteral(", cid"), QStringLiteral(", %1").arg(1 + i % 4));
        for (int i = 0; i < 5; ++i)
            insert(200 + i, "1", "497", "5", QString::number(10 + i), QString::number(localMs(2024, 5, 1 + i)),
                   QStringLiteral(", cid"), QStringLiteral(", 2"));
    });
    const QString ofTen = QStringLiteral("SELECT count(*) FROM bill_record WHERE tid = 10");
    const qint64 billsOfTen = countOf(db(), ofTen);
    struct Move
    {
        const char *what;
        QList<qint64> tids;
        qint64 target;
    };
    const Move moves[] = {
        {"one type onto another with bills", {10}, 20},
        {"two types onto a new one", {10, 40}, 60},
        {"the target among the moved", {10, 20, 40}, 20},
        {"none of the types has bills", {70, 71}, 10},
        {"into the type an account counts", {497}, 498},
        {"out of it", {498, 10}, 497},
        {"into a refund type", {10}, 506},
        {"out of a refund type", {506}, 10},
    };
    struct TakenBack
    {
    };
    for (const Move &move : moves) {
        SCOPED_TRACE(move.what);
        QStringList tids;
        for (const qint64 tid : move.tids)
            tids.append(QString::number(tid));
        const QString ofMoved
            = QStringLiteral("SELECT count(*) FROM bill_record WHERE tid IN (%1)").arg(tids.join(u','));
        const qint64 billsMoved = countOf(db(), ofMoved);
        QList<SumRow> moved;
        QStringList movedStamps;
        QStringList movedAccounts;
        try {
            db().transaction([&] {
                EXPECT_EQ(BillMonthSums::moveToType(db(), move.tids, move.target), billsMoved);
                moved = sumRows(db());
                movedStamps = stampRows(db());
                movedAccounts = accountSumRows(db());
                throw TakenBack {};
            });
        } catch (const TakenBack &) {
        }
        try {
            db().transaction([&] {
                // The same move one bill at a time through the triggers.
                db().execute(QStringLiteral("UPDATE bill_record SET tid = ?1 WHERE tid IN (%1)").arg(tids.join(u',')),
                             {move.target});
                expectSameSums(moved, sumRows(db()));
                EXPECT_EQ(movedStamps, stampRows(db()));
                EXPECT_EQ(movedAccounts, accountSumRows(db()));
                expectSumsAsIfFilledAfresh(db());
                BillAccountSums::rebuild(db());
                EXPECT_EQ(movedAccounts, accountSumRows(db()));
                throw TakenBack {};
            });
        } catch (const TakenBack &) {
        }
    }
    // The moves left the file as it was.
    expectSumsAsIfFilledAfresh(db());
    EXPECT_EQ(countOf(db(), ofTen), billsOfTen);

    // A move whose statement fails takes back the sums it moved, and the
    // file's triggers count the next write again. (A trigger of the
    // connection's own fires without those of the file.)
    db().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_moves BEFORE UPDATE OF tid ON main.bill_record BEGIN "
                                "SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(BillMonthSums::moveToType(db(), {10}, 20), SqlError);
    db().execute(QStringLiteral("DROP TRIGGER refuse_moves"));
    EXPECT_EQ(countOf(db(), ofTen), billsOfTen);
    expectSumsAsIfFilledAfresh(db());
    db().execute(QStringLiteral("UPDATE bill_record SET tid = 20 WHERE rid = 1"));
    expectSumsAsIfFilledAfresh(db());
}

// A batch that fails anywhere, or whose caller's transaction does, takes
// back its bills, their sums and the pause together; a caller that goes on
// after a failed batch writes through the trigger again.
TEST_F(BillMonthSumsTest, AFailedBatchLeavesNeitherItsBillsNorTheirSumsNorThePause)
{
    db().transaction([&] { seed(); });
    BillDao &dao = database().dao<BillDao>();
    QList<BillBean> batch;
    for (int i = 0; i < 1300; ++i)
        batch.append(batchBill(1, 10, 2, 1.0 + i, QDateTime(QDate(2024, 1 + i % 12, 3), QTime(8, 0))));
    QList<BillBean> taken = batch;
    taken[1250].rid = 3; // in the batch's third statement
    const auto failsToInsert = [&](const QList<BillBean> &bills) { EXPECT_ANY_THROW(dao.insertRecords(bills)); };
    struct Case
    {
        const char *what;
        std::function<void()> run;
        qint64 billsAdded;
    };
    const QList<Case> cases {
        {"a bill's id already taken", [&] { failsToInsert(taken); }, 0},
        {"the sums refusing the batch",
         [&] {
             db().execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON bill_month_sum BEGIN SELECT "
                                         "RAISE(ABORT, 'refused'); END"));
             failsToInsert(batch);
             db().execute(QStringLiteral("DROP TRIGGER temp.refuse"));
         },
         0},
        {"the caller's transaction failing after the batch",
         [&] {
             EXPECT_ANY_THROW(db().transaction([&] {
                 dao.insertRecords(batch);
                 throw std::runtime_error("a later step failed");
             }));
         },
         0},
        {"a caller that goes on after a failed batch and commits",
         [&] {
             db().transaction([&] {
                 failsToInsert(taken);
                 dao.insertRecord(batch.first());
             });
         },
         1},
    };
    for (const Case &failing : cases) {
        SCOPED_TRACE(failing.what);
        const qint64 bills = countOf(db(), QStringLiteral("SELECT count(*) FROM bill_record"));
        const QStringList stamps = stampRows(db());
        failing.run();
        EXPECT_EQ(countOf(db(), QStringLiteral("SELECT count(*) FROM bill_record")), bills + failing.billsAdded);
        EXPECT_EQ(countOf(db(), QStringLiteral("SELECT count(*) FROM bill_month_sum_pause")), 0);
        if (failing.billsAdded == 0)
            EXPECT_EQ(stampRows(db()), stamps);
        expectSumsAsIfFilledAfresh(db());
    }
}

TEST_F(BillMonthSumsTest, AnOpenWithEverythingInPlaceDoesNotFillTheSumsAgain)
{
    db().transaction([&] { seed(); });
    // A mark no fill would leave: a refill at every start would cost a
    // pass over every bill.
    db().execute(QStringLiteral("UPDATE bill_month_sum SET bills = bills + 1000"));
    const QList<SumRow> marked = sumRows(db());
    std::unique_ptr<AppDatabase> reopened = AppDatabase::open(db().path(), appMigrations(), nullptr);
    const QList<SumRow> after = sumRows(reopened->database());
    ASSERT_EQ(after.size(), marked.size());
    for (qsizetype i = 0; i < after.size(); ++i)
        EXPECT_EQ(after.at(i).key, marked.at(i).key);
}

TEST_F(BillMonthSumsTest, TheRepairRebuildsTheSums)
{
    db().transaction([&] { seed(); });
    const QList<SumRow> right = sumRows(db());
    db().execute(QStringLiteral("UPDATE bill_month_sum SET inCents = inCents + 100"));
    EXPECT_EQ(DBRepair::fixDatabase(db(), database().changeListener()), std::nullopt);
    const QList<SumRow> repaired = sumRows(db());
    ASSERT_EQ(repaired.size(), right.size());
    // The repair's own fixes (no bill without a book) move bill 5 to book 1.
    expectSumsAsIfFilledAfresh(db());
}

const char *const kBatchKillFolderVariable = "MONTH_SUMS_KILL_FOLDER";
constexpr int kBatchKillRounds = 6;
// How long a child may take to begin writing; only a broken child uses it up.
constexpr int kBatchWriterPatienceMs = 120000;

QString batchKillFile(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("sums.db"));
}

// Run by the child process only: writes batches of bills over every month
// until it is killed.
TEST(BillMonthSumsKillChild, WritesBatchesUntilKilled)
{
    const QString folder = qEnvironmentVariable(kBatchKillFolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only inside the kill test";
    std::unique_ptr<AppDatabase> opened = AppDatabase::open(batchKillFile(folder), appMigrations(), nullptr);
    BillDao &dao = opened->dao<BillDao>();
    for (int round = 0;; ++round) {
        QList<BillBean> batch;
        for (int i = 0; i < 300; ++i)
            batch.append(batchBill(1 + i % 3, 10 + i % 5, 1 + i % 2, 0.37 * i,
                                   QDateTime(QDate(2024, 1 + (round + i) % 12, 10), QTime(9, 0))));
        dao.insertRecords(batch);
        if (round == 0) {
            std::fputs("WRITING\n", stdout);
            std::fflush(stdout);
        }
    }
}

// A kill at any moment of a batch leaves no pause committed (it lives and
// dies with the batch's transaction): the file as the killed process left
// it, before any open could mend it, holds the sums and the write counts of
// exactly the bills it committed.
TEST(BillMonthSumsKill, AKilledBatchLeavesNoPauseAndTheSumsOfItsCommittedBills)
{
    const QString folder = QDir::home().filePath(QStringLiteral("month-sums-kill"));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(folder));
    AppDatabase::open(batchKillFile(folder), appMigrations(), nullptr).reset();
    std::mt19937 random(20261220);
    std::uniform_int_distribution<int> delayMs(0, 150);
    qint64 billsBefore = 0;
    for (int round = 0; round < kBatchKillRounds; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        QByteArray output;
        ASSERT_TRUE(startTestChild(child, QStringLiteral("BillMonthSumsKillChild.*"),
                                   {{QString::fromLatin1(kBatchKillFolderVariable), folder}}, "WRITING",
                                   kBatchWriterPatienceMs, output))
            << output.toStdString();
        QThread::msleep(delayMs(random));
        child.kill(); // SIGKILL
        child.waitForFinished(kBatchWriterPatienceMs);

        SqlConnection left(batchKillFile(folder));
        EXPECT_EQ(countOf(left, QStringLiteral("SELECT count(*) FROM bill_month_sum_pause")), 0);
        const qint64 bills = countOf(left, QStringLiteral("SELECT count(*) FROM bill_record"));
        EXPECT_GT(bills, billsBefore) << "the child committed no batch this round";
        billsBefore = bills;
        // Every bill of these batches is in the sums: one write a bill.
        EXPECT_EQ(countOf(left, QStringLiteral("SELECT sum(writes) FROM bill_month_sum_stamp")), bills);
        expectSumsAsIfFilledAfresh(left);
        if (HasFailure())
            break;
    }
    QDir(folder).removeRecursively();
}

TEST(BillMonthSumsMigration, AnUpgradeFillsTheSumsFromEveryBill)
{
    const QString path = QDir::home().filePath(QStringLiteral("sums-fixture.db"));
    removeDatabaseFile(path);
    {
        SqlConnection db(path);
        MigrationFixture::createSchema(db, 51);
        db.transaction([&] {
            for (int i = 1; i <= 300; ++i)
                db.execute(QStringLiteral("INSERT INTO bill_record (rid, bid, tid, income, amount, billTime) VALUES "
                                          "(?, ?, ?, ?, ?, ?)"),
                           {i, 1 + i % 3, 10 + i % 4, 1 + i % 3, 0.37 * i, localMs(2023 + i % 2, 1 + i % 12, 28)});
        });
    }
    std::unique_ptr<AppDatabase> opened = AppDatabase::open(path, appMigrations(), nullptr);
    SqlConnection &db = opened->database();
    EXPECT_EQ(db.userVersion(), kSchemaVersion);
    EXPECT_EQ(
        db.rawQuery(QStringLiteral("SELECT sum(bills) AS n FROM bill_month_sum")).first().integer(QStringLiteral("n")),
        300);
    expectSumsAsIfFilledAfresh(db);
}

} // namespace
