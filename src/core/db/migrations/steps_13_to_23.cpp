// Upgrade steps from version 13 to 24: system types, accounts moved between
// columns, foreign-currency columns and the first refund amounts.
#include "core/db/migrations.h"
#include "core/db/migrations/migration_support.h"
#include "core/db/sql_connection.h"

using namespace MigrationSupport;

namespace {

void migrate13to14(SqlConnection &db)
{
    // One scope holds the whole step, so the order decides what survives an error: the columns
    // come first, then the data changes, then the two tables.
    loggedScope(db, QStringLiteral("migration13to14"), [&] {
        addColumn(db, QStringLiteral("cash"), QStringLiteral("excludeBudget"), QStringLiteral("INTEGER"));
        addColumn(db, QStringLiteral("member"), QStringLiteral("sort"), QStringLiteral("INTEGER"));
        addColumn(db, QStringLiteral("tag"), QStringLiteral("sort"), QStringLiteral("INTEGER"));
        addColumn(db, QStringLiteral("bill_record"), QStringLiteral("noStatistics"), QStringLiteral("INTEGER"));
        // Both ends are included, so 18 ids from 495 to 512 are covered; ids without a row are
        // simply not touched.
        run(db, QStringLiteral("UPDATE bill_type SET del=2 WHERE tid >= 495 and tid <= 512"));
        run(db, QStringLiteral("UPDATE bill_record SET bid=1 WHERE bid=0"));
        // SQLite works out both right-hand sides from the old row, so cid gets the former toCid
        // before that is cleared: cid 3 and toCid 7 become cid 7 and toCid NULL. Rows without a
        // toCid keep their cid.
        run(db,
            QStringLiteral("update bill_record set cid = toCid, toCid = null where (income = 2 or income=1) and "
                           "toCid is not null"));
        run(db, currentCreateStatement(QStringLiteral("target_day")));
        run(db, currentCreateStatement(QStringLiteral("saving_bank")));
    });
}

void migrate14to15(SqlConnection &db)
{
    // Both fields must be NULL; a bill that lacks only its type or only its amount is kept.
    loggedScope(db, QStringLiteral("migration14to15"),
                [&] { run(db, QStringLiteral("DELETE FROM bill_record WHERE tid is null and amount is null")); });
}

void migrate15to16(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration15to16"),
                [&] { addColumn(db, QStringLiteral("member"), QStringLiteral("def"), QStringLiteral("INTEGER")); });
}

void migrate16to17(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration16to17"),
                [&] { addColumn(db, QStringLiteral("cash"), QStringLiteral("remark"), QStringLiteral("TEXT")); });
}

void migrate17to18(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration17to18"), [&] {
        const QString bill = QStringLiteral("bill_record");
        addColumn(db, bill, QStringLiteral("discount"), QStringLiteral("REAL"));
        addColumn(db, bill, QStringLiteral("baseCode"), QStringLiteral("TEXT"));
        addColumn(db, bill, QStringLiteral("currencyCode"), QStringLiteral("TEXT"));
        addColumn(db, bill, QStringLiteral("currencyAmount"), QStringLiteral("REAL"));
        addColumn(db, bill, QStringLiteral("exchangerate"), QStringLiteral("REAL"));
        addColumn(db, bill, QStringLiteral("payCode"), QStringLiteral("TEXT"));
        addColumn(db, bill, QStringLiteral("payAmount"), QStringLiteral("REAL"));
        addColumn(db, bill, QStringLiteral("refundAmount"), QStringLiteral("REAL"));
        addColumn(db, QStringLiteral("cash"), QStringLiteral("currency"), QStringLiteral("TEXT"));
        // The default makes existing tags read 0 here, while the other columns added in this step
        // read NULL on old rows.
        addColumn(db, QStringLiteral("tag"), QStringLiteral("father"), QStringLiteral("INTEGER"), QStringLiteral("0"));
        // The pattern needs the colon right after http, so https addresses are left alone. replace
        // changes every ".png" in the text, not just the ending.
        run(db,
            QStringLiteral("UPDATE `bill_type` SET `icon` = replace (`icon`,'.png','.webp') WHERE `icon` LIKE "
                           "'http:%'"));
        // In replace the underscore is a plain character, not a wildcard as in LIKE. With the next
        // update, 'assets_icons/a.png' becomes 'assets/a.webp'. A second run finds nothing left to
        // replace, so the step to version 25 can repeat both.
        run(db,
            QStringLiteral("UPDATE `saving_bank` SET `image` = replace (`image`,'_icons','') WHERE `image` "
                           "LIKE 'assets%'"));
        run(db,
            QStringLiteral("UPDATE `saving_bank` SET `image` = replace (`image`,'.png','.webp') WHERE `image` "
                           "LIKE 'assets%'"));
    });
}

