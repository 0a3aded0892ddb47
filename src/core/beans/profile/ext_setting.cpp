/*
 * Reads and writes the extra settings and keeps the accounts page's background and the nested
 * desktop settings consistent. Reading tries the current form of each nested record first, then
 * its text form, then a fallback: older keys for the background, the local copy for the desktop
 * settings. The setters for the accounts page edit the background in place and remove it once it
 * sets nothing, so an absent configuration stands for the plain page.
 */
#include "core/beans/profile/ext_setting.h"

#include "core/beans/json_fields.h"

#include <nlohmann/json.hpp>

namespace {
using Json = nlohmann::ordered_json;
using namespace json_fields;

std::optional<BackgroundConfig> readCashBackground(const Json &json)
{
    const Json value = json.value("cashBackgroudConfig", Json());
    if (value.is_object())
        return BackgroundConfig::fromJson(value);
    // An empty string is passed over on purpose: fromStorage() would turn it into an empty
    // configuration and the older keys below would not be looked at.
    if (value.is_string() && !value.get_ref<const std::string &>().empty())
        return BackgroundConfig::fromStorage(toQString(value));
    // Older records kept the accounts page's picture and text colour as two keys.
    const auto olderColor = optionalColor(json, "cashColor");
    const auto olderImage = optionalText(json, "cashImage");
    if (!olderColor && !olderImage)
        return std::nullopt;
    // Either older key is enough. A record with just "cashImage" gives a configuration with bg set
    // and color absent.
    BackgroundConfig config;
    config.bg = olderImage;
    config.color = olderColor;
    return config;
}

std::optional<PcSetting> readPcSetting(const Json &json, const ExtSetting *local)
{
    // A missing key and a stored null both arrive here as null and lead to the local copy.
    const Json value = json.value("pcSetting", Json());
    const PcSetting *localPc = local && local->pcSetting ? &*local->pcSetting : nullptr;
    // An object is laid over the local settings key by key, whereas a text replaces them as a
    // whole.
    if (value.is_object())
        return PcSetting::mergeFromServerMap(value, localPc);
    if (value.is_string() && !value.get_ref<const std::string &>().empty())
        return PcSetting::fromStorage(toQString(value));
    if (localPc)
        return PcSetting::copy(localPc);
    return std::nullopt;
}
} // namespace

ExtSetting ExtSetting::fromJson(const Json &json, const ExtSetting *local)
{
    // Must precede the lookups, as value() works on objects alone.
    requireObject(json, "\"ext_setting\"");
    ExtSetting setting;
    setting.allBookColor = optionalColor(json, "allBookColor");
    setting.userColor = optionalColor(json, "userColor");
    setting.cashBackgroudConfig = readCashBackground(json);
    setting.pcSetting = readPcSetting(json, local);
    setting.allBookImage = optionalText(json, "allBookImage");
    setting.userBg = optionalText(json, "userBg");
    setting.savingBg = optionalText(json, "savingBg");
    setting.itemBg = optionalText(json, "itemBg");
    setting.currency = optionalText(json, "currency");
    setting.currencyEnable = boolOr(json, "currencyEnable", false);
    setting.blur = boolOr(json, "blur", false);
    setting.lockImmediately = boolOr(json, "lockImmediately", false);
    setting.autoSync = boolOr(json, "autoSync", false);
    setting.allBook = boolOr(json, "allBook", true);
    setting.pullSync = boolOr(json, "pullSync", true);
    return setting;
}

Json ExtSetting::toJson() const
{
    // Absent texts and an absent background are written as null, absent colours are left out.
    Json json = Json::object();
    json["allBookImage"] = textOrNull(allBookImage);
    json["cashBackgroudConfig"] = cashBackgroudConfig ? cashBackgroudConfig->toJson() : Json();
    json["userBg"] = textOrNull(userBg);
    json["savingBg"] = textOrNull(savingBg);
    json["itemBg"] = textOrNull(itemBg);
    json["currency"] = textOrNull(currency);
    json["currencyEnable"] = currencyEnable;
    json["allBook"] = allBook;
    json["blur"] = blur;
    json["lockImmediately"] = lockImmediately;
    json["pullSync"] = pullSync;
    json["autoSync"] = autoSync;
    if (pcSetting) {
        // PcSetting::toJson() holds just the values that differ from the defaults, so a record at
        // its defaults yields an empty object and no key.
        Json pc = pcSetting->toJson();
        if (!pc.empty())
            json["pcSetting"] = std::move(pc);
    }
    if (allBookColor)
        json["allBookColor"] = argbJson(*allBookColor);
    if (userColor)
        json["userColor"] = argbJson(*userColor);
    return json;
}

std::optional<QColor> ExtSetting::cashColor() const
{
    return cashBackgroudConfig ? cashBackgroudConfig->color : std::nullopt;
}

void ExtSetting::setCashColor(const std::optional<QColor> &color)
{
    // The configuration has to exist before the field is set, and dropEmptyCashBackground()
    // dereferences it too. Clearing the colour when nothing else is set creates an empty
    // configuration and drops it again at once.
    if (!cashBackgroudConfig)
        cashBackgroudConfig = BackgroundConfig();
    cashBackgroudConfig->color = color;
    dropEmptyCashBackground();
}

void ExtSetting::setCashImage(const std::optional<QString> &image)
{
    if (!cashBackgroudConfig)
        cashBackgroudConfig = BackgroundConfig();
    cashBackgroudConfig->bg = image;
    dropEmptyCashBackground();
}

// A configuration that sets nothing is the same as none; keeping it would
// make the accounts page draw an empty custom background.
void ExtSetting::dropEmptyCashBackground()
{
    // Requires cashBackgroudConfig to hold a value. The reference ends with reset(), so nothing
    // may use it afterwards.
    const BackgroundConfig &config = *cashBackgroudConfig;
    // A shadow of false counts as unset; a configuration with just shadow true is kept.
    if (!config.bg && !config.bgColor && !config.color && !config.shadow.value_or(false))
        cashBackgroudConfig.reset();
}
