#include "core/db/type_converters.h"

#include "common/bounded_json.h"
#include "common/color_ext.h"
#include "common/errors.h"

#include <nlohmann/json.hpp>

#include <cmath>

const DateTimeConverter &DateTimeConverter::instance()
{
    static const DateTimeConverter converter;
    return converter;
}

std::optional<qint64> DateTimeConverter::encode(const std::optional<QDateTime> &value) const
{
    if (!value || !value->isValid())
        return std::nullopt;
    return value->toMSecsSinceEpoch();
}

std::optional<QDateTime> DateTimeConverter::decode(const std::optional<qint64> &value) const
{
    if (!value)
        return std::nullopt;
    constexpr qint64 kLimit = 8'640'000'000'000'000;
    if (*value > kLimit || *value < -kLimit)
        throw ArgumentError(QStringLiteral("Time value %1 ms is outside the range of dates").arg(*value));
    return QDateTime::fromMSecsSinceEpoch(*value, Qt::LocalTime);
}

const ColorConverter &ColorConverter::instance()
{
    static const ColorConverter converter;
    return converter;
}

std::optional<qint64> ColorConverter::encode(const std::optional<QColor> &value) const
{
    if (!value)
        return std::nullopt;
    return qint64(ColorExt::argb(*value));
}

std::optional<QColor> ColorConverter::decode(const std::optional<qint64> &value) const
{
    if (!value)
        return std::nullopt;
    return QColor::fromRgba(QRgb(quint32(*value)));
}

const BillMembersConverter &BillMembersConverter::instance()
{
    static const BillMembersConverter converter;
    return converter;
}

std::optional<QString> BillMembersConverter::encode(const std::optional<BillMembers> &value) const
{
    if (!value)
        return std::nullopt;
    if (value->members.size() == 1)
        return QString::number(value->members.first().mid);
    return QString::fromStdString(value->toJson().dump());
}

std::optional<BillMembers> BillMembersConverter::decode(const std::optional<QString> &value) const
{
    if (!value || value->isEmpty())
        return std::nullopt;
    bool isNumber = false;
    const double number = value->toDouble(&isNumber);
    if (isNumber) {
        // A number past the id range is no member id; converting it would be
        // undefined.
        constexpr double kIdLimit = 9223372036854775808.0;
        const double whole = std::trunc(number);
        if (!std::isfinite(whole) || whole >= kIdLimit || whole < -kIdLimit)
            return std::nullopt;
        return BillMembers::fromMember(qint64(whole), 0.0);
    }
    try {
        const auto json = BoundedJson::parseOrdered(value->toStdString());
        if (!json.is_object())
            return std::nullopt;
        return BillMembers::fromJson(json);
    } catch (const std::exception &) {
        // Unreadable text stands for no split: the bill still reads.
        return std::nullopt;
    }
}
