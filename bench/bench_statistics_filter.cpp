// The statistics page over generated databases of 100,000 and 1,000,000
// bills (PIMO_BENCH_BILLS=N runs one size only): the page opened until it
// has painted the month it shows, with the program's resident memory then;
// the same opened on all months, read by page; End and Home in the table of
// all months until painted; a bill type confirmed in the filter shell's type
// popup, timed until the table holds the rows of that type (all months), and
// until the page has painted them (one month, as the page opens); and one
// bill saved, timed from its event until the page has repainted (one month,
// and all months). Runs alternate between two
// types (or two amounts), so each one is a real change; each reports the
// median and the worst run. The "ByPass" runs read every total by a pass
// over the filter's bills, as the table did before it kept month sums.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"
#include "support/statistics_bench_data.h"

#include "common/app_events.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "features/home/statistics/account_data_source.h"
#include "features/home/statistics/account_grid_view.h"
#include "features/home/statistics/statistics_controller.h"
#include "features/home/statistics/statistics_page.h"
#include "platform/key_value_store.h"
#include "widgets/bill_list_filter/bill_filter_shell.h"
#include "widgets/bill_list_filter/bill_filter_ui_controller.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

double residentMib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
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

// The database's figures without the month sums: every total a pass over
// the filter's bills, as before the sums were kept. The same run measures
// both ways.
class PassOnlyBillSource : public SqlStatisticsBillSource
{
public:
    bool readsSums() const override { return false; }
};

// Whether this run reads the totals by a pass over the bills.
enum class Totals { fromSums, byPass };

void useTotals(StatisticsController &controller, Totals totals)
{
    if (totals == Totals::byPass)
        controller.setBillSource(std::make_unique<PassOnlyBillSource>());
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

// Whether the page opens on all months (the user's last choice, stored).
void openOnAllMonths(bool allMonths)
{
    KeyValueStore::instance().write(QLatin1String(StatisticsController::kMonthGroupKey), nlohmann::json(!allMonths));
}

// Opened until the month it shows (or all months, read by page) is painted:
// the month panel's totals, the rows and the bills of the rows on screen.
void runOpen(benchmark::State &state, int bills, bool allMonths = false)
{
    seedStatisticsBench(bills);
    openOnAllMonths(allMonths);
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    std::vector<double> times;
    double resident = 0;
    int rows = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<StatisticsPage> page = openBenchStatisticsPage();
        processEventsUntil([&] { return !page->controller()->loading.get(); });
        page->repaint();
        times.push_back(millisecondsSince(start));
        rows = page->controller()->accountDataSource()->rowCount();
        resident = std::max(resident, residentMib());
    }
    state.counters["rows"] = rows;
    state.counters["resident_mib"] = resident;
    reportMedianAndWorst(state, times);
    TimerSource::setCurrent(nullptr);
    openOnAllMonths(false);
}

// All months shown: End pressed in the table until the oldest rows are
// painted, then Home until the newest are, alternately.
void runAllMonthsEnd(benchmark::State &state, int bills)
{
    seedStatisticsBench(bills);
    openOnAllMonths(true);
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    {
        std::unique_ptr<StatisticsPage> page = openBenchStatisticsPage();
        processEventsUntil([&] { return !page->controller()->loading.get(); });
        AccountGridView &grid = *page->grid();
        grid.setFocus();
        std::vector<double> times;
        int turn = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            QKeyEvent press(QEvent::KeyPress, turn++ % 2 == 0 ? Qt::Key_End : Qt::Key_Home, Qt::NoModifier);
            QApplication::sendEvent(&grid, &press);
            page->repaint();
            times.push_back(millisecondsSince(start));
            benchmark::DoNotOptimize(grid.keyboardRow());
        }
        state.counters["rows"] = page->controller()->accountDataSource()->rowCount();
        state.counters["resident_mib"] = residentMib();
        reportMedianAndWorst(state, times);
    }
    TimerSource::setCurrent(nullptr);
    openOnAllMonths(false);
}

