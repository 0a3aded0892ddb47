/*
 * Checks the figures behind the bill charts and how the chart widgets react to taps, new data,
 * zooming and scrolling. Rows keyed by date text go through the static series functions first, so
 * the period arithmetic is tested without a widget; the widget tests then feed similar rows to a
 * chart, give it a size and drive it by direct calls. Animations are stepped by setting their
 * time, so no test waits for one. The open observer, the key-value store and the clock are shared
 * beyond one chart, so tests that touch them set them up first, and the observer and stored key
 * are cleared afterwards.
 */
#include "common/clock.h"
#include "features/functions/charts/bill_bar_line_chart.h"
#include "features/functions/charts/sf_line_chart.h"
#include "platform/key_value_store.h"
#include "support/test_environment.h"

#include <QVariantAnimation>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Builds a local time on the full hour. Midnight is the default because period bounds and item
// dates sit there; the hour is given only where a current time within the day matters.
QDateTime lineAt(int year, int month, int day, int hour = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

// The length of the date text decides which grouping a row can match: "2024-06-05" is a day key
// and "2024-06" a month key.
SQLIncomeBean incomeRow(const QString &date, double income, double payout)
{
    SQLIncomeBean row;
    row.date = date;
    row.income = income;
    row.payout = payout;
    return row;
}

TEST(BillLineSeries, PeriodsLabelsAndValuesByUnit)
{
    // Day and month keys are mixed on purpose. The 99s under "2024-06" must not leak into the
    // daily figures of June, nor the day row into the monthly ones.
    const QList<SQLIncomeBean> rows
        = {incomeRow(QStringLiteral("2024-06-05"), 10, 40), incomeRow(QStringLiteral("2024-06"), 99, 99),
           incomeRow(QStringLiteral("2024-03"), 7, 2)};
    const QList<BarItem> june
        = BillLineSeries::seriesData(rows, AnalyseDateUnit::Month, 2, lineAt(2024, 6, 1), lineAt(2024, 7, 1));
    // The end is exclusive: 1 June up to 1 July gives 30 items, with none for 1 July.
    ASSERT_EQ(june.size(), 30);
    QList<int> labelled;
    for (int i = 0; i < june.size(); ++i) {
        if (!june.at(i).label.isEmpty())
            labelled.append(june.at(i).date.date().day());
    }
    // Days without a label have an empty text, not a missing item. Labels start on the 1st and
    // come every fourth day, so the last falls on 1 + 7 * 4 = 29.
    EXPECT_EQ(labelled, (QList<int> {1, 5, 9, 13, 17, 21, 25, 29}));
    // Index 4 is 5 June. Type 2 picks the payout, hence 40 and neither the income of 10 nor the
    // month row's 99.
    EXPECT_EQ(june.at(4).value, 40);
    EXPECT_EQ(june.at(4).label, QStringLiteral("5日"));

    // A quarter is keyed by day, so its rows must be grouped by day too.
    const QList<BarItem> quarter
        = BillLineSeries::seriesData(rows, AnalyseDateUnit::Quarter, 0, lineAt(2024, 4, 1), lineAt(2024, 7, 1));
    // April, May and June give 30 + 31 + 30 = 91 daily items. Index 61 is 1 June, so 5 June is
    // index 65.
    ASSERT_EQ(quarter.size(), 91);
    EXPECT_EQ(quarter.at(65).date, lineAt(2024, 6, 5));
    // Type 0 is income minus payout, 10 - 40 = -30, so a value may be negative.
    EXPECT_EQ(quarter.at(65).value, -30);

    const QList<BarItem> year
        = BillLineSeries::seriesData(rows, AnalyseDateUnit::Year, 1, lineAt(2024, 1, 1), lineAt(2025, 1, 1));
    // A year has one item per month, matched by month key. March is index 2 and type 1 takes its
    // income, 7.
    ASSERT_EQ(year.size(), 12);
    EXPECT_EQ(year.at(2).value, 7);
    EXPECT_EQ(year.at(11).date, lineAt(2024, 12, 1));
    EXPECT_EQ(
        BillLineSeries::seriesData(rows, AnalyseDateUnit::Week, 1, lineAt(2024, 6, 3), lineAt(2024, 6, 10)).size(), 7);
    // The All unit gives no items here, even with bounds and rows that would fill a year.
    EXPECT_TRUE(
        BillLineSeries::seriesData(rows, AnalyseDateUnit::All, 1, lineAt(2024, 1, 1), lineAt(2025, 1, 1)).isEmpty());
}

// The divisor of an average counts the running day or month as elapsed, and a finished period
// counts in full. A period that has not begun also counts in full, which keeps the divisor from
// being zero.
TEST(BillLineSeries, AveragesDivideByThePeriodsElapsedInTheirOwnUnit)
{
    struct Case
    {
        const char *name;
        AnalyseDateUnit unit;
        QDateTime start;
        QDateTime end;
        // The current time is passed in, so these cases do not depend on the day the test runs.
        QDateTime now;
        int expected;
    };
    // Both ends count: 10 to 12 May is 3 days. The quarter under way has 30 days of April plus 15
    // of May, 45, and the past one 31 + 29 + 31 = 91 in a leap year. Years count months instead,
    // so 3 May gives 5.
    const QList<Case> cases = {
        {"current month on the 10th", AnalyseDateUnit::Month, lineAt(2024, 6, 1), lineAt(2024, 7, 1),
         lineAt(2024, 6, 10, 9), 10},
        {"past June", AnalyseDateUnit::Month, lineAt(2024, 6, 1), lineAt(2024, 7, 1), lineAt(2024, 7, 2), 30},
        {"past leap February", AnalyseDateUnit::Month, lineAt(2024, 2, 1), lineAt(2024, 3, 1), lineAt(2024, 7, 2), 29},
        {"book month from the 10th, on the 12th", AnalyseDateUnit::Month, lineAt(2024, 5, 10), lineAt(2024, 6, 10),
         lineAt(2024, 5, 12), 3},
        {"book month from the 10th, past", AnalyseDateUnit::Month, lineAt(2024, 5, 10), lineAt(2024, 6, 10),
         lineAt(2024, 8, 1), 31},
        {"current quarter in its second month, by days", AnalyseDateUnit::Quarter, lineAt(2024, 4, 1),
         lineAt(2024, 7, 1), lineAt(2024, 5, 15), 45},
        {"past quarter, by days", AnalyseDateUnit::Quarter, lineAt(2024, 1, 1), lineAt(2024, 4, 1), lineAt(2024, 5, 15),
         91},
        {"current year in May", AnalyseDateUnit::Year, lineAt(2024, 1, 1), lineAt(2025, 1, 1), lineAt(2024, 5, 3), 5},
        {"last year", AnalyseDateUnit::Year, lineAt(2023, 1, 1), lineAt(2024, 1, 1), lineAt(2024, 5, 3), 12},
        {"week under way", AnalyseDateUnit::Week, lineAt(2024, 6, 3), lineAt(2024, 6, 10), lineAt(2024, 6, 5, 20), 3},
        {"week not begun", AnalyseDateUnit::Week, lineAt(2024, 6, 10), lineAt(2024, 6, 17), lineAt(2024, 6, 5), 7},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BillLineSeries::avgDays(c.unit, c.start, c.end, c.now), c.expected) << c.name;

    // The chart's constructor takes no current time, so the clock is fixed before it is built.
    // From 1 April to 15 May is 45 days, and 90 / 45 = 2.
    const ScopedFixedClock clock(lineAt(2024, 5, 15));
    const QList<SQLIncomeBean> rows = {incomeRow(QStringLiteral("2024-04-02"), 0, 90)};
    const BillLineChart chart(rows, {}, AnalyseDateUnit::Quarter, 2, lineAt(2024, 4, 1), lineAt(2024, 7, 1),
                              LineChartMode::bar);
    ASSERT_TRUE(chart.average().has_value());
    EXPECT_DOUBLE_EQ(*chart.average(), 2.0);
}

// Opening an item narrows the unit by one step: a bar of a year opens a month, a bar of a week
// opens one day, and a bar under All opens a whole year.
TEST(BillLineSeries, TheDrillDownCoversItsWholePeriod)
{
    BillQueryFilter filter;
    filter.bids = {3};
    filter.tids = {20};
    // Set only to show that the drill-down drops it, while the book ids are carried over.
    filter.keyword = QStringLiteral("not carried");
    const AnalyseBillListArgs march = BillLineSeries::drillDown(AnalyseDateUnit::Year, lineAt(2024, 3, 1), filter, 2);
    EXPECT_EQ(march.unit, AnalyseDateUnit::Month);
    EXPECT_EQ(march.filter.range, (BillDateRange {lineAt(2024, 3, 1), lineAt(2024, 4, 1)}));
    EXPECT_EQ(march.filter.income, 2);
    // False here, where the filter names a type id, and true below for the empty filter.
    EXPECT_FALSE(march.filter.includeSubType);
    EXPECT_FALSE(march.filter.keyword.has_value());
    EXPECT_EQ(march.filter.bids, QList<qint64> {3});
    // The key joins unit, both bounds in milliseconds and the income type. The milliseconds depend
    // on the local time zone, so the expected text is computed and not written out.
    EXPECT_EQ(march.key,
              QStringLiteral("bar-line-Month-%1-%2-2")
                  .arg(lineAt(2024, 3, 1).toMSecsSinceEpoch())
                  .arg(lineAt(2024, 4, 1).toMSecsSinceEpoch()));
    // The last day of March is chosen so that the end of the one-day range has to roll over into
    // April.
    const AnalyseBillListArgs day = BillLineSeries::drillDown(AnalyseDateUnit::Week, lineAt(2024, 3, 31), {}, 0);
    EXPECT_EQ(day.unit, AnalyseDateUnit::All);
    EXPECT_EQ(day.filter.range, (BillDateRange {lineAt(2024, 3, 31), lineAt(2024, 4, 1)}));
    EXPECT_TRUE(day.filter.includeSubType);
    const AnalyseBillListArgs year = BillLineSeries::drillDown(AnalyseDateUnit::All, lineAt(2022, 1, 1), {}, 1);
    EXPECT_EQ(year.filter.range, (BillDateRange {lineAt(2022, 1, 1), lineAt(2023, 1, 1)}));
}

TEST(BillLineChart, FirstTapSelectsSecondOpensAndZerosShowNothing)
{
    QList<AnalyseBillListArgs> opened;
    // The observer is static and writes into a local list, so the test sees what would open
    // without looking at a page.
    AnalyseBillListPage::setOpenObserver([&opened](const AnalyseBillListArgs &args) { opened.append(args); });
    const QList<SQLIncomeBean> rows
        = {incomeRow(QStringLiteral("2024-06-03"), 0, 12), incomeRow(QStringLiteral("2024-06-05"), 0, 30)};
    // Tapping must work alike in the three modes. The list is emptied in each round because
    // exactly one opening is expected per mode.
    for (LineChartMode mode : {LineChartMode::bar, LineChartMode::line, LineChartMode::curve}) {
        opened.clear();
        BillLineChart chart(rows, {}, AnalyseDateUnit::Week, 2, lineAt(2024, 6, 3), lineAt(2024, 6, 10), mode);
        // The chart is not shown, so nothing else gives it a size; it needs one before x positions
        // are asked for.
        chart.resize(420, 220);
        EXPECT_FALSE(chart.isEmptyChart());
        chart.tapAtX(chart.xOf(2));
        EXPECT_EQ(chart.selectedIndex(), 2);
        // A tap on a different item only moves the selection from 2 to 0. It does not count as the
        // second tap, so nothing has opened yet.
        chart.tapAtX(chart.xOf(0));
        EXPECT_EQ(chart.selectedIndex(), 0);
        EXPECT_TRUE(opened.isEmpty());
        // Three pixels off the middle still belongs to item 0, which is already selected, so this
        // tap opens its day.
        chart.tapAtX(chart.xOf(0) + 3);
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened.first().filter.range, (BillDateRange {lineAt(2024, 6, 3), lineAt(2024, 6, 4)}));
        // Painting into an image runs the drawing code of this mode with a selection present; the
        // pixels are not compared.
        QImage image(chart.size(), QImage::Format_ARGB32);
        chart.render(&image);
    }
    // Income 5 minus payout 5 is 0 under type 0. A row exists, yet a chart whose values are all
    // zero counts as empty.
    const BillLineChart zeros({incomeRow(QStringLiteral("2024-06-03"), 5, 5)}, {}, AnalyseDateUnit::Week, 0,
                              lineAt(2024, 6, 3), lineAt(2024, 6, 10), LineChartMode::bar);
    EXPECT_TRUE(zeros.isEmptyChart());
    // The static observer refers to the local list, so it is removed before that list goes out of
    // scope.
    AnalyseBillListPage::setOpenObserver({});
}

