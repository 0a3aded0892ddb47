// The tables of a new file, column by column, against the layout the
// application's data relies on; and the constraints that layout promises.
#include "support/test_database.h"
#include "support/test_environment.h"

#include "core/db/app_database.h"
#include "core/db/bill_account_sums.h"
#include "core/db/bill_member_sums.h"
#include "core/db/bill_merchant_sums.h"
#include "core/db/bill_month_sums.h"
#include "core/db/bill_reimburse_sums.h"
#include "core/db/countable_amount.h"
#include "core/db/db.h"
#include "core/db/schema.h"
#include "core/db/sql_connection.h"

#include <gtest/gtest.h>

namespace {

// Column "name TYPE", then NN for NOT NULL and PK for a key column.
struct ExpectedTable
{
    const char *name;
    // The columns in the table's own order, joined by a comma and a space, as describeColumns()
    // writes them. The two are compared as whole strings, so a column in another place, a changed
    // type or a stray space fails the test just as a missing column does. For instance,
    // bill_tag_rel reads "billId INTEGER NN PK, tagId INTEGER NN PK".
    const char *columns;
};

// The order of the tables here is free, since their names are sorted before they are compared; the
// order of creation has its own test below. Within an entry, a new column belongs at the position
// it has in the file, not at a convenient one.
const ExpectedTable kExpectedTables[] = {
    {"bill_record",
     "rid INTEGER PK, bid INTEGER, cid INTEGER, toCid INTEGER, tid INTEGER, income INTEGER NN, "
     "billTime INTEGER, amount REAL, refundAmount REAL, baseCode TEXT, currencyCode TEXT, "
     "currencyAmount REAL, payCode TEXT, payAmount REAL, exchangerate REAL, remark TEXT, "
     "photos TEXT, createTime INTEGER, modifyTime INTEGER, extend1 TEXT, extend2 TEXT, "
     "extend3 TEXT, extra TEXT, payState INTEGER, bnplPreCid INTEGER, bnplPaidTime INTEGER, "
     "merchantId INTEGER, canReimbursement INTEGER, rbid INTEGER, excludeBudget INTEGER, "
     "noStatistics INTEGER, tags TEXT, members TEXT, payer TEXT, discount REAL, combine TEXT, "
     "insId INTEGER, contact INTEGER, sBid TEXT, sRid TEXT, cRid TEXT, creator INTEGER, "
     "updator INTEGER, unsync INTEGER, isAuto INTEGER, reimburseGroup INTEGER, splitFrom INTEGER, "
     "splitted INTEGER, relationId TEXT"},
    {"bill_book",
     "bid INTEGER PK, name TEXT NN, assetIcon TEXT, customIcon TEXT, foreColor INTEGER, "
     "budget REAL, monthBudget REAL, types TEXT, sort INTEGER, del INTEGER, createTime INTEGER, "
     "bookType INTEGER, sBid TEXT, ownerUser INTEGER, modifiedBy INTEGER, sMids TEXT, "
     "modifyTime INTEGER, syncTime INTEGER, extend1 TEXT, extend2 TEXT"},
    {"bill_type",
     "tid INTEGER PK, fatherTid INTEGER, name TEXT, icon TEXT, income INTEGER, del INTEGER, "
     "count INTEGER, createTime INTEGER, extend1 TEXT, extend2 TEXT, sTid TEXT, spTid TEXT, "
     "sBid TEXT"},
    {"cash",
     "cid INTEGER PK, name TEXT NN, ctid INTEGER NN, amount REAL NN, isCredit INTEGER NN, "
     "def INTEGER, reckon INTEGER NN, cardNo TEXT, remark TEXT, currency TEXT, outDay INTEGER, "
     "repayDay INTEGER, creditLimit REAL, bankInfo TEXT, sort INTEGER, excludeBudget INTEGER, "
     "createTime INTEGER, state INTEGER, bid INTEGER, sCid TEXT, sBid TEXT, sCgid TEXT, "
     "customIcon TEXT, customColor INTEGER"},
    {"cash_group", "cgid INTEGER PK, sort INTEGER, name TEXT NN, icon TEXT, sCgid TEXT, sBid TEXT"},
    {"tag",
     "tagId INTEGER PK, type INTEGER NN, bookId INTEGER, name TEXT NN, color INTEGER, "
     "del INTEGER, sort INTEGER, father INTEGER, sBid TEXT, sTagId TEXT, spTagId TEXT"},
    {"member",
     "mid INTEGER PK, name TEXT NN, image TEXT, del INTEGER, def INTEGER, sort INTEGER, "
     "sBid TEXT, sMid TEXT, userId INTEGER, sName TEXT, sImage TEXT"},
    {"bill_tag_rel", "billId INTEGER NN PK, tagId INTEGER NN PK"},
    {"bill_member_rel", "billId INTEGER NN PK, memberId INTEGER NN PK, amount REAL"},
    {"common_group",
     "cmgid INTEGER PK, type INTEGER NN, name TEXT NN, icon TEXT, date INTEGER, sort INTEGER, "
     "del INTEGER, ext TEXT"},
    {"app_kv", "key TEXT NN PK, value TEXT"},
    {"template_bill",
     "tbid INTEGER PK, name TEXT, bill TEXT NN, state INTEGER NN, sort INTEGER, "
     "immediately INTEGER NN"},
    {"loan",
     "lid INTEGER PK, name TEXT NN, loanType INTEGER NN, amount REAL NN, bid INTEGER, "
     "reckon INTEGER NN, remark TEXT, photos TEXT, cid INTEGER, state INTEGER, sort INTEGER, "
     "del INTEGER, date INTEGER, backDate INTEGER, notify TEXT"},
    {"recycle_bill",
     "rbid INTEGER PK, type INTEGER, name TEXT, bill TEXT NN, date TEXT NN, startDate INTEGER, "
     "endDate INTEGER, state INTEGER NN, sort INTEGER, lastExcuteDate INTEGER, extra TEXT"},
    {"installment",
     "insId INTEGER PK, name TEXT, photo TEXT, cid INTEGER, type INTEGER NN, date INTEGER, "
     "amount REAL NN, interest REAL, currency TEXT, periods INTEGER NN, paidAmount REAL NN, "
     "paidInterest REAL NN, lastExcuteDate INTEGER, rids TEXT, template TEXT NN, "
     "method INTEGER NN, remainMethod INTEGER NN, components TEXT, extra TEXT, reckon INTEGER NN, "
     "state INTEGER NN, reckonLimit INTEGER, repayCid INTEGER, sort INTEGER NN"},
    {"budget",
     "budgetId INTEGER PK, type INTEGER NN, bid INTEGER NN, tid INTEGER, amount REAL NN, "
     "sort INTEGER NN, date INTEGER, updateTime INTEGER, createTime INTEGER"},
    {"target_day",
     "targetId INTEGER PK, name TEXT NN, date INTEGER, clazz TEXT, sort INTEGER, "
     "isNongli INTEGER, repeat TEXT, notification TEXT, backgroundUri TEXT, "
     "foregroundColor INTEGER, blur REAL, opacity REAL, createDate INTEGER, del INTEGER"},
    {"saving_bank",
     "savingId INTEGER PK, name TEXT NN, image TEXT, startDate INTEGER, type INTEGER NN, "
     "time INTEGER, times INTEGER, intervalMoney REAL, startMoney REAL NN, increase INTEGER, "
     "del INTEGER, sort INTEGER, records TEXT NN"},
    {"shopping",
     "sid INTEGER PK, name TEXT NN, cmgid INTEGER, tid INTEGER, rid INTEGER, quantity REAL, "
     "price REAL, unit TEXT, high INTEGER, sort INTEGER, state INTEGER, info TEXT"},
    {"assets",
     "aid INTEGER PK, type INTEGER NN, name TEXT NN, quantity REAL NN, consumed REAL, "
     "unitPrice REAL NN, totalCost REAL NN, date INTEGER, status TEXT, del INTEGER, photos TEXT, "
     "remark TEXT, bid INTEGER, rid INTEGER, sort INTEGER, extra TEXT, channel TEXT, "
     "location TEXT, adjustCost REAL, subcategory TEXT, createTime INTEGER, updateTime INTEGER"},
    {"asset_log",
     "alid INTEGER PK, aid INTEGER NN, rid INTEGER, type INTEGER NN, date INTEGER, amount REAL, "
     "quantity REAL, reason TEXT, cost INTEGER, remark TEXT, extra TEXT, photos TEXT"},
    {"invoice",
     "invId INTEGER PK, billId INTEGER, rgId INTEGER, merchantId INTEGER, taxNumber TEXT, "
     "number TEXT, amount REAL, currency TEXT, invoiceTime INTEGER, status INTEGER NN, "
     "del INTEGER, files TEXT, createTime INTEGER"},
    {"chat_message",
     "chatId TEXT NN PK, type INTEGER NN, bid INTEGER NN, content TEXT NN, rids TEXT, "
     "own INTEGER NN, date INTEGER, state INTEGER"},
};

// Turns the file's real layout into the notation of kExpectedTables, so that one string comparison
// covers names, types, order, NOT NULL marks and keys. It also reports a column that has a
// default, which the notation has no sign for.
QString describeColumns(SqlConnection &sql, const QString &table)
{
    QStringList columns;
    for (const SqlRow &row : sql.rawQuery(QStringLiteral("SELECT * FROM pragma_table_info(?1)"), {table})) {
        QStringList parts {row.text(QStringLiteral("name")), row.text(QStringLiteral("type"))};
        // SQLite reports only a declared NOT NULL here. A plain INTEGER PRIMARY KEY does not count
        // as one, which is why a key such as rid is listed with PK but without NN.
        if (row.integer(QStringLiteral("notnull")) != 0)
            parts.append(QStringLiteral("NN"));
        // The value is the column's position within the key, counted from 1, and 0 outside it. In
        // the two-column key of bill_tag_rel one of the columns has 2, so the test must be for
        // "not 0" and not for "equals 1".
        if (row.integer(QStringLiteral("pk")) != 0)
            parts.append(QStringLiteral("PK"));
        // Having no default means that an INSERT which leaves a column out stores NULL there, or
        // fails if the column is NOT NULL. KeysAndNotNullMarksHold builds on that. The check does
        // not stop the function, so the remaining columns are still described.
        EXPECT_TRUE(row.value(QStringLiteral("dflt_value")).isNull())
            << table.toStdString() << "." << parts.first().toStdString() << " has a default";
        columns.append(parts.join(u' '));
    }
    return columns.join(QStringLiteral(", "));
}

// The connection is asked for at each call and not kept in a member, because some of these tests
// close and reopen the database halfway through. A reference taken before the close must not be
// used after it.
class SchemaTest : public FreshDatabaseTest
{
protected:
    SqlConnection &sql() const { return DB::instance().sql(); }
};

} // namespace

