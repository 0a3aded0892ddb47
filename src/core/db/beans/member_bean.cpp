/*
 * Converts member rows to and from two JSON forms: a local one with all fields, and a server one
 * limited to the shared fields. Reading the server form fills in a display name; writing it leaves
 * unset fields out, where the local form writes null.
 */
#include "core/db/beans/member_bean.h"

#include "core/db/beans/json_kinds.h"

using namespace JsonKinds;

bool MemberBean::isShare() const
{
    // An empty `sMid` counts the same as an unset one.
    return sMid && !sMid->isEmpty();
}

Json MemberBean::toJson() const
{
    Json json = Json::object();
    json["mid"] = value(mid);
    json["name"] = name.toStdString();
    json["del"] = value(del);
    json["def"] = value(def);
    json["sort"] = value(sort);
    json["image"] = value(image);
    json["sBid"] = value(sBid);
    json["sMid"] = value(sMid);
    json["userId"] = value(userId);
    json["sImage"] = value(sImage);
    json["sName"] = value(sName);
    return json;
}

MemberBean MemberBean::fromJson(const Json &json)
{
    MemberBean member;
    member.mid = optInt(json, "mid").value_or(0);
    member.name = optText(json, "name").value_or(QStringLiteral("??"));
    member.del = optInt(json, "del");
    member.def = optInt(json, "def");
    member.sort = optInt(json, "sort");
    member.image = optText(json, "image");
    member.sBid = optText(json, "sBid");
    member.sMid = optText(json, "sMid");
    member.userId = optInt(json, "userId");
    member.sImage = optText(json, "sImage");
    member.sName = optText(json, "sName");
    return member;
}

MemberBean MemberBean::deepCopy() const
{
    // An unset `mid` comes back as 0, because fromJson supplies that default.
    return fromJson(toJson());
}

MemberBean MemberBean::fromSeverJson(const Json &json)
{
    // `mid` stays unset, unlike in fromJson.
    MemberBean member;
    member.sName = optText(json, "sName");
    member.name = member.sName.value_or(QStringLiteral("??"));
    if (!member.sName)
        member.sName = member.name;
    member.sImage = ServerImages::keepRemote(optText(json, "sImage"));
    member.userId = optInt(json, "userId");
    member.sMid = optText(json, "sMid");
    return member;
}

Json MemberBean::toServerJson() const
{
    Json json = Json::object();
    putIfSet(json, "userId", value(userId));
    putIfSet(json, "sImage", value(sImage));
    putIfSet(json, "sName", value(sName));
    putIfSet(json, "sMid", value(sMid));
    return json;
}
