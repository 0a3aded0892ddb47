/*
 * Converts between solar and lunar dates, and steps lunar dates by months and years. Each
 * conversion asks the almanac's table first and turns to ICU when the table does not reach the
 * date or year. The ICU path works on one mutable calendar per thread: a function positions it and
 * then reads from it, so no other use may come between those two steps. The stepping functions are
 * built on these conversions and shorten the day to fit the target month.
 */
#include "common/lunar_calendar.h"

#include "common/date_time_utils.h"
#include "common/lunar_almanac.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <QHash>
#include <QTimeZone>

#include <memory>

namespace {

// ICU counts Chinese years from 2637 BCE; the year beginning in Gregorian
// year Y has extended year Y + 2637.
constexpr int kExtendedYearOffset = 2637;
constexpr qint64 kMSecsPerDay = 86'400'000;

// Each thread keeps its own calendar: ICU calendars are not thread-safe, and
// building one per call is slow.
icu::Calendar &chineseCalendar()
{
    thread_local std::unique_ptr<icu::Calendar> calendar = [] {
        UErrorCode status = U_ZERO_ERROR;
        // ICU reckons the lunar calendar in China's time itself; the calendar's
        // own zone only maps instants to days, so UTC keeps that mapping plain.
        std::unique_ptr<icu::Calendar> created(icu::Calendar::createInstance(
            icu::TimeZone::getGMT()->clone(), icu::Locale("zh_CN@calendar=chinese"), status));
        // qFatal ends the process, so callers get a reference and need no null check.
        if (U_FAILURE(status) || !created)
            qFatal("ICU Chinese calendar unavailable: %s", u_errorName(status));
        return created;
    }();
    return *calendar;
}

UDate utcNoonOf(const QDate &date)
{
    // Noon keeps the instant twelve hours away from either edge of the day.
    return static_cast<UDate>(date.startOfDay(QTimeZone::utc()).toMSecsSinceEpoch() + kMSecsPerDay / 2);
}

QDate dateOfUtc(UDate instant)
{
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(instant), QTimeZone::utc()).date();
}

LunarDate readFields(icu::Calendar &calendar)
{
    // ICU calls do nothing once the status holds a failure, so the one check at the end covers
    // them all.
    UErrorCode status = U_ZERO_ERROR;
    LunarDate lunar;
    // Extended year 4660 gives 2023. ICU counts months from 0, hence the 1 added to the month.
    lunar.year = calendar.get(UCAL_EXTENDED_YEAR, status) - kExtendedYearOffset;
    lunar.month = calendar.get(UCAL_MONTH, status) + 1;
    lunar.isLeapMonth = calendar.get(UCAL_IS_LEAP_MONTH, status) != 0;
    lunar.day = calendar.get(UCAL_DATE, status);
    lunar.solar = dateOfUtc(calendar.getTime(status));
    return U_SUCCESS(status) ? lunar : LunarDate {};
}

// Positions the calendar on those components; false when ICU had to move
// them (the day does not exist and lenient ICU rolled it elsewhere).
bool setLunar(icu::Calendar &calendar, int year, int month, bool isLeapMonth, int day)
{
    if (month < 1 || month > 12 || day < 1 || day > 30)
        return false;
    // Fields left by an earlier use would otherwise compete with the ones set here.
    calendar.clear();
    calendar.set(UCAL_EXTENDED_YEAR, year + kExtendedYearOffset);
    calendar.set(UCAL_MONTH, month - 1);
    calendar.set(UCAL_IS_LEAP_MONTH, isLeapMonth ? 1 : 0);
    calendar.set(UCAL_DATE, day);
    calendar.set(UCAL_HOUR_OF_DAY, 12);
    UErrorCode status = U_ZERO_ERROR;
    calendar.getTime(status);
    if (U_FAILURE(status))
        return false;
    // Reading back is the test: day 30 of a 29-day month comes back as day 1 of the following
    // month, and the comparison fails.
    const LunarDate found = readFields(calendar);
    return found.year == year && found.month == month && found.isLeapMonth == isLeapMonth && found.day == day;
}

} // namespace

