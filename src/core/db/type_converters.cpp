#include "core/db/type_converters.h"

#include "common/bounded_json.h"
#include "common/color_ext.h"
#include "common/errors.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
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
        : text_(text)
    {
    }

    std::optional<BillMembers> read()
    {
        BillMembers split;
        qint64 calcType = 0;
        if (!literal(u"{\"calcType\":") || !integer(calcType) || !literal(u",\"total\":") || !number(split.total)
            || !literal(u",\"members\":["))
            return std::nullopt;
        split.calcType = int(calcType);
        if (literal(u"]}"))
            return pos_ == text_.size() ? std::optional(std::move(split)) : std::nullopt;
        while (true) {
            BillMember member;
            if (!literal(u"{\"mid\":") || !integer(member.mid) || !literal(u",\"amount\":") || !number(member.amount)
                || !literal(u",\"portion\":") || !number(member.portion) || !literal(u"}"))
                return std::nullopt;
            split.members.append(member);
            if (literal(u","))
                continue;
            if (literal(u"]}") && pos_ == text_.size())
                return split;
            return std::nullopt;
        }
    }

private:
    bool literal(QStringView expected)
    {
        if (!text_.sliced(pos_).startsWith(expected))
            return false;
        pos_ += expected.size();
        return true;
    }

    // A JSON number token copied as ASCII; `isInteger` when it has neither a
    // fraction nor an exponent (JSON readers keep those as integers).
    bool token(std::array<char, 40> &buffer, qsizetype &length, bool &isInteger)
    {
        const qsizetype start = pos_;
        auto digits = [this] {
            const qsizetype from = pos_;
            while (pos_ < text_.size() && text_[pos_] >= u'0' && text_[pos_] <= u'9')
                ++pos_;
            return pos_ - from;
        };
        auto next = [this](char16_t c) {
            if (pos_ < text_.size() && text_[pos_] == c) {
                ++pos_;
                return true;
            }
            return false;
        };
        next(u'-');
        const qsizetype firstDigit = pos_;
        const qsizetype whole = digits();
        if (whole == 0 || (whole > 1 && text_[firstDigit] == u'0'))
            return false;
        isInteger = true;
        if (next(u'.')) {
            isInteger = false;
            if (digits() == 0)
                return false;
        }
        if (next(u'e') || next(u'E')) {
            isInteger = false;
            if (!next(u'+'))
                next(u'-');
            if (digits() == 0)
                return false;
        }
        length = pos_ - start;
        if (length > qsizetype(buffer.size()))
            return false;
        for (qsizetype i = 0; i < length; ++i)
            buffer[size_t(i)] = char(text_[start + i].unicode());
        return true;
    }

    bool integer(qint64 &out)
    {
        std::array<char, 40> buffer {};
        qsizetype length = 0;
        bool isInteger = false;
        if (!token(buffer, length, isInteger) || !isInteger)
            return false;
        long long value = 0;
        const auto [end, error] = std::from_chars(buffer.data(), buffer.data() + length, value);
        if (error != std::errc() || end != buffer.data() + length)
            return false;
        out = value;
        return true;
    }

    bool number(double &out)
    {
        std::array<char, 40> buffer {};
        qsizetype length = 0;
        bool isInteger = false;
        if (!token(buffer, length, isInteger))
            return false;
        if (isInteger) {
            // As a JSON reader does: the integer first, then its double
            // (so "-0" gives 0, not -0).
            long long value = 0;
            const auto [end, error] = std::from_chars(buffer.data(), buffer.data() + length, value);
            if (error != std::errc() || end != buffer.data() + length)
                return false;
            out = double(value);
            return true;
        }
        double value = 0;
        const auto [end, error] = std::from_chars(buffer.data(), buffer.data() + length, value);
        if (error != std::errc() || end != buffer.data() + length || !std::isfinite(value))
            return false;
        out = value;
        return true;
    }

    QStringView text_;
    qsizetype pos_ = 0;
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
