/*
 * Checks lunar conversion, naming, festivals, solar terms and date arithmetic against tables of
 * known dates. Several tests build their dates with lunar(), which goes through
 * LunarCalendar::fromLunar, so the LunarExt tests lean on the conversion that the first test pins
 * with plain numbers. A LunarDate is filled in the order year, month, leap flag, day, solar date,
 * and the solar part lets a test measure distances in days.
 */
#include "common/lunar_calendar.h"
#include "common/lunar_labels.h"

#include <gtest/gtest.h>

namespace {

// Uses EXPECT because the ASSERT macros need a function returning void. A date that cannot be
// built is therefore recorded as a failure, and the caller goes on with a default LunarDate.
LunarDate lunar(int year, int month, bool leap, int day)
{
    const std::optional<LunarDate> found = LunarCalendar::fromLunar(year, month, leap, day);
    EXPECT_TRUE(found.has_value()) << year << "-" << month << (leap ? "L-" : "-") << day;
    return found.value_or(LunarDate {});
}

} // namespace

TEST(LunarCalendarTest, SolarDaysMapToLunarDatesAndBack)
{
    // The rows sit on month and year edges: 2023-01-21 is still day 30 of the twelfth month of
    // lunar 2022, and the next day opens lunar 2023. Early in a solar year the lunar year can thus
    // lag one behind.
    const struct
    {
        QDate solar;
        int year;
        int month;
        bool leap;
        int day;
    } cases[] = {
        {QDate(2023, 1, 22), 2023, 1, false, 1}, {QDate(2023, 1, 21), 2022, 12, false, 30},
        {QDate(2023, 3, 22), 2023, 2, true, 1},  {QDate(2023, 4, 20), 2023, 3, false, 1},
        {QDate(2020, 5, 23), 2020, 4, true, 1},  {QDate(2024, 2, 10), 2024, 1, false, 1},
        {QDate(2024, 3, 11), 2024, 2, false, 2}, {QDate(2025, 1, 28), 2024, 12, false, 29},
    };
    for (const auto &c : cases) {
        const LunarDate converted = LunarCalendar::fromSolar(c.solar);
        EXPECT_EQ(converted, (LunarDate {c.year, c.month, c.leap, c.day, c.solar})) << c.solar.toString().toStdString();
        // The leap flag has to travel back too: day 1 of the second month of lunar 2023 is
        // 2023-02-20 without it and 2023-03-22 with it.
        EXPECT_EQ(lunar(c.year, c.month, c.leap, c.day).solar, c.solar);
    }
}

TEST(LunarCalendarTest, LeapMonthsAndMonthLengths)
{
    // 0 marks a year without a leap month; otherwise the number is that of the ordinary month
    // which the leap month repeats.
    const std::pair<int, int> leapMonths[] = {{2017, 6}, {2020, 4}, {2023, 2}, {2024, 0}, {2025, 6}, {2033, 11}};
    for (const auto &[year, leap] : leapMonths)
        EXPECT_EQ(LunarCalendar::leapMonth(year), leap) << year;

    EXPECT_EQ(LunarCalendar::daysInMonth(2023, 2, true), 29);
    EXPECT_EQ(LunarCalendar::daysInMonth(2022, 12), 30);
    EXPECT_EQ(LunarCalendar::daysInMonth(2024, 12), 29);
    EXPECT_EQ(LunarCalendar::daysInMonth(2024, 1), 29);
    EXPECT_FALSE(LunarCalendar::daysInMonth(2024, 2, true).has_value());
    EXPECT_FALSE(LunarCalendar::fromLunar(2024, 2, true, 1).has_value());
    // Day 30 of a 29-day month is refused here, while LunarExt::addMonth and addYear clamp it to
    // 29.
    EXPECT_FALSE(LunarCalendar::fromLunar(2024, 12, false, 30).has_value());

    // Each month's length is the distance to the next month's first day,
    // through the leap month of 2023.
    const std::tuple<int, bool, int, bool> steps[]
        = {{1, false, 2, false}, {2, false, 2, true}, {2, true, 3, false}, {11, false, 12, false}};
    for (const auto &[month, leap, nextMonth, nextLeap] : steps) {
        // In 2023 the ordinary second month runs from 02-20 to 03-22, 30 days, and the leap one
        // from 03-22 to 04-20, 29 days.
        const qint64 distance = lunar(2023, month, leap, 1).solar.daysTo(lunar(2023, nextMonth, nextLeap, 1).solar);
        EXPECT_EQ(LunarCalendar::daysInMonth(2023, month, leap), distance) << month << leap;
    }
}

