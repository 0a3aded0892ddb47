// The end of an item's validity from its start and period text.
#include "core/db/beans/valid_period.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace {

QDateTime periodAt(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

TEST(ValidPeriodTest, EndOfThePeriod)
{
    // The period reads "unit,count", with 1 for days, 2 for months and 3 for years. Months and
    // years keep the day where they can and otherwise stop at the month's last day: 31 January
    // plus one month is 29 February in 2024 and 28 February in 2023. A negative count goes back.
    // An unknown unit, a count that is missing or no number, or a third part gives no end.
    const struct
    {
        QDateTime start;
        const char *period;
        std::optional<QDateTime> end;
    } cases[] = {
        {periodAt(2024, 1, 31, 9), "2,1", periodAt(2024, 2, 29, 9)},
        {periodAt(2023, 1, 31), "2,1", periodAt(2023, 2, 28)},
        {periodAt(2024, 2, 29), "3,1", periodAt(2025, 2, 28)},
        {periodAt(2024, 2, 29), "3,4", periodAt(2028, 2, 29)},
        {periodAt(2024, 3, 1, 8, 30), "1,10", periodAt(2024, 3, 11, 8, 30)},
        {periodAt(2024, 12, 25), "1,10", periodAt(2025, 1, 4)},
        {periodAt(2024, 5, 31), "2,-1", periodAt(2024, 4, 30)},
        {periodAt(2024, 1, 1), "4,1", std::nullopt},
        {periodAt(2024, 1, 1), "2", std::nullopt},
        {periodAt(2024, 1, 1), "1,2,3", std::nullopt},
        {periodAt(2024, 1, 1), "1,x", std::nullopt},
        {periodAt(2024, 1, 1), "", std::nullopt},
    };
    for (const auto &[start, period, end] : cases)
        EXPECT_EQ(ValidPeriod::calculateValidTo(start, QLatin1String(period)), end)
            << period << " from " << start.toString(Qt::ISODate).toStdString();
}

TEST(ValidPeriodTest, DaysStayCalendarDaysOverDaylightSaving)
{
    const ScopedTimeZone zone("Europe/Berlin");
    // Ten days from midnight over the spring and autumn changes end at
    // midnight, not at 23:00 or 01:00 of a neighbouring day.
    EXPECT_EQ(ValidPeriod::calculateValidTo(periodAt(2026, 3, 25), QStringLiteral("1,10")), periodAt(2026, 4, 4));
    EXPECT_EQ(ValidPeriod::calculateValidTo(periodAt(2026, 10, 20), QStringLiteral("1,10")), periodAt(2026, 10, 30));
    // Only 239 hours lie between these two midnights, yet they are 10 days apart by the clock on
    // the wall.
    EXPECT_EQ(wallClockDaysBetween(periodAt(2026, 3, 25), periodAt(2026, 4, 4)), 10);
    // Backwards the result is negative, and a part day is cut off towards zero: 9 days and 23
    // hours give −9, not −10.
    EXPECT_EQ(wallClockDaysBetween(periodAt(2026, 4, 4), periodAt(2026, 3, 25, 1)), -9);
}

TEST(ValidPeriodTest, CopyReplacesOnlyWhatIsGiven)
{
    const ValidPeriod period {periodAt(2024, 1, 1), periodAt(2024, 2, 1), QStringLiteral("2,1")};
    EXPECT_EQ(period.copyWith(), period);
    // The arguments are the period, the start and the end; nullopt keeps the old value, here the
    // start.
    const ValidPeriod longer = period.copyWith(QStringLiteral("3,1"), std::nullopt, periodAt(2025, 1, 1));
    EXPECT_EQ(longer.period, QStringLiteral("3,1"));
    EXPECT_EQ(longer.validFrom, periodAt(2024, 1, 1));
    EXPECT_EQ(longer.validTo, periodAt(2025, 1, 1));
    EXPECT_EQ(period.copyWith(std::nullopt, periodAt(2023, 6, 1)).validFrom, periodAt(2023, 6, 1));
}

} // namespace
