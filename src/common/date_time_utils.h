#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// Calendar arithmetic shared by the whole application. A date-time is either
// local time or UTC (its "UTC flag" is `timeSpec() == Qt::UTC`); new values
// are built from calendar components and normalised the usual way: month 13
// is January of the next year, day 0 the last day of the month before, day 32
// of a 31-day month the 1st of the next. Days are always calendar days, never
// 24-hour steps, so daylight-saving changes do not shift results.
class DateTimeUtils
{
public:
    // t with day + n; time of day and UTC flag kept.
    static QDateTime addDays(const QDateTime &t, int n);
    // t moved by n calendar months; a day the target month lacks becomes its
    // last day (31 January + 1 month is 28 or 29 February).
    static QDateTime addMonths(const QDateTime &t, int n);
    // t moved by n years; 29 February becomes 28 February when needed.
    static QDateTime addYears(const QDateTime &t, int n);
    // t with the given components replaced, normalised; time of day and UTC flag kept.
    static QDateTime copyWith(const QDateTime &t, std::optional<int> year = std::nullopt,
                              std::optional<int> month = std::nullopt, std::optional<int> day = std::nullopt);
    // Midnight of t's day, same UTC flag.
    static QDateTime startOfDay(const QDateTime &t);
    // Midnight of the 1st of January, April, July or October holding t.
    static QDateTime startOfCalendarQuarter(const QDateTime &t);
    // Whole calendar days between the days of a and b; never negative.
    static int getDaysDifference(const QDateTime &a, const QDateTime &b);
    // Days of the month; the month is normalised (month 13 is January of year + 1).
    static int getDaysInMonth(int year, int month);
    // The current local time, through the replaceable clock.
    static QDateTime now();

private:
    static QDateTime date(bool isUtc, int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                          int millisecond = 0);
};

// A period with both ends inclusive.
struct DateRange
{
    QDateTime start;
    QDateTime end;

    bool operator==(const DateRange &) const = default;
};

// What the date texts need from the application: the user's language (an ICU
// locale name such as "zh_CN", "en", "ko") and the translation of a Chinese
// source text (empty: the source text itself).
struct DateTextContext
{
    QString languageCode = QStringLiteral("zh_CN");
    std::function<QString(const QString &)> translate;

    QString tr(const QString &source) const { return translate ? translate(source) : source; }
};

// The application installs a provider once the profile is loaded; until then
// the default context (Chinese, untranslated) is used.
void setDateTextContextProvider(std::function<DateTextContext()> provider);
DateTextContext currentDateTextContext();

// Same-day tests compare each value's own calendar fields; an invalid value
// counts as absent and gives false.
bool isToday(const QDateTime &t);
// t falls on the calendar day before today.
bool isYesterday(const QDateTime &t);
// Local midnight of t's year, month and day.
QDateTime roundDate(const QDateTime &t);
// Local midnight of a day; where daylight saving skips midnight itself, the
// first valid time of that day.
QDateTime roundDate(const QDate &day);
// Local 23:59:59.999 of t's year, month and day.
QDateTime endOfDay(const QDateTime &t);
bool isSameMonth(const QDateTime &a, const QDateTime &b);
bool isLastDayOfMonth(const QDateTime &t);
// Local midnight of the Monday of t's week (weeks run Monday to Sunday).
QDateTime mondayOfDate(const QDateTime &t);
// Calendar months covered by a and b, both ends counted (same month gives 1).
int calculateMonthDifference(const QDateTime &a, const QDateTime &b);

// Periods that start on a day of the month (a credit account's statement day):
// d = code mod 100 is the starting day, 32 the month's last day; a code above
// 100 starts the period on the day after day d.
QDateTime monthStartOfDate(const QDateTime &t, int startDayCode);
DateRange monthRangeOfDate(const QDateTime &t, int startDayCode);

// The list label of a date: "今天 3月5日", "昨天 Mar 4", "Mar 1" or "Mar 5, 2023",
// with " HH:mm" when showHours is set and the time is not midnight.
QString formatDate(const QDateTime &t, bool showHours = false);
QString formatDate(const QDateTime &t, bool showHours, const DateTextContext &context);

// The lunar label of t's calendar day for a calendar cell, translated.
QString lunarDescription(const QDateTime &t, bool festival = true);
QString lunarDescription(const QDateTime &t, bool festival, const DateTextContext &context);

// A date in a locale's form for an ICU date skeleton ("MMMd", "yMMMd",
// "yMMMdEEE"...), through ICU's pattern generator.
QString formatDateSkeleton(const QDate &date, const QString &skeleton, const QString &languageCode);

// A date and time of day in a locale's form for an ICU skeleton ("Hm",
// "yMMMEd"...): t's own calendar and clock fields, whatever its zone.
QString formatDateTimeSkeleton(const QDateTime &t, const QString &skeleton, const QString &languageCode);

namespace DateExt {
// "2024.03.05"
QString dot(const QDateTime &t);
// "2024年03月05日"
QString zh(const QDateTime &t);
} // namespace DateExt

namespace CalendarFormatExt {
// The label of the calendar view's display format by its index: 0 whole
// month, 1 two weeks, 2 one week; empty for any other index.
QString title(int formatIndex, const DateTextContext &context = currentDateTextContext());
} // namespace CalendarFormatExt
