#include "core/db/beans/cash_group_bean.h"

#include "common/translation_service.h"
#include "core/db/beans/json_kinds.h"

using namespace JsonKinds;

CashGroupBean CashGroupBean::defaultGroup()
{
    CashGroupBean group;
    group.name = translate(QStringLiteral("默认分组"));
    group.sort = 0;
    return group;
}

CashGroupBean CashGroupBean::fromSeverJson(const Json &json)
{
    CashGroupBean group;
    group.name = optText(json, "name").value_or(QStringLiteral("??"));
    group.icon = ServerImages::keepRemoteOrCatalogName(optText(json, "icon"));
    group.sCgid = optText(json, "sCgid");
    group.sBid = optText(json, "sBid");
    return group;
}

// sBid is read from the server but not sent back with the group.
Json CashGroupBean::toServerJson() const
{
    Json json = Json::object();
    putIfSet(json, "name", value(std::optional<QString>(name)));
    putIfSet(json, "sCgid", value(sCgid));
    putIfSet(json, "icon", value(icon));
    return json;
}
