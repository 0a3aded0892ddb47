/*
 * Pins down the calculations behind the analysis charts without opening a page. The range tests
 * pass literal dates to AnalyseBase and compare both bounds of the result. The slice test first
 * puts a type into the shared BillTypeManager, because rows named by type are looked up there, and
 * then follows the rows through filtering, shares, texts and colours. Expected colours are read
 * from the theme and palette in force, so a new theme doesn't break them.
 */
#include "app/app_theme.h"
#include "core/managers/bill_type_manager.h"
#include "features/home/analysis/analyse_base.h"
#include "support/scoped_time_zone.h"
#include "widgets/color_palette.h"

#include <gtest/gtest.h>

namespace {

QDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms));
}

// The last millisecond of a day, for periods given with an inclusive end. The expected previous
// periods end at a midnight instead.
QDateTime endOf(int year, int month, int day)
{
    return at(year, month, day, 23, 59, 59, 999);
}

TEST(AnalyseBase, LastRangeEndsWhereTheGivenPeriodStarts)
{
    struct Case
    {
        const char *name;
        AnalyseDateUnit unit;
        QList<QDateTime> range;
        QList<QDateTime> expected;
    };
    // A month steps back by calendar month and an overflowing day rolls on: 31 February 2024 is
    // two days past the 29th, so 2 March, while 2023 gives 3 March. A quarter first snaps to its
    // own start: 20 May belongs to the quarter from 1 April, so the previous one runs from 1
    // January to 1 April. A week moves both bounds by seven days, and all time comes back
    // unchanged.
    const QList<Case> cases = {
        {"month", AnalyseDateUnit::Month, {at(2024, 1, 1), endOf(2024, 1, 31)}, {at(2023, 12, 1), at(2024, 1, 1)}},
        {"book month from the 15th",
         AnalyseDateUnit::Month,
         {at(2024, 3, 15), endOf(2024, 4, 14)},
         {at(2024, 2, 15), at(2024, 3, 15)}},
        {"31 February rolls into March",
         AnalyseDateUnit::Month,
         {at(2024, 3, 31), endOf(2024, 4, 30)},
         {at(2024, 3, 2), at(2024, 3, 31)}},
        {"31 February of a common year",
         AnalyseDateUnit::Month,
         {at(2023, 3, 31), endOf(2023, 4, 30)},
         {at(2023, 3, 3), at(2023, 3, 31)}},
        {"quarter from May",
         AnalyseDateUnit::Quarter,
         {at(2024, 5, 20), endOf(2024, 6, 30)},
         {at(2024, 1, 1), at(2024, 4, 1)}},
        {"quarter from February",
         AnalyseDateUnit::Quarter,
         {at(2024, 2, 1), endOf(2024, 3, 31)},
         {at(2023, 10, 1), at(2024, 1, 1)}},
        {"year", AnalyseDateUnit::Year, {at(2024, 1, 1), endOf(2024, 12, 31)}, {at(2023, 1, 1), at(2024, 1, 1)}},
        {"week",
         AnalyseDateUnit::Week,
         {at(2024, 3, 4, 8), at(2024, 3, 11, 8)},
         {at(2024, 2, 26, 8), at(2024, 3, 4, 8)}},
        {"all", AnalyseDateUnit::All, {at(2020, 1, 1), at(2024, 1, 1)}, {at(2020, 1, 1), at(2024, 1, 1)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AnalyseBase::lastRange(c.unit, c.range), c.expected) << c.name;
}

TEST(AnalyseBase, QuarterEndKeepsTheLastSecondsInside)
{
    const QList<QDateTime> previous
        = AnalyseBase::lastRange(AnalyseDateUnit::Quarter, {at(2024, 5, 1), at(2024, 7, 1)});
    // Half a second before midnight still belongs to the old quarter. An end of 23:59:59 would
    // lose it.
    const QDateTime lastSecond = at(2024, 3, 31, 23, 59, 59, 500);
    EXPECT_TRUE(previous.at(0) <= lastSecond && lastSecond < previous.at(1));
    EXPECT_FALSE(at(2024, 4, 1) < previous.at(1));
}

TEST(AnalyseBase, LastYearRangeOnlyForMonthsAndQuarters)
{
    const QList<QDateTime> february = {at(2024, 2, 1), endOf(2024, 2, 29)};
    // 2023 has no 29 February, so the end falls back to the 28th and keeps its time of day.
    EXPECT_EQ(AnalyseBase::lastYearRange(AnalyseDateUnit::Month, february),
              (QList<QDateTime> {at(2023, 2, 1), endOf(2023, 2, 28)}));
    EXPECT_TRUE(AnalyseBase::lastYearRange(AnalyseDateUnit::Quarter, february).has_value());
    for (AnalyseDateUnit unit : {AnalyseDateUnit::All, AnalyseDateUnit::Year, AnalyseDateUnit::Week})
        EXPECT_FALSE(AnalyseBase::lastYearRange(unit, february).has_value());
}

TEST(AnalyseBase, LevelTwoItemsAndTexts)
{
    BillTypeBean lunch;
    lunch.tid = 7;
    lunch.name = QStringLiteral("午餐");
    BillTypeManager::instance().setTypesForTest({lunch});
    // The second level names its rows by type and keeps zero and negative rows.
    const QList<PieChartItem> items = PieChartItem::fromSQLAnalyse(
        {{7, QStringLiteral("ignored"), 30, 2}, {8, QString(), 0, 1}, {7, QString(), 90, 3}}, true, false);
    // The three rows total 30 + 0 + 90 = 120, so the first share is 30 / 120 = 0.25.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(0).name, QStringLiteral("午餐"));
    EXPECT_EQ(items.at(0).id, 7);
    EXPECT_EQ(items.at(0).count, 2);
    EXPECT_DOUBLE_EQ(items.at(0).percentage, 0.25);
    EXPECT_DOUBLE_EQ(items.at(1).percentage, 0);
    EXPECT_EQ(AnalyseBase::level2Text(items.at(0)), QStringLiteral("30.00 [2笔, 25%]"));

    const QList<PieChartItem> zeros
        = PieChartItem::fromSQLAnalyse({{7, QString(), 0, 1}, {7, QString(), 0, 2}}, true, false);
    ASSERT_EQ(zeros.size(), 2);
    // With a total of 0 the share must be a plain 0, not the result of 0 / 0.
    EXPECT_DOUBLE_EQ(zeros.at(1).percentage, 0);
    EXPECT_EQ(AnalyseBase::level2Text(zeros.at(1)), QStringLiteral("0.00 [2笔, 0%]"));
    EXPECT_TRUE(PieChartItem::fromSQLAnalyse({}, true, false).isEmpty());

    // By default rows that are not above 0 go before the shares are taken,
    // and the rows keep their own names.
    const QList<PieChartItem> kept = PieChartItem::fromSQLAnalyse(
        {{1, QStringLiteral("Alice"), 60, 1}, {2, QStringLiteral("Bob"), -5, 1}, {3, QStringLiteral("Eve"), 20, 4}},
        false);
    // Bob's -5 is gone before the sum: 60 / (60 + 20) = 0.75. Counted in, it would give 60 / 75 =
    // 0.8.
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept.at(1).name, QStringLiteral("Eve"));
    EXPECT_DOUBLE_EQ(kept.at(0).percentage, 0.75);

    // Slices take the chart palette in force for their count, slice by
    // slice; a list without a positive total keeps none.
    EXPECT_EQ(kept.at(0).color, ColorPalette::colorWithId(0, 2));
    // The colour index is the position after filtering: Eve was the third row but is slice 1 of 2.
    EXPECT_EQ(kept.at(1).color, ColorPalette::colorWithId(1, 2));
    EXPECT_NE(kept.at(1).color, kept.at(0).color);
    EXPECT_FALSE(zeros.at(0).color.isValid());
    const QList<QColor> five = PieChartItem::palette(5);
    ASSERT_EQ(five.size(), 5);
    for (qsizetype i = 0; i < five.size(); ++i)
        EXPECT_EQ(five.at(i), ColorPalette::colorWithId(i, 5));
}

TEST(AnalyseBase, ConnectorsReachIntoTheParentBarOnlyPastTheIndent)
{
    const QColor divider = AppTheme::instance().installed().divider;
    // 30 of 300 units is a ratio of 0.1: below it the bar ends before the indent.
    EXPECT_EQ(AnalyseBase::level2ConnectorColor(0.099, 300, nullptr), divider);
    EXPECT_EQ(AnalyseBase::level2ConnectorColor(0.1, 300, nullptr), AppTheme::instance().tintColor());
    // A width of 0 puts the bar's end at 0, before the indent, whatever the ratio.
    EXPECT_EQ(AnalyseBase::level2ConnectorColor(0.5, 0, nullptr), divider);
}

TEST(AnalyseBase, WeekKeepsTheTimeOfDayAcrossADaylightSavingChange)
{
    // The zone must be in force before the local times below are built. Taking 7 × 24 hours from 1
    // April 08:30 would give 07:30 on 25 March, because the clocks moved in between; stepping by
    // calendar days keeps 08:30.
    const ScopedTimeZone berlin("Europe/Berlin");
    // Summer time began on 31 March 2024.
    const QList<QDateTime> previous
        = AnalyseBase::lastRange(AnalyseDateUnit::Week, {at(2024, 4, 1, 8, 30), at(2024, 4, 7, 23, 59, 59, 999)});
    EXPECT_EQ(previous, (QList<QDateTime> {at(2024, 3, 25, 8, 30), at(2024, 3, 31, 23, 59, 59, 999)}));
    EXPECT_EQ(previous.at(0).time(), QTime(8, 30));
}

} // namespace
