// Switching books on the dashboard with its default cards (the book cover,
// the book budget and the bills of the last 7 days) on a database of 100,000
// bills: from the change of the current book to the repainted page, with
// the first page of the bill list loaded. The dashboard's deliberate waits
// (its 300 ms reload debounce, the list footer's 120 ms) run at once here,
// so the time is the work alone.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "common/clock.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "features/home/cards/card_live_query.h"

#include "app/data_center.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "features/home/dashboard/app_home_controller.h"
#include "features/home/dashboard/app_home_page.h"
#include "platform/key_value_store.h"
#include "platform/standard_directories.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace {

// With PIMO_KEEP_BENCH_HOME set, the benchmark's home is kept (its folder is
// printed, see bench_main.cpp); the seeded application folder in it is marked
// as a returning user's, to open the real window on it with XDG_DATA_HOME and
// XDG_CACHE_HOME below that folder. Nothing is written anywhere else: a copy
// to a folder named by the variable once landed in the working folder when
// the variable was "1".
void markKeptHomeAsReturningUser()
{
    if (!qEnvironmentVariableIsSet("PIMO_KEEP_BENCH_HOME"))
        return;
    KeyValueStore::instance().open(applicationFolderPath());
    KeyValueStore::instance().write(QStringLiteral("launch_completed"), true);
    KeyValueStore::instance().save();
    DB::instance().close();
}

