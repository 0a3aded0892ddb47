#include "core/managers/bill_type_manager.h"
#include "features/home/analysis/analyse_base.h"

#include <gtest/gtest.h>

namespace {

QDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms));
}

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
    const QDateTime lastSecond = at(2024, 3, 31, 23, 59, 59, 500);
    EXPECT_TRUE(previous.at(0) <= lastSecond && lastSecond < previous.at(1));
    EXPECT_FALSE(at(2024, 4, 1) < previous.at(1));
}

TEST(AnalyseBase, LastYearRangeOnlyForMonthsAndQuarters)
{
    const QList<QDateTime> february = {at(2024, 2, 1), endOf(2024, 2, 29)};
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
    BillTypeManager::instance().setTypes({lunch});
    const QList<PieChartItem> items = AnalyseBase::level2Items(
        {{7, QStringLiteral("ignored"), 30, 2}, {8, QString(), 0, 1}, {7, QString(), 90, 3}});
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(0).name, QStringLiteral("午餐"));
    EXPECT_DOUBLE_EQ(items.at(0).ratio, 0.25);
    EXPECT_DOUBLE_EQ(items.at(1).ratio, 0);
    EXPECT_EQ(AnalyseBase::level2Text(items.at(0)), QStringLiteral("30.00 [2笔, 25%]"));

    const QList<PieChartItem> zeros = AnalyseBase::level2Items({{7, QString(), 0, 1}, {7, QString(), 0, 2}});
    EXPECT_EQ(zeros.size(), 2);
    EXPECT_DOUBLE_EQ(zeros.at(1).ratio, 0);
    EXPECT_TRUE(AnalyseBase::level2Items({}).isEmpty());

    EXPECT_NE(AnalyseBase::level2ConnectorColor(0.05, 300, nullptr),
              AnalyseBase::level2ConnectorColor(0.5, 300, nullptr));
}

} // namespace
