#include "core/db/bill_account_sums.h"

#include "common/file_logger.h"
#include "core/db/bill_month_sums.h"
#include "core/db/countable_amount.h"
#include "core/db/kept_schema.h"
#include "core/db/sql_connection.h"

#include <QDate>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <limits>
#include <optional>

namespace BillAccountSums {

namespace {

const QString kKeyTable = QStringLiteral("bill_account_sum_key");

const QList<qint64> kLoanTypes {501, 502, 508, 509};
const QString kLoanTids = [] {
    QStringList ids;
    for (const qint64 tid : kLoanTypes)
        ids.append(QString::number(tid));
    return ids.join(QStringLiteral(", "));
}();
const QString kDaysFilledTable = QStringLiteral("bill_account_day_sum_filled");
// The accounts whose day sums are still to fill while they are unfilled, so
// that a run that ends before the last one goes on at the next open. Not
// one of the definitions: it changes no figure, so no file's totals are
// worked out again for it.
const QString kDaysPendingTable = QLatin1String(kDaysPendingTableName);

const QString kDayWatchedColumns
    = QStringLiteral("cid, toCid, income, tid, amount, payAmount, currencyAmount, refundAmount, exchangerate, "
                     "discount, billTime, payState, bnplPaidTime");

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
// Adds a row of money in and out to the one of the same `key`.
QString addInAndOut(const QString &key)
{
    return QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET bills = bills + excluded.bills, inCents = inCents + "
                          "excluded.inCents, inRest = inRest + excluded.inRest, outCents = outCents + "
                          "excluded.outCents, outRest = outRest + excluded.outRest")
        .arg(key);
}

// The bill count of a row of added bills, and the grouping and limit of
// the select that adds them: grouped by the first `keys` columns when
// `aggregate`, else one bill of `sign`.
struct Grouping
{
    QString bills;
    QString group;
    QString limit;
};
Grouping groupingOf(int sign, bool aggregate, const QString &keys)
{
    if (!aggregate)
        return {QString::number(sign), QString(), QString()};
    // LIMIT keeps SQLite from copying each term into every sum that reads it.
    return {sign < 0 ? QStringLiteral("-count(*)") : QStringLiteral("count(*)"), QStringLiteral(" GROUP BY ") + keys,
            QStringLiteral(" LIMIT -1")};
}

// The two statements that add (sign 1) or take away (-1) the bills of a
// source, grouped when `aggregate`; `countable` as for accountSharesSql.
QString addSql(const QString &prefix, const QString &from, const QString &where, int sign, bool aggregate,
               const QString &countable = QString())
{
    const auto [bills, group, limit] = groupingOf(sign, aggregate, QStringLiteral("1"));
    return QStringLiteral("INSERT INTO bill_account_sum (cid, bills, cents, rest) SELECT S.cid, %1, %2 FROM (%3%4) AS "
                          "S WHERE true%5%6;")
               .arg(bills, centsAndRest(QStringLiteral("S.share"), sign, aggregate),
                    accountSharesSql(prefix, from, where, countable), limit, group, kAddToAccount)
        + QStringLiteral(
              " INSERT INTO bill_loan_sum (lid, bills, inCents, inRest, outCents, outRest) SELECT S.lid, %1, "
              "%2, %3 FROM (%4%5) AS S WHERE true%6%7;")
              .arg(bills, centsAndRest(QStringLiteral("S.loanIn"), sign, aggregate),
                   centsAndRest(QStringLiteral("S.loanOut"), sign, aggregate), loanSharesSql(prefix, from, where),
                   limit, group, addInAndOut(QStringLiteral("lid")));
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

// The account page's figures: each account's listed bills per local day of
// their money time, with their money in and out of it as the page counts
// them (a bill is listed on its account and on its target account, except
// one from an account to itself that is no pay-later bill; money that cannot
// be read counts as none, but the bill is listed). A bill whose money time
// is not an instant between 1970 and 2037 (no time, or one the file's and
// the program's local time may read differently) is kept under day 0, and
// the page reads those few bills one by one.
QString dayOfMoneyTimeSql(const QString &prefix)
{
    const QString time = moneyTimeSql(aliasOf(prefix));
    return QStringLiteral("CASE WHEN %1 BETWEEN %2 AND %3 THEN CAST(strftime('%Y%m%d', %1 / 1000.0, 'unixepoch', "
                          "'localtime') AS INTEGER) ELSE 0 END")
        .arg(time)
        .arg(kFirstDayMs)
        .arg(kLastDayMs);
}

// A listed bill's money into (`in`) or out of the account `account` (an
// expression), the terms of the page's own reading.
QString dayFlowSql(const QString &prefix, const QString &account, bool in)
{
    const QString pay
        = QStringLiteral("IFNULL(%1, IFNULL(%2, 0))").arg(column(prefix, "payAmount"), column(prefix, "amount"));
    const QString income = column(prefix, "income");
    const QString tid = QStringLiteral("IFNULL(%1, 0)").arg(column(prefix, "tid"));
    const QString cid = column(prefix, "cid");
    const QString toCid = column(prefix, "toCid");
    if (in)
        return QStringLiteral(
                   "CASE WHEN %1 = 1 THEN %2 WHEN %1 = 4 AND %3 IN (501, 508) THEN %2 WHEN %1 = 5 AND %3 = 498 "
                   "THEN %2 WHEN %1 = 3 AND %4 = %5 AND %6 IS NOT %5 THEN IFNULL(%7, IFNULL(%8, 0)) ELSE 0 END")
            .arg(income, pay, tid, toCid, account, cid, column(prefix, "currencyAmount"), column(prefix, "amount"));
    return QStringLiteral("CASE WHEN %1 = 2 THEN %2 WHEN %1 = 4 AND %3 IN (502, 509) THEN %2 WHEN %1 = 3 AND %4 = %5 "
                          "AND %6 IS NOT %5 THEN %2 ELSE 0 END")
        .arg(income, pay, tid, cid, account, toCid);
}

// Each listed bill's (cid, day, inValue, outValue) for its account and, when
// it is another one, its target account.
QString daySharesSql(const QString &prefix, const QString &from, const QString &where, QString countable = QString(),
                     const QString &account = QString())
{
    if (countable.isEmpty())
        countable = CountableAmount::billRowSql(aliasOf(prefix));
    const QString cid = column(prefix, "cid");
    const QString toCid = column(prefix, "toCid");
    const QString and_ = where.isEmpty() ? QString() : QStringLiteral(" AND ") + where;
    const auto role = [&](const QString &account, const QString &listed) {
        return QStringLiteral(
                   "SELECT %1 AS cid, %2 AS day, CASE WHEN %3 THEN CAST(%4 AS REAL) ELSE 0.0 END AS inValue, "
                   "CASE WHEN %3 THEN CAST(%5 AS REAL) ELSE 0.0 END AS outValue %6 WHERE %7%8")
            .arg(account, dayOfMoneyTimeSql(prefix), countable, dayFlowSql(prefix, account, true),
                 dayFlowSql(prefix, account, false), from, listed, and_);
    };
    // With `account` (an expression), only that account's rows, each role
    // looked up by its own account column.
    const QString ownAccount = account.isEmpty() ? QString() : QStringLiteral(" AND %1 = %2").arg(cid, account);
    const QString asTarget = account.isEmpty() ? QString() : QStringLiteral(" AND %1 = %2").arg(toCid, account);
    return role(cid,
                QStringLiteral("%1 IS NOT NULL AND NOT (%1 IS %2 AND IFNULL(%3, 0) NOT IN (1, 2))%4")
                    .arg(cid, toCid, column(prefix, "payState"), ownAccount))
        + QStringLiteral(" UNION ALL ")
        + role(toCid, QStringLiteral("%1 IS NOT NULL AND %2 IS NOT %1%3").arg(toCid, cid, asTarget));
}

// The statement that adds (sign 1) or takes away (-1) the bills of a source
// to the day sums, as addSql.
QString addDaysSql(const QString &prefix, const QString &from, const QString &where, int sign, bool aggregate,
                   const QString &countable = QString(), const QString &account = QString())
{
    const auto [bills, group, limit] = groupingOf(sign, aggregate, QStringLiteral("1, 2"));
    return QStringLiteral("INSERT INTO bill_account_day_sum (cid, day, bills, inCents, inRest, outCents, outRest) "
                          "SELECT S.cid, S.day, %1, %2, %3 FROM (%4%5) AS S WHERE true%6%7;")
        .arg(bills, centsAndRest(QStringLiteral("S.inValue"), sign, aggregate),
             centsAndRest(QStringLiteral("S.outValue"), sign, aggregate),
             daySharesSql(prefix, from, where, countable, account), limit, group,
             addInAndOut(QStringLiteral("cid, day")));
}

QString removeDaysSql(const QString &prefix)
{
    return addDaysSql(prefix, QString(), QString(), -1, false)
        + QStringLiteral(" DELETE FROM bill_account_day_sum WHERE bills <= 0 AND cid IN (%1, %2);")
              .arg(column(prefix, "cid"), column(prefix, "toCid"));
}

// True for an update that may move a bill on the account pages: its
// accounts, kind, type, money, money time or pay-later state.
QString dayChangedSql()
{
    QStringList terms;
    for (const QString &name : kDayWatchedColumns.split(QStringLiteral(", ")))
        terms.append(QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(name));
    return QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// The columns whose change moves a bill's shares.
const QString kWatchedColumns = QStringLiteral(
    "cid, toCid, income, tid, amount, payAmount, currencyAmount, refundAmount, exchangerate, discount, extend3");

const QStringList kTriggers {QStringLiteral("bill_account_sum_insert"), QStringLiteral("bill_account_sum_delete"),
                             QStringLiteral("bill_account_sum_update_old"),
                             QStringLiteral("bill_account_sum_update_new")};
const QStringList kDayTriggers {
    QStringLiteral("bill_account_day_sum_insert"), QStringLiteral("bill_account_day_sum_delete"),
    QStringLiteral("bill_account_day_sum_update_old"), QStringLiteral("bill_account_day_sum_update_new")};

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
            .arg(kTriggers.at(0), BillMonthSums::pauseTable(), touchesSql(QStringLiteral("NEW.")),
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
        QStringLiteral("CREATE TABLE IF NOT EXISTS `bill_account_day_sum` (`cid` INTEGER NOT NULL, `day` INTEGER NOT "
                       "NULL, `bills` INTEGER NOT NULL, `inCents` INTEGER NOT NULL, `inRest` REAL NOT NULL, "
                       "`outCents` INTEGER NOT NULL, `outRest` REAL NOT NULL, PRIMARY KEY (`cid`, `day`)) WITHOUT "
                       "ROWID"),
        // One row once the day sums hold every bill: an open that must fill
        // them leaves it out and the fill to after the first screen.
        QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (`filled` INTEGER NOT NULL)").arg(kDaysFilledTable),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS `%1` AFTER INSERT ON `bill_record` WHEN NOT EXISTS (SELECT 1 "
                       "FROM `%2`) AND (NEW.cid IS NOT NULL OR NEW.toCid IS NOT NULL) BEGIN %3 END")
            .arg(kDayTriggers.at(0), BillMonthSums::pauseTable(),
                 addDaysSql(QStringLiteral("NEW."), QString(), QString(), 1, false)),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS `%1` AFTER DELETE ON `bill_record` WHEN OLD.cid IS NOT NULL OR "
                       "OLD.toCid IS NOT NULL BEGIN %2 END")
            .arg(kDayTriggers.at(1), removeDaysSql(QStringLiteral("OLD."))),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS `%1` AFTER UPDATE OF %2 ON `bill_record` WHEN (OLD.cid IS NOT "
                       "NULL OR OLD.toCid IS NOT NULL) AND %3 BEGIN %4 END")
            .arg(kDayTriggers.at(2), kDayWatchedColumns, dayChangedSql(), removeDaysSql(QStringLiteral("OLD."))),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS `%1` AFTER UPDATE OF %2 ON `bill_record` WHEN (NEW.cid IS NOT "
                       "NULL OR NEW.toCid IS NOT NULL) AND %3 BEGIN %4 END")
            .arg(kDayTriggers.at(3), kDayWatchedColumns, dayChangedSql(),
                 addDaysSql(QStringLiteral("NEW."), QString(), QString(), 1, false)),
    };
}