namespace LunarCalendar {

LunarDate fromSolar(const QDate &date)
{
    if (!date.isValid())
        return {};
    if (LunarAlmanac::coversDay(date)) {
        const LunarAlmanac::Month month = LunarAlmanac::monthOf(date);
        // The start itself is day 1, so zero days after it still counts as 1.
        return {month.year, month.month, month.isLeapMonth, int(month.start.daysTo(date)) + 1, date};
    }
    icu::Calendar &calendar = chineseCalendar();
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(utcNoonOf(date), status);
    LunarDate lunar = readFields(calendar);
    lunar.solar = date;
    return lunar;
}

std::optional<LunarDate> fromLunar(int year, int month, bool isLeapMonth, int day)
{
    if (LunarAlmanac::coversYear(year)) {
        const std::optional<LunarAlmanac::Month> found = LunarAlmanac::month(year, month, isLeapMonth);
        if (!found || day < 1 || day > found->length)
            return std::nullopt;
        // Day 10 of month 1 in 2023 lies nine days after 22 January, on 31 January.
        return LunarDate {year, month, isLeapMonth, day, found->start.addDays(day - 1)};
    }
    icu::Calendar &calendar = chineseCalendar();
    if (!setLunar(calendar, year, month, isLeapMonth, day))
        return std::nullopt;
    // setLunar left the calendar on the wanted day, so its fields and solar day can be read
    // directly.
    return readFields(calendar);
}

int leapMonth(int year)
{
    if (LunarAlmanac::coversYear(year))
        return LunarAlmanac::leapMonth(year);
    // A year without a leap month is stored as 0 as well, since finding that out takes all twelve
    // probes below. One cache per thread needs no lock.
    thread_local QHash<int, int> knownLeapMonths;
    if (const auto known = knownLeapMonths.constFind(year); known != knownLeapMonths.cend())
        return *known;
    icu::Calendar &calendar = chineseCalendar();
    int leap = 0;
    for (int month = 1; month <= 12 && leap == 0; ++month) {
        if (setLunar(calendar, year, month, true, 1))
            leap = month;
    }
    knownLeapMonths.insert(year, leap);
    return leap;
}

std::optional<int> daysInMonth(int year, int month, bool isLeapMonth)
{
    if (LunarAlmanac::coversYear(year)) {
        const std::optional<LunarAlmanac::Month> found = LunarAlmanac::month(year, month, isLeapMonth);
        return found ? std::optional<int>(found->length) : std::nullopt;
    }
    icu::Calendar &calendar = chineseCalendar();
    // Day 1 exists in every month, so this tests the month alone. It also leaves the calendar in
    // that month, which getActualMaximum then measures.
    if (!setLunar(calendar, year, month, isLeapMonth, 1))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const int days = calendar.getActualMaximum(UCAL_DATE, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return days;
}

} // namespace LunarCalendar

namespace LunarExt {

namespace {

LunarDate lunarDateOrBare(int year, int month, bool isLeapMonth, int day)
{
    if (auto found = LunarCalendar::fromLunar(year, month, isLeapMonth, day))
        return *found;
    // The components are kept but the solar day is invalid, so callers have to check solar before
    // they use it.
    return LunarDate {year, month, isLeapMonth, day, QDate()};
}

} // namespace

QDateTime toSolorDate(const LunarDate &lunar)
{
    return roundDate(lunar.solar);
}

LunarDate addYear(const LunarDate &lunar, int n, int leapMonthNumber, int day)
{
    const int year = lunar.year + n;
    const int month = lunar.month;
    // leapMonth gives 0 for a year without one, and month > 0 keeps a month 0 from matching that.
    // From month 2 of 2022, one year on with leapMonthNumber 2 and day 30 lands in leap month 2 of
    // 2023, which has 29 days, so the day becomes 29.
    const bool inLeapMonth = LunarCalendar::leapMonth(year) == month && leapMonthNumber == month && month > 0;
    const int length = LunarCalendar::daysInMonth(year, month, inLeapMonth).value_or(29);
    return lunarDateOrBare(year, month, inLeapMonth, std::min(day, length));
}

LunarDate addMonth(const LunarDate &lunar, int n, int day)
{
    // Steps count months from 0 at the start of L's year: month 11 with n = 3 gives 13, which is
    // one year on and month 2.
    const int steps = n + lunar.month - 1;
    // Floor division keeps a negative step well defined.
    const int yearSteps = steps >= 0 ? steps / 12 : -((-steps + 11) / 12);
    const int year = lunar.year + yearSteps;
    const int month = steps - yearSteps * 12 + 1;
    const int length = LunarCalendar::daysInMonth(year, month, false).value_or(29);
    return lunarDateOrBare(year, month, false, std::min(day, length));
}

} // namespace LunarExt
