#include "core/db/daos/asset_bean_dao.h"

#include "core/db/daos/placeholders.h"
#include "core/db/type_converters.h"

namespace {

const QString kAssetBeanTable = QStringLiteral("assets");

} // namespace

AssetBeanDao::AssetBeanDao(SqlConnection &connection, ChangeStream *changeListener)
    : DaoBase(connection, changeListener)
    , adapter_(entityAdapter<AssetBean>(kAssetBeanTable, {QStringLiteral("aid")}, &AssetBeanDao::toRow))
{
}

namespace {
const QString kAvailableOfType = QStringLiteral("SELECT * FROM assets WHERE type=?1 and del is null order by sort");
} // namespace

AssetBeanDao::ListStream AssetBeanDao::availableAssetsOfType(qint64 type) const
{
    return queryAdapter().queryListStream(kAvailableOfType, {type}, kAssetBeanTable, &fromRow);
}

QList<AssetBean> AssetBeanDao::availableAssetsOf(qint64 type) const
{
    return queryAdapter().queryList(kAvailableOfType, {type}, &fromRow);
}

AssetBeanDao::ListStream AssetBeanDao::assetsOfType(qint64 type) const
{
    return queryAdapter().queryListStream(QStringLiteral("SELECT * FROM assets WHERE type=?1"), {type}, kAssetBeanTable,
                                          &fromRow);
}

AssetBeanDao::ListStream AssetBeanDao::archivedassetsOfType(qint64 type) const
{
    return queryAdapter().queryListStream(
        QStringLiteral("SELECT * FROM assets WHERE type=?1 and del is not null order by sort"), {type}, kAssetBeanTable,
        &fromRow);
}

AssetBeanDao::ListStream AssetBeanDao::allAssetsOfTypes(const QList<qint64> &types) const
{
    return queryAdapter().queryListStream(
        QStringLiteral("SELECT * FROM assets WHERE type in (%1) order by sort").arg(numberedPlaceholders(types.size())),
        integerArgs(types), kAssetBeanTable, &fromRow);
}

AssetBeanDao::ListStream AssetBeanDao::archivedAssetsOfTypes(const QList<qint64> &types) const
{
    return queryAdapter().queryListStream(
        QStringLiteral("SELECT * FROM assets WHERE type in (%1) and del is not null order by sort")
            .arg(numberedPlaceholders(types.size())),
        integerArgs(types), kAssetBeanTable, &fromRow);
}

std::unique_ptr<WatchedQuery<std::optional<AssetBean>>> AssetBeanDao::streamOf(qint64 aid) const
{
    return queryAdapter().queryStream(QStringLiteral("SELECT * FROM assets WHERE aid=?1"), {aid}, kAssetBeanTable, &fromRow);
}

std::optional<AssetBean> AssetBeanDao::assetOf(qint64 aid) const
{
    return queryAdapter().query(QStringLiteral("SELECT * FROM assets WHERE aid=?1"), {aid}, &fromRow);
}

qint64 AssetBeanDao::insertFn(const AssetBean &asset) const
{
    return adapter_.insert(asset);
}

void AssetBeanDao::updateFn(const AssetBean &asset) const
{
    adapter_.update(asset);
}

void AssetBeanDao::updatesFn(const QList<AssetBean> &assets) const
{
    adapter_.updateList(assets);
}

void AssetBeanDao::deleteFn(const AssetBean &asset) const
{
    adapter_.remove(asset);
}

AssetBean AssetBeanDao::fromRow(const SqlRow &row)
{
    const DateTimeConverter &dates = DateTimeConverter::instance();
    AssetBean asset;
    asset.aid = row.optInteger(QStringLiteral("aid"));
    asset.type = row.integer(QStringLiteral("type"));
    asset.name = row.text(QStringLiteral("name"));
    asset.quantity = row.real(QStringLiteral("quantity"));
    asset.consumed = row.optReal(QStringLiteral("consumed"));
    asset.unitPrice = row.real(QStringLiteral("unitPrice"));
    asset.totalCost = row.real(QStringLiteral("totalCost"));
    asset.date = dates.decode(row.optInteger(QStringLiteral("date")));
    asset.status = row.optText(QStringLiteral("status"));
    asset.del = row.optInteger(QStringLiteral("del"));
    asset.photos = row.optText(QStringLiteral("photos"));
    asset.remark = row.optText(QStringLiteral("remark"));
    asset.bid = row.optInteger(QStringLiteral("bid"));
    asset.rid = row.optInteger(QStringLiteral("rid"));
    asset.sort = row.optInteger(QStringLiteral("sort"));
    asset.extra = row.optText(QStringLiteral("extra"));
    asset.channel = row.optText(QStringLiteral("channel"));
    asset.location = row.optText(QStringLiteral("location"));
    asset.adjustCost = row.optReal(QStringLiteral("adjustCost"));
    asset.subcategory = row.optText(QStringLiteral("subcategory"));
    asset.createTime = dates.decode(row.optInteger(QStringLiteral("createTime")));
    asset.updateTime = dates.decode(row.optInteger(QStringLiteral("updateTime")));
    return asset;
}

SqlRecord AssetBeanDao::toRow(const AssetBean &asset)
{
    const DateTimeConverter &dates = DateTimeConverter::instance();
    return {
        {QStringLiteral("aid"), asset.aid},
        {QStringLiteral("type"), asset.type},
        {QStringLiteral("name"), asset.name},
        {QStringLiteral("quantity"), asset.quantity},
        {QStringLiteral("consumed"), asset.consumed},
        {QStringLiteral("unitPrice"), asset.unitPrice},
        {QStringLiteral("totalCost"), asset.totalCost},
        {QStringLiteral("date"), dates.encode(asset.date)},
        {QStringLiteral("status"), asset.status},
        {QStringLiteral("del"), asset.del},
        {QStringLiteral("photos"), asset.photos},
        {QStringLiteral("remark"), asset.remark},
        {QStringLiteral("bid"), asset.bid},
        {QStringLiteral("rid"), asset.rid},
        {QStringLiteral("sort"), asset.sort},
        {QStringLiteral("extra"), asset.extra},
        {QStringLiteral("channel"), asset.channel},
        {QStringLiteral("location"), asset.location},
        {QStringLiteral("adjustCost"), asset.adjustCost},
        {QStringLiteral("subcategory"), asset.subcategory},
        {QStringLiteral("createTime"), dates.encode(asset.createTime)},
        {QStringLiteral("updateTime"), dates.encode(asset.updateTime)},
    };
}
