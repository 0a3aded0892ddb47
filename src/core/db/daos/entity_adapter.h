#pragma once

#include "core/db/sql_value.h"

#include <functional>

class ChangeStream;
class SqlConnection;

// Writes rows of one table from their column maps. Every write uses the
// conflict strategy abort: a constraint violation fails it and leaves the
// table unchanged; list writes run in one transaction. A write that changed
// something announces the table (see each operation) unless the adapter was
// made without a change stream.
class EntityWriter
{
public:
    EntityWriter(SqlConnection &connection, ChangeStream *changeListener, QString table, QStringList primaryKey);

    const QString &table() const { return table_; }

    // The new row id; announces when it is not 0.
    qint64 insert(const SqlRecord &row) const;
    // Announces once after the commit when the list was not empty.
    void insertList(const QList<SqlRecord> &rows) const;
    // The new row ids; announces once when there are any.
    QList<qint64> insertListAndReturnIds(const QList<SqlRecord> &rows) const;
    // Rows are found by their key columns. The changed-row count; announces
    // when it is not 0.
    qint64 update(const SqlRecord &row) const;
    // The summed count; announces once when the list was not empty, even when
    // no row changed.
    qint64 updateList(const QList<SqlRecord> &rows) const;
    qint64 remove(const SqlRecord &row) const;
    qint64 removeList(const QList<SqlRecord> &rows) const;

private:
    // The statement text of the last row's columns, kept across one list.
    struct StatementText
    {
        SqlRecord shape;
        QString text;
        const QString &forRow(const SqlRecord &row, const std::function<QString()> &build);
    };
    using Write = qint64 (EntityWriter::*)(const SqlRecord &, StatementText &) const;

    qint64 runInsert(const SqlRecord &row) const;
    qint64 runInsert(const SqlRecord &row, StatementText &text) const;
    qint64 runUpdate(const SqlRecord &row) const;
    qint64 runUpdate(const SqlRecord &row, StatementText &text) const;
    qint64 runRemove(const SqlRecord &row) const;
    qint64 runRemove(const SqlRecord &row, StatementText &text) const;
    // Runs `write` for every row in one transaction; announces once when the
    // list was not empty.
    qint64 sumInTransaction(const QList<SqlRecord> &rows, Write write) const;
    SqlArgs keyValues(const SqlRecord &row) const;
    QString keyCondition() const;
    void announce() const;

    SqlConnection &connection_;
    ChangeStream *changeListener_;
    QString table_;
    QStringList primaryKey_;
};

// The typed face of EntityWriter: `toRow` maps a record to every column of
// its table, the key included (an unset integer key is NULL, and SQLite
// assigns it).
template<class T> class EntityAdapter
{
public:
    using RowMap = std::function<SqlRecord(const T &)>;

    EntityAdapter(SqlConnection &connection, ChangeStream *changeListener, QString table, QStringList primaryKey,
                  RowMap toRow)
        : writer_(connection, changeListener, std::move(table), std::move(primaryKey))
        , toRow_(std::move(toRow))
    {
    }

    qint64 insert(const T &item) const { return writer_.insert(toRow_(item)); }
    void insertList(const QList<T> &items) const { writer_.insertList(rows(items)); }
    QList<qint64> insertListAndReturnIds(const QList<T> &items) const
    {
        return writer_.insertListAndReturnIds(rows(items));
    }
    qint64 update(const T &item) const { return writer_.update(toRow_(item)); }
    qint64 updateList(const QList<T> &items) const { return writer_.updateList(rows(items)); }
    qint64 remove(const T &item) const { return writer_.remove(toRow_(item)); }
    qint64 removeList(const QList<T> &items) const { return writer_.removeList(rows(items)); }

private:
    QList<SqlRecord> rows(const QList<T> &items) const
    {
        QList<SqlRecord> result;
        result.reserve(items.size());
        for (const T &item : items)
            result.append(toRow_(item));
        return result;
    }

    EntityWriter writer_;
    RowMap toRow_;
};
