#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// How long an item stays valid: from `validFrom` for `period` ("unit,count":
// unit 1 days, 2 months, 3 years), ending on `validTo`.
struct ValidPeriod
{
    std::optional<QDateTime> validFrom;
    std::optional<QDateTime> validTo;
    std::optional<QString> period;

    // The end of a period starting at `start`; none for a text that is not a
    // known unit and a whole count. Days are calendar days keeping the time of
    // day, so a period over a daylight-saving change still ends on the right
    // date; months and years fall back to the target month's last day.
    static std::optional<QDateTime> calculateValidTo(const QDateTime &start, const QString &period);

    // Omitted fields keep their value; none of them can be cleared this way.
    ValidPeriod copyWith(const std::optional<QString> &period = std::nullopt,
                         const std::optional<QDateTime> &validFrom = std::nullopt,
                         const std::optional<QDateTime> &validTo = std::nullopt) const;

    bool operator==(const ValidPeriod &) const = default;
};

// The unit code and count of a period text ("2,3": three months), when the
// text holds exactly two integers.
struct PeriodParts
{
    int unit = 0;
    int count = 0;

    static std::optional<PeriodParts> read(const QString &period);
};

// Whole 24-hour periods from `from` to `to` as the local wall clock shows
// them, truncated toward zero. Reading the wall clock keeps a day that is 23
// or 25 hours long (a daylight-saving change) counting as one day.
qint64 wallClockDaysBetween(const QDateTime &from, const QDateTime &to);
