// The target-day manager on a real database: next occurrences of solar and
// lunar days under every repeat unit, whether a day carries a target day,
// the calendar's day map over a widening window, the featured day, and the
// writes with their picture and reminder clean-up.
#include "core/managers/target_day_manager.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/errors.h"
#include "common/keyed_timers.h"
#include "common/lunar_calendar.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "support/await_task.h"
#include "support/manager_test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Months and days count from 1, and the result is in local time. The hour lets a test set a time
// of day that the date rules should ignore.
QDateTime day(int year, int month, int dayOfMonth, int hour = 0)
{
    return QDateTime(QDate(year, month, dayOfMonth), QTime(hour, 0));
}

// The leap flag chooses between an ordinary month and the leap month of the same number. A date
// that the lunar calendar does not have fails the test here and gives an invalid QDateTime, which
// the caller then carries on with.
QDateTime lunarDay(int year, int month, bool leap, int dayOfMonth)
{
    const std::optional<LunarDate> lunar = LunarCalendar::fromLunar(year, month, leap, dayOfMonth);
    EXPECT_TRUE(lunar.has_value()) << year << '/' << month << (leap ? " leap/" : "/") << dayOfMonth;
    return lunar ? roundDate(lunar->solar) : QDateTime();
}

// Passes the count and the unit on unchecked, so the cases can also ask for a count of 0 or the
// unit None.
std::optional<RepeatBean> every(int count, RepeatUnit unit)
{
    return RepeatBean {count, unit};
}

// Leaves targetId unset, which makes updateTargetDay() store the day as a new row.
TargetDayBean target(const QString &name, std::optional<QDateTime> date, std::optional<RepeatBean> repeat = {},
                     bool isNongli = false)
{
    TargetDayBean day;
    day.name = name;
    day.date = date;
    day.repeat = repeat;
    day.isNongli = isNongli;
    return day;
}

class TargetDayManagerTest : public ManagerDatabaseTest
{
protected:
    // Both deleters are replaced by recorders, so a deletion shows which picture and which
    // reminder it wanted gone without touching either. The lambdas capture the fixture, and the
    // manager is a singleton that outlives it, so TearDown() has to take them out again.
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        manager().setBackgroundDeleter([this](const QString &uri) { deletedPictures.append(uri); });
        manager().setReminderDeleter([this](std::optional<QString> notifyId) -> QCoro::Task<> {
            // A missing id is written down as "none", so that a call without one is still visible
            // in the list.
            removedReminders.append(notifyId.value_or(QStringLiteral("none")));
            co_return;
        });
    }

    // Takes out the callbacks that point at this fixture and empties the manager before the base
    // class tears down what lies beneath it.
    void TearDown() override
    {
        manager().setBackgroundDeleter({});
        manager().setReminderDeleter({});
        manager().clear();
        ManagerDatabaseTest::TearDown();
    }

    static TargetDayManager &manager() { return TargetDayManager::instance(); }

    // Follows the table and waits until the list holds `count` days and
    // the recomputations its first result scheduled have run.
    static void follow(qsizetype count)
    {
        awaitTask(manager().init());
        // A failed ASSERT returns from this helper alone; the test that called it runs on.
        ASSERT_TRUE(processEventsUntil([&] { return manager().targetDays().get().size() == count; }));
        ASSERT_TRUE(processEventsUntil([] {
            // Both recomputations are waited for by the key of their timers, so these keys must
            // match the ones they are scheduled under.
            return !KeyedTimers::isPending(QStringLiteral("calcuateNextDate"))
                && !KeyedTimers::isPending(QStringLiteral("reloadDayOfTargets"));
        }));
        drainEvents();
    }

    // A day without id shows as -1, so it keeps its place in the list and cannot pass for a saved
    // row.
    static QList<qint64> idsOf(const QList<TargetDayBean> &days)
    {
        QList<qint64> ids;
        for (const TargetDayBean &day : days)
            ids.append(day.targetId.value_or(-1));
        return ids;
    }

    // Filled by the two recorders of SetUp(), in the order of the calls.
    QStringList deletedPictures;
    QStringList removedReminders;
};

