// The subscription page over the generated 100,000-bill database with 500
// subscriptions (every cycle, two currencies, 40 stopped, 30 archived, 100
// linked to recurring bills): a new page until its header and every card
// are built and painted once, in each header mode (figures, pie); one stop
// until the header and the list show it; and the same rows read by one
// plain SQLite statement, the base of the ratio. Median and worst.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "common/clock.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/app_database.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "features/functions/subscription/subscription_card_view.h"
#include "features/functions/subscription/subscription_figures.h"
#include "features/functions/subscription/subscription_manager_controller.h"
#include "features/functions/subscription/subscription_manager_page.h"
#include "platform/key_value_store.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace {

constexpr int kSubscriptions = 500;
constexpr int kStopped = 40;
constexpr int kArchived = 30;
constexpr int kRecurring = 100;

QList<AssetBean> seededSubscriptions;

void drainSubscriptionEvents()
{
    while (QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents)) { }
}

void subscriptionsSeeded()
{
    static const bool seeded = [] {
        seedBenchHome();
        const QDateTime now = Clock::now();
        const int cycles[] = {1, 2, 3, 0};
        for (int index = 0; index < kSubscriptions; ++index) {
            AssetBean row;
            row.type = 3;
            row.name = QStringLiteral("service %1").arg(index);
            row.unitPrice = 5 + index % 40;
            row.date = now.addDays(-(index * 7 % 2000) - 1);
            row.sort = index;
            const int cycle = cycles[index % 4];
            SubscriptionExtra extra;
            extra.setType(index % 10 == 9 ? 1 : 0);
            extra.setRecycle(cycle);
            extra.setAutoRenew(index % 3 != 0);
            extra.setCurrency(index % 5 == 0 ? QStringLiteral("USD") : QStringLiteral("CNY"));
            extra.setCategory(QStringLiteral("category %1").arg(index % 8));
            extra.setEndDate(cycle == 0 ? row.date->addDays(10 + index % 50) : row.date->addMonths(1));
            if (index < kStopped)
                extra.setStopDate(now.addDays(-index));
            if (index >= kStopped && index < kStopped + kRecurring) {
                RecycleBillBean recycle;
                recycle.name = row.name;
                recycle.bill.tid = 1;
                recycle.bill.income = 2;
                recycle.bill.amount = row.unitPrice;
                recycle.date = RecycleDate {RecycleUnit::month, {row.date->date().day()}};
                recycle.startDate = now.addDays(1);
                extra.setRbid(RecycleController::instance().updateRecycleBill(recycle).rbid);
            }
            if (index >= kSubscriptions - kArchived)
                row.del = 1;
            row.setExtraInfo(extra);
            row.aid = dbInstance().dao<AssetBeanDao>().insertFn(row);
            seededSubscriptions.append(row);
        }
        drainSubscriptionEvents();
        return true;
    }();
    (void)seeded;
}

constexpr int kShown = kSubscriptions - kArchived;

// `onScreen`: a window of the platform that paints what changes.
std::optional<double> pageShownOnce(SubscriptionManagerPage *&page, bool onScreen = false)
{
    const auto start = std::chrono::steady_clock::now();
    page = new SubscriptionManagerPage();
    page->resize(1280, 860);
    if (!onScreen)
        page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    SubscriptionManagerController &controller = page->controller();
    if (!processEventsUntil([&] { return controller.availables.get().size() == kShown; }))
        return std::nullopt;
    // The view counts its painted cards without a search of the widget tree.
    if (!processEventsUntil([&] { return page->cardView() && page->cardView()->count() == kShown && page->header(); }))
        return std::nullopt;
    QImage frame(page->size(), QImage::Format_ARGB32_Premultiplied);
    page->render(&frame);
    return millisecondsSince(start);
}

void timeFirstPaint(benchmark::State &state, int headerMode)
{
    subscriptionsSeeded();
    // The header mode is the page's stored preference.
    KeyValueStore::instance().write(QStringLiteral("subscription_view_type"), 1);
    KeyValueStore::instance().write(QStringLiteral("subscription_tab_index"), headerMode);
    std::vector<double> times;
    for (auto _ : state) {
        SubscriptionManagerPage *page = nullptr;
        const std::optional<double> elapsed = pageShownOnce(page);
        delete page;
        drainSubscriptionEvents();
        if (!elapsed) {
            state.SkipWithError("the cards never showed");
            break;
        }
        times.push_back(*elapsed);
    }
    reportMedianAndWorst(state, times);
}

void BM_SubscriptionPageFiguresShown(benchmark::State &state)
{
    timeFirstPaint(state, 0);
}
BENCHMARK(BM_SubscriptionPageFiguresShown)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SubscriptionPagePieShown(benchmark::State &state)
{
    timeFirstPaint(state, 1);
}
BENCHMARK(BM_SubscriptionPagePieShown)->Unit(benchmark::kMillisecond)->Iterations(10);

