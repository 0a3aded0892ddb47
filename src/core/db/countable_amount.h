#pragma once

#include <QList>
#include <QString>

#include <optional>

class SqlRow;

// What a stored money value must be to be counted: a number, finite and
// within ±1e15. A restored backup, a shared book or an older version can leave
// text ("NaN", "Infinity"), a non-finite number or a 400-digit value in a
// bill's money columns; such a bill is still listed (its amount shown as
// "--") but left out of every sum and count of money, in memory and in SQL
// alike, so that every page agrees on the same figures.
namespace CountableAmount {

inline constexpr double kLimit = 1e15;

bool isCountable(double value);

// The money column `column` of `row` as a countable number; none when NULL.
// `countable` turns false (and is never set back) when the stored value is
// text, a blob or a number that is not countable; the value is then none.
std::optional<double> read(const SqlRow &row, const QString &column, bool &countable);

// The bill_record columns that hold money: the amount, which a bill always
// has, then those that may be NULL.
const QStringList &billMoneyColumns();

// A condition, true for a bill_record row whose money columns are all
// countable (the amount present); `alias` is a fixed alias from code ("A")
// or empty. Every SQL sum or count of money over bills takes it.
QString billRowSql(const QString &alias = QString());

// The same condition as a string literal, for the SQL written in the code
// whose sub-selects read other bills (the parts of a combined payment):
// `alias` is a literal such as "C". Equal to billRowSql(alias).
#define PIMO_COUNTABLE_BILL_SQL(alias)                                                                                 \
    "((" alias ".amount IS NOT NULL AND +" alias ".amount BETWEEN -1e15 AND 1e15)"                                     \
    " AND (" alias ".refundAmount IS NULL OR +" alias ".refundAmount BETWEEN -1e15 AND 1e15)"                          \
    " AND (" alias ".currencyAmount IS NULL OR +" alias ".currencyAmount BETWEEN -1e15 AND 1e15)"                      \
    " AND (" alias ".payAmount IS NULL OR +" alias ".payAmount BETWEEN -1e15 AND 1e15)"                                \
    " AND (" alias ".exchangerate IS NULL OR +" alias ".exchangerate BETWEEN -1e15 AND 1e15)"                          \
    " AND (" alias ".discount IS NULL OR +" alias ".discount BETWEEN -1e15 AND 1e15))"

// The text a row shows in place of an amount that cannot be counted.
QString placeholder();

// The note, translated, that a page shows once when it left `count` bills
// out; empty for none.
QString leftOutNote(int count);

// Logs, once per bill for the life of the process, the bills whose money
// could not be read, naming them by rid.
void logLeftOut(const QList<qint64> &rids, const QString &where);

} // namespace CountableAmount
