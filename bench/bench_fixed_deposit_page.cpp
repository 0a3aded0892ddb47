// The fixed deposit pages over the generated 100,000-bill database with 200
// deposits, 100 of them completed, each with 24 interest bills: from a new
// list page (and a new completed page) until every tile shows its revenue,
// painted once; an interest bill saved into the first completed deposit
// until its tile and the header's total revenue show it; and one refresh's
// revenue query (the completed deposits' bills summed by rbid, as the pages
// read them) and the same bills read whole, each against one plain grouped
// statement over the same bills, as ratios. Reports the median and the
// worst.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "common/clock.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "features/functions/deposit/fixed_deposit_manager_controller.h"
#include "features/functions/deposit/fixed_deposit_manager_page.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QImage>
#include <QLabel>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Times the fixed deposit pages over one seeded set of deposits and compares three ways of summing
// their revenue. The seeding runs once per process and keeps the stored deposits in a list that
// later benchmarks read. To time a page, it is built, events are pumped until its tiles are
// complete, and it is rendered to an image. The benchmarks of the completed page first open a list
// page and hold it behind. The others save a bill and wait for the texts to change, or run the
// three revenue reads over the same bills.
constexpr int kDeposits = 200;
constexpr int kCompleted = 100;
constexpr int kInterestBills = 24;

// Filled in seeding order with the rows as the controller returned them, so the first 100 entries
// are the completed deposits. It is empty until `depositsSeeded()` has run.
QList<RecycleBillBean> seededDeposits;

void drainPosted()
{
    // The dispatcher is called directly because its `processEvents` tells whether anything was
    // handled, which the application's does not. The loop therefore also runs work posted by the
    // handlers themselves. It does not block, so timers that are not yet due are not waited for.
    while (QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents)) {
    }
}

void depositsSeeded()
{
    // Every benchmark here reaches this function, some more than once; the static keeps the
    // deposits from being inserted again, which would break the tile counts the waits rely on.
    static const bool seeded = [] {
        seedBenchHome();
        const QList<CashBean> cashes = CashManager::instance().cashes();
        RecycleController &controller = RecycleController::instance();
        for (int index = 0; index < kDeposits; ++index) {
            // Indexes 0 to 99 get state 1 and term 2, indexes 100 to 199 state 0 and term 10.
            // Start dates are a day apart, from 1 January 2020 for index 0 to 10 April 2020 for
            // index 100.
            const bool completed = index < kCompleted;
            RecycleBillBean row;
            row.type = 1;
            row.name = QStringLiteral("deposit %1").arg(index);
            row.bill.bid = 1;
            row.startDate = QDateTime(QDate(2020, 1, 1).addDays(index), QTime(9, 0));
            row.state = completed ? 1 : 0;
            row.sort = index;
            // Accounts are dealt out in turn by index. With no account the cid is 0 and the modulo
            // by the list's size is never evaluated.
            FixedDepositExtra extra(nlohmann::ordered_json {
                {"amount", 10000.0 + index},
                {"rate", 2.5},
                {"term", completed ? 2 : 10},
                {"termUnit", 2},
                {"interestMethod", 5},
                {"cid", cashes.isEmpty() ? 0 : cashes.at(index % cashes.size()).cid.value_or(0)},
                {"date", row.startDate->toMSecsSinceEpoch()}});
            row.setFixedDeposit(extra);
            // The returned row replaces the local one because the bills below take their rbid from
            // it.
            row = controller.updateRecycleBill(row);
            QList<BillBean> bills;
            for (int month = 0; month < kInterestBills; ++month) {
                BillBean bill;
                bill.bid = 1;
                bill.tid = 1;
                bill.income = BillKind::income;
                bill.amount = 20.0 + month;
                bill.rbid = row.rbid;
                // The first bill falls one month after the start and the last 24 months after: for
                // deposit 0, from 1 February 2020 to 1 January 2022. The amounts run from 20 to 43
                // and add up to 756 per deposit.
                bill.billTime = row.startDate->addMonths(month + 1);
                bills.append(bill);
            }
            BillController::instance().insertBills(bills);
            seededDeposits.append(row);
        }
        // Work that the inserts left behind is finished here, in this order: posted events, the
        // cash manager's pending load, its running pass, then what that pass posted. Otherwise it
        // would run inside the first timed page.
        drainPosted();
        CashManager &cashManager = CashManager::instance();
        cashManager.loadPendingNow();
        processEventsUntil([&cashManager] { return !cashManager.isPassRunning(); });
        drainPosted();
        return true;
    }();
    (void)seeded;
}

// Every tile below `area` is built and, on the completed page, shows its
// revenue (each deposit has interest bills). `shown` receives how many do.
int lastTiles = 0;
int lastRevenues = 0;
// Only a deposit with state 1 has to show its revenue; for the others it is enough that the tile
// exists. Both counts are stored at each check, so after a failed wait they describe the last
// state seen.
bool everyTileShown(QWidget *area, int tiles)
{
    const QList<DepositListTile *> found = area->findChildren<DepositListTile *>();
    lastTiles = int(found.size());
    lastRevenues = int(
        std::count_if(found.begin(), found.end(), [](const DepositListTile *tile) { return tile->revenueShown(); }));
    // Has to come before `all_of`, which is true for an empty list and would accept a page that
    // has built no tile yet.
    if (found.size() != tiles)
        return false;
    return std::all_of(found.begin(), found.end(),
                       [](const DepositListTile *tile) { return tile->deposit().state != 1 || tile->revenueShown(); });
}

