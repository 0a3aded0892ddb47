#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Lower-case hexadecimal MD5 of the text's UTF-8 bytes (32 characters).
QString generateMD5(const QString &text);

// A long text as one string value: UTF-8, gzip (level 6, 15-bit window),
// standard padded Base64. "" for an empty text or a packing failure.
QString zipString(const QString &text);
// The text back from zipString; an empty input comes back unchanged and any
// decoding, inflating or UTF-8 failure gives "".
QString unzipString(const QString &packed);

// Where a picture comes from, as the image views load it.
struct ImageSource
{
    enum class Kind {
        network, // `location` is a web address
        asset,   // `location` is a packaged asset path ("assets/...")
        webDav,  // `location` is the path below the WebDAV store's root folder
        file,    // `location` is a local file that exists
    };
    Kind kind = Kind::asset;
    QString location;
    // Network images retry a failed load this often, 100 ms times the try.
    int retries = 5;

    bool operator==(const ImageSource &) const = default;
};

inline constexpr const char *kDefaultImageAsset = "assets/images/empty.png";

// The source for an image reference; the default asset (`defAsset` or
// "assets/images/empty.png") for references that name nothing loadable.
// "file:" references load only from inside the local picture store.
ImageSource getImageProvider(const QString &reference, const std::optional<QString> &defAsset = std::nullopt);

// A fresh list holding the replacement's elements when given, else the
// current list's, else none: copies never share a list with their source.
template<typename T>
std::optional<QList<T>> copyList(const std::optional<QList<T>> &replacement, const std::optional<QList<T>> &current)
{
    const std::optional<QList<T>> &chosen = replacement ? replacement : current;
    if (!chosen)
        return std::nullopt;
    QList<T> copy(chosen->cbegin(), chosen->cend());
    return copy;
}

// The upper and lower bound of the calendar's colour scale; sorts `values`
// from largest to smallest and drops one outlier at each end.
QList<double> calculateMaxMin(QList<double> &values);

// A click and a short shake of the window, when a row is grabbed to be
// moved; runs after the caller's step and swallows every failure.
void playReorderGrabFeedback();

namespace StringExt {
// The value of the arithmetic typed into an amount field ("12+3*2"); one
// trailing "+" or "-" is ignored. None for anything that does not evaluate
// to a finite number.
std::optional<double> calculate(const QString &text);
} // namespace StringExt

// What the invoice recognition read from an invoice.
struct EInvoiceOcrResult
{
    std::optional<QString> sellerName;
    std::optional<QString> sellerTaxNo;
    std::optional<QString> buyerName;
    std::optional<QString> buyerTaxNo;
    std::optional<double> amountTotal;
    std::optional<QDateTime> invoiceTime;
    std::optional<QString> invoiceNo;

    // Tolerates missing and wrongly typed values; throws ArgumentError for
    // an integer time beyond the range of dates.
    static EInvoiceOcrResult fromJson(const nlohmann::ordered_json &json);
};
