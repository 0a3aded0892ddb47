/*
 * Checks the built-in table of lunar months against the calendar conversions and against ICU's
 * Chinese calendar. Inside the table the conversions must follow it in both directions, even on
 * the listed days where ICU differs; outside it they must give ICU's answer. ICU is asked
 * directly, so the comparison does not pass through the code under test.
 */
#include "common/lunar_almanac.h"
#include "common/lunar_calendar.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Labels a month in failure messages, such as "1917-03-23 1917-2L" for the leap second month of
// 1917.
std::string text(const LunarAlmanac::Month &month)
{
    return month.start.toString(Qt::ISODate).toStdString() + " " + std::to_string(month.year) + "-"
        + std::to_string(month.month) + (month.isLeapMonth ? "L" : "");
}

// ICU's own answer for a day, read straight from its Chinese calendar.
LunarDate icuLunarOf(const QDate &day)
{
    UErrorCode status = U_ZERO_ERROR;
    // createInstance takes ownership of the time zone, so it gets a clone and not ICU's shared GMT
    // object.
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), icu::Locale("zh_CN@calendar=chinese"), status));
    // The added 12 hours put the time at noon, well away from both day boundaries.
    calendar->setTime(UDate(day.startOfDay(QTimeZone::utc()).toMSecsSinceEpoch() + 43'200'000), status);
    LunarDate lunar;
    // ICU counts these years from an earlier epoch: 4637 - 2637 = 2000. Its months start at 0,
    // hence the + 1 below.
    lunar.year = calendar->get(UCAL_EXTENDED_YEAR, status) - 2637;
    lunar.month = calendar->get(UCAL_MONTH, status) + 1;
    lunar.isLeapMonth = calendar->get(UCAL_IS_LEAP_MONTH, status) != 0;
    lunar.day = calendar->get(UCAL_DATE, status);
    lunar.solar = day;
    // One check at the end is enough, because ICU functions do nothing once the status they are
    // given holds an error.
    EXPECT_TRUE(U_SUCCESS(status));
    return lunar;
}

} // namespace

TEST(LunarAlmanacTest, EveryMonthOfTheTableIsTheProgramsLunarMonth)
{
    const QList<LunarAlmanac::Month> &months = LunarAlmanac::months();
    ASSERT_FALSE(months.isEmpty());
    EXPECT_EQ(months.constFirst().start, QDate(1900, 1, 31));
    // Start plus length is the first day after a month, so the table's last day is 28 January
    // 2101.
    EXPECT_EQ(months.constLast().start.addDays(months.constLast().length), QDate(2101, 1, 29));
    for (qsizetype index = 0; index < months.size(); ++index) {
        const LunarAlmanac::Month &month = months.at(index);
        const std::string where = text(month);
        ASSERT_TRUE(month.length == 29 || month.length == 30) << where;
        // Each month must begin where the previous one ends, which rules out gaps and overlaps.
        if (index > 0)
            ASSERT_EQ(months.at(index - 1).start.addDays(months.at(index - 1).length), month.start) << where;
        EXPECT_EQ(LunarCalendar::fromSolar(month.start),
                  (LunarDate {month.year, month.month, month.isLeapMonth, 1, month.start}))
            << where;
        // The last day lies length - 1 days after the start, and its day number must equal the
        // length.
        const LunarDate last = LunarCalendar::fromSolar(month.start.addDays(month.length - 1));
        EXPECT_EQ(last.day, month.length) << where;
        EXPECT_EQ(last.month, month.month) << where;
        const std::optional<LunarDate> first = LunarCalendar::fromLunar(month.year, month.month, month.isLeapMonth, 1);
        ASSERT_TRUE(first.has_value()) << where;
        EXPECT_EQ(first->solar, month.start) << where;
        EXPECT_EQ(LunarCalendar::daysInMonth(month.year, month.month, month.isLeapMonth), month.length) << where;
        // One day too many is refused and does not roll over into the next month: day 30 of a
        // 29-day month has no date.
        EXPECT_FALSE(LunarCalendar::fromLunar(month.year, month.month, month.isLeapMonth, month.length + 1)) << where;
        if (month.isLeapMonth)
            EXPECT_EQ(LunarCalendar::leapMonth(month.year), month.month) << where;
    }
}

TEST(LunarAlmanacTest, TheAlmanacsDatesWhereIcuDisagrees)
{
    // The published almanac against ICU 72: three leap months and eight
    // month starts. Any other disagreement would be a fault in the table.
    const struct
    {
        QDate solar;
        int year;
        int month;
        bool leap;
    } almanac[] = {
        {QDate(1917, 3, 23), 1917, 2, true},   {QDate(1917, 4, 21), 1917, 3, false},
        {QDate(1922, 6, 25), 1922, 5, true},   {QDate(1922, 7, 24), 1922, 6, false},
        {QDate(1954, 2, 3), 1954, 1, false},   {QDate(1955, 2, 22), 1955, 2, false},
        {QDate(1987, 7, 26), 1987, 6, true},   {QDate(1987, 8, 24), 1987, 7, false},
        {QDate(1999, 1, 17), 1998, 12, false}, {QDate(2012, 8, 17), 2012, 7, false},
        {QDate(2018, 11, 8), 2018, 10, false}, {QDate(2027, 2, 6), 2027, 1, false},
        {QDate(2030, 2, 3), 2030, 1, false},   {QDate(2070, 3, 12), 2070, 2, false},
    };
    QSet<QDate> disagreeing;
    for (const auto &day : almanac) {
        EXPECT_EQ(LunarCalendar::fromSolar(day.solar), (LunarDate {day.year, day.month, day.leap, 1, day.solar}))
            << day.solar.toString(Qt::ISODate).toStdString();
        disagreeing.insert(day.solar);
    }
    EXPECT_EQ(LunarCalendar::leapMonth(1917), 2);
    EXPECT_EQ(LunarCalendar::leapMonth(1922), 5);
    EXPECT_EQ(LunarCalendar::leapMonth(1987), 6);
    for (const LunarAlmanac::Month &month : LunarAlmanac::months()) {
        const LunarDate icu = icuLunarOf(month.start);
        const bool agrees = icu == LunarDate {month.year, month.month, month.isLeapMonth, 1, month.start};
        // This works both ways: an unlisted month must match ICU, and a listed one must not, so an
        // ICU that changes its answer for a listed day fails here too.
        EXPECT_EQ(agrees, !disagreeing.contains(month.start)) << text(month);
    }
}

TEST(LunarAlmanacTest, DaysBeyondTheTableFollowIcu)
{
    // The two middle dates are the days directly before and after the table, where an error of one
    // day in its bounds would show.
    for (const QDate day : {QDate(1899, 6, 1), QDate(1900, 1, 30), QDate(2101, 1, 29), QDate(2150, 9, 9)}) {
        EXPECT_FALSE(LunarAlmanac::coversDay(day));
        EXPECT_EQ(LunarCalendar::fromSolar(day), icuLunarOf(day)) << day.toString(Qt::ISODate).toStdString();
    }
    // Lunar 1900 begins on the next day, 31 January, so this day still belongs to 1899.
    EXPECT_EQ(LunarCalendar::fromSolar(QDate(1900, 1, 30)).year, 1899);
}
