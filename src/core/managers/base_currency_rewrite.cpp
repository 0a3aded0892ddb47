/*
 * Rewrites the currency codes and amounts stored in `bill_record`, either moving the bills to a
 * new base currency or folding one currency into the base. For a new base, `codesToConvert` finds
 * the codes that need a rate, `initialRates` proposes a multiplier for each, and
 * `rewriteBillsToBase` applies the resulting map. `convertCurrencyBillsToBase` stands apart: it
 * takes one rate as a divisor and replaces one code wherever a bill carries it. Both rewrites read
 * their bills and compute every new value before they open a batch, so an ArgumentError from the
 * arithmetic comes before any bill is changed.
 */
#include "core/managers/base_currency_rewrite.h"

#include "common/errors.h"
#include "common/num_extension.h"
#include "core/db/sql_connection.h"

#include <cmath>
#include <optional>

namespace BaseCurrencyRewrite {

namespace {

// The currency columns of one bill, as stored.
struct CurrencyColumns
{
    qint64 rid = 0;
    std::optional<double> amount;
    std::optional<QString> baseCode;
    std::optional<QString> currencyCode;
    std::optional<double> currencyAmount;
    std::optional<QString> payCode;
    std::optional<double> payAmount;
    std::optional<double> exchangerate;
};

const QString kColumns = QStringLiteral("rid, amount, baseCode, currencyCode, currencyAmount, payCode, payAmount, "
                                        "exchangerate");

// An empty text counts as no code, as NULL does.
std::optional<QString> codeOf(const SqlRow &row, const QString &column)
{
    std::optional<QString> code = row.optText(column);
    if (code && code->isEmpty())
        return std::nullopt;
    return code;
}

// `where` goes into the SQL text as it is, so values belong in `args` behind placeholders. Codes
// come back through `codeOf`, so the callers meet either a non-empty code or none.
QList<CurrencyColumns> readColumns(SqlConnection &connection, const QString &where, const SqlArgs &args)
{
    QList<CurrencyColumns> bills;
    const QList<SqlRow> rows
        = connection.rawQuery(QStringLiteral("SELECT %1 FROM bill_record WHERE %2").arg(kColumns, where), args);
    bills.reserve(rows.size());
    for (const SqlRow &row : rows) {
        CurrencyColumns bill;
        bill.rid = row.integer(QStringLiteral("rid"));
        bill.amount = row.optReal(QStringLiteral("amount"));
        bill.baseCode = codeOf(row, QStringLiteral("baseCode"));
        bill.currencyCode = codeOf(row, QStringLiteral("currencyCode"));
        bill.currencyAmount = row.optReal(QStringLiteral("currencyAmount"));
        bill.payCode = codeOf(row, QStringLiteral("payCode"));
        bill.payAmount = row.optReal(QStringLiteral("payAmount"));
        bill.exchangerate = row.optReal(QStringLiteral("exchangerate"));
        bills.append(bill);
    }
    return bills;
}

// A rate of 0 (an infinite entry from a listed 0) or below would write
// amounts no one typed: the rewrite stops instead.
double rateIn(const RateMap &rates, const QString &code)
{
    for (const auto &[listed, rate] : rates) {
        if (listed != code)
            continue;
        if (!isUsableRate(rate))
            throw ArgumentError(QStringLiteral("The rate of %1 is not usable").arg(code));
        return rate;
    }
    // A code missing from the map converts one to one, so the amount keeps its value and is only
    // rounded.
    return 1.0;
}

// SQLite would keep an infinity and turn a NaN into NULL: neither may reach
// a bill.
double finiteAmount(double value, qint64 rid)
{
    if (!std::isfinite(value))
        throw ArgumentError(QStringLiteral("The amount of bill %1 cannot be computed").arg(rid));
    return value;
}

} // namespace

// `seen` orders the codes by first appearance, the base code before the pay code within a bill:
// rid 3 gives 6 for its baseCode and 7 for its payCode. currencyCode is not collected because
// `rewriteBillsToBase` looks up rates by payCode or baseCode only.
QStringList codesToConvert(SqlConnection &connection, const QString &newBase)
{
    QStringList codes;
    const QList<SqlRow> rows = connection.rawQuery(
        QStringLiteral("SELECT code FROM (SELECT baseCode AS code, rid * 2 AS seen FROM bill_record UNION ALL "
                       "SELECT payCode AS code, rid * 2 + 1 AS seen FROM bill_record) WHERE code IS NOT NULL "
                       "AND code != '' AND code != ? GROUP BY code ORDER BY MIN(seen)"),
        {newBase});
    for (const SqlRow &row : rows)
        codes.append(row.text(QStringLiteral("code")));
    return codes;
}

// The list quotes units of a currency per unit of the new base, while the map holds the multiplier
// into the new base, hence the inverse: a listed 8 becomes 0.125, and 100 of that currency becomes
// 12.5. A code absent from the list gets 1.0.
RateMap initialRates(const QStringList &codes, const QList<CurrencyBean> &listForNewBase)
{
    RateMap rates;
    for (const QString &code : codes) {
        double rate = 1.0;
        for (const CurrencyBean &currency : listForNewBase) {
            if (currency.code == code) {
                rate = 1.0 / currency.rate;
                break;
            }
        }
        rates.append({code, rate});
    }
    return rates;
}

void rewriteBillsToBase(SqlConnection &connection, const QString &newBase, const RateMap &rates)
{
    // Bills without a base code are left out here and only labelled in the batch below, so
    // `*bill.baseCode` in the loop always has a value.
    const QList<CurrencyColumns> bills = readColumns(
        connection, QStringLiteral("baseCode IS NOT NULL AND baseCode != '' AND baseCode != ?"), {newBase});

    struct Update
    {
        qint64 rid;
        double amount;
        QString baseCode;
        std::optional<double> currencyAmount;
        std::optional<double> payAmount;
    };
    QList<Update> updates;
    updates.reserve(bills.size());
    for (const CurrencyColumns &bill : bills) {
        Update update {bill.rid, 0.0, newBase, bill.currencyAmount, bill.payAmount};
        // A bill entered in the new base already holds the exact figure, so it is taken over
        // without rate or rounding. An absent code never equals `newBase`.
        if (bill.currencyCode == newBase) {
            update.amount = finiteAmount(bill.currencyAmount.value_or(0.0), bill.rid);
            update.baseCode = *bill.currencyCode;
        } else if (bill.payCode == newBase) {
            update.amount = finiteAmount(bill.payAmount.value_or(0.0), bill.rid);
            update.baseCode = *bill.payCode;
        } else {
            // The amount paid is converted when the bill has a pay code, falling back to the old
            // amount if payAmount is NULL; otherwise the old amount is converted from the old
            // base. With payAmount 100 and a rate of 0.125 the new amount is 12.5.
            const double computed = bill.payCode
                                        ? bill.payAmount.value_or(bill.amount.value_or(0.0)) * rateIn(rates, *bill.payCode)
                                        : bill.amount.value_or(0.0) * rateIn(rates, *bill.baseCode);
            update.amount = finiteAmount(NumExtension::roundHalfAway(computed, 2), bill.rid);
            // An amount without its code has no currency to be read in, so it is cleared.
            if (!bill.currencyCode)
                update.currencyAmount.reset();
            if (!bill.payCode)
                update.payAmount.reset();
        }
        updates.append(update);
    }

    SqlBatch batch = connection.batch();
    // These bills take the new base as their label; their amounts stay as stored.
    batch.execute(QStringLiteral("UPDATE bill_record SET baseCode = ? WHERE baseCode IS NULL OR baseCode = ''"),
                  {newBase});
    const QString sql = QStringLiteral(
        "UPDATE bill_record SET amount = ?, baseCode = ?, currencyAmount = ?, payAmount = ? WHERE rid = ?");
    for (const Update &update : updates)
        batch.execute(sql, {update.amount, update.baseCode, update.currencyAmount, update.payAmount, update.rid});
    batch.commit();
}

void convertCurrencyBillsToBase(SqlConnection &connection, const QString &code, const QString &base, double rate)
{
    // An unusable rate falls back to 1.0: the codes still change, and the amounts are only
    // rounded.
    const double usedRate = isUsableRate(rate) ? rate : 1.0;
    const QList<CurrencyColumns> bills
        = readColumns(connection, QStringLiteral("baseCode = ? OR currencyCode = ? OR payCode = ?"), {code, code, code});
    if (bills.isEmpty())
        return;

    const auto converted = [usedRate](double value) { return NumExtension::roundHalfAway(value / usedRate, 2); };
    QList<CurrencyColumns> updates;
    updates.reserve(bills.size());
    // The three columns are tested independently, since a bill may carry `code` in more than one.
    // Fallbacks read `stored.amount`, not `bill.amount`, which may already be converted and would
    // be divided twice.
    for (const CurrencyColumns &stored : bills) {
        CurrencyColumns bill = stored;
        if (stored.baseCode == code) {
            bill.amount = finiteAmount(converted(stored.amount.value_or(0.0)), stored.rid);
            bill.baseCode = base;
        }
        if (stored.currencyCode == code) {
            bill.currencyAmount
                = finiteAmount(converted(stored.currencyAmount.value_or(stored.amount.value_or(0.0))), stored.rid);
            bill.currencyCode = base;
        }
        if (stored.payCode == code) {
            bill.payAmount = finiteAmount(converted(stored.payAmount.value_or(stored.amount.value_or(0.0))), stored.rid);
            bill.payCode = base;
        }
        // Compared after the codes were replaced, with a missing code standing for the bill's
        // base, so two currencies that have just become the same are recognised.
        const QString billCurrency = bill.currencyCode.value_or(bill.baseCode.value_or(base));
        const QString payCurrency = bill.payCode.value_or(bill.baseCode.value_or(base));
        const std::optional<double> from = bill.currencyAmount ? bill.currencyAmount : bill.amount;
        const std::optional<double> to = bill.payAmount ? bill.payAmount : bill.amount;
        // One currency on both sides needs no exchange rate. Otherwise it is paid over billed:
        // 12.5 paid for 50 gives 0.25. When the billed amount is zero or either side is missing,
        // the stored rate stays.
        if (billCurrency == payCurrency)
            bill.exchangerate.reset();
        else if (from && NumExtension::isNotZero(*from) && to)
            bill.exchangerate = finiteAmount(NumExtension::roundHalfAway(*to / *from, 6), stored.rid);
        updates.append(bill);
    }

    SqlBatch batch = connection.batch();
    const QString sql = QStringLiteral("UPDATE bill_record SET amount = ?, baseCode = ?, currencyCode = ?, "
                                       "currencyAmount = ?, payCode = ?, payAmount = ?, exchangerate = ? WHERE rid = ?");
    for (const CurrencyColumns &bill : updates)
        batch.execute(sql, {bill.amount, bill.baseCode, bill.currencyCode, bill.currencyAmount, bill.payCode,
                            bill.payAmount, bill.exchangerate, bill.rid});
    batch.commit();
}

// A bill carrying the code in several columns counts once; the condition is the one
// `convertCurrencyBillsToBase` selects by, so the count equals the bills it would rewrite.
qint64 billCountOfCurrency(SqlConnection &connection, const QString &code)
{
    const QList<SqlRow> rows = connection.rawQuery(
        QStringLiteral("SELECT COUNT(*) AS n FROM bill_record WHERE baseCode = ? OR currencyCode = ? OR payCode = ?"),
        {code, code, code});
    return rows.isEmpty() ? 0 : rows.first().optInteger(QStringLiteral("n")).value_or(0);
}

} // namespace BaseCurrencyRewrite
