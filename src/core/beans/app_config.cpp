/*
 * Turns the server's configuration JSON into an AppConfig with its version and notices.
 * AppConfig::fromJson drives the work: it insists on an object, then takes the fields one after
 * another through the json_fields helpers. The two notices and the message go through
 * readLeniently, which catches what their own fromJson throws, so they can only end up absent. An
 * exception from any other field leaves AppConfig::fromJson, and the caller gets no configuration
 * at all.
 */
#include "core/beans/app_config.h"

#include "common/bounded_json.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "core/beans/json_fields.h"

#include <nlohmann/json.hpp>

namespace {
using Json = nlohmann::ordered_json;

// A value the server sends either as an object or as the JSON text of one.
Json decodedObject(const Json &value)
{
    // Text holding {"show":true} and the object itself therefore reach the reader as the same
    // value.
    if (value.is_string())
        return BoundedJson::parseOrdered(value.get_ref<const std::string &>());
    return value;
}

// The two notices and the message are decoration: a broken one is logged and
// dropped rather than failing the whole configuration.
template<typename Read>
auto readLeniently(const Json &json, const char *key, Read read) -> std::optional<decltype(read(Json()))>
{
    const Json *value = json_fields::find(json, key);
    if (!value)
        return std::nullopt;
    try {
        // Decoding happens inside the try as well, so malformed JSON text is logged and dropped
        // just like a field of the wrong kind.
        return read(decodedObject(*value));
    } catch (const std::exception &error) {
        logError(QStringLiteral("Ignoring the unreadable \"%1\" of the app configuration").arg(QLatin1String(key)),
                 errorText(error));
        return std::nullopt;
    }
}

// Takes an interval as a whole number or as decimal text, so 30 and "30" are both read. Other
// kinds, such as 30.5, true or a list, count as absent and raise no error, unlike a wrong kind in
// most of the configuration.
std::optional<qint64> readInterval(const Json &json, const char *key)
{
    const Json *value = json_fields::find(json, key);
    if (!value)
        return std::nullopt;
    if (value->is_number_integer())
        return Version::parseInt(*value);
    if (value->is_string())
        return parseDecimalInteger(json_fields::toQString(*value));
    return std::nullopt;
}

// Keys that AppConfig has no field for. AppConfig::fromJson still passes each one to checkText, so
// they take part in validation although their values are not kept.
constexpr const char *kIgnoredTexts[] = {
    "doc_host",   "version_doc",         "shortcuts_id",          "ocr_shortcuts_id",    "ios_auto_bill_doc",
    "ai_host",    "category_regular_v1", "accessibility_rule_v2", "accessibility_video", "screenshot_video",
    "ocr_rule",   "accessibility_doc",   "type_icon_json",        "ios_auto_bill_video", "floating_bubble_video",
    "widget_doc", "app_share_url",
};
} // namespace

NoticeBean NoticeBean::fromJson(const Json &json)
{
    json_fields::requireObject(json, "a notice");
    NoticeBean notice;
    notice.show = json_fields::optionalBool(json, "show");
    notice.title = json_fields::optionalText(json, "title");
    notice.text = json_fields::optionalText(json, "text");
    notice.announceId = json_fields::optionalText(json, "announce_id");
    notice.url = json_fields::optionalText(json, "url");
    notice.bgColor = json_fields::optionalText(json, "bg_color");
    // The fallback repeats the member's own default; change the two together.
    notice.pin = json_fields::boolOr(json, "pin", true);
    return notice;
}

GifNoticeBean GifNoticeBean::fromJson(const Json &json, const TranslateText &translate)
{
    json_fields::requireObject(json, "an animated notice");
    GifNoticeBean notice;
    notice.pin = json_fields::boolOr(json, "pin", true);
    notice.gif = json_fields::optionalText(json, "gif");
    if (const Json *names = json_fields::find(json, "names")) {
        // This costs the animated notice only, because AppConfig::fromJson calls this reader
        // through readLeniently.
        if (!names->is_array())
            json_fields::throwTypeError("names", "a list");
        for (const Json &name : *names) {
            // An entry that is not text is kept as its JSON text, so 12 becomes "12" and null
            // becomes "null"; the list stays as long as the one received.
            const QString text = name.is_string() ? json_fields::toQString(name) : QString::fromStdString(name.dump());
            // The test is needed because `translate` defaults to an empty function, and calling an
            // empty std::function throws.
            notice.names.append(translate ? translate(text) : text);
        }
    }
    notice.uri = json_fields::optionalText(json, "uri");
    notice.id = json_fields::optionalInt(json, "id");
    return notice;
}

MessageBean MessageBean::fromJson(const Json &json)
{
    json_fields::requireObject(json, "a message");
    // The values are matched to the members by position: content, tag, title, as the struct
    // declares them.
    return MessageBean {json_fields::optionalText(json, "content"), json_fields::optionalText(json, "tag"),
                        json_fields::optionalText(json, "title")};
}

AppConfig AppConfig::fromJson(const Json &json, const TranslateText &translate)
{
    json_fields::requireObject(json, "the app configuration");
    AppConfig config;
    // Read outside readLeniently: an exception from Version::fromJson ends the whole reading.
    if (const Json *version = json_fields::find(json, "version"))
        config.version = Version::fromJson(*version);
    config.notice = readLeniently(json, "notice", [](const Json &value) { return NoticeBean::fromJson(value); });
    // Capturing `translate` by reference is enough, since the lambda runs before readLeniently
    // returns.
    config.gifNotice = readLeniently(json, "gif_notice",
                                     [&](const Json &value) { return GifNoticeBean::fromJson(value, translate); });
    // The result is dropped on purpose; the call only has a bad message logged.
    readLeniently(json, "message", [](const Json &value) { return MessageBean::fromJson(value); });

    for (const char *key : kIgnoredTexts)
        json_fields::checkText(json, key);
    config.announce = json_fields::optionalInt(json, "announce");

    config.qqGroupNo = json_fields::optionalText(json, "qq_group_no");
    config.wechatGroup = json_fields::optionalText(json, "wechat_group");
    config.wechatService = json_fields::optionalText(json, "wechat_service");
    config.wechatId = json_fields::optionalText(json, "wechat_id");
    config.importDoc = json_fields::optionalText(json, "import_doc");
    config.webdavDoc = json_fields::optionalText(json, "webdav_doc");
    config.cashDoc = json_fields::optionalText(json, "cash_doc");
    config.helpDoc = json_fields::optionalText(json, "help_doc");
    config.shareDoc = json_fields::optionalText(json, "share_doc");
    config.policyDoc = json_fields::optionalText(json, "policy_doc");
    config.protocolDoc = json_fields::optionalText(json, "protocol_doc");
    config.utilHost = json_fields::optionalText(json, "util_host");
    config.typeIconGz = json_fields::optionalText(json, "type_icon_gz");
    // An absent interval stays absent here; the default constants are not filled in, so a reader
    // of the field has to apply them.
    config.mainInterval = readInterval(json, "main_interval");
    config.goldInterval = readInterval(json, "gold_interval");
    return config;
}
