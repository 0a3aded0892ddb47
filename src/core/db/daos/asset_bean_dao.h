#pragma once

#include "core/db/beans/asset_bean.h"
#include "core/db/daos/dao_base.h"

#include <QPointer>

// The ids of the `assets` rows inserted, changed or deleted through one
// connection since the last take, whoever wrote them (a DAO, a raw batch, a
// restore of single rows): temporary triggers on the connection record them,
// so nothing is kept in the file and nothing is recorded once the log is
// gone. A list mirroring the table re-reads these rows by key instead of every
// row.
class AssetRowChangeLog
{
public:
    AssetRowChangeLog(SqlConnection &connection, ChangeStream *stream);
    ~AssetRowChangeLog();

    AssetRowChangeLog(const AssetRowChangeLog &) = delete;
    AssetRowChangeLog &operator=(const AssetRowChangeLog &) = delete;

    // The recorded ids, once each in the order first written, and an empty
    // record; none when the record cannot be trusted (its triggers went with
    // a dropped table, the connection closed, a read failed): the caller must
    // then read every row, and the log records afresh from here on.
    std::optional<QList<qint64>> take();

private:
    bool install();
    void uninstall();
    bool installed() const;

    SqlConnection &connection_;
    QPointer<ChangeStream> stream_;
    QString table_;
    bool trusted_ = false;
};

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
    // The first result of allAssetsOfTypes, read at once.
    QList<AssetBean> allAssetsOf(const QList<qint64> &types) const;
    // The rows of these ids, whatever their kind, by `sort`; ids without a
    // row are left out.
    QList<AssetBean> assetsOfIds(const QList<qint64> &aids) const;
    // Starts recording the rows written from now on.
    std::unique_ptr<AssetRowChangeLog> rowChangeLog() const;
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