TEST_F(TargetDayManagerTest, NextOccurrencesOfSolarDaysUnderEveryUnit)
{
    const QDateTime today = day(2025, 1, 15);
    // Every third day since 1 January 2000: today when the distance divides.
    const qint64 sinceStart = QDate(2000, 1, 1).daysTo(today.date());
    // From 1 January 2000 to 15 January 2025 it is 9146 days, which leaves 2 when divided by 3, so
    // one more day is needed and the result is 16 January. The outer remainder turns a full 3 into
    // 0 for a distance that divides evenly.
    const QDateTime everyThirdDay = DateTimeUtils::addDays(today, int((3 - sinceStart % 3) % 3));
    // Shortened months are the heart of these cases. 29 February becomes 28 February in 2025 but
    // is the 29th again in 2028, so an occurrence has to be worked out from the original date;
    // stepping on from the previous, shortened one would stay at 28 for good. The same holds for
    // the 31st in April and February.
    const struct
    {
        const char *name;
        QDateTime now;
        std::optional<QDateTime> date;
        std::optional<RepeatBean> repeat;
        QDateTime expected;
    } cases[] = {
        {"29 February yearly in a common year", day(2025, 1, 15, 10), day(2024, 2, 29), every(1, RepeatUnit::Year),
         day(2025, 2, 28)},
        {"29 February yearly comes back in the leap year", day(2027, 3, 10, 10), day(2024, 2, 29),
         every(1, RepeatUnit::Year), day(2028, 2, 29)},
        {"the 31st monthly in April", day(2025, 4, 15, 10), day(2025, 1, 31), every(1, RepeatUnit::Month),
         day(2025, 4, 30)},
        {"the 31st monthly in February", day(2025, 2, 5, 10), day(2025, 1, 31), every(1, RepeatUnit::Month),
         day(2025, 2, 28)},
        {"the 31st monthly in a leap February", day(2024, 2, 5, 10), day(2024, 1, 31), every(1, RepeatUnit::Month),
         day(2024, 2, 29)},
        {"the 31st monthly, decades of steps skipped", day(2025, 1, 15, 10), day(1990, 1, 31),
         every(1, RepeatUnit::Month), day(2025, 1, 31)},
        {"every second month lands on its own months", day(2025, 1, 15, 10), day(2024, 2, 10),
         every(2, RepeatUnit::Month), day(2025, 2, 10)},
        {"an anniversary today is today", day(2025, 1, 15, 10), day(2020, 1, 15, 9), every(1, RepeatUnit::Year), today},
        {"a day dated today is today", day(2025, 1, 15, 10), day(2025, 1, 15, 18), std::nullopt, day(2025, 1, 15)},
        {"every third day", day(2025, 1, 15, 10), day(2000, 1, 1), every(3, RepeatUnit::Day), everyThirdDay},
        {"every second week from a Monday", day(2025, 1, 15, 10), day(2025, 1, 6), every(2, RepeatUnit::Week),
         day(2025, 1, 20)},
        {"a day ahead is itself", day(2025, 1, 15, 10), day(2025, 3, 1), every(1, RepeatUnit::Year), day(2025, 3, 1)},
        {"a count of 0 does not repeat", day(2025, 1, 15, 10), day(2020, 5, 1), every(0, RepeatUnit::Year),
         day(2020, 5, 1)},
        {"the unit None does not repeat", day(2025, 1, 15, 10), day(2020, 5, 1), every(1, RepeatUnit::None),
         day(2020, 5, 1)},
    };
    // Fixed before the manager starts, so that no calculation ever uses the real date.
    ScopedFixedClock clock(cases[0].now);
    // Starts following while the table is still empty, so each day saved below reaches the list
    // through the table's stream.
    follow(0);
    for (const auto &c : cases) {
        clock.set(c.now);
        // Leaves each case with a single row.
        sql().execute(QStringLiteral("DELETE FROM target_day"));
        const TargetDayBean saved = manager().updateTargetDay(target(QString::fromLatin1(c.name), c.date, c.repeat));
        ASSERT_TRUE(processEventsUntil([&] { return manager().targetDayOf(*saved.targetId).has_value(); }));
        // Awaited directly, so the check does not depend on when the scheduled recomputation gets
        // its turn after the clock has moved.
        awaitTask(manager().calculateNextDate());
        // Compares dates and no times, since some of the days carry an hour.
        EXPECT_EQ(manager().targetDayOf(*saved.targetId)->nextDate().date(), c.expected.date()) << c.name;
        // The single row's stream computes the same on the spot.
        Emissions stream(manager().targetDayOfStream(*saved.targetId));
        // Must be an ASSERT, because the next line reads through the optional.
        ASSERT_TRUE(stream.latest().has_value()) << c.name;
        EXPECT_EQ(stream.latest()->nextDate().date(), c.expected.date()) << c.name;
    }
}

