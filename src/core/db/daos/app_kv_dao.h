#pragma once

#include "core/db/beans/app_kv_bean.h"
#include "core/db/daos/dao_base.h"

// Table `app_kv`: the settings the database keeps, by key.
class AppKVDao : public DaoBase
{
public:
    AppKVDao(SqlConnection &connection, ChangeStream *changeListener);

    QList<AppKVBean> all() const;
    // The row of exactly that key, or none.
    std::optional<AppKVBean> find(const QString &key) const;
    // The row of exactly that key (case matters), or none.
    std::unique_ptr<WatchedQuery<std::optional<AppKVBean>>> kvStream(const QString &key) const;
    std::unique_ptr<WatchedQuery<QList<AppKVBean>>> allStream() const;

    // Fails with the constraint error when the key exists.
    qint64 insertFn(const AppKVBean &kv) const;
    // Inserts the row or replaces the value of the row with that key, in one
    // statement; announces the table.
    void upsertFn(const AppKVBean &kv) const;
    void updateFn(const AppKVBean &kv) const;
    void deleteFn(const AppKVBean &kv) const;

    static AppKVBean fromRow(const SqlRow &row);
    static SqlRecord toRow(const AppKVBean &kv);

private:
    EntityAdapter<AppKVBean> adapter_;
};
