/*
 * Turns column maps into INSERT, UPDATE and DELETE statements for one table and tells the change
 * stream about them. The run methods only execute; the public methods wrap them and call
 * announce() afterwards, so a list write announces once. Updates and removals find their row
 * through keyCondition() and keyValues(), which must walk primaryKey_ in the same order. An update
 * first reads the stored row and lets changedFields() pick the columns to write. StatementText
 * carries one INSERT text from row to row of a list.
 */
#include "core/db/daos/entity_adapter.h"

#include "common/errors.h"
#include "core/db/change_stream.h"
#include "core/db/daos/changed_fields.h"
#include "core/db/sql_connection.h"

#include <algorithm>
#include <bit>

EntityWriter::EntityWriter(SqlConnection &connection, ChangeStream *changeListener, QString table,
                           QStringList primaryKey)
    : connection_(connection)
    , changeListener_(changeListener)
    , table_(std::move(table))
    , primaryKey_(std::move(primaryKey))
{
}

void EntityWriter::announce() const
{
    if (changeListener_)
        changeListener_->announce(table_);
}

// One value per key column in the order of primaryKey_, whatever the order of the columns in
// `row`.
SqlArgs EntityWriter::keyValues(const SqlRecord &row) const
{
    SqlArgs values;
    for (const QString &key : primaryKey_) {
        const auto found
            = std::find_if(row.begin(), row.end(), [&](const SqlField &field) { return field.column == key; });
        // A missing key column would leave a placeholder of keyCondition() without its value, so
        // this throws before the row's statement runs.
        if (found == row.end())
            throw StateError(QStringLiteral("The row of %1 has no key column '%2'").arg(table_, key));
        values.append(found->value);
    }
    return values;
}

// For key columns a and b this gives `a = ? AND b = ?`, each name quoted. A NULL key value matches
// no row, as a comparison with NULL is not true in SQL.
QString EntityWriter::keyCondition() const
{
    QStringList parts;
    for (const QString &key : primaryKey_)
        parts.append(quotedIdentifier(key) + QStringLiteral(" = ?"));
    return parts.join(QStringLiteral(" AND "));
}

namespace {

// Whether writing `written` leaves `stored` as it is: the same kind and the
// same value, reals bit for bit. Anything less certain is written.
bool sameStoredValue(const SqlValue &stored, const SqlValue &written)
{
    if (stored.kind() != written.kind())
        return false;
    // Compared as bits because == calls 0.0 and -0.0 equal, which would skip that write, and calls
    // NaN unequal to itself.
    if (const double *real = stored.real())
        return std::bit_cast<quint64>(*real) == std::bit_cast<quint64>(*written.real());
    return stored == written;
}

// Names, order and number of columns must all agree; the values are not compared.
bool sameColumns(const SqlRecord &a, const SqlRecord &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const SqlField &x, const SqlField &y) { return x.column == y.column; });
}

} // namespace

SqlRecord changedFields(const SqlRow &stored, const SqlRecord &row)
{
    SqlRecord changed;
    for (const SqlField &field : row) {
        if (!stored.hasColumn(field.column) || !sameStoredValue(stored.value(field.column), field.value))
            changed.append(field);
    }
    return changed;
}

// Rows of one list nearly always share their columns, so the statement text
// is built again only when the columns change.
const QString &EntityWriter::StatementText::forRow(const SqlRecord &row, const std::function<QString()> &build)
{
    if (text.isEmpty() || !sameColumns(row, shape)) {
        // The first row of a list lands here, because `text` starts empty. Of the row kept in
        // `shape` only the column names count later.
        shape = row;
        text = build();
    }
    return text;
}

qint64 EntityWriter::runInsert(const SqlRecord &row) const
{
    StatementText text;
    return runInsert(row, text);
}

qint64 EntityWriter::runInsert(const SqlRecord &row, StatementText &text) const
{
    const QString &sql
        = text.forRow(row, [&] { return insertStatement(QStringLiteral("INSERT OR ABORT INTO"), table_, row); });
    return connection_.rawInsert(sql, recordValues(row));
}