TEST(BillLineChart, TheAverageLabelKeepsClearOfTheBars)
{
    QList<SQLIncomeBean> rows;
    // Low and high days are mixed, 10 beside 80 and 20 beside 90, so the label has to find room
    // between bars of unequal height.
    const double values[] = {10, 80, 20, 90, 30, 70, 100};
    for (int day = 0; day < 7; ++day)
        rows.append(incomeRow(lineAt(2024, 6, 3 + day).date().toString(QStringLiteral("yyyy-MM-dd")), 0, values[day]));
    // Both rounds start on 3 June. The week has seven wide slots, while the month round runs to 1
    // July with 28 narrower ones, of which only the first seven have rows.
    for (AnalyseDateUnit unit : {AnalyseDateUnit::Week, AnalyseDateUnit::Month}) {
        const QDateTime end = unit == AnalyseDateUnit::Week ? lineAt(2024, 6, 10) : lineAt(2024, 7, 1);
        BillLineChart chart(rows, {}, unit, 2, lineAt(2024, unit == AnalyseDateUnit::Week ? 6 : 6, 3), end,
                            LineChartMode::bar);
        chart.resize(420, 220);
        const std::optional<QRectF> label = chart.averageLabelRect();
        ASSERT_TRUE(label.has_value());
        EXPECT_TRUE(QRectF(chart.rect()).contains(*label));
        int bars = 0;
        for (int i = 0; i < chart.items().size(); ++i) {
            const QRectF bar = chart.barRect(i);
            // Days without a row have an empty rectangle and cannot collide with the label.
            if (bar.isEmpty())
                continue;
            ++bars;
            EXPECT_FALSE(bar.intersects(*label)) << i;
        }
        // Guards the loop above: if the rectangles were all empty, it would pass without having
        // compared anything.
        EXPECT_GE(bars, 7);
    }
}

