#include "core/beans/theme_share_records.h"

#include "core/beans/json_fields.h"

#include <QDateTime>

namespace {

using Json = nlohmann::ordered_json;

std::optional<QDateTime> optionalTime(const Json &json, std::string_view key)
{
    const std::optional<QString> text = json_fields::optionalText(json, key);
    if (!text)
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    return parsed.isValid() ? std::optional<QDateTime>(parsed.toLocalTime()) : std::nullopt;
}

} // namespace

ThemeShareCategory ThemeShareCategory::fromJson(const Json &json)
{
    json_fields::requireObject(json, "ThemeShareCategory");
    return ThemeShareCategory {json_fields::intOr(json, "id", 0), json_fields::textOr(json, "name")};
}

ThemeBillTypeIconResult ThemeBillTypeIconResult::fromJson(const Json &json)
{
    json_fields::requireObject(json, "ThemeBillTypeIconResult");
    ThemeBillTypeIconResult result;
    result.count = json_fields::intOr(json, "count", 0);
    if (const Json *results = json_fields::find(json, "results")) {
        if (!results->is_array())
            json_fields::throwTypeError("results", "list");
        for (const Json &entry : *results) {
            if (entry.is_object())
                result.results.append(entry);
        }
    }
    return result;
}

ThemeShareBean themeShareBeanFromJson(const Json &json)
{
    json_fields::requireObject(json, "ThemeShareBean");
    ThemeShareBean theme;
    theme.id = json_fields::intOr(json, "id", 0);
    if (const Json *images = json_fields::find(json, "preview_images"); images && images->is_array()) {
        QList<QString> addresses;
        for (const Json &image : *images) {
            if (image.is_string())
                addresses.append(QString::fromStdString(image.get<std::string>()));
        }
        theme.previewImages = addresses;
    }
    theme.mainImage = json_fields::optionalText(json, "main_image");
    theme.title = json_fields::optionalText(json, "title");
    theme.status = json_fields::intOr(json, "status", ThemeShareBean::kUnderReview);
    theme.likeCount = json_fields::intOr(json, "like_count", 0);
    theme.isLiked = json_fields::boolOr(json, "is_liked", false);
    theme.onlyBillTypes = json_fields::boolOr(json, "only_bill_types", false);
    theme.hasBillTypes = json_fields::boolOr(json, "has_bill_types", false);
    theme.createdAt = optionalTime(json, "created_at");
    theme.updatedAt = optionalTime(json, "updated_at");
    theme.reason = json_fields::optionalText(json, "reason");
    return theme;
}
