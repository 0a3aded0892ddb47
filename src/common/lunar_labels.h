#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

struct LunarDate;

// The names the lunar calendar shows: months, days, years, festivals and
// solar terms. ICU gives the calendar but none of these Chinese labels, so
// they come from the tables here.
namespace LunarCalendar {

// "正", "二" ... "冬", "腊"; a leap month gets "闰" in front ("闰二").
QString monthName(int month, bool isLeapMonth);
// "初一" ... "三十" for days 1 to 30; empty outside.
QString dayName(int day);
// The stem-branch name of the year ("癸卯" for 2023).
QString yearGanZhi(int year);

// Festivals of the lunar calendar on that day ("春节", "龙头节", "除夕"...).
QStringList lunarFestivals(const LunarDate &date);
// Festivals and observances of the Gregorian calendar on that day, fixed
// dates first, then those on the n-th weekday of a month.
QStringList solarFestivals(const QDate &date);
// The solar term that begins on that day (China Standard Time), empty when none.
QString solarTerm(const QDate &date);

} // namespace LunarCalendar
