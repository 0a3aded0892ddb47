/*
 * Assembles the profile from its nested setting records and writes it back. Reading passes each
 * block to its own type and hands the held profile down just for the extra settings, whose desktop
 * part belongs to this computer. The server path adds one step to plain reading, for replies
 * without extra settings. The card layout can be read from a profile but is written as null and
 * ignored in comparisons.
 */
#include "core/beans/profile/profile_bean.h"

#include "common/bounded_json.h"
#include "common/errors.h"
#include "core/beans/json_fields.h"

#include <nlohmann/json.hpp>

namespace {
using Json = nlohmann::ordered_json;
using namespace json_fields;

std::optional<QList<HomeCardBean>> readCards(const Json &json)
{
    const Json *value = find(json, "cards");
    if (!value)
        return std::nullopt;
    Json list = *value;
    if (list.is_string()) {
        // The layout may be stored as JSON text inside the JSON. The parse finishes before the
        // result replaces `list`, so reading from its own string here is fine. Bad text comes back
        // as a discarded value instead of an exception and is reported as a TypeError.
        list = BoundedJson::parseOrderedOrDiscarded(list.get_ref<const std::string &>());
        if (list.is_discarded())
            throwTypeError("cards", "a list of cards in JSON");
    }
    if (!list.is_array())
        throwTypeError("cards", "a list");
    return HomeCardBean::layoutFromJson(list);
}

IconStyle readIconStyle(const Json &json)
{
    return iconStyleFromStoredName(json.value("icon_style", Json()));
}
} // namespace

ProfileBean ProfileBean::fresh()
{
    // An empty object sends each field through its missing-key path, so bill_setting and
    // ext_setting keep their default-constructed values.
    return fromJson(Json::object());
}

ProfileBean ProfileBean::fromJson(const Json &json, const ProfileBean *mergeWith)
{
    requireObject(json, "the profile");
    ProfileBean profile;
    profile.icon_style = readIconStyle(json);
    profile.cards = readCards(json);
    // A missing block differs from an empty one: without it recentUse stays false from the member
    // initializer, while an empty object is read by BillSetting::fromJson() and gives true.
    if (const Json *bill = find(json, "bill_setting"))
        profile.bill_setting = BillSetting::fromJson(*bill);
    const ExtSetting *localExt = mergeWith ? &mergeWith->ext_setting : nullptr;
    if (const Json *ext = find(json, "ext_setting"))
        profile.ext_setting = ExtSetting::fromJson(*ext, localExt);
    // Without a block of their own, the application settings are read from the profile object
    // itself.
    if (const Json *app = find(json, "app_setting"))
        profile.app_setting = AppSetting::fromJson(*app);
    else
        profile.app_setting = AppSetting::fromProfileJson(json);
    profile.nickname = optionalText(json, "nickname");
    profile.avatar = optionalText(json, "avatar");
    profile.icon_decoration = int(intOr(json, "icon_decoration", 0));
    profile.auto_backup = boolOr(json, "auto_backup", false);
    profile.quick_bill = boolOr(json, "quick_bill", false);
    return profile;
}

ProfileBean ProfileBean::fromServerJson(const Json &json, const ProfileBean &held)
{
    ProfileBean profile = fromJson(json, &held);
    // ExtSetting::fromJson() keeps the local desktop settings, but it does not run when the block
    // is missing. They are carried over here, or such a reply would wipe them.
    if (!find(json, "ext_setting") && held.ext_setting.pcSetting)
        profile.ext_setting.pcSetting = PcSetting::copy(&*held.ext_setting.pcSetting);
    return profile;
}

Json ProfileBean::toJson() const
{
    Json json = Json::object();
    json["nickname"] = textOrNull(nickname);
    json["avatar"] = textOrNull(avatar);
    // Stored without the "IconStyle." prefix, the form readIconStyle() looks up.
    json["icon_style"] = iconStyleStoredName(icon_style).toStdString();
    json["icon_decoration"] = icon_decoration;
    // The dashboard layout now lives in the database; the profile never writes it.
    json["cards"] = nullptr;
    json["quick_bill"] = quick_bill;
    json["auto_backup"] = auto_backup;
    json["bill_setting"] = bill_setting.toJson();
    json["ext_setting"] = ext_setting.toJson();
    json["app_setting"] = app_setting.toJson();
    return json;
}

QString ProfileBean::iconDecorationName(int decoration)
{
    switch (decoration) {
    case 1:
        return QStringLiteral("圆角");
    case 2:
        return QStringLiteral("圆形");
    // Covers 0 and any number without a title of its own.
    default:
        return QStringLiteral("默认");
    }
}

bool ProfileBean::operator==(const ProfileBean &other) const
{
    // cards takes no part, so profiles that differ just in layout are equal. The nested
    // comparisons apply their own rules, such as BillSetting ignoring typeFontSize.
    return nickname == other.nickname && avatar == other.avatar && icon_style == other.icon_style
        && icon_decoration == other.icon_decoration && quick_bill == other.quick_bill
        && auto_backup == other.auto_backup && bill_setting == other.bill_setting && ext_setting == other.ext_setting
        && app_setting == other.app_setting;
}