using KeptSchema::asStored;

QString fingerprint()
{
    return KeptSchema::fingerprintOf(schemaStatements());
}

constexpr auto hasSchemaObject = &KeptSchema::hasObject;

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

namespace {

bool daysFilled(SqlConnection &connection)
{
    return !connection.rawQuery(QStringLiteral("SELECT 1 FROM `%1` LIMIT 1").arg(kDaysFilledTable)).isEmpty();
}

void rebuildAccounts(SqlConnection &connection)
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

} // namespace

void rebuild(SqlConnection &connection)
{
    rebuildAccounts(connection);
    rebuildDays(connection);
}

namespace {

void makePendingTable(SqlConnection &connection)
{
    connection.execute(
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS `%1` (`cid` INTEGER NOT NULL PRIMARY KEY, `below` INTEGER) WITHOUT ROWID")
            .arg(kDaysPendingTable));
}

bool anyPending(SqlConnection &connection)
{
    return !connection.rawQuery(QStringLiteral("SELECT 1 FROM `%1` LIMIT 1").arg(kDaysPendingTable)).isEmpty();
}

qint64 utcStartOfDay(qint64 day)
{
    return QDate(int(day / 10000), int(day / 100 % 100), int(day % 100))
        .startOfDay(QTimeZone::utc())
        .toMSecsSinceEpoch();
}

constexpr qint64 kDayMs = 86400000LL;
constexpr qint64 kNoDayYet = 99999999;

// Replaces one account's day sums of the days in [`fromDay`, `toDay`) by its
// bills' grouped rows, found through the account and target account indexes
// by their money time in [`fromMs`, `toMs`), a range that holds every bill of
// those days; without `replace`, adds them to the rows there.
void fillAccountDayRange(SqlConnection &connection, qint64 cid, qint64 fromDay, qint64 toDay, qint64 fromMs,
                         qint64 toMs, bool replace = true)
{
    if (replace)
        connection.execute(QStringLiteral("DELETE FROM bill_account_day_sum WHERE cid = ?1 AND day >= ?2 AND day < ?3"),
                           {cid, fromDay, toDay});
    const QString time = moneyTimeSql(QStringLiteral("B"));
    const QString where = QStringLiteral("%1 >= ?2 AND %1 < ?3 AND %2 >= ?4 AND %2 < ?5")
                              .arg(time, dayOfMoneyTimeSql(QStringLiteral("B.")));
    for (const QString &statement : addDaysSql(QStringLiteral("B."), QStringLiteral("FROM bill_record AS B"), where, 1,
                                               true, QString(), QStringLiteral("?1"))
                                        .split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!statement.trimmed().isEmpty())
            connection.execute(statement, {cid, fromMs, toMs, fromDay, toDay});
    }
}

