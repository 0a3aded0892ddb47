/*
 * Converts shared themes between JSON and beans, and packs the local theme list into one
 * compressed text. Every theme read here goes through ThemeShareBean::fromJson(), which tests the
 * size first, reads the fields and ends with ThemeBundleChecker::check(). Reading a single theme
 * reports bad input by throwing, while reading the packed list turns any standard exception into
 * an empty list. The URL methods at the end collect picture references from bill types, cards and
 * settings and leave the theme unchanged.
 */
#include "core/beans/theme_share_bean.h"

#include "common/bounded_json.h"
#include "common/errors.h"
#include "common/gzip_text.h"
#include "core/beans/json_fields.h"
#include "core/beans/theme_bundle_checker.h"

#include <QTextBoundaryFinder>

namespace {

using Json = nlohmann::ordered_json;

// A text that is no ISO time gives none instead of an error. A time with an offset is converted:
// 00:00Z becomes 08:00 on a computer at UTC+8.
std::optional<QDateTime> themeTimeOf(const Json &json, std::string_view key)
{
    const std::optional<QString> text = json_fields::optionalText(json, key);
    if (!text)
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    return parsed.isValid() ? std::optional<QDateTime>(parsed.toLocalTime()) : std::nullopt;
}

// A local time is written without an offset, so themeTimeOf() reads it back as local time.
Json themeTimeJson(const std::optional<QDateTime> &time)
{
    return time ? Json(time->toString(Qt::ISODateWithMs).toStdString()) : Json(nullptr);
}

// Returns the same reference it was given, so it can stand directly in a range-for; the JSON value
// must outlive the loop.
const Json &requiredArray(const Json &value, std::string_view key)
{
    if (!value.is_array())
        json_fields::throwTypeError(key, "list");
    return value;
}

// Must stay equal to the key that the checker's checkLayout() cleans, or layoutUrls() would return
// addresses that were never checked.
const QString kBackgroundKey = QStringLiteral("param_background_key");

} // namespace

// The uid falls back to -1.
ThemeShareUser ThemeShareUser::fromJson(const Json &json)
{
    json_fields::requireObject(json, "ThemeShareUser");
    return ThemeShareUser {json_fields::textOr(json, "name"), json_fields::textOr(json, "avatar"),
                           json_fields::intOr(json, "uid", -1)};
}

Json ThemeShareUser::toJson() const
{
    // Every inner pair starts with a string, which makes nlohmann build an object and not an
    // array.
    return Json {{"name", name.toStdString()}, {"avatar", avatar.toStdString()}, {"uid", uid}};
}

// Without their keys, useWord falls back to true and income to 2. Ranges and lengths are not
// tested here; that is left to check().
ThemeShareBillType ThemeShareBillType::fromJson(const Json &json)
{
    json_fields::requireObject(json, "ThemeShareBillType");
    ThemeShareBillType type;
    type.name = json_fields::textOr(json, "name");
    type.useWord = json_fields::boolOr(json, "useWord", true);
    type.icon = json_fields::optionalText(json, "icon");
    type.id = json_fields::textOr(json, "id");
    type.pid = json_fields::textOr(json, "pid");
    type.income = json_fields::intOr(json, "income", 2);
    return type;
}

Json ThemeShareBillType::toJson() const
{
    return Json {{"name", name.toStdString()}, {"useWord", useWord},       {"icon", json_fields::textOrNull(icon)},
                 {"id", id.toStdString()},     {"pid", pid.toStdString()}, {"income", income}};
}

// With useWord set, the first visible character is cut off: "🍜Noodles" gives "Noodles". A name
// that is only one such character is returned whole, so the result is empty only for an empty
// name.
QString ThemeShareBillType::realName() const
{
    if (!useWord)
        return name;
    // Grapheme boundaries keep a character made of several UTF-16 units, such as an emoji, in one
    // piece.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype firstEnd = finder.toNextBoundary();
    if (firstEnd > 0 && firstEnd < name.size())
        return name.mid(firstEnd);
    return name;
}

// The ids are not copied: id and pid link types only within the theme, and a caller that needs the
// hierarchy has to rebuild it.
BillTypeBean ThemeShareBillType::toBillType() const
{
    BillTypeBean type;
    type.name = name;
    type.icon = icon;
    type.income = income;
    if (useWord)
        type.extend1 = QStringLiteral("1");
    return type;
}

