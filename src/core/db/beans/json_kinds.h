#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Strict readers and writers of record maps. A key that is missing or null
// reads as none; a value of another kind raises a TypeError naming the key,
// so a record is never built from a half-understood map. Integers are never
// accepted where a real is expected: the maps this system writes always give
// reals a fraction part.
namespace JsonKinds {

using Json = nlohmann::ordered_json;

// Any JSON integer within the signed 64-bit range; a larger one is a TypeError.
std::optional<qint64> optInt(const Json &map, const char *key);

// The range of dates, in milliseconds either side of the epoch.
inline constexpr qint64 kMaxTimeMillis = 8'640'000'000'000'000;
// Times from outside: milliseconds since the epoch, or whole seconds (the
// shared-book messages) given back in milliseconds. A time past the range of
// dates is a TypeError, so converting it never overflows.
std::optional<qint64> optMillis(const Json &map, const char *key);
std::optional<qint64> optSecondsAsMillis(const Json &map, const char *key);
std::optional<double> optReal(const Json &map, const char *key);
std::optional<QString> optText(const Json &map, const char *key);
std::optional<bool> optBool(const Json &map, const char *key);
// A stored flag: an integer (0 false, else true) or a boolean; null, or any
// other kind, is none.
std::optional<bool> lenientFlag(const Json &map, const char *key);

qint64 requiredInt(const Json &map, const char *key);
QString requiredText(const Json &map, const char *key);

Json value(const std::optional<qint64> &value);
Json value(const std::optional<double> &value);
Json value(const std::optional<QString> &value);
Json value(const std::optional<bool> &value);
Json flagValue(const std::optional<bool> &value);

// The map without its null entries, in its order.
Json withoutNulls(const Json &map);

// Sets `key` only when the value is not null (the server forms drop nulls).
void putIfSet(Json &map, const char *key, Json value);

// Splits an id list ("3,7,x") into integers; a piece that is not an integer
// is 0, an unset or empty text is the empty list.
QList<qint64> idList(const std::optional<QString> &text);
// The ids joined by "," ("3,7"), the form idList reads.
QString idListText(const QList<qint64> &ids);
// One id of such a list; 0 when the text is not an integer.
qint64 idOf(const QString &text);

} // namespace JsonKinds

// Image references from the server are data, never local files: only a web
// address (http, https) or a WebDAV address (webdav, webdavs) is kept.
namespace ServerImages {

bool isRemoteAddress(const QString &reference);
// None when the reference is unset or not a remote address.
std::optional<QString> keepRemote(const std::optional<QString> &reference);
// A comma-joined list with every local piece dropped; none when none is left.
std::optional<QString> keepRemoteList(const std::optional<QString> &references);

} // namespace ServerImages

namespace JsonKinds {
// Server numbers: any JSON number (the server does not keep a fraction part).
std::optional<double> optNumber(const Json &map, const char *key);
} // namespace JsonKinds

namespace ServerImages {
// Type and account icons may also name an icon of the built-in catalogue
// ("qita"): a bare name of letters, digits, "_" and "-" that is looked up in
// the resources, never on disk. Anything else that is not remote is dropped.
std::optional<QString> keepRemoteOrCatalogName(const std::optional<QString> &reference);
} // namespace ServerImages