// One step of an account's fill: its days below the ones filled so far,
// newest first, about `bills` of its bills at a time (a day is never split),
// so that the busiest account does not hold the thread for long. The account
// leaves the pending ones with its last step, and the last one to go marks
// the day sums filled.
void fillAccountDays(SqlConnection &connection, qint64 cid, int bills)
{
    const QList<SqlRow> stored
        = connection.rawQuery(QStringLiteral("SELECT below FROM `%1` WHERE cid = ?1").arg(kDaysPendingTable), {cid});
    const std::optional<qint64> below
        = stored.isEmpty() ? std::nullopt : stored.first().optInteger(QStringLiteral("below"));
    const qint64 toDay = below.value_or(kNoDayYet);
    // Every bill before this time lies on a day below toDay, in any zone.
    const qint64 searchToMs = below ? utcStartOfDay(toDay) - kDayMs : kLastDayMs + 1;
    const qint64 toMs = below ? utcStartOfDay(toDay) + kDayMs : std::numeric_limits<qint64>::max();
    const QString time = moneyTimeSql(QString());
    std::optional<qint64> cut;
    for (const char *name : {"cid", "toCid"}) {
        const QList<SqlRow> found = connection.rawQuery(
            QStringLiteral("SELECT %1 AS t FROM bill_record WHERE %2 = ?1 AND %1 >= ?2 AND %1 < ?3 ORDER BY %1 DESC "
                           "LIMIT 1 OFFSET ?4")
                .arg(time, QLatin1String(name)),
            {cid, kFirstDayMs, searchToMs, bills});
        if (!found.isEmpty())
            cut = std::max(cut.value_or(0), found.first().integer(QStringLiteral("t")));
    }
    if (cut) {
        const qint64 fromDay = connection
                                   .rawQuery(QStringLiteral("SELECT CAST(strftime('%Y%m%d', ?1 / 1000.0, "
                                                            "'unixepoch', 'localtime') AS INTEGER) AS day"),
                                             {*cut})
                                   .first()
                                   .integer(QStringLiteral("day"));
        fillAccountDayRange(connection, cid, fromDay, toDay, utcStartOfDay(fromDay) - kDayMs, toMs);
        connection.execute(QStringLiteral("INSERT INTO `%1` (cid, below) VALUES (?1, ?2) ON CONFLICT (cid) DO "
                                          "UPDATE SET below = excluded.below")
                               .arg(kDaysPendingTable),
                           {cid, fromDay});
        return;
    }
    // The rest, with the bills of day 0 (no time, or one outside the days
    // kept) at either end.
    const qint64 min = std::numeric_limits<qint64>::min();
    fillAccountDayRange(connection, cid, 0, toDay, min, toMs);
    if (below)
        fillAccountDayRange(connection, cid, 0, 1, std::max(toMs, kLastDayMs + 1), std::numeric_limits<qint64>::max(),
                            false);
    connection.execute(QStringLiteral("DELETE FROM `%1` WHERE cid = ?1").arg(kDaysPendingTable), {cid});
    if (!anyPending(connection) && !daysFilled(connection))
        connection.execute(QStringLiteral("INSERT INTO `%1` (filled) VALUES (1)").arg(kDaysFilledTable));
}

} // namespace

