#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// One photo of the public photo service.
struct PhotoBean
{
    QString raw;
    QString full;
    // Shown in the preview, saved and used.
    QString regular;
    QString small;
    // Shown in the grid.
    QString thumb;
    // The service's download-location link.
    QString download;
    QString author;
    QString username;
    // Width / height; 1 when the service gives no size.
    double aspectRatio = 1.0;

    // The eight texts from an object (missing or non-text keys stay empty);
    // the ratio is 1.
    static PhotoBean fromJson(const nlohmann::json &json);
    nlohmann::json toJson() const;

    bool operator==(const PhotoBean &) const = default;
};

// The answers of the photo service, read as outside data: a body of at most
// 4 MiB, at most 50 photos a page, texts of at most 2 KiB (longer ones are
// dropped), addresses only https with a host or plain http on loopback
// (others are dropped, so the picture shows as broken), sizes positive and
// finite with the ratio held to 0.1…10, and "total_pages" within 0…10,000.
namespace PhotoAnswers {

inline constexpr qsizetype kMaxBodyBytes = 4 * 1024 * 1024;
inline constexpr int kMaxPhotosPerPage = 50;
inline constexpr qsizetype kMaxTextLength = 2048;
inline constexpr int kMaxTotalPages = 10000;

// A photo entry: its "urls" object, "width" and "height", "links" →
// "download_location", "user" → "username" and "name".
PhotoBean readEntry(const nlohmann::json &entry);

// "/photos": the body is an array of photos; none when it is not.
std::optional<QList<PhotoBean>> readBrowsePage(const QByteArray &body);

struct SearchPage
{
    int totalPages = 0;
    QList<PhotoBean> results;
};
// "/search/photos": "total_pages" (a number or a text of one; 0 otherwise)
// and "results"; none when "results" is not an array.
std::optional<SearchPage> readSearchPage(const QByteArray &body);

} // namespace PhotoAnswers
