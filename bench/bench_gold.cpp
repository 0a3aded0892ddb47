// The gold pages over the generated 100,000-bill database with 500 holdings,
// each with ten sales and gifts: the list page from building it until its
// first paint shows the header and the cards in view with all 500 listed;
// one sale saved until the
// header and its card show it; the detail sheet of a holding with 200 sales
// until its figures and rows are painted; and, in the same run, the gold
// holdings read straight through SQLite against the program's own read,
// printed as a ratio.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/cash_manager.h"
#include "core/managers/gold_holdings.h"
#include "features/functions/gold/gold_card_list.h"
#include "features/functions/gold/gold_manager_controller.h"
#include "features/functions/gold/gold_manager_page.h"
#include "features/functions/gold/gold_sheets.h"

#include <QApplication>
#include <QDateTime>
#include <QImage>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr QSize kPageSize(440, 860);
constexpr int kHoldings = 500;
constexpr int kTransactionsEach = 10;
constexpr int kBigHolding = 200;

// A holding of 100 g bought at 400 a gram; `sales` of them sold or given,
// 0.5 g each, alternately.
AssetBean holding(int index, int sales, qint64 now)
{
    AssetBean gold;
    gold.type = 1;
    gold.name = QStringLiteral("金条%1").arg(index);
    gold.quantity = 100;
    gold.totalCost = 40000;
    gold.unitPrice = 400;
    gold.sort = index;
    gold.date = QDateTime::fromMSecsSinceEpoch(now - qint64(index) * 86'400'000);
    for (int s = 0; s < sales; ++s) {
        GoldTransaction transaction;
        transaction.id = QStringLiteral("%1").arg(index * 1000 + s, 6, 10, QLatin1Char('0'));
        transaction.type = s % 2 == 0 ? 1 : 2;
        transaction.quantity = 0.5;
        transaction.amount = transaction.type == 1 ? 230 : 0;
        if (transaction.type == 2)
            transaction.name = QStringLiteral("妹妹");
        transaction.date = QDateTime::fromMSecsSinceEpoch(now - qint64(s) * 3'600'000);
        gold = GoldHoldings::withTransaction(gold, transaction);
    }
    return gold;
}

// The seeded holdings' ids; the last one is the holding with 200 sales.
const QList<qint64> &seeded()
{
    static const QList<qint64> ids = [] {
        seedBenchHome();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        QList<qint64> made;
        DB::instance().sql().transaction([&] {
            AssetBeanDao &dao = dbInstance().dao<AssetBeanDao>();
            for (int i = 0; i < kHoldings; ++i)
                made.append(dao.insertFn(holding(i, i == kHoldings - 1 ? kBigHolding : kTransactionsEach, now)));
        });
        CashManager::instance().goldPrice().set(480);
        // Each insert announces the table: hear them all now, before any page
        // listens, so that a timing holds one build of the page alone.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        return made;
    }();
    return ids;
}

// The pages delete the rows of an earlier build later; with no event loop
// running (the benchmark drives it by hand) that happens only when asked.
template<class Done> bool settledUntil(Done done)
{
    return processEventsUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return done();
    });
}

std::unique_ptr<GoldManagerPage> shownList()
{
    auto page = std::make_unique<GoldManagerPage>();
    page->resize(kPageSize);
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    QCoreApplication::sendPostedEvents();
    return page;
}

// Whether the holding's card shows `grams` left.
bool cardShows(const GoldManagerPage &page, qint64 aid, const QString &grams)
{
    const GoldCardList *list = page.list();
    const int row = list->rowOf(aid);
    return row >= 0 && list->lineTextsAt(row).contains(grams);
}

