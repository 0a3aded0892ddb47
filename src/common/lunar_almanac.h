#pragma once

#include <QDate>
#include <QList>

#include <optional>

// The almanac's lunar months from the New Year of 1900 (31 January 1900) to
// the end of the lunar year 2100 (28 January 2101): where each month starts,
// how long it is and which month of each year is doubled. ICU's Chinese
// calendar computes the new moons itself and disagrees with the published
// almanac on a few month starts in this range (a new moon near midnight); the
// lunar calendar answers from this table wherever it reaches.
namespace LunarAlmanac {

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2100;

struct Month
{
    int year = 0;
    int month = 1;
    bool isLeapMonth = false;
    QDate start;
    int length = 29;
};

// Whether the table holds the lunar year, and the solar day.
bool coversYear(int year);
bool coversDay(const QDate &day);
// The number of the year's leap month, 0 when it has none; the year must be covered.
int leapMonth(int year);
// The month, or none when the (covered) year has no such month.
std::optional<Month> month(int year, int month, bool isLeapMonth);
// The month that holds the (covered) solar day.
Month monthOf(const QDate &day);
// Every month of the table, in order.
const QList<Month> &months();

} // namespace LunarAlmanac