TEST(LunarCalendarTest, MonthDayAndYearNames)
{
    EXPECT_EQ(LunarCalendar::monthName(1, false), "正");
    EXPECT_EQ(LunarCalendar::monthName(11, false), "冬");
    EXPECT_EQ(LunarCalendar::monthName(12, false), "腊");
    EXPECT_EQ(LunarCalendar::monthName(2, true), "闰二");
    EXPECT_EQ(LunarCalendar::dayName(1), "初一");
    EXPECT_EQ(LunarCalendar::dayName(10), "初十");
    EXPECT_EQ(LunarCalendar::dayName(15), "十五");
    EXPECT_EQ(LunarCalendar::dayName(20), "二十");
    EXPECT_EQ(LunarCalendar::dayName(21), "廿一");
    EXPECT_EQ(LunarCalendar::dayName(30), "三十");
    EXPECT_EQ(LunarCalendar::dayName(0), "");
    EXPECT_EQ(LunarCalendar::dayName(31), "");
    // The sixty-year cycle starts in 1984. 2023 is 39 years on, so the stem is 39 % 10 = 9 (癸) and
    // the branch 39 % 12 = 3 (卯), both counted from zero.
    EXPECT_EQ(LunarCalendar::yearGanZhi(1984), "甲子");
    EXPECT_EQ(LunarCalendar::yearGanZhi(2023), "癸卯");
    EXPECT_EQ(LunarCalendar::yearGanZhi(2024), "甲辰");
}

TEST(LunarCalendarTest, LunarFestivals)
{
    EXPECT_EQ(LunarCalendar::lunarFestivals(LunarCalendar::fromSolar(QDate(2023, 1, 22))), QStringList {"春节"});
    EXPECT_EQ(LunarCalendar::lunarFestivals(LunarCalendar::fromSolar(QDate(2024, 3, 11))), QStringList {"龙头节"});
    EXPECT_EQ(LunarCalendar::lunarFestivals(LunarCalendar::fromSolar(QDate(2024, 9, 17))), QStringList {"中秋节"});
    // New Year's Eve is the last day of the twelfth month, the 29th or the 30th.
    EXPECT_EQ(LunarCalendar::lunarFestivals(LunarCalendar::fromSolar(QDate(2025, 1, 28))), QStringList {"除夕"});
    EXPECT_EQ(LunarCalendar::lunarFestivals(LunarCalendar::fromSolar(QDate(2024, 2, 9))), QStringList {"除夕"});
    // 2024-02-08 is the 29th of a twelfth month with 30 days, so a test for day 29 alone would
    // wrongly name it.
    EXPECT_TRUE(LunarCalendar::lunarFestivals(LunarCalendar::fromSolar(QDate(2024, 2, 8))).isEmpty());
    // The second day of the leap second month is not 龙头节.
    EXPECT_TRUE(LunarCalendar::lunarFestivals(lunar(2023, 2, true, 2)).isEmpty());
    EXPECT_EQ(LunarCalendar::lunarFestivals(lunar(2023, 2, false, 2)), QStringList {"龙头节"});
}

TEST(LunarCalendarTest, SolarFestivalsOnFixedDaysAndWeekdays)
{
    // Weekday observances move with the year: 2024-05-12 is the second Sunday of May. The first
    // Sunday, 2024-05-05, must stay empty, which catches a count that is one week off.
    const std::pair<QDate, QStringList> cases[] = {
        {QDate(2024, 1, 1), {"元旦节"}},
        {QDate(2024, 10, 31), {"万圣节前夜"}},
        {QDate(2024, 5, 12), {"母亲节"}},
        {QDate(2024, 5, 19), {"全国助残日"}},
        {QDate(2024, 6, 16), {"父亲节"}},
        {QDate(2024, 11, 28), {"感恩节"}},
        {QDate(2024, 3, 25), {"全国中小学生安全教育日"}},
        {QDate(2024, 9, 21), {"全民国防教育日"}},
        {QDate(2024, 10, 7), {"世界住房日"}},
        // Fixed days come first when a weekday observance falls on them.
        {QDate(2029, 10, 1), {"国庆节", "世界住房日"}},
        {QDate(2024, 5, 5), {}},
    };
    for (const auto &[date, names] : cases)
        EXPECT_EQ(LunarCalendar::solarFestivals(date), names) << date.toString().toStdString();
}