void BM_GoldListFirstPaint(benchmark::State &state)
{
    seeded();
    QImage frame(kPageSize * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<GoldManagerPage> page = shownList();
        if (!settledUntil([&] { return page->list()->count() == kHoldings; })) {
            state.SkipWithError("the list did not show every holding");
            break;
        }
        page->render(&frame);
        times.push_back(millisecondsSince(start));
        state.PauseTiming();
        page.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_GoldListFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_GoldSaleShown(benchmark::State &state)
{
    seeded();
    std::unique_ptr<GoldManagerPage> page = shownList();
    if (!settledUntil([&] { return page->list()->count() == kHoldings; })) {
        state.SkipWithError("the list did not show every holding");
        return;
    }
    QImage frame(kPageSize * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    std::vector<double> times;
    // The save alone (its commit waits for the disk), to tell it from the
    // pages' own share.
    std::vector<double> writes;
    int turn = 0;
    for (auto _ : state) {
        const QList<AssetBean> golds = page->controller()->golds.get();
        const AssetBean gold = golds.at(turn++ % (kHoldings - 1));
        const double heldBefore = page->controller()->totals().totalQuantity;
        const QString left = GoldTexts::grams(GoldHoldings::remaining(gold) - 0.001) + translate(QStringLiteral("克"));
        GoldTransaction sale;
        sale.id = QStringLiteral("b%1").arg(turn, 5, 10, QLatin1Char('0'));
        sale.type = 1;
        sale.quantity = 0.001;
        sale.amount = 0.5;
        sale.date = QDateTime::currentDateTime();

        const auto start = std::chrono::steady_clock::now();
        page->controller()->updateTransaction(gold, sale);
        writes.push_back(millisecondsSince(start));
        const bool shown = settledUntil([&] {
            return page->controller()->totals().totalQuantity < heldBefore
                && cardShows(*page, gold.aid.value_or(0), left);
        });
        if (!shown) {
            state.SkipWithError("the sale did not show");
            break;
        }
        // What a window on screen repaints: the header and the card.
        page->render(&frame);
        times.push_back(millisecondsSince(start));
    }
    reportMedianAndWorst(state, times);
    if (!writes.empty()) {
        std::sort(writes.begin(), writes.end());
        state.counters["write_ms"] = writes[writes.size() / 2];
    }
}
BENCHMARK(BM_GoldSaleShown)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_GoldDetailSheet(benchmark::State &state)
{
    const qint64 big = seeded().last();
    std::unique_ptr<GoldManagerPage> page = shownList();
    std::optional<AssetBean> gold;
    for (const AssetBean &row : dbInstance().dao<AssetBeanDao>().availableAssetsOf(1))
        if (row.aid == big)
            gold = row;
    if (!gold || GoldHoldings::transactionsOf(*gold).size() != kBigHolding) {
        state.SkipWithError("the holding with 200 sales is missing");
        return;
    }
    QImage frame(QSize(440, 2000) * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto sheet = std::make_unique<GoldDetailSheet>(*gold, 0, [] {});
        sheet->resize(440, 2000);
        sheet->setAttribute(Qt::WA_DontShowOnScreen);
        sheet->QWidget::show();
        if (!settledUntil([&] { return !sheet->figureTexts().isEmpty(); })) {
            state.SkipWithError("the sheet showed no figures");
            break;
        }
        sheet->render(&frame);
        times.push_back(millisecondsSince(start));
        state.PauseTiming();
        sheet.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_GoldDetailSheet)->Unit(benchmark::kMillisecond)->Iterations(15);

// The held gold as the list reads it, and the same rows straight through
// SQLite with nothing between (each column read as its kind).
void BM_GoldReadAgainstSqlite(benchmark::State &state)
{
    seeded();
    const QByteArray path = DB::instance().sql().path().toLocal8Bit();
    sqlite3 *handle = nullptr;
    if (sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(handle));
        sqlite3_close(handle);
        return;
    }
    sqlite3_stmt *read = nullptr;
    sqlite3_prepare_v2(handle, "SELECT * FROM assets WHERE type=?1 and del is null order by sort", -1, &read, nullptr);
    double ours = 0;
    double straight = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const QList<AssetBean> rows = dbInstance().dao<AssetBeanDao>().availableAssetsOf(1);
        benchmark::DoNotOptimize(rows.size());
        ours += millisecondsSince(start);

        start = std::chrono::steady_clock::now();
        sqlite3_reset(read);
        sqlite3_bind_int64(read, 1, 1);
        qint64 count = 0;
        const int columns = sqlite3_column_count(read);
        while (sqlite3_step(read) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(read, c)) {
                case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(read, c)); break;
                case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(read, c)); break;
                case SQLITE_TEXT: benchmark::DoNotOptimize(sqlite3_column_bytes(read, c)); break;
                default: break;
                }
            }
            ++count;
        }
        straight += millisecondsSince(start);
        if (count != rows.size()) {
            state.SkipWithError("the two reads disagree");
            break;
        }
    }
    sqlite3_finalize(read);
    sqlite3_close(handle);
    const double runs = double(state.iterations());
    state.counters["ours_ms"] = ours / runs;
    state.counters["sqlite_ms"] = straight / runs;
    state.counters["ratio"] = straight > 0 ? ours / straight : 0;
}
BENCHMARK(BM_GoldReadAgainstSqlite)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

PIMO_BENCHMARK_MAIN();