TEST(LineChartModes, StoredFormsAndTheCycle)
{
    // The store is a single shared instance, so it is opened under the test home before the first
    // read or write.
    KeyValueStore::instance().open(testHomePath() + QStringLiteral("/store"));
    const QString key = QString::fromLatin1(LineChartModes::kStorageKey);
    struct Case
    {
        KeyValueStore::Json stored;
        LineChartMode expected;
    };
    // Booleans are accepted as well as text: true reads as curve and false as bar. Text needs the
    // "LineChartMode." prefix; a bare "line" is not recognised and reads as curve, not as the
    // fallback passed to read.
    const QList<Case> cases = {{true, LineChartMode::curve},
                               {false, LineChartMode::bar},
                               {"LineChartMode.line", LineChartMode::line},
                               {"line", LineChartMode::curve}};
    for (const Case &c : cases) {
        KeyValueStore::instance().write(key, c.stored);
        EXPECT_EQ(LineChartModes::read(LineChartMode::bar), c.expected);
    }
    // Only now does the fallback apply: with the key gone, read returns the mode it was given.
    KeyValueStore::instance().remove(key);
    EXPECT_EQ(LineChartModes::read(LineChartMode::bar), LineChartMode::bar);
    // The cycle runs bar, line, curve and back to bar, and store writes the prefixed form that
    // read understands.
    LineChartModes::store(LineChartModes::next(LineChartMode::curve));
    EXPECT_EQ(KeyValueStore::instance().readString(key), QStringLiteral("LineChartMode.bar"));
    EXPECT_EQ(LineChartModes::next(LineChartMode::bar), LineChartMode::line);
    EXPECT_EQ(LineChartModes::next(LineChartMode::line), LineChartMode::curve);
    KeyValueStore::instance().remove(key);
}

