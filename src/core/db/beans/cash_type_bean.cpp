/*
 * Converts an account type of the catalogue to and from its JSON object. The three flags are the
 * lenient part: an absent one reads as false, while writing always puts all three in.
 */
#include "core/db/beans/cash_type_bean.h"

#include "core/db/beans/json_kinds.h"

using namespace JsonKinds;

Json CashTypeBean::toJson() const
{
    // An ordered_json keeps its keys in the order of insertion, so moving a line here changes the
    // text that is written.
    Json json = Json::object();
    json["ctid"] = ctid;
    json["type"] = type;
    json["name"] = name.toStdString();
    json["icon"] = icon.toStdString();
    json["color"] = color;
    json["sort"] = sort;
    json["is_bank"] = isBank;
    json["has_card_no"] = hasCardNo;
    json["custom"] = custom;
    return json;
}

CashTypeBean CashTypeBean::fromJson(const Json &json)
{
    CashTypeBean entry;
    entry.ctid = requiredInt(json, "ctid");
    entry.type = requiredInt(json, "type");
    entry.name = requiredText(json, "name");
    entry.icon = requiredText(json, "icon");
    entry.color = requiredInt(json, "color");
    entry.sort = requiredInt(json, "sort");
    entry.isBank = optBool(json, "is_bank").value_or(false);
    entry.hasCardNo = optBool(json, "has_card_no").value_or(false);
    entry.custom = optBool(json, "custom").value_or(false);
    // Checked for its kind only; the time of the catalogue entry is not kept.
    optInt(json, "update_time");
    return entry;
}
