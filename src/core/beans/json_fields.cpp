/*
 * Reads members of JSON records into Qt types and turns a few values back into JSON. The optional
 * readers look a member up through find and pass it to one of the strict converters (asBool,
 * asInt, asNumber, asText), and the readers with a fallback build on those. Absence therefore ends
 * in a fallback, while a wrong kind ends in a TypeError that names the key. Nothing here keeps
 * state.
 */
#include "core/beans/json_fields.h"

#include "common/color_ext.h"
#include "common/errors.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace json_fields {

namespace {
const char *kindName(const Json &value)
{
    return value.type_name();
}

QString keyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

// T follows from the converter passed in, so asBool yields std::optional<bool>. The converter runs
// only on a value that is present and not null, and its TypeError passes through to the caller.
template<typename T>
std::optional<T> optionalOf(const Json &object, std::string_view key, T (*convert)(const Json &, std::string_view))
{
    const Json *value = find(object, key);
    if (!value)
        return std::nullopt;
    return convert(*value, key);
}
} // namespace

const Json *find(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    // Points into `object`, so it holds only while that object lives and is not changed.
    return &*it;
}

bool has(const Json &object, std::string_view key)
{
    // A member that is present but null counts here, whereas find reports it as missing.
    return object.is_object() && object.contains(key);
}

void throwTypeError(std::string_view key, std::string_view expected)
{
    throw TypeError(QStringLiteral("\"%1\" is not %2").arg(keyText(key), keyText(expected)));
}

void requireObject(const Json &value, std::string_view what)
{
    if (!value.is_object())
        throw TypeError(
            QStringLiteral("%1 is %2, not an object").arg(keyText(what), QString::fromLatin1(kindName(value))));
}

bool boolOr(const Json &object, std::string_view key, bool fallback)
{
    return optionalBool(object, key).value_or(fallback);
}

std::optional<bool> optionalBool(const Json &object, std::string_view key)
{
    return optionalOf(object, key, asBool);
}

qint64 intOr(const Json &object, std::string_view key, qint64 fallback)
{
    return optionalInt(object, key).value_or(fallback);
}

std::optional<qint64> optionalInt(const Json &object, std::string_view key)
{
    return optionalOf(object, key, asInt);
}

double numberOr(const Json &object, std::string_view key, double fallback)
{
    return optionalOf(object, key, asNumber).value_or(fallback);
}

QString asText(const Json &value, std::string_view key)
{
    if (!value.is_string())
        throwTypeError(key, "a text");
    return toQString(value);
}

std::optional<QString> optionalText(const Json &object, std::string_view key)
{
    return optionalOf(object, key, asText);
}

QString textOr(const Json &object, std::string_view key, const QString &fallback)
{
    return optionalText(object, key).value_or(fallback);
}

void checkText(const Json &object, std::string_view key)
{
    // Called for the TypeError alone; the text is thrown away.
    optionalText(object, key);
}

QString toQString(const Json &text)
{
    // get_ref raises the JSON library's own exception, not TypeError, for anything but a string,
    // so check the kind first as asText does.
    return QString::fromStdString(text.get_ref<const std::string &>());
}

Json textOrNull(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json();
}

QColor colorFromArgb(qint64 argb)
{
    // The mask keeps the low 32 bits, so signed and unsigned writings of a colour agree: -16777216
    // and 4278190080 both give 0xFF000000.
    return ColorExt::fromArgb(quint32(argb & 0xFFFFFFFF));
}

Json argbJson(const QColor &color)
{
    return Json(ColorExt::argb(color));
}

std::optional<QColor> optionalColor(const Json &object, std::string_view key)
{
    if (!find(object, key))
        return std::nullopt;
    return colorFromArgb(asInt(object.at(key), key));
}

bool asBool(const Json &value, std::string_view key)
{
    if (!value.is_boolean())
        throwTypeError(key, "a boolean");
    return value.get<bool>();
}

qint64 asInt(const Json &value, std::string_view key)
{
    // Tested first because is_number_integer() is also true for unsigned numbers, which would then
    // skip the range check.
    if (value.is_number_unsigned()) {
        // A value past the signed range would wrap (18446744073709551614 as -2).
        const quint64 unsignedValue = value.get<quint64>();
        if (unsignedValue > quint64(std::numeric_limits<qint64>::max()))
            throwTypeError(key, "an integer within the 64-bit range");
        return qint64(unsignedValue);
    }
    // A real is refused even when it is whole: 7.0 throws, 7 is read.
    if (!value.is_number_integer())
        throwTypeError(key, "an integer");
    return value.get<qint64>();
}

double asNumber(const Json &value, std::string_view key)
{
    if (!value.is_number())
        throwTypeError(key, "a number");
    return value.get<double>();
}

std::optional<std::size_t> indexOfName(const std::string_view *names, std::size_t count, const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const std::string &text = value.get_ref<const std::string &>();
    for (std::size_t i = 0; i < count; ++i) {
        if (names[i] == text)
            return i;
    }
    return std::nullopt;
}

} // namespace json_fields
