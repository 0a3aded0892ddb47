/*
 * Checks the calendar arithmetic, statement periods and date labels that the application builds on
 * QDateTime. The rule running through the tests is that days and months are counted on the
 * calendar, not as multiples of 24 hours, so changes of daylight saving must not shift a result.
 * Tests that depend on the current time or zone replace it with ScopedFixedClock or ScopedTimeZone
 * before building their values. Others use the zone of the machine they run on.
 */
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "support/scoped_time_zone.h"

#include <QMap>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Qt::LocalTime is resolved in the zone in force, so a test about a certain zone must set up its
// ScopedTimeZone before calling this.
QDateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::LocalTime);
}

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

// Used for failure messages. The suffix tells a UTC value from a local one that shows the same
// date and time.
std::string text(const QDateTime &t)
{
    return t.toString(Qt::ISODateWithMs).toStdString() + (t.timeSpec() == Qt::UTC ? " UTC" : "");
}


} // namespace

TEST(DateTimeUtilsTest, AddMonthsAndYearsClampToTheMonthEnd)
{
    // The day is kept if the target month has it and otherwise becomes that month's last day. 31
    // December 2023 plus 14 months is February 2025, which has no 31st, hence the 28th.
    const struct
    {
        QDateTime from;
        int months;
        int years;
        QDateTime expected;
    } cases[] = {
        {local(2023, 1, 31, 10, 20, 30, 400), 1, 0, local(2023, 2, 28, 10, 20, 30, 400)},
        {local(2024, 1, 31), 1, 0, local(2024, 2, 29)},
        {local(2023, 11, 30), 3, 0, local(2024, 2, 29)},
        {local(2023, 5, 31), -1, 0, local(2023, 4, 30)},
        {local(2023, 3, 31), -1, 0, local(2023, 2, 28)},
        {local(2023, 5, 15, 8), 1, 0, local(2023, 6, 15, 8)},
        {local(2023, 12, 31), 14, 0, local(2025, 2, 28)},
        {local(2023, 1, 15), -13, 0, local(2021, 12, 15)},
        {local(2024, 2, 29, 9), 0, 4, local(2028, 2, 29, 9)},
        {local(2024, 2, 29), 0, 1, local(2025, 2, 28)},
        {local(2024, 2, 29), 0, -1, local(2023, 2, 28)},
        {utc(2023, 1, 31, 23, 30), 1, 0, utc(2023, 2, 28, 23, 30)},
    };
    for (const auto &c : cases) {
        // Each row tests one function: a nonzero year count selects addYears, and the months are
        // then not used.
        const QDateTime moved
            = c.years != 0 ? DateTimeUtils::addYears(c.from, c.years) : DateTimeUtils::addMonths(c.from, c.months);
        EXPECT_EQ(moved, c.expected) << text(c.from) << " -> " << text(moved);
        // Needs its own check, because QDateTime equality compares moments and would accept a
        // local value in place of a UTC one.
        EXPECT_EQ(moved.timeSpec(), c.from.timeSpec());
    }
}

