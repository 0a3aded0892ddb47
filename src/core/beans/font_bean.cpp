/*
 * Builds font entries, converts them to and from JSON with short keys and works out where a font's
 * file lies. The "custom" prefix of the family is the sole mark of an imported font, so the
 * constructor, custom() and isCustom() all rest on it. Download state stays out of the JSON.
 */
#include "core/beans/font_bean.h"

#include "common/app_folders.h"
#include "common/translation_service.h"
#include "core/beans/json_fields.h"

#include <QDir>

#include <nlohmann/json.hpp>

namespace {

const QString kCustomPrefix = QStringLiteral("custom");

} // namespace

FontBean::FontBean(QString title, QString family, QString url)
    : title(std::move(title))
    , family(std::move(family))
    , url(std::move(url))
{
    // The bare name title is the constructor's moved-from parameter here, so the member needs
    // this->.
    if (isCustom() && this->title.isEmpty())
        this->title = translate(QStringLiteral("自定义"));
}

FontBean FontBean::fromJson(const nlohmann::ordered_json &json)
{
    json_fields::requireObject(json, "FontBean");
    return FontBean(json_fields::textOr(json, "t"), json_fields::textOr(json, "n"), json_fields::textOr(json, "u"));
}

nlohmann::ordered_json FontBean::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["t"] = title.toStdString();
    json["n"] = family.toStdString();
    json["u"] = url.toStdString();
    return json;
}

FontBean FontBean::custom(const QString &id)
{
    return FontBean(QStringLiteral("自定义"), kCustomPrefix + QLatin1Char('_') + id, QString());
}

FontBean FontBean::def()
{
    return FontBean(QStringLiteral("默认"), QString(), QString());
}

bool FontBean::isCustom() const
{
    return family.startsWith(kCustomPrefix);
}

QString FontBean::localPath() const
{
    // custom("7") has the family "custom_7" and so the path "<documents>/fonts/custom_7.ttf".
    return QDir(appDocumentsPath()).filePath(QStringLiteral("fonts/") + family + QStringLiteral(".ttf"));
}
