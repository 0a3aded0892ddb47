/*
 * Checks which local time range a TimeParam gives for each TimeEnum value, and which texts, labels
 * and budget numbers belong to it. Both tests walk a table of rows. The range test runs in the
 * Berlin time zone and supplies the current time either as an argument or through a clock pinned
 * for that one call, since the two ways can give different months.
 */
#include "core/beans/home/param/time_param.h"

#include "common/clock.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace {

// Noon is the default hour, so a clock change of one hour cannot move the date to a neighbouring
// day. The result is local time, so the zone must be set before this is called.
QDateTime at(const char *date, int hour = 12)
{
    return QDateTime(QDate::fromString(QString::fromLatin1(date), Qt::ISODate), QTime(hour, 0));
}

// A missing bound becomes the text none, so a comparison fails readably instead of dereferencing
// an empty optional.
QString shown(const std::optional<QDateTime> &time)
{
    return time ? time->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) : QStringLiteral("none");
}

} // namespace

// Every range runs from local midnight up to (not including) the midnight
// after its last calendar day, also where the clocks change within it
// (31 March and 27 October 2024 in Berlin).
TEST(TimeParamTest, DateRangeOfEveryValueAcrossDaylightSaving)
{
    const ScopedTimeZone berlin("Europe/Berlin");
    // The end column holds the last day included, not the bound itself. The nearly values count
    // back from the current day and include it, so nearly3 on 31 March starts on 28 March. Weeks
    // start on Monday: 17 March, a Sunday, still belongs to the week of 11 March.
    const struct
    {
        TimeEnum value;
        const char *now;
        // This moves month and lastMonth, while quarter and year keep calendar bounds with day 10
        // or 15. For lastMonth on 10 April with day 15, the running month began on 15 March, so
        // the one before starts on 15 February.
        int startDay;
        // The clock says `now` instead of passing it.
        bool fromClock;
        const char *start;
        const char *end;
    } cases[] = {
        {TimeEnum::nearly3, "2024-03-31", 1, false, "2024-03-28", "2024-03-31"},
        {TimeEnum::nearly7, "2024-04-02", 1, false, "2024-03-26", "2024-04-02"},
        {TimeEnum::nearly7, "2024-03-15", 1, true, "2024-03-08", "2024-03-15"},
        {TimeEnum::nearly30, "2024-10-28", 1, false, "2024-09-28", "2024-10-28"},
        {TimeEnum::today, "2024-03-31", 1, false, "2024-03-31", "2024-03-31"},
        {TimeEnum::today, "2024-10-27", 1, true, "2024-10-27", "2024-10-27"},
        {TimeEnum::yesterday, "2024-04-01", 1, false, "2024-03-31", "2024-03-31"},
        {TimeEnum::yesterday, "2024-03-01", 1, false, "2024-02-29", "2024-02-29"},
        {TimeEnum::weekly, "2024-03-31", 1, false, "2024-03-25", "2024-03-31"},
        {TimeEnum::weekly, "2024-10-27", 1, false, "2024-10-21", "2024-10-27"},
        {TimeEnum::weekly, "2024-03-17", 1, false, "2024-03-11", "2024-03-17"},
        {TimeEnum::weekly, "2024-03-11", 1, false, "2024-03-11", "2024-03-17"},
        {TimeEnum::month, "2024-03-15", 1, true, "2024-03-01", "2024-03-31"},
        {TimeEnum::month, "2024-10-27", 1, false, "2024-10-01", "2024-10-31"},
        {TimeEnum::month, "2024-03-05", 10, true, "2024-02-10", "2024-03-09"},
        {TimeEnum::month, "2024-03-15", 10, true, "2024-03-10", "2024-04-09"},
        // A given instant is taken as it is.
        {TimeEnum::month, "2024-03-05", 10, false, "2024-03-10", "2024-04-09"},
        {TimeEnum::month, "2024-10-28", 28, true, "2024-10-28", "2024-11-27"},
        {TimeEnum::month, "2024-12-20", 15, true, "2024-12-15", "2025-01-14"},
        {TimeEnum::lastMonth, "2024-01-20", 1, true, "2023-12-01", "2023-12-31"},
        {TimeEnum::lastMonth, "2024-04-10", 15, true, "2024-02-15", "2024-03-14"},
        {TimeEnum::lastMonth, "2024-11-20", 15, false, "2024-10-15", "2024-11-14"},
        {TimeEnum::quarter, "2024-02-20", 1, false, "2024-01-01", "2024-03-31"},
        {TimeEnum::quarter, "2024-12-01", 1, false, "2024-10-01", "2024-12-31"},
        {TimeEnum::quarter, "2024-10-27", 10, true, "2024-10-01", "2024-12-31"},
        {TimeEnum::year, "2024-03-31", 1, false, "2024-01-01", "2024-12-31"},
        {TimeEnum::year, "2024-10-27", 15, true, "2024-01-01", "2024-12-31"},
    };
    for (const auto &c : cases) {
        const TimeParam param(c.value);
        BillDateRange range;
        if (c.fromClock) {
            // With start day 10, 5 March read from the clock falls in the month that began on 10
            // February, while the same day passed as an argument gives 10 March to 9 April. The
            // pinned clock lasts only for this block.
            const ScopedFixedClock clock(at(c.now));
            range = param.dateRange(std::nullopt, c.startDay);
        } else {
            range = param.dateRange(at(c.now), c.startDay);
        }
        const QString label = param.toString() + QLatin1Char(' ') + QLatin1String(c.now);
        EXPECT_EQ(shown(range.start), QLatin1String(c.start) + QStringLiteral(" 00:00:00.000")) << label.toStdString();
        const QDate lastDay = QDate::fromString(QLatin1String(c.end), Qt::ISODate);
        // The bound is found by adding a calendar day, not 24 hours: 31 March 2024 has only 23
        // hours in Berlin, so 24 hours after its midnight would be 01:00 on 1 April.
        EXPECT_EQ(shown(range.end), lastDay.addDays(1).toString(Qt::ISODate) + QStringLiteral(" 00:00:00.000"))
            << label.toStdString();
        // The last millisecond of the last day lies inside, the next day not.
        EXPECT_LT(QDateTime(lastDay, QTime(23, 59, 59, 999)), *range.end) << label.toStdString();
        EXPECT_EQ(range.end->addMSecs(-1).date(), lastDay) << label.toStdString();
    }
    const BillDateRange all = TimeParam(TimeEnum::all).dateRange(at("2024-03-31"));
    EXPECT_FALSE(all.start.has_value());
    EXPECT_FALSE(all.end.has_value());
}