// Type confirms alternating between two types: until the table holds the
// rows, and with `paint` until the page has painted them (one month shown,
// as the page opens).
void runTypeFilterConfirms(benchmark::State &state, int bills, bool allMonths, bool paint, Totals totals)
{
    seedStatisticsBench(bills);
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    {
        std::unique_ptr<StatisticsPage> page = openBenchStatisticsPage();
        StatisticsController &controller = *page->controller();
        useTotals(controller, totals);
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
        state.counters["rows"] = double(controller.accountDataSource()->rowCount());
        state.counters["resident_mib"] = residentMib();
        reportMedianAndWorst(state, times);
    }
    TimerSource::setCurrent(nullptr);
}

void runRefreshAfterBillSave(benchmark::State &state, int bills, Totals totals, bool allMonths = false)
{
    seedStatisticsBench(bills);
    openOnAllMonths(allMonths);
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    {
        std::unique_ptr<StatisticsPage> page = openBenchStatisticsPage();
        processEventsUntil([&] { return !page->controller()->loading.get(); });
        StatisticsController &controller = *page->controller();
        useTotals(controller, totals);
        // A bill the table shows first, saved with another amount each run.
        const qint64 rid = controller.accountDataSource()->billAtEffectiveDataRowIndex(0)->rid.value_or(0);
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
        state.counters["rows"] = double(controller.accountDataSource()->rowCount());
        state.counters["resident_mib"] = residentMib();
        reportMedianAndWorst(state, times);
    }
    TimerSource::setCurrent(nullptr);
    openOnAllMonths(false);
}

// Each size's benchmarks together, the smaller first, so that each database
// is generated once.
const bool registered = [] {
    for (const int bills : statisticsBenchSizes()) {
        const std::string suffix = "/bills:" + std::to_string(bills);
        const int runs = bills > 100000 ? 10 : 20;
        benchmark::RegisterBenchmark(("BM_StatisticsOpenMonthPainted" + suffix).c_str(),
                                     [bills](benchmark::State &state) { runOpen(state, bills); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(bills > 100000 ? 5 : 10);
        benchmark::RegisterBenchmark(("BM_StatisticsOpenAllMonthsPainted" + suffix).c_str(),
                                     [bills](benchmark::State &state) { runOpen(state, bills, true); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(bills > 100000 ? 5 : 10);
        benchmark::RegisterBenchmark(("BM_StatisticsAllMonthsEndAndHome" + suffix).c_str(),
                                     [bills](benchmark::State &state) { runAllMonthsEnd(state, bills); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(runs);
        benchmark::RegisterBenchmark(
            ("BM_StatisticsAllMonthsRefreshAfterBillSave" + suffix).c_str(),
            [bills](benchmark::State &state) { runRefreshAfterBillSave(state, bills, Totals::fromSums, true); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(runs);
        benchmark::RegisterBenchmark(
            ("BM_StatisticsTypeFilterConfirm" + suffix).c_str(),
            [bills](benchmark::State &state) { runTypeFilterConfirms(state, bills, true, false, Totals::fromSums); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(runs);
        for (const std::pair<std::string, Totals> &way :
             {std::pair<std::string, Totals> {"", Totals::fromSums}, {"ByPass", Totals::byPass}}) {
            const std::string name = way.first;
            const Totals totals = way.second;
            benchmark::RegisterBenchmark(
                ("BM_StatisticsFilterFirstPaint" + name + suffix).c_str(),
                [bills, totals](benchmark::State &state) { runTypeFilterConfirms(state, bills, false, true, totals); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(runs);
            benchmark::RegisterBenchmark(
                ("BM_StatisticsRefreshAfterBillSave" + name + suffix).c_str(),
                [bills, totals](benchmark::State &state) { runRefreshAfterBillSave(state, bills, totals); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(runs);
        }
    }
    return true;
}();

} // namespace

PIMO_BENCHMARK_MAIN();
