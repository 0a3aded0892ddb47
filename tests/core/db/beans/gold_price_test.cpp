// Gold price points from the server's realtime and history answers.
#include "common/clock.h"
#include "core/db/beans/gold_price.h"
#include "support/scoped_time_zone.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using nlohmann::ordered_json;

TEST(GoldPriceTest, Realtime)
{
    const QDateTime now(QDate(2024, 5, 31), QTime(15, 20, 1));
    // Missing parts of the time are filled from the clock, so it has to be fixed before the
    // answers are read.
    ScopedFixedClock clock(now);
    const GoldPrice full
        = GoldPrice::fromRealtime(ordered_json::parse(R"({"price":550.5,"date":"2024-05-30","time":"10:01:02"})"));
    EXPECT_EQ(full.time, QDateTime(QDate(2024, 5, 30), QTime(10, 1, 2)));
    EXPECT_DOUBLE_EQ(full.price, 550.5);
    // A time without a date is placed on today's date.
    EXPECT_EQ(GoldPrice::fromRealtime(ordered_json::parse(R"({"price":1,"time":"09:30:00"})")).time,
              QDateTime(QDate(2024, 5, 31), QTime(9, 30)));
    const GoldPrice untimed = GoldPrice::fromRealtime(ordered_json::parse(R"({"price":2.5})"));
    EXPECT_EQ(untimed.time, now);
    EXPECT_DOUBLE_EQ(untimed.price, 2.5);
    // An unreadable time is treated like a missing one and gives the present moment. A price sent
    // as text, in the next check, does not throw but reads as 0.
    EXPECT_EQ(GoldPrice::fromRealtime(ordered_json::parse(R"({"price":3,"time":"late"})")).time, now);
    EXPECT_DOUBLE_EQ(GoldPrice::fromRealtime(ordered_json::parse(R"({"price":"3"})")).price, 0.0);
}

TEST(GoldPriceTest, History)
{
    // Three dates with two prices cannot be paired reliably, so the whole answer is dropped.
    EXPECT_TRUE(GoldPrice::fromHistory(ordered_json::parse(R"({"date":["2024-05-29","2024-05-30","2024-05-31"],)"
                                                           R"("close":[1,2]})"))
                    .isEmpty());
    // 30 February does not exist. Reading ends there and keeps the points before it, so the valid
    // 31 May is not returned either.
    const QList<GoldPrice> partial = GoldPrice::fromHistory(
        ordered_json::parse(R"({"date":["2024-05-29","2024-02-30","2024-05-31"],"close":[1.5,2,3]})"));
    ASSERT_EQ(partial.size(), 1);
    EXPECT_EQ(partial.first().time, QDateTime(QDate(2024, 5, 29), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(partial.first().price, 1.5);
    EXPECT_EQ(GoldPrice::fromHistory(ordered_json::parse(R"({"date":["2024-05-29"],"close":[7]})")).size(), 1);
    EXPECT_TRUE(GoldPrice::fromHistory(ordered_json::object()).isEmpty());
    // A wrong type is different from missing data: it throws, while an object without the keys
    // gives an empty list.
    EXPECT_THROW(GoldPrice::fromHistory(ordered_json::parse(R"({"date":"2024-05-29","close":[1]})")), std::exception);
}

// America/Asuncion skipped midnight on 1 October 2023: that day's point still
// has a time, on that day.
TEST(GoldPriceTest, HistoryDayWithoutMidnight)
{
    const ScopedTimeZone zone("America/Asuncion");
    // If the zone data had a midnight on that day, the checks below would pass without testing the
    // gap, so the test stops here instead.
    ASSERT_FALSE(QDateTime(QDate(2023, 10, 1), QTime(0, 0)).isValid()) << "midnight is not skipped here";
    const QList<GoldPrice> points
        = GoldPrice::fromHistory(ordered_json::parse(R"({"date":["2023-10-01"],"close":[480.5]})"));
    ASSERT_EQ(points.size(), 1);
    EXPECT_TRUE(points.first().time.isValid());
    EXPECT_EQ(points.first().time.date(), QDate(2023, 10, 1));
}