// One stop of a renewing subscription until the header and the list are
// drawn again from the written row. Arg 0: the page is a window that repaints
// what the stop changed, and the run ends with its first paint pass after
// the card showed the stop. Arg 1: the whole page is rendered afresh then.
void BM_SubscriptionStopRepainted(benchmark::State &state)
{
    subscriptionsSeeded();
    const bool repaintsItself = state.range(0) == 0;
    KeyValueStore::instance().write(QStringLiteral("subscription_tab_index"), 0);
    SubscriptionManagerPage *page = nullptr;
    if (!pageShownOnce(page, repaintsItself)) {
        delete page;
        state.SkipWithError("the page never showed");
        return;
    }
    PaintsBelow paints(page);
    if (repaintsItself && !processEventsUntil([&] { return paints.count() > 0; })) {
        delete page;
        state.SkipWithError("the window never painted");
        return;
    }
    QImage frame(page->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    // The write alone (its transaction is synchronous), and this thread's
    // processor time for the whole run: the rest of the wall time is waiting
    // for the disk and the query's worker.
    std::vector<double> writes;
    std::vector<double> cpu;
    qint64 painted = 0;
    // The first card the window shows that has no stop yet: its stop
    // changes what the window paints.
    const auto shownUnstopped = [&]() -> std::optional<AssetBean> {
        const SubscriptionCardView *view = page->cardView();
        // The part of the view that lies inside the page (the page scrolls
        // as a whole; one not on screen has no visible region of its own).
        const QRect visible = view
            ? QRect(view->viewport()->mapFrom(page, QPoint()), page->size()).intersected(view->viewport()->rect())
            : QRect();
        for (int i = 0; view && i < view->count(); ++i) {
            const SubscriptionExtra &extra = SubscriptionFigures::extraOf(view->rowAt(i));
            if (!extra.stopDate() && visible.intersects(view->cardRect(i)))
                return view->rowAt(i);
        }
        return std::nullopt;
    };
    for (auto _ : state) {
        const std::optional<AssetBean> shown = shownUnstopped();
        if (!shown) {
            state.SkipWithError("every shown card is stopped");
            break;
        }
        const AssetBean target = *shown;
        const int revisionBefore = page->shownRevision();
        QApplication::processEvents();
        paints.reset();
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = threadCpuMilliseconds();
        SubscriptionManagerController::stopRenewal(target, Clock::now());
        writes.push_back(millisecondsSince(start));
        // Shown: the page showed the rows again (header and cards), the
        // stopped card drawn from the stored row.
        const auto stopShown = [&] {
            const SubscriptionCardView *view = page->cardView();
            if (page->shownRevision() == revisionBefore || !view || view->count() != kShown)
                return false;
            const int index = view->indexOf(target.aid.value_or(0));
            return index >= 0 && SubscriptionFigures::extraOf(view->rowAt(index)).stopDate().has_value();
        };
        if (!processEventsUntil(stopShown)) {
            state.SkipWithError("the page never drew the stop");
            break;
        }
        if (repaintsItself) {
            const int paintsAtArrival = paints.count();
            if (!processEventsUntil([&] { return paints.count() > paintsAtArrival; })) {
                state.SkipWithError("the window never repainted");
                break;
            }
        } else {
            page->render(&frame);
        }
        times.push_back(millisecondsSince(start));
        cpu.push_back(threadCpuMilliseconds() - startCpu);
        painted += paints.area();
        drainSubscriptionEvents();
        // Untimed: the card's stop taken back, so that each run stops a card
        // the window shows.
        dbInstance().dao<AssetBeanDao>().updateFn(target);
        processEventsUntil([&] {
            const SubscriptionCardView *view = page->cardView();
            const int index = view ? view->indexOf(target.aid.value_or(0)) : -1;
            return index >= 0 && !SubscriptionFigures::extraOf(view->rowAt(index)).stopDate().has_value();
        });
        drainSubscriptionEvents();
    }
    std::sort(writes.begin(), writes.end());
    std::sort(cpu.begin(), cpu.end());
    if (!writes.empty()) {
        state.counters["write_median_ms"] = writes[writes.size() / 2];
        state.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
        state.counters["cpu_worst_ms"] = cpu.back();
        if (repaintsItself)
            state.counters["painted_px_per_run"] = double(painted) / double(writes.size());
    }
    reportMedianAndWorst(state, times);
    delete page;
    drainSubscriptionEvents();
}
BENCHMARK(BM_SubscriptionStopRepainted)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// The base: the same rows by one plain statement.
void BM_SubscriptionRowsByOneStatement(benchmark::State &state)
{
    subscriptionsSeeded();
    SqlConnection &sql = dbInstance().database();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QList<SqlRow> rows
            = sql.rawQuery(QStringLiteral("SELECT * FROM assets WHERE type = 3 AND del IS NULL ORDER BY sort"), {});
        benchmark::DoNotOptimize(rows.size());
        times.push_back(millisecondsSince(start));
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_SubscriptionRowsByOneStatement)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

PIMO_BENCHMARK_MAIN();
