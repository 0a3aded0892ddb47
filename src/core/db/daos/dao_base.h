#pragma once

#include "core/db/daos/entity_adapter.h"
#include "core/db/daos/query_adapter.h"

class ChangeStream;
class SqlConnection;

// What every DAO holds: the connection, the change stream (none for the DAOs
// of the two link tables, which announce nothing) and a query adapter. A DAO
// is a table of SQL texts over these plus a row mapping; it lives as long as
// its AppDatabase and is made on first use by AppDatabase::dao<D>().
class DaoBase
{
public:
    DaoBase(SqlConnection &connection, ChangeStream *changeListener);
    virtual ~DaoBase();

    DaoBase(const DaoBase &) = delete;
    DaoBase &operator=(const DaoBase &) = delete;

    SqlConnection &connection() const { return connection_; }
    ChangeStream *changeListener() const { return changeListener_; }
    const QueryAdapter &queryAdapter() const { return queryAdapter_; }

protected:
    // The adapter for writes to `table`, found by `primaryKey`.
    template<class T>
    EntityAdapter<T> entityAdapter(const QString &table, const QStringList &primaryKey,
                                   typename EntityAdapter<T>::RowMap toRow) const
    {
        return EntityAdapter<T>(connection_, changeListener_, table, primaryKey, std::move(toRow));
    }

private:
    SqlConnection &connection_;
    ChangeStream *changeListener_;
    QueryAdapter queryAdapter_;
};
