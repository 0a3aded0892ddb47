#include "core/db/bill_account_sums.h"

#include "common/file_logger.h"
#include "core/db/countable_amount.h"
#include "core/db/sql_connection.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace BillAccountSums {

namespace {

const QString kKeyTable = QStringLiteral("bill_account_sum_key");
// The batch insert's pause, the month sums' own table: one pause holds
// every trigger that adds a new bill.
const QString kPauseTable = QStringLiteral("bill_month_sum_pause");

const QList<qint64> kLoanTypes {501, 502, 508, 509};
const QString kLoanTids = [] {
    QStringList ids;
    for (const qint64 tid : kLoanTypes)
        ids.append(QString::number(tid));
    return ids.join(QStringLiteral(", "));
}();

QString column(const QString &prefix, const char *name)
{
    return prefix + QLatin1String(name);
}

QString aliasOf(const QString &prefix)
{
    return prefix.isEmpty() ? QString() : prefix.left(prefix.size() - 1);
}

QString freeTerms(const QString &prefix)
{
    const QString paid = QStringLiteral("IFNULL(%1, %2)").arg(column(prefix, "payAmount"), column(prefix, "amount"));
    const QString income = column(prefix, "income");
    const QString tid = column(prefix, "tid");
    return QStringLiteral(R"(
    when %1 = 4 and %2 in (501, 508) then %3
    when %1 = 4 and %2 in (502, 509) then -%3
    when %1 = 2 then -%3
    when %1 = 1 then %3
    when %1 = 5 and %2 = 498 then %3)")
        .arg(income, tid, paid);
}

// A share in cents and the rest below a cent as a SELECT list, from a REAL
// value named `share`; `sign` -1 takes it away.
QString centsAndRest(const QString &share, int sign, bool aggregate)
{
    const QString cents = QStringLiteral("CAST(round(%1 * 100) AS INTEGER)").arg(share);
    const QString rest = QStringLiteral("(%1 - %2 / 100.0)").arg(share, cents);
    if (aggregate && sign < 0)
        return QStringLiteral("-CAST(total(%1) AS INTEGER), -total(%2)").arg(cents, rest);
    if (aggregate)
        return QStringLiteral("CAST(total(%1) AS INTEGER), total(%2)").arg(cents, rest);
    return sign > 0 ? cents + QStringLiteral(", ") + rest : QStringLiteral("-%1, -%2").arg(cents, rest);
}

// Each bill's (cid, share) for its own account and, when it is another
// one, its target account, from the bills `prefix` names (`from` and
// `where` empty for a trigger's row); `countable` the condition that the
// bill's money can be counted, the one over its money columns unless given.
QString accountSharesSql(const QString &prefix, const QString &from, const QString &where,
                         QString countable = QString())
{
    if (countable.isEmpty())
        countable = CountableAmount::billRowSql(aliasOf(prefix));
    const QString cid = column(prefix, "cid");
    const QString toCid = column(prefix, "toCid");
    const QString amount = column(prefix, "amount");
    const QString income = column(prefix, "income");
    const auto share = [&](const QString &transfer) {
        return QStringLiteral("CASE WHEN %1 THEN CAST(case%2\n    %3\n    else 0\n  end AS REAL) ELSE 0.0 END")
            .arg(countable, freeTerms(prefix), transfer);
    };
    const QString source = share(QStringLiteral("when %1 = 3 and (%2 IS NULL OR %2!=%3) then -IFNULL(%4, %5)")
                                     .arg(income, toCid, cid, column(prefix, "payAmount"), amount));
    const QString target = share(
        QStringLiteral("when %1 = 3 then IFNULL(%2, %3)").arg(income, column(prefix, "currencyAmount"), amount));
    const QString and_ = where.isEmpty() ? QString() : QStringLiteral(" AND ") + where;
    return QStringLiteral("SELECT %1 AS cid, %2 AS share %3 WHERE %1 IS NOT NULL%4 UNION ALL SELECT %5, %6 %3 WHERE %5 "
                          "IS NOT NULL AND (%1 IS NULL OR %1 != %5)%4")
        .arg(cid, source, from, and_, toCid, target);
}

// Each loan bill's (lid, loanIn, loanOut), for the bills `prefix` names.
QString loanSharesSql(const QString &prefix, const QString &from, const QString &where)
{
    const QString income = column(prefix, "income");
    const QString tid = column(prefix, "tid");
    const QString amount = column(prefix, "amount");
    return QStringLiteral("SELECT %1 AS lid, CAST(case when %2 = 4 and %3 = 501 then %4 when %2 = 4 and %3 = 509 then "
                          "-%4 else 0 end AS REAL) AS loanIn, CAST(case when %2 = 4 and %3 = 502 then %4 when %2 = 4 "
                          "and %3 = 508 then -%4 else 0 end AS REAL) AS loanOut %5 WHERE %3 IN (%6) AND %1 IS NOT "
                          "NULL AND %7%8")
        .arg(column(prefix, "extend3"), income, tid, amount, from, kLoanTids,
             CountableAmount::billRowSql(aliasOf(prefix)),
             where.isEmpty() ? QString() : QStringLiteral(" AND ") + where);
}

const QString kAddToAccount = QStringLiteral(
    " ON CONFLICT (cid) DO UPDATE SET bills = bills + excluded.bills, cents = cents + excluded.cents, rest = rest + "
    "excluded.rest");
const QString kAddToLoan = QStringLiteral(
    " ON CONFLICT (lid) DO UPDATE SET bills = bills + excluded.bills, inCents = inCents + excluded.inCents, inRest = "
    "inRest + excluded.inRest, outCents = outCents + excluded.outCents, outRest = outRest + excluded.outRest");

// The two statements that add (sign 1) or take away (-1) the bills of a
// source, grouped when `aggregate`; `countable` as for accountSharesSql.
QString addSql(const QString &prefix, const QString &from, const QString &where, int sign, bool aggregate,
               const QString &countable = QString())
{
    const QString bills
        = aggregate ? (sign < 0 ? QStringLiteral("-count(*)") : QStringLiteral("count(*)")) : QString::number(sign);
    const QString group = aggregate ? QStringLiteral(" GROUP BY 1") : QString();
    // LIMIT keeps SQLite from copying each term into every sum that reads it.
    const QString limit = aggregate ? QStringLiteral(" LIMIT -1") : QString();
    return QStringLiteral("INSERT INTO bill_account_sum (cid, bills, cents, rest) SELECT S.cid, %1, %2 FROM (%3%4) AS "
                          "S WHERE true%5%6;")
               .arg(bills, centsAndRest(QStringLiteral("S.share"), sign, aggregate),
                    accountSharesSql(prefix, from, where, countable), limit, group, kAddToAccount)
        + QStringLiteral(
              " INSERT INTO bill_loan_sum (lid, bills, inCents, inRest, outCents, outRest) SELECT S.lid, %1, "
              "%2, %3 FROM (%4%5) AS S WHERE true%6%7;")
              .arg(bills, centsAndRest(QStringLiteral("S.loanIn"), sign, aggregate),
                   centsAndRest(QStringLiteral("S.loanOut"), sign, aggregate), loanSharesSql(prefix, from, where),
                   limit, group, kAddToLoan);
}

QString removeSql(const QString &prefix)
{
    // A row without bills goes, and with it what rounding left of it.
    return addSql(prefix, QString(), QString(), -1, false)
        + QStringLiteral(" DELETE FROM bill_account_sum WHERE bills <= 0 AND cid IN (%1, %2); DELETE FROM "
                         "bill_loan_sum WHERE bills <= 0 AND lid = %3;")
              .arg(column(prefix, "cid"), column(prefix, "toCid"), column(prefix, "extend3"));
}

// True for a bill row that may count for an account or a loan.
QString touchesSql(const QString &prefix)
{
    return QStringLiteral("(%1 IS NOT NULL OR %2 IS NOT NULL OR (%3 IN (%4) AND %5 IS NOT NULL))")
        .arg(column(prefix, "cid"), column(prefix, "toCid"), column(prefix, "tid"), kLoanTids,
             column(prefix, "extend3"));
}

// True for an update that may move the bill's shares: a type changed
// between two that count alike (a category moved to another) moves none.
QString changedSql()
{
    QStringList terms;
    for (const char *name : {"cid", "toCid", "income", "amount", "payAmount", "currencyAmount", "refundAmount",
                             "exchangerate", "discount", "extend3"})
        terms.append(QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(QLatin1String(name)));
    terms.append(
        QStringLiteral("(OLD.tid IS NOT NEW.tid AND (OLD.tid IN (498, %1) OR NEW.tid IN (498, %1)))").arg(kLoanTids));
    return QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// The columns whose change moves a bill's shares.
const QString kWatchedColumns = QStringLiteral(
    "cid, toCid, income, tid, amount, payAmount, currencyAmount, refundAmount, exchangerate, discount, extend3");

const QStringList kTriggers {QStringLiteral("bill_account_sum_insert"), QStringLiteral("bill_account_sum_delete"),
                             QStringLiteral("bill_account_sum_update_old"),
                             QStringLiteral("bill_account_sum_update_new")};

QStringList schemaStatements()
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS `bill_account_sum` (`cid` INTEGER NOT NULL PRIMARY KEY, `bills` "
                       "INTEGER NOT NULL, `cents` INTEGER NOT NULL, `rest` REAL NOT NULL) WITHOUT ROWID"),
        // The loan column as the bills store it: the loan table's join
        // compares it as the statement over the bills does.
        QStringLiteral("CREATE TABLE IF NOT EXISTS `bill_loan_sum` (`lid` BLOB NOT NULL PRIMARY KEY, `bills` INTEGER "
                       "NOT NULL, `inCents` INTEGER NOT NULL, `inRest` REAL NOT NULL, `outCents` INTEGER NOT NULL, "
                       "`outRest` REAL NOT NULL) WITHOUT ROWID"),
        // What the rows were worked out by: another build's terms fill them
        // again.
        QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (`key` TEXT NOT NULL)").arg(kKeyTable),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS `%1` AFTER INSERT ON `bill_record` WHEN NOT EXISTS (SELECT 1 "
                       "FROM `%2`) AND %3 BEGIN %4 END")
            .arg(kTriggers.at(0), kPauseTable, touchesSql(QStringLiteral("NEW.")),
                 addSql(QStringLiteral("NEW."), QString(), QString(), 1, false)),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS `%1` AFTER DELETE ON `bill_record` WHEN %2 BEGIN %3 END")
            .arg(kTriggers.at(1), touchesSql(QStringLiteral("OLD.")), removeSql(QStringLiteral("OLD."))),
        QStringLiteral(
            "CREATE TRIGGER IF NOT EXISTS `%1` AFTER UPDATE OF %2 ON `bill_record` WHEN %3 AND %4 BEGIN %5 END")
            .arg(kTriggers.at(2), kWatchedColumns, touchesSql(QStringLiteral("OLD.")), changedSql(),
                 removeSql(QStringLiteral("OLD."))),
        QStringLiteral(
            "CREATE TRIGGER IF NOT EXISTS `%1` AFTER UPDATE OF %2 ON `bill_record` WHEN %3 AND %4 BEGIN %5 END")
            .arg(kTriggers.at(3), kWatchedColumns, touchesSql(QStringLiteral("NEW.")), changedSql(),
                 addSql(QStringLiteral("NEW."), QString(), QString(), 1, false)),
    };
}

