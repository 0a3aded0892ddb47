/*
 * Unpacks one packed word per lunar year into a flat list of months in date order and answers
 * lookups from it. The first call that needs the list builds it by counting days forward from one
 * known New Year, and later calls share that constant table. A lookup by year and month goes
 * through the index of each year's first month, a lookup by solar day through a binary search on
 * the start dates. Ask coversDay before monthOf, which does not reject a day out of range.
 */
#include "common/lunar_almanac.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// One word per lunar year from 1900, in the form the almanac's tables are
// commonly published in: the low four bits are the leap month (0: none), bit
// 16 - m is set when month m has 30 days, and bit 16 when the leap month has.
// Taken from the npm package solarlunar 3.1.0 (ISC), with the years 1933 and
// 2097 corrected as the almanac has them (checked against lunar-javascript
// 1.7.7, MIT, which computes the months from the new moons).
constexpr std::array<std::uint32_t, 201> kYears {
    0x04bd8, 0x04ae0, 0x0a570, 0x054d5, 0x0d260, 0x0d950, 0x16554, 0x056a0, 0x09ad0, 0x055d2, // 1900
    0x04ae0, 0x0a5b6, 0x0a4d0, 0x0d250, 0x1d255, 0x0b540, 0x0d6a0, 0x0ada2, 0x095b0, 0x14977, // 1910
    0x04970, 0x0a4b0, 0x0b4b5, 0x06a50, 0x06d40, 0x1ab54, 0x02b60, 0x09570, 0x052f2, 0x04970, // 1920
    0x06566, 0x0d4a0, 0x0ea50, 0x16a95, 0x05ad0, 0x02b60, 0x186e3, 0x092e0, 0x1c8d7, 0x0c950, // 1930
    0x0d4a0, 0x1d8a6, 0x0b550, 0x056a0, 0x1a5b4, 0x025d0, 0x092d0, 0x0d2b2, 0x0a950, 0x0b557, // 1940
    0x06ca0, 0x0b550, 0x15355, 0x04da0, 0x0a5b0, 0x14573, 0x052b0, 0x0a9a8, 0x0e950, 0x06aa0, // 1950
    0x0aea6, 0x0ab50, 0x04b60, 0x0aae4, 0x0a570, 0x05260, 0x0f263, 0x0d950, 0x05b57, 0x056a0, // 1960
    0x096d0, 0x04dd5, 0x04ad0, 0x0a4d0, 0x0d4d4, 0x0d250, 0x0d558, 0x0b540, 0x0b6a0, 0x195a6, // 1970
    0x095b0, 0x049b0, 0x0a974, 0x0a4b0, 0x0b27a, 0x06a50, 0x06d40, 0x0af46, 0x0ab60, 0x09570, // 1980
    0x04af5, 0x04970, 0x064b0, 0x074a3, 0x0ea50, 0x06b58, 0x05ac0, 0x0ab60, 0x096d5, 0x092e0, // 1990
    0x0c960, 0x0d954, 0x0d4a0, 0x0da50, 0x07552, 0x056a0, 0x0abb7, 0x025d0, 0x092d0, 0x0cab5, // 2000
    0x0a950, 0x0b4a0, 0x0baa4, 0x0ad50, 0x055d9, 0x04ba0, 0x0a5b0, 0x15176, 0x052b0, 0x0a930, // 2010
    0x07954, 0x06aa0, 0x0ad50, 0x05b52, 0x04b60, 0x0a6e6, 0x0a4e0, 0x0d260, 0x0ea65, 0x0d530, // 2020
    0x05aa0, 0x076a3, 0x096d0, 0x04afb, 0x04ad0, 0x0a4d0, 0x1d0b6, 0x0d250, 0x0d520, 0x0dd45, // 2030
    0x0b5a0, 0x056d0, 0x055b2, 0x049b0, 0x0a577, 0x0a4b0, 0x0aa50, 0x1b255, 0x06d20, 0x0ada0, // 2040
    0x14b63, 0x09370, 0x049f8, 0x04970, 0x064b0, 0x168a6, 0x0ea50, 0x06b20, 0x1a6c4, 0x0aae0, // 2050
    0x092e0, 0x0d2e3, 0x0c960, 0x0d557, 0x0d4a0, 0x0da50, 0x05d55, 0x056a0, 0x0a6d0, 0x055d4, // 2060
    0x052d0, 0x0a9b8, 0x0a950, 0x0b4a0, 0x0b6a6, 0x0ad50, 0x055a0, 0x0aba4, 0x0a5b0, 0x052b0, // 2070
    0x0b273, 0x06930, 0x07337, 0x06aa0, 0x0ad50, 0x14b55, 0x04b60, 0x0a570, 0x054e4, 0x0d160, // 2080
    0x0e968, 0x0d520, 0x0daa0, 0x16aa6, 0x056d0, 0x04ae0, 0x0a9d4, 0x0a2d0, 0x0d150, 0x0f252, // 2090
    0x0d520, // 2100
};

