// Upgrade steps from version 28 to 34: shared-book columns, settled loans and
// the system bill types 495 to 499.
#include "common/translation_service.h"
#include "core/db/migrations.h"
#include "core/db/migrations/migration_support.h"
#include "core/db/sql_connection.h"

#include <QHash>

#include <cmath>

using namespace MigrationSupport;

namespace {

// Templates stored before this step take the default in the last argument, so they read 0 in the
// new column and not NULL.
void migrate28to29(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration28to29"), [&] {
        addColumn(db, QStringLiteral("template_bill"), QStringLiteral("immediately"), QStringLiteral("INTEGER"),
                  QStringLiteral("0"));
    });
}

// Every book loses its bookType here, whatever it held. The added columns are given no default, so
// rows that exist already hold NULL in all of them and code that reads them has to accept that.
void migrate29to30(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration29to30"), [&] {
        PendingBatch batch(db);
        batch.execute(QStringLiteral("UPDATE bill_book SET bookType=NULL"));
        // Table, column and SQL type of each addition, applied in this order. The texts are plain
        // ASCII, so the Latin-1 conversion in the loop carries them over unchanged.
        const struct
        {
            const char *table;
            const char *column;
            const char *type;
        } columns[] = {
            {"bill_book", "sBid", "TEXT"},
            {"bill_book", "ownerUser", "INTEGER"},
            {"bill_book", "modifiedBy", "INTEGER"},
            {"bill_book", "modifyTime", "INTEGER"},
            {"bill_book", "sMids", "TEXT"},
            {"bill_book", "syncTime", "INTEGER"},
            {"bill_record", "sBid", "TEXT"},
            {"bill_record", "sRid", "TEXT"},
            {"bill_record", "unsync", "INTEGER"},
            {"bill_record", "creator", "INTEGER"},
            {"bill_record", "updator", "INTEGER"},
            {"bill_type", "sBid", "TEXT"},
            {"bill_type", "sTid", "TEXT"},
            {"bill_type", "spTid", "TEXT"},
            {"member", "sBid", "TEXT"},
            {"member", "sMid", "TEXT"},
            {"member", "userId", "INTEGER"},
            {"member", "sName", "TEXT"},
            {"member", "sImage", "TEXT"},
        };
        for (const auto &column : columns)
            batch.addColumn(QString::fromLatin1(column.table), QString::fromLatin1(column.column),
                            QString::fromLatin1(column.type));
        batch.commit();
    });
}

// Later steps depend on the combine column made here and tell three forms of it apart: NULL, a
// single value, and a list with commas.
void migrate30to31(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration30to31"), [&] {
        PendingBatch batch(db);
        batch.addColumn(QStringLiteral("bill_record"), QStringLiteral("payer"), QStringLiteral("TEXT"));
        batch.addColumn(QStringLiteral("bill_record"), QStringLiteral("combine"), QStringLiteral("TEXT"));
        // OR REPLACE drops a type already stored under tid 499 and writes a whole new row, so
        // columns not named here fall back to their defaults. The name goes in untranslated;
        // migrate33to34 later sets the translated one and moves income from 1 to 5.
        batch.execute(QStringLiteral("INSERT OR REPLACE INTO bill_type (tid, name, icon, income, del) VALUES (499, ?, "
                                     "?, 1, 2)"),
                      {QStringLiteral("结算"), QStringLiteral("settle")});
        batch.commit();
    });
}

// Works out each loan's state anew from its bills: NULL while a balance remains, 1 once there is
// none. The last update clears refundAmount on bills with a positive refund, no extend2 and a
// combine that is NULL or holds a comma: with combine '12,15' the refund is cleared, with '12' it
// is kept.
void migrate31to32(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration31to32"), [&] {
        PendingBatch batch(db);
        batch.addColumn(QStringLiteral("cash"), QStringLiteral("bid"), QStringLiteral("INTEGER"));
        batch.addColumn(QStringLiteral("loan"), QStringLiteral("bid"), QStringLiteral("INTEGER"));
        batch.addColumn(QStringLiteral("loan"), QStringLiteral("sort"), QStringLiteral("INTEGER"));
        // Has to stand before the updates of state below: they overwrite the old value with NULL
        // or 1, and sort is where it lives on.
        batch.execute(QStringLiteral("update loan set sort=state"));
        // One pass over the bills gives every loan's remaining balance; a bill
        // names its loan by the loan id as text in extend3.
        QHash<QString, double> remainOf;
        // Types 501 and 502 add to the balance, 508 and 509 take from it, and payAmount counts
        // before amount when it is set. A 502 bill of 1000 without payAmount and a 508 bill of 400
        // with payAmount 390 leave 1000 - 390 = 610. TOTAL gives a real number even where SUM
        // would give NULL.
        for (const SqlRow &row : db.rawQuery(QStringLiteral(
                 "select extend3, TOTAL(case when tid in (502,501) then IFNULL(payAmount, amount) when tid in "
                 "(508,509) then -IFNULL(payAmount, amount) else 0 end) as remain from bill_record where extend3 IN "
                 "(SELECT CAST(lid AS TEXT) FROM loan) group by extend3")))
            remainOf.insert(row.text(QStringLiteral("extend3")), row.optReal(QStringLiteral("remain")).value_or(0.0));
        // Goes over the loans and not over the sums, so that a loan no bill names gets a state
        // too.
        for (const SqlRow &loan : db.rawQuery(QStringLiteral("SELECT lid FROM loan"))) {
            const SqlValue &lid = loan.value(QStringLiteral("lid"));
            // A loan without bills has no entry and counts as 0.0, which makes its state 1.
            const double left = remainOf.value(QString::number(loan.integer(QStringLiteral("lid"))), 0.0);
            // Sums of doubles seldom cancel exactly: 0.1 + 0.2 - 0.3 leaves about 5.5e-17, which
            // has to count as nothing left. The absolute value keeps an overpaid loan open as
            // well, so -5 gives NULL just as 610 does.
            if (std::abs(left) > 0.000001)
                batch.execute(QStringLiteral("UPDATE loan SET state=NULL WHERE lid=?"), {lid});
            else
                batch.execute(QStringLiteral("UPDATE loan SET state=1 WHERE lid=?"), {lid});
        }
        // The same rows the list of rids would name: nothing before it in the
        // batch touches these columns.
        if (!db.rawQuery(QStringLiteral("SELECT 1 FROM bill_record WHERE IFNULL(refundAmount, 0)>0 AND extend2 IS "
                                        "NULL AND (combine IS NULL OR combine LIKE '%,%') LIMIT 1"))
                 .isEmpty())
            batch.execute(QStringLiteral("UPDATE bill_record SET refundAmount=NULL WHERE IFNULL(refundAmount, 0)>0 "
                                         "AND extend2 IS NULL AND (combine IS NULL OR combine LIKE '%,%')"));
        batch.commit();
    });
}