ThemeShareBean ThemeShareBean::fromJson(const Json &json, ThemeOrigin origin)
{
    json_fields::requireObject(json, "ThemeShareBean");
    // Comes before any field is read, so an oversized theme costs no further work.
    ThemeBundleChecker::checkJsonSize(json);
    ThemeShareBean theme;
    theme.id = json_fields::intOr(json, "id", 0);
    if (const Json *categories = json_fields::find(json, "categories")) {
        QList<qint64> ids;
        for (const Json &id : requiredArray(*categories, "categories")) {
            // A single entry that is not an integer fails the theme; it is not skipped.
            if (!id.is_number_integer())
                json_fields::throwTypeError("categories", "integer");
            ids.append(id.get<qint64>());
        }
        theme.categories = ids;
    }
    // One text of comma-joined addresses; a list is an older form that is
    // not read.
    if (const Json *images = json_fields::find(json, "preview_images"); images && images->is_string())
        theme.previewImages = QString::fromStdString(images->get<std::string>()).split(QLatin1Char(','));
    theme.mainImage = json_fields::optionalText(json, "main_image");
    // Uses the plain find(), so a "user" key that is present goes to ThemeShareUser::fromJson()
    // whatever its value is.
    if (const auto user = json.find("user"); user != json.end())
        theme.user = ThemeShareUser::fromJson(*user);
    theme.title = json_fields::optionalText(json, "title");
    theme.status = json_fields::intOr(json, "status", kUnderReview);
    theme.likeCount = json_fields::intOr(json, "like_count", 0);
    theme.isLiked = json_fields::boolOr(json, "is_liked", false);
    if (const Json *settings = json_fields::find(json, "settings")) {
        if (!settings->is_object())
            json_fields::throwTypeError("settings", "map");
        // Copied as it came; unknown keys and unsound values are removed by check() below.
        theme.settings = *settings;
    }
    // Both flags are taken from the JSON as sent and are not compared with the lists read below.
    theme.onlyBillTypes = json_fields::boolOr(json, "only_bill_types", false);
    theme.hasBillTypes = json_fields::boolOr(json, "has_bill_types", false);
    if (const Json *layout = json_fields::find(json, "layout")) {
        QList<HomeCardBean> cards;
        for (const Json &card : requiredArray(*layout, "layout"))
            cards.append(HomeCardBean::fromJson(card));
        theme.layout = cards;
    }
    if (const Json *types = json_fields::find(json, "bill_types")) {
        QList<ThemeShareBillType> list;
        for (const Json &type : requiredArray(*types, "bill_types"))
            list.append(ThemeShareBillType::fromJson(type));
        theme.billTypes = list;
    }
    // The key must exist and hold text. Text that does not parse as a time is no error and leaves
    // createdAt empty.
    const auto created = json.find("created_at");
    if (created == json.end() || !created->is_string())
        json_fields::throwTypeError("created_at", "text");
    theme.createdAt = themeTimeOf(json, "created_at");
    theme.updatedAt = themeTimeOf(json, "updated_at");
    theme.reason = json_fields::optionalText(json, "reason");
    // Must stay the last step: it works on the filled fields, and nothing after it may add
    // unchecked values.
    ThemeBundleChecker::check(theme, origin);
    return theme;
}

// Writes every field, with null for those without a value, and removes the nulls in one pass at
// the end.
Json ThemeShareBean::toJson() const
{
    Json json;
    json["id"] = id;
    if (categories) {
        Json ids = Json::array();
        for (const qint64 category : *categories)
            ids.push_back(category);
        json["categories"] = std::move(ids);
    } else {
        json["categories"] = nullptr;
    }
    // An empty list becomes "", which splits into one empty entry when read again; check() then
    // drops it, as it is no address.
    json["preview_images"]
        = previewImages ? Json(QStringList(*previewImages).join(QLatin1Char(',')).toStdString()) : Json(nullptr);
    json["main_image"] = json_fields::textOrNull(mainImage);
    json["user"] = user ? user->toJson() : Json(nullptr);
    json["title"] = json_fields::textOrNull(title);
    json["status"] = status;
    json["like_count"] = likeCount;
    json["is_liked"] = isLiked;
    json["settings"] = settings ? *settings : Json(nullptr);
    json["only_bill_types"] = onlyBillTypes;
    json["has_bill_types"] = hasBillTypes;
    if (layout) {
        Json cards = Json::array();
        for (const HomeCardBean &card : *layout)
            cards.push_back(card.toJson());
        json["layout"] = std::move(cards);
    } else {
        json["layout"] = nullptr;
    }
    if (billTypes) {
        Json types = Json::array();
        for (const ThemeShareBillType &type : *billTypes)
            types.push_back(type.toJson());
        json["bill_types"] = std::move(types);
    } else {
        json["bill_types"] = nullptr;
    }
    json["created_at"] = themeTimeJson(createdAt);
    json["updated_at"] = themeTimeJson(updatedAt);
    json["reason"] = json_fields::textOrNull(reason);
    // Only top-level keys are removed; a null inside the settings or a bill type stays. erase()
    // returns the next element, so the iterator advances only in the other branch.
    for (auto it = json.begin(); it != json.end();) {
        if (it->is_null())
            it = json.erase(it);
        else
            ++it;
    }
    return json;
}