QString asStored(QString statement)
{
    statement.replace(QStringLiteral(" IF NOT EXISTS"), QString());
    return statement;
}

QString fingerprint()
{
    return QString::fromLatin1(
        QCryptographicHash::hash(schemaStatements().join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1)
            .toHex());
}

bool hasSchemaObject(SqlConnection &connection, const QString &type, const QString &name)
{
    return !connection
                .rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = ?1 AND name = ?2"), {type, name})
                .isEmpty();
}

} // namespace

bool typeChangeMovesShares(qint64 tid)
{
    // The types changedSql names.
    return tid == 498 || kLoanTypes.contains(tid);
}

QString accountFreeTerms(const QString &alias)
{
    return freeTerms(alias.isEmpty() ? QString() : alias + QLatin1Char('.'));
}

QStringList definitions()
{
    return schemaStatements();
}

void create(SqlConnection &connection)
{
    for (const QString &statement : schemaStatements())
        connection.execute(statement);
    rebuild(connection);
}

void rebuild(SqlConnection &connection)
{
    connection.execute(QStringLiteral("DELETE FROM bill_account_sum"));
    connection.execute(QStringLiteral("DELETE FROM bill_loan_sum"));
    // Every bill's shares from the account indexes alone, which hold the
    // money columns of the shares but not the others a bill may not count
    // by: those few bills are found through their own partial index, whose
    // condition this is word for word.
    const QString countable = QStringLiteral("B.rid NOT IN (SELECT A.rid FROM bill_record AS A WHERE NOT %1)")
                                  .arg(CountableAmount::billRowSql(QStringLiteral("A")));
    for (const QString &statement :
         addSql(QStringLiteral("B."), QStringLiteral("FROM bill_record AS B"), QString(), 1, true, countable)
             .split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!statement.trimmed().isEmpty())
            connection.execute(statement);
    }
    connection.execute(QStringLiteral("DELETE FROM `%1`").arg(kKeyTable));
    connection.execute(QStringLiteral("INSERT INTO `%1` (key) VALUES (?1)").arg(kKeyTable), {fingerprint()});
}

