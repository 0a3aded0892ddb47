/*
 * Converts icon catalogue entries to and from JSON, and decides which icon references an entry may
 * carry. Only reading applies that check; writing puts out the icon as it stands.
 */
#include "core/db/beans/cash_icon_bean.h"

#include "core/db/beans/json_kinds.h"

using namespace JsonKinds;

Json CashIconBean::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name.toStdString();
    json["icon"] = icon.toStdString();
    json["pinyin"] = pinyin.toStdString();
    json["letter"] = letter.toStdString();
    json["color"] = color;
    json["group"] = group.toStdString();
    json["common"] = common;
    return json;
}

CashIconBean CashIconBean::fromJson(const Json &json)
{
    CashIconBean entry;
    entry.name = requiredText(json, "name");
    const QString icon = requiredText(json, "icon");
    // A refused icon is blanked rather than failing the entry, so its name and letters stay
    // usable.
    entry.icon = isListedIcon(icon) ? icon : QString();
    entry.letter = requiredText(json, "letter");
    entry.pinyin = requiredText(json, "pinyin");
    entry.color = requiredInt(json, "color");
    entry.id = optInt(json, "id").value_or(0);
    entry.group = optText(json, "group").value_or(QString());
    entry.common = optBool(json, "common").value_or(false);
    // Checked for its kind only; the time of the catalogue entry is not kept.
    optInt(json, "update_time");
    return entry;
}

bool CashIconBean::isListedIcon(const QString &icon)
{
    if (icon.startsWith(QStringLiteral("https://")) && icon.size() > int(qstrlen("https://")))
        return true;
    if (icon.startsWith(QStringLiteral("assets/")))
        return !icon.contains(QStringLiteral("..")) && !icon.contains(u'\\');
    // A bare name of the built-in icon catalogue.
    return ServerImages::keepRemoteOrCatalogName(icon).has_value() && !icon.contains(u':');
}