// All or nothing: one theme that fails to read or is refused empties the whole result.
QList<ThemeShareBean> ThemeShareBean::themesFromZipString(const QString &packed)
{
    if (packed.isEmpty())
        return {};
    try {
        const QString text = unzipString(packed);
        if (text.isEmpty())
            return {};
        // Kept in a named variable because the parser receives a view into these bytes.
        const QByteArray utf8 = text.toUtf8();
        // Ten themes of the largest size and the list's own brackets.
        if (utf8.size() > (ThemeBundleChecker::kMaxLocalThemes + 1) * ThemeBundleChecker::kMaxThemeJsonBytes)
            return {};
        const Json list = BoundedJson::parseOrdered(std::string_view(utf8.constData(), std::size_t(utf8.size())));
        if (!list.is_array())
            return {};
        QList<ThemeShareBean> themes;
        // Only this program writes the list and it keeps ten at most; what
        // lies beyond came from elsewhere and is not read.
        for (const Json &entry : list) {
            // Tested before the entry is read, so a broken eleventh entry cannot spoil the first
            // ten.
            if (themes.size() == ThemeBundleChecker::kMaxLocalThemes)
                break;
            ThemeShareBean theme = fromJson(entry, ThemeOrigin::localList);
            // The stored flags are replaced by what the theme really holds. This has to follow
            // fromJson(), whose check may have dropped every bill type.
            theme.hasBillTypes = theme.billTypes && !theme.billTypes->isEmpty();
            // True for a theme with bill types, no cards and no settings; a single card makes it
            // false.
            theme.onlyBillTypes
                = theme.hasBillTypes && (!theme.layout || theme.layout->isEmpty()) && theme.settingsEmpty();
            themes.append(std::move(theme));
        }
        return themes;
    } catch (const std::exception &) {
        return {};
    }
}

// Packs every theme it is given, while the reader stops after kMaxLocalThemes; callers have to
// keep the list within that.
QString ThemeShareBean::themesToZipString(const QList<ThemeShareBean> &themes)
{
    Json list = Json::array();
    for (const ThemeShareBean &theme : themes)
        list.push_back(theme.toJson());
    return zipString(QString::fromStdString(list.dump()));
}

// Built-in icon names, inline pictures and stored files are left out. An address used by two types
// appears twice.
QStringList ThemeShareBean::typeUrls() const
{
    QStringList urls;
    if (!billTypes)
        return urls;
    for (const ThemeShareBillType &type : *billTypes) {
        if (type.icon && type.icon->startsWith(QLatin1String("https:/")))
            urls.append(*type.icon);
    }
    return urls;
}

QStringList ThemeShareBean::layoutUrls() const
{
    QStringList urls;
    if (!layout)
        return urls;
    for (const HomeCardBean &card : *layout) {
        // Cards without a background give none, and built-in "assets/…" names fail the prefix
        // test.
        const std::optional<QString> background = card.param(kBackgroundKey);
        if (background && background->startsWith(QLatin1String("http")))
            urls.append(*background);
    }
    return urls;
}

QStringList ThemeShareBean::coverUrls() const
{
    QStringList urls;
    // Also guards the dereference of settings below, so it has to hold for a theme without
    // settings.
    if (settingsEmpty())
        return urls;
    for (const char *key : {"bookCover", "cashCover", "savingCover", "userCover"}) {
        const auto it = settings->find(key);
        // Covers are returned as stored, so the list may contain built-in asset names or local
        // files next to web addresses.
        if (it != settings->end() && it->is_string())
            urls.append(QString::fromStdString(it->get<std::string>()));
    }
    return urls;
}
