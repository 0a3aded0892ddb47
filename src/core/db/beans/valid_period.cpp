/*
 * Parses "unit,count" period texts, works out where such a period ends, and counts days by the
 * local wall clock. calculateValidTo relies on PeriodParts::read to reject malformed texts and
 * itself rejects unknown units.
 */
#include "core/db/beans/valid_period.h"

#include "common/date_time_utils.h"

#include <QStringList>

namespace {

constexpr qint64 kMillisPerDay = 86'400'000;

// Relabels the local date and time as UTC, where each day has 24 hours. Noon to noon over a
// 23-hour day thus still differs by 86,400,000 ms.
qint64 wallClockMillis(const QDateTime &t)
{
    const QDateTime local = t.toLocalTime();
    return QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

std::optional<PeriodParts> PeriodParts::read(const QString &period)
{
    const QStringList parts = period.split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    // Spaces around either number are accepted, so "2, 3" gives {2, 3}, while "2," fails on its
    // empty count. Neither range is checked: "4,1" passes here and is refused by calculateValidTo.
    bool unitIsNumber = false;
    bool countIsNumber = false;
    const int unit = parts.at(0).trimmed().toInt(&unitIsNumber);
    const int count = parts.at(1).trimmed().toInt(&countIsNumber);
    if (!unitIsNumber || !countIsNumber)
        return std::nullopt;
    return PeriodParts {unit, count};
}

std::optional<QDateTime> ValidPeriod::calculateValidTo(const QDateTime &start, const QString &period)
{
    const std::optional<PeriodParts> parts = PeriodParts::read(period);
    if (!parts)
        return std::nullopt;
    switch (parts->unit) {
    case 1:
        return DateTimeUtils::addDays(start, parts->count);
    case 2:
        return DateTimeUtils::addMonths(start, parts->count);
    case 3:
        return DateTimeUtils::addYears(start, parts->count);
    default:
        return std::nullopt;
    }
}

ValidPeriod ValidPeriod::copyWith(const std::optional<QString> &period, const std::optional<QDateTime> &validFrom,
                                  const std::optional<QDateTime> &validTo) const
{
    // validTo is not recalculated when period or validFrom changes, so a caller must pass a
    // matching end.
    ValidPeriod copy = *this;
    if (period)
        copy.period = period;
    if (validFrom)
        copy.validFrom = validFrom;
    if (validTo)
        copy.validTo = validTo;
    return copy;
}

// 47 hours give 1, and -47 hours give -1.
qint64 wallClockDaysBetween(const QDateTime &from, const QDateTime &to)
{
    // Integer division truncates toward zero, as the count must.
    return (wallClockMillis(to) - wallClockMillis(from)) / kMillisPerDay;
}
