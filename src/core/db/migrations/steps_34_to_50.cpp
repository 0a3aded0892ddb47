// Upgrade steps from version 34 to 54: installment types, shared accounts and
// tags, contacts of loans, assets and invoices, and the pay-later columns.
#include "core/db/migrations.h"

#include "common/bounded_json.h"
#include "core/db/bill_member_sums.h"
#include "core/db/bill_merchant_sums.h"
#include "core/db/bill_month_sums.h"
#include "core/db/migrations/migration_support.h"
#include "core/db/sql_connection.h"

#include <nlohmann/json.hpp>

#include <map>

using namespace MigrationSupport;

namespace {

// Gives the bills of each installment the type named in its template, then adds the new columns.
// The type changes run at once through db, apart from the batch that gathers the rest.
void migrate34to35(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration34to35"), [&] {
        PendingBatch batch(db);
        for (const SqlRow &row : db.rawQuery(QStringLiteral("SELECT insId,template FROM installment"))) {
            // One scope for each installment, so that a template that cannot be parsed costs only
            // its own bills the change. The return inside leaves this lambda alone, and the loop
            // goes on with the next installment.
            silentScope(db, [&] {
                // A NULL template becomes an empty text, which holds no JSON object and so changes
                // no bill.
                const QString text = row.optText(QStringLiteral("template")).value_or(QString());
                const nlohmann::json bill = BoundedJson::parse(text.toStdString());
                // A template bill without a type names none to give; its
                // installment's bills keep theirs.
                if (!bill.is_object() || !bill.contains("tid") || !bill.at("tid").is_number_integer())
                    return;
                // Only bills that still have the general type 495 are moved. With insId 3 and a
                // template holding "tid": 12, its bills of type 495 become type 12, while one
                // already filed under 20 stays there.
                run(db, QStringLiteral("UPDATE bill_record SET tid=? WHERE insId=? and tid=?"),
                    {bill.at("tid").get<qint64>(), row.value(QStringLiteral("insId")), 495});
            });
        }
        batch.addColumn(QStringLiteral("installment"), QStringLiteral("photo"), QStringLiteral("TEXT"));
        batch.addColumn(QStringLiteral("installment"), QStringLiteral("reckonLimit"), QStringLiteral("INTEGER"),
                        QStringLiteral("0"));
        batch.addColumn(QStringLiteral("installment"), QStringLiteral("repayCid"), QStringLiteral("INTEGER"));
        batch.addColumn(QStringLiteral("cash"), QStringLiteral("sCid"), QStringLiteral("TEXT"));
        batch.addColumn(QStringLiteral("cash"), QStringLiteral("sBid"), QStringLiteral("TEXT"));
        batch.addColumn(QStringLiteral("cash"), QStringLiteral("sCgid"), QStringLiteral("TEXT"));
        batch.addColumn(QStringLiteral("cash_group"), QStringLiteral("sCgid"), QStringLiteral("TEXT"));
        batch.addColumn(QStringLiteral("cash_group"), QStringLiteral("sBid"), QStringLiteral("TEXT"));
        batch.addColumn(QStringLiteral("tag"), QStringLiteral("sBid"), QStringLiteral("TEXT"));
        batch.addColumn(QStringLiteral("tag"), QStringLiteral("sTagId"), QStringLiteral("TEXT"));
        batch.addColumn(QStringLiteral("tag"), QStringLiteral("spTagId"), QStringLiteral("TEXT"));
        // Clears both flags on the same bills that migrate33to34 gave type 497, those with income
        // 3.
        batch.execute(QStringLiteral("UPDATE bill_record SET noStatistics=NULL, excludeBudget=NULL WHERE income=3"));
        batch.commit();
    });
}

void migrate35to36(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration35to36"),
                [&] { run(db, QStringLiteral("UPDATE bill_book SET foreColor = NULL")); });
}

// The table is made from the current definition and not from the one of version 37, so it has
// today's columns from the start. The same holds for common_group, shopping and asset_log in the
// steps below.
void migrate36to37(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration36to37"), [&] {
        PendingBatch batch(db);
        batch.execute(currentCreateStatement(QStringLiteral("chat_message")));
        batch.addColumn(QStringLiteral("bill_record"), QStringLiteral("cRid"), QStringLiteral("TEXT"));
        batch.commit();
    });
}

// Copies the remark of the bill that combine names onto the bill that names it: with combine '5' a
// bill takes the remark of bill 5, while '5,6' names several and is passed over. The alias A
// leaves the name bill_record to mean the outer row. Where no bill has that rid, the subquery
// gives NULL and the remark becomes NULL.
void migrate37to38(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration37to38"), [&] {
        run(db,
            QStringLiteral("UPDATE bill_record SET remark=(SELECT remark FROM bill_record as A WHERE "
                           "bill_record.combine=A.rid) WHERE combine IS NOT NULL AND combine NOT LIKE '%,%';"));
    });
}

