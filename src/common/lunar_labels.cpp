#include "common/lunar_labels.h"

#include "common/lunar_calendar.h"

#include <QDateTime>
#include <QTimeZone>

#include <array>
#include <cmath>

namespace {

const std::array<const char16_t *, 12> kMonthNames
    = {u"正", u"二", u"三", u"四", u"五", u"六", u"七", u"八", u"九", u"十", u"冬", u"腊"};

const std::array<const char16_t *, 31> kDayNames
    = {u"",     u"初一", u"初二", u"初三", u"初四", u"初五", u"初六", u"初七", u"初八", u"初九", u"初十",
       u"十一", u"十二", u"十三", u"十四", u"十五", u"十六", u"十七", u"十八", u"十九", u"二十", u"廿一",
       u"廿二", u"廿三", u"廿四", u"廿五", u"廿六", u"廿七", u"廿八", u"廿九", u"三十"};

const std::array<const char16_t *, 10> kStems = {u"甲", u"乙", u"丙", u"丁", u"戊", u"己", u"庚", u"辛", u"壬", u"癸"};
const std::array<const char16_t *, 12> kBranches
    = {u"子", u"丑", u"寅", u"卯", u"辰", u"巳", u"午", u"未", u"申", u"酉", u"戌", u"亥"};

struct DayFestival
{
    int month;
    int day;
    const char16_t *name;
};

const std::array<DayFestival, 8> kLunarFestivals = {{
    {1, 1, u"春节"},
    {1, 15, u"元宵节"},
    {2, 2, u"龙头节"},
    {5, 5, u"端午节"},
    {7, 7, u"七夕节"},
    {8, 15, u"中秋节"},
    {9, 9, u"重阳节"},
    {12, 8, u"腊八节"},
}};

const std::array<DayFestival, 17> kSolarFestivals = {{
    {1, 1, u"元旦节"},
    {2, 14, u"情人节"},
    {3, 8, u"妇女节"},
    {3, 12, u"植树节"},
    {3, 15, u"消费者权益日"},
    {4, 1, u"愚人节"},
    {5, 1, u"劳动节"},
    {5, 4, u"青年节"},
    {6, 1, u"儿童节"},
    {7, 1, u"建党节"},
    {8, 1, u"建军节"},
    {9, 10, u"教师节"},
    {10, 1, u"国庆节"},
    {10, 31, u"万圣节前夜"},
    {11, 1, u"万圣节"},
    {12, 24, u"平安夜"},
    {12, 25, u"圣诞节"},
}};

// Observances on the n-th weekday of a month; n = 0 means the last one.
struct WeekdayFestival
{
    int month;
    int nth;
    int weekday; // Monday 1 ... Sunday 7
    const char16_t *name;
};

const std::array<WeekdayFestival, 7> kWeekdayFestivals = {{
    {3, 0, 1, u"全国中小学生安全教育日"},
    {5, 2, 7, u"母亲节"},
    {5, 3, 7, u"全国助残日"},
    {6, 3, 7, u"父亲节"},
    {9, 3, 6, u"全民国防教育日"},
    {10, 1, 1, u"世界住房日"},
    {11, 4, 4, u"感恩节"},
}};

// From 小寒 at 285° of solar longitude, one term every 15°.
const std::array<const char16_t *, 24> kSolarTerms
    = {u"小寒", u"大寒", u"立春", u"雨水", u"惊蛰", u"春分", u"清明", u"谷雨", u"立夏", u"小满", u"芒种", u"夏至",
       u"小暑", u"大暑", u"立秋", u"处暑", u"白露", u"秋分", u"寒露", u"霜降", u"立冬", u"小雪", u"大雪", u"冬至"};

QString fromTable(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Terrestrial time minus universal time in seconds (polynomial fits of the
// observed values); it moves the terms by about a minute.
double deltaTSeconds(double year)
{
    if (year < 1900) {
        const double u = (year - 1820) / 100;
        return -20 + 32 * u * u;
    }
    if (year < 1920) {
        const double t = year - 1900;
        return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t - 0.000197 * t * t * t * t;
    }
    if (year < 1941) {
        const double t = year - 1920;
        return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
    }
    if (year < 1961) {
        const double t = year - 1950;
        return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
    }
    if (year < 1986) {
        const double t = year - 1975;
        return 45.45 + 1.067 * t - t * t / 260 - t * t * t / 718;
    }
    if (year < 2005) {
        const double t = year - 2000;
        return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t + 0.000651814 * t * t * t * t
            + 0.00002373599 * t * t * t * t * t;
    }
    if (year < 2050) {
        const double t = year - 2000;
        return 62.92 + 0.32217 * t + 0.005589 * t * t;
    }
    const double u = (year - 1820) / 100;
    return -20 + 32 * u * u - (year < 2150 ? 0.5628 * (2150 - year) : 0);
}

double normalizedDegrees(double degrees)
{
    const double reduced = std::fmod(degrees, 360.0);
    return reduced < 0 ? reduced + 360.0 : reduced;
}

// The Sun's apparent ecliptic longitude in degrees at an instant (ms since the
// epoch, UTC), by the classical series for the Sun's equation of centre with
// nutation and aberration; good to about 0.01°, a quarter of an hour of motion.
double apparentSolarLongitude(qint64 msecsSinceEpoch)
{
    constexpr double kDegree = M_PI / 180.0;
    const double julianDayUt = msecsSinceEpoch / 86'400'000.0 + 2440587.5;
    const double year = 2000.0 + (julianDayUt - 2451545.0) / 365.25;
    const double julianDay = julianDayUt + deltaTSeconds(year) / 86400.0;
    const double t = (julianDay - 2451545.0) / 36525.0;
    const double meanLongitude = 280.46646 + 36000.76983 * t + 0.0003032 * t * t;
    const double meanAnomaly = (357.52911 + 35999.05029 * t - 0.0001537 * t * t) * kDegree;
    const double centre = (1.914602 - 0.004817 * t - 0.000014 * t * t) * std::sin(meanAnomaly)
        + (0.019993 - 0.000101 * t) * std::sin(2 * meanAnomaly) + 0.000289 * std::sin(3 * meanAnomaly);
    const double node = (125.04 - 1934.136 * t) * kDegree;
    return normalizedDegrees(meanLongitude + centre - 0.00569 - 0.00478 * std::sin(node));
}

// Which 15° sector of solar longitude, counted from 285° (小寒).
int termSector(qint64 msecsSinceEpoch)
{
    return static_cast<int>(normalizedDegrees(apparentSolarLongitude(msecsSinceEpoch) - 285.0) / 15.0);
}

int dayOfNthWeekday(const QDate &date, int nth, int weekday)
{
    if (nth > 0) {
        const QDate first(date.year(), date.month(), 1);
        const int offset = (weekday - first.dayOfWeek() + 7) % 7;
        return 1 + offset + (nth - 1) * 7;
    }
    const QDate last(date.year(), date.month(), date.daysInMonth());
    return last.day() - (last.dayOfWeek() - weekday + 7) % 7;
}

} // namespace

namespace LunarCalendar {

QString monthName(int month, bool isLeapMonth)
{
    if (month < 1 || month > 12)
        return {};
    return (isLeapMonth ? QStringLiteral("闰") : QString()) + fromTable(kMonthNames[month - 1]);
}

QString dayName(int day)
{
    if (day < 1 || day > 30)
        return {};
    return fromTable(kDayNames[day]);
}

QString yearGanZhi(int year)
{
    // 4 CE began a sixty-year cycle (甲子).
    const int cycle = ((year - 4) % 60 + 60) % 60;
    return fromTable(kStems[cycle % 10]) + fromTable(kBranches[cycle % 12]);
}

QStringList lunarFestivals(const LunarDate &date)
{
    QStringList names;
    // A leap month repeats the number of its month but not its festivals.
    if (date.isLeapMonth)
        return names;
    for (const DayFestival &festival : kLunarFestivals) {
        if (festival.month == date.month && festival.day == date.day)
            names.append(fromTable(festival.name));
    }
    if (date.month == 12 && date.day == daysInMonth(date.year, 12, false).value_or(30))
        names.append(QStringLiteral("除夕"));
    return names;
}

QStringList solarFestivals(const QDate &date)
{
    QStringList names;
    if (!date.isValid())
        return names;
    for (const DayFestival &festival : kSolarFestivals) {
        if (festival.month == date.month() && festival.day == date.day())
            names.append(fromTable(festival.name));
    }
    for (const WeekdayFestival &festival : kWeekdayFestivals) {
        if (festival.month == date.month() && dayOfNthWeekday(date, festival.nth, festival.weekday) == date.day())
            names.append(fromTable(festival.name));
    }
    return names;
}

QString solarTerm(const QDate &date)
{
    if (!date.isValid())
        return {};
    // The day as it runs in China Standard Time, where the terms are dated.
    const QTimeZone chinaTime(8 * 3600);
    const qint64 dayStart = date.startOfDay(chinaTime).toMSecsSinceEpoch();
    const qint64 nextDayStart = date.addDays(1).startOfDay(chinaTime).toMSecsSinceEpoch();
    const int sectorAtStart = termSector(dayStart);
    const int sectorAtEnd = termSector(nextDayStart);
    // The Sun moves about 1° a day, so at most one 15° boundary falls in a day.
    if (sectorAtStart == sectorAtEnd)
        return {};
    return fromTable(kSolarTerms[sectorAtEnd]);
}

} // namespace LunarCalendar
