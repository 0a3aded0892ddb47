// The charts page over the generated 100,000-bill database: its first paint
// for the units Month and Year (built, every overview query delivered and
// painted once), and the refresh after one bill is saved (until the
// overview's count shows it). Reports the median and the worst run.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "app/data_center.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "features/home/analysis/analyse_income.h"
#include "features/home/analysis/analyse_income_list.h"
#include "features/home/chart/bill_analyse_chart_controller.h"
#include "features/home/chart/bill_analyse_chart_page.h"
#include "platform/key_value_store.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

// The generated bills lie in the past: the clock is set to the newest one,
// so that the current month and year hold bills as they do in use.
void chartSeeded()
{
    // The static initializer runs once per program, so both benchmarks share one database, and the
    // bills saved by the refresh runs stay in it.
    static const bool seeded = [] {
        const DataGenerator::Filled filled = seedBenchHome();
        // The page follows the current book: the one holding the most bills.
        const QList<SqlRow> books = DB::instance().sql().rawQuery(
            QStringLiteral("SELECT bid FROM bill_record GROUP BY bid ORDER BY COUNT(*) DESC LIMIT 1"));
        // Needs at least one seeded bill, since the grouped query gives no row for an empty table.
        // The book is set before a page is built, and the refresh benchmark saves its bills into
        // the same one.
        DataCenter::instance().currentBookId().set(books.first().integer(QStringLiteral("bid")));
        const QList<SqlRow> rows
            = DB::instance().sql().rawQuery(QStringLiteral("SELECT MAX(billTime) AS newest FROM bill_record"));
        // The newest bill time is read as milliseconds since the epoch. The clock stays fixed for
        // the rest of the program; the measurements use steady_clock and are not affected.
        Clock::setFixed(QDateTime::fromMSecsSinceEpoch(rows.first().integer(QStringLiteral("newest"))));
        return true;
    }();
    (void)seeded;
}

// Ready means that both overview parts exist and hold data. They are looked up among the page's
// descendants on each call, so a part that is not built yet counts as not ready.
bool chartOverviewReady(const BillAnalyseChartPage &page)
{
    const AnalyseIncome *income = page.findChild<AnalyseIncome *>();
    const AnalyseIncomeList *list = page.findChild<AnalyseIncomeList *>();
    return income && income->hasFigures() && list && list->hasRows();
}

void BM_ChartPageFirstPaint(benchmark::State &state)
{
    chartSeeded();
    const AnalyseDateUnit unit = state.range(0) == 0 ? AnalyseDateUnit::Month : AnalyseDateUnit::Year;
    // Stored before the page is built, so that the page can start with this unit.
    KeyValueStore::instance().write(QString::fromLatin1(BillAnalyseChartController::kStorageUnitKey),
                                    analyseDateUnitStoredForm(unit).toStdString());
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    std::vector<double> times;
    qint64 bills = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto page = std::make_unique<BillAnalyseChartPage>();
        page->resize(1400, 860);
        page->setAttribute(Qt::WA_DontShowOnScreen);
        page->show();
        processEventsUntil([&] { return chartOverviewReady(*page); });
        // The page is never put on screen, so grab() forces the paint by rendering it into a
        // pixmap.
        benchmark::DoNotOptimize(page->grab());
        // Taken before the page is destroyed at the end of the loop body, so teardown is not part
        // of the recorded time.
        times.push_back(millisecondsSince(start));
        bills = page->findChild<AnalyseIncome *>()->figures().count;
    }
    state.counters["bills"] = double(bills);
    reportMedianAndWorst(state, times);
    // The timers object is local to this function; leaving it current would keep a dangling
    // pointer after the return.
    TimerSource::setCurrent(nullptr);
}
// Runs once with year:0 for Month and once with year:1 for Year, building ten pages each.
BENCHMARK(BM_ChartPageFirstPaint)->Arg(0)->Arg(1)->ArgName("year")->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ChartPageRefreshAfterSave(benchmark::State &state)
{
    chartSeeded();
    KeyValueStore::instance().write(QString::fromLatin1(BillAnalyseChartController::kStorageUnitKey),
                                    analyseDateUnitStoredForm(AnalyseDateUnit::Month).toStdString());
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    {
        // One page serves all runs. The inner block destroys it while the immediate timers are
        // still current.
        auto page = std::make_unique<BillAnalyseChartPage>();
        page->resize(1400, 860);
        page->setAttribute(Qt::WA_DontShowOnScreen);
        page->show();
        processEventsUntil([&] { return chartOverviewReady(*page); });
        std::vector<double> times;
        for (auto _ : state) {
            const AnalyseIncome *income = page->findChild<AnalyseIncome *>();
            // Read afresh in each run, because the earlier runs' bills remain counted: if the
            // first run goes from 300 to 301, the second waits for 302.
            const qint64 before = income->figures().count;
            BillBean bill;
            bill.bid = DataCenter::instance().currentBookId().get();
            bill.tid = 1;
            bill.income = 1;
            bill.amount = 12.5;
            bill.billTime = DateTimeUtils::now();
            // Started after the bill is filled in, so the time covers the save, the wait for the
            // new count and the paint.
            const auto start = std::chrono::steady_clock::now();
            BillController::instance().createOrUpdateBill(bill);
            processEventsUntil([&] {
                const AnalyseIncome *now = page->findChild<AnalyseIncome *>();
                return now && now->figures().count == before + 1;
            });
            benchmark::DoNotOptimize(page->grab());
            times.push_back(millisecondsSince(start));
        }
        reportMedianAndWorst(state, times);
    }
    TimerSource::setCurrent(nullptr);
}
BENCHMARK(BM_ChartPageRefreshAfterSave)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

PIMO_BENCHMARK_MAIN();
