#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// A day of the Chinese lunar calendar. The year is numbered like the Gregorian
// year in which it begins (the year starting 22 January 2023 is 2023); a leap
// month carries the number of the month it follows.
struct LunarDate
{
    int year = 0;
    int month = 1;
    bool isLeapMonth = false;
    int day = 1;
    QDate solar;

    bool operator==(const LunarDate &) const = default;
};

// The lunar calendar facility: the almanac's table from 1900 to 2100, ICU's
// Chinese calendar beyond it.
namespace LunarCalendar {

// An invalid date gives an empty LunarDate (year 0, invalid solar date).
LunarDate fromSolar(const QDate &date);
// The lunar date of those components, or none when that day does not exist
// (a leap month the year lacks, day 30 of a 29-day month).
std::optional<LunarDate> fromLunar(int year, int month, bool isLeapMonth, int day);
// The number of the year's leap month, 0 when it has none.
int leapMonth(int year);
// 29 or 30, or none when the year has no such month.
std::optional<int> daysInMonth(int year, int month, bool isLeapMonth = false);

} // namespace LunarCalendar

// Stepping lunar dates by months and years, as periodic records repeat.
namespace LunarExt {

// The Gregorian day of L at local midnight.
QDateTime toSolorDate(const LunarDate &lunar);
// n years on, in the month of L's number: that year's leap month when it is
// the leap month and its number is leapMonthNumber, else the ordinary month;
// the day is min(day, month length), 29 when the month cannot be found.
LunarDate addYear(const LunarDate &lunar, int n, int leapMonthNumber, int day);
// n (>= 0) ordinary months on from L's month number (leap months are neither
// counted nor produced); the day is min(day, month length).
LunarDate addMonth(const LunarDate &lunar, int n, int day);

} // namespace LunarExt
