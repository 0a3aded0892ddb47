#pragma once

#include "core/db/beans/asset_log_bean.h"
#include "core/db/daos/dao_base.h"

// Table `asset_log`: the stock and use history of the items, unordered.
class AssetLogDao : public DaoBase
{
public:
    AssetLogDao(SqlConnection &connection, ChangeStream *changeListener);

    std::unique_ptr<WatchedQuery<QList<AssetLog>>> logsOf(qint64 aid) const;
    std::unique_ptr<WatchedQuery<QList<AssetLog>>> logsWithType(qint64 aid, qint64 type) const;
    // The first result of logsWithType, read at once.
    QList<AssetLog> logsOfType(qint64 aid, qint64 type) const;
    std::unique_ptr<WatchedQuery<std::optional<AssetLog>>> streamOf(qint64 alid) const;

    qint64 insertFn(const AssetLog &log) const;
    void updateFn(const AssetLog &log) const;
    void deleteFn(const AssetLog &log) const;

    static AssetLog fromRow(const SqlRow &row);
    static SqlRecord toRow(const AssetLog &log);

private:
    EntityAdapter<AssetLog> adapter_;
};
