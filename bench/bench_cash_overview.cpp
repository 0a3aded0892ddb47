// The accounts tab over the generated 100,000-bill database: from building
// the tab to its first paint with the net assets, the blocks and every
// account group shown; and from a bill saved into a counted account through
// the bill engine (the balance pass it asks for run at once instead of after
// its debounce) to the repaint whose net assets count it. Each reports its
// median and its worst run.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "common/timer_source.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "features/home/cash_overview/cash_group_card.h"
#include "features/home/cash_overview/cash_net_asset_card.h"
#include "features/home/cash_overview/overview_cash_page.h"

#include <QImage>

#include <benchmark/benchmark.h>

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

struct ShownCashTab
{
    std::unique_ptr<OverviewCashPage> page;
    QImage frame {kTabSize * 2, QImage::Format_ARGB32_Premultiplied};

    ShownCashTab()
    {
        frame.setDevicePixelRatio(2);
        page = std::make_unique<OverviewCashPage>();
        page->resize(kTabSize);
        page->setAttribute(Qt::WA_DontShowOnScreen);
        page->show();
    }
    CashManagerPage *overview() const { return page->overview(); }
    bool shown() const { return overview() && !overview()->groupCards().isEmpty(); }
    void render() { page->render(&frame); }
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

void BM_CashOverviewSaveUntilShown(benchmark::State &state)
{
    const DataGenerator::Filled &filled = seededHome();
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    ShownCashTab shown;
    if (!processEventsUntil([&] { return shown.shown(); })) {
        state.SkipWithError("the overview showed no group");
        TimerSource::setCurrent(nullptr);
        return;
    }
    shown.render();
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
    std::vector<double> times;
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
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        BillController::instance().createOrUpdateBill(bill);
        const auto counted = [&] {
            CashManager::instance().loadPendingNow();
            return std::abs(shown.overview()->netAssetCard()->figures().netAssets - expected) < 0.005;
        };
        if (!processEventsUntil(counted)) {
            state.SkipWithError("the overview did not count the saved bill");
            break;
        }
        passes.push_back(millisecondsSince(start));
        shown.render();
        times.push_back(millisecondsSince(start));
    }
    if (!passes.empty()) {
        std::sort(passes.begin(), passes.end());
        state.counters["until_figures_median_ms"] = passes[passes.size() / 2];
    }
    TimerSource::setCurrent(nullptr);
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_CashOverviewSaveUntilShown)->Unit(benchmark::kMillisecond)->Iterations(25);

} // namespace

PIMO_BENCHMARK_MAIN();