void refillDays(SqlConnection &connection, QStringList *deferred)
{
    if (!deferred) {
        rebuildDays(connection);
        return;
    }
    // Until an account's fill, the triggers' changes to its emptied sums
    // mean nothing; its fill replaces them, in one transaction. An account
    // that gets its first bill later is summed by the triggers alone.
    makePendingTable(connection);
    connection.execute(QStringLiteral("DELETE FROM bill_account_day_sum"));
    connection.execute(QStringLiteral("DELETE FROM `%1`").arg(kDaysFilledTable));
    connection.execute(QStringLiteral("DELETE FROM `%1`").arg(kDaysPendingTable));
    // Every account a bill names, one index seek each instead of a read of
    // every bill's entry.
    for (const char *name : {"cid", "toCid"})
        connection.execute(QStringLiteral("INSERT OR IGNORE INTO `%1` (cid) WITH RECURSIVE N(cid) AS (SELECT "
                                          "min(%2) FROM bill_record UNION ALL SELECT (SELECT min(%2) FROM "
                                          "bill_record WHERE %2 > N.cid) FROM N WHERE N.cid IS NOT NULL) SELECT "
                                          "cid FROM N WHERE cid IS NOT NULL")
                               .arg(kDaysPendingTable, QLatin1String(name)));
    if (!anyPending(connection)) {
        connection.execute(QStringLiteral("INSERT INTO `%1` (filled) VALUES (1)").arg(kDaysFilledTable));
        return;
    }
    if (!deferred->contains(QLatin1String(kDaysFillStep)))
        deferred->append(QLatin1String(kDaysFillStep));
}