constexpr int kFirstNewYearJulianDay = 2415051; // 31 January 1900

struct Table
{
    // Ordinary and leap months in one run; a leap month comes right after the month whose number
    // it shares.
    QList<LunarAlmanac::Month> months;
    // The index in `months` of each year's first month.
    std::array<int, kYears.size() + 1> firstOfYear {};
};

const Table &table()
{
    // Built once, on first use, even when several threads arrive together. Nothing changes it
    // afterwards, so references to its months stay valid.
    static const Table built = [] {
        Table made;
        // Each start is the sum of all lengths before it, so one wrong length bit in a word would
        // shift every later month by a day.
        qint64 start = kFirstNewYearJulianDay;
        for (std::size_t index = 0; index < kYears.size(); ++index) {
            const std::uint32_t word = kYears[index];
            const int year = LunarAlmanac::kFirstYear + int(index);
            const int leap = int(word & 0xF);
            // 1900 has a leap month, so it fills entries 0 to 12 and 1901 begins at 13.
            made.firstOfYear[index] = int(made.months.size());
            for (int number = 1; number <= 12; ++number) {
                // For 1900, 0x04bd8, the bit 0x8000 is clear and month 1 has 29 days; 0x4000 is
                // set and month 2 has 30. The low digit 8 puts a leap month after month 8, of 29
                // days because bit 16 is clear.
                const int length = (word & (0x10000U >> number)) ? 30 : 29;
                made.months.append({year, number, false, QDate::fromJulianDay(start), length});
                start += length;
                if (number == leap) {
                    const int leapLength = (word & 0x10000U) ? 30 : 29;
                    made.months.append({year, number, true, QDate::fromJulianDay(start), leapLength});
                    start += leapLength;
                }
            }
        }
        // One entry past the last year, so that the months of 2100 also end where the next entry
        // says.
        made.firstOfYear[kYears.size()] = int(made.months.size());
        return made;
    }();
    return built;
}

} // namespace

namespace LunarAlmanac {

bool coversYear(int year)
{
    return year >= kFirstYear && year <= kLastYear;
}

bool coversDay(const QDate &day)
{
    const QList<Month> &all = months();
    // The end is exclusive: the last start plus its length is the first day past the table.
    return day.isValid() && day >= all.constFirst().start
        && day < all.constLast().start.addDays(all.constLast().length);
}

int leapMonth(int year)
{
    // A year outside the table gives 0 too, the same answer as a covered year without a leap
    // month.
    return coversYear(year) ? int(kYears[std::size_t(year - kFirstYear)] & 0xF) : 0;
}

std::optional<Month> month(int year, int month, bool isLeapMonth)
{
    if (!coversYear(year) || month < 1 || month > 12 || (isLeapMonth && leapMonth(year) != month))
        return std::nullopt;
    const Table &all = table();
    // Walks just the 12 or 13 entries of the year. In a leap year two of them share a number, so
    // the flag has to match as well.
    for (int index = all.firstOfYear[std::size_t(year - kFirstYear)];
         index < all.firstOfYear[std::size_t(year - kFirstYear + 1)]; ++index) {
        const Month &found = all.months.at(index);
        if (found.month == month && found.isLeapMonth == isLeapMonth)
            return found;
    }
    return std::nullopt;
}

Month monthOf(const QDate &day)
{
    const QList<Month> &all = months();
    // The last month that starts on or before the day.
    const auto after = std::upper_bound(all.cbegin(), all.cend(), day,
                                        [](const QDate &wanted, const Month &each) { return wanted < each.start; });
    // A day equal to a start belongs to that month, because upper_bound passes over equal starts.
    // A day before the table has no entry to step back to and gets the first month; a day past the
    // end gets the last.
    return after == all.cbegin() ? all.constFirst() : *(after - 1);
}

const QList<Month> &months()
{
    return table().months;
}

} // namespace LunarAlmanac
