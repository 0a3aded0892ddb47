// The statistics page over the generated 100,000-bill database: a bill type
// confirmed in the filter shell's type popup, timed until the table holds
// the rows of that type, and until the page has painted them; and one bill
// saved, timed from its event until the page has repainted the patched
// month. Runs alternate between two types (or two amounts), so each one is a
// real change; each reports the median and the worst run.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "common/app_events.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "features/home/statistics/account_data_source.h"
#include "features/home/statistics/account_grid_view.h"
#include "features/home/statistics/statistics_controller.h"
#include "features/home/statistics/statistics_page.h"
#include "widgets/bill_list_filter/bill_filter_shell.h"
#include "widgets/bill_list_filter/bill_filter_ui_controller.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

const DataGenerator::Filled &statisticsSeeded()
{
    static const DataGenerator::Filled filled = seedBenchHome();
    return filled;
}

// Two top-level expense types that have bills.
QList<qint64> benchTypes()
{
    QList<qint64> tids;
    for (const BillTypeBean &type : BillTypeManager::instance().types()) {
        if (type.income == 2 && type.fatherTid.value_or(0) < 1 && type.del.value_or(0) == 0 && type.tid)
            tids.append(*type.tid);
        if (tids.size() == 2)
            break;
    }
    return tids;
}

std::unique_ptr<StatisticsPage> openBenchStatisticsPage()
{
    auto page = std::make_unique<StatisticsPage>();
    page->resize(1400, 800);
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    QApplication::processEvents();
    return page;
}

// Type confirms alternating between two types: until the table holds the
// rows, and with `paint` until the page has painted them (one month shown,
// as the page opens).
void runTypeFilterConfirms(benchmark::State &state, bool allMonths, bool paint)
{
    statisticsSeeded();
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    {
        std::unique_ptr<StatisticsPage> page = openBenchStatisticsPage();
        StatisticsController &controller = *page->controller();
        controller.statisticsViewAllBillsAcrossMonths.set(allMonths);
        BillFilterUiController &filter = *page->filterShell()->filterState();
        const QList<qint64> tids = benchTypes();
        std::vector<double> times;
        int turn = 0;
        for (auto _ : state) {
            const qint64 tid = tids.at(turn++ % tids.size());
            const auto start = std::chrono::steady_clock::now();
            filter.updateBillTypesByTids({tid});
            bool settled = false;
            [](StatisticsController *c, BillFilterUiController *f, bool *done) -> QCoro::Task<> {
                co_await c->shellFilterConfirmed(*f);
                *done = true;
            }(&controller, &filter, &settled);
            // The refresh hands the table its rows before it completes.
            processEventsUntil([&] { return settled; });
            if (paint)
                page->repaint();
            times.push_back(millisecondsSince(start));
            benchmark::DoNotOptimize(controller.accountDataSource()->rowCount());
        }
        state.counters["rows"] = double(controller.filteredBills().size());
        reportMedianAndWorst(state, times);
    }
    TimerSource::setCurrent(nullptr);
}

void BM_StatisticsTypeFilterConfirm(benchmark::State &state)
{
    runTypeFilterConfirms(state, true, false);
}
BENCHMARK(BM_StatisticsTypeFilterConfirm)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StatisticsFilterFirstPaint(benchmark::State &state)
{
    runTypeFilterConfirms(state, false, true);
}
BENCHMARK(BM_StatisticsFilterFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StatisticsRefreshAfterBillSave(benchmark::State &state)
{
    statisticsSeeded();
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    {
        std::unique_ptr<StatisticsPage> page = openBenchStatisticsPage();
        StatisticsController &controller = *page->controller();
        // A bill of the month the table shows, saved with another amount
        // each run.
        const QList<BillBean> shown = controller.displayedBillsForCurrentGrid();
        const qint64 rid = *(shown.isEmpty() ? controller.filteredBills().first() : shown.first()).rid;
        std::vector<double> times;
        int turn = 0;
        for (auto _ : state) {
            BillBean bill = *BillController::instance().billOf(rid);
            bill.amount = 10.0 + (turn++ % 2);
            bill = BillController::instance().createOrUpdateBill(bill, false);
            const auto start = std::chrono::steady_clock::now();
            controller.onBillEvent(EventBill {BillChange::updatedOne, {*bill.rid}});
            page->repaint();
            times.push_back(millisecondsSince(start));
            benchmark::DoNotOptimize(controller.accountDataSource()->rowCount());
        }
        state.counters["bills"] = double(controller.filteredBills().size());
        reportMedianAndWorst(state, times);
    }
    TimerSource::setCurrent(nullptr);
}
BENCHMARK(BM_StatisticsRefreshAfterBillSave)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

PIMO_BENCHMARK_MAIN();
