/*
 * Looks up a result row's columns by name and hands out their values as C++ types. The typed
 * getters fetch the SqlValue through value() and ask it for a pointer of the wanted kind, which is
 * null when the kind differs. The plain getters build on the optional ones and turn a NULL into a
 * TypeError. Lookups move nextColumn_ even in const calls, so one row must not be read from two
 * threads at once.
 */
#include "core/db/sql_value.h"

#include "common/errors.h"

#include <cmath>

QString SqlValue::kindName(Kind kind)
{
    switch (kind) {
    case Kind::null:
        return QStringLiteral("NULL");
    case Kind::integer:
        return QStringLiteral("INTEGER");
    case Kind::real:
        return QStringLiteral("REAL");
    case Kind::text:
        return QStringLiteral("TEXT");
    case Kind::blob:
        return QStringLiteral("BLOB");
    }
    // Reached only by a value outside the enumerators; without a default label, compilers can warn
    // when a new kind is not handled.
    return QString();
}

namespace {

// Being noreturn lets the optional getters end on this call without a return statement.
[[noreturn]] void throwWrongKind(const QString &column, const SqlValue &value, const char *expected)
{
    throw TypeError(QStringLiteral("Column '%1' holds %2 where %3 was expected")
                        .arg(column, SqlValue::kindName(value.kind()), QLatin1String(expected)));
}

[[noreturn]] void throwNull(const QString &column, const char *expected)
{
    throw TypeError(QStringLiteral("Column '%1' is NULL where %2 was expected").arg(column, QLatin1String(expected)));
}

} // namespace

// values must follow the order of columns->names, since value() uses a name's position as the
// index into values_.
SqlRow::SqlRow(std::shared_ptr<const SqlColumns> columns, QList<SqlValue> values)
    : columns_(std::move(columns))
    , values_(std::move(values))
{
}

const SqlValue &SqlRow::value(const QString &column) const
{
    // Row mappers read columns mostly in table order, so a short look ahead of
    // the last hit saves hashing every name.
    constexpr int kLookAhead = 8;
    const QStringList &names = columns_->names;
    // With 20 columns and nextColumn_ at 5, positions 5 to 12 are compared; near the end the
    // window is cut to the names left.
    const int end = std::min(int(names.size()), nextColumn_ + kLookAhead);
    for (int i = nextColumn_; i < end; ++i) {
        if (names.at(i) == column) {
            nextColumn_ = i + 1;
            return values_.at(i);
        }
    }
    // Reaches columns behind the last hit or past the window; after the last column was read, the
    // loop above has nothing to compare.
    const auto found = columns_->indexOf.constFind(column);
    if (found == columns_->indexOf.constEnd())
        throw StateError(QStringLiteral("The result has no column '%1'").arg(column));
    nextColumn_ = *found + 1;
    return values_.at(*found);
}

std::optional<qint64> SqlRow::optInteger(const QString &column) const
{
    const SqlValue &stored = value(column);
    if (stored.isNull())
        return std::nullopt;
    // There is no conversion from REAL: a stored 3.0 raises a TypeError here.
    if (const qint64 *integer = stored.integer())
        return *integer;
    throwWrongKind(column, stored, "an integer");
}

qint64 SqlRow::integer(const QString &column) const
{
    const auto result = optInteger(column);
    if (!result)
        throwNull(column, "an integer");
    return *result;
}

std::optional<double> SqlRow::optReal(const QString &column) const
{
    const SqlValue &stored = value(column);
    if (stored.isNull())
        return std::nullopt;
    if (const double *real = stored.real())
        return *real;
    // Whole numbers may be stored as INTEGER; beyond 2^53 the double may be rounded.
    if (const qint64 *integer = stored.integer())
        return double(*integer);
    throwWrongKind(column, stored, "a number");
}

double SqlRow::real(const QString &column) const
{
    const auto result = optReal(column);
    if (!result)
        throwNull(column, "a number");
    return *result;
}

std::optional<QString> SqlRow::optText(const QString &column) const
{
    const SqlValue &stored = value(column);
    if (stored.isNull())
        return std::nullopt;
    if (const QString *text = stored.text())
        return *text;
    throwWrongKind(column, stored, "text");
}

QString SqlRow::text(const QString &column) const
{
    const auto result = optText(column);
    if (!result)
        throwNull(column, "text");
    return *result;
}

std::optional<double> SqlRow::optFiniteNumber(const QString &column) const
{
    // Asked first because value() raises a StateError for a column the result lacks.
    if (!hasColumn(column))
        return std::nullopt;
    const SqlValue &found = value(column);
    if (const qint64 *integer = found.integer())
        return double(*integer);
    if (const double *number = found.real())
        return std::isfinite(*number) ? std::optional<double>(*number) : std::nullopt;
    return std::nullopt;
}

std::optional<bool> SqlRow::optFlag(const QString &column) const
{
    const auto result = optInteger(column);
    if (!result)
        return std::nullopt;
    return *result != 0;
}

// Unlike optFlag, a NULL raises a TypeError; -1 reads as true.
bool SqlRow::flag(const QString &column) const
{
    return integer(column) != 0;
}