TEST_F(TargetDayManagerTest, NextOccurrencesOfLunarDaysKeepTheirMonthAndDay)
{
    // 2020 has a leap fourth month; the next year that has one again is
    // found here rather than assumed.
    ASSERT_EQ(LunarCalendar::leapMonth(2020), 4);
    // Starts behind 2020, as the search would otherwise stop at the year it came from.
    int leapAgain = 2021;
    while (LunarCalendar::leapMonth(leapAgain) != 4)
        ++leapAgain;
    // A 30-day month followed, the next year, by a 29-day one of the same
    // number, and a 30-day month followed by a 29-day next month.
    int longYear = 2020;
    // The search wants a month with 30 days whose namesake in the following year has 29, so that
    // the 30th has to be shortened once.
    int longMonth = 1;
    for (bool found = false; !found; ++longYear) {
        for (longMonth = 1; longMonth <= 12 && !found; ++longMonth)
            found = LunarCalendar::daysInMonth(longYear, longMonth) == 30
                && LunarCalendar::daysInMonth(longYear + 1, longMonth) == 29;
    }
    // Both loops still count up once after the hit: a match in year Y and month M ends with Y + 1
    // and M + 1. Taking one off each gives back the pair that was found.
    --longYear;
    --longMonth;
    const int yearAfter = longYear + 2;
    // Either 29 or 30. It is the day on which the 30th falls two years on, when the shortened year
    // in between must have left no trace.
    const int dayYearAfter = *LunarCalendar::daysInMonth(yearAfter, longMonth);
    int monthYear = 2020;
    int month = 1;
    for (bool found = false; !found; ++monthYear) {
        // Stops at 11 so that the following month lies in the same year. A month that is repeated
        // as a leap month is passed over, because the leap month would then come between it and
        // the next number.
        for (month = 1; month <= 11 && !found; ++month)
            found = LunarCalendar::daysInMonth(monthYear, month) == 30
                && LunarCalendar::daysInMonth(monthYear, month + 1) == 29
                && LunarCalendar::leapMonth(monthYear) != month;
    }
    // Undoes the extra step of both loops, as above.
    --monthYear;
    --month;
    // The month after next, carried over the end of the year: month 3 gives (3 + 1) % 12 + 1 = 5
    // in the same year, and month 11 gives 1 in the next year. The 30th is cut down to that
    // month's length.
    const int dayAfterNext
        = std::min(30, *LunarCalendar::daysInMonth(monthYear + (month + 2 > 12 ? 1 : 0), (month + 1) % 12 + 1));

    const QDateTime midAutumn2020 = lunarDay(2020, 8, false, 15);
    // A leap-month day falls back to the ordinary month in a year without that leap month, and
    // returns to the leap month when there is one. For the 30th, now is set one day after the
    // previous occurrence, so that the next one has to be found.
    const struct
    {
        const char *name;
        QDateTime now;
        QDateTime date;
        std::optional<RepeatBean> repeat;
        QDateTime expected;
    } cases[] = {
        {"yearly on the 15th of the 8th month", day(2025, 1, 15, 10), midAutumn2020, every(1, RepeatUnit::Year),
         lunarDay(2025, 8, false, 15)},
        {"a leap-month day in a year without that leap month", day(2021, 1, 1, 10), lunarDay(2020, 4, true, 10),
         every(1, RepeatUnit::Year), lunarDay(2021, 4, false, 10)},
        {"a leap-month day comes back in the leap month", day(leapAgain, 1, 1, 10), lunarDay(2020, 4, true, 10),
         every(1, RepeatUnit::Year), lunarDay(leapAgain, 4, true, 10)},
        {"an ordinary-month day stays in the ordinary month", day(leapAgain, 1, 1, 10), lunarDay(2020, 4, false, 10),
         every(1, RepeatUnit::Year), lunarDay(leapAgain, 4, false, 10)},
        {"the 30th yearly in a 29-day month", DateTimeUtils::addDays(lunarDay(longYear, longMonth, false, 30), 1),
         lunarDay(longYear, longMonth, false, 30), every(1, RepeatUnit::Year),
         lunarDay(longYear + 1, longMonth, false, 29)},
        {"the 30th yearly keeps its day for the next long month",
         DateTimeUtils::addDays(lunarDay(longYear + 1, longMonth, false, 29), 1),
         lunarDay(longYear, longMonth, false, 30), every(1, RepeatUnit::Year),
         lunarDay(yearAfter, longMonth, false, dayYearAfter)},
        {"the 30th monthly in a 29-day month", DateTimeUtils::addDays(lunarDay(monthYear, month, false, 30), 1),
         lunarDay(monthYear, month, false, 30), every(1, RepeatUnit::Month), lunarDay(monthYear, month + 1, false, 29)},
        {"the 30th monthly, two months on", DateTimeUtils::addDays(lunarDay(monthYear, month + 1, false, 29), 1),
         lunarDay(monthYear, month, false, 30), every(1, RepeatUnit::Month),
         lunarDay(monthYear + (month + 2 > 12 ? 1 : 0), (month + 1) % 12 + 1, false, dayAfterNext)},
        {"yearly over decades of skipped years", day(2025, 1, 15, 10), lunarDay(1990, 8, false, 15),
         every(1, RepeatUnit::Year), lunarDay(2025, 8, false, 15)},
        {"weekly counts solar days", day(2025, 1, 15, 10), day(2025, 1, 6), every(1, RepeatUnit::Week),
         day(2025, 1, 20)},
        {"daily counts solar days", day(2025, 1, 15, 10), day(2025, 1, 1), every(7, RepeatUnit::Day), day(2025, 1, 15)},
    };
    ScopedFixedClock clock(cases[0].now);
    follow(0);
    for (const auto &c : cases) {
        clock.set(c.now);
        sql().execute(QStringLiteral("DELETE FROM target_day"));
        // Every case is saved as a lunar day, the weekly and daily ones too. Those two still count
        // plain days: from 1 January in steps of 7 come the 8th and the 15th, which is today.
        const TargetDayBean saved
            = manager().updateTargetDay(target(QString::fromLatin1(c.name), c.date, c.repeat, true));
        ASSERT_TRUE(processEventsUntil([&] { return manager().targetDayOf(*saved.targetId).has_value(); }));
        awaitTask(manager().calculateNextDate());
        EXPECT_EQ(manager().targetDayOf(*saved.targetId)->nextDate().date(), c.expected.date()) << c.name;
    }
}

