// The book manager over the generated database: from building the page to
// its first paint with every book's card counted; and from a bill saved
// through the bill engine to the repaint whose cards all show the new
// totals. Each reports its median and its worst run. The lists share their
// kept totals, so the first page of a run reads them (its worst) and the
// later ones take them as kept.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "features/functions/book/book_manager_page.h"
#include "widgets/book_cover.h"
#include "widgets/swipe_action_cell.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr QSize kPageSize(1280, 860);

const DataGenerator::Filled &seededHome()
{
    static const DataGenerator::Filled filled = seedBenchHome();
    return filled;
}

QList<BookCardInList *> cardsOf(const BookManagerPage &page)
{
    QList<BookCardInList *> cards;
    for (SwipeActionCell *cell : page.cells()) {
        if (auto *card = qobject_cast<BookCardInList *>(cell->content()))
            cards.append(card);
    }
    return cards;
}

qint64 countedBills(const BookManagerPage &page)
{
    qint64 total = 0;
    for (const BookCardInList *card : cardsOf(page))
        total += card->count();
    return total;
}

struct ShownBookManager
{
    std::unique_ptr<BookManagerPage> page;
    QImage frame {kPageSize * 2, QImage::Format_ARGB32_Premultiplied};

    ShownBookManager()
    {
        frame.setDevicePixelRatio(2);
        page = std::make_unique<BookManagerPage>();
        page->resize(kPageSize);
        page->setAttribute(Qt::WA_DontShowOnScreen);
        page->show();
    }
    // Every card counted its bills.
    bool shown() const
    {
        const QList<BookCardInList *> cards = cardsOf(*page);
        return !cards.isEmpty() && cards.size() == page->personalBooks().size() && countedBills(*page) > 0;
    }
    void render() { page->render(&frame); }
};

void BM_BookManagerFirstPaint(benchmark::State &state)
{
    if (seededHome().bids.isEmpty()) {
        state.SkipWithError("no book was seeded");
        return;
    }
    const std::vector<double> times = timeFreshPages<ShownBookManager>(
        state, [](const ShownBookManager &shown) { return shown.shown(); }, "the book cards counted nothing");
    state.counters["books"] = double(BookManager::instance().localBooks().size());
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_BookManagerFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_BookManagerSaveUntilShown(benchmark::State &state)
{
    const DataGenerator::Filled &filled = seededHome();
    ShownBookManager shown;
    if (!processEventsUntil([&] { return shown.shown(); })) {
        state.SkipWithError("the book cards counted nothing");
        return;
    }
    shown.render();
    const qint64 tid = firstExpenseTid();
    const qint64 bid = filled.bids.first();
    std::vector<double> times;
    static const QDateTime after = QDateTime::currentDateTime().addDays(1);
    static int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++step;
        BillBean bill;
        bill.bid = bid;
        bill.income = 2;
        bill.tid = tid;
        bill.amount = 1 + step * 0.01;
        bill.billTime = after.addSecs(step);
        const qint64 expected = countedBills(*shown.page) + 1;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        BillController::instance().createOrUpdateBill(bill);
        if (!processEventsUntil([&] { return countedBills(*shown.page) == expected; })) {
            state.SkipWithError("the cards did not count the saved bill");
            break;
        }
        shown.render();
        times.push_back(millisecondsSince(start));
    }
    state.counters["books"] = double(cardsOf(*shown.page).size());
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_BookManagerSaveUntilShown)->Unit(benchmark::kMillisecond)->Iterations(25);

} // namespace

PIMO_BENCHMARK_MAIN();