TEST(ZyLine, NewAssetsFillGapsWithTheLastBalance)
{
    // The rows are changes, given newest first, on top of a starting balance of 1000. January is
    // 1000 + 100 = 1100, February has no row and repeats it, and March is 1100 - 30 = 1070.
    const ZyLine months = ZyLine::fromSQLNewAssets(QStringLiteral("a"),
                                                   {{QStringLiteral("2024-03"), -30}, {QStringLiteral("2024-01"), 100}},
                                                   GroupUnit::month, std::nullopt, 1000);
    EXPECT_EQ(months.spots,
              (QList<ZySpot> {{lineAt(2024, 1, 1), 1100}, {lineAt(2024, 2, 1), 1100}, {lineAt(2024, 3, 1), 1070}}));
    // A single row would give a single point, so a point one day earlier with the starting balance
    // is put before it.
    const ZyLine one
        = ZyLine::fromSQLNewAssets(QStringLiteral("b"), {{QStringLiteral("2024-05-10"), 20}}, GroupUnit::day, {}, 0);
    EXPECT_EQ(one.spots, (QList<ZySpot> {{lineAt(2024, 5, 9), 0}, {lineAt(2024, 5, 10), 20}}));
    const ZyLine years = ZyLine::fromSQLNewAssets(
        QStringLiteral("c"), {{QStringLiteral("2020"), 5}, {QStringLiteral("2023"), 1}}, GroupUnit::year, {}, 0);
    // Only 2020 and 2023 have rows, but 2021 and 2022 are filled in, each holding the 5 from 2020.
    EXPECT_EQ(years.spots.size(), 4);
    EXPECT_EQ(years.spots.at(2), (ZySpot {lineAt(2022, 1, 1), 5}));
    EXPECT_TRUE(ZyLine::fromSQLNewAssets(QStringLiteral("d"), {}, GroupUnit::day, {}, 0).spots.isEmpty());
}