// Tests the free function alone, so it needs neither a database nor a fixed clock.
TEST(TargetDayRules, WhetherADayCarriesTheTargetDay)
{
    const QDateTime monday = day(2025, 1, 6);
    // Every second Monday from the start on, and nothing before it.
    for (int offset = -14; offset <= 70; ++offset) {
        // Set to 15:00, so a comparison that took the time of day into account would miss the
        // matches.
        const QDateTime candidate = DateTimeUtils::addDays(monday, offset).addSecs(3600 * 15);
        // True at 0, 14, 28, 42, 56 and 70. Offset -14 divides evenly too, and is ruled out only
        // by lying before the start.
        const bool expected = offset >= 0 && offset % 14 == 0;
        EXPECT_EQ(isTargetDay(monday, every(2, RepeatUnit::Week), false, candidate), expected) << offset;
        // Without a repeat just the day itself matches, even though the start is at 9:00 and the
        // candidate at 15:00.
        EXPECT_EQ(isTargetDay(monday.addSecs(3600 * 9), std::nullopt, false, candidate), offset == 0) << offset;
    }
    const QDateTime midAutumn = lunarDay(2025, 8, false, 15);
    EXPECT_TRUE(isTargetDay(lunarDay(2020, 8, false, 15), every(1, RepeatUnit::Year), true, midAutumn));
    EXPECT_FALSE(isTargetDay(lunarDay(2020, 8, false, 15), every(1, RepeatUnit::Year), true, midAutumn.addDays(-1)));
    // In a year without 29 February the day is carried by the 28th, and must not show up a second
    // time on 1 March.
    EXPECT_TRUE(isTargetDay(day(2024, 2, 29), every(1, RepeatUnit::Year), false, day(2025, 2, 28)));
    EXPECT_FALSE(isTargetDay(day(2024, 2, 29), every(1, RepeatUnit::Year), false, day(2025, 3, 1)));
}

