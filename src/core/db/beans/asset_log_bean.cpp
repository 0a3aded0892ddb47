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
    json["cost"] = cost.value_or(false) ? 1 : 0;
    return json;
}

QStringList AssetLog::photoUrls() const
{
    return splitPhotoUrls(photos);
}
