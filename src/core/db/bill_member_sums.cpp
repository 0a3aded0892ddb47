#include "core/db/bill_member_sums.h"

#include "core/db/bill_month_sums.h"
#include "core/db/countable_amount.h"
#include "core/db/kept_schema.h"
#include "core/db/sql_connection.h"

namespace BillMemberSums {

namespace {

const QString kKeyTable = QStringLiteral("bill_member_month_sum_key");

// A kept table: its name and key columns. Both hold the same shares, one
// by local month for the trends, one by type for the breakdowns, each with
// the book, kind and budget mark the analysis filters by.
struct KeptTable
{
    QString name;
    QString keys;
};

const QList<KeptTable> &keptTables()
{
    static const QList<KeptTable> tables {
        {QLatin1String(kTable), QStringLiteral("memberId, month, bid, income, budget, own")},
        {QLatin1String(kTypeTable), QStringLiteral("memberId, tid, bid, income, budget")},
    };
    return tables;
}

const QString kMoneyColumns = QStringLiteral("bills, shareCents, shareRest, discountCents, discountRest");

// The bill columns whose change moves a share into, out of or between rows.
const QString kWatchedBillColumns = QStringLiteral(
    "rid, bid, tid, income, billTime, excludeBudget, noStatistics, extend2, amount, refundAmount, currencyAmount, "
    "payAmount, exchangerate, discount");
const QString kWatchedLinkColumns = QStringLiteral("billId, memberId, amount");

QString nullKey()
{
    return QString::number(BillMonthSums::kNullKey);
}

// Where a statement finds its bill and link rows: `bill` and `link` are the
// column prefixes ("NEW.", "OLD.", "B.", "L."), `from` and `where` the
// clause that names them.
struct Shares
{
    QString bill;
    QString link;
    QString from;
    QString where;
    QString tid = QString();
};

// The bill row of a trigger on bill_record (`prefix` "NEW." or "OLD.") and
// its links.
Shares ofBill(const QString &prefix)
{
    return {prefix, QStringLiteral("L."), QStringLiteral("FROM bill_member_rel AS L"),
            QStringLiteral("L.billId = %1rid").arg(prefix)};
}

// The link row of a trigger on bill_member_rel and its bill.
Shares ofLink(const QString &prefix)
{
    return {QStringLiteral("B."), prefix, QStringLiteral("FROM bill_record AS B"),
            QStringLiteral("B.rid = %1billId").arg(prefix)};
}

// True for a bill whose shares are summed: an expense with refunds or a
// reimbursement (extend2) counts its share less what came back to the
// member, which the other bills decide. The time is read with a unary
// plus, so that a statement over named bills reads them by id rather than
// every bill of the time range.
QString keptSql(const QString &bill)
{
    const QString alias = bill.left(bill.size() - 1);
    return QStringLiteral("(typeof(%1billTime) = 'integer' AND +%1billTime BETWEEN %2 AND %3 AND %4 AND "
                          "COALESCE(%1noStatistics, 0) = 0 AND (IFNULL(%1extend2, '') = '' OR %1income IS NOT 2))")
        .arg(bill)
        .arg(BillMonthSums::kFirstSummedMs)
        .arg(BillMonthSums::kLastSummedMs)
        .arg(CountableAmount::billRowSql(alias));
}

// The keys and the money of one share as a SELECT list: memberId, month,
// bid, tid, income, budget, own (1 unless a refund or reimbursement type),
// shareValue and discountValue.
QString termsSql(const Shares &shares)
{
    const QString &b = shares.bill;
    const QString tid = shares.tid.isEmpty() ? b + QStringLiteral("tid") : shares.tid;
    return QStringLiteral("%2memberId AS memberId, CAST(strftime('%Y%m', %1billTime / 1000.0, 'unixepoch', "
                          "'localtime') AS INTEGER) AS month, COALESCE(%1bid, %3) AS bid, COALESCE(%4, %3) AS tid, "
                          "COALESCE(%1income, %3) AS income, CASE WHEN %1excludeBudget = 1 THEN 1 WHEN "
                          "%1excludeBudget IS NULL OR %1excludeBudget = 0 THEN 0 ELSE 2 END AS budget, CASE WHEN "
                          "%4 NOT IN (506, 507) THEN 1 ELSE 0 END AS own, ")
               .arg(b, shares.link, nullKey(), tid)
        // TOTAL's reading of each value: NULL as none, text as its number.
        + QStringLiteral("IFNULL(%1amount + 0.0, 0.0) AS shareValue, IFNULL(%2discount + 0.0, 0.0) AS discountValue")
              .arg(shares.link, b);
}

QString keyColumnsOf(const QString &keyList, const QString &alias)
{
    QStringList keys = keyList.split(QStringLiteral(", "));
    for (QString &key : keys)
        key.prepend(alias + QLatin1Char('.'));
    return keys.join(QStringLiteral(", "));
}

// The summed row values of a source of termsSql columns named T, taken with
// `sign`.
QString valuesSql(int sign, bool aggregate)
{
    const QString minus = sign < 0 ? QStringLiteral("-") : QString();
    return minus + (aggregate ? QStringLiteral("count(*), ") : QStringLiteral("1, "))
        + KeptSchema::centsAndRestSql(QStringLiteral("T.shareValue"), sign, aggregate) + QStringLiteral(", ")
        + KeptSchema::centsAndRestSql(QStringLiteral("T.discountValue"), sign, aggregate);
}

QString addToRowSql(const QString &keys)
{
    return KeptSchema::addToRowSql(keys, kMoneyColumns);
}

// The shares `shares` names added (1) or taken away (-1), in statements
// ending with ';'. A trigger's (`trigger`) names one bill's links or one
// link, each of its own row (a bill links a member once), so they are
// written one by one without grouping; its removal takes away the rows it
// left without bills.
QString applySql(const Shares &shares, int sign, bool trigger)
{
    const QString where = shares.where.isEmpty() ? QString() : shares.where + QStringLiteral(" AND ");
    const QString anyWhere = shares.where.isEmpty() ? QStringLiteral("1") : shares.where;
    QString sql;
    for (const KeptTable &table : keptTables()) {
        // LIMIT keeps SQLite from copying each term into every sum that
        // reads it.
        sql += QStringLiteral("INSERT INTO %1 (%2, %3) SELECT %4, %5 FROM (SELECT %6 %7 WHERE %8%9%10) AS T "
                              "WHERE T.month IS NOT NULL%11")
                   .arg(table.name, table.keys, kMoneyColumns, keyColumnsOf(table.keys, QStringLiteral("T")),
                        valuesSql(sign, !trigger), termsSql(shares), shares.from, where, keptSql(shares.bill),
                        trigger ? QString() : QStringLiteral(" LIMIT -1"),
                        trigger ? QString()
                                : QStringLiteral(" GROUP BY ") + keyColumnsOf(table.keys, QStringLiteral("T")))
            + addToRowSql(table.keys) + QLatin1Char(';');
        if (sign < 0 && trigger) {
            // A row without bills goes, and with it what rounding left of it.
            sql += QStringLiteral(" DELETE FROM %1 WHERE bills <= 0 AND (%2) IN (SELECT %3 FROM (SELECT %4 %5 WHERE "
                                  "%6) AS T);")
                       .arg(table.name, table.keys, keyColumnsOf(table.keys, QStringLiteral("T")), termsSql(shares),
                            shares.from, anyWhere);
        }
    }
    const QString pair = QStringLiteral("%1memberId, %2rid %3 WHERE ").arg(shares.link, shares.bill, shares.from);
    if (sign > 0) {
        sql += QStringLiteral(" INSERT OR IGNORE INTO bill_member_outside (memberId, billId) SELECT %1%2NOT %3;")
                   .arg(pair, where, keptSql(shares.bill));
        return sql;
    }
    sql += QStringLiteral(" DELETE FROM bill_member_outside WHERE (memberId, billId) IN (SELECT %1%2);")
               .arg(pair, anyWhere);
    return sql;
}

QString hasLinksSql(const QString &prefix)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM bill_member_rel WHERE billId = %1rid)").arg(prefix);
}

