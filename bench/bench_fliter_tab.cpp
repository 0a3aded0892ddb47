// The filter tab of the bill list page over one book of the generated
// 100,000-bill database: a month picked on the date tab and confirmed, until
// the page has repainted the month's first rows with their header totals and
// the totals bar with the month's figures. Every run picks another month of
// the last year, so no run finds the previous one's rows. The page's
// deliberate waits run at once, so the times are the work alone. Reports the
// median and the worst run; the panel's opening is counted apart.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "common/timer_source.h"
#include "core/managers/bill_repository.h"
#include "features/functions/bill/bill_list_bottom.h"
#include "features/functions/bill/bill_list_page.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/fliter_tab/fliter_tab.h"
#include "widgets/fliter_tab/fliter_tab_panel.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr QSize kWindow(420, 720);

const DataGenerator::Filled &seeded()
{
    static const DataGenerator::Filled filled = seedBenchHome();
    return filled;
}

// Whether the page lists the first page of `month` and its totals bar shows
// the month's figures.
bool monthShown(const BillListPage &page, const QDate &month)
{
    const QList<BillBean> &rows = page.listView()->billModel()->bills();
    if (rows.size() < int(BillRepository::kPageSize))
        return false;
    const QDate first = rows.first().billTime.value_or(QDateTime()).date();
    const QDate last = rows.last().billTime.value_or(QDateTime()).date();
    const auto inMonth = [&month](const QDate &day) {
        return day.year() == month.year() && day.month() == month.month();
    };
    const SQLIncomeBean &summary = page.state().summary.get();
    return inMonth(first) && inMonth(last) && summary.count > 0 && page.bottom()
        && page.bottom()->summary() == summary;
}

void BM_FliterTabMonthChange(benchmark::State &state)
{
    const DataGenerator::Filled &filled = seeded();
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    BillQueryFilter filter;
    filter.bids = {filled.bids.first()};
    auto page = std::make_unique<BillListPage>(filter);
    page->resize(kWindow);
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    QImage frame(kWindow * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    const auto firstPageShown = [&] {
        return page->listView()->billModel()->rowCount() >= int(BillRepository::kPageSize)
            && page->state().summary.get().count > 0 && page->bottom();
    };
    FliterTab *tab = page->filterTab();
    if (!tab || !processEventsUntil(firstPageShown)) {
        state.SkipWithError("the bill list did not load");
        TimerSource::setCurrent(nullptr);
        return;
    }
    page->render(&frame);

    std::vector<double> times;
    std::vector<double> opens;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The generated bills end with 2024.
        const QDate month(2024, 12 - run % 12, 1);
        ++run;
        const auto opening = std::chrono::steady_clock::now();
        tab->tapTab(FilterType::date);
        page->render(&frame);
        opens.push_back(millisecondsSince(opening));
        tab->state().pickMonth(month.startOfDay());
        tab->pendingChanged();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        tab->applyPending();
        if (!processEventsUntil([&] { return monthShown(*page, month); })) {
            state.SkipWithError("the month's bills did not show");
            break;
        }
        page->render(&frame);
        times.push_back(millisecondsSince(start));
    }
    std::sort(opens.begin(), opens.end());
    if (!opens.empty())
        state.counters["panel_open_median_ms"] = opens[opens.size() / 2];
    page->hide();
    page.reset();
    QApplication::processEvents();
    TimerSource::setCurrent(nullptr);
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_FliterTabMonthChange)->Unit(benchmark::kMillisecond)->Iterations(24);

} // namespace

PIMO_BENCHMARK_MAIN();