// Sets two rules for today's occurrence side by side. syncCalculateNextDate() looks strictly past
// today and gives 15 January 2026, while calculateNextDate() lets today count and gives 15 January
// 2025.
TEST_F(TargetDayManagerTest, SyncNextDateCountsTodaysOccurrenceAsPassed)
{
    ScopedFixedClock clock(day(2025, 1, 15, 10));
    const TargetDayBean anniversary = target(QStringLiteral("a"), day(2020, 1, 15), every(1, RepeatUnit::Year));
    EXPECT_EQ(syncCalculateNextDate(anniversary), day(2026, 1, 15));
    // One day ahead is still to come, so this year's occurrence is the answer.
    EXPECT_EQ(syncCalculateNextDate(target(QStringLiteral("b"), day(2020, 1, 16), every(1, RepeatUnit::Year))),
              day(2025, 1, 16));
    // A day without a date gets the current moment back, with its hour, even though it has a
    // repeat.
    EXPECT_EQ(syncCalculateNextDate(target(QStringLiteral("c"), std::nullopt, every(1, RepeatUnit::Year))),
              day(2025, 1, 15, 10));

    manager().updateTargetDay(anniversary);
    follow(1);
    awaitTask(manager().calculateNextDate());
    EXPECT_EQ(manager().targetDays().get().first().nextDate(), day(2025, 1, 15));
}

TEST_F(TargetDayManagerTest, TheDayMapWidensAsTheCalendarIsBrowsed)
{
    const struct
    {
        QDateTime now;
        // Where the window for March begins: 8 days before the 1st, which is 21 February in 2023
        // and 22 February in the leap year 2024. Its end, 7 April, is the same in both.
        QDateTime marchStart;
    } years[] = {{day(2023, 3, 10, 10), day(2023, 2, 21)}, {day(2024, 3, 10, 10), day(2024, 2, 22)}};
    for (const auto &y : years) {
        const int year = y.now.date().year();
        ScopedFixedClock clock(y.now);
        // Drops the window covered in the year before, which would otherwise be widened instead of
        // started anew.
        manager().clear();
        sql().execute(QStringLiteral("DELETE FROM target_day"));
        // Lies after the start of the window, so the days before it check that a weekly day does
        // not reach back before its first date.
        const QDateTime firstMonday = mondayOfDate(day(year, 3, 1));
        const TargetDayBean weekly
            = manager().updateTargetDay(target(QStringLiteral("w"), firstMonday, every(1, RepeatUnit::Week)));
        // Saved with an hour, and the next one without, so that both have to land on 20 May
        // whatever their time of day.
        const TargetDayBean once = manager().updateTargetDay(target(QStringLiteral("o"), day(year, 5, 20, 9)));
        const TargetDayBean sameDay = manager().updateTargetDay(target(QStringLiteral("s"), day(year, 5, 20)));
        follow(3);

        awaitTask(manager().loadDayOfTargets(y.now));
        EXPECT_EQ(manager().loadedRange(), (DateRange {y.marchStart, day(year, 4, 7)})) << year;
        awaitTask(manager().loadDayOfTargets(day(year, 4, 15)));
        awaitTask(manager().loadDayOfTargets(day(year, 5, 15)));
        // April and May were added to what March had covered: the start has stayed and the end has
        // moved on to 7 June.
        EXPECT_EQ(manager().loadedRange(), (DateRange {y.marchStart, day(year, 6, 7)})) << year;

        // Every Monday from the first one on, and the one-off days, over the
        // whole window.
        for (QDate date = y.marchStart.date(); date <= QDate(year, 6, 7); date = date.addDays(1)) {
            const qint64 sinceStart = firstMonday.date().daysTo(date);
            const bool monday = sinceStart >= 0 && sinceStart % 7 == 0;
            const bool may20 = date == QDate(year, 5, 20);
            // Asked for at 1:00, since the map has to answer for the whole day.
            EXPECT_EQ(manager().hasTargetDay(roundDate(date).addSecs(3600)), monday || may20)
                << date.toString(Qt::ISODate).toStdString();
        }
        EXPECT_FALSE(manager().hasTargetDay(day(year, 6, 9)));
        // Days saved later have a higher sort, which makes this the reverse of the order in which
        // they were saved.
        QList<qint64> onMay20 {*sameDay.targetId, *once.targetId};
        // 20 May is a Monday in 2024 but a Saturday in 2023, so the weekly day joins the list in
        // one of the two years. It was saved first and comes last.
        if (QDate(year, 5, 20).dayOfWeek() == Qt::Monday)
            onMay20.append(*weekly.targetId);
        EXPECT_EQ(idsOf(manager().targetsOfDay(day(year, 5, 20))), onMay20) << "highest sort first";

        // Back to April: all of it is covered already.
        QSignalSpy changes(&manager().dayTargetIds(), &ObservableBase::changed);
        awaitTask(manager().loadDayOfTargets(day(year, 4, 15)));
        // A month that is covered already must cause no signal, or each step back in the calendar
        // would redraw it.
        EXPECT_EQ(changes.size(), 0);
        EXPECT_EQ(manager().loadedRange(), (DateRange {y.marchStart, day(year, 6, 7)}));
        EXPECT_TRUE(manager().hasTargetDay(firstMonday));
    }
}

