/*
 * Converts an asset log row to and from a JSON map keyed by column name, copies it and splits its
 * photo text into URLs. toJson and fromJson use the same keys, so a key renamed in one must be
 * renamed in the other.
 */
#include "core/db/beans/asset_log_bean.h"

#include "core/db/beans/ledger_json.h"

#include <nlohmann/json.hpp>

using namespace LedgerJson;

nlohmann::ordered_json AssetLog::toJson() const
{
    Json json = Json::object();
    json["alid"] = value(alid);
    json["aid"] = aid;
    json["type"] = type;
    json["date"] = millis(date);
    json["amount"] = value(amount);
    json["quantity"] = value(quantity);
    json["reason"] = value(reason);
    json["remark"] = value(remark);
    json["rid"] = value(rid);
    json["extra"] = value(extra);
    json["photos"] = value(photos);
    // An unset cost goes out as 0, so fromJson reads it back as false, not as unset.
    json["cost"] = cost.value_or(false) ? 1 : 0;
    return json;
}

AssetLog AssetLog::fromJson(const nlohmann::ordered_json &json)
{
    AssetLog log;
    log.alid = optInteger(json, "alid");
    log.aid = integer(json, "aid");
    log.type = integer(json, "type");
    log.date = optDate(json, "date");
    log.amount = optNumber(json, "amount").value_or(0.0);
    log.quantity = optNumber(json, "quantity").value_or(0.0);
    log.reason = optText(json, "reason");
    log.remark = optText(json, "remark");
    log.extra = optText(json, "extra");
    log.photos = optText(json, "photos");
    log.rid = optInteger(json, "rid");
    if (const std::optional<qint64> cost = optInteger(json, "cost"))
        log.cost = *cost != 0;
    return log;
}

// Without a date the copy keeps the old one, so this cannot clear it.
AssetLog AssetLog::copyWith(const std::optional<QDateTime> &date) const
{
    AssetLog copy = *this;
    if (date)
        copy.date = date;
    return copy;
}

QStringList AssetLog::photoUrls() const
{
    return splitPhotoUrls(photos);
}