qint64 EntityWriter::runUpdate(const SqlRecord &row) const
{
    StatementText text;
    return runUpdate(row, text);
}

// The text cache goes unused, since the columns to write can differ from row to row; the parameter
// is there so that the method fits `Write`.
qint64 EntityWriter::runUpdate(const SqlRecord &row, StatementText &) const
{
    // Only the columns whose stored value differs are written: SQLite
    // rewrites the entries of every index that holds a written column,
    // changed or not, so writing a whole bill to change its amount would
    // rewrite every index of the bills.
    const SqlArgs key = keyValues(row);
    const QList<SqlRow> stored = connection_.rawQuery(
        QStringLiteral("SELECT * FROM %1 WHERE %2").arg(quotedIdentifier(table_), keyCondition()), key);
    if (stored.isEmpty())
        return 0;
    const SqlRecord changed = changedFields(stored.first(), row);
    // The row holds these values already: as an update of them would, it
    // counts as the one row matched.
    if (changed.isEmpty())
        return 1;
    // The changed values come first and the key last, in the order of the placeholders. With cgid
    // 3, sort 1 stored and a row of cgid 3, sort 2, only sort is set and the arguments are 2, 3.
    const QString sql = updateStatement(QStringLiteral("UPDATE OR ABORT"), table_, changed) + QStringLiteral(" WHERE ")
        + keyCondition();
    return connection_.execute(sql, recordValues(changed) + key);
}

qint64 EntityWriter::runRemove(const SqlRecord &row, StatementText &) const
{
    return runRemove(row);
}

qint64 EntityWriter::runRemove(const SqlRecord &row) const
{
    return connection_.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(quotedIdentifier(table_), keyCondition()),
                               keyValues(row));
}

qint64 EntityWriter::insert(const SqlRecord &row) const
{
    const qint64 id = runInsert(row);
    if (id != 0)
        announce();
    return id;
}

void EntityWriter::insertList(const QList<SqlRecord> &rows) const
{
    insertListAndReturnIds(rows);
}

QList<qint64> EntityWriter::insertListAndReturnIds(const QList<SqlRecord> &rows) const
{
    QList<qint64> ids;
    if (rows.isEmpty())
        return ids;
    // One StatementText serves the whole list, and the ids line up with `rows` by index.
    connection_.transaction([&] {
        StatementText text;
        for (const SqlRecord &row : rows)
            ids.append(runInsert(row, text));
    });
    if (!ids.isEmpty())
        announce();
    return ids;
}

qint64 EntityWriter::update(const SqlRecord &row) const
{
    const qint64 changed = runUpdate(row);
    if (changed != 0)
        announce();
    return changed;
}

qint64 EntityWriter::updateList(const QList<SqlRecord> &rows) const
{
    // The cast picks the overload that takes a StatementText, the signature sumInTransaction()
    // calls.
    return sumInTransaction(rows, static_cast<Write>(&EntityWriter::runUpdate));
}

qint64 EntityWriter::remove(const SqlRecord &row) const
{
    const qint64 removed = runRemove(row);
    if (removed != 0)
        announce();
    return removed;
}

qint64 EntityWriter::removeList(const QList<SqlRecord> &rows) const
{
    return sumInTransaction(rows, static_cast<Write>(&EntityWriter::runRemove));
}

// For updates the sum counts matched rows: one changed, one that already held its values and one
// with an unknown key give 1 + 1 + 0 = 2.
qint64 EntityWriter::sumInTransaction(const QList<SqlRecord> &rows, Write write) const
{
    if (rows.isEmpty())
        return 0;
    qint64 changed = 0;
    connection_.transaction([&] {
        StatementText text;
        for (const SqlRecord &row : rows)
            changed += (this->*write)(row, text);
    });
    announce();
    return changed;
}