TEST_F(TargetDayManagerTest, ChangesAndNewDaysRecomputeTheDatesAndTheWholeWindow)
{
    ScopedFixedClock clock(day(2025, 1, 15, 10));
    // Nothing is covered yet on the fixed day.
    manager().clear();
    // Every other day from 15 January, so the 17th, the 19th and so on; the one-off on 3 February
    // lies inside the window of January.
    const TargetDayBean everyOtherDay
        = manager().updateTargetDay(target(QStringLiteral("d"), day(2025, 1, 15), every(2, RepeatUnit::Day)));
    const TargetDayBean once = manager().updateTargetDay(target(QStringLiteral("o"), day(2025, 2, 3)));
    follow(2);
    // The table's first result schedules both recomputations.
    ASSERT_TRUE(processEventsUntil([&] {
        // Waits for the results of both recomputations: the entry in the day map, and the
        // calculated date in the list.
        return manager().hasTargetDay(day(2025, 2, 3)) && manager().targetDays().get().last().calculatedNextDate;
    }));
    awaitTask(manager().loadDayOfTargets(day(2025, 2, 15)));
    const DateRange covered = manager().loadedRange();
    // January opened the window on 24 December, 8 days before the 1st, and February has carried
    // its end to 7 March.
    ASSERT_EQ(covered, (DateRange {day(2024, 12, 24), day(2025, 3, 7)}));

    // A deleted day leaves the calendar; the covered window stays.
    awaitTask(manager().deleteTargetDay(manager().targetDayOf(*once.targetId).value()));
    // Every other day from 15 January: 6 March, next to the window's end, is one.
    ASSERT_TRUE(processEventsUntil(
        [&] { return !manager().hasTargetDay(day(2025, 2, 3)) && manager().hasTargetDay(day(2025, 3, 6)); }));
    // 6 March is 50 days after 15 January and 7 March is 51, so the series hits the first and
    // misses the second. The wait above needs its second condition because the map is also without
    // 3 February while it is being rebuilt.
    EXPECT_FALSE(manager().hasTargetDay(day(2025, 3, 7)));
    EXPECT_EQ(manager().loadedRange(), covered);

    // The next day brings the next occurrence.
    clock.set(day(2025, 1, 16, 8));
    // Posted after the clock was moved, as the recomputation reads the current day. 16 January is
    // not part of the series, so the next date becomes the 17th.
    AppEventBus::instance().post(EventNewDay {});
    ASSERT_TRUE(processEventsUntil(
        [&] { return manager().targetDayOf(*everyOtherDay.targetId)->nextDate() == day(2025, 1, 17); }));

    // Deleting the last one empties the calendar too.
    awaitTask(manager().deleteTargetDay(manager().targetDayOf(*everyOtherDay.targetId).value()));
    ASSERT_TRUE(processEventsUntil([&] { return manager().dayTargetIds().get().isEmpty(); }));
    EXPECT_TRUE(manager().targetDays().get().isEmpty());
    // The map empties as the recomputation starts: a load queued behind it
    // ends after it, so nothing is still running when the test ends.
    awaitTask(manager().loadDayOfTargets(day(2025, 1, 16)));
}

