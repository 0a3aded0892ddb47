/*
 * Reads typed values out of JSON maps, turns optional values back into JSON, and filters image
 * references by their form. The typed readers share one path: look the key up, give none when it
 * is absent or null, test the kind, then convert. Integer and time readers add range checks on top
 * of that path, and the required readers turn none into an error. No state is kept between calls,
 * so their order does not matter.
 */
#include "core/db/beans/json_kinds.h"

#include "common/errors.h"

#include <QStringList>

#include <limits>

namespace JsonKinds {

namespace {

// The pointer leads into `map`, so it holds only while the map is alive and unchanged. Callers
// test it for null before use; a `map` that is itself no object raises instead.
const Json *found(const Json &map, const char *key)
{
    if (!map.is_object())
        throw TypeError(QStringLiteral("Expected a map while reading '%1'").arg(QLatin1String(key)));
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    return &*it;
}

[[noreturn]] void wrongKind(const char *key, const char *expected, const Json &value)
{
    throw TypeError(QStringLiteral("'%1' must be %2, not %3")
                        .arg(QLatin1String(key), QLatin1String(expected), QLatin1String(value.type_name())));
}

// nlohmann keeps a non-negative literal as unsigned; one past the signed
// range would otherwise wrap (18446744073709551614 reading as -2).
qint64 signedValue(const Json &value, const char *key)
{
    // Values stored as signed skip this branch, being within range already; 9223372036854775807 is
    // the largest unsigned value let through.
    if (value.is_number_unsigned()) {
        const quint64 unsignedValue = value.get<quint64>();
        if (unsignedValue > quint64(std::numeric_limits<qint64>::max()))
            throw TypeError(QStringLiteral("'%1' is outside the range of 64-bit integers: %2")
                                .arg(QLatin1String(key))
                                .arg(unsignedValue));
        return qint64(unsignedValue);
    }
    return value.get<qint64>();
}

std::optional<qint64> timeWithin(const std::optional<qint64> &value, qint64 limit, const char *key)
{
    if (value && (*value > limit || *value < -limit))
        throw TypeError(QStringLiteral("'%1' is outside the range of dates: %2").arg(QLatin1String(key)).arg(*value));
    return value;
}

} // namespace

std::optional<qint64> optInt(const Json &map, const char *key)
{
    const Json *value = found(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number_integer())
        wrongKind(key, "an integer", *value);
    return signedValue(*value, key);
}

std::optional<qint64> optMillis(const Json &map, const char *key)
{
    return timeWithin(optInt(map, key), kMaxTimeMillis, key);
}

std::optional<qint64> optSecondsAsMillis(const Json &map, const char *key)
{
    // The limit is applied in seconds, before multiplying: at most 8640000000000 * 1000 gives
    // 8640000000000000, well inside 64 bits, whereas a check afterwards could come too late to
    // stop an overflow.
    const std::optional<qint64> seconds = timeWithin(optInt(map, key), kMaxTimeMillis / 1000, key);
    if (!seconds)
        return std::nullopt;
    return *seconds * 1000;
}

std::optional<double> optReal(const Json &map, const char *key)
{
    const Json *value = found(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number_float())
        wrongKind(key, "a real", *value);
    return value->get<double>();
}

std::optional<QString> optText(const Json &map, const char *key)
{
    const Json *value = found(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongKind(key, "a text", *value);
    return QString::fromStdString(value->get<std::string>());
}

std::optional<bool> optBool(const Json &map, const char *key)
{
    const Json *value = found(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        wrongKind(key, "a boolean", *value);
    return value->get<bool>();
}

std::optional<bool> lenientFlag(const Json &map, const char *key)
{
    const Json *value = found(map, key);
    if (!value)
        return std::nullopt;
    if (value->is_boolean())
        return value->get<bool>();
    // No range check is needed here: an unsigned value past the signed range still converts to a
    // nonzero number, so it reads as true.
    if (value->is_number_integer())
        return value->get<qint64>() != 0;
    return std::nullopt;
}

qint64 requiredInt(const Json &map, const char *key)
{
    const std::optional<qint64> result = optInt(map, key);
    if (!result)
        throw TypeError(QStringLiteral("'%1' is required").arg(QLatin1String(key)));
    return *result;
}

QString requiredText(const Json &map, const char *key)
{
    const std::optional<QString> result = optText(map, key);
    if (!result)
        throw TypeError(QStringLiteral("'%1' is required").arg(QLatin1String(key)));
    return *result;
}

Json value(const std::optional<qint64> &value)
{
    return value ? Json(*value) : Json();
}

Json value(const std::optional<double> &value)
{
    return value ? Json(*value) : Json();
}

Json value(const std::optional<QString> &value)
{
    return value ? Json(value->toStdString()) : Json();
}

Json value(const std::optional<bool> &value)
{
    return value ? Json(*value) : Json();
}

// Writes 1 or 0 instead of a JSON boolean; lenientFlag reads this form back, while optBool would
// raise on it.
Json flagValue(const std::optional<bool> &value)
{
    return value ? Json(qint64(*value ? 1 : 0)) : Json();
}

// A null value leaves an entry already under `key` as it was; it does not erase it.
void putIfSet(Json &map, const char *key, Json value)
{
    if (!value.is_null())
        map[key] = std::move(value);
}

qint64 idOf(const QString &text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    // A text past the 64-bit range also fails to convert and gives 0, so the result cannot tell
    // "0" from a failure.
    return ok ? id : 0;
}

QList<qint64> idList(const std::optional<QString> &text)
{
    QList<qint64> ids;
    if (!text || text->isEmpty())
        return ids;
    // Empty pieces stay, so "3,,7" becomes 3, 0, 7 and positions match the text.
    const QStringList pieces = text->split(QLatin1Char(','));
    ids.reserve(pieces.size());
    for (const QString &piece : pieces)
        ids.append(idOf(piece));
    return ids;
}

QString idListText(const QList<qint64> &ids)
{
    QStringList pieces;
    pieces.reserve(ids.size());
    for (const qint64 id : ids)
        pieces.append(QString::number(id));
    return pieces.join(QLatin1Char(','));
}

Json withoutNulls(const Json &map)
{
    Json result = Json::object();
    for (auto it = map.begin(); it != map.end(); ++it) {
        // Filters the top level only; nulls inside nested maps or arrays are copied along.
        if (!it.value().is_null())
            result[it.key()] = it.value();
    }
    return result;
}

} // namespace JsonKinds

namespace ServerImages {

bool isRemoteAddress(const QString &reference)
{
    static const char *const schemes[] = {"http://", "https://", "webdav://", "webdavs://"};
    const QString trimmed = reference.trimmed();
    for (const char *scheme : schemes) {
        const QLatin1String prefix(scheme);
        // The size test rejects a bare scheme with nothing after it. Trimming serves the
        // comparison alone: the callers hand back the reference with its spaces.
        if (trimmed.size() > prefix.size() && trimmed.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

std::optional<QString> keepRemote(const std::optional<QString> &reference)
{
    if (!reference || !isRemoteAddress(*reference))
        return std::nullopt;
    return reference;
}

std::optional<QString> keepRemoteList(const std::optional<QString> &references)
{
    if (!references)
        return std::nullopt;
    QStringList kept;
    for (const QString &piece : references->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (isRemoteAddress(piece))
            kept.append(piece);
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join(QLatin1Char(','));
}

} // namespace ServerImages

namespace JsonKinds {
std::optional<double> optNumber(const Json &map, const char *key)
{
    const Json *value = found(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        wrongKind(key, "a number", *value);
    // Integers are converted, so 100 and 100.0 both give 100.0; optReal raises on the first.
    return value->get<double>();
}
} // namespace JsonKinds

namespace ServerImages {
std::optional<QString> keepRemoteOrCatalogName(const std::optional<QString> &reference)
{
    if (!reference)
        return std::nullopt;
    if (isRemoteAddress(*reference))
        return reference;
    // An empty text has to be turned away here, because the loop below would check no character
    // and let it through.
    if (reference->isEmpty())
        return std::nullopt;
    for (const QChar c : *reference) {
        // Letters and digits count in the Unicode sense; "a/b" and "a.png" fail on the slash and
        // the dot.
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-')))
            return std::nullopt;
    }
    return reference;
}
} // namespace ServerImages
