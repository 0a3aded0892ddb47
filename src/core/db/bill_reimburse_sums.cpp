#include "core/db/bill_reimburse_sums.h"

#include "core/db/bill_month_sums.h"
#include "core/db/kept_schema.h"
#include "core/db/sql_connection.h"

namespace BillReimburseSums {

namespace {

const QString kKeyTable = QStringLiteral("bill_reimburse_month_sum_key");

const QStringList kTriggers {
    QStringLiteral("bill_reimburse_month_sum_insert"), QStringLiteral("bill_reimburse_month_sum_delete"),
    QStringLiteral("bill_reimburse_month_sum_update_old"), QStringLiteral("bill_reimburse_month_sum_update_new")};

// The columns whose change moves a bill into, out of or between rows.
const QString kWatchedColumns = QStringLiteral(
    "canReimbursement, combine, reimburseGroup, billTime, cid, toCid, income, payState, bnplPreCid, extend2, amount, "
    "refundAmount");

const QString kKeys = QStringLiteral("month, cid, toCid, income, preCid, settled, covered");
const QString kColumns = kKeys + QStringLiteral(", bills, amountCents, amountRest, backCents, backRest");

QString column(const QString &prefix, const char *name)
{
    return prefix + QLatin1String(name);
}

QString nullKey()
{
    return QString::number(BillMonthSums::kNullKey);
}

// The bills that are kept, whatever their tab: `prefix` is "NEW.", "OLD.",
// "B." or empty. With `byRow`, the terms cannot be read through an index,
// so that a statement over named bills reads those bills by id rather than
// every reimbursable bill (or every bill of the time range) for each name.
QString memberSql(const QString &prefix, bool byRow = false)
{
    const QString plus = byRow ? QStringLiteral("+") : QString();
    return QStringLiteral("(%1 = 1 AND %2 IS NULL AND %3 IS NULL AND %4 BETWEEN %5 AND %6)")
        .arg(plus + column(prefix, "canReimbursement"), plus + column(prefix, "combine"),
             plus + column(prefix, "reimburseGroup"), plus + column(prefix, "billTime"))
        .arg(BillMonthSums::kFirstSummedMs)
        .arg(BillMonthSums::kLastSummedMs);
}

// The key and the money of one bill row as a SELECT list, in kKeys order
// and then amountValue and backValue. The tab conditions word for word, so
// that a row answers them as its bills would.
QString termsSql(const QString &prefix)
{
    const QString amount = column(prefix, "amount");
    const QString back = QStringLiteral("IFNULL(%1, 0)").arg(column(prefix, "refundAmount"));
    const QString key = QStringLiteral("COALESCE(%1, %2)");
    return QStringLiteral("CAST(strftime('%Y%m', %1 / 1000.0, 'unixepoch', 'localtime') AS INTEGER) AS month, ")
               .arg(column(prefix, "billTime"))
        + key.arg(column(prefix, "cid"), nullKey()) + QStringLiteral(" AS cid, ")
        + QStringLiteral("CASE WHEN %1 = 3 THEN %2 ELSE %3 END AS toCid, ")
              .arg(column(prefix, "income"), key.arg(column(prefix, "toCid"), nullKey()), nullKey())
        + key.arg(column(prefix, "income"), nullKey()) + QStringLiteral(" AS income, ")
        + QStringLiteral("CASE WHEN %1 = 1 THEN %2 ELSE %3 END AS preCid, ")
              .arg(column(prefix, "payState"), key.arg(column(prefix, "bnplPreCid"), nullKey()), nullKey())
        + QStringLiteral("CASE WHEN IFNULL(%1, '') = '' THEN 0 ELSE 1 END AS settled, ").arg(column(prefix, "extend2"))
        + QStringLiteral("CASE WHEN %1 > %2 AND ABS(%1 - %2) >= 0.000001 THEN 0 WHEN %1 < %2 OR ABS(%1 - %2) < "
                         "0.000001 THEN 1 ELSE %3 END AS covered, ")
              .arg(amount, back, nullKey())
        // TOTAL's reading of each value: NULL as none, text as its number.
        + QStringLiteral("IFNULL(%1 + 0.0, 0.0) AS amountValue, IFNULL(%2 + 0.0, 0.0) AS backValue")
              .arg(amount, column(prefix, "refundAmount"));
}

// The row values from a source of termsSql columns named T: one bill of
// `sign`, or the bills grouped (`aggregate`) taken with `sign`.
QString valuesSql(int sign, bool aggregate)
{
    const QString minus = sign < 0 ? QStringLiteral("-") : QString();
    const auto of = [&](const QString &value) {
        return minus + (aggregate ? QStringLiteral("total(%1)") : QStringLiteral("(%1)")).arg(value);
    };
    const auto cents = [&](const QString &value) {
        const QString rounded = QStringLiteral("CAST(round(%1 * 100) AS INTEGER)").arg(value);
        return minus + (aggregate ? QStringLiteral("CAST(total(%1) AS INTEGER)").arg(rounded) : rounded);
    };
    const auto rest = [&](const QString &value) {
        return of(QStringLiteral("%1 - CAST(round(%1 * 100) AS INTEGER) / 100.0").arg(value));
    };
    return (aggregate ? minus + QStringLiteral("count(*)") : QString::number(sign)) + QStringLiteral(", ")
        + cents(QStringLiteral("T.amountValue")) + QStringLiteral(", ") + rest(QStringLiteral("T.amountValue"))
        + QStringLiteral(", ") + cents(QStringLiteral("T.backValue")) + QStringLiteral(", ")
        + rest(QStringLiteral("T.backValue"));
}

const QString kAddToRow
    = QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET bills = bills + excluded.bills, amountCents = amountCents + "
                     "excluded.amountCents, amountRest = amountRest + excluded.amountRest, backCents = backCents + "
                     "excluded.backCents, "
                     "backRest = backRest + excluded.backRest")
          .arg(kKeys);

QString keyColumnsOf(const QString &alias)
{
    QStringList keys = kKeys.split(QStringLiteral(", "));
    for (QString &key : keys)
        key.prepend(alias + QLatin1Char('.'));
    return keys.join(QStringLiteral(", "));
}

// One bill's row of `prefix` ("NEW." or "OLD.") added (1) or taken away
// (-1): the trigger's body.
QString applySql(const QString &prefix, int sign)
{
    QString sql
        = QStringLiteral("INSERT INTO bill_reimburse_month_sum (%1) SELECT %2, %3 FROM (SELECT %4) AS T "
                         "WHERE T.month IS NOT NULL%5;")
              .arg(kColumns, keyColumnsOf(QStringLiteral("T")), valuesSql(sign, false), termsSql(prefix), kAddToRow);
    if (sign < 0) {
        // A row without bills goes, and with it what rounding left of it.
        sql += QStringLiteral(" DELETE FROM bill_reimburse_month_sum WHERE bills <= 0 AND (%1) IN (SELECT %2 FROM "
                              "(SELECT %3) AS T);")
                   .arg(kKeys, keyColumnsOf(QStringLiteral("T")), termsSql(prefix));
    }
    return sql;
}

// The bills of `from` (a FROM clause naming them B, without WHERE) added
// or taken away in one grouped statement.
QString groupedSql(const QString &from, int sign)
{
    // LIMIT keeps SQLite from copying each term into every sum that reads it.
    return QStringLiteral("INSERT INTO bill_reimburse_month_sum (%1) SELECT %2, %3 FROM (SELECT %4 %5 WHERE %6 LIMIT "
                          "-1) AS T WHERE T.month IS NOT NULL GROUP BY %2%7")
        .arg(kColumns, keyColumnsOf(QStringLiteral("T")), valuesSql(sign, true), termsSql(QStringLiteral("B.")), from,
             memberSql(QStringLiteral("B."), true), kAddToRow);
}

QString changedSql()
{
    QStringList terms;
    for (const QString &name : kWatchedColumns.split(QStringLiteral(", ")))
        terms.append(QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(name));
    return QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QString outsideTerms(const QString &prefix)
{
    const QString time = column(prefix, "billTime");
    return QStringLiteral("%1 = 1 AND %2 IS NULL AND (%3 IS NOT NULL OR %4 IS NULL OR %4 NOT BETWEEN %5 AND %6)")
        .arg(column(prefix, "canReimbursement"), column(prefix, "reimburseGroup"), column(prefix, "combine"), time)
        .arg(BillMonthSums::kFirstSummedMs)
        .arg(BillMonthSums::kLastSummedMs);
}

QString indexSql()
{
    // The two columns the term holds equal lead, so that a query of these
    // bills reads this index by them rather than every reimbursable bill's
    // entry of the months' index by the first.
    return QStringLiteral("CREATE INDEX IF NOT EXISTS `%1` ON `bill_record` (`canReimbursement`, `reimburseGroup`, "
                          "`billTime`, `rid`) WHERE %2")
        .arg(QLatin1String(kOutsideIndex), outsideTerms(QString()));
}

QStringList schemaStatements()
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS `bill_reimburse_month_sum` (`month` INTEGER NOT NULL, `cid` "
                       "INTEGER NOT NULL, `toCid` INTEGER NOT NULL, `income` INTEGER NOT NULL, `preCid` INTEGER NOT "
                       "NULL, `settled` INTEGER NOT NULL, `covered` INTEGER NOT NULL, `bills` INTEGER NOT NULL, "
                       "`amountCents` INTEGER NOT NULL, `amountRest` REAL NOT NULL, `backCents` INTEGER NOT NULL, "
                       "`backRest` REAL NOT NULL, PRIMARY KEY (`month`, `cid`, `toCid`, `income`, `preCid`, "
                       "`settled`, `covered`)) WITHOUT ROWID"),
        // What the rows were worked out by: another build's terms fill them
        // again.
        QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (`key` TEXT NOT NULL)").arg(kKeyTable),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS `%1` AFTER INSERT ON `bill_record` WHEN NOT EXISTS (SELECT 1 "
                       "FROM `%2`) AND %3 BEGIN %4 END")
            .arg(kTriggers.at(0), BillMonthSums::pauseTable(), memberSql(QStringLiteral("NEW.")),
                 applySql(QStringLiteral("NEW."), 1)),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS `%1` AFTER DELETE ON `bill_record` WHEN %2 BEGIN %3 END")
            .arg(kTriggers.at(1), memberSql(QStringLiteral("OLD.")), applySql(QStringLiteral("OLD."), -1)),
        QStringLiteral(
            "CREATE TRIGGER IF NOT EXISTS `%1` AFTER UPDATE OF %2 ON `bill_record` WHEN %3 AND %4 BEGIN %5 END")
            .arg(kTriggers.at(2), kWatchedColumns, memberSql(QStringLiteral("OLD.")), changedSql(),
                 applySql(QStringLiteral("OLD."), -1)),
        QStringLiteral(
            "CREATE TRIGGER IF NOT EXISTS `%1` AFTER UPDATE OF %2 ON `bill_record` WHEN %3 AND %4 BEGIN %5 END")
            .arg(kTriggers.at(3), kWatchedColumns, memberSql(QStringLiteral("NEW.")), changedSql(),
                 applySql(QStringLiteral("NEW."), 1)),
        // The few reimbursable bills the lists read one by one, found
        // without a pass over the others.
        indexSql(),
    };
}

} // namespace

