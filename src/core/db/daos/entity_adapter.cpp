#include "core/db/daos/entity_adapter.h"

#include "common/errors.h"
#include "core/db/change_stream.h"
#include "core/db/sql_connection.h"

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

SqlArgs EntityWriter::keyValues(const SqlRecord &row) const
{
    SqlArgs values;
    for (const QString &key : primaryKey_) {
        const auto found
            = std::find_if(row.begin(), row.end(), [&](const SqlField &field) { return field.column == key; });
        if (found == row.end())
            throw StateError(QStringLiteral("The row of %1 has no key column '%2'").arg(table_, key));
        values.append(found->value);
    }
    return values;
}

QString EntityWriter::keyCondition() const
{
    QStringList parts;
    for (const QString &key : primaryKey_)
        parts.append(quotedIdentifier(key) + QStringLiteral(" = ?"));
    return parts.join(QStringLiteral(" AND "));
}

qint64 EntityWriter::runInsert(const SqlRecord &row) const
{
    QStringList columns;
    QStringList marks;
    SqlArgs args;
    for (const SqlField &field : row) {
        columns.append(quotedIdentifier(field.column));
        marks.append(QStringLiteral("?"));
        args.append(field.value);
    }
    return connection_.rawInsert(
        QStringLiteral("INSERT OR ABORT INTO %1 (%2) VALUES (%3)")
            .arg(quotedIdentifier(table_), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        args);
}

qint64 EntityWriter::runUpdate(const SqlRecord &row) const
{
    QStringList assignments;
    SqlArgs args;
    for (const SqlField &field : row) {
        assignments.append(quotedIdentifier(field.column) + QStringLiteral(" = ?"));
        args.append(field.value);
    }
    args.append(keyValues(row));
    return connection_.execute(
        QStringLiteral("UPDATE OR ABORT %1 SET %2 WHERE %3")
            .arg(quotedIdentifier(table_), assignments.join(QStringLiteral(", ")), keyCondition()),
        args);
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
    if (rows.isEmpty())
        return;
    connection_.transaction([&] {
        for (const SqlRecord &row : rows)
            runInsert(row);
    });
    announce();
}

QList<qint64> EntityWriter::insertListAndReturnIds(const QList<SqlRecord> &rows) const
{
    QList<qint64> ids;
    if (rows.isEmpty())
        return ids;
    connection_.transaction([&] {
        for (const SqlRecord &row : rows)
            ids.append(runInsert(row));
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
    if (rows.isEmpty())
        return 0;
    qint64 changed = 0;
    connection_.transaction([&] {
        for (const SqlRecord &row : rows)
            changed += runUpdate(row);
    });
    announce();
    return changed;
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
    if (rows.isEmpty())
        return 0;
    qint64 removed = 0;
    connection_.transaction([&] {
        for (const SqlRecord &row : rows)
            removed += runRemove(row);
    });
    announce();
    return removed;
}
