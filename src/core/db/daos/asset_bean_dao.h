#pragma once

#include "core/db/beans/asset_bean.h"
#include "core/db/daos/dao_base.h"

// Table `assets`: items, gold holdings and subscriptions. An item is live
// while `del` is NULL and archived for any other value.
class AssetBeanDao : public DaoBase
{
public:
    AssetBeanDao(SqlConnection &connection, ChangeStream *changeListener);

    using ListStream = std::unique_ptr<WatchedQuery<QList<AssetBean>>>;

    ListStream availableAssetsOfType(qint64 type) const;
    // The first result of availableAssetsOfType, read at once.
    QList<AssetBean> availableAssetsOf(qint64 type) const;
    ListStream assetsOfType(qint64 type) const;
    ListStream archivedassetsOfType(qint64 type) const;
    // Live and archived items of the kinds, by `sort`.
    ListStream allAssetsOfTypes(const QList<qint64> &types) const;
    ListStream archivedAssetsOfTypes(const QList<qint64> &types) const;
    std::unique_ptr<WatchedQuery<std::optional<AssetBean>>> streamOf(qint64 aid) const;
    // The first result of streamOf, read at once.
    std::optional<AssetBean> assetOf(qint64 aid) const;

    qint64 insertFn(const AssetBean &asset) const;
    void updateFn(const AssetBean &asset) const;
    void updatesFn(const QList<AssetBean> &assets) const;
    void deleteFn(const AssetBean &asset) const;

    static AssetBean fromRow(const SqlRow &row);
    static SqlRecord toRow(const AssetBean &asset);

private:
    EntityAdapter<AssetBean> adapter_;
};
