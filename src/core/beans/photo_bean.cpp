/*
 * Turns answers of the photo service into PhotoBean lists and converts single beans to and from a
 * flat JSON object. A body goes through photoBody for the size check and the parse, then
 * readBrowsePage or readSearchPage checks its outer shape and hands the array to photoList, which
 * calls readEntry for the objects in it. A wrong outer shape gives no result at all, while a bad
 * field inside an entry only leaves that field at its default. Addresses are filtered in
 * readEntry, not in PhotoBean::fromJson.
 */
#include "core/beans/photo_bean.h"

#include "common/bounded_json.h"
#include "core/http/cloud_backup_apis.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace {

// A text of at most the bound, else empty.
QString photoText(const nlohmann::json &object, const char *key)
{
    // readEntry passes "links" and "user" on without checking their kind, so a value that is no
    // object has to end here as an empty text.
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return {};
    const std::string &text = found->get_ref<const std::string &>();
    // Counts UTF-8 bytes, so that a huge text is rejected before it is converted. A UTF-16 unit
    // needs at most 3 bytes, so a text of 2048 units has at most 6144 bytes and stays below this
    // limit of 8192; the exact length is tested after the conversion.
    if (qsizetype(text.size()) > PhotoAnswers::kMaxTextLength * 4)
        return {};
    const QString value = QString::fromStdString(text);
    return value.size() > PhotoAnswers::kMaxTextLength ? QString() : value;
}

// An address the grid and the preview may load: https with a host, or http
// on loopback; anything else is dropped.
QString photoAddress(const nlohmann::json &object, const char *key)
{
    const QString address = photoText(object, key);
    return Apis::isHttpsOrLoopback(address) ? address : QString();
}

std::optional<double> photoSize(const nlohmann::json &entry, const char *key)
{
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_number())
        return std::nullopt;
    const double value = found->get<double>();
    // Zero is refused along with negative sizes, which lets readEntry divide by the height.
    if (!std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

std::optional<nlohmann::json> photoBody(const QByteArray &body)
{
    if (body.isEmpty() || body.size() > PhotoAnswers::kMaxBodyBytes)
        return std::nullopt;
    nlohmann::json json = BoundedJson::parseOrDiscarded(std::string_view(body.constData(), size_t(body.size())));
    if (json.is_discarded())
        return std::nullopt;
    return json;
}

QList<PhotoBean> photoList(const nlohmann::json &array)
{
    QList<PhotoBean> photos;
    for (const nlohmann::json &entry : array) {
        // Counts the photos kept, not the elements read: elements that are no objects are skipped
        // without using up the limit, while an object without a usable address still takes a
        // place.
        if (photos.size() >= PhotoAnswers::kMaxPhotosPerPage)
            break;
        if (entry.is_object())
            photos.append(PhotoAnswers::readEntry(entry));
    }
    return photos;
}

} // namespace

PhotoBean PhotoBean::fromJson(const nlohmann::json &json)
{
    PhotoBean photo;
    photo.raw = photoText(json, "raw");
    photo.full = photoText(json, "full");
    photo.regular = photoText(json, "regular");
    photo.small = photoText(json, "small");
    photo.thumb = photoText(json, "thumb");
    photo.download = photoText(json, "download");
    photo.author = photoText(json, "author");
    photo.username = photoText(json, "username");
    return photo;
}

nlohmann::json PhotoBean::toJson() const
{
    // The aspect ratio is not written, so a bean with a ratio of 1.5 comes back from fromJson with
    // 1.
    return {{"raw", raw.toStdString()},         {"full", full.toStdString()},
            {"regular", regular.toStdString()}, {"small", small.toStdString()},
            {"thumb", thumb.toStdString()},     {"download", download.toStdString()},
            {"author", author.toStdString()},   {"username", username.toStdString()}};
}

namespace PhotoAnswers {

PhotoBean readEntry(const nlohmann::json &entry)
{
    PhotoBean photo;
    if (!entry.is_object())
        return photo;
    if (const auto urls = entry.find("urls"); urls != entry.end() && urls->is_object()) {
        photo.raw = photoAddress(*urls, "raw");
        photo.full = photoAddress(*urls, "full");
        photo.regular = photoAddress(*urls, "regular");
        photo.small = photoAddress(*urls, "small");
        photo.thumb = photoAddress(*urls, "thumb");
    }
    const std::optional<double> width = photoSize(entry, "width");
    const std::optional<double> height = photoSize(entry, "height");
    // Needs both sizes, else the ratio stays 1. A photo of 4000 × 3000 gives about 1.33; one of
    // 100 × 5000 gives 0.02, which is raised to 0.1.
    if (width && height)
        photo.aspectRatio = std::clamp(*width / *height, 0.1, 10.0);
    if (const auto links = entry.find("links"); links != entry.end())
        photo.download = photoAddress(*links, "download_location");
    if (const auto user = entry.find("user"); user != entry.end()) {
        photo.username = photoText(*user, "username");
        photo.author = photoText(*user, "name");
    }
    return photo;
}

std::optional<QList<PhotoBean>> readBrowsePage(const QByteArray &body)
{
    const std::optional<nlohmann::json> json = photoBody(body);
    if (!json || !json->is_array())
        return std::nullopt;
    return photoList(*json);
}

std::optional<SearchPage> readSearchPage(const QByteArray &body)
{
    const std::optional<nlohmann::json> json = photoBody(body);
    if (!json || !json->is_object())
        return std::nullopt;
    const auto results = json->find("results");
    if (results == json->end() || !results->is_array())
        return std::nullopt;
    SearchPage page;
    if (const auto total = json->find("total_pages"); total != json->end()) {
        double pages = 0;
        if (total->is_number_integer() || total->is_number_unsigned()) {
            pages = total->get<double>();
        } else if (total->is_string()) {
            // Text is trimmed first, so " 12 " counts as 12, and text that is no whole number
            // gives 0.
            bool isNumber = false;
            const qlonglong parsed = QString::fromStdString(total->get<std::string>()).trimmed().toLongLong(&isNumber);
            pages = isNumber ? double(parsed) : 0;
        }
        // Clamped as a double before the cast, because converting a double outside the range of
        // int is undefined: 3,000,000,000 becomes 10,000 and -5 becomes 0.
        page.totalPages = int(std::clamp(pages, 0.0, double(kMaxTotalPages)));
    }
    page.results = photoList(*results);
    return page;
}

} // namespace PhotoAnswers