TEST_F(TargetDayManagerTest, TheNearestUpcomingDayIsFeaturedElseTheClosestPassedOne)
{
    ScopedFixedClock clock(day(2025, 1, 15, 10));
    // Sets the calculated date by hand, so the choice of the featured day is tested apart from the
    // calculation and without any rows in the table.
    const auto withNext = [](qint64 id, std::optional<RepeatBean> repeat, const QDateTime &next) {
        TargetDayBean bean = target(QString::number(id), next, repeat);
        bean.targetId = id;
        bean.calculatedNextDate = next;
        return bean;
    };
    const struct
    {
        // The clock stands at 15 January. A day due today has distance 0 and counts as upcoming;
        // among passed days the 14th beats the 10th; and ids 5 and 6, both three days ahead, are
        // settled by their place in the list.
        const char *name;
        QList<TargetDayBean> days;
        std::optional<qint64> expected;
    } cases[] = {
        {"nothing to feature", {}, std::nullopt},
        {"a repeating day due today beats yesterday's one-off",
         {withNext(1, std::nullopt, day(2025, 1, 14)), withNext(2, every(1, RepeatUnit::Year), day(2025, 1, 15))},
         2},
        {"without upcoming days the closest passed one",
         {withNext(1, std::nullopt, day(2025, 1, 10)), withNext(2, std::nullopt, day(2025, 1, 14)),
          withNext(3, every(1, RepeatUnit::None), day(2024, 1, 14))},
         2},
        {"an upcoming one-off far ahead still beats a passed one",
         {withNext(1, std::nullopt, day(2025, 1, 14)), withNext(2, std::nullopt, day(2026, 1, 1))},
         2},
        {"equal distances keep the earlier in the list",
         {withNext(5, std::nullopt, day(2025, 1, 18)), withNext(6, every(1, RepeatUnit::Month), day(2025, 1, 18)),
          withNext(7, std::nullopt, day(2025, 1, 20))},
         5},
    };
    for (const auto &c : cases) {
        // Puts the list straight into the observable, past the database and the sorting.
        manager().targetDays().set(c.days);
        const std::optional<TargetDayBean> nearest = manager().nearestTargetDay();
        // Keeps an empty result apart from an id, so the case without days can be compared in the
        // same line.
        EXPECT_EQ(nearest ? nearest->targetId : std::nullopt, c.expected) << c.name;
    }
}