TEST(DateTimeUtilsTest, AddDaysAndCopyWithRollOver)
{
    EXPECT_EQ(DateTimeUtils::addDays(local(2023, 12, 31, 15, 45, 1, 2), 1), local(2024, 1, 1, 15, 45, 1, 2));
    EXPECT_EQ(DateTimeUtils::addDays(local(2024, 3, 1), -1), local(2024, 2, 29));
    EXPECT_EQ(DateTimeUtils::addDays(utc(2024, 1, 1, 23, 59), 366), utc(2025, 1, 1, 23, 59));
    EXPECT_EQ(DateTimeUtils::addDays(utc(2024, 1, 1), 1).timeSpec(), Qt::UTC);

    const QDateTime t = local(2023, 1, 31, 7, 8, 9, 10);
    // nullopt keeps the field of t. Values out of range roll over instead of being clamped as in
    // addMonths: month 2 with the kept day 31 is 3 March, since February 2023 has 28 days. Day 0
    // is the last day of the month before, and day -1 the one before that, so March with day -1
    // gives 27 February.
    const struct
    {
        std::optional<int> year, month, day;
        QDateTime expected;
    } cases[] = {
        {std::nullopt, 13, std::nullopt, local(2024, 1, 31, 7, 8, 9, 10)},
        {std::nullopt, 0, std::nullopt, local(2022, 12, 31, 7, 8, 9, 10)},
        {std::nullopt, -1, 1, local(2022, 11, 1, 7, 8, 9, 10)},
        {std::nullopt, std::nullopt, 0, local(2022, 12, 31, 7, 8, 9, 10)},
        {std::nullopt, std::nullopt, 32, local(2023, 2, 1, 7, 8, 9, 10)},
        {std::nullopt, 2, std::nullopt, local(2023, 3, 3, 7, 8, 9, 10)},
        {2024, 2, 30, local(2024, 3, 1, 7, 8, 9, 10)},
        {std::nullopt, 3, -1, local(2023, 2, 27, 7, 8, 9, 10)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DateTimeUtils::copyWith(t, c.year, c.month, c.day), c.expected);
    EXPECT_EQ(DateTimeUtils::copyWith(utc(2023, 1, 31, 5), std::nullopt, 2), utc(2023, 3, 3, 5));
}

TEST(DateTimeUtilsTest, DayAndQuarterStarts)
{
    EXPECT_EQ(DateTimeUtils::startOfDay(local(2024, 3, 5, 23, 59, 59, 999)), local(2024, 3, 5));
    EXPECT_EQ(DateTimeUtils::startOfDay(utc(2024, 3, 5, 23, 59)), utc(2024, 3, 5));
    // Indexed by month - 1; each entry is the first month of that month's quarter.
    const int quarterStarts[] = {1, 1, 1, 4, 4, 4, 7, 7, 7, 10, 10, 10};
    for (int month = 1; month <= 12; ++month) {
        EXPECT_EQ(DateTimeUtils::startOfCalendarQuarter(local(2024, month, 17, 12)),
                  local(2024, quarterStarts[month - 1], 1));
    }
    EXPECT_EQ(DateTimeUtils::startOfCalendarQuarter(utc(2024, 8, 31, 22)), utc(2024, 7, 1));

    EXPECT_EQ(roundDate(local(2024, 3, 5, 18, 30)), local(2024, 3, 5));
    // roundDate takes the calendar date as written and returns local midnight even for a UTC
    // value, whereas startOfDay above stays in UTC.
    EXPECT_EQ(roundDate(utc(2024, 3, 5, 23, 30)), local(2024, 3, 5));
    EXPECT_EQ(endOfDay(local(2024, 3, 5, 1)), local(2024, 3, 5, 23, 59, 59, 999));
}

TEST(DateTimeUtilsTest, DaysBetweenCalendarDaysAndDaysInMonths)
{
    // The result counts midnights crossed and has no sign. Two minutes around midnight make 1 day,
    // and nearly 24 hours within one date make 0. The 367 days are 1 up to New Year plus the 366
    // of 2024, although the later clock time is an hour short.
    const struct
    {
        QDateTime a, b;
        int days;
    } cases[] = {
        {local(2024, 3, 1, 23, 59), local(2024, 3, 2, 0, 1), 1},
        {local(2024, 3, 2, 0, 1), local(2024, 3, 1, 23, 59), 1},
        {local(2024, 3, 1, 0, 0), local(2024, 3, 1, 23, 59), 0},
        {local(2024, 3, 1, 23, 59), local(2024, 3, 1, 0, 0), 0},
        {local(2023, 12, 31, 12), local(2025, 1, 1, 11), 367},
        {local(2024, 2, 28), local(2024, 3, 1), 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DateTimeUtils::getDaysDifference(c.a, c.b), c.days) << text(c.a) << " " << text(c.b);

    // Months outside 1 to 12 run into the neighbouring years: 14 of 2024 is February 2025 with 28
    // days, and 0 is December 2023 with 31.
    const struct
    {
        int year, month, days;
    } months[] = {{1900, 2, 28},  {2000, 2, 29},  {2023, 2, 28},  {2024, 2, 29}, {2024, 4, 30},
                  {2024, 12, 31}, {2024, 13, 31}, {2024, 14, 28}, {2024, 0, 31}};
    for (const auto &m : months)
        EXPECT_EQ(DateTimeUtils::getDaysInMonth(m.year, m.month), m.days) << m.year << "-" << m.month;
}

TEST(DateTimeUtilsTest, MonthAndWeekHelpers)
{
    // Both end months are counted, so dates in the same month give 1, and 31 January to 1 February
    // gives 2. The order of the arguments does not matter.
    EXPECT_EQ(calculateMonthDifference(local(2024, 1, 31), local(2024, 2, 1)), 2);
    EXPECT_EQ(calculateMonthDifference(local(2024, 3, 1), local(2023, 3, 1)), 13);
    EXPECT_EQ(calculateMonthDifference(local(2024, 3, 1), local(2024, 3, 31)), 1);

    // Weeks start on Monday: the Sunday 10 March belongs to the week of the 4th, and a week may
    // begin in the year before.
    EXPECT_EQ(mondayOfDate(local(2024, 3, 10, 18)), local(2024, 3, 4));
    EXPECT_EQ(mondayOfDate(local(2024, 3, 4, 9)), local(2024, 3, 4));
    EXPECT_EQ(mondayOfDate(local(2024, 1, 3)), local(2024, 1, 1));
    EXPECT_EQ(mondayOfDate(local(2025, 1, 1)), local(2024, 12, 30));

    EXPECT_TRUE(isLastDayOfMonth(local(2024, 2, 29, 23)));
    EXPECT_FALSE(isLastDayOfMonth(local(2024, 2, 28)));
    EXPECT_TRUE(isLastDayOfMonth(local(2023, 2, 28)));

    EXPECT_TRUE(isSameMonth(local(2024, 3, 1), local(2024, 3, 31, 23)));
    EXPECT_FALSE(isSameMonth(local(2024, 3, 1), local(2023, 3, 1)));
    EXPECT_FALSE(isSameMonth(local(2024, 3, 1), QDateTime()));
    // Two invalid dates do not count as the same month, although they equal each other.
    EXPECT_FALSE(isSameMonth(QDateTime(), QDateTime()));
}

TEST(DateTimeUtilsTest, PeriodStartsOnTheStatementDay)
{
    // A code up to 28 is the day on which a period starts. With 100 added, that day still closes
    // the old period and the new one starts a day later: for 10 March at noon, code 110 goes back
    // to 11 February. Code 32 starts on the last day of each month, whichever it is, and 132 on
    // the day after it, the first.
    const struct
    {
        QDateTime t;
        int code;
        QDateTime start;
    } cases[] = {
        {local(2024, 3, 9, 12), 10, local(2024, 2, 10)},   {local(2024, 3, 10), 10, local(2024, 3, 10)},
        {local(2024, 3, 10, 12), 110, local(2024, 2, 11)}, {local(2024, 3, 11), 110, local(2024, 3, 11)},
        {local(2023, 2, 28, 8), 32, local(2023, 2, 28)},   {local(2023, 2, 27), 32, local(2023, 1, 31)},
        {local(2024, 1, 31, 8), 132, local(2024, 1, 1)},   {local(2024, 2, 1), 132, local(2024, 2, 1)},
        {local(2024, 1, 5), 10, local(2023, 12, 10)},      {local(2024, 3, 20), 1, local(2024, 3, 1)},
        {local(2024, 1, 1), 101, local(2023, 12, 2)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(monthStartOfDate(c.t, c.code), c.start) << text(c.t) << " code " << c.code;
}

TEST(DateTimeUtilsTest, PeriodRangesEndOneMillisecondBeforeTheNextStart)
{
    // Ends are inclusive to the millisecond. With code 32 the period from 31 January 2023 ends on
    // 27 February, because the 28th, as the last day of its month, already starts the next.
    const struct
    {
        QDateTime t;
        int code;
        DateRange range;
    } cases[] = {
        {local(2024, 3, 10, 12), 110, {local(2024, 2, 11), local(2024, 3, 10, 23, 59, 59, 999)}},
        {local(2024, 1, 31), 132, {local(2024, 1, 1), local(2024, 1, 31, 23, 59, 59, 999)}},
        {local(2024, 3, 9), 10, {local(2024, 2, 10), local(2024, 3, 9, 23, 59, 59, 999)}},
        {local(2024, 3, 11), 110, {local(2024, 3, 11), local(2024, 4, 10, 23, 59, 59, 999)}},
        {local(2023, 1, 31), 32, {local(2023, 1, 31), local(2023, 2, 27, 23, 59, 59, 999)}},
        {local(2023, 2, 27), 32, {local(2023, 1, 31), local(2023, 2, 27, 23, 59, 59, 999)}},
        {local(2024, 12, 20), 1, {local(2024, 12, 1), local(2024, 12, 31, 23, 59, 59, 999)}},
    };
    for (const auto &c : cases) {
        const DateRange range = monthRangeOfDate(c.t, c.code);
        EXPECT_EQ(range.start, c.range.start) << text(c.t) << " code " << c.code;
        EXPECT_EQ(range.end, c.range.end) << text(c.t) << " code " << c.code;
    }
}

namespace {

// Every day of a year lies in its period, the period starts where
// monthStartOfDate says and the next one begins right after its end.
void expectPeriodsTile(int year)
{
    // The list mixes plain codes with their counterparts 100 higher, plus both month-end codes.
    // For a leap year this makes 16 codes * 366 days * 3 times = 17568 rounds.
    for (int code : {1, 7, 8, 10, 24, 25, 28, 101, 107, 108, 110, 124, 125, 128, 32, 132}) {
        for (QDate day(year, 1, 1); day.year() == year; day = day.addDays(1)) {
            // The first and last millisecond of a day are where an error at a period's boundary
            // would show.
            for (const QTime time : {QTime(0, 0), QTime(12, 0), QTime(23, 59, 59, 999)}) {
                const QDateTime t(day, time);
                const DateRange range = monthRangeOfDate(t, code);
                // Fatal checks stop at the first bad moment instead of flooding the log. They
                // leave only this helper, so its caller carries on.
                ASSERT_TRUE(range.start <= t && t <= range.end) << text(t) << " code " << code;
                ASSERT_EQ(range.start, monthStartOfDate(t, code)) << text(t) << " code " << code;
                ASSERT_EQ(range.start.time(), QTime(0, 0)) << text(t) << " code " << code;
                // One millisecond past the end must be a midnight that starts its own period. That
                // rules out both a gap and an overlap between neighbouring periods.
                const QDateTime next = range.end.addMSecs(1);
                ASSERT_EQ(next.time(), QTime(0, 0)) << text(t) << " code " << code;
                ASSERT_EQ(monthStartOfDate(next, code), next) << text(t) << " code " << code;
            }
        }
    }
}

} // namespace

TEST(DateTimeUtilsTest, PeriodsTileTheYear)
{
    // A leap year, so 29 February is covered.
    expectPeriodsTile(2024);
}

TEST(DateTimeUtilsTest, DaylightSavingChangesDoNotShiftDaysOrPeriods)
{
    for (const char *zone : {"America/New_York", "Europe/Berlin"}) {
        SCOPED_TRACE(zone);
        const ScopedTimeZone timeZone(zone);
        // 2026: New York springs forward on 8 March and falls back on 1 November,
        // Berlin on 29 March and 25 October.
        const QDateTime beforeSpring = local(2026, 3, 7, 0, 30);
        // Both ranges span the changes of both zones: 7 March plus 30 days passes 8 and 29 March,
        // and 24 October plus 14 days passes 25 October and 1 November. Adding 30 * 24 hours in
        // spring would end at 01:30 instead of 00:30.
        const QDateTime beforeFall = local(2026, 10, 24, 0, 30);
        EXPECT_EQ(DateTimeUtils::addDays(beforeSpring, 30), local(2026, 4, 6, 0, 30));
        EXPECT_EQ(DateTimeUtils::addDays(beforeFall, 14), local(2026, 11, 7, 0, 30));
        EXPECT_EQ(DateTimeUtils::addDays(local(2026, 4, 6, 0, 30), -30), beforeSpring);
        EXPECT_EQ(DateTimeUtils::addMonths(beforeSpring, 1), local(2026, 4, 7, 0, 30));
        // Only 29 days and 22.5 hours pass here, because an hour is skipped, yet the calendar says
        // 30. The next line is the opposite case: 15 days and 29 minutes pass, but the dates are
        // 14 apart.
        EXPECT_EQ(DateTimeUtils::getDaysDifference(beforeSpring, local(2026, 4, 6, 0, 0)), 30);
        EXPECT_EQ(DateTimeUtils::getDaysDifference(beforeFall, local(2026, 11, 7, 23, 59)), 14);
        // Every day of the year is one calendar day after the one before.
        for (QDate day(2026, 1, 1); day.year() == 2026; day = day.addDays(1)) {
            // Starts from noon, which these zones do not skip or repeat, and leaves finding
            // midnight to roundDate.
            const QDateTime midnight = roundDate(QDateTime(day, QTime(12, 0)));
            ASSERT_EQ(DateTimeUtils::addDays(midnight, 1), roundDate(QDateTime(day.addDays(1), QTime(12, 0))));
            ASSERT_EQ(DateTimeUtils::getDaysDifference(midnight, DateTimeUtils::addDays(midnight, 1)), 1);
            // Holds on the days of 23 and 25 hours too, so the end of a day cannot be its start
            // plus a fixed length.
            ASSERT_EQ(endOfDay(midnight).addMSecs(1), DateTimeUtils::addDays(midnight, 1));
        }
        expectPeriodsTile(2026);
    }
}

TEST(DateTimeUtilsTest, SkippedWallClockTimesMovePastTheJump)
{
    const ScopedTimeZone timeZone("America/New_York");
    // 02:30 does not exist on 8 March 2026; the step lands on 03:30, not on an invalid value.
    const QDateTime moved = DateTimeUtils::addDays(local(2026, 3, 7, 2, 30), 1);
    ASSERT_TRUE(moved.isValid());
    EXPECT_EQ(moved.date(), QDate(2026, 3, 8));
    EXPECT_EQ(moved.time(), QTime(3, 30));
    // Two days reach a date on which 02:30 exists again. The step is taken from the original clock
    // time, so the move to 03:30 does not carry over.
    EXPECT_EQ(DateTimeUtils::addDays(local(2026, 3, 7, 2, 30), 2), local(2026, 3, 9, 2, 30));
}

TEST(DateTimeUtilsTest, TodayAndYesterdayFollowTheClock)
{
    // Ten minutes past midnight separates calendar days from elapsed time: 23:59 on the 4th is 11
    // minutes ago but not today, and 00:00 on the 4th is over 24 hours ago but still yesterday.
    const ScopedFixedClock clock(local(2024, 3, 5, 0, 10));
    EXPECT_EQ(DateTimeUtils::now(), local(2024, 3, 5, 0, 10));
    EXPECT_TRUE(isToday(local(2024, 3, 5, 23, 59)));
    EXPECT_FALSE(isToday(local(2024, 3, 4, 23, 59)));
    EXPECT_TRUE(isYesterday(local(2024, 3, 4, 0, 0)));
    EXPECT_FALSE(isYesterday(local(2024, 3, 3, 23, 59)));
    EXPECT_FALSE(isToday(QDateTime()));
    EXPECT_FALSE(isYesterday(QDateTime()));
    // Each value's own calendar fields count, without conversion.
    EXPECT_TRUE(isToday(utc(2024, 3, 5, 23, 0)));
}

TEST(DateTimeUtilsTest, YesterdayIsTheCalendarDayBeforeAfterA23HourDay)
{
    const ScopedTimeZone timeZone("America/New_York");
    // Half an hour into 9 March 2026; 24 hours earlier is still 7 March because 8 March had 23 hours.
    const ScopedFixedClock clock(local(2026, 3, 9, 0, 30));
    EXPECT_TRUE(isYesterday(local(2026, 3, 8, 12)));
    // This is only 23 hours and 45 minutes before the clock's time, but two calendar days back.
    EXPECT_FALSE(isYesterday(local(2026, 3, 7, 23, 45)));
}

TEST(DateTimeUtilsTest, ClockCanBeSubstitutedAndRestored)
{
    int calls = 0;
    // Each reading moves the time on by a minute, so the expected values also show that every
    // Clock call reads the source exactly once: the third call gives 12:03.
    Clock::setSource([&] {
        ++calls;
        return utc(2030, 6, 1, 12).addSecs(calls * 60);
    });
    EXPECT_EQ(Clock::now(), utc(2030, 6, 1, 12, 1));
    // The source hands out UTC, and now converts it to local time.
    EXPECT_EQ(Clock::now().timeSpec(), Qt::LocalTime);
    EXPECT_EQ(Clock::nowMSecsSinceEpoch(), utc(2030, 6, 1, 12, 3).toMSecsSinceEpoch());
    // The source refers to the local variable calls, so it must be removed before the test ends.
    Clock::reset();
    // Real time is running again; the five seconds allow for a slow machine.
    EXPECT_LE(std::abs(Clock::now().secsTo(QDateTime::currentDateTime())), 5);
}

TEST(DateTimeUtilsTest, ListLabelsByLanguage)
{
    const ScopedFixedClock clock(local(2024, 3, 5, 16));
    const DateTextContext chinese;
    const QMap<QString, QString> english = {{"今天", "Today"}, {"昨天", "Yesterday"}};
    // Words missing from the table come back unchanged.
    const DateTextContext inEnglish {QStringLiteral("en"), [&](const QString &s) { return english.value(s, s); }};
    const struct
    {
        QDateTime t;
        bool showHours;
        // A reference, so rows share the contexts above. The temporary in the Korean row binds to
        // it inside braces and therefore lives as long as the array.
        const DateTextContext &context;
        QString expected;
    } cases[] = {
        {local(2024, 3, 5, 14, 30), true, chinese, "今天 3月5日 14:30"},
        {local(2024, 3, 5, 0, 0), true, chinese, "今天 3月5日"},
        {local(2024, 3, 5, 14, 30), false, chinese, "今天 3月5日"},
        {local(2024, 3, 4, 9, 5), true, chinese, "昨天 3月4日 09:05"},
        {local(2024, 1, 2, 9), false, chinese, "1月2日"},
        {local(2023, 3, 5, 0, 1), true, chinese, "2023年3月5日 00:01"},
        {local(2024, 3, 5, 14, 30), true, inEnglish, "Today Mar 5 14:30"},
        {local(2024, 3, 4), false, inEnglish, "Yesterday Mar 4"},
        {local(2023, 3, 5), false, inEnglish, "Mar 5, 2023"},
        {local(2024, 12, 25), false, DateTextContext {QStringLiteral("ko"), {}}, "12월 25일"},
    };
    // The year appears only for dates outside the clock's year 2024. The time is left out at
    // exactly 00:00, even when hours are asked for, but 00:01 is shown.
    for (const auto &c : cases)
        EXPECT_EQ(formatDate(c.t, c.showHours, c.context), c.expected) << text(c.t);

    EXPECT_EQ(formatDate(QDateTime(), true, chinese), "");

    // The provider applies to the whole program and refers to the local inEnglish. The empty one
    // set below removes it, so later tests get Chinese labels again.
    setDateTextContextProvider([&] { return inEnglish; });
    EXPECT_EQ(formatDate(local(2024, 3, 5, 8)), "Today Mar 5");
    setDateTextContextProvider({});
    EXPECT_EQ(formatDate(local(2024, 3, 5, 8)), "今天 3月5日");
}

TEST(DateTimeUtilsTest, LunarLabelsOfCalendarCells)
{
    // With the flag set, a festival replaces the lunar text; without one the label falls back, as
    // on 24 March 2024, a fifteenth that is not the Lantern Festival. The first day of a lunar
    // month shows the month's name instead of a day, leap months included. The solar term of 4
    // February shows with either setting.
    const struct
    {
        QDate day;
        bool festival;
        QString expected;
    } cases[] = {
        {QDate(2023, 1, 22), false, "正月"},
        {QDate(2023, 1, 22), true, "春节"},
        {QDate(2024, 3, 11), true, "龙抬头"},
        {QDate(2023, 3, 22), true, "闰二月"},
        {QDate(2024, 2, 4), true, "立春"},
        {QDate(2024, 2, 4), false, "立春"},
        {QDate(2024, 2, 9), true, "除夕"},
        {QDate(2024, 2, 24), true, "元宵节"},
        {QDate(2024, 3, 24), true, "十五"},
        {QDate(2024, 10, 1), true, "国庆节"},
        {QDate(2024, 10, 1), false, "廿九"},
        // The eve of All Saints' shows as 万圣节; All Saints' itself and the
        // other observances show no festival.
        {QDate(2025, 10, 31), true, "万圣节"},
        {QDate(2025, 11, 1), true, "十二"},
        {QDate(2025, 3, 15), true, "十六"},
        {QDate(2024, 5, 19), true, "十二"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lunarDescription(QDateTime(c.day, QTime(9, 0)), c.festival, DateTextContext {}), c.expected)
            << c.day.toString().toStdString();

    // Translates a single word, enough to show that festival names pass through the context.
    const DateTextContext english {QStringLiteral("en"), [](const QString &s) {
                                       return s == QStringLiteral("春节") ? QStringLiteral("Spring Festival") : s;
                                   }};
    EXPECT_EQ(lunarDescription(local(2023, 1, 22), true, english), "Spring Festival");
    EXPECT_EQ(lunarDescription(QDateTime(), true, english), "");
}

TEST(DateTimeUtilsTest, NumericDateTextsAndCalendarFormatTitles)
{
    // Month and day are padded to two digits, unlike in the labels of formatDate.
    EXPECT_EQ(DateExt::dot(local(2024, 3, 5, 23)), "2024.03.05");
    EXPECT_EQ(DateExt::dot(local(2024, 11, 25)), "2024.11.25");
    EXPECT_EQ(DateExt::zh(local(2024, 3, 5)), "2024年03月05日");

    const DateTextContext plain;
    EXPECT_EQ(CalendarFormatExt::title(0, plain), "整月");
    EXPECT_EQ(CalendarFormatExt::title(1, plain), "两周");
    EXPECT_EQ(CalendarFormatExt::title(2, plain), "一周");
    // An index past the last format gives an empty title, not an error.
    EXPECT_EQ(CalendarFormatExt::title(3, plain), "");
}