void rebuild(SqlConnection &connection);

const KeptSchema::KeptFigures &figures()
{
    static const KeptSchema::KeptFigures kept {schemaStatements(),
                                               QLatin1String(kTable),
                                               kKeyTable,
                                               QLatin1String(kOutsideIndex),
                                               QStringLiteral("reimbursement month figures"),
                                               &rebuild};
    return kept;
}

void rebuild(SqlConnection &connection)
{
    connection.execute(QStringLiteral("DELETE FROM bill_reimburse_month_sum"));
    connection.execute(QStringLiteral("INSERT INTO bill_reimburse_month_sum (%1) SELECT %2, %3 FROM (SELECT %4 FROM "
                                      "bill_record AS B WHERE %5) AS T WHERE T.month IS NOT NULL GROUP BY %2")
                           .arg(kColumns, keyColumnsOf(QStringLiteral("T")), valuesSql(1, true),
                                termsSql(QStringLiteral("B.")), memberSql(QStringLiteral("B."))));
    KeptSchema::storeKey(connection, figures());
}

void addBills(SqlConnection &connection, const QString &from, const SqlArgs &args, int sign)
{
    connection.execute(groupedSql(from, sign), args);
    if (sign > 0)
        connection.execute(QStringLiteral("DELETE FROM bill_reimburse_month_sum WHERE bills <= 0"));
}

QString sourceSql()
{
    const auto restored
        = [](const char *name) { return QStringLiteral("NULLIF(S.%1, %2) AS %1").arg(QLatin1String(name), nullKey()); };
    return QStringLiteral("(SELECT S.month AS month, %1, %2, %3, CASE WHEN S.preCid = %4 THEN 0 ELSE 1 END AS "
                          "payState, NULLIF(S.preCid, %4) AS bnplPreCid, 1 AS canReimbursement, S.settled AS settled, "
                          "NULLIF(S.covered, %4) AS covered, S.bills AS bills, S.amountCents / 100.0 + S.amountRest "
                          "AS amount, S.backCents / 100.0 + S.backRest AS back FROM bill_reimburse_month_sum AS S) "
                          "AS A")
        .arg(restored("cid"), restored("toCid"), restored("income"), nullKey());
}

QString outsideSql(const QString &alias)
{
    return QLatin1Char('(') + outsideTerms(alias.isEmpty() ? QString() : alias + QLatin1Char('.')) + QLatin1Char(')');
}

} // namespace BillReimburseSums