void migrate38to39(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration38to39"), [&] {
        addColumn(db, QStringLiteral("bill_record"), QStringLiteral("isAuto"), QStringLiteral("INTEGER"));
    });
}

// Turns the names of loans into contacts: each distinct name becomes a common_group row of type 2,
// and loan.name then holds that row's id as text. The step may run only once over the same loans,
// since a second run would take the ids for names and make contacts called "10" or "11".
void migrate39to40(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration39to40"), [&] {
        addColumn(db, QStringLiteral("bill_record"), QStringLiteral("reimburseGroup"), QStringLiteral("INTEGER"));
        addColumn(db, QStringLiteral("bill_record"), QStringLiteral("contact"), QStringLiteral("INTEGER"));
        run(db, currentCreateStatement(QStringLiteral("common_group")));
        const QList<SqlRow> loans = db.rawQuery(QStringLiteral("SELECT lid, name FROM loan"));
        // Without loans there are no contacts to make; the columns and the table are already in
        // place by now.
        if (loans.isEmpty())
            return;
        // From a loan's name to its contact's id, so that loans of one name share one contact.
        // Loans named A, B and A give two rows, say 10 and 11, and end up with the names "10",
        // "11" and "10".
        std::map<QString, qint64> contactOf;
        for (const SqlRow &loan : loans) {
            const QString name = loan.optText(QStringLiteral("name")).value_or(QString());
            // Inserted at once and not through a batch, because the new row's id is needed for the
            // updates below.
            if (contactOf.count(name) == 0)
                contactOf[name]
                    = db.rawInsert(QStringLiteral("INSERT INTO common_group (type, name) VALUES (2, ?)"), {name});
        }
        PendingBatch batch(db);
        for (const SqlRow &loan : loans) {
            // Read the same way as in the loop above, NULL as an empty text, so at() finds an
            // entry for every loan.
            const QString name = loan.optText(QStringLiteral("name")).value_or(QString());
            batch.execute(QStringLiteral("UPDATE loan SET name=? WHERE lid=?"),
                          {QString::number(contactOf.at(name)), loan.value(QStringLiteral("lid"))});
        }
        batch.commit();
    });
}

void migrate40to41(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration40to41"),
                [&] { run(db, currentCreateStatement(QStringLiteral("shopping"))); });
}

// The table in its first form, written out here because later steps extend it: channel, adjustCost
// and location follow in migrate42to43, subcategory in migrate43to44.
void migrate41to42(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration41to42"), [&] {
        run(db,
            QStringLiteral("CREATE TABLE IF NOT EXISTS `assets` (`aid` INTEGER PRIMARY KEY AUTOINCREMENT, `type` "
                           "INTEGER NOT NULL, `name` TEXT NOT NULL, `quantity` REAL NOT NULL, `consumed` REAL, "
                           "`unitPrice` REAL NOT NULL, `totalCost` REAL NOT NULL, `date` INTEGER, `status` TEXT, "
                           "`del` INTEGER, `photos` TEXT, `remark` TEXT, `bid` INTEGER, `rid` INTEGER, `sort` "
                           "INTEGER, `extra` TEXT, `createTime` INTEGER, `updateTime` INTEGER)"));
    });
}

void migrate42to43(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration42to43"), [&] {
        PendingBatch batch(db);
        batch.addColumn(QStringLiteral("assets"), QStringLiteral("channel"), QStringLiteral("TEXT"));
        batch.addColumn(QStringLiteral("assets"), QStringLiteral("adjustCost"), QStringLiteral("REAL"));
        batch.addColumn(QStringLiteral("assets"), QStringLiteral("location"), QStringLiteral("TEXT"));
        batch.execute(currentCreateStatement(QStringLiteral("asset_log")));
        batch.commit();
    });
}

// Two separate scopes, so that trouble with the loan column does not keep the one of assets from
// being added.
void migrate43to44(SqlConnection &db)
{
    silentScope(db, [&] { addColumn(db, QStringLiteral("loan"), QStringLiteral("notify"), QStringLiteral("TEXT")); });
    loggedScope(db, QStringLiteral("migration43to44"), [&] {
        addColumn(db, QStringLiteral("assets"), QStringLiteral("subcategory"), QStringLiteral("TEXT"));
    });
}

// One scope for each column under a shared label: if the first cannot be added, the second is
// still tried.
void migrate44to45(SqlConnection &db)
{
    const QString label = QStringLiteral("migration44to45");
    loggedScope(db, label, [&] {
        addColumn(db, QStringLiteral("recycle_bill"), QStringLiteral("type"), QStringLiteral("INTEGER"));
    });
    loggedScope(db, label, [&] {
        addColumn(db, QStringLiteral("recycle_bill"), QStringLiteral("extra"), QStringLiteral("TEXT"));
    });
}