TEST(TimeParamTest, TextsAndBudgetPeriods)
{
    const struct
    {
        TimeEnum value;
        const char *text;
        const char *label;
        // Only weekly, month and year carry a budget number, 3, 2 and 1; the other values give 0.
        int budgetType;
    } cases[] = {
        {TimeEnum::nearly3, "TimeEnum.nearly3", "近3日", 0},
        {TimeEnum::nearly7, "TimeEnum.nearly7", "近7天", 0},
        {TimeEnum::nearly30, "TimeEnum.nearly30", "近30天", 0},
        {TimeEnum::today, "TimeEnum.today", "今日", 0},
        {TimeEnum::yesterday, "TimeEnum.yesterday", "昨天", 0},
        {TimeEnum::weekly, "TimeEnum.weekly", "本周", 3},
        {TimeEnum::month, "TimeEnum.month", "本月", 2},
        {TimeEnum::lastMonth, "TimeEnum.lastMonth", "上月", 0},
        {TimeEnum::quarter, "TimeEnum.quarter", "本季度", 0},
        {TimeEnum::year, "TimeEnum.year", "本年", 1},
        {TimeEnum::all, "TimeEnum.all", "全部", 0},
    };
    for (const auto &c : cases) {
        const TimeParam param(c.value);
        EXPECT_EQ(param.toString(), QLatin1String(c.text));
        EXPECT_EQ(param.displayName(), QString::fromUtf8(c.label));
        EXPECT_EQ(param.budgetType(), c.budgetType) << c.text;
        EXPECT_EQ(timeEnumOf(QLatin1String(c.text)), c.value);
    }
    EXPECT_EQ(TimeParam(TimeEnum::month), TimeParam(TimeEnum::month));
    EXPECT_FALSE(TimeParam(TimeEnum::month) == TimeParam(TimeEnum::year));
}
