// The dashboard's layout editor over the generated 100,000-bill database,
// with a layout of 33 cards (every figure card type in every shape): from a
// new editor to every card laid out in its configuration form and painted;
// and sort mode, where each move of a card (as Ctrl with an arrow key does)
// animates the list: the worst frame (events handled and one paint) over
// the moves. Reports the median and the worst, and the same frames in the
// processor time of the page's thread.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "app/data_center.h"
#include "common/keyed_timers.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "features/functions/home_edit/home_edit_page.h"
#include "features/home/cards/card_live_query.h"
#include "widgets/drag_anim.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

QString everyFigureCardLayout()
{
    return benchCardLayout({
        QStringLiteral("book3:rectangle"),           QStringLiteral("book:rectangle"),
        QStringLiteral("budget:rectangle"),          QStringLiteral("income_amount:rectangle"),
        QStringLiteral("income_amount:rectangle2"),  QStringLiteral("income_amount:square3"),
        QStringLiteral("income_amount:square4"),     QStringLiteral("type_amount:rectangle2"),
        QStringLiteral("type_amount:square3"),       QStringLiteral("type_amount:square4"),
        QStringLiteral("type_budget:rectangle"),     QStringLiteral("type_budget:square3"),
        QStringLiteral("type_budget:square4"),       QStringLiteral("member_budget:rectangle"),
        QStringLiteral("member_budget:square3"),     QStringLiteral("member_budget:square4"),
        QStringLiteral("member:rectangle2"),         QStringLiteral("member:square3"),
        QStringLiteral("member:square4"),            QStringLiteral("cash:rectangle2"),
        QStringLiteral("cash:square3"),              QStringLiteral("cash:square4"),
        QStringLiteral("saving_bank:square3"),       QStringLiteral("saving_bank:square4"),
        QStringLiteral("target_day:rectangle"),      QStringLiteral("target_day:square2"),
        QStringLiteral("target_day:square3"),        QStringLiteral("target_day:square4"),
        QStringLiteral("share_target_day:rectangle"), QStringLiteral("share_target_day:rectangle2"),
        QStringLiteral("share_target_day:square2"),  QStringLiteral("share_target_day:square3"),
        QStringLiteral("share_target_day:square4"),
    });
}

qint64 editorSeeded()
{
    static const qint64 bid = [] {
        const DataGenerator::Filled filled = seedBenchHome();
        const qint64 book = filled.bids.first();
        DataCenter::instance().currentBookId().set(book);
        DB::instance().sql().execute(QStringLiteral("UPDATE bill_book SET extend1 = ?1 WHERE bid = ?2"),
                                     {everyFigureCardLayout(), book});
        BookManager::instance().reload();
        return book;
    }();
    return bid;
}

bool everyCardLaidOut(const HomeEditPage &page)
{
    const QList<AppHomeEditController::Card> cards = page.controller().cards.get();
    if (cards.isEmpty())
        return false;
    return std::all_of(cards.begin(), cards.end(), [&](const AppHomeEditController::Card &card) {
        const QWidget *tile = page.tileOf(card);
        return tile && tile->isVisible() && tile->width() > 0;
    });
}

bool sortingListAtRest(const HomeEditPage &page)
{
    // The grid the list replaced is gone too, as the application's event
    // loop deletes it (a bare processEvents leaves deferred deletions).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (page.findChild<QWidget *>(QStringLiteral("homeEditGrid")))
        return false;
    const auto *grid = page.findChild<DragAnimState *>(QStringLiteral("homeEditDragAnim"));
    if (!grid || !grid->isVisible() || grid->itemSlots().isEmpty())
        return false;
    return std::all_of(grid->itemSlots().begin(), grid->itemSlots().end(), [&](const DragAnimSlot *slot) {
        const DragAnimWidget *frame = slot->frame();
        return frame && !frame->isGliding() && frame->pos() == slot->mapTo(grid, QPoint())
               && !slot->content()->size().isEmpty();
    });
}

void BM_HomeEditorFirstPaint(benchmark::State &state)
{
    const qint64 bid = editorSeeded();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        HomeEditPage page(bid, false);
        page.resize(560, 2400);
        page.setAttribute(Qt::WA_DontShowOnScreen);
        static_cast<QWidget &>(page).show();
        if (!processEventsUntil([&] { return everyCardLaidOut(page); })) {
            state.SkipWithError("the cards were never laid out");
            break;
        }
        QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
        page.render(&frame);
        times.push_back(millisecondsSince(start));
        state.counters["cards"] = double(page.controller().cards.get().size());
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_HomeEditorFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_HomeEditorSortFrames(benchmark::State &state)
{
    const qint64 bid = editorSeeded();
    const int opened = CardLiveQueries::openedCount();
    const int delivered = CardLiveQueries::deliveredCount();
    HomeEditPage page(bid, false);
    page.resize(560, 1400);
    page.setAttribute(Qt::WA_DontShowOnScreen);
    static_cast<QWidget &>(page).show();
    // Sorted as a user sorts: once the cards show their figures.
    if (!processEventsUntil([&] {
            return everyCardLaidOut(page)
                   && CardLiveQueries::deliveredCount() - delivered >= CardLiveQueries::openedCount() - opened
                   && !KeyedTimers::isPending(QStringLiteral("loadCashs")) && !CashManager::instance().isPassRunning();
        })) {
        state.SkipWithError("the cards were never laid out");
        return;
    }
    page.onSortTap();
    // The moves are measured from a sorting list at rest.
    if (!processEventsUntil([&] { return sortingListAtRest(page); })) {
        state.SkipWithError("the sorting list never came to rest");
        return;
    }
    // Its first paint takes the cards' pictures: part of entering sort mode.
    QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
    page.render(&frame);
    std::vector<double> worstFrames;
    std::vector<double> worstFramesCpu;
    int step = 1;
    for (auto _ : state) {
        const QList<AppHomeEditController::Card> cards = page.controller().cards.get();
        const AppHomeEditController::Card moved = cards.at(cards.size() / 2);
        double worst = 0;
        double worstCpu = 0;
        auto start = std::chrono::steady_clock::now();
        double startCpu = threadCpuMilliseconds();
        page.controller().moveCard(moved, step);
        step = -step;
        // The move's animation, frame by frame: what the event loop has,
        // then one paint, for a little longer than the animation runs.
        QElapsedTimer running;
        running.start();
        while (running.elapsed() < 400) {
            QApplication::processEvents();
            page.render(&frame);
            worst = std::max(worst, millisecondsSince(start));
            worstCpu = std::max(worstCpu, threadCpuMilliseconds() - startCpu);
            start = std::chrono::steady_clock::now();
            startCpu = threadCpuMilliseconds();
        }
        worstFrames.push_back(worst);
        worstFramesCpu.push_back(worstCpu);
    }
    reportMedianAndWorst(state, worstFrames);
    // The same frames in the processor time of the page's thread: on a shared
    // machine the wall clock also counts the waits for a core.
    std::sort(worstFramesCpu.begin(), worstFramesCpu.end());
    if (!worstFramesCpu.empty()) {
        state.counters["cpu_median_ms"] = worstFramesCpu.at(worstFramesCpu.size() / 2);
        state.counters["cpu_worst_ms"] = worstFramesCpu.back();
    }
}
BENCHMARK(BM_HomeEditorSortFrames)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

PIMO_BENCHMARK_MAIN();