bool fillNextDays(SqlConnection &connection, int bills)
{
    if (daysFilled(connection))
        return false;
    makePendingTable(connection);
    const QList<SqlRow> next
        = connection.rawQuery(QStringLiteral("SELECT cid FROM `%1` ORDER BY cid LIMIT 1").arg(kDaysPendingTable));
    if (next.isEmpty()) {
        // Unfilled with no account named: marked so by an earlier build.
        rebuildDays(connection);
        return false;
    }
    fillAccountDays(connection, next.first().integer(QStringLiteral("cid")), bills);
    return anyPending(connection);
}

void fillDaysIfPending(SqlConnection &connection, qint64 cid)
{
    if (daysFilled(connection))
        return;
    makePendingTable(connection);
    const bool pending
        = !connection.rawQuery(QStringLiteral("SELECT 1 FROM `%1` WHERE cid = ?1").arg(kDaysPendingTable), {cid})
               .isEmpty();
    if (!pending && anyPending(connection))
        return;
    connection.transaction([&] {
        if (pending) {
            while (!daysFilled(connection)
                   && !connection
                           .rawQuery(QStringLiteral("SELECT 1 FROM `%1` WHERE cid = ?1").arg(kDaysPendingTable), {cid})
                           .isEmpty())
                fillAccountDays(connection, cid, kDaysFillBills);
        } else
            rebuildDays(connection);
    });
}

void fillDaysIfPending(SqlConnection &connection)
{
    if (daysFilled(connection))
        return;
    logInfo(QStringLiteral("The accounts' day sums are filled"), QStringLiteral("database"));
    connection.transaction([&] {
        while (fillNextDays(connection)) { }
    });
}