TEST(SFLineChart, ValueAxisLegendAndZoom)
{
    ZyLine line;
    line.spots = {{lineAt(2024, 1, 1), 100}, {lineAt(2024, 3, 1), 200}, {lineAt(2024, 6, 1), 150}};
    // The flag moves only the bottom of the axis, to 0 or to the lowest value, 100. The top is 210
    // either way, leaving headroom above the highest value of 200.
    EXPECT_EQ(SFLineChart::valueRange({line}, true), (std::pair<double, double> {0, 210}));
    EXPECT_EQ(SFLineChart::valueRange({line}, false), (std::pair<double, double> {100, 210}));
    // One series needs no legend; the second chart shows that two do.
    SFLineChart single({line}, GroupUnit::month, QStringLiteral("¥"), true);
    EXPECT_FALSE(single.hasLegend());
    SFLineChart both({line, line}, GroupUnit::month, QStringLiteral("¥"), true);
    EXPECT_TRUE(both.hasLegend());
    both.resize(400, 240);
    const auto [from, to] = both.visibleSpan();
    // Zooms in by 2 around the middle of the 400-pixel width. Only the direction of the change is
    // checked, not the exact dates.
    both.zoomAt(200, 2);
    const auto [zoomedFrom, zoomedTo] = both.visibleSpan();
    EXPECT_LT(zoomedTo - zoomedFrom, to - from);
    // A negative distance moves the view towards later dates, so the start of the span grows.
    both.panBy(-50);
    EXPECT_GT(both.visibleSpan().first, zoomedFrom);
    both.showTrackballAt(100);
    EXPECT_TRUE(both.trackballDate().has_value());
    QImage image(both.size(), QImage::Format_ARGB32);
    both.render(&image);
}

