// Repeat rules, reminders and the derived values of target days.
#include "common/clock.h"
#include "common/lunar_calendar.h"
#include "core/db/beans/notify_bean.h"
#include "core/db/beans/repeat_bean.h"
#include "core/db/beans/target_day_bean.h"
#include "core/db/structured_converters.h"
#include "support/scoped_time_zone.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

QDateTime repeatAt(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

} // namespace

TEST(RepeatBeanTest, SolarSteps)
{
    const RepeatBean monthly {1, RepeatUnit::Month};
    // The third argument supplies the day to aim for. With 31 January there, a step from 29
    // February returns to 31 March; without it the same step gives 29 March.
    EXPECT_EQ(monthly.nextDate(repeatAt(2024, 1, 31), 1, repeatAt(2024, 1, 31)), repeatAt(2024, 2, 29));
    EXPECT_EQ(monthly.nextDate(repeatAt(2024, 2, 29), 1, repeatAt(2024, 1, 31)), repeatAt(2024, 3, 31));
    EXPECT_EQ(monthly.nextDate(repeatAt(2024, 2, 29)), repeatAt(2024, 3, 29));
    // A month step drops the time of day, 18:00 becoming midnight, while the week and day steps
    // below keep theirs.
    EXPECT_EQ(monthly.nextDate(repeatAt(2024, 1, 15, 18)), repeatAt(2024, 2, 15));
    EXPECT_EQ(monthly.nextDate(repeatAt(2024, 11, 30), 3), repeatAt(2025, 2, 28));

    const RepeatBean yearly {1, RepeatUnit::Year};
    const QDateTime leapDay = repeatAt(2024, 2, 29);
    QDateTime date = leapDay;
    for (const QDateTime &expected : {repeatAt(2025, 2, 28), repeatAt(2026, 2, 28), repeatAt(2027, 2, 28), repeatAt(2028, 2, 29)}) {
        // Each result feeds the next step while leapDay stays fixed, which brings the date back to
        // 29 February in 2028 after three years on the 28th.
        date = yearly.nextDate(date, 1, leapDay);
        EXPECT_EQ(date, expected);
    }
    EXPECT_EQ(yearly.nextDate(leapDay, 4, leapDay), repeatAt(2028, 2, 29));

    // The rule's count is multiplied by the steps: 2 weeks times 3 is 42 days.
    EXPECT_EQ(RepeatBean({2, RepeatUnit::Week}).nextDate(repeatAt(2024, 1, 15, 10, 30), 3), repeatAt(2024, 2, 26, 10, 30));
    EXPECT_EQ(RepeatBean({5, RepeatUnit::Day}).nextDate(repeatAt(2024, 2, 27, 9)), repeatAt(2024, 3, 3, 9));
    EXPECT_EQ(RepeatBean({1, RepeatUnit::None}).nextDate(repeatAt(2024, 1, 15, 10, 30)), repeatAt(2024, 1, 15, 10, 30));
}

TEST(RepeatBeanTest, LunarSteps)
{
    // 2023 has a leap second month (22 March to 19 April); 2024 has none.
    ASSERT_EQ(LunarCalendar::leapMonth(2023), 2);
    const LunarDate newYear2023 = LunarCalendar::fromSolar(QDate(2023, 1, 22));
    ASSERT_EQ(newYear2023.month, 1);
    ASSERT_EQ(newYear2023.day, 1);

    const RepeatBean yearly {1, RepeatUnit::Year};
    // The step is a lunar year: with its leap month 2023 has 13 months, so it covers 384 days.
    EXPECT_EQ(yearly.nextLunarDate(newYear2023, repeatAt(2023, 1, 22), 0, 1).solar, QDate(2024, 2, 10));

    const LunarDate leapSecond = LunarCalendar::fromSolar(QDate(2023, 3, 22));
    ASSERT_TRUE(leapSecond.isLeapMonth);
    // The next year lacks the leap month: its ordinary second month.
    const LunarDate nextYear = yearly.nextLunarDate(leapSecond, repeatAt(2023, 3, 22), 2, 1);
    EXPECT_EQ(nextYear.month, 2);
    EXPECT_FALSE(nextYear.isLeapMonth);
    EXPECT_EQ(nextYear.solar, QDate(2024, 3, 10));

    // Monthly steps count ordinary months, skipping the leap month.
    const LunarDate second = LunarCalendar::fromSolar(QDate(2023, 2, 20));
    ASSERT_EQ(second.month, 2);
    ASSERT_FALSE(second.isLeapMonth);
    // The leap month starts on 22 March, and a plain step to the following month would land there.
    // The expected third month begins 59 days after 20 February.
    const LunarDate third = RepeatBean({1, RepeatUnit::Month}).nextLunarDate(second, repeatAt(2023, 2, 20), 0, 1);
    EXPECT_EQ(third.month, 3);
    EXPECT_EQ(third.solar, QDate(2023, 4, 20));

    // A day step works from the solar argument: 9 February 2024 gives the 10th, though second lies
    // in 2023. The None unit ignores that argument and returns second itself.
    EXPECT_EQ(RepeatBean({1, RepeatUnit::Day}).nextLunarDate(second, repeatAt(2024, 2, 9), 0, 1).solar, QDate(2024, 2, 10));
    EXPECT_EQ(RepeatBean({1, RepeatUnit::None}).nextLunarDate(second, repeatAt(2024, 2, 9), 0, 1), second);
}

