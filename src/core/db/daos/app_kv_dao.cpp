/*
 * Reads and writes the app_kv table, which holds an optional text value under each key. Reads go
 * through the query adapter and turn rows into beans with fromRow, while insert, update and remove
 * go through adapter_, which was given toRow. The upsert runs its own SQL instead, so it has to
 * announce the table itself, under the same name the streams are given.
 */
#include "core/db/daos/app_kv_dao.h"

#include "core/db/change_stream.h"
#include "core/db/sql_connection.h"

namespace {

const QString kAppKvTable = QStringLiteral("app_kv");
const QString kAppKvAll = QStringLiteral("SELECT * FROM app_kv");

} // namespace

AppKVDao::AppKVDao(SqlConnection &connection, ChangeStream *changeListener)
    : DaoBase(connection, changeListener)
    , adapter_(entityAdapter<AppKVBean>(kAppKvTable, {QStringLiteral("key")}, &AppKVDao::toRow))
{
}

QList<AppKVBean> AppKVDao::all() const
{
    return queryAdapter().queryList(kAppKvAll, {}, &fromRow);
}

std::optional<AppKVBean> AppKVDao::find(const QString &key) const
{
    return queryAdapter().query(QStringLiteral("SELECT * FROM app_kv WHERE \"key\" = ?1"), {key}, &fromRow);
}

std::unique_ptr<WatchedQuery<std::optional<AppKVBean>>> AppKVDao::kvStream(const QString &key) const
{
    // "key" is a keyword of SQL, so the column name is quoted.
    return queryAdapter().queryStream(QStringLiteral("SELECT * FROM app_kv WHERE \"key\" = ?1"), {key}, kAppKvTable,
                                      &fromRow);
}

std::unique_ptr<WatchedQuery<QList<AppKVBean>>> AppKVDao::allStream() const
{
    return queryAdapter().queryListStream(kAppKvAll, {}, kAppKvTable, &fromRow);
}

qint64 AppKVDao::insertFn(const AppKVBean &kv) const
{
    return adapter_.insert(kv);
}

// The conflict clause needs a unique constraint on "key", or SQLite rejects the statement. With
// ("a", "1") stored, writing ("a", "2") changes that row in place; an empty optional overwrites
// the old value too.
void AppKVDao::upsertFn(const AppKVBean &kv) const
{
    // Either branch changes one row, so the table is always announced (the
    // adapter's insert path would take a kept row id for the update case).
    connection().execute(QStringLiteral("INSERT INTO app_kv (\"key\", value) VALUES (?1, ?2) "
                                        "ON CONFLICT(\"key\") DO UPDATE SET value = excluded.value"),
                         {kv.key, kv.value});
    // Without a listener the write still happens, unannounced. The announcement is only queued, so
    // watchers hear of it after this call has returned.
    if (changeListener())
        changeListener()->announce(kAppKvTable);
}

void AppKVDao::updateFn(const AppKVBean &kv) const
{
    adapter_.update(kv);
}

void AppKVDao::deleteFn(const AppKVBean &kv) const
{
    adapter_.remove(kv);
}

AppKVBean AppKVDao::fromRow(const SqlRow &row)
{
    return {row.text(QStringLiteral("key")), row.optText(QStringLiteral("value"))};
}

SqlRecord AppKVDao::toRow(const AppKVBean &kv)
{
    // These names must stay equal to the columns fromRow reads.
    return {{QStringLiteral("key"), kv.key}, {QStringLiteral("value"), kv.value}};
}
