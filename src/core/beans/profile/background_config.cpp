/*
 * Reads and writes a background whose parts are each optional: a part that is absent stays absent
 * and is left out again by toJson. fromJson lets errors through to its caller, while fromStorage
 * wraps it for stored text and answers input it cannot read with an empty configuration.
 */
#include "core/beans/profile/background_config.h"

#include "common/bounded_json.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "core/beans/json_fields.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

BackgroundConfig BackgroundConfig::fromJson(const Json &json)
{
    json_fields::requireObject(json, "a background configuration");
    BackgroundConfig config;
    config.bg = json_fields::optionalText(json, "bg");
    config.bgColor = json_fields::optionalColor(json, "bgColor");
    config.color = json_fields::optionalColor(json, "color");
    // Some writers stored the switch as the text "true" or "false".
    const Json shadow = json.value("shadow", Json());
    if (shadow.is_boolean()) {
        config.shadow = shadow.get<bool>();
    } else if (shadow.is_string()) {
        const QString text = json_fields::toQString(shadow).toLower();
        // Case is ignored, so "True" switches the shadow on. Other texts, and other kinds such as
        // the number 1, leave it unset instead of off.
        if (text == u"true" || text == u"false")
            config.shadow = text == u"true";
    }
    return config;
}

BackgroundConfig BackgroundConfig::fromStorage(const QString &text)
{
    if (text.isEmpty())
        return {};
    const Json json = BoundedJson::parseOrderedOrDiscarded(text.toStdString());
    // Covers failed parses as well, since a discarded value is no object; these are not logged,
    // unlike errors from fromJson.
    if (!json.is_object())
        return {};
    try {
        return fromJson(json);
    } catch (const std::exception &error) {
        logError(QStringLiteral("Ignoring an unreadable stored background"), errorText(error));
        return {};
    }
}

Json BackgroundConfig::toJson() const
{
    Json json = Json::object();
    if (bg)
        json["bg"] = bg->toStdString();
    if (bgColor)
        json["bgColor"] = json_fields::argbJson(*bgColor);
    if (color)
        json["color"] = json_fields::argbJson(*color);
    if (shadow)
        json["shadow"] = *shadow;
    return json;
}