TEST(RepeatBeanTest, JsonForm)
{
    const RepeatBean rule {3, RepeatUnit::Week};
    EXPECT_EQ(rule.toJson().dump(), R"({"count":3,"unit":"RepeatUnit.Week"})");
    EXPECT_EQ(RepeatBean::fromJson(rule.toJson()), rule);
    // Unknown unit text falls back to Year, whereas a missing count throws.
    EXPECT_EQ(RepeatBean::fromJson(nlohmann::ordered_json::parse(R"({"count":1,"unit":"daily"})")).unit,
              RepeatUnit::Year);
    EXPECT_THROW(RepeatBean::fromJson(nlohmann::ordered_json::parse(R"({"unit":"RepeatUnit.Day"})")), std::exception);

    const RepeatConverter &converter = RepeatConverter::instance();
    // No value maps to no value in both directions. A QString without text still counts as a
    // value, and decoding it throws.
    EXPECT_FALSE(converter.decode(std::nullopt));
    EXPECT_FALSE(converter.encode(std::nullopt));
    EXPECT_THROW(converter.decode(QString()), std::exception);
    EXPECT_EQ(converter.decode(converter.encode(rule)), rule);
}

TEST(NotifyBeanTest, JsonForm)
{
    const NotifyBean reminder {QTime(8, 5), NotifyType::Before7, std::nullopt};
    // Hour and minute are written without leading zeros, 08:05 as 8:5, and a missing id is written
    // as null rather than left out.
    EXPECT_EQ(reminder.toJson().dump(), R"({"time":"8:5","type":"NotifyType.Before7","notifyId":null})");
    EXPECT_EQ(NotifyBean::fromJson(reminder.toJson()), reminder);

    const NotifyBean untimed
        = NotifyBean::fromJson(nlohmann::ordered_json::parse(R"({"type":"soon","notifyId":"e1"})"));
    EXPECT_FALSE(untimed.time);
    EXPECT_EQ(untimed.type, NotifyType::None);
    EXPECT_EQ(untimed.notifyId, QStringLiteral("e1"));
    EXPECT_THROW(NotifyBean::fromJson(nlohmann::ordered_json::parse(R"({"time":"9"})")), std::exception);
    // A time needs both parts, so "9" throws, but a part that is no number reads as 0.
    EXPECT_EQ(NotifyBean::fromJson(nlohmann::ordered_json::parse(R"({"time":"x:30"})")).time, QTime(0, 30));

    EXPECT_THROW(NotifyConverter::instance().decode(QString()), std::exception);
    EXPECT_FALSE(NotifyConverter::instance().decode(std::nullopt));
}

