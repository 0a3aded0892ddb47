/*
 * Reads, merges and writes the desktop settings, with one function applying a single key for both
 * the stored and the server form. The two forms differ in what a missing key means: the default in
 * a stored record, the local value in a merge. Writing leaves out defaults.
 */
#include "core/beans/profile/pc_setting.h"

#include "common/bounded_json.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "core/beans/json_fields.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {
using Json = nlohmann::ordered_json;
using namespace json_fields;

// Cuts towards zero, so a number stored as 2.9 becomes 2 and -2.9 becomes -2.
int truncatedInt(double value)
{
    return int(std::trunc(value));
}

// Applies one server value, where null means the field's default.
void takeOver(PcSetting &setting, const std::string &key, const Json &value)
{
    // Null values fall back to the member initializers, which keeps the defaults in one place.
    const PcSetting defaults;
    if (key == "audio")
        setting.audio = value.is_null() ? std::nullopt : std::optional<QString>(asText(value, key));
    else if (key == "fontScale")
        setting.fontScale = value.is_null() ? defaults.fontScale : asNumber(value, key);
    else if (key == "typeChooseStyle")
        setting.typeChooseStyle = value.is_null() ? defaults.typeChooseStyle : truncatedInt(asNumber(value, key));
    else if (key == "recentUse")
        setting.recentUse = value.is_null() ? defaults.recentUse : asBool(value, key);
    else if (key == "typeFontSize")
        setting.typeFontSize = value.is_null() ? defaults.typeFontSize : asNumber(value, key);
    // "pinCode" and "gestureCode" are deliberately not taken over: a lock
    // code never comes from the server or from a stored profile.
}

// The keys that reading and merging visit; a new setting needs an entry here as well as a branch
// in takeOver().
constexpr const char *kKeys[] = {"audio", "fontScale", "typeChooseStyle", "recentUse", "typeFontSize"};
} // namespace

PcSetting PcSetting::fromJson(const Json &json)
{
    requireObject(json, "\"pcSetting\"");
    PcSetting setting;
    for (const char *key : kKeys)
        takeOver(setting, key, json.value(key, Json()));
    return setting;
}

PcSetting PcSetting::fromStorage(const QString &text)
{
    if (text.isEmpty())
        return {};
    try {
        // A value of the wrong kind inside valid JSON ends in the same handler as broken JSON, so
        // one bad value gives up the whole record. JSON that is not an object gives the defaults
        // without a log entry.
        const Json json = BoundedJson::parseOrdered(text.toStdString());
        return json.is_object() ? fromJson(json) : PcSetting();
    } catch (const std::exception &error) {
        logError(QStringLiteral("Ignoring unreadable stored desktop settings"), errorText(error));
        return {};
    }
}

PcSetting PcSetting::copy(const PcSetting *setting)
{
    return setting ? *setting : PcSetting();
}

PcSetting PcSetting::mergeFromServerMap(const Json &server, const PcSetting *local)
{
    requireObject(server, "\"pcSetting\"");
    PcSetting merged = copy(local);
    for (const char *key : kKeys) {
        // find() tells a key with null from a missing one. With a local fontScale of 1.5, a server
        // null gives 1.0 and a missing key keeps 1.5.
        const auto it = server.find(key);
        if (it != server.end())
            takeOver(merged, key, *it);
    }
    return merged;
}

Json PcSetting::toJson() const
{
    const PcSetting defaults;
    Json json = Json::object();
    if (audio)
        json["audio"] = audio->toStdString();
    // A fontScale of 1.25 is written; 1.0 is left out, and fromJson() restores it from the missing
    // key.
    if (fontScale != defaults.fontScale)
        json["fontScale"] = fontScale;
    if (typeChooseStyle != defaults.typeChooseStyle)
        json["typeChooseStyle"] = typeChooseStyle;
    if (recentUse)
        json["recentUse"] = true;
    if (typeFontSize != defaults.typeFontSize)
        json["typeFontSize"] = typeFontSize;
    return json;
}

size_t qHash(const PcSetting &setting, size_t seed)
{
    // Takes in the same fields as the comparison, so equal records hash alike. Hashing has_value()
    // as well separates an absent audio from an empty one.
    return qHashMulti(seed, setting.audio.value_or(QString()), setting.audio.has_value(), setting.fontScale,
                      setting.typeChooseStyle, setting.recentUse, setting.typeFontSize);
}