QStringList schemaStatements()
{
    const QString newBill = QStringLiteral("NEW.");
    const QString oldBill = QStringLiteral("OLD.");
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS `bill_member_month_sum` (`memberId` INTEGER NOT NULL, `month` "
                       "INTEGER NOT NULL, `bid` INTEGER NOT NULL, `income` INTEGER NOT NULL, `budget` INTEGER NOT "
                       "NULL, `own` INTEGER NOT NULL, `bills` INTEGER NOT NULL, `shareCents` INTEGER NOT NULL, "
                       "`shareRest` REAL NOT NULL, `discountCents` INTEGER NOT NULL, `discountRest` REAL NOT NULL, "
                       "PRIMARY KEY (`memberId`, `month`, `bid`, `income`, `budget`, `own`)) WITHOUT ROWID"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS `bill_member_type_sum` (`memberId` INTEGER NOT NULL, `tid` "
                       "INTEGER NOT NULL, `bid` INTEGER NOT NULL, `income` INTEGER NOT NULL, `budget` INTEGER NOT "
                       "NULL, `bills` INTEGER NOT NULL, `shareCents` INTEGER NOT NULL, `shareRest` REAL NOT NULL, "
                       "`discountCents` INTEGER NOT NULL, `discountRest` REAL NOT NULL, PRIMARY KEY (`memberId`, "
                       "`tid`, `bid`, `income`, `budget`)) WITHOUT ROWID"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS `bill_member_outside` (`memberId` INTEGER NOT NULL, `billId` "
                       "INTEGER NOT NULL, PRIMARY KEY (`memberId`, `billId`)) WITHOUT ROWID"),
        // What the rows were worked out by: another build's terms fill them
        // again.
        QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (`key` TEXT NOT NULL)").arg(kKeyTable),
        // A bill is most often written before its links: the triggers of
        // the bill run only for a bill that has them.
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS `bill_member_sum_bill_insert` AFTER INSERT ON `bill_record` WHEN "
                       "NOT EXISTS (SELECT 1 FROM `%1`) AND %2 BEGIN %3 END")
            .arg(BillMonthSums::pauseTable(), hasLinksSql(newBill), applySql(ofBill(newBill), 1, true)),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS `bill_member_sum_bill_delete` AFTER DELETE ON `bill_record` WHEN "
                       "%1 BEGIN %2 END")
            .arg(hasLinksSql(oldBill), applySql(ofBill(oldBill), -1, true)),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS `bill_member_sum_bill_update` AFTER UPDATE OF %1 ON "
                       "`bill_record` WHEN %2 AND (%3 OR %4) BEGIN %5 %6 END")
            .arg(kWatchedBillColumns, KeptSchema::changedSql(kWatchedBillColumns), hasLinksSql(oldBill),
                 hasLinksSql(newBill), applySql(ofBill(oldBill), -1, true), applySql(ofBill(newBill), 1, true)),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS `bill_member_sum_link_insert` AFTER INSERT ON `bill_member_rel` "
                       "BEGIN %1 END")
            .arg(applySql(ofLink(newBill), 1, true)),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS `bill_member_sum_link_delete` AFTER DELETE ON `bill_member_rel` "
                       "BEGIN %1 END")
            .arg(applySql(ofLink(oldBill), -1, true)),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS `bill_member_sum_link_update` AFTER UPDATE OF %1 ON "
                       "`bill_member_rel` WHEN %2 BEGIN %3 %4 END")
            .arg(kWatchedLinkColumns, KeptSchema::changedSql(kWatchedLinkColumns), applySql(ofLink(oldBill), -1, true),
                 applySql(ofLink(newBill), 1, true)),
    };
}

} // namespace

