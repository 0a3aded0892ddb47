#pragma once

#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/placeholders.h"
#include "core/db/db.h"

#include <QList>

#include <optional>

// The records of `rows` in the order of `ids`, one per id found (the first
// with that key); ids without a record are skipped.
template<class T> QList<T> inIdOrder(const QList<T> &rows, const QList<qint64> &ids, std::optional<qint64> T::*key)
{
    QList<T> ordered;
    ordered.reserve(ids.size());
    for (const qint64 id : ids) {
        for (const T &row : rows) {
            if (row.*key == id) {
                ordered.append(row);
                break;
            }
        }
    }
    return ordered;
}

// The rows `select` reads for the ids (bound as one JSON list in ?1), mapped
// and put in the order of `ids`; empty while the database is closing.
template<class T, class Mapper>
QList<T> readInIdOrder(const QString &select, const QList<qint64> &ids, std::optional<qint64> T::*key, Mapper mapper)
{
    AppDatabase &database = dbInstance();
    if (database.changeListener().isClosed() || ids.isEmpty())
        return {};
    const QList<T> rows = QueryAdapter(database.database(), nullptr).queryList(select, {idListJson(ids)}, mapper);
    return inIdOrder(rows, ids, key);
}