// Returns the milliseconds from construction to the rendered image, or nothing if the tiles never
// completed. `page` is set in both cases and belongs to the caller, who must delete it.
template<class Page> std::optional<double> pageShownOnce(Page *&page, int tiles, std::function<Page *()> make)
{
    const auto start = std::chrono::steady_clock::now();
    page = make();
    page->resize(1280, 860);
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    if (!processEventsUntil([&] { return everyTileShown(page->listArea(), tiles); }))
        return std::nullopt;
    // Updates posted by the last tiles run before the render, so they are part of both the image
    // and the time.
    drainPosted();
    QImage frame(page->size(), QImage::Format_ARGB32_Premultiplied);
    page->render(&frame);
    return millisecondsSince(start);
}

template<class Page> void timePage(benchmark::State &state, int tiles, std::function<Page *()> make)
{
    depositsSeeded();
    // The process's first page also loads the fonts: timed on its own.
    {
        Page *first = nullptr;
        if (const std::optional<double> elapsed = pageShownOnce<Page>(first, tiles, make))
            state.counters["first_ms"] = *elapsed;
        delete first;
        drainPosted();
    }
    std::vector<double> times;
    for (auto _ : state) {
        Page *page = nullptr;
        const std::optional<double> elapsed = pageShownOnce<Page>(page, tiles, make);
        // Deleted before the result is looked at, so a failed run frees its page as well. Draining
        // afterwards keeps this page's teardown out of the next run's time.
        delete page;
        drainPosted();
        if (!elapsed) {
            const std::string why = QStringLiteral("the tiles never showed: %1 tiles, %2 with revenue")
                                        .arg(lastTiles)
                                        .arg(lastRevenues)
                                        .toStdString();
            state.SkipWithError(why.c_str());
            break;
        }
        times.push_back(*elapsed);
    }
    reportMedianAndWorst(state, times);
}

void BM_DepositListShown(benchmark::State &state)
{
    // The list page is expected to show the 100 deposits that are not completed.
    timePage<FixedDepositManagerPage>(state, kDeposits - kCompleted,
                                      [] { return new FixedDepositManagerPage(1, 0, {}); });
}
BENCHMARK(BM_DepositListShown)->Unit(benchmark::kMillisecond)->Iterations(10);

// The completed page is opened from the list page and shares its
// controller: a list page stays open behind it, as in the application.
std::unique_ptr<FixedDepositManagerPage> listBehind()
{
    depositsSeeded();
    auto page = std::make_unique<FixedDepositManagerPage>(1, 0, std::function<void()> {});
    FixedDepositManagerController *controller = page->controller();
    // The controller holds all 200 deposits, completed ones included, although the list page shows
    // only half of them.
    processEventsUntil([&] { return controller->deposits.get().size() == kDeposits; });
    drainPosted();
    return page;
}