// Five independent changes, each in its own scope, so that one failing does not hold back those
// after it.
void migrate45to46(SqlConnection &db)
{
    const QString label = QStringLiteral("migration45to46");
    loggedScope(db, label, [&] {
        addColumn(db, QStringLiteral("bill_record"), QStringLiteral("splitFrom"), QStringLiteral("INTEGER"));
    });
    loggedScope(db, label, [&] {
        addColumn(db, QStringLiteral("bill_record"), QStringLiteral("splitted"), QStringLiteral("INTEGER"));
    });
    loggedScope(db, label, [&] {
        addColumn(db, QStringLiteral("bill_record"), QStringLiteral("relationId"), QStringLiteral("TEXT"));
    });
    loggedScope(db, label, [&] {
        // Puts these six system types at the top level by taking away their parent.
        run(db, QStringLiteral("UPDATE bill_type SET fatherTid=NULL WHERE tid in (501,502,503,504,508,509)"));
    });
    loggedScope(db, label, [&] { run(db, QStringLiteral("UPDATE bill_type SET income=2 WHERE tid = 498")); });
}

// Sets type 498 back to the income migrate33to34 gave it. A file upgraded from before version 46
// passes through 2 in the step above; one already at 46 gets its 3 here.
void migrate46to47(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration46to47"),
                [&] { run(db, QStringLiteral("UPDATE bill_type SET income=3 WHERE tid = 498")); });
}

void migrate47to48(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration47to48"),
                [&] { addColumn(db, QStringLiteral("bill_record"), QStringLiteral("extra"), QStringLiteral("TEXT")); });
}

// Both changes share a scope, the column first: if adding it fails, the invoice table is not made
// by this step.
void migrate48to49(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration48to49"), [&] {
        addColumn(db, QStringLiteral("bill_record"), QStringLiteral("merchantId"), QStringLiteral("INTEGER"));
        run(db,
            QStringLiteral("CREATE TABLE IF NOT EXISTS `invoice` (`invId` INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "`billId` INTEGER, `rgId` INTEGER, `merchantId` INTEGER, `taxNumber` TEXT, `number` "
                           "TEXT, `amount` REAL, `currency` TEXT, `invoiceTime` INTEGER, `status` INTEGER NOT "
                           "NULL, `files` TEXT, `createTime` INTEGER, `del` INTEGER)"));
    });
}

void migrate49to50(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration49to50"),
                [&] { addColumn(db, QStringLiteral("cash"), QStringLiteral("alias"), QStringLiteral("TEXT")); });
}

// All three columns share one scope, so a failure at the first skips the other two; migrate51to52
// then adds what is lacking.
void migrate50to51(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration50to51"), [&] {
        addColumn(db, QStringLiteral("bill_record"), QStringLiteral("payState"), QStringLiteral("INTEGER"));
        addColumn(db, QStringLiteral("bill_record"), QStringLiteral("bnplPreCid"), QStringLiteral("INTEGER"));
        addColumn(db, QStringLiteral("bill_record"), QStringLiteral("bnplPaidTime"), QStringLiteral("INTEGER"));
    });
}

// The schema is completed first because the sums are filled from the bills table. No scope wraps
// the two calls, so an error that leaves either of them goes on to whoever runs the step. The two
// steps after this one work the same way.
void migrate51to52(SqlConnection &db)
{
    // Every upgrade ends here: whatever a failed scope of an earlier step
    // skipped is added now, before the file is stamped with the new version.
    ensureCurrentSchema(db);
    // The month sums of the bills table, filled from every bill in one
    // statement, inside the upgrade's transaction.
    BillMonthSums::create(db);
}

void migrate52to53(SqlConnection &db)
{
    // The members' month figures of the analysis. A file the step before
    // just made its sums for has them already, in order: it is not filled
    // twice.
    BillMemberSums::ensure(db, false);
}

void migrate53to54(SqlConnection &db)
{
    // The merchants' figures of their pages, filled from every bill.
    BillMerchantSums::ensure(db, false);
}

} // namespace

// Runs on to version 54. The entries have to stay in order without a gap, each starting where the
// one before ends, and a further step starts at 54.
QList<Migration> migrationSteps34To50()
{
    return {
        {34, 35, &migrate34to35}, {35, 36, &migrate35to36}, {36, 37, &migrate36to37}, {37, 38, &migrate37to38},
        {38, 39, &migrate38to39}, {39, 40, &migrate39to40}, {40, 41, &migrate40to41}, {41, 42, &migrate41to42},
        {42, 43, &migrate42to43}, {43, 44, &migrate43to44}, {44, 45, &migrate44to45}, {45, 46, &migrate45to46},
        {46, 47, &migrate46to47}, {47, 48, &migrate47to48}, {48, 49, &migrate48to49}, {49, 50, &migrate49to50},
        {50, 51, &migrate50to51}, {51, 52, &migrate51to52}, {52, 53, &migrate52to53}, {53, 54, &migrate53to54},
    };
}
