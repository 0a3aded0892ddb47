// The accounts tab over the generated 100,000-bill database: from building
// the tab to its first paint with the net assets, the blocks and every
// account group shown; and from a bill saved into a counted account through
// the bill engine (the balance pass it asks for run at once instead of after
// its debounce) to the repaint whose net assets count it: as a window on
// screen repaints what changed, or with the whole tab rendered afresh. Each
// reports its median and its worst run, in wall time and in the processor
// time of the program's thread.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "common/timer_source.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "features/home/cash_overview/cash_group_card.h"
#include "features/home/cash_overview/cash_net_asset_card.h"
#include "features/home/cash_overview/overview_cash_page.h"
#include "widgets/number_animation.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr QSize kTabSize(1280, 860);

const DataGenerator::Filled &seededHome()
{
    static const DataGenerator::Filled filled = [] {
        DataGenerator::Filled seeded = seedBenchHome();
        CashManager::instance().loadCashs();
        processEventsUntil([] {
            CashManager::instance().loadPendingNow();
            return !CashManager::instance().statistics().get().cashs.isEmpty();
        });
        return seeded;
    }();
    return filled;
}

struct ShownCashTab : ShownPage<OverviewCashPage>
{
    explicit ShownCashTab(bool onScreen = false)
        : ShownPage(std::make_unique<OverviewCashPage>(), kTabSize, onScreen)
    {
    }
    CashManagerPage *overview() const { return page->overview(); }
    bool shown() const { return overview() && !overview()->groupCards().isEmpty(); }
};

void BM_CashOverviewFirstPaint(benchmark::State &state)
{
    if (seededHome().cids.isEmpty()) {
        state.SkipWithError("no account was seeded");
        return;
    }
    const std::vector<double> times = timeFreshPages<ShownCashTab>(
        state, [](const ShownCashTab &shown) { return shown.shown(); }, "the overview showed no group");
    state.counters["accounts"] = double(CashManager::instance().statistics().get().cashs.size());
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_CashOverviewFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(15);

// Arg 0: the tab is a window that repaints what the saved bill changed, and
// the run ends with the first paint pass after the figures counted it.
// Arg 1: the whole tab is rendered afresh after they counted it.
void BM_CashOverviewSaveUntilShown(benchmark::State &state)
{
    const DataGenerator::Filled &filled = seededHome();
    const bool repaintsItself = state.range(0) == 0;
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    ShownCashTab shown(repaintsItself);
    PaintsBelow paints(shown.page.get());
    SaveUntilShownRuns runs(paints, repaintsItself);
    if (!runs.settle(shown, [&] { return shown.shown(); })) {
        state.SkipWithError("the overview showed no group");
        TimerSource::setCurrent(nullptr);
        return;
    }
    // A counted account in the base currency that the overview lists: its
    // bills move the net assets one for one.
    std::optional<CashBean> target;
    for (const CashBean &cash : shown.overview()->statistics().cashs) {
        if (cash.reckon
            && (!cash.currency || cash.currency->isEmpty() || *cash.currency == CashManager::baseCurrency())) {
            target = cash;
            break;
        }
    }
    if (!target) {
        state.SkipWithError("no counted account in the base currency");
        TimerSource::setCurrent(nullptr);
        return;
    }
    const qint64 tid = firstExpenseTid();
    std::vector<double> passes;
    double amount = 1;
    static const QDateTime after = QDateTime::currentDateTime().addDays(1);
    static int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        amount += 0.01;
        ++step;
        BillBean bill;
        bill.bid = target->bid.value_or(filled.bids.first());
        bill.cid = target->cid;
        bill.income = 2;
        bill.tid = tid;
        bill.amount = amount;
        bill.billTime = after.addSecs(step);
        const double expected = shown.overview()->netAssetCard()->figures().netAssets - amount;
        // The last run's number animation is over: its frames are no part
        // of this run.
        const NumberAnimation *number = shown.overview()->netAssetCard()->findChild<NumberAnimation *>();
        processEventsUntil([number] { return !number || number->shownNumber() == number->value(); });
        runs.prepare();
        state.ResumeTiming();
        runs.start();
        BillController::instance().createOrUpdateBill(bill);
        const auto counted = [&] {
            CashManager::instance().loadPendingNow();
            return std::abs(shown.overview()->netAssetCard()->figures().netAssets - expected) < 0.005;
        };
        if (!processEventsUntil(counted)) {
            state.SkipWithError("the overview did not count the saved bill");
            break;
        }
        passes.push_back(runs.elapsed());
        if (!runs.finish([&] { shown.render(); })) {
            state.SkipWithError("the tab never repainted");
            break;
        }
    }
    if (!passes.empty()) {
        std::sort(passes.begin(), passes.end());
        state.counters["until_figures_median_ms"] = passes[passes.size() / 2];
    }
    TimerSource::setCurrent(nullptr);
    runs.report(state);
}
BENCHMARK(BM_CashOverviewSaveUntilShown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(25);

} // namespace

PIMO_BENCHMARK_MAIN();