void ensure(SqlConnection &connection, bool rebuildAnyway)
{
    if (!hasSchemaObject(connection, QStringLiteral("table"), QStringLiteral("bill_record")))
        return;
    bool complete = hasSchemaObject(connection, QStringLiteral("table"), QLatin1String(kAccountTable))
        && hasSchemaObject(connection, QStringLiteral("table"), QLatin1String(kLoanTable))
        && hasSchemaObject(connection, QStringLiteral("table"), kKeyTable);
    static const QRegularExpression named(QStringLiteral("^CREATE TRIGGER IF NOT EXISTS `(\\w+)`"));
    for (const QString &statement : schemaStatements()) {
        const QRegularExpressionMatch match = named.match(statement);
        if (!match.hasMatch())
            continue;
        const QList<SqlRow> stored = connection.rawQuery(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?1"), {match.captured(1)});
        if (stored.isEmpty()) {
            complete = false;
            continue;
        }
        if (stored.first().text(QStringLiteral("sql")) == asStored(statement))
            continue;
        connection.execute(QStringLiteral("DROP TRIGGER `%1`").arg(match.captured(1)));
        complete = false;
    }
    for (const QString &statement : schemaStatements())
        connection.execute(statement);
    // Read first: an open that finds everything in place writes nothing.
    const QList<SqlRow> key = connection.rawQuery(QStringLiteral("SELECT key FROM `%1`").arg(kKeyTable));
    const bool sameKey = key.size() == 1 && key.first().text(QStringLiteral("key")) == fingerprint();
    if (complete && sameKey && !rebuildAnyway)
        return;
    logInfo(QStringLiteral("The account totals of the bills are worked out again: %1")
                .arg(!complete      ? QStringLiteral("a table or trigger was missing or changed")
                         : !sameKey ? QStringLiteral("they were worked out by other terms")
                                    : QStringLiteral("a batch left the insert triggers paused")),
            QStringLiteral("database"));
    rebuild(connection);
}

void addBills(SqlConnection &connection, const QString &from, const SqlArgs &args, int sign)
{
    for (const QString &statement :
         addSql(QStringLiteral("B."), from, QString(), sign, true).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!statement.trimmed().isEmpty())
            connection.execute(statement, args);
    }
    if (sign < 0)
        return;
    // A row left without bills goes, as the triggers take it away.
    connection.execute(QStringLiteral("DELETE FROM bill_account_sum WHERE bills <= 0"));
    connection.execute(QStringLiteral("DELETE FROM bill_loan_sum WHERE bills <= 0"));
}

