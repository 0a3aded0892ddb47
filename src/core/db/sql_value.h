#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>
#include <memory>
#include <optional>
#include <variant>

// One value bound to or read from a statement: NULL, INTEGER, REAL, TEXT or
// BLOB, as SQLite stores it. Booleans are written as 1 or 0; an empty
// optional is NULL.
class SqlValue
{
public:
    enum class Kind { null, integer, real, text, blob };

    SqlValue() = default;
    SqlValue(std::nullopt_t) { }
    SqlValue(bool value)
        : data_(qint64(value ? 1 : 0))
    {
    }
    template<std::integral I>
    requires(!std::same_as<I, bool>) SqlValue(I value)
        : data_(qint64(value))
    {
    }
    SqlValue(double value)
        : data_(value)
    {
    }
    SqlValue(const QString &value)
        : data_(value)
    {
    }
    SqlValue(const char *value)
        : data_(QString::fromUtf8(value))
    {
    }
    SqlValue(const QByteArray &value)
        : data_(value)
    {
    }
    template<class T> SqlValue(const std::optional<T> &value)
    {
        if (value)
            *this = SqlValue(*value);
    }

    Kind kind() const { return Kind(data_.index()); }
    bool isNull() const { return kind() == Kind::null; }

    const qint64 *integer() const { return std::get_if<qint64>(&data_); }
    const double *real() const { return std::get_if<double>(&data_); }
    const QString *text() const { return std::get_if<QString>(&data_); }
    const QByteArray *blob() const { return std::get_if<QByteArray>(&data_); }

    bool operator==(const SqlValue &other) const = default;

    static QString kindName(Kind kind);

private:
    std::variant<std::monostate, qint64, double, QString, QByteArray> data_;
};

// The arguments of one statement, bound in order to ?1, ?2, ...
using SqlArgs = QList<SqlValue>;

// One column of a row to write: the column name (a fixed name from code,
// never outside input) and its value.
struct SqlField
{
    QString column;
    SqlValue value;
};

// A row to write, column by column in table order.
using SqlRecord = QList<SqlField>;

// The column names of one result, shared by its rows.
struct SqlColumns
{
    QStringList names;
    QHash<QString, int> indexOf;
};

// One result row. Values are taken by column name, since upgraded files keep
// their columns in another order. Typed getters raise a TypeError when the
// stored value has another kind; a REAL getter accepts integers.
class SqlRow
{
public:
    SqlRow(std::shared_ptr<const SqlColumns> columns, QList<SqlValue> values);

    int columnCount() const { return int(values_.size()); }
    const QString &columnName(int index) const { return columns_->names.at(index); }
    const SqlValue &at(int index) const { return values_.at(index); }
    bool hasColumn(const QString &column) const { return columns_->indexOf.contains(column); }

    // The value of a column; a StateError when the result has no such column.
    const SqlValue &value(const QString &column) const;

    std::optional<qint64> optInteger(const QString &column) const;
    qint64 integer(const QString &column) const;
    std::optional<double> optReal(const QString &column) const;
    double real(const QString &column) const;
    std::optional<QString> optText(const QString &column) const;
    QString text(const QString &column) const;
    // 0 is false, any other integer true, NULL none.
    std::optional<bool> optFlag(const QString &column) const;
    // An aggregate's number: none when the result lacks the column, or its
    // value is NULL, not a number or not finite; never a TypeError.
    std::optional<double> optFiniteNumber(const QString &column) const;
    bool flag(const QString &column) const;

private:
    std::shared_ptr<const SqlColumns> columns_;
    QList<SqlValue> values_;
    mutable int nextColumn_ = 0;
};