TEST(BillLineChart, NewRowsMoveTheBarsFromTheirShownValues)
{
    BillLineChart chart({incomeRow(QStringLiteral("2024-06-03"), 0, 12)}, {}, AnalyseDateUnit::Week, 2,
                        lineAt(2024, 6, 3), lineAt(2024, 6, 10), LineChartMode::bar);
    chart.resize(420, 220);
    // The first rows are shown at their full value at once; only a later setSeries animates.
    EXPECT_EQ(chart.shownValue(0), 12);
    // Item 0 falls from 12 to 4 and item 1 rises from nothing to 20, so one change covers both
    // directions.
    chart.setSeries({incomeRow(QStringLiteral("2024-06-03"), 0, 4), incomeRow(QStringLiteral("2024-06-04"), 0, 20)}, {},
                    lineAt(2024, 6, 3), lineAt(2024, 6, 10));
    QVariantAnimation *change = chart.changeAnimation();
    ASSERT_EQ(change->state(), QAbstractAnimation::Running);
    EXPECT_EQ(change->duration(), 150);
    // Half of the 150 ms: item 0 is at 12 - 8 / 2 = 8 and item 1 at 20 / 2 = 10, so progress is
    // linear at this point.
    change->setCurrentTime(75);
    EXPECT_DOUBLE_EQ(chart.shownValue(0), 8);
    EXPECT_DOUBLE_EQ(chart.shownValue(1), 10);
    // The figures that do not move are the new ones at once.
    EXPECT_DOUBLE_EQ(chart.items().at(1).value, 20);
    change->setCurrentTime(change->duration());
    EXPECT_DOUBLE_EQ(chart.shownValue(0), 4);
    EXPECT_DOUBLE_EQ(chart.shownValue(1), 20);
}

TEST(SFLineChart, SeriesAppearOnceAndAnOverflowingLegendScrolls)
{
    ZyLine line;
    line.spots = {{lineAt(2024, 1, 1), 100}, {lineAt(2024, 3, 1), 200}};
    QList<ZyLine> lines;
    for (int i = 0; i < 8; ++i) {
        ZyLine named = line;
        // Long names make eight legend entries wider than the 300-pixel chart, which the scrolling
        // part relies on.
        named.name = QStringLiteral("招商银行储蓄卡尾号 %1").arg(i);
        lines.append(named);
    }
    SFLineChart chart(lines, GroupUnit::month, QStringLiteral("¥"), true);
    chart.resize(300, 240);
    QVariantAnimation *appear = chart.appearAnimation();
    // Building and resizing the chart does not start the animation; the first show does.
    EXPECT_EQ(appear->state(), QAbstractAnimation::Stopped);
    chart.show();
    ASSERT_EQ(appear->state(), QAbstractAnimation::Running);
    EXPECT_EQ(appear->duration(), 1500);
    appear->setCurrentTime(750);
    QImage image(chart.size(), QImage::Format_ARGB32);
    chart.render(&image);
    appear->setCurrentTime(appear->duration());
    // Showing the chart a second time must not play the appearance again.
    chart.hide();
    chart.show();
    EXPECT_EQ(appear->state(), QAbstractAnimation::Stopped);

    const double overflow = chart.legendOverflow();
    ASSERT_GT(overflow, 0);
    // The offset stays between 0 and the overflow. It is already 0, so a positive distance changes
    // nothing, -40 moves it to 40, and the huge step stops at the overflow.
    chart.scrollLegendBy(40);
    EXPECT_EQ(chart.legendOffset(), 0);
    chart.scrollLegendBy(-40);
    EXPECT_EQ(chart.legendOffset(), 40);
    chart.scrollLegendBy(-100000);
    EXPECT_EQ(chart.legendOffset(), overflow);
    // The wheel over the legend scrolls it and leaves the dates alone.
    const auto span = chart.visibleSpan();
    const QPointF onLegend = chart.legendRect().center();
    // An angle delta of 120 is one notch of a usual wheel. It moves the legend 30 pixels back from
    // its end; the pixel delta is left null, so only the angle can count.
    QWheelEvent wheel(onLegend, chart.mapToGlobal(onLegend), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&chart, &wheel);
    EXPECT_EQ(chart.legendOffset(), overflow - 30);
    EXPECT_EQ(chart.visibleSpan(), span);

    // Two entries fit into 600 pixels, so there is nothing to scroll.
    SFLineChart two({lines.at(0), lines.at(1)}, GroupUnit::month, QStringLiteral("¥"), true);
    two.resize(600, 240);
    EXPECT_EQ(two.legendOverflow(), 0);
}

} // namespace