TEST(LunarCalendarTest, SolarTermsOfAWholeYearAndOthers)
{
    const char *terms2024[][2]
        = {{"01-06", "小寒"}, {"01-20", "大寒"}, {"02-04", "立春"}, {"02-19", "雨水"}, {"03-05", "惊蛰"},
           {"03-20", "春分"}, {"04-04", "清明"}, {"04-19", "谷雨"}, {"05-05", "立夏"}, {"05-20", "小满"},
           {"06-05", "芒种"}, {"06-21", "夏至"}, {"07-06", "小暑"}, {"07-22", "大暑"}, {"08-07", "立秋"},
           {"08-22", "处暑"}, {"09-07", "白露"}, {"09-22", "秋分"}, {"10-08", "寒露"}, {"10-23", "霜降"},
           {"11-07", "立冬"}, {"11-22", "小雪"}, {"12-06", "大雪"}, {"12-21", "冬至"}};
    QMap<QString, QString> found;
    // Walking all 366 days instead of looking up the 24 dates also catches a term reported on an
    // extra day.
    for (QDate day(2024, 1, 1); day.year() == 2024; day = day.addDays(1)) {
        if (const QString term = LunarCalendar::solarTerm(day); !term.isEmpty())
            found.insert(day.toString(QStringLiteral("MM-dd")), term);
    }
    QMap<QString, QString> expected;
    for (const auto &entry : terms2024)
        expected.insert(QString::fromUtf8(entry[0]), QString::fromUtf8(entry[1]));
    EXPECT_EQ(found, expected);

    EXPECT_EQ(LunarCalendar::solarTerm(QDate(2023, 12, 22)), "冬至");
    EXPECT_EQ(LunarCalendar::solarTerm(QDate(2025, 2, 3)), "立春");
    EXPECT_EQ(LunarCalendar::solarTerm(QDate(2022, 2, 4)), "立春");
    EXPECT_EQ(LunarCalendar::solarTerm(QDate(2020, 6, 21)), "夏至");
    // 立春 falls on 02-03 in 2025 but on 02-04 in 2022 and 2024, so a fixed calendar day per term
    // would fail here.
    EXPECT_EQ(LunarCalendar::solarTerm(QDate(2025, 2, 4)), "");
}

TEST(LunarExtTest, AddMonthStepsOverOrdinaryMonthsAndClampsTheDay)
{
    // Steps count ordinary months only: from month 11 of 2023, 14 steps give 11 + 14 = 25, which
    // is month 1 two years later.
    const struct
    {
        LunarDate from;
        int months;
        int day;
        LunarDate expected;
    } cases[] = {
        // The first month of 2024 has 29 days.
        {lunar(2023, 12, false, 30), 1, 30, lunar(2024, 1, false, 29)},
        {lunar(2023, 1, false, 5), 12, 5, lunar(2024, 1, false, 5)},
        // The leap month counts as its ordinary month and is never produced.
        {lunar(2023, 1, false, 10), 1, 10, lunar(2023, 2, false, 10)},
        {lunar(2023, 2, true, 10), 1, 10, lunar(2023, 3, false, 10)},
        {lunar(2023, 2, true, 10), 0, 10, lunar(2023, 2, false, 10)},
        {lunar(2023, 11, false, 3), 14, 3, lunar(2025, 1, false, 3)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LunarExt::addMonth(c.from, c.months, c.day), c.expected) << c.from.solar.toString().toStdString();
}

TEST(LunarExtTest, AddYearTakesTheLeapMonthOnlyWhenAsked)
{
    const LunarDate second = lunar(2020, 2, false, 10);
    // The third argument names the leap month wanted, 0 for none. It takes effect only if the
    // target year has that leap month: 2020 + 3 = 2023, whose leap month is 2.
    EXPECT_EQ(LunarExt::addYear(second, 3, 2, 10), lunar(2023, 2, true, 10));
    EXPECT_EQ(LunarExt::addYear(second, 3, 0, 10), lunar(2023, 2, false, 10));
    // 2023's leap month is the second, so a leap fourth month falls on the ordinary one.
    EXPECT_EQ(LunarExt::addYear(lunar(2020, 4, true, 1), 3, 4, 1), lunar(2023, 4, false, 1));
    EXPECT_EQ(LunarExt::addYear(lunar(2022, 12, false, 30), 2, 0, 30), lunar(2024, 12, false, 29));

    const QDateTime solar = LunarExt::toSolorDate(lunar(2024, 1, false, 1));
    EXPECT_EQ(solar, QDateTime(QDate(2024, 2, 10), QTime(0, 0)));
    // QDateTime equality compares moments, so on a machine running in UTC a UTC value would pass
    // the comparison above; the time spec needs its own check.
    EXPECT_EQ(solar.timeSpec(), Qt::LocalTime);
}