TEST_F(TargetDayManagerTest, WritesOrderNewDaysLastAndDeletionCleansUp)
{
    TargetDayManager &days = manager();
    // The first day gets sort 0 and the next one 1, and because the list shows the highest sort
    // first, the day added last appears on top.
    const TargetDayBean first = days.updateTargetDay(target(QStringLiteral("a"), day(2025, 1, 1)));
    TargetDayBean second = target(QStringLiteral("b"), day(2025, 2, 1));
    // Gives the second day a picture and a reminder, so that its deletion has something to clean
    // up.
    second.backgroundUri = QStringLiteral("https://img.test/b.jpg");
    second.notification = NotifyBean {.type = NotifyType::SameDay, .notifyId = QStringLiteral("event-7")};
    second = days.updateTargetDay(second);
    EXPECT_EQ(first.sort, 0);
    EXPECT_EQ(second.sort, 1);
    follow(2);
    EXPECT_EQ(idsOf(days.targetDays().get()), (QList<qint64> {*second.targetId, *first.targetId}));

    // A reorder rewrites every row at once.
    TargetDayBean a = first;
    TargetDayBean b = second;
    a.sort = 1;
    b.sort = 0;
    // Exchanges the two sort values in one call; the list must then turn round without a change to
    // the ids.
    days.updateTargetDays({a, b});
    ASSERT_TRUE(processEventsUntil([&] {
        return idsOf(days.targetDays().get()) == QList<qint64> {*first.targetId, *second.targetId};
    }));
    b.name = QStringLiteral("renamed");
    // A day that has an id is updated in its own row, so the id that comes back is the same.
    EXPECT_EQ(days.updateTargetDay(b).targetId, second.targetId);
    EXPECT_EQ(text(QStringLiteral("SELECT name FROM target_day WHERE targetId = ?1"), {*second.targetId}),
              QStringLiteral("renamed"));

    // Picture and reminder are taken from the day passed in, which copied them from second.
    awaitTask(days.deleteTargetDay(b));
    EXPECT_EQ(deletedPictures, QStringList {"https://img.test/b.jpg"});
    EXPECT_EQ(removedReminders, QStringList {"event-7"});
    // Read without waiting for events, so the list has to be up to date by the time the deletion
    // has finished.
    EXPECT_EQ(idsOf(days.targetDays().get()), QList<qint64> {*first.targetId});
    EXPECT_EQ(integers(QStringLiteral("SELECT targetId FROM target_day")), QList<qint64> {*first.targetId});

    // A reminder that cannot be removed does not keep the day; a day never
    // saved only has its reminder removed.
    days.setReminderDeleter([](std::optional<QString>) -> QCoro::Task<> {
        // The co_return behind the throw is not reached, yet it makes the lambda a coroutine. The
        // error therefore arrives when the task is awaited, as that of a real reminder service
        // would, and not out of the call itself.
        throw StateError(QStringLiteral("calendar gone"));
        co_return;
    });
    awaitTask(days.deleteTargetDay(a));
    EXPECT_TRUE(integers(QStringLiteral("SELECT targetId FROM target_day")).isEmpty());
    // The error ends in the log, and the row is deleted all the same.
    EXPECT_TRUE(loggedText().contains(QStringLiteral("calendar gone")));
    // Still the one picture from before, since this day had none.
    EXPECT_EQ(deletedPictures.size(), 1);
}

TEST_F(TargetDayManagerTest, AReplacedFileIsFollowedAfterTheReopen)
{
    manager().updateTargetDay(target(QStringLiteral("old"), day(2025, 1, 1)));
    follow(1);
    // The first callback changes the replacement file through the connection it is handed, and the
    // second starts the manager again once the database is open.
    replaceFileAndReopen(
        [](SqlConnection &file) {
            file.execute(QStringLiteral("DELETE FROM target_day"));
            file.execute(QStringLiteral("INSERT INTO target_day (name, sort) VALUES ('new', 0)"));
        },
        [] { return manager().init(); });
    ASSERT_TRUE(processEventsUntil([&] {
        // Checks the name as well as the size, because the old list also held exactly one day.
        const QList<TargetDayBean> &days = manager().targetDays().get();
        return days.size() == 1 && days.first().name == QStringLiteral("new");
    }));
    // A save after the reopening shows that the list follows the new database and has not merely
    // read it once.
    manager().updateTargetDay(target(QStringLiteral("newer"), day(2025, 1, 2)));
    EXPECT_TRUE(processEventsUntil([&] { return manager().targetDays().get().size() == 2; }));
}

TEST(TargetDayManagerWithoutDatabase, DatabaseOperationsRaiseTheStateError)
{
    // Closed explicitly, so the test does not depend on what ran before it.
    DB::instance().close();
    TargetDayManager &manager = TargetDayManager::instance();
    EXPECT_THROW(awaitTask(manager.init()), StateError);
    EXPECT_THROW(manager.updateTargetDay(target(QStringLiteral("x"), day(2025, 1, 1))), StateError);
    // Throws in the call itself, without anyone listening to the stream.
    EXPECT_THROW(manager.targetDayOfStream(1), StateError);
    TargetDayBean saved = target(QStringLiteral("x"), day(2025, 1, 1));
    // With an id the deletion has a row to remove and so needs the database.
    saved.targetId = 3;
    EXPECT_THROW(awaitTask(manager.deleteTargetDay(saved)), StateError);
    // A day without id needs no database.
    awaitTask(manager.deleteTargetDay(target(QStringLiteral("y"), day(2025, 1, 1))));
    // Leaves the shared manager empty for whichever test comes next.
    manager.clear();
}

} // namespace
