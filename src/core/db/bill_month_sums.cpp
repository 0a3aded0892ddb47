#include "core/db/bill_month_sums.h"

#include "common/file_logger.h"
#include "core/db/bill_account_sums.h"
#include "core/db/bill_member_sums.h"
#include "core/db/bill_merchant_sums.h"
#include "core/db/bill_reimburse_sums.h"
#include "core/db/countable_amount.h"
#include "core/db/daos/placeholders.h"
#include "core/db/kept_schema.h"
#include "core/db/sql_connection.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>

namespace BillMonthSums {

namespace {

// The figures kept beside the month sums, which follow every write the
// month sums follow and are made, filled and checked with them.
const std::array<const KeptSchema::KeptFigures *, 3> &keptBeside()
{
    static const std::array<const KeptSchema::KeptFigures *, 3> kept {
        &BillReimburseSums::figures(), &BillMemberSums::figures(), &BillMerchantSums::figures()};
    return kept;
}

const QString kZoneTable = QStringLiteral("bill_month_sum_zone");

// Within these instants SQLite's local time is the C library's, as the
// program's is; outside them SQLite maps the date into another year first.

QString nullKey()
{
    return QString::number(kNullKey);
}

QString column(const QString &prefix, const char *name)
{
    return prefix + QLatin1String(name);
}

// What leaves a bill (with a time) out of the sums; `prefix` is "NEW.",
// "OLD.", "A." or empty.
QString outsideTerms(const QString &prefix)
{
    const QString time = column(prefix, "billTime");
    return QStringLiteral(
               "(typeof(%1) != 'integer' OR %1 NOT BETWEEN %2 AND %3 OR ((%4 IS NULL OR %4 NOT IN (506, 507)) "
               "AND (%5 IS NOT NULL OR %6 IS NOT NULL)))")
        .arg(time)
        .arg(kFirstSummedMs)
        .arg(kLastSummedMs)
        .arg(column(prefix, "tid"), column(prefix, "combine"), column(prefix, "extend2"));
}

QString namedTerms(const QString &prefix)
{
    return QStringLiteral("(%1 IN (506, 507) OR %2 IS NOT NULL)").arg(column(prefix, "tid"), column(prefix, "combine"));
}

QString memberSql(const QString &prefix)
{
    return QStringLiteral("(%1 IS NOT NULL AND NOT %2)").arg(column(prefix, "billTime"), outsideTerms(prefix));
}

QString monthSql(const QString &prefix)
{
    return QStringLiteral("CAST(strftime('%Y%m', %1 / 1000.0, 'unixepoch', 'localtime') AS INTEGER) AS month")
        .arg(column(prefix, "billTime"));
}

// The key and the weight of one bill row as a SELECT list: bid, tid,
// income, month, leftOut, inValue, payValue.
QString billTermsSql(const QString &prefix)
{
    const QString alias = prefix.isEmpty() ? QString() : prefix.left(prefix.size() - 1);
    const QString countable = CountableAmount::billRowSql(alias);
    const QString amount = column(prefix, "amount");
    const QString income = column(prefix, "income");
    const QString counted
        = QStringLiteral("(%1 AND COALESCE(%2, 0) = 0)").arg(countable, column(prefix, "noStatistics"));
    return QStringLiteral("COALESCE(%1, %4) AS bid, COALESCE(%2, %4) AS tid, COALESCE(%3, %4) AS income, ")
               .arg(column(prefix, "bid"), column(prefix, "tid"), income, nullKey())
        + monthSql(prefix) + QStringLiteral(", ")
        + QStringLiteral("CASE WHEN %1 THEN 0 ELSE 1 END AS leftOut, ").arg(countable)
        // An expense that refunds took below zero is income.
        + QStringLiteral("CASE WHEN NOT %1 THEN 0.0 WHEN %2 = 1 THEN abs(%3) WHEN %2 = 2 AND %3 < 0 THEN -(%3) "
                         "ELSE 0.0 END AS inValue, ")
              .arg(counted, income, amount)
        + QStringLiteral("CASE WHEN NOT %1 THEN 0.0 WHEN %2 = 2 AND %3 >= 0 THEN -(%3) ELSE 0.0 END AS payValue")
              .arg(counted, income, amount);
}

// The row values of the sums from a source of billTermsSql columns named T
// and a bill count expression; `sign` -1 (grouped only) takes the bills
// away.
QString sumColumnsSql(const QString &bills, bool aggregate, int sign = 1)
{
    Q_ASSERT(sign > 0 || aggregate);
    const QString minus = sign < 0 ? QStringLiteral("-") : QString();
    const auto of = [aggregate, &minus](const QString &value) {
        return minus + (aggregate ? QStringLiteral("total(%1)").arg(value) : value);
    };
    const QString inCents = QStringLiteral("CAST(round(T.inValue * 100) AS INTEGER)");
    const QString payCents = QStringLiteral("CAST(round(T.payValue * 100) AS INTEGER)");
    const auto cents = [aggregate, &minus](const QString &value) {
        return minus + (aggregate ? QStringLiteral("CAST(total(%1) AS INTEGER)").arg(value) : value);
    };
    return minus + bills + QStringLiteral(", ") + of(QStringLiteral("T.leftOut")) + QStringLiteral(", ")
        + cents(inCents) + QStringLiteral(", ") + of(QStringLiteral("T.inValue - %1 / 100.0").arg(inCents))
        + QStringLiteral(", ") + cents(payCents) + QStringLiteral(", ")
        + of(QStringLiteral("T.payValue - %1 / 100.0").arg(payCents));
}

const QString kColumns = QStringLiteral("bid, tid, income, month, bills, leftOut, inCents, inRest, payCents, payRest");

// Adds the bill `prefix` names to its row (`sign` 1) or takes it away (-1).
// Adds a row's weight to the row of its month, book, type and kind: the
// same arithmetic for a bill's trigger and a paused batch's grouped sums.
const QString kAddToRow = QStringLiteral(
    "ON CONFLICT (month, bid, tid, income) DO UPDATE SET bills = bills + excluded.bills, leftOut = leftOut + "
    "excluded.leftOut, inCents = inCents + excluded.inCents, inRest = inRest + excluded.inRest, payCents = payCents "
    "+ excluded.payCents, payRest = payRest + excluded.payRest");

QString applySql(const QString &prefix, int sign)
{
    const QString values = sign > 0
        ? sumColumnsSql(QStringLiteral("1"), false)
        : QStringLiteral("-1, -T.leftOut, -CAST(round(T.inValue * 100) AS INTEGER), "
                         "-(T.inValue - CAST(round(T.inValue * 100) AS INTEGER) / 100.0), "
                         "-CAST(round(T.payValue * 100) AS INTEGER), "
                         "-(T.payValue - CAST(round(T.payValue * 100) AS INTEGER) / 100.0)");
    QString sql = QStringLiteral("INSERT INTO bill_month_sum (%1) SELECT T.bid, T.tid, T.income, T.month, %2 FROM "
                                 "(SELECT %3) AS T WHERE T.month IS NOT NULL %4;")
                      .arg(kColumns, values, billTermsSql(prefix), kAddToRow);
    sql += QStringLiteral(" INSERT INTO bill_month_sum_stamp (month, writes) SELECT T.month, 1 FROM (SELECT %1) AS T "
                          "WHERE T.month IS NOT NULL ON CONFLICT (month) DO UPDATE SET writes = writes + 1;")
               .arg(monthSql(prefix));
    if (sign < 0) {
        // A row without bills goes, and with it what rounding left of it.
        sql += QStringLiteral(" DELETE FROM bill_month_sum WHERE bills <= 0 AND (bid, tid, income, month) IN (SELECT "
                              "T.bid, T.tid, T.income, T.month FROM (SELECT %1) AS T);")
                   .arg(billTermsSql(prefix));
    }
    return sql;
}

// The columns whose change moves a bill's weight or row.
const QString kWatchedColumns = QStringLiteral(
    "bid, tid, income, billTime, amount, noStatistics, combine, extend2, refundAmount, currencyAmount, payAmount, "
    "exchangerate, discount");

// The WHEN of the insert trigger: while a batch writer holds the pause row,
// the batch's bills are added afterwards in grouped statements instead.
QString insertTriggerSql(bool pausable)
{
    const QString when = pausable
        ? QStringLiteral("NOT EXISTS (SELECT 1 FROM `%1`) AND %2").arg(pauseTable(), memberSql(QStringLiteral("NEW.")))
        : memberSql(QStringLiteral("NEW."));
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS `bill_month_sum_insert` AFTER INSERT ON `bill_record` WHEN %1 "
                          "BEGIN %2 END")
        .arg(when, applySql(QStringLiteral("NEW."), 1));
}

QStringList schemaStatements()
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS `bill_month_sum` (`bid` INTEGER NOT NULL, `tid` INTEGER NOT NULL, "
                       "`income` INTEGER NOT NULL, `month` INTEGER NOT NULL, `bills` INTEGER NOT NULL, `leftOut` "
                       "INTEGER NOT NULL, `inCents` INTEGER NOT NULL, `inRest` REAL NOT NULL, `payCents` INTEGER NOT "
                       "NULL, `payRest` REAL NOT NULL, PRIMARY KEY (`month`, `bid`, `tid`, `income`)) WITHOUT ROWID"),
        // How many writes each month's sums have seen: a reader finds the
        // months a change touched by comparing these few rows.
        QStringLiteral("CREATE TABLE IF NOT EXISTS `bill_month_sum_stamp` (`month` INTEGER NOT NULL PRIMARY KEY, "
                       "`writes` INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS `bill_month_sum_zone` (`zone` TEXT NOT NULL)"),
        // Holds a row only inside a batch writer's transaction.
        QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (`paused` INTEGER NOT NULL)").arg(pauseTable()),
        insertTriggerSql(true),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS `bill_month_sum_delete` AFTER DELETE ON `bill_record` WHEN %1 "
                       "BEGIN %2 END")
            .arg(memberSql(QStringLiteral("OLD.")), applySql(QStringLiteral("OLD."), -1)),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS `bill_month_sum_update_old` AFTER UPDATE OF %1 ON `bill_record` "
                       "WHEN %2 BEGIN %3 END")
            .arg(kWatchedColumns, memberSql(QStringLiteral("OLD.")), applySql(QStringLiteral("OLD."), -1)),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS `bill_month_sum_update_new` AFTER UPDATE OF %1 ON `bill_record` "
                       "WHEN %2 BEGIN %3 END")
            .arg(kWatchedColumns, memberSql(QStringLiteral("NEW.")), applySql(QStringLiteral("NEW."), 1)),
        // The few bills read one by one, found without a pass over the rest
        // and read from the index alone: what the month panel reads of them
        // and the columns of the filters the sums answer.
        QStringLiteral("CREATE INDEX IF NOT EXISTS `%1` ON `bill_record` (`billTime`, `rid`, `bid`, `tid`, `income`, "
                       "`amount`, `currencyAmount`, `noStatistics`, `discount`, `combine`, `extend2`, `refundAmount`, "
                       "`payAmount`, `exchangerate`) WHERE (billTime IS NOT NULL AND %2)")
            .arg(QLatin1String(kOutsideIndex), outsideTerms(QString())),
        // The amounts of the bills that refund or make up the ones left out,
        // which their weights are worked out from: found by id in these few
        // pages rather than one page of the table each (the columns of its
        // condition too, so that nothing is read from the table).
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS `%1` ON `bill_record` (`rid`, `billTime`, `amount`, "
            "`currencyAmount`, `refundAmount`, `payAmount`, `exchangerate`, `discount`, `tid`, `combine`) WHERE %2")
            .arg(QLatin1String(kNamedIndex), namedTerms(QString())),
    };
}