void migrate19to20(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration19to20"), [&] {
        run(db, QStringLiteral("UPDATE bill_type SET income=1 WHERE tid=510"));
        run(db, QStringLiteral("UPDATE bill_type SET income=2 WHERE tid=511"));
        // Has to come before the refund updates: rows turned into income 3 here no longer match
        // their income=2 condition.
        run(db,
            QStringLiteral("update bill_record set income=3 where cid is not null and toCid is not null and "
                           "income=2"));
        // An extend2 that equals no rid, such as the list '12,15', makes the subquery empty and
        // sets refundAmount to NULL. The step to version 23 works such lists out piece by piece.
        run(db,
            QStringLiteral("UPDATE bill_record SET refundAmount=(SELECT B.amount FROM bill_record AS B WHERE "
                           "bill_record.extend2=B.rid) WHERE income=2 AND extend2 IS NOT NULL"));
        // Takes the smaller of the two amounts: 80 against a linked 50 gives 50, and 30 against 50
        // gives 30. Lists with a comma are left out.
        run(db,
            QStringLiteral("UPDATE bill_record SET refundAmount=(select case when bill_record.amount > B.amount "
                           "then B.amount else bill_record.amount end from bill_record as B where "
                           "rid=bill_record.extend2) WHERE income=1 AND extend2 IS NOT NULL AND extend2 not like "
                           "'%,%'"));
        // The update above makes income 3 only of rows with both accounts, so this removes just
        // those that already had income 3 and lack one.
        run(db, QStringLiteral("delete from bill_record where income = 3 and (cid is null or toCid is null)"));
    });
}

// Changes nothing, but its entry in the list still carries a file from version 20 to 21.
void migrate20to21(SqlConnection &) { }

void migrate21to22(SqlConnection &db)
{
    // Kept in a scope of its own so that a failure here does not stop the delete below.
    silentScope(db,
                [&] { addColumn(db, QStringLiteral("bill_book"), QStringLiteral("del"), QStringLiteral("INTEGER")); });
    loggedScope(db, QStringLiteral("migration21to22"), [&] {
        run(db, QStringLiteral("delete from bill_record where income = 3 and (cid is null or toCid is null)"));
    });
}

void migrate22to23(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration22to23"), [&] {
        run(db,
            QStringLiteral("INSERT INTO bill_type (tid, fatherTid, name, icon, income, del, count, createTime, "
                           "extend1, extend2) VALUES (512, 0, '借款', 'lijin', 2, 2, NULL, NULL, NULL, NULL)"));
        // Puts types 502 and 503 under the type inserted just above; if that insert fails, this
        // and the refund amounts below are skipped.
        run(db, QStringLiteral("UPDATE bill_type SET fatherTid=512 WHERE tid in (502, 503)"));
        // The rows are read into a list before the loop starts, so the updates inside it do not
        // disturb the reading.
        const QList<SqlRow> bills = db.rawQuery(
            QStringLiteral("SELECT rid, amount, extend2 FROM bill_record WHERE income=2 AND extend2 IS NOT NULL AND "
                           "trim(extend2) != ''"));
        for (const SqlRow &bill : bills) {
            const double amount = bill.optReal(QStringLiteral("amount")).value_or(0.0);
            double sum = 0.0;
            // Only whole-number pieces name bills; anything else is passed over.
            for (qint64 refundRid : integerPieces(bill.text(QStringLiteral("extend2")))) {
                const QList<SqlRow> refund
                    = db.rawQuery(QStringLiteral("select amount from bill_record where rid=?"), {refundRid});
                // A linked bill that is gone takes no share, so the full remainder stays for the
                // next one.
                if (refund.isEmpty())
                    continue;
                double share = refund.first().optReal(QStringLiteral("amount")).value_or(0.0);
                // Caps each share at what is left of the bill. For an amount of 100 with linked
                // bills of 60 and 50, the first gets 60, the second 40, and any further one 0.
                if (amount - sum < share)
                    share = amount - sum;
                run(db, QStringLiteral("UPDATE bill_record SET refundAmount=? WHERE rid=?"), {share, refundRid});
                sum += share;
            }
            // Written even when no linked bill was found; the sum is then 0 and replaces whatever
            // refundAmount held before.
            run(db, QStringLiteral("UPDATE bill_record SET refundAmount=? WHERE rid=?"),
                {sum, bill.integer(QStringLiteral("rid"))});
        }
    });
}

void migrate23to24(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration23to24"), [&] {
        // The step to version 25 reads tbid and bill from this table to rewrite the stored bills,
        // so it must exist by then.
        run(db,
            QStringLiteral("CREATE TABLE IF NOT EXISTS `template_bill` (`tbid` INTEGER PRIMARY KEY "
                           "AUTOINCREMENT, `name` TEXT, `bill` TEXT NOT NULL, `state` INTEGER NOT NULL, `sort` "
                           "INTEGER)"));
    });
}

} // namespace

QList<Migration> migrationSteps13To23()
{
    return {
        {13, 14, &migrate13to14},
        {14, 15, &migrate14to15},
        {15, 16, &migrate15to16},
        {16, 17, &migrate16to17},
        {17, 18, &migrate17to18},
        {19, 20, &migrate19to20},
        {20, 21, &migrate20to21},
        {21, 22, &migrate21to22},
        {22, 23, &migrate22to23},
        {23, 24, &migrate23to24},
    };
}