// Two checks complete each other: the loop over the expected tables finds missing or changed ones,
// and the list read from sqlite_master finds tables that the file has but nobody expects.
TEST_F(SchemaTest, EveryTableHasExactlyItsColumns)
{
    QStringList expectedNames;
    for (const ExpectedTable &table : kExpectedTables) {
        const QString name = QString::fromLatin1(table.name);
        expectedNames.append(name);
        // The left side is a std::string, so the texts are compared by content and a failure
        // prints both of them in readable form.
        EXPECT_EQ(describeColumns(sql(), name).toStdString(), table.columns) << table.name;
    }
    // Names that begin with sqlite_ are left out because SQLite makes such tables for itself,
    // sqlite_sequence for example.
    QStringList actualNames;
    for (const SqlRow &row : sql().rawQuery(
             QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")))
        actualNames.append(row.text(QStringLiteral("name")));
    // The bills' month sums and account totals stand beside the tables,
    // kept by their triggers.
    expectedNames << QLatin1String(BillMonthSums::kTable) << QStringLiteral("bill_month_sum_zone")
                  << QStringLiteral("bill_month_sum_stamp") << QStringLiteral("bill_month_sum_pause")
                  << QLatin1String(BillAccountSums::kAccountTable) << QLatin1String(BillAccountSums::kLoanTable)
                  << QStringLiteral("bill_account_sum_key") << QLatin1String(BillAccountSums::kDayTable)
                  << QStringLiteral("bill_account_day_sum_filled") << QStringLiteral("bill_account_day_sum_pending")
                  << QLatin1String(BillReimburseSums::kTable) << QStringLiteral("bill_reimburse_month_sum_key")
                  << QLatin1String(BillMemberSums::kTable) << QLatin1String(BillMemberSums::kTypeTable)
                  << QLatin1String(BillMemberSums::kOutsideTable) << QStringLiteral("bill_member_month_sum_key")
                  << QLatin1String(BillMerchantSums::kTable) << QStringLiteral("bill_merchant_sum_key");
    // Both lists are sorted because sqlite_master promises no order without an ORDER BY.
    // Duplicates are kept, so a name entered twice among the expected ones fails as well.
    expectedNames.sort();
    actualNames.sort();
    EXPECT_EQ(actualNames, expectedNames);
    // A new file must carry the current version number from the start; with a lower one, a later
    // open would take it for a file that still has to be migrated.
    EXPECT_EQ(sql().userVersion(), kSchemaVersion);
}

TEST_F(SchemaTest, TablesAreCreatedInTheirOrderAndDeclareNoForeignKey)
{
    // The exact sequence of tableDefinitions(). The lists are compared whole, so adding, removing
    // or moving a definition requires the same change here.
    const QStringList order {"bill_book",    "bill_record",  "bill_type",     "cash",     "loan",
                             "recycle_bill", "tag",          "bill_tag_rel",  "member",   "budget",
                             "target_day",   "saving_bank",  "template_bill", "app_kv",   "bill_member_rel",
                             "cash_group",   "installment",  "common_group",  "shopping", "assets",
                             "asset_log",    "chat_message", "invoice"};
    QStringList defined;
    for (const TableDefinition &table : tableDefinitions()) {
        defined.append(table.name);
        // The name field and the name inside the statement are written separately, and this keeps
        // them equal. IF NOT EXISTS lets the statement run on a file that already has the table
        // without an error.
        EXPECT_TRUE(table.createSql.startsWith(QStringLiteral("CREATE TABLE IF NOT EXISTS `") + table.name + u'`'));
        EXPECT_TRUE(
            sql().rawQuery(QStringLiteral("SELECT * FROM pragma_foreign_key_list(?1)"), {table.name}).isEmpty());
    }
    EXPECT_EQ(defined, order);
    // SQLite keeps this setting for each connection, not in the file, so it has to be switched on
    // again at every open. It is expected to be on even though no table here declares a foreign
    // key.
    EXPECT_EQ(sql().rawQuery(QStringLiteral("PRAGMA foreign_keys")).first().at(0), SqlValue(1));
}

// The only indexes are those of the bill queries; they come back at the next
// open when a file lacks them (one written by an older release).
TEST_F(SchemaTest, TheBillIndexesAreMadeAtEveryOpen)
{
    // Only indexes with a CREATE statement are listed. Those that SQLite makes by itself for a
    // primary key or a UNIQUE constraint have a NULL sql column and would otherwise appear as
    // unexpected names.
    const auto indexes = [this] {
        QStringList names;
        for (const SqlRow &row : sql().rawQuery(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name")))
            names.append(row.text(QStringLiteral("name")));
        return names;
    };
    // The name stands between the first two backticks of the statement, which is section 1 when
    // the text is split at them; section 0 is the "CREATE INDEX" wording before it.
    QStringList defined;
    for (const IndexDefinition &index : indexDefinitions())
        defined.append(index.createSql.section(u'`', 1, 1));
    // These four belong to the sum tables and are not in indexDefinitions(), so they are added by
    // name. Another index made outside that list has to be added here too.
    defined.append(QLatin1String(BillMonthSums::kOutsideIndex));
    defined.append(QLatin1String(BillMonthSums::kNamedIndex));
    defined.append(QLatin1String(BillReimburseSums::kOutsideIndex));
    defined.append(QLatin1String(BillMerchantSums::kOutsideIndex));
    // The file's list arrives ordered by name, so this one must be sorted before the two can be
    // compared.
    defined.sort();
    EXPECT_EQ(indexes(), defined);

    // A dropped index comes back; an index that earlier versions made goes.
    sql().execute(QStringLiteral("DROP INDEX `index_bill_record_bid_billTime_totals`"));
    // This index and the two dropped after it are of the kind that is made after the open, while
    // the totals index dropped above must be back as soon as the open returns. The checks below
    // tell the two kinds apart.
    sql().execute(QStringLiteral("DROP INDEX `index_bill_record_contact`"));
    sql().execute(QStringLiteral("DROP INDEX `index_bill_record_merchantId`"));
    sql().execute(QStringLiteral("DROP INDEX `%1`").arg(QLatin1String(BillMonthSums::kNamedIndex)));
    // This name is the beginning of index_bill_record_bid_billTime_totals. The open has to remove
    // the short one and keep the longer one, so the removal must go by the full name.
    sql().execute(QStringLiteral("CREATE INDEX `index_bill_record_bid_billTime` ON `bill_record` (`bid`, `billTime`)"));
    sql().execute(
        QStringLiteral("CREATE INDEX `index_bill_record_pending` ON `bill_record` (`payState`) WHERE `payState` = 1"));
    // Missing and outdated indexes are dealt with while the database is opened, so the changes
    // above have no effect until it is closed and opened again.
    DB::instance().close();
    DB::instance().ensureInitialized();
    // The contact and merchant indexes, which the first screen never reads,
    // and the one that only speeds the month sums' left-out bills come after
    // the open; a write meanwhile goes through as ever.
    QStringList beforeDeferred = defined;
    // What remains in the list is what the open itself must have restored: everything except the
    // three deferred indexes.
    beforeDeferred.removeAll(QStringLiteral("index_bill_record_contact"));
    beforeDeferred.removeAll(QStringLiteral("index_bill_record_merchantId"));
    beforeDeferred.removeAll(QLatin1String(BillMonthSums::kNamedIndex));
    // One comparison shows three things: the totals index is back, both outdated indexes are gone,
    // and none of the deferred ones has been made yet.
    EXPECT_EQ(indexes(), beforeDeferred);
    // Just the three dropped above are waiting. An index of the deferred kind that the file still
    // has is not queued again.
    EXPECT_EQ(DB::instance().database().deferredIndexes().size(), 3);
    // The bill has a contact while the contact index does not exist, so the table changes between
    // the open and the making of the index.
    sql().execute(
        QStringLiteral("INSERT INTO bill_record (bid, income, amount, billTime, contact) VALUES (1, 2, 5, 0, 3)"));
    // Not inside a transaction someone else holds open.
    sql().transaction([] { EXPECT_TRUE(DB::instance().database().makeNextDeferredIndex()); });
    // The call inside the transaction returned true and yet made nothing: true means that indexes
    // are still waiting, not that one was made. A loop that calls it until it returns false would
    // therefore not end inside an open transaction.
    EXPECT_EQ(indexes(), beforeDeferred);
    // They are made by themselves a few seconds after the open.
    EXPECT_TRUE(processEventsUntil([] { return DB::instance().database().deferredIndexes().isEmpty(); },
                                   std::chrono::seconds(20)));
    // With nothing left to make the answer is false, which is what ends a loop over this call.
    EXPECT_FALSE(DB::instance().database().makeNextDeferredIndex());
    EXPECT_EQ(indexes(), defined);
    EXPECT_EQ(sql().userVersion(), kSchemaVersion);
    // The month list of a book reads through the book and time index, and
    // its totals read that index alone.
    const QString plan = sql()
                             .rawQuery(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM bill_record WHERE bid = 1 AND "
                                                      "billTime >= 0 AND billTime < 10"))
                             .first()
                             .text(QStringLiteral("detail"));
    // The query selects every column, so the rows themselves still come from the table and the
    // plan cannot say COVERING. Only the choice of the index is checked.
    EXPECT_TRUE(plan.contains(QStringLiteral("index_bill_record_bid_billTime_totals"))) << plan.toStdString();
    const QString totalsPlan = sql()
                                   .rawQuery(QStringLiteral("EXPLAIN QUERY PLAN SELECT TOTAL(amount), TOTAL(discount) "
                                                            "FROM bill_record WHERE bid = 1 AND billTime >= 0 AND "
                                                            "billTime < 10 AND income = 2 AND tid != 506"))
                                   .first()
                                   .text(QStringLiteral("detail"));
    // SQLite writes COVERING only when the index holds every column the statement reads, here bid,
    // billTime, income, tid, amount and discount. If one of them left the index, the plan would
    // still name it but without that word, and this check would fail.
    EXPECT_TRUE(totalsPlan.contains(QStringLiteral("COVERING INDEX index_bill_record_bid_billTime_totals")))
        << totalsPlan.toStdString();
    // The balance pass reads the loan and the pending bills from their
    // indexes alone, not row by row from the table.
    const struct
    {
        // The statement is only explained, never run, so it needs no matching bills in the file.
        const char *select;
        // The piece of the plan that must appear. Entries with COVERING demand that the table is
        // not touched at all; the two without it select whole rows and only demand that the index
        // finds them.
        const char *index;
    } passReads[] = {
        {"SELECT rid, income, tid, amount, extend3 FROM bill_record WHERE tid IN (501, 502, 508, 509)",
         "COVERING INDEX index_bill_record_loan_amounts"},
        {"SELECT rid, bid, tid, amount, combine, extend2, bnplPreCid FROM bill_record WHERE payState = 1",
         "COVERING INDEX index_bill_record_pending_amounts"},
        // A contact's and a merchant's bills, without reading every bill.
        {"SELECT * FROM bill_record WHERE contact in (3, 4)", "INDEX index_bill_record_contact"},
        {"SELECT * FROM bill_record WHERE merchantId in (5)", "INDEX index_bill_record_merchantId"},
        // The reimbursement lists' month figures, without looking up each
        // reimbursable bill in the table.
        {"SELECT COUNT(*), TOTAL(A.amount), TOTAL(A.refundAmount) FROM bill_record AS A WHERE canReimbursement=1 AND "
         "IFNULL(A.extend2, '') = '' AND A.reimburseGroup IS NULL AND A.combine IS NULL AND A.billTime IS NOT NULL "
         "AND (A.cid is null or A.cid in (1, 2)) GROUP BY A.billTime / 1000",
         "COVERING INDEX index_bill_record_reimburse_months"},
        // A project's figures and its first bill's account.
        {"SELECT COUNT(CASE WHEN (combine IS NULL OR combine LIKE '%,%') AND IFNULL(tid, 0) != 507 THEN 1 END), "
         "TOTAL(CASE WHEN tid = 507 THEN amount END), TOTAL(CASE WHEN IFNULL(tid, 0) != 507 THEN amount END) FROM "
         "bill_record WHERE reimburseGroup = 3",
         "COVERING INDEX index_bill_record_reimburseGroup"},
        {"SELECT cid FROM bill_record WHERE reimburseGroup = 3 ORDER BY rid ASC LIMIT 1",
         "COVERING INDEX index_bill_record_reimburseGroup"},
    };
    // Each of these statements reads a single table, so the first row of its plan is the one that
    // names the index. Later rows, such as a sort for a GROUP BY, are not looked at here.
    for (const auto &read : passReads) {
        const QString passPlan = sql()
                                     .rawQuery(QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(read.select))
                                     .first()
                                     .text(QStringLiteral("detail"));
        EXPECT_TRUE(passPlan.contains(QString::fromLatin1(read.index))) << passPlan.toStdString();
    }
}

// The sums over a period (the receipt of every book, a book's charts) check
// that each bill's stored money is a countable number; that check and the
// newest-first order still read one index alone, not each bill's row in the
// table.
TEST_F(SchemaTest, PeriodSumsWithTheAmountCheckReadTheIndexAlone)
{
    // The check as an SQL expression whose columns are qualified with the given alias, so both
    // statements below must call the table A. The first uses it as a result column and the second
    // as a condition; either way its columns have to be in the index.
    const QString countable = CountableAmount::billRowSql(QStringLiteral("A"));
    const struct
    {
        // A QString and not a literal as in the test above, because the expression is spliced in
        // at run time.
        QString select;
        const char *index;
    } reads[] = {
        {QStringLiteral("SELECT A.rid, A.tid, A.income, A.amount, A.combine, A.extend2, (") + countable
             + QStringLiteral(") AS countable FROM bill_record AS A WHERE 0 <= A.billTime AND 10 > A.billTime AND "
                              "(noStatistics IS NULL OR noStatistics = 0) AND (A.combine IS NULL OR A.combine LIKE "
                              "'%,%') AND tid != 506 AND tid != 507 ORDER BY billTime DESC, rid DESC"),
         "COVERING INDEX index_bill_record_statistics"},
        {QStringLiteral("SELECT TOTAL(CASE WHEN A.income = 2 THEN A.amount - IFNULL(A.refundAmount, 0) END), "
                        "TOTAL(CASE WHEN A.canReimbursement = 1 THEN A.amount END), TOTAL(A.discount) FROM "
                        "bill_record AS A WHERE bid = 1 AND 0 <= A.billTime AND 10 > A.billTime AND (noStatistics "
                        "IS NULL OR noStatistics = 0) AND tid != 506 AND ")
             + countable,
         "COVERING INDEX index_bill_record_bid_billTime_totals"},
    };
    for (const auto &read : reads) {
        // The rows of the plan are all collected, because a sort gets a row of its own ("USE TEMP
        // B-TREE ...") after the one that names the index. Looking at the first row alone would
        // miss it.
        QString plan;
        for (const SqlRow &row : sql().rawQuery(QStringLiteral("EXPLAIN QUERY PLAN ") + read.select))
            plan += row.text(QStringLiteral("detail")) + u'\n';
        EXPECT_TRUE(plan.contains(QString::fromLatin1(read.index))) << plan.toStdString();
        // Newest first straight from the index, without sorting a year.
        EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << plan.toStdString();
    }
}

TEST_F(SchemaTest, KeysAndNotNullMarksHold)
{
    // rawInsert() returns the key of the new row. The first type added to a new file without a tid
    // gets 513, which lies above the fixed tids that the queries in these tests name, such as 497,
    // 505 or 507, so an added type does not take one of them.
    EXPECT_EQ(sql().rawInsert(QStringLiteral("INSERT INTO bill_type (name) VALUES ('x')")), 513);

    // The key is the pair: the same bill may have other tags and the same tag other bills, but the
    // same link cannot be stored twice.
    sql().execute(QStringLiteral("INSERT INTO bill_tag_rel (billId, tagId) VALUES (1, 2)"));
    EXPECT_THROW(sql().execute(QStringLiteral("INSERT INTO bill_tag_rel (billId, tagId) VALUES (1, 2)")), SqlError);

    // SQLite accepts NULL in a primary key that is not an INTEGER PRIMARY KEY unless the column is
    // also declared NOT NULL. The key mark alone would let this row in, so app_kv.key needs both.
    EXPECT_THROW(sql().execute(QStringLiteral("INSERT INTO app_kv (`key`, value) VALUES (NULL, 'v')")), SqlError);
    sql().execute(QStringLiteral("INSERT INTO app_kv (`key`, value) VALUES ('k', 'v')"));
    // A plain INSERT on an existing key fails and does not replace the value; code that wants to
    // overwrite must say so in its statement.
    EXPECT_THROW(sql().execute(QStringLiteral("INSERT INTO app_kv (`key`, value) VALUES ('k', 'w')")), SqlError);

    // Each of these three statements leaves out exactly one NOT NULL column: bill here, then date,
    // then records of saving_bank. As the columns have no default, the missing value is NULL and
    // the row is refused.
    EXPECT_THROW(sql().execute(QStringLiteral("INSERT INTO recycle_bill (date, state) VALUES ('{}', 0)")), SqlError);
    EXPECT_THROW(sql().execute(QStringLiteral("INSERT INTO recycle_bill (bill, state) VALUES ('{}', 0)")), SqlError);
    EXPECT_THROW(sql().execute(QStringLiteral("INSERT INTO saving_bank (name, type, startMoney) VALUES ('s', 1, 0)")),
                 SqlError);

    // The other NOT NULL columns are filled in, so the bound chatId is the only thing that can
    // make this statement fail. It is then run with NULL, with a new id and with the same id
    // again.
    const QString chat
        = QStringLiteral("INSERT INTO chat_message (chatId, type, bid, content, own) VALUES (?1, 1, 1, 'c', 1)");
    EXPECT_THROW(sql().execute(chat, {SqlValue()}), SqlError);
    sql().execute(chat, {QStringLiteral("m1")});
    EXPECT_THROW(sql().execute(chat, {QStringLiteral("m1")}), SqlError);
}

// Opening must compare an index's definition and not just its name: one with the right name but
// other columns is replaced, and one that already matches is not built again at each start.
TEST_F(SchemaTest, AnIndexOverOtherColumnsIsMadeAgainAndAnUnchangedOneIsLeftAlone)
{
    // The root page is where an index's b-tree begins in the file. The names would look the same
    // after a rebuild, so the page number is added to them to notice an index that was dropped and
    // made again.
    const auto rootPages = [&] {
        QStringList pages;
        for (const SqlRow &row : sql().rawQuery(QStringLiteral(
                 "SELECT name || ':' || rootpage AS page FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                 "ORDER BY name")))
            pages.append(row.text(QStringLiteral("page")));
        return pages;
    };
    // Returns the CREATE statement as the file keeps it, or an empty string when there is no such
    // index, so that a missing index fails the comparison below instead of calling first() on an
    // empty list.
    const auto storedSql = [&](const QString &name) {
        const QList<SqlRow> rows
            = sql().rawQuery(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?1"), {name});
        return rows.isEmpty() ? QString() : rows.first().text(QStringLiteral("sql"));
    };
    // An open of a file that has every index as this version makes it
    // rebuilds none of them.
    const QStringList before = rootPages();
    DB::instance().close();
    DB::instance().ensureInitialized();
    EXPECT_EQ(rootPages(), before);

    // The totals index as an earlier version made it, without the flags.
    const QString totals = QStringLiteral("index_bill_record_bid_billTime_totals");
    // The index comes back under its own name but with fewer columns. CREATE INDEX IF NOT EXISTS
    // would leave it as it is, because it looks only at the name, so the open has to notice the
    // difference and drop it first.
    sql().execute(QStringLiteral("DROP INDEX `index_bill_record_bid_billTime_totals`"));
    sql().execute(QStringLiteral("CREATE INDEX `index_bill_record_bid_billTime_totals` ON `bill_record` (`bid`, "
                                 "`billTime`, `income`, `tid`, `amount`, `refundAmount`, `discount`, `extend2`, "
                                 "`combine`)"));
    DB::instance().close();
    DB::instance().ensureInitialized();
    // The closing bracket is part of the searched text, so these two columns must be the last ones
    // of the index and in this order.
    EXPECT_TRUE(storedSql(totals).contains(QLatin1String("`exchangerate`, `canReimbursement`)")))
        << storedSql(totals).toStdString();
    // A breakdown's flags are read from the index alone.
    const QString plan = sql()
                             .rawQuery(QStringLiteral("EXPLAIN QUERY PLAN SELECT tid, TOTAL(amount) FROM bill_record "
                                                      "WHERE bid = 1 AND billTime >= 0 AND billTime < 10 AND income "
                                                      "= 2 AND (noStatistics IS NULL OR noStatistics = 0) GROUP BY "
                                                      "tid"))
                             .first()
                             .text(QStringLiteral("detail"));
    // The query reads noStatistics, which the narrower form made above does not hold. With that
    // form the plan could not say COVERING, so this also proves that the index was really made
    // again.
    EXPECT_TRUE(plan.contains(QStringLiteral("COVERING INDEX ") + totals)) << plan.toStdString();
}