void addInserted(SqlConnection &connection, const QString &idRunsJson)
{
    const QString from = QStringLiteral(
        "FROM json_each(?1) AS R JOIN bill_record AS B ON B.rid BETWEEN R.value ->> 0 AND R.value ->> 1");
    for (const QString &statement :
         addSql(QStringLiteral("B."), from, QString(), 1, true).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!statement.trimmed().isEmpty())
            connection.execute(statement, {idRunsJson});
    }
}

QString accountTotalSql(const QString &cid)
{
    return QStringLiteral("IFNULL((SELECT S.cents / 100.0 + S.rest FROM bill_account_sum AS S WHERE S.cid = %1), 0.0)")
        .arg(cid);
}

QString accountTotalsSql()
{
    return QStringLiteral("SELECT cid, cents / 100.0 + rest AS total FROM bill_account_sum");
}

QString countedLoanTotalsSql()
{
    return QStringLiteral("SELECT L.lid AS lid, S.inCents / 100.0 + S.inRest AS loanIn, S.outCents / 100.0 + "
                          "S.outRest AS loanOut FROM bill_loan_sum AS S JOIN loan AS L ON L.lid = S.lid WHERE L.del "
                          "is null and (L.reckon=1 or L.reckon is null)");
}

} // namespace BillAccountSums