using KeptSchema::asStored;

constexpr auto hasSchemaObject = &KeptSchema::hasObject;

// How this process's local time reads the first of every month from 1970
// to 2037: months worked out under another zone (a move, a changed rule)
// differ in some of them.
QString zoneFingerprint(SqlConnection &connection)
{
    QStringList instants;
    for (int year = 1970; year <= 2037; ++year) {
        for (int month = 1; month <= 12; ++month)
            instants.append(
                QStringLiteral("(%1)").arg(QDateTime(QDate(year, month, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch()));
    }
    const QList<SqlRow> rows = connection.rawQuery(
        QStringLiteral("SELECT group_concat(strftime('%Y%m%d%H%M', column1, 'unixepoch', 'localtime'), ',') AS seen "
                       "FROM (VALUES %1)")
            .arg(instants.join(QLatin1Char(','))));
    const QString seen = rows.isEmpty() ? QString() : rows.first().text(QStringLiteral("seen"));
    return QString::fromLatin1(QCryptographicHash::hash(seen.toUtf8(), QCryptographicHash::Sha1).toHex());
}

void fill(SqlConnection &connection)
{
    connection.execute(QStringLiteral("INSERT INTO bill_month_sum (%1) SELECT T.bid, T.tid, T.income, T.month, %2 "
                                      "FROM (SELECT %3 FROM bill_record WHERE %4) AS T WHERE T.month IS NOT NULL "
                                      "GROUP BY T.bid, T.tid, T.income, T.month")
                           .arg(kColumns, sumColumnsSql(QStringLiteral("count(*)"), true), billTermsSql(QString()),
                                memberSql(QString())));
    connection.execute(QStringLiteral("DELETE FROM bill_month_sum_zone"));
    connection.execute(QStringLiteral("INSERT INTO bill_month_sum_zone (zone) VALUES (?1)"),
                       {zoneFingerprint(connection)});
}

// The runs of consecutive ids in `rids` as "[[first,last],...]": a batch's
// bills come in a few such runs, each read as one range of the table.
QString idRunsJson(const QList<qint64> &rids)
{
    QStringList runs;
    for (qsizetype start = 0; start < rids.size();) {
        qsizetype end = start + 1;
        while (end < rids.size() && rids.at(end) == rids.at(end - 1) + 1)
            ++end;
        runs.append(QStringLiteral("[%1,%2]").arg(rids.at(start)).arg(rids.at(end - 1)));
        start = end;
    }
    return u'[' + runs.join(u',') + u']';
}

// Adds the bills `rids` names, written while the insert trigger was paused,
// to their rows and their months' write counts: the terms and the sums of a
// fill over just these bills, so every row gets the count, the left-out
// count and the cents the trigger would have added, and each month one
// write a bill.
void addInserted(SqlConnection &connection, const QList<qint64> &rids)
{
    // LIMIT keeps SQLite from copying each term into every sum that reads it.
    const QString bills = QStringLiteral("FROM json_each(?1) AS R JOIN bill_record AS B ON B.rid BETWEEN R.value ->> 0 "
                                         "AND R.value ->> 1 WHERE %1 LIMIT -1")
                              .arg(memberSql(QStringLiteral("B.")));
    const SqlArgs args {idRunsJson(rids)};
    connection.execute(
        QStringLiteral("INSERT INTO bill_month_sum (%1) SELECT T.bid, T.tid, T.income, T.month, %2 FROM (SELECT %3 "
                       "%4) AS T WHERE T.month IS NOT NULL GROUP BY T.bid, T.tid, T.income, T.month %5")
            .arg(kColumns, sumColumnsSql(QStringLiteral("count(*)"), true), billTermsSql(QStringLiteral("B.")), bills,
                 kAddToRow),
        args);
    connection.execute(QStringLiteral("INSERT INTO bill_month_sum_stamp (month, writes) SELECT T.month, count(*) FROM "
                                      "(SELECT %1 %2) AS T WHERE T.month IS NOT NULL GROUP BY T.month ON CONFLICT "
                                      "(month) DO UPDATE SET writes = writes + excluded.writes")
                           .arg(monthSql(QStringLiteral("B.")), bills),
                       args);
    // The account and loan totals' insert trigger waits on the same pause,
    // and so does the reimbursement figures'.
    BillAccountSums::addInserted(connection, idRunsJson(rids));
    const QString batch = QStringLiteral(
        "FROM json_each(?1) AS R JOIN bill_record AS B ON B.rid BETWEEN R.value ->> 0 AND R.value ->> 1");
    if (KeptSchema::present(connection, BillReimburseSums::figures()))
        BillReimburseSums::addBills(connection, batch, args, 1);
    // A bill written again in its place (REPLACE) keeps its links.
    if (KeptSchema::present(connection, BillMemberSums::figures()))
        BillMemberSums::addBills(connection, batch, args, 1);
    if (KeptSchema::present(connection, BillMerchantSums::figures()))
        BillMerchantSums::addBills(connection, batch, args, 1);
}

} // namespace

QList<qint64> insertPaused(SqlConnection &connection, const std::function<QList<qint64>()> &insert)
{
    // A file whose sums were never made (written by hand, or by a step
    // before them) has no trigger to pause.
    if (!hasSchemaObject(connection, QStringLiteral("table"), pauseTable()))
        return insert();
    QList<qint64> rids;
    connection.transaction([&] {
        // Its own row, so that a pause around this one is still held after it.
        const qint64 pause
            = connection.rawInsert(QStringLiteral("INSERT INTO `%1` (paused) VALUES (1)").arg(pauseTable()));
        rids = insert();
        addInserted(connection, rids);
        connection.execute(QStringLiteral("DELETE FROM `%1` WHERE rowid = ?1").arg(pauseTable()), {pause});
    });
    return rids;
}

qint64 moveToType(SqlConnection &connection, const QList<qint64> &tids, qint64 target)
{
    const SqlArgs args {target, idListJson(tids)};
    // The bills the statement itself changed: the connection's count of
    // changes takes in the rows the triggers write too.
    const auto update = [&] {
        qint64 moved = 0;
        connection.rawQueryEach(
            QStringLiteral(
                "UPDATE bill_record SET tid = ?1 WHERE tid IN (SELECT value FROM json_each(?2)) RETURNING 1"),
            args, [&moved](const SqlRow &) { ++moved; });
        return moved;
    };
    // A refund type decides whether a refunded or combined bill is in the
    // sums at all, and some types change what a bill counts for its account
    // or loan: a move into or out of one goes through the triggers.
    const auto weighsByType
        = [](qint64 tid) { return tid == 506 || tid == 507 || BillAccountSums::typeChangeMovesShares(tid); };
    if (weighsByType(target) || std::any_of(tids.cbegin(), tids.cend(), weighsByType)
        || !hasSchemaObject(connection, QStringLiteral("table"), QLatin1String(kTable)))
        return update();
    qint64 moved = 0;
    connection.transaction([&] {
        // The bills before the move: each leaves the row of its type and
        // joins the same row of the target's, its weight unchanged.
        const QString bills = QStringLiteral("FROM bill_record AS B WHERE B.tid IN (SELECT value FROM json_each(?2)) "
                                             "AND %1 LIMIT -1")
                                  .arg(memberSql(QStringLiteral("B.")));
        const QString terms = billTermsSql(QStringLiteral("B."));
        connection.execute(
            QStringLiteral("INSERT INTO bill_month_sum (%1) SELECT T.bid, T.tid, T.income, T.month, %2 FROM (SELECT "
                           "%3 %4) AS T WHERE T.month IS NOT NULL GROUP BY T.bid, T.tid, T.income, T.month %5")
                .arg(kColumns, sumColumnsSql(QStringLiteral("count(*)"), true, -1), terms, bills, kAddToRow),
            args);
        connection.execute(
            QStringLiteral("INSERT INTO bill_month_sum (%1) SELECT T.bid, ?1, T.income, T.month, %2 FROM (SELECT %3 "
                           "%4) AS T WHERE T.month IS NOT NULL GROUP BY T.bid, T.income, T.month %5")
                .arg(kColumns, sumColumnsSql(QStringLiteral("count(*)"), true), terms, bills, kAddToRow),
            args);
        // A row without bills goes, as the trigger takes it away.
        connection.execute(QStringLiteral("DELETE FROM bill_month_sum WHERE bills <= 0 AND tid IN (SELECT value FROM "
                                          "json_each(?2))"),
                           args);
        // The members' shares are keyed by the type too; the merchants'
        // figures are not, and a move between these types leaves them as
        // they are.
        if (KeptSchema::present(connection, BillMemberSums::figures())) {
            const QString typed = QStringLiteral("FROM json_each(?2) AS R JOIN bill_record AS B ON B.tid = R.value");
            BillMemberSums::addBills(connection, typed, args, -1);
            BillMemberSums::addBills(connection, typed, args, 1, QStringLiteral("?1"));
        }
        // Two writes a bill, the old row's and the new one's, as the two
        // update triggers count them.
        connection.execute(QStringLiteral("INSERT INTO bill_month_sum_stamp (month, writes) SELECT T.month, 2 * "
                                          "count(*) FROM (SELECT %1 %2) AS T WHERE T.month IS NOT NULL GROUP BY "
                                          "T.month ON CONFLICT (month) DO UPDATE SET writes = writes + excluded.writes")
                               .arg(monthSql(QStringLiteral("B.")), bills),
                           args);
        // Without its triggers the statement neither runs their conditions a
        // bill nor copies every page it changes for its own undo (a trigger
        // could fail half-way), which was most of its cost. What they would
        // have done is done above; the account and loan totals' triggers do
        // nothing for a change between these types.
        connection.withoutTriggers([&] { moved = update(); });
    });
    return moved;
}

void rewriteWithoutTriggers(SqlConnection &connection, const QList<qint64> &rids, const std::function<void()> &write,
                            const MovedKeys *moved)
{
    if (!hasSchemaObject(connection, QStringLiteral("table"), QLatin1String(kTable))) {
        write();
        return;
    }
    const SqlArgs args {idListJson(rids)};
    const QString from = QStringLiteral("FROM json_each(?1) AS R JOIN bill_record AS B ON B.rid = R.value");
    const QString members = QStringLiteral("%1 WHERE %2 LIMIT -1").arg(from, memberSql(QStringLiteral("B.")));
    const bool reimburseSums = KeptSchema::present(connection, BillReimburseSums::figures());
    const bool memberSums = KeptSchema::present(connection, BillMemberSums::figures());
    const bool merchantSums = KeptSchema::present(connection, BillMerchantSums::figures());
    // What each update trigger does a bill, for all of them at once: the
    // old row's weight and write count before, the new row's after.
    const auto apply = [&](int sign) {
        if (!moved) {
            connection.execute(
                QStringLiteral("INSERT INTO bill_month_sum (%1) SELECT T.bid, T.tid, T.income, T.month, %2 FROM "
                               "(SELECT %3 %4) AS T WHERE T.month IS NOT NULL GROUP BY T.bid, T.tid, T.income, "
                               "T.month %5")
                    .arg(kColumns, sumColumnsSql(QStringLiteral("count(*)"), true, sign),
                         billTermsSql(QStringLiteral("B.")), members, kAddToRow),
                args);
            connection.execute(
                QStringLiteral("INSERT INTO bill_month_sum_stamp (month, writes) SELECT T.month, count(*) FROM "
                               "(SELECT %1 %2) AS T WHERE T.month IS NOT NULL GROUP BY T.month ON CONFLICT (month) "
                               "DO UPDATE SET writes = writes + excluded.writes")
                    .arg(monthSql(QStringLiteral("B.")), members),
                args);
        }
        BillAccountSums::addBills(connection, from, args, sign);
        if (reimburseSums)
            BillReimburseSums::addBills(connection, from, args, sign);
        // The write may replace the bills' links too: the old ones go out
        // with the old rows, the new ones come in with the new.
        if (memberSums)
            BillMemberSums::addBills(connection, from, args, sign);
        if (merchantSums)
            BillMerchantSums::addBills(connection, from, args, sign);
    };
    // A move's bills keep their month, kind and weight: their rows before
    // the write, grouped, are taken away from their keys and added to the
    // moved ones, each month counting two writes a bill as the triggers do.
    struct Grouped
    {
        qint64 bid, tid, income, month, bills;
        double leftOut;
        qint64 inCents;
        double inRest;
        qint64 payCents;
        double payRest;
    };
    QList<Grouped> groups;
    const auto readGroups = [&] {
        connection.rawQueryNumbers(
            QStringLiteral("SELECT T.bid, T.tid, T.income, T.month, %1 FROM (SELECT %2 %3) AS T WHERE T.month IS "
                           "NOT NULL GROUP BY T.bid, T.tid, T.income, T.month")
                .arg(sumColumnsSql(QStringLiteral("count(*)"), true), billTermsSql(QStringLiteral("B.")), members),
            args, [&groups](const SqlNumericRow &row) {
                groups.append({row.integer(0), row.integer(1), row.integer(2), row.integer(3), row.integer(4),
                               row.real(5), row.integer(6), row.real(7), row.integer(8), row.real(9)});
            });
    };
    const auto moveGroups = [&] {
        const QString add = QStringLiteral("INSERT INTO bill_month_sum (%1) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                                           "?9, ?10) %2")
                                .arg(kColumns, kAddToRow);
        QHash<qint64, qint64> writes;
        for (const Grouped &group : std::as_const(groups)) {
            const auto target = moved->tids.constFind(group.tid);
            const qint64 tid = target != moved->tids.cend() ? *target : kNullKey;
            connection.execute(add,
                               {group.bid, group.tid, group.income, group.month, -group.bills, -group.leftOut,
                                -group.inCents, -group.inRest, -group.payCents, -group.payRest});
            connection.execute(add,
                               {moved->bid, tid, group.income, group.month, group.bills, group.leftOut, group.inCents,
                                group.inRest, group.payCents, group.payRest});
            writes[group.month] += 2 * group.bills;
        }
        for (auto it = writes.cbegin(); it != writes.cend(); ++it)
            connection.execute(QStringLiteral("INSERT INTO bill_month_sum_stamp (month, writes) VALUES (?1, ?2) ON "
                                              "CONFLICT (month) DO UPDATE SET writes = writes + excluded.writes"),
                               {it.key(), it.value()});
    };
    connection.transaction([&] {
        if (moved)
            readGroups();
        apply(-1);
        connection.withoutTriggers(write);
        apply(1);
        if (moved)
            moveGroups();
        // A row left without bills goes, as the trigger takes it away.
        connection.execute(QStringLiteral("DELETE FROM bill_month_sum WHERE bills <= 0"));
    });
}

QStringList definitions()
{
    QStringList statements = schemaStatements() + BillAccountSums::definitions();
    for (const KeptSchema::KeptFigures *figures : keptBeside())
        statements += figures->statements;
    return statements;
}

void create(SqlConnection &connection)
{
    for (const QString &statement : schemaStatements())
        connection.execute(statement);
    rebuild(connection);
    BillAccountSums::create(connection);
    for (const KeptSchema::KeptFigures *figures : keptBeside())
        KeptSchema::create(connection, *figures);
}

void rebuild(SqlConnection &connection)
{
    connection.execute(QStringLiteral("DELETE FROM bill_month_sum"));
    fill(connection);
    // The reimbursement figures' months are local months too, and whatever
    // bypassed the month sums' triggers bypassed theirs.
    for (const KeptSchema::KeptFigures *figures : keptBeside()) {
        if (KeptSchema::present(connection, *figures))
            figures->rebuild(connection);
    }
}

void ensure(SqlConnection &connection, QStringList *deferredIndexes)
{
    if (!hasSchemaObject(connection, QStringLiteral("table"), QStringLiteral("bill_record")))
        return;
    // A REPLACE that removes a bill fires the delete trigger only so: no
    // writer may take a bill away without the sums following.
    connection.execute(QStringLiteral("PRAGMA recursive_triggers = ON"));
    const bool made = hasSchemaObject(connection, QStringLiteral("table"), QLatin1String(kTable))
        && hasSchemaObject(connection, QStringLiteral("table"), kZoneTable);
    if (!made) {
        connection.execute(QStringLiteral("DROP TABLE IF EXISTS `bill_month_sum`"));
        for (const QString &statement : schemaStatements())
            connection.execute(statement);
        rebuild(connection);
        BillAccountSums::ensure(connection, false, deferredIndexes);
        for (const KeptSchema::KeptFigures *figures : keptBeside())
            KeptSchema::ensure(connection, *figures, false, deferredIndexes);
        return;
    }
    // A missing trigger or index is made again; the sums are then rebuilt,
    // since writes may have passed without it.
    bool complete = true;
    for (const char *trigger :
         {"bill_month_sum_insert", "bill_month_sum_delete", "bill_month_sum_update_old", "bill_month_sum_update_new"})
        complete = complete && hasSchemaObject(connection, QStringLiteral("trigger"), QLatin1String(trigger));
    // A trigger or index of another definition (an earlier build) is made
    // again, as the sums may have missed what it did not count.
    static const QRegularExpression named(QStringLiteral("^CREATE (TRIGGER|INDEX) IF NOT EXISTS `(\\w+)`"));
    for (const QString &statement : schemaStatements()) {
        const QRegularExpressionMatch match = named.match(statement);
        if (!match.hasMatch())
            continue;
        const QString type = match.captured(1).toLower();
        const QList<SqlRow> stored = connection.rawQuery(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = ?1 AND name = ?2"), {type, match.captured(2)});
        if (stored.isEmpty())
            continue;
        const QString storedSql = stored.first().text(QStringLiteral("sql"));
        if (storedSql == asStored(statement))
            continue;
        connection.execute(QStringLiteral("DROP %1 `%2`").arg(match.captured(1), match.captured(2)));
        // The insert trigger of the builds before batches paused it counted
        // every bill as this one does outside a batch: the sums it kept
        // stand, and swapping it costs no pass over every bill.
        if (storedSql != asStored(insertTriggerSql(false)))
            complete = false;
    }
    // The index of the bills the left-out ones are weighed from only speeds
    // their reading (readers look for it first), so a file that lacks it
    // gets it after the first screen rather than before.
    const bool deferNamed
        = deferredIndexes && !hasSchemaObject(connection, QStringLiteral("index"), QLatin1String(kNamedIndex));
    for (const QString &statement : schemaStatements()) {
        if (deferNamed && statement.contains(QLatin1String(kNamedIndex))) {
            deferredIndexes->append(statement);
            continue;
        }
        connection.execute(statement);
    }
    // The pause row never outlives the batch's transaction; one found here
    // was committed by a writer whose bills the sums never got. Read first:
    // an open that finds everything in place writes nothing, so that another
    // writer's lock never holds it up.
    const bool leftPaused
        = !connection.rawQuery(QStringLiteral("SELECT 1 FROM `%1` LIMIT 1").arg(pauseTable())).isEmpty();
    BillAccountSums::ensure(connection, leftPaused, deferredIndexes);
    for (const KeptSchema::KeptFigures *figures : keptBeside())
        KeptSchema::ensure(connection, *figures, leftPaused, deferredIndexes);
    if (leftPaused)
        connection.execute(QStringLiteral("DELETE FROM `%1`").arg(pauseTable()));
    const QList<SqlRow> stored = connection.rawQuery(QStringLiteral("SELECT zone FROM bill_month_sum_zone"));
    const bool sameZone
        = stored.size() == 1 && stored.first().text(QStringLiteral("zone")) == zoneFingerprint(connection);
    if (complete && sameZone && !leftPaused)
        return;
    const QString reason = !complete ? QStringLiteral("a trigger was missing")
        : leftPaused                 ? QStringLiteral("a batch left the insert trigger paused")
                                     : QStringLiteral("the local time zone changed");
    logInfo(QStringLiteral("The month sums of the bills are worked out again: %1").arg(reason),
            QStringLiteral("database"));
    rebuild(connection);
    // The accounts' day sums are local days too.
    if (!sameZone)
        BillAccountSums::refillDays(connection, deferredIndexes);
}

QString outsideSql(const QString &alias)
{
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return QStringLiteral("(%1billTime IS NOT NULL AND %2)").arg(prefix, outsideTerms(prefix));
}

QString namedSql(const QString &alias)
{
    return namedTerms(alias.isEmpty() ? QString() : alias + QLatin1Char('.'));
}

QString sourceSql()
{
    // The columns as stored, so that a condition on the type or the month
    // reads through the keys.
    return QStringLiteral("bill_month_sum AS A");
}

QString knownTypeSql()
{
    return QStringLiteral("A.tid != %1").arg(nullKey());
}

QString writeStampsSql()
{
    return QStringLiteral("SELECT month, writes FROM bill_month_sum_stamp");
}

int monthKeyOfStored(std::int64_t yearMonth)
{
    return int(yearMonth / 100) * 12 + int(yearMonth % 100) - 1;
}

std::int64_t storedOfMonthKey(int monthKey)
{
    const int year = monthKey >= 0 ? monthKey / 12 : (monthKey - 11) / 12;
    return std::int64_t(year) * 100 + (monthKey - year * 12 + 1);
}

} // namespace BillMonthSums