void rebuildDays(SqlConnection &connection)
{
    makePendingTable(connection);
    connection.execute(QStringLiteral("DELETE FROM bill_account_day_sum"));
    for (const QString &statement :
         addDaysSql(QStringLiteral("B."), QStringLiteral("FROM bill_record AS B"), QString(), 1, true)
             .split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!statement.trimmed().isEmpty())
            connection.execute(statement);
    }
    connection.execute(QStringLiteral("DELETE FROM `%1`").arg(kDaysPendingTable));
    connection.execute(QStringLiteral("DELETE FROM `%1`").arg(kDaysFilledTable));
    connection.execute(QStringLiteral("INSERT INTO `%1` (filled) VALUES (1)").arg(kDaysFilledTable));
}

void ensure(SqlConnection &connection, bool rebuildAnyway, QStringList *deferred)
{
    if (!hasSchemaObject(connection, QStringLiteral("table"), QStringLiteral("bill_record")))
        return;
    bool complete = hasSchemaObject(connection, QStringLiteral("table"), QLatin1String(kAccountTable))
        && hasSchemaObject(connection, QStringLiteral("table"), QLatin1String(kLoanTable))
        && hasSchemaObject(connection, QStringLiteral("table"), kKeyTable)
        && hasSchemaObject(connection, QStringLiteral("table"), QLatin1String(kDayTable))
        && hasSchemaObject(connection, QStringLiteral("table"), kDaysFilledTable);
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
    if (complete && sameKey && !rebuildAnyway) {
        // Left to fill by an earlier run that ended before its fill: it
        // goes on with the accounts still to fill.
        if (!daysFilled(connection)) {
            makePendingTable(connection);
            if (deferred && anyPending(connection)) {
                if (!deferred->contains(QLatin1String(kDaysFillStep)))
                    deferred->append(QLatin1String(kDaysFillStep));
            } else {
                refillDays(connection, deferred);
            }
        }
        return;
    }
    logInfo(QStringLiteral("The account totals of the bills are worked out again: %1")
                .arg(!complete      ? QStringLiteral("a table or trigger was missing or changed")
                         : !sameKey ? QStringLiteral("they were worked out by other terms")
                                    : QStringLiteral("a batch left the insert triggers paused")),
            QStringLiteral("database"));
    rebuildAccounts(connection);
    refillDays(connection, deferred);
}

void addBills(SqlConnection &connection, const QString &from, const SqlArgs &args, int sign)
{
    // The day sums too: a rewrite may move a bill's account, money or time.
    for (const QString &statement : (addSql(QStringLiteral("B."), from, QString(), sign, true)
                                     + addDaysSql(QStringLiteral("B."), from, QString(), sign, true))
                                        .split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!statement.trimmed().isEmpty())
            connection.execute(statement, args);
    }
    if (sign < 0)
        return;
    // A row left without bills goes, as the triggers take it away.
    connection.execute(QStringLiteral("DELETE FROM bill_account_sum WHERE bills <= 0"));
    connection.execute(QStringLiteral("DELETE FROM bill_loan_sum WHERE bills <= 0"));
    connection.execute(QStringLiteral("DELETE FROM bill_account_day_sum WHERE bills <= 0"));
}

void addInserted(SqlConnection &connection, const QString &idRunsJson)
{
    const QString from = QStringLiteral(
        "FROM json_each(?1) AS R JOIN bill_record AS B ON B.rid BETWEEN R.value ->> 0 AND R.value ->> 1");
    for (const QString &statement : (addSql(QStringLiteral("B."), from, QString(), 1, true)
                                     + addDaysSql(QStringLiteral("B."), from, QString(), 1, true))
                                        .split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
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

QString moneyTimeSql(const QString &alias)
{
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return QStringLiteral("CASE WHEN %1payState = 2 AND %1bnplPaidTime IS NOT NULL THEN %1bnplPaidTime ELSE "
                          "IFNULL(%1billTime, 0) END")
        .arg(prefix);
}

QString accountDaysSql()
{
    return QStringLiteral("SELECT day, bills, inCents / 100.0 + inRest AS inValue, outCents / 100.0 + outRest AS "
                          "outValue FROM bill_account_day_sum WHERE cid = ?1 ORDER BY day DESC");
}

} // namespace BillAccountSums
