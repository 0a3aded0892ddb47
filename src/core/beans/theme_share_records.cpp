/*
 * Turns the theme market's smaller JSON answers into records, checking the kind of each member as
 * it is read. The page reader calls the entry reader once for each element of its list, so a
 * single entry of the wrong kind throws out of the whole page and no partial result comes back.
 */
#include "core/beans/theme_share_records.h"

#include "core/beans/json_fields.h"

namespace {

using Json = nlohmann::ordered_json;

// A number the answer may send as a real ("count": 12.0).
std::optional<qint64> wholeNumberOf(const Json &json, std::string_view key)
{
    const Json *value = json_fields::find(json, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        json_fields::throwTypeError(key, "number");
    if (value->is_number_integer())
        return value->get<qint64>();
    const double number = value->get<double>();
    // The bounds sit just inside the qint64 range, because converting a double outside that range
    // is undefined behaviour. Writing the test as a negated range makes a NaN fail it too.
    if (!(number > -9.0e18 && number < 9.0e18))
        json_fields::throwTypeError(key, "number");
    // The conversion drops the fraction: 12.0 gives 12, and so does 12.9.
    return qint64(number);
}

} // namespace

ThemeShareCategory ThemeShareCategory::fromJson(const Json &json)
{
    json_fields::requireObject(json, "ThemeShareCategory");
    const Json *id = json_fields::find(json, "id");
    const Json *name = json_fields::find(json, "name");
    if (!id || !id->is_number_integer())
        json_fields::throwTypeError("id", "integer");
    if (!name || !name->is_string())
        json_fields::throwTypeError("name", "text");
    // An overlong name is cut to 64 UTF-16 units, not refused.
    return ThemeShareCategory {id->get<qint64>(), json_fields::toQString(*name).left(64)};
}

ThemeBillTypeIconBean ThemeBillTypeIconBean::fromJson(const Json &json)
{
    json_fields::requireObject(json, "ThemeBillTypeIconBean");
    ThemeBillTypeIconBean bean;
    bean.name = json_fields::textOr(json, "name");
    bean.themeId = wholeNumberOf(json, "theme_id");
    bean.icon = json_fields::optionalText(json, "icon");
    bean.useWord = json_fields::boolOr(json, "use_word", false);
    return bean;
}

ThemeBillTypeIconResult ThemeBillTypeIconResult::fromJson(const Json &json)
{
    json_fields::requireObject(json, "ThemeBillTypeIconResult");
    ThemeBillTypeIconResult result;
    // A missing or negative count becomes 0. It is not compared with the length of the list read
    // below.
    result.count = std::max<qint64>(wholeNumberOf(json, "count").value_or(0), 0);
    if (const Json *results = json_fields::find(json, "results")) {
        if (!results->is_array())
            json_fields::throwTypeError("results", "list");
        for (const Json &entry : *results)
            result.results.append(ThemeBillTypeIconBean::fromJson(entry));
    }
    return result;
}
