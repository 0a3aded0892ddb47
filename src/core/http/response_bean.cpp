#include "core/http/response_bean.h"

#include "common/bounded_json.h"
#include "common/errors.h"
#include "common/translation_service.h"

namespace {

// A text field of the envelope: its fallback when absent or null.
QString envelopeText(const nlohmann::ordered_json &json, const char *key, const QString &fallback)
{
    const auto found = json.find(key);
    if (found == json.end() || found->is_null())
        return fallback;
    if (!found->is_string())
        throw FormatError(QStringLiteral("the answer's \"%1\" is not a text").arg(QLatin1String(key)));
    return QString::fromStdString(found->get<std::string>());
}

} // namespace

nlohmann::ordered_json ResponseBean::toJson() const
{
    return nlohmann::ordered_json {{"data", data}, {"state", state.toStdString()}, {"msg", msg.toStdString()}};
}

ResponseBean ResponseBean::failure(const QString &message)
{
    return ResponseBean {QString::fromLatin1(kExcept), message, nullptr};
}

ResponseBean ResponseBean::fromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        throw FormatError(QStringLiteral("the answer is not a JSON object"));
    // Copying `data` recurses per level: a reply nested past the bound is
    // as unreadable as one that does not parse.
    BoundedJson::checkDepth(json);
    ResponseBean bean;
    bean.state = envelopeText(json, "state", QStringLiteral("fail"));
    bean.msg = envelopeText(json, "msg", QStringLiteral("发生错误"));
    if (const auto data = json.find("data"); data != json.end())
        bean.data = *data;
    return bean;
}

QString ResponseBean::shownMessage() const
{
    if (state == QLatin1String(kNeedAuth) && msg.isEmpty())
        return translate(QStringLiteral("请先登录"));
    return translate(msg);
}