void migrate32to33(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration32to33"),
                [&] { addColumn(db, QStringLiteral("cash"), QStringLiteral("def"), QStringLiteral("INTEGER")); });
}

// Brings in installments: the system types 495 to 498, the installment table and the insId by
// which a bill names its installment. migrate34to35 builds on all three.
void migrate33to34(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration33to34"), [&] {
        PendingBatch batch(db);
        // Type 499 is rewritten where it stands, so that a failure behind it
        // cannot leave the file without it.
        const QString settle = translate(QStringLiteral("结算"));
        // Changes nothing when type 499 is missing; the insert after it then makes the row. When
        // the type exists, the update sets its values, the insert is ignored, and columns such as
        // count and createTime keep what they held.
        batch.execute(QStringLiteral("UPDATE bill_type SET fatherTid=NULL, name=?, icon='settle', income=5, del=2 "
                                     "WHERE tid=499"),
                      {settle});
        batch.execute(QStringLiteral("INSERT OR IGNORE INTO bill_type (tid, fatherTid, name, icon, income, del, count, "
                                     "createTime, extend1, extend2) VALUES (499, null, ?, 'settle', 5, 2, null, NULL, "
                                     "NULL, NULL)"),
                      {settle});
        // The income given here is the type's own. Type 498 starts with 3, is set to 2 by
        // migrate45to46 and back to 3 by migrate46to47.
        const struct
        {
            qint64 tid;
            QString name;
            const char *icon;
            qint64 income;
        } types[] = {
            {495, QStringLiteral("分期"), "fenqi", 5},
            {496, QStringLiteral("房贷"), "zhufang", 2},
            {497, QStringLiteral("转账"), "refund", 3},
            {498, QStringLiteral("还款"), "jiechu", 3},
        };
        // A type already stored under one of these tids stays as it is, name included. The name is
        // translated once, now, and stored as plain text.
        for (const auto &type : types)
            batch.execute(QStringLiteral("INSERT OR IGNORE INTO bill_type (tid, fatherTid, name, icon, income, del, "
                                         "count, createTime, extend1, extend2) VALUES (?, null, ?, ?, ?, 2, null, "
                                         "NULL, NULL, NULL)"),
                          {type.tid, translate(type.name), QString::fromLatin1(type.icon), type.income});
        // Follows the inserts, so type 497 is there by the time bills point to it. Every bill with
        // income 3 is moved, whatever type it had.
        batch.execute(QStringLiteral("UPDATE bill_record SET tid=497 WHERE income=3"));
        batch.execute(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS `installment` (`insId` INTEGER PRIMARY KEY AUTOINCREMENT, `name` TEXT, `cid` "
            "INTEGER, `type` INTEGER NOT NULL, `date` INTEGER, `amount` REAL NOT NULL, `interest` REAL, `currency` "
            "TEXT, `periods` INTEGER NOT NULL, `paidAmount` REAL NOT NULL, `paidInterest` REAL NOT NULL, "
            "`lastExcuteDate` INTEGER, `rids` TEXT, `template` TEXT NOT NULL, `method` INTEGER NOT NULL, "
            "`remainMethod` INTEGER NOT NULL, `components` TEXT, `extra` TEXT, `reckon` INTEGER NOT NULL, `state` "
            "INTEGER NOT NULL, `sort` INTEGER NOT NULL)"));
        batch.addColumn(QStringLiteral("recycle_bill"), QStringLiteral("name"), QStringLiteral("TEXT"));
        // Bills made before this step belong to no installment and hold NULL here, so a search by
        // insId passes them over.
        batch.addColumn(QStringLiteral("bill_record"), QStringLiteral("insId"), QStringLiteral("INTEGER"));
        batch.commit();
    });
}

} // namespace

// Each step starts at the version the one before it ends at, so the chain has no gap; the last
// ends at 34, where migrationSteps34To50 takes over.
QList<Migration> migrationSteps28To33()
{
    return {
        {28, 29, &migrate28to29},
        {29, 30, &migrate29to30},
        {30, 31, &migrate30to31},
        {31, 32, &migrate31to32},
        {32, 33, &migrate32to33},
        {33, 34, &migrate33to34},
    };
}