void BM_CompletedDepositsShown(benchmark::State &state)
{
    // Not read again, but it must live until `timePage` returns, since the pages opened there use
    // its controller.
    const std::unique_ptr<FixedDepositManagerPage> behind = listBehind();
    timePage<CompletedDepositsPage>(state, kCompleted, [] { return new CompletedDepositsPage(0, false, {}); });
}
BENCHMARK(BM_CompletedDepositsShown)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DepositInterestBillSaved(benchmark::State &state)
{
    const std::unique_ptr<FixedDepositManagerPage> behind = listBehind();
    CompletedDepositsPage *page = nullptr;
    // A failed wait still leaves a page behind, hence the delete on that path.
    if (!pageShownOnce<CompletedDepositsPage>(page, kCompleted,
                                              [] { return new CompletedDepositsPage(0, false, {}); })) {
        delete page;
        state.SkipWithError("the completed page never arrived");
        return;
    }
    // The first seeded deposit is a completed one, so it has a tile on this page. The tile is
    // looked up by rbid, which makes the order of the tiles irrelevant.
    const RecycleBillBean target = seededDeposits.first();
    DepositListTile *tile = nullptr;
    for (DepositListTile *candidate : page->listArea()->findChildren<DepositListTile *>()) {
        if (candidate->deposit().rbid == target.rbid)
            tile = candidate;
    }
    if (!tile) {
        delete page;
        state.SkipWithError("no tile of the first deposit");
        return;
    }
    QImage frame(page->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (auto _ : state) {
        // Read anew in each run because every run adds a bill of 1.0 to the same deposit: its
        // interest bills total 756 as seeded and 776 after 20 runs. A run is over when both texts
        // differ from the ones read here, as the tile alone or the header alone would not show
        // that the other had followed.
        const QString tileBefore = tile->revenueText();
        const QString headerBefore = page->header()->bottomText();
        BillBean bill;
        bill.bid = 1;
        bill.tid = 1;
        bill.income = BillKind::income;
        bill.amount = 1.0;
        bill.rbid = target.rbid;
        bill.billTime = Clock::now();
        const auto start = std::chrono::steady_clock::now();
        BillController::instance().createOrUpdateBill(bill);
        if (!processEventsUntil(
                [&] { return tile->revenueText() != tileBefore && page->header()->bottomText() != headerBefore; })) {
            state.SkipWithError("the tile and header never showed the bill");
            break;
        }
        // The render counts towards the time; the draining after it does not, and leaves nothing
        // over for the next run.
        page->render(&frame);
        times.push_back(millisecondsSince(start));
        drainPosted();
    }
    reportMedianAndWorst(state, times);
    // `behind` is still alive here and is destroyed only at the end of the function, so the shared
    // controller outlasts this page.
    delete page;
    drainPosted();
}
BENCHMARK(BM_DepositInterestBillSaved)->Unit(benchmark::kMillisecond)->Iterations(20);

// One refresh of the completed deposits' revenue as the tiles and the header
// read it (the controller's shared query, summed by rbid in the database),
// and the same bills read whole and summed in memory as the pages did
// before, each against one plain statement summing by rbid over the same
// bills.
void BM_DepositRevenueQueriesAgainstOneStatement(benchmark::State &state)
{
    depositsSeeded();
    // The rbids of the completed deposits become the text of one JSON array, such as [1,2,3].
    // `json_each` unpacks it in the database, so one bound value serves however many deposits
    // there are.
    nlohmann::json ids = nlohmann::json::array();
    for (const RecycleBillBean &row : seededDeposits) {
        if (row.state == 1)
            ids.push_back(*row.rbid);
    }
    const QString idText = QString::fromStdString(ids.dump());
    BillQuery query;
    // The same `idText` filters the plain statement below, so all three reads cover the same
    // bills.
    query.where.extCondition.append(SqlFragment("A.rbid IN (SELECT value FROM json_each(?))", {idText}));
    std::vector<double> refreshes;
    std::vector<double> billReads;
    std::vector<double> statements;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // First of three timed parts: the sums are grouped in the database. `start` is set again
        // before each of the next two, so no part carries the time of another.
        const QHash<qint64, double> grouped = FixedDepositManagerController::revenueByRbid(query);
        benchmark::DoNotOptimize(grouped.size());
        refreshes.push_back(millisecondsSince(start));
        start = std::chrono::steady_clock::now();
        // Second part: every bill is read as a whole bean, collected by deposit and summed in
        // memory.
        QHash<qint64, QList<BillBean>> byDeposit;
        for (const BillBean &bill : BillController::instance().queryBills(query))
            byDeposit[bill.rbid.value_or(0)].append(bill);
        double total = 0;
        for (const QList<BillBean> &bills : byDeposit)
            total += FixedDepositManagerController::revenueOf(bills);
        benchmark::DoNotOptimize(total);
        billReads.push_back(millisecondsSince(start));
        start = std::chrono::steady_clock::now();
        // Third part, the yardstick. `payAmount` takes the place of `amount` wherever it is not
        // null: a row with income 1, amount 20 and payAmount 18 adds 18, while one with income 2,
        // amount 20 and no payAmount subtracts 20. Rows with another income code add 0.
        const QList<SqlRow> rows = dbInstance().database().rawQuery(
            QStringLiteral("SELECT rbid, TOTAL(CASE income WHEN 1 THEN IFNULL(payAmount, amount) WHEN 2 THEN "
                           "-IFNULL(payAmount, amount) ELSE 0 END) FROM bill_record WHERE rbid IN "
                           "(SELECT value FROM json_each(?1)) GROUP BY rbid"),
            {idText});
        benchmark::DoNotOptimize(rows.size());
        statements.push_back(millisecondsSince(start));
        // Compares how many deposits came back, not their sums. With the seeded bills the
        // statement gives one row for each of the 100 completed deposits.
        if (grouped.size() != rows.size()) {
            state.SkipWithError("the grouped revenue misses deposits");
            break;
        }
    }
    // With no run recorded, `middle` would index into an empty vector.
    if (refreshes.empty())
        return;
    // Takes the vector by value because `nth_element` reorders it. Of 20 times it picks index 10,
    // the upper of the two middle ones.
    const auto middle = [](std::vector<double> times) {
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        return times[times.size() / 2];
    };
    const double refresh = middle(refreshes);
    const double billRead = middle(billReads);
    const double statement = middle(statements);
    state.counters["refresh_median_ms"] = refresh;
    state.counters["bills_read_median_ms"] = billRead;
    state.counters["statement_median_ms"] = statement;
    // The lower bound of 0.001 ms keeps the divisor above zero. A refresh of 3 ms against a
    // statement of 2 ms gives a ratio of 1.5.
    state.counters["ratio"] = refresh / std::max(0.001, statement);
    state.counters["bills_read_ratio"] = billRead / std::max(0.001, statement);
}
BENCHMARK(BM_DepositRevenueQueriesAgainstOneStatement)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

PIMO_BENCHMARK_MAIN();