void BM_DashboardSwitchBook(benchmark::State &state)
{
    const DataGenerator::Filled filled = seedBenchHome();
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    const QList<qint64> books = filled.bids;
    DataCenter::instance().currentBookId().set(books.first());
    {
        AppHomePage page(std::nullopt, true);
        page.resize(560, 900);
        page.setAttribute(Qt::WA_DontShowOnScreen);
        page.show();
        while (!billListLoaded(page))
            QApplication::processEvents();
        QImage frame(page.size() * 2, QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(2);
        std::vector<double> switchMs;
        qsizetype next = 1;
        int loads = 0;
        page.logic().cards.listen(&page, [&loads](const QList<HomeCardBean> &) { ++loads; });
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            const int before = loads;
            DataCenter::instance().currentBookId().set(books.at(next % books.size()));
            ++next;
            // The reload runs; the page rebuilds and its list loads a page.
            while (loads == before || !billListLoaded(page))
                QApplication::processEvents();
            page.render(&frame);
            switchMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        if (!switchMs.empty()) {
            std::sort(switchMs.begin(), switchMs.end());
            state.counters["median_ms"] = switchMs[switchMs.size() / 2];
        }
    }
    TimerSource::setCurrent(nullptr);
    markKeptHomeAsReturningUser();
}
BENCHMARK(BM_DashboardSwitchBook)->Unit(benchmark::kMillisecond);

// Every figure card type in every shape its type offers, one dashboard.
QString everyFigureCard()
{
    const char *const cards[] = {"book3:rectangle",
                                 "book:rectangle",
                                 "budget:rectangle",
                                 "income_amount:rectangle",
                                 "income_amount:rectangle2",
                                 "income_amount:square3",
                                 "income_amount:square4",
                                 "type_amount:rectangle2",
                                 "type_amount:square3",
                                 "type_amount:square4",
                                 "type_budget:rectangle",
                                 "type_budget:square3",
                                 "type_budget:square4",
                                 "member_budget:rectangle",
                                 "member_budget:square3",
                                 "member_budget:square4",
                                 "member:rectangle2",
                                 "member:square3",
                                 "member:square4",
                                 "cash:rectangle2",
                                 "cash:square3",
                                 "cash:square4",
                                 "saving_bank:square3",
                                 "saving_bank:square4",
                                 "target_day:rectangle",
                                 "target_day:square2",
                                 "target_day:square3",
                                 "target_day:square4",
                                 "share_target_day:rectangle",
                                 "share_target_day:rectangle2",
                                 "share_target_day:square2",
                                 "share_target_day:square3",
                                 "share_target_day:square4"};
    QStringList list;
    for (const char *card : cards) {
        const QStringList parts = QString::fromLatin1(card).split(QLatin1Char(':'));
        list.append(QStringLiteral(R"({"type":"CardType.%1","shape":"CardShape.%2","params":)"
                                   R"({"param_date_key":"TimeEnum.month","param_bill_type_key":"1",)"
                                   R"("param_bill_type_only_payout":"1","param_amount_key":"3000"}})")
                        .arg(parts.at(0), parts.at(1)));
    }
    return QLatin1Char('[') + list.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Stored in the book's row: the book list is read again from the database
// on its changes, which would bring back the default cards.
void useEveryFigureCard(qint64 bid)
{
    DB::instance().sql().execute(QStringLiteral("UPDATE bill_book SET extend1 = ?1 WHERE bid = ?2"),
                                 {everyFigureCard(), bid});
    BookManager::instance().reload();
}

// Waits until every live query a card opened since `opened` delivered at
// least `rounds` times since `delivered`.
bool figuresArrived(int opened, int delivered, int rounds = 1)
{
    return processEventsUntil([&] {
        const int queries = CardLiveQueries::openedCount() - opened;
        return queries > 0 && CardLiveQueries::deliveredCount() - delivered >= rounds * queries;
    });
}

// From a new dashboard to its first paint with every figure in place.
void BM_DashboardFigureCardsFirstPaint(benchmark::State &state)
{
    const DataGenerator::Filled filled = seedBenchHome();
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    DataCenter::instance().currentBookId().set(filled.bids.first());
    useEveryFigureCard(filled.bids.first());
    std::vector<double> times;
    for (auto _ : state) {
        const int opened = CardLiveQueries::openedCount();
        const int delivered = CardLiveQueries::deliveredCount();
        const auto start = std::chrono::steady_clock::now();
        AppHomePage page(std::nullopt, true);
        page.resize(560, 2400);
        page.setAttribute(Qt::WA_DontShowOnScreen);
        page.show();
        if (!figuresArrived(opened, delivered)) {
            state.SkipWithError("the figures never arrived");
            break;
        }
        QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
        page.render(&frame);
        times.push_back(millisecondsSince(start));
        state.counters["queries"] = CardLiveQueries::openedCount() - opened;
    }
    reportMedianAndWorst(state, times);
    TimerSource::setCurrent(nullptr);
}
BENCHMARK(BM_DashboardFigureCardsFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

// From a bill saved in the editor's way to every figure of the dashboard
// updated and painted: the time to the save's last delivery, then one paint.
constexpr qint64 kSettledMs = 300;
void BM_DashboardFigureCardsBillSave(benchmark::State &state)
{
    const DataGenerator::Filled filled = seedBenchHome();
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    DataCenter::instance().currentBookId().set(filled.bids.first());
    useEveryFigureCard(filled.bids.first());
    const int opened = CardLiveQueries::openedCount();
    const int firstDelivered = CardLiveQueries::deliveredCount();
    AppHomePage page(std::nullopt, true);
    page.resize(560, 2400);
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.show();
    if (!figuresArrived(opened, firstDelivered)) {
        state.SkipWithError("the figures never arrived");
        TimerSource::setCurrent(nullptr);
        return;
    }
    QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    const auto saveOne = [&filled] {
        BillBean bill;
        bill.bid = filled.bids.first();
        bill.tid = 1;
        bill.income = BillKind::expense;
        bill.amount = 12.5;
        bill.billTime = Clock::now();
        BillController::instance().createOrUpdateBill(bill, true);
    };
    // Not every save changes every figure (a query whose answer stays the
    // same delivers nothing), so each save is followed until its deliveries
    // have settled, and timed to its last one.
    int deliveries = 0;
    const auto followSave = [&](std::chrono::steady_clock::time_point start) -> std::optional<double> {
        const int before = CardLiveQueries::deliveredCount();
        int seen = before;
        auto lastDelivery = start;
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < kSettledMs) {
            QApplication::processEvents();
            if (CardLiveQueries::deliveredCount() != seen) {
                seen = CardLiveQueries::deliveredCount();
                lastDelivery = std::chrono::steady_clock::now();
                quiet.restart();
            }
        }
        if (seen == before)
            return std::nullopt;
        deliveries = seen - before;
        return std::chrono::duration<double, std::milli>(lastDelivery - start).count();
    };
    saveOne();
    if (!followSave(std::chrono::steady_clock::now())) {
        state.SkipWithError("no figure follows the bills");
        TimerSource::setCurrent(nullptr);
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        saveOne();
        const std::optional<double> followed = followSave(start);
        if (!followed) {
            state.SkipWithError("the figures never followed the bill");
            break;
        }
        const auto paintStart = std::chrono::steady_clock::now();
        page.render(&frame);
        times.push_back(*followed + millisecondsSince(paintStart));
    }
    state.counters["deliveries"] = deliveries;
    reportMedianAndWorst(state, times);
    TimerSource::setCurrent(nullptr);
}
BENCHMARK(BM_DashboardFigureCardsBillSave)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

PIMO_BENCHMARK_MAIN()