void rebuild(SqlConnection &connection);

const KeptSchema::KeptFigures &figures()
{
    static const KeptSchema::KeptFigures kept {schemaStatements(),
                                               QLatin1String(kTable),
                                               kKeyTable,
                                               QString(),
                                               QStringLiteral("member month figures"),
                                               &rebuild};
    return kept;
}

void rebuild(SqlConnection &connection)
{
    for (const KeptTable &table : keptTables())
        connection.execute(QStringLiteral("DELETE FROM %1").arg(table.name));
    connection.execute(QStringLiteral("DELETE FROM bill_member_outside"));
    const Shares every {QStringLiteral("B."), QStringLiteral("L."),
                        QStringLiteral("FROM bill_record AS B JOIN bill_member_rel AS L ON L.billId = B.rid")};
    KeptSchema::runEach(connection, applySql(every, 1, false));
    KeptSchema::storeKey(connection, figures());
}

void ensure(SqlConnection &connection, bool rebuildAnyway, QStringList *deferredIndexes)
{
    KeptSchema::ensure(connection, figures(), rebuildAnyway, deferredIndexes);
}

void addBills(SqlConnection &connection, const QString &from, const SqlArgs &args, int sign, const QString &tid)
{
    // CROSS JOIN keeps the named bills as the outer loop: left to choose,
    // the planner may walk every link and look each up among the names.
    const Shares shares {QStringLiteral("B."), QStringLiteral("L."),
                         from + QStringLiteral(" CROSS JOIN bill_member_rel AS L ON L.billId = B.rid"), QString(), tid};
    KeptSchema::runEach(connection, applySql(shares, sign, false), args);
    if (sign > 0) {
        for (const KeptTable &table : keptTables())
            connection.execute(QStringLiteral("DELETE FROM %1 WHERE bills <= 0").arg(table.name));
    }
}

namespace {

QString sourceOf(const QString &table, const QString &keys, const QString &alias)
{
    QStringList columns;
    for (const QString &key : keys.split(QStringLiteral(", "))) {
        const bool nullable
            = key == QLatin1String("bid") || key == QLatin1String("tid") || key == QLatin1String("income");
        columns.append(nullable ? QStringLiteral("NULLIF(S.%1, %2) AS %1").arg(key, nullKey())
                                : QStringLiteral("S.%1 AS %1").arg(key));
    }
    return QStringLiteral("(SELECT %1, S.bills AS bills, S.shareCents / 100.0 + S.shareRest AS share, "
                          "S.discountCents / 100.0 + S.discountRest AS discount FROM %2 AS S) AS %3")
        .arg(columns.join(QStringLiteral(", ")), table, alias);
}

} // namespace

QString monthsSourceSql(const QString &alias)
{
    return sourceOf(keptTables().at(0).name, keptTables().at(0).keys, alias);
}

QString typesSourceSql(const QString &alias)
{
    return sourceOf(keptTables().at(1).name, keptTables().at(1).keys, alias);
}

} // namespace BillMemberSums
