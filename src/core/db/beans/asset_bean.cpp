#include "core/db/beans/asset_bean.h"

#include "app/translation_service.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/beans/ledger_json.h"

#include <nlohmann/json.hpp>

using namespace LedgerJson;

namespace {

std::shared_ptr<AssetExtra> emptyExtra(qint64 type, Json map = Json::object())
{
    switch (type) {
    case 1:
        return std::make_shared<GoldExtra>(std::move(map));
    case 3:
        return std::make_shared<SubscriptionExtra>(std::move(map));
    default:
        return std::make_shared<AssetExtra>(std::move(map));
    }
}

std::shared_ptr<AssetExtra> parseExtra(qint64 type, const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return emptyExtra(type);
    try {
        Json json = Json::parse(text->toStdString());
        if ((type == 1 || type == 3) && json.is_null())
            return emptyExtra(type);
        if (!json.is_object())
            throw TypeError(QStringLiteral("The extra values must be an object"));
        return emptyExtra(type, std::move(json));
    } catch (const std::exception &error) {
        // An item stays usable with a damaged `extra`; it is rewritten only
        // when a setter stores a new map.
        logInfo(QStringLiteral("Unreadable item extra values: %1").arg(errorText(error)), QStringLiteral("assets"));
        return emptyExtra(type);
    }
}

} // namespace

QString AssetType::name(qint64 type)
{
    switch (type) {
    case 2:
        return translate(QStringLiteral("数码家电"));
    case 5:
        return translate(QStringLiteral("优惠券"));
    case 6:
        return translate(QStringLiteral("药品"));
    case 7:
        return translate(QStringLiteral("食品"));
    case 8:
        return translate(QStringLiteral("书籍"));
    default:
        return translate(QStringLiteral("其他"));
    }
}

QStringList splitPhotoUrls(const std::optional<QString> &photos)
{
    if (!photos)
        return {};
    return photos->split(QLatin1Char(','), Qt::SkipEmptyParts);
}

nlohmann::ordered_json AssetBean::toJson() const
{
    Json json = Json::object();
    json["aid"] = value(aid);
    json["type"] = type;
    json["name"] = name.toStdString();
    json["quantity"] = quantity;
    json["unitPrice"] = unitPrice;
    json["totalCost"] = totalCost;
    json["date"] = millis(date);
    json["consumed"] = value(consumed);
    json["status"] = value(status);
    json["photos"] = value(photos);
    json["remark"] = value(remark);
    json["rid"] = value(rid);
    json["bid"] = value(bid);
    json["del"] = value(del);
    json["sort"] = value(sort);
    json["extra"] = value(extra);
    json["createTime"] = millis(createTime);
    json["updateTime"] = millis(updateTime);
    json["channel"] = value(channel);
    json["location"] = value(location);
    json["adjustCost"] = value(adjustCost);
    json["subcategory"] = value(subcategory);
    return json;
}

std::shared_ptr<AssetExtra> AssetBean::extraInfo() const
{
    if (!extraInfo_)
        extraInfo_ = parseExtra(type, extra);
    return extraInfo_;
}

void AssetBean::setExtraInfo(const AssetExtra &info)
{
    extra = info.map().empty() ? std::nullopt : std::optional<QString>(compactText(info.map()));
    extraInfo_ = parseExtra(type, extra);
}

QStringList AssetBean::photoUrls() const
{
    return splitPhotoUrls(photos);
}

QString AssetBean::typeName() const
{
    if (type == 4)
        return extraInfo()->assetType();
    return AssetType::name(type);
}
