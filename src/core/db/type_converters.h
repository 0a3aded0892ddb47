#pragma once

#include "core/db/beans/bill_members.h"

#include <QColor>
#include <QDateTime>

#include <optional>

// Two-way converters between record fields and column values, one shared
// instance each. Times are INTEGER milliseconds since the epoch, read back in
// local time; colours are 32-bit ARGB integers.
class DateTimeConverter
{
public:
    static const DateTimeConverter &instance();

    std::optional<qint64> encode(const std::optional<QDateTime> &value) const;
    // Raises an ArgumentError beyond 8,640,000,000,000,000 ms either side of
    // the epoch.
    std::optional<QDateTime> decode(const std::optional<qint64> &value) const;
};

class ColorConverter
{
public:
    static const ColorConverter &instance();

    std::optional<qint64> encode(const std::optional<QColor> &value) const;
    std::optional<QColor> decode(const std::optional<qint64> &value) const;
};

// A split of exactly one member is stored as that member's id alone ("3");
// any other split as its JSON text. Text that cannot be read gives no split.
class BillMembersConverter
{
public:
    static const BillMembersConverter &instance();

    std::optional<QString> encode(const std::optional<BillMembers> &value) const;
    std::optional<BillMembers> decode(const std::optional<QString> &value) const;
};
