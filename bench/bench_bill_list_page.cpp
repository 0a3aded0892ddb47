// The bill list page over the generated 100,000-bill database, for one book:
// from building the page to its first paint with the first 20 rows, their
// header totals and the totals bar; and from a bill saved through the bill
// engine to the repaint that shows its row on top and the totals with it.
// The page's deliberate waits (the list footer's pause) run at once, so the
// times are the work alone. Each reports its median and its worst run.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "common/timer_source.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_repository.h"
#include "features/functions/bill/bill_list_page.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr QSize kWindow(420, 720);

// The seeded database and managers, once per program.
const DataGenerator::Filled &seeded()
{
    static const DataGenerator::Filled filled = seedBenchHome();
    return filled;
}

BillQueryFilter bookFilter()
{
    BillQueryFilter filter;
    filter.bids = {seeded().bids.first()};
    return filter;
}

struct ShownPage
{
    std::unique_ptr<BillListPage> page;
    QImage frame {kWindow * 2, QImage::Format_ARGB32_Premultiplied};

    ShownPage()
    {
        frame.setDevicePixelRatio(2);
        page = std::make_unique<BillListPage>(bookFilter());
        page->resize(kWindow);
        page->setAttribute(Qt::WA_DontShowOnScreen);
        page->show();
    }
    bool firstPageShown() const
    {
        return page->listView()->billModel()->rowCount() >= int(BillRepository::kPageSize)
            && page->state().summary.get().count > 0;
    }
    void render() { page->render(&frame); }
};

void BM_BillListPageFirstPaint(benchmark::State &state)
{
    seeded();
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    const std::vector<double> times = timeFreshPages<ShownPage>(
        state, [](const ShownPage &shown) { return shown.firstPageShown(); }, "the first page did not load");
    TimerSource::setCurrent(nullptr);
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_BillListPageFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_BillListPageSaveUntilShown(benchmark::State &state)
{
    const DataGenerator::Filled &filled = seeded();
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    ShownPage shown;
    if (!processEventsUntil([&] { return shown.firstPageShown(); })) {
        state.SkipWithError("the first page did not load");
        TimerSource::setCurrent(nullptr);
        return;
    }
    shown.render();
    const qint64 tid = firstExpenseTid();
    BillListPageState &page = shown.page->state();
    {
        // The totals' own statement over the book, read once, for scale.
        const BillQuery list = page.repository().billQuery(std::nullopt, std::nullopt);
        IncomeQuery totals;
        totals.where = list.where;
        totals.listConditions = true;
        totals.groupEnable = false;
        totals.excludeShouxufei = list.excludeShouxufei;
        const auto start = std::chrono::steady_clock::now();
        BillController::instance().queryIncome(totals);
        state.counters["totals_query_ms"] = millisecondsSince(start);
    }
    std::vector<double> times;
    std::vector<double> saves;
    std::vector<double> rows;
    std::vector<double> totals;
    std::vector<double> paints;
    double amount = 1;
    for (auto _ : state) {
        state.PauseTiming();
        amount += 0.01;
        BillBean bill;
        bill.bid = filled.bids.first();
        bill.cid = filled.cids.first();
        bill.income = 2;
        bill.tid = tid;
        bill.amount = amount;
        bill.billTime = QDateTime::currentDateTime().addSecs(3600);
        const qint64 count = page.summary.get().count;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const qint64 rid = BillController::instance().createOrUpdateBill(bill).rid.value_or(0);
        saves.push_back(millisecondsSince(start));
        const auto rowShown = [&] {
            const QList<BillBean> &rows = shown.page->listView()->billModel()->bills();
            return !rows.isEmpty() && rows.first().rid == rid;
        };
        if (!processEventsUntil(rowShown)) {
            state.SkipWithError("the saved bill did not show");
            break;
        }
        rows.push_back(millisecondsSince(start));
        if (!processEventsUntil([&] { return page.summary.get().count == count + 1; })) {
            state.SkipWithError("the totals did not count the saved bill");
            break;
        }
        totals.push_back(millisecondsSince(start));
        const auto painting = std::chrono::steady_clock::now();
        shown.render();
        paints.push_back(millisecondsSince(painting));
        times.push_back(millisecondsSince(start));
    }
    std::sort(saves.begin(), saves.end());
    std::sort(rows.begin(), rows.end());
    std::sort(totals.begin(), totals.end());
    std::sort(paints.begin(), paints.end());
    if (!saves.empty()) {
        // Where the time goes: the engine's write, the row on top, the
        // totals counting the bill, and the paint of the page after them.
        state.counters["save_median_ms"] = saves[saves.size() / 2];
        state.counters["row_median_ms"] = rows[rows.size() / 2];
        state.counters["totals_median_ms"] = totals[totals.size() / 2];
        state.counters["paint_median_ms"] = paints[paints.size() / 2];
    }
    TimerSource::setCurrent(nullptr);
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_BillListPageSaveUntilShown)->Unit(benchmark::kMillisecond)->Iterations(25);

} // namespace

PIMO_BENCHMARK_MAIN();
