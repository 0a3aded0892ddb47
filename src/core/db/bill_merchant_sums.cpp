#include "core/db/bill_merchant_sums.h"

#include "core/db/bill_month_sums.h"
#include "core/db/countable_amount.h"
#include "core/db/kept_schema.h"
#include "core/db/sql_connection.h"

namespace BillMerchantSums {

namespace {

const QString kKeyTable = QStringLiteral("bill_merchant_sum_key");
const QString kKeys = QStringLiteral("merchantId, income");
const QString kMoneyColumns = QStringLiteral("bills, amountCents, amountRest");

// The bill columns whose change moves a bill into, out of or between rows.
const QString kWatchedColumns = QStringLiteral(
    "merchantId, tid, income, combine, extend2, amount, refundAmount, currencyAmount, payAmount, exchangerate, "
    "discount");

// What leaves a merchant's bill out of the rows; `prefix` is "NEW.", "OLD.",
// "B.", "A." or empty.
QString outsideTerms(const QString &prefix)
{
    return QStringLiteral("(instr(IFNULL(%1combine, ''), ',') > 0 OR IFNULL(%1extend2, '') != '')").arg(prefix);
}

// True for a bill the rows hold: one of a merchant's, listed on its page (a
// refund or reimbursement type is not, nor a bill without a type, as the
// page's "tid != 506" leaves it out) and not read one by one.
QString keptSql(const QString &prefix)
{
    return QStringLiteral("(%1merchantId IS NOT NULL AND %1tid NOT IN (506, 507) AND NOT %2)")
        .arg(prefix, outsideTerms(prefix));
}

// The key and the money of one bill as a SELECT list: merchantId, income
// and amountValue (0 for a bill whose money cannot be counted).
QString termsSql(const QString &prefix)
{
    const QString alias = prefix.isEmpty() ? QString() : prefix.left(prefix.size() - 1);
    return QStringLiteral("%1merchantId AS merchantId, COALESCE(%1income, %2) AS income, CASE WHEN %3 THEN "
                          "%1amount + 0.0 ELSE 0.0 END AS amountValue")
        .arg(prefix, QString::number(BillMonthSums::kNullKey), CountableAmount::billRowSql(alias));
}

// The bill or bills `prefix` names, from `from` (empty in a trigger, which
// names one bill and writes it without grouping), added (1) or taken away
// (-1), in statements ending with ';'.
QString applySql(const QString &prefix, const QString &from, int sign)
{
    const bool grouped = !from.isEmpty();
    const QString minus = sign < 0 ? QStringLiteral("-") : QString();
    QString sql = QStringLiteral("INSERT INTO bill_merchant_sum (%1, %2) SELECT T.merchantId, T.income, %3%4, %5 "
                                 "FROM (SELECT %6 %7 WHERE %8%9) AS T WHERE T.merchantId IS NOT NULL%10")
                      .arg(kKeys, kMoneyColumns, minus, grouped ? QStringLiteral("count(*)") : QStringLiteral("1"),
                           KeptSchema::centsAndRestSql(QStringLiteral("T.amountValue"), sign, grouped),
                           termsSql(prefix), from, keptSql(prefix),
                           // LIMIT keeps SQLite from copying each term into
                           // every sum that reads it.
                           grouped ? QStringLiteral(" LIMIT -1") : QString(),
                           grouped ? QStringLiteral(" GROUP BY T.merchantId, T.income") : QString())
        + KeptSchema::addToRowSql(kKeys, kMoneyColumns) + QLatin1Char(';');
    // A row without bills goes, and with it what rounding left of it (the
    // grouped writes' caller takes them away after the statement).
    if (sign < 0 && !grouped)
        sql += QStringLiteral(" DELETE FROM bill_merchant_sum WHERE bills <= 0 AND merchantId = %1merchantId;")
                   .arg(prefix);
    return sql;
}

QStringList schemaStatements()
{
    const QString newBill = QStringLiteral("NEW.");
    const QString oldBill = QStringLiteral("OLD.");
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS `bill_merchant_sum` (`merchantId` INTEGER NOT NULL, `income` "
                       "INTEGER NOT NULL, `bills` INTEGER NOT NULL, `amountCents` INTEGER NOT NULL, `amountRest` REAL "
                       "NOT NULL, PRIMARY KEY (`merchantId`, `income`)) WITHOUT ROWID"),
        // What the rows were worked out by: another build's terms fill them
        // again.
        QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (`key` TEXT NOT NULL)").arg(kKeyTable),
        // What the reading of the bills left out tests, so that it never
        // reads the bills' rows for them.
        QStringLiteral("CREATE INDEX IF NOT EXISTS `%1` ON `bill_record` (`merchantId`, `tid`, `combine`, `extend2`) "
                       "WHERE merchantId IS NOT NULL AND %2")
            .arg(QLatin1String(kOutsideIndex), outsideTerms(QString())),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS `bill_merchant_sum_insert` AFTER INSERT ON `bill_record` WHEN "
                       "NOT EXISTS (SELECT 1 FROM `%1`) AND NEW.merchantId IS NOT NULL BEGIN %2 END")
            .arg(BillMonthSums::pauseTable(), applySql(newBill, QString(), 1)),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS `bill_merchant_sum_delete` AFTER DELETE ON `bill_record` WHEN "
                       "OLD.merchantId IS NOT NULL BEGIN %1 END")
            .arg(applySql(oldBill, QString(), -1)),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS `bill_merchant_sum_update` AFTER UPDATE OF %1 ON `bill_record` "
                       "WHEN %2 AND (OLD.merchantId IS NOT NULL OR NEW.merchantId IS NOT NULL) BEGIN %3 %4 END")
            .arg(kWatchedColumns, KeptSchema::changedSql(kWatchedColumns), applySql(oldBill, QString(), -1),
                 applySql(newBill, QString(), 1)),
    };
}

} // namespace

