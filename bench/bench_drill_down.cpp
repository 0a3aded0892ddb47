// The drill-down page and the web chart over the generated 100,000-bill
// database: a slice of the charts page's category pie tapped until the
// drill-down page has its trend, its first 20 bills and has painted, and the
// full-window web chart of that pie from its building until ECharts stands
// in the page. Reports the median and the worst run.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "app/data_center.h"
#include "common/clock.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "features/functions/charts/echarts.h"
#include "features/functions/charts/zy_pie_chart.h"
#include "features/home/analysis/analyse_bill_list_page.h"
#include "features/home/chart/bill_analyse_chart_controller.h"
#include "features/home/chart/bill_analyse_chart_page.h"
#include "platform/key_value_store.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Times two waits on one shared, seeded home: a tap on the category pie's first slice until the
// drill-down page is filled and grabbed, and the building of the full-window web chart until it
// reports itself initialised. Both benchmarks seed first, then build a charts page and wait for
// its pie. One looks for a point inside slice 0 and taps it, while an observer builds the page
// that the tap asks for; the other turns the same pie's items into a chart option. Conditions are
// awaited by pumping events, and a wait that fails ends the benchmark with an error instead of a
// time.
void drillSeeded()
{
    // A function-local static, so the seeding runs once per process, for whichever benchmark comes
    // first, and both measure the same data.
    static const bool seeded = [] {
        seedBenchHome();
        // The book with the most bills becomes the current one. `first()` needs a row, so the
        // seeding must have left at least one bill.
        const QList<SqlRow> books = DB::instance().sql().rawQuery(
            QStringLiteral("SELECT bid FROM bill_record GROUP BY bid ORDER BY COUNT(*) DESC LIMIT 1"));
        DataCenter::instance().currentBookId().set(books.first().integer(QStringLiteral("bid")));
        const QList<SqlRow> rows
            = DB::instance().sql().rawQuery(QStringLiteral("SELECT MAX(billTime) AS newest FROM bill_record"));
        // Code that asks Clock for the present gets the time of the newest bill, whatever day the
        // benchmark runs.
        Clock::setFixed(QDateTime::fromMSecsSinceEpoch(rows.first().integer(QStringLiteral("newest"))));
        KeyValueStore::instance().write(QString::fromLatin1(BillAnalyseChartController::kStorageUnitKey),
                                        analyseDateUnitStoredForm(AnalyseDateUnit::Month).toStdString());
        return true;
    }();
    (void)seeded;
}

// The charts page with its category pie drawn.
std::unique_ptr<BillAnalyseChartPage> pageWithPie(ZyPieChart *&pie)
{
    // `pie` is written only when a chart is found, so callers pass null and test it afterwards.
    // The chart is a child of the page and dies with it, so the returned page must be kept as long
    // as the pointer is used.
    auto page = std::make_unique<BillAnalyseChartPage>();
    page->resize(1400, 860);
    // The page counts as shown, which lets `isVisible()` hold for its children, yet no window
    // appears on the screen.
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    page->controller()->selectedBlock.set(1);
    processEventsUntil([&] {
        // Searched anew at each check, so that a chart created or filled while events are pumped
        // is found too.
        for (ZyPieChart *chart : page->findChildren<ZyPieChart *>())
            if (chart->isVisible() && !chart->isEmptyView()) {
                pie = chart;
                return true;
            }
        return false;
    });
    return page;
}

// A point of the pie's first slice.
std::optional<QPointF> firstSlicePoint(const ZyPieChart &pie)
{
    // Walks a circle of radius 65 around the middle of the pie's square in 72 steps of 5 degrees,
    // asking the pie's own hit test which slice each point lies in. Step 18, for example, is 90
    // degrees and gives (side / 2, side / 2 + 65). The first point in slice 0 is moved by the
    // square's corner into the widget's coordinates; if no step lands there the result is empty.
    const QRectF square = pie.chartRect();
    for (int step = 0; step < 72; ++step) {
        const double angle = step * M_PI / 36;
        const QPointF local(ZyPieGeometry::kSide / 2 + 65 * std::cos(angle),
                            ZyPieGeometry::kSide / 2 + 65 * std::sin(angle));
        if (ZyPieGeometry::sectionIndexAt(local, pie.items()) == 0)
            return square.topLeft() + local;
    }
    return std::nullopt;
}

void BM_DrillDownFromSliceTap(benchmark::State &state)
{
    drillSeeded();
    ZyPieChart *pie = nullptr;
    auto page = pageWithPie(pie);
    if (!pie) {
        state.SkipWithError("the category pie never showed");
        return;
    }
    const std::optional<QPointF> point = firstSlicePoint(*pie);
    std::unique_ptr<AnalyseBillListPage> drill;
    AnalyseBillListPage::setOpenObserver([&drill](const AnalyseBillListArgs &args) {
        drill = std::make_unique<AnalyseBillListPage>(args);
        drill->resize(700, 860);
        drill->setAttribute(Qt::WA_DontShowOnScreen);
        drill->show();
    });
    std::vector<double> times;
    for (auto _ : state) {
        // Without this the filled page of the previous run would satisfy the wait at once. It
        // happens before the clock starts, so tearing the page down is not timed.
        drill.reset();
        const auto start = std::chrono::steady_clock::now();
        pie->tapAt(*point);
        const bool shown = processEventsUntil([&] {
            // A slice with fewer than 20 bills never reaches the length, so one of 7 bills, say,
            // is taken as filled once the repository reports no more.
            return drill && !drill->trendRows().isEmpty()
                && (drill->repository().length() >= 20 || drill->repository().noMore().get());
        });
        if (!shown) {
            state.SkipWithError("the drill-down page never filled");
            break;
        }
        // Grabbing renders the whole page, which puts its painting into the measured time.
        benchmark::DoNotOptimize(drill->grab());
        times.push_back(millisecondsSince(start));
    }
    state.counters["bills"] = drill ? double(drill->repository().length()) : 0;
    reportMedianAndWorst(state, times);
    // The observer refers to the local `drill`, so it has to be replaced before this function
    // returns.
    AnalyseBillListPage::setOpenObserver({});
}
BENCHMARK(BM_DrillDownFromSliceTap)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_WebChartLoadToReady(benchmark::State &state)
{
    drillSeeded();
    ZyPieChart *pie = nullptr;
    auto page = pageWithPie(pie);
    if (!pie) {
        state.SkipWithError("the category pie never showed");
        return;
    }
    // Made once outside the loop, so the times cover the page and its chart but not the building
    // of the option.
    const QString option = EchartsOption::getEchartOption(pie->items());
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto chart = std::make_unique<EchartLandscapePage>(option);
        chart->resize(1400, 860);
        chart->setAttribute(Qt::WA_DontShowOnScreen);
        chart->show();
        if (!processEventsUntil([&] { return chart->chart()->isChartInitialised(); })) {
            state.SkipWithError("the web chart never stood");
            break;
        }
        // Taken before `chart` leaves its scope, so the page's destruction is not counted.
        times.push_back(millisecondsSince(start));
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_WebChartLoadToReady)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

PIMO_BENCHMARK_MAIN();
