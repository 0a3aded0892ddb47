/*
 * Converts time-range choices to and from their stored text and turns them into concrete date
 * ranges. One table holds names and labels, and timeEnumOf() reads text by comparing it with what
 * timeEnumText() writes, so both directions stay in step. For ranges, dateRange() picks a
 * reference day, names the first and last day by plain arithmetic on year, month and day, and
 * leaves it to dayStart() and dayAfter() to normalise them.
 */
#include "core/beans/home/param/time_param.h"

#include "common/clock.h"
#include "common/translation_service.h"

#include <array>

namespace {

struct TimeEnumName
{
    TimeEnum value;
    const char *name;
    const char *label;
};

// Rows must stay in the declaration order of TimeEnum, because the enum value is used directly as
// the index.
constexpr std::array<TimeEnumName, 11> kTimeEnums = {{
    {TimeEnum::nearly3, "nearly3", "近3日"},
    {TimeEnum::nearly7, "nearly7", "近7天"},
    {TimeEnum::nearly30, "nearly30", "近30天"},
    {TimeEnum::today, "today", "今日"},
    {TimeEnum::yesterday, "yesterday", "昨天"},
    {TimeEnum::weekly, "weekly", "本周"},
    {TimeEnum::month, "month", "本月"},
    {TimeEnum::lastMonth, "lastMonth", "上月"},
    {TimeEnum::quarter, "quarter", "本季度"},
    {TimeEnum::year, "year", "本年"},
    {TimeEnum::all, "all", "全部"},
}};

// Local midnight of the calendar date (y, m, d), where months and days out
// of range roll over into the neighbouring months and years.
QDateTime dayStart(int year, int month, int day)
{
    // Starting from 1 January keeps addMonths() from shortening the day in a short month. Month 0
    // becomes December of the year before, and day 0 the last day of the previous month.
    const QDate date = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
    return QDateTime(date, QTime(0, 0));
}

// The first instant after the last day: the next period's first instant, so
// that a range holds every bill of its last day, its last millisecond too.
QDateTime dayAfter(const QDateTime &lastDayStart)
{
    // Stepping the date rather than adding 24 hours still lands on midnight when the clocks
    // change.
    return QDateTime(lastDayStart.date().addDays(1), QTime(0, 0));
}

} // namespace

QString timeEnumText(TimeEnum value)
{
    return QStringLiteral("TimeEnum.") + QLatin1String(kTimeEnums.at(std::size_t(value)).name);
}

std::optional<TimeEnum> timeEnumOf(const QString &text)
{
    for (const TimeEnumName &entry : kTimeEnums) {
        if (text == timeEnumText(entry.value))
            return entry.value;
    }
    return std::nullopt;
}

QString TimeParam::toString() const
{
    return timeEnumText(value_);
}

QString TimeParam::displayName() const
{
    const std::size_t index = std::size_t(value_);
    if (index >= kTimeEnums.size())
        return QStringLiteral("unknow");
    return translate(QString::fromUtf8(kTimeEnums.at(index).label));
}

int TimeParam::budgetType() const
{
    switch (value_) {
    case TimeEnum::weekly:
        return 3;
    case TimeEnum::month:
        return 2;
    case TimeEnum::year:
        return 1;
    default:
        return 0;
    }
}

BillDateRange TimeParam::dateRange(const std::optional<QDateTime> &now, int startDay) const
{
    QDateTime at = now.value_or(Clock::now());
    // With startDay 10, a current date of 5 March moves to 1 February, so month covers 10 February
    // to 9 March. A `now` given by the caller is used as it is.
    if (!now && (value_ == TimeEnum::month || value_ == TimeEnum::lastMonth) && at.date().day() < startDay)
        at = dayStart(at.date().year(), at.date().month() - 1, 1);
    const int y = at.date().year();
    const int m = at.date().month();
    const int d = at.date().day();
    const auto span = [](const QDateTime &start, const QDateTime &lastDayStart) {
        return BillDateRange {start, dayAfter(lastDayStart)};
    };
    switch (value_) {
    case TimeEnum::nearly3:
        return span(dayStart(y, m, d - 3), dayStart(y, m, d));
    case TimeEnum::nearly7:
        return span(dayStart(y, m, d - 7), dayStart(y, m, d));
    case TimeEnum::nearly30:
        return span(dayStart(y, m, d - 30), dayStart(y, m, d));
    case TimeEnum::today:
        return span(dayStart(y, m, d), dayStart(y, m, d));
    case TimeEnum::yesterday:
        return span(dayStart(y, m, d - 1), dayStart(y, m, d - 1));
    case TimeEnum::weekly: {
        // dayOfWeek() counts Monday as 1. On a Wednesday the 1st, the start is day 1 - 3 + 1 = -1,
        // which rolls back to the Monday before.
        const int w = at.date().dayOfWeek();
        return span(dayStart(y, m, d - w + 1), dayStart(y, m, d - w + 7));
    }
    case TimeEnum::month:
        return span(dayStart(y, m, startDay), dayStart(y, m + 1, startDay - 1));
    case TimeEnum::lastMonth:
        return span(dayStart(y, m - 1, startDay), dayStart(y, m, startDay - 1));
    case TimeEnum::quarter: {
        // The quarter's first month: August gives 8 - (7 % 3) = 7, and day 0 of month 10 is then
        // 30 September.
        const int q = m - ((m - 1) % 3);
        return span(dayStart(y, q, 1), dayStart(y, q + 3, 0));
    }
    case TimeEnum::year:
        return span(dayStart(y, 1, 1), dayStart(y, 12, 31));
    case TimeEnum::all:
        break;
    }
    return {};
}
