/*
 * Reads the account's sign-in bindings from one JSON object, where a missing flag counts as not
 * bound.
 */
#include "core/beans/user_bind_info.h"

#include "core/beans/json_fields.h"

#include <nlohmann/json.hpp>

UserBindInfo UserBindInfo::fromJson(const nlohmann::ordered_json &json)
{
    using namespace json_fields;
    requireObject(json, "the account bindings");
    UserBindInfo info;
    info.wechatBind = boolOr(json, "wechat_bind", false);
    info.appleBind = boolOr(json, "apple_bind", false);
    info.qqBind = boolOr(json, "qq_bind", false);
    info.usernameBind = boolOr(json, "username_bind", false);
    // The "password" member is a flag telling whether a password is set, not the password itself.
    info.hasPassword = boolOr(json, "password", false);
    info.username = textOr(json, "username");
    info.mobile = textOr(json, "mobile");
    info.mail = textOr(json, "mail");
    return info;
}
