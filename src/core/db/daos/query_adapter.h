#pragma once

#include "core/db/sql_value.h"
#include "core/db/watched_query.h"

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class ChangeStream;
class SqlConnection;
class SqlNumericRow;

// The query forms every DAO uses. The SQL is fixed text with positional
// parameters ("?1", "?2", ...) bound to the arguments in order; a mapper
// turns one SqlRow into a record.
class QueryAdapter
{
public:
    QueryAdapter(SqlConnection &connection, ChangeStream *changeListener);

    // No row gives none; more than one row raises a StateError
    // "Query returned more than one row for '<sql>'".
    std::optional<SqlRow> queryRow(const QString &sql, const SqlArgs &args = {}) const;
    // Raises a StateError for anything but a SELECT.
    QList<SqlRow> queryRows(const QString &sql, const SqlArgs &args = {}) const;
    // Hands each row to `visit` as it is read. Raises a StateError for
    // anything but a SELECT; `visit` must run no statement on this
    // connection (see SqlConnection::rawQueryEach).
    void queryEach(const QString &sql, const SqlArgs &args, const std::function<void(const SqlRow &)> &visit) const;
    // Raises a StateError for anything but a SELECT; see
    // SqlConnection::rawQueryNumbers.
    void queryNumbers(const QString &sql, const SqlArgs &args,
                      const std::function<void(const SqlNumericRow &)> &visit) const;
    // An UPDATE, INSERT or DELETE: returns the changed-row count (for an
    // INSERT the new row id) and, when that is above 0, announces the table
    // the statement names.
    qint64 execute(const QString &sql, const SqlArgs &args = {}) const;

    template<class Mapper, class T = std::invoke_result_t<Mapper &, const SqlRow &>>
    std::optional<T> query(const QString &sql, const SqlArgs &args, Mapper mapper) const
    {
        const std::optional<SqlRow> row = queryRow(sql, args);
        if (!row)
            return std::nullopt;
        return mapper(*row);
    }

    template<class Mapper, class T = std::invoke_result_t<Mapper &, const SqlRow &>>
    QList<T> queryList(const QString &sql, const SqlArgs &args, Mapper mapper) const
    {
        const QList<SqlRow> rows = queryRows(sql, args);
        QList<T> records;
        records.reserve(rows.size());
        for (const SqlRow &row : rows)
            records.append(mapper(row));
        return records;
    }

    // As queryList, each record made as its row is read, so that a long list
    // is never held twice (as rows and as records). For mappers that only
    // read the row: one that runs a statement must use queryList.
    template<class Mapper, class T = std::invoke_result_t<Mapper &, const SqlRow &>>
    QList<T> queryListAsRead(const QString &sql, const SqlArgs &args, Mapper mapper) const
    {
        QList<T> records;
        queryEach(sql, args, [&records, &mapper](const SqlRow &row) { records.append(mapper(row)); });
        return records;
    }

    // The watched forms follow `table`; the caller owns the returned query
    // and must drop it with the database.
    template<class Mapper, class T = std::invoke_result_t<Mapper &, const SqlRow &>>
    std::unique_ptr<WatchedQuery<std::optional<T>>> queryStream(const QString &sql, const SqlArgs &args,
                                                                const QString &table, Mapper mapper) const
    {
        return std::make_unique<WatchedQuery<std::optional<T>>>(
            changeListener_, table, [this, sql, args, mapper] { return query(sql, args, mapper); });
    }

    template<class Mapper, class T = std::invoke_result_t<Mapper &, const SqlRow &>>
    std::unique_ptr<WatchedQuery<QList<T>>> queryListStream(const QString &sql, const SqlArgs &args,
                                                            const QString &table, Mapper mapper) const
    {
        return std::make_unique<WatchedQuery<QList<T>>>(
            changeListener_, table, [this, sql, args, mapper] { return queryList(sql, args, mapper); });
    }

    // The table an UPDATE, INSERT, REPLACE or DELETE statement writes, or an
    // empty text when the statement is none of these.
    static QString modifiedTable(const QString &sql);
    static bool isSelect(const QString &sql);

private:
    SqlConnection &connection_;
    ChangeStream *changeListener_;
};