TEST(TargetDayBeanTest, DaysAndPassed)
{
    ScopedFixedClock clock(repeatAt(2024, 3, 10, 15));
    TargetDayBean day;
    day.name = QStringLiteral("d");
    struct Case
    {
        QDateTime date;
        int days;
        bool passed;
    };
    // Calendar days decide, not hours: 01:00 today is 0 days and not passed although the clock
    // shows 15:00, and 23:00 tomorrow is 1 day.
    for (const Case &c : {Case {repeatAt(2024, 3, 9, 20), 2, true}, Case {repeatAt(2024, 3, 10, 1), 0, false},
                          Case {repeatAt(2024, 3, 11, 23), 1, false}}) {
        day.date = c.date;
        EXPECT_EQ(day.days(), c.days) << c.date.toString().toStdString();
        EXPECT_EQ(day.isPassed(), c.passed);
    }
    day.date = repeatAt(2020, 1, 1);
    day.repeat = RepeatBean {1, RepeatUnit::Year};
    EXPECT_FALSE(day.isPassed());
    // Once set, this is the date that nextDate returns and days counts to: 10 March to 1 April is
    // 22.
    day.calculatedNextDate = repeatAt(2024, 4, 1);
    EXPECT_EQ(day.nextDate(), repeatAt(2024, 4, 1));
    EXPECT_EQ(day.days(), 22);
}

// Europe/Berlin moves to summer time on 31 March 2024 (a 23-hour day).
TEST(TargetDayBeanTest, DayCountsAcrossADaylightSavingChange)
{
    const ScopedTimeZone zone("Europe/Berlin");
    ASSERT_NE(repeatAt(2024, 1, 1).offsetFromUtc(), repeatAt(2024, 7, 1).offsetFromUtc()) << "no daylight saving in effect";
    ScopedFixedClock clock(repeatAt(2024, 3, 30, 0, 30));
    TargetDayBean day;
    day.name = QStringLiteral("d");
    day.date = repeatAt(2024, 4, 2, 0, 10);
    // The two times are 70 hours and 40 minutes apart, less than three full days, so the count has
    // to come from the dates.
    EXPECT_EQ(day.days(), 3);
    // 24 hours later would be 00:30 on 1 April; seven times 24 hours in the weekly case would end
    // at 01:30.
    EXPECT_EQ(RepeatBean({1, RepeatUnit::Day}).nextDate(repeatAt(2024, 3, 30, 23, 30)), repeatAt(2024, 3, 31, 23, 30));
    EXPECT_EQ(RepeatBean({1, RepeatUnit::Week}).nextDate(repeatAt(2024, 3, 27, 0, 30)), repeatAt(2024, 4, 3, 0, 30));
}

// America/Santiago starts summer time at midnight: 8 September 2024 has no
// 00:00. A monthly step onto that day still gives a time on that day.
TEST(RepeatBeanTest, MidnightSkippedByDaylightSaving)
{
    const ScopedTimeZone zone("America/Santiago");
    ASSERT_FALSE(repeatAt(2024, 9, 8).isValid()) << "midnight is not skipped here";
    // The month step resets 10:00 to midnight, which this day lacks, so the result moves to 01:00.
    const QDateTime next = RepeatBean({1, RepeatUnit::Month}).nextDate(repeatAt(2024, 8, 8, 10));
    ASSERT_TRUE(next.isValid());
    EXPECT_EQ(next.date(), QDate(2024, 9, 8));
    EXPECT_EQ(next.time(), QTime(1, 0));
}

TEST(TargetDayBeanTest, JsonFormCarriesRulesAsText)
{
    TargetDayBean day;
    day.targetId = 4;
    day.name = QStringLiteral("生日");
    day.date = QDateTime::fromMSecsSinceEpoch(1700000000000);
    day.isNongli = true;
    day.repeat = RepeatBean {1, RepeatUnit::Year};
    day.notification = NotifyBean {std::nullopt, NotifyType::SameDay, std::nullopt};
    day.foregroundColor = QColor(0x11, 0x22, 0x33);
    const nlohmann::ordered_json json = day.toJson();
    // The rule is stored as a string holding JSON text, not as a nested object.
    EXPECT_EQ(json["repeat"], R"({"count":1,"unit":"RepeatUnit.Year"})");
    EXPECT_EQ(json["date"], 1700000000000);
    EXPECT_EQ(json["foregroundColor"], 0xFF112233);
    // Unset fields are written as null and still count among the 14 entries.
    EXPECT_TRUE(json["del"].is_null());
    EXPECT_EQ(json.size(), 14u);
    const TargetDayBean back = TargetDayBean::fromJson(json);
    EXPECT_EQ(back.repeat, day.repeat);
    EXPECT_EQ(back.notification, day.notification);
    EXPECT_EQ(back.foregroundColor, day.foregroundColor);
    EXPECT_EQ(back.date, day.date);
    EXPECT_THROW(TargetDayBean::fromJson(nlohmann::ordered_json::parse(R"({"targetId":1})")), std::exception);
}