const KeptSchema::KeptFigures &figures()
{
    static const KeptSchema::KeptFigures kept {
        schemaStatements(), QLatin1String(kTable), kKeyTable, QString(), QStringLiteral("merchant figures"), &rebuild};
    return kept;
}

void rebuild(SqlConnection &connection)
{
    connection.execute(QStringLiteral("DELETE FROM bill_merchant_sum"));
    KeptSchema::runEach(connection, applySql(QStringLiteral("B."), QStringLiteral("FROM bill_record AS B"), 1));
    KeptSchema::storeKey(connection, figures());
}

void ensure(SqlConnection &connection, bool rebuildAnyway)
{
    KeptSchema::ensure(connection, figures(), rebuildAnyway, nullptr);
}

void addBills(SqlConnection &connection, const QString &from, const SqlArgs &args, int sign)
{
    KeptSchema::runEach(connection, applySql(QStringLiteral("B."), from, sign), args);
    if (sign < 0)
        connection.execute(QStringLiteral("DELETE FROM bill_merchant_sum WHERE bills <= 0"));
}

QString outsideSql(const QString &alias)
{
    return outsideTerms(alias.isEmpty() ? QString() : alias + QLatin1Char('.'));
}

QString outsideBillsSql()
{
    return QStringLiteral("SELECT A.rid FROM bill_record AS A INDEXED BY %1 WHERE A.merchantId = ?1 AND A.tid NOT IN "
                          "(506, 507) AND %2")
        .arg(QLatin1String(kOutsideIndex), outsideSql(QStringLiteral("A")));
}

QString figuresSql()
{
    return QStringLiteral("SELECT NULLIF(income, %1) AS income, bills, amountCents / 100.0 + amountRest AS amount "
                          "FROM bill_merchant_sum WHERE merchantId = ?1")
        .arg(QString::number(BillMonthSums::kNullKey));
}

} // namespace BillMerchantSums
