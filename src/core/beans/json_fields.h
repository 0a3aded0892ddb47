#pragma once

#include <QColor>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <optional>
#include <string_view>

// Typed access to the members of the records' JSON objects. A member that is
// missing or null takes the caller's fallback; a member of the wrong JSON kind
// throws TypeError, since that means the writer and the reader disagree.
namespace json_fields {

using Json = nlohmann::ordered_json;

// The member's value, or nullptr when it is missing or null.
const Json *find(const Json &object, std::string_view key);
bool has(const Json &object, std::string_view key);

[[noreturn]] void throwTypeError(std::string_view key, std::string_view expected);

// Throws TypeError unless `value` is a JSON object (`what` names it in the message).
void requireObject(const Json &value, std::string_view what);

bool boolOr(const Json &object, std::string_view key, bool fallback);
std::optional<bool> optionalBool(const Json &object, std::string_view key);
qint64 intOr(const Json &object, std::string_view key, qint64 fallback);
std::optional<qint64> optionalInt(const Json &object, std::string_view key);
// Any JSON number, as a double.
double numberOr(const Json &object, std::string_view key, double fallback);
std::optional<QString> optionalText(const Json &object, std::string_view key);
QString textOr(const Json &object, std::string_view key, const QString &fallback = QString());
// A value taken over as it stands (theme merges): TypeError for any other
// kind, null included; `key` names it in the message.
bool asBool(const Json &value, std::string_view key);
qint64 asInt(const Json &value, std::string_view key);
double asNumber(const Json &value, std::string_view key);
QString asText(const Json &value, std::string_view key);

// Only checks the kind of a member that is read and dropped.
void checkText(const Json &object, std::string_view key);

QString toQString(const Json &text);
Json textOrNull(const std::optional<QString> &text);

// Colours travel as 32-bit ARGB integers.
QColor colorFromArgb(qint64 argb);
Json argbJson(const QColor &color);
// The colour of an integer member; absent when missing or null, TypeError for
// any other kind.
std::optional<QColor> optionalColor(const Json &object, std::string_view key);

template<typename E, std::size_t N> std::string_view enumName(const std::array<std::string_view, N> &names, E value)
{
    return names.at(static_cast<std::size_t>(value));
}

// Enumerations by name: the first value whose name equals `value`; none for
// a value that is not a text or names nothing.
std::optional<std::size_t> indexOfName(const std::string_view *names, std::size_t count, const Json &value);

template<typename E, std::size_t N>
std::optional<E> enumByName(const std::array<std::string_view, N> &names, const Json &value)
{
    const auto index = indexOfName(names.data(), N, value);
    if (!index)
        return std::nullopt;
    return static_cast<E>(*index);
}

} // namespace json_fields
