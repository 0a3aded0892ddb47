#include "core/db/type_converters.h"

#include "common/bounded_json.h"
#include "common/color_ext.h"
#include "common/errors.h"
#include "core/db/written_json_scanner.h"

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

namespace {

// Reads a split in exactly the form this program writes it,
// {"calcType":1,"total":10.5,"members":[{"mid":1,"amount":5.25,"portion":1.0},...]},
// without building a JSON tree: a shared book's bills nearly all carry one,
// and its settlement and bill lists read thousands at a time. Any other form
// (spaces, other keys or another order, server ids, settlement rows, numbers
// out of range) is left to the full reader, so both give the same split.
class WrittenSplitReader
{
public:
    explicit WrittenSplitReader(QStringView text)
        : scan_(text)
    {
    }

    std::optional<BillMembers> read()
    {
        BillMembers split;
        qint64 calcType = 0;
        if (!scan_.literal(u"{\"calcType\":") || !scan_.integer(calcType) || !scan_.literal(u",\"total\":")
            || !scan_.number(split.total) || !scan_.literal(u",\"members\":["))
            return std::nullopt;
        split.calcType = int(calcType);
        if (scan_.literal(u"]}"))
            return scan_.atEnd() ? std::optional(std::move(split)) : std::nullopt;
        while (true) {
            BillMember member;
            if (!scan_.literal(u"{\"mid\":") || !scan_.integer(member.mid) || !scan_.literal(u",\"amount\":")
                || !scan_.number(member.amount) || !scan_.literal(u",\"portion\":") || !scan_.number(member.portion)
                || !scan_.literal(u"}"))
                return std::nullopt;
            split.members.append(member);
            if (scan_.literal(u","))
                continue;
            if (scan_.literal(u"]}") && scan_.atEnd())
                return split;
            return std::nullopt;
        }
    }

private:
    WrittenJsonScanner scan_;
};

} // namespace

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
    if (std::optional<BillMembers> written = WrittenSplitReader(*value).read())
        return written;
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
