// The bills' month sums kept by triggers against the same sums worked out
// afresh from every bill, after each kind of write any writer makes, and
// their making on an upgrade, a reopen that finds them wrong and a repair.
#include "support/migration_fixture.h"
#include "support/test_database.h"

#include "core/db/app_database.h"
#include "core/db/bill_month_sums.h"
#include "core/db/db.h"
#include "core/db/db_repair.h"
#include "core/db/migrations.h"
#include "core/db/sql_connection.h"

#include <QDateTime>
#include <QDir>

#include <gtest/gtest.h>

#include <cmath>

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
    for (const Damage &damage : {Damage {"months of another zone", "UPDATE bill_month_sum_zone SET zone = 'elsewhere'"},
                                 Damage {"a trigger dropped", "DROP TRIGGER bill_month_sum_update_new"},
                                 Damage {"the table dropped", "DROP TABLE bill_month_sum"}}) {
        SCOPED_TRACE(damage.what);
        {
            std::unique_ptr<AppDatabase> opened = AppDatabase::open(path, appMigrations(), nullptr);
            SqlConnection &connection = opened->database();
            if (QByteArray(damage.what) != "the table dropped")
                connection.execute(QStringLiteral("UPDATE bill_month_sum SET bills = bills + 5"));
            connection.execute(QString::fromLatin1(damage.sql));
            if (QByteArray(damage.what) == "a trigger dropped")
                connection.execute(QStringLiteral("UPDATE bill_record SET amount = amount + 1 WHERE rid = 1"));
        }
        std::unique_ptr<AppDatabase> reopened = AppDatabase::open(path, appMigrations(), nullptr);
        expectSumsAsIfFilledAfresh(reopened->database());
        if (QByteArray(damage.what) == "a trigger dropped")
            reopened->database().execute(QStringLiteral("UPDATE bill_record SET amount = amount - 1 WHERE rid = 1"));
        expectSumsAsIfFilledAfresh(reopened->database());
        EXPECT_EQ(sumRows(reopened->database()).size(), right.size());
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
    EXPECT_EQ(db.userVersion(), 52);
    EXPECT_EQ(
        db.rawQuery(QStringLiteral("SELECT sum(bills) AS n FROM bill_month_sum")).first().integer(QStringLiteral("n")),
        300);
    expectSumsAsIfFilledAfresh(db);
}

} // namespace
