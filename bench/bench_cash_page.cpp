// The account page over the generated database (100,000 bills, or
// PIMO_BENCH_BILLS), for the account with the most bills (200,000 of them
// from a million bills on): from building the page to its first paint with its
// periods, their totals and the balance after each from the account's kept
// day sums, the newest period's rows and each folded period's first rows read
// and balanced, and the newest rows shown; and from a bill saved into
// that account through the bill engine to the repaint that shows its row on
// top and the header's balance with it: as a window on screen repaints what
// changed, or with the whole page rendered afresh. Each reports its median
// and its worst run, in wall time and in the processor time of the
// program's thread.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/timer_source.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "features/home/cash/cash_bill_repository.h"
#include "features/home/cash/cash_page.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr QSize kPageSize(440, 860);

struct SeededAccount
{
    DataGenerator::Filled filled;
    CashBean cash;
    qsizetype bills = 0;
};

// At a million bills and more the account with the most bills is made to
// hold this many (the generator spreads the bills evenly over 20 accounts);
// below that the account keeps what the generator gave it, so that figures
// stay comparable with earlier runs.
constexpr qsizetype kLargeAccountBills = 200000;

void growFirstAccount(const DataGenerator::Filled &filled)
{
    if (filled.rids.size() < 1000000)
        return;
    SqlConnection &sql = DB::instance().sql();
    const qint64 cid = filled.cids.first();
    const qint64 has = *sql.rawQuery(QStringLiteral("SELECT COUNT(*) FROM bill_record WHERE cid = ?1"), {cid})
                            .first()
                            .at(0)
                            .integer();
    sql.execute(QStringLiteral("UPDATE bill_record SET cid = ?1 WHERE rid IN (SELECT rid FROM bill_record WHERE "
                               "cid != ?1 AND IFNULL(toCid, 0) != ?1 ORDER BY rid LIMIT ?2)"),
                {cid, kLargeAccountBills - has});
    DB::instance().streamController().announce(QStringLiteral("bill_record"));
}

// The seeded database, once per program, and its account with the most bills.
const SeededAccount &seeded()
{
    static const SeededAccount account = [] {
        SeededAccount found;
        found.filled = seedBenchHome();
        growFirstAccount(found.filled);
        // The accounts arrive from their watched list.
        CashManager::instance().loadCashs();
        processEventsUntil([] { return !CashManager::instance().cashes().isEmpty(); });
        // Counted, not read: bills read here would stay in the program's
        // resident memory that the page's figure includes.
        for (const qint64 cid : found.filled.cids) {
            const qsizetype count = qsizetype(
                *DB::instance()
                     .sql()
                     .rawQuery(QStringLiteral("SELECT COUNT(*) FROM bill_record WHERE (cid = ?1 OR toCid = ?1) AND "
                                              "NOT (cid IS toCid AND IFNULL(payState, 0) NOT IN (1, 2))"),
                               {cid})
                     .first()
                     .at(0)
                     .integer());
            if (count > found.bills) {
                found.bills = count;
                found.cash = CashManager::instance().cashOfOrNull(cid).value_or(CashBean {});
            }
        }
        return found;
    }();
    return account;
}

struct ShownCashPage : ShownPage<CashPage>
{
    explicit ShownCashPage(bool onScreen = false)
        : ShownPage(std::make_unique<CashPage>(seeded().cash, false), kPageSize, onScreen)
    {
    }
    // The periods and their balances worked out, the rows handed to the
    // list, and the header's balance read.
    bool loaded() const
    {
        return page->repository().noMore().get() && page->balance().has_value()
            && page->list()->billModel()->rowCount() > 0 && !page->expandedMonths().isEmpty();
    }
};

void BM_CashPageOpen(benchmark::State &state)
{
    const SeededAccount &account = seeded();
    if (!account.cash.cid) {
        state.SkipWithError("no account was seeded");
        return;
    }
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    const std::vector<double> times = timeFreshPages<ShownCashPage>(
        state, [](const ShownCashPage &shown) { return shown.loaded(); }, "the account's bills did not load");
    state.counters["bills"] = double(account.bills);
    TimerSource::setCurrent(nullptr);
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_CashPageOpen)->Unit(benchmark::kMillisecond)->Iterations(15);

// Arg 0: the page is a window that repaints what the saved bill changed, and
// the run ends with the first paint pass after the row and the header
// showed it. Arg 1: the whole page is rendered afresh after they showed it.
void BM_CashPageSaveUntilShown(benchmark::State &state)
{
    const SeededAccount &account = seeded();
    if (!account.cash.cid) {
        state.SkipWithError("no account was seeded");
        return;
    }
    const bool repaintsItself = state.range(0) == 0;
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    ShownCashPage shown(repaintsItself);
    PaintsBelow paints(shown.page.get());
    SaveUntilShownRuns runs(paints, repaintsItself);
    if (!runs.settle(shown, [&] { return shown.loaded(); })) {
        state.SkipWithError("the account's bills did not load");
        TimerSource::setCurrent(nullptr);
        return;
    }
    const qint64 tid = firstExpenseTid();
    {
        // The parts of a patch, each once, for scale: the periods, totals
        // and balances from the day sums read last, and the list's rows
        // handed over and painted.
        CashBillRepository &repository = shown.page->repository();
        auto start = std::chrono::steady_clock::now();
        repository.calculateMonthIncome();
        state.counters["balances_ms"] = millisecondsSince(start);
        start = std::chrono::steady_clock::now();
        shown.page->collapseAll();
        shown.page->togglePeriod(repository.periods().front().key);
        shown.render();
        state.counters["rows_paint_ms"] = millisecondsSince(start);
        // The page's whole patch, without a write: an edit event for the
        // newest bill, until the list is handed over again and painted.
        const qint64 newest = repository.row(0).rid;
        bool patched = false;
        QObject probe;
        QObject::connect(&repository.bills(), &ObservableBase::changed, &probe, [&patched] { patched = true; });
        start = std::chrono::steady_clock::now();
        AppEventBus::instance().post(EventBill {BillChange::updatedOne, {newest}});
        processEventsUntil([&patched] { return patched; });
        shown.render();
        state.counters["patch_paint_ms"] = millisecondsSince(start);
        // The header's balance statement once, as its live stream runs it
        // after every write.
        start = std::chrono::steady_clock::now();
        auto balance = CashManager::instance().newAssetsStream(*account.cash.cid);
        bool read = false;
        balance->listen(&probe, [&read](const std::optional<double> &) { read = true; });
        processEventsUntil([&read] { return read; });
        state.counters["header_query_ms"] = millisecondsSince(start);
    }
    std::vector<double> saves;
    std::vector<double> rows;
    double amount = 1;
    // Later than every bill so far, also those of an earlier repetition:
    // each saved bill's row comes first.
    static const QDateTime after = QDateTime::currentDateTime().addDays(1);
    static int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        amount += 0.01;
        ++step;
        BillBean bill;
        bill.bid = account.filled.bids.first();
        bill.cid = account.cash.cid;
        bill.income = 2;
        bill.tid = tid;
        bill.amount = amount;
        bill.billTime = after.addSecs(step);
        const double before = shown.page->balance().value_or(0);
        const double expected = before - amount;
        runs.prepare();
        state.ResumeTiming();
        runs.start();
        const qint64 rid = BillController::instance().createOrUpdateBill(bill).rid.value_or(0);
        saves.push_back(runs.elapsed());
        const auto rowShown = [&] {
            const QList<BillBean> &listed = shown.page->list()->billModel()->bills();
            return !listed.isEmpty() && listed.first().rid == rid;
        };
        if (!processEventsUntil(rowShown)) {
            state.SkipWithError("the saved bill did not show");
            break;
        }
        rows.push_back(runs.elapsed());
        const auto headerShown = [&] { return std::abs(shown.page->balance().value_or(0) - expected) < 0.005; };
        if (!processEventsUntil(headerShown)) {
            state.SkipWithError("the header did not count the saved bill");
            break;
        }
        if (!runs.finish([&] { shown.render(); })) {
            state.SkipWithError("the page never repainted");
            break;
        }
    }
    std::sort(saves.begin(), saves.end());
    std::sort(rows.begin(), rows.end());
    if (!rows.empty()) {
        // Where the time goes: the engine's write, and the row on top.
        state.counters["save_median_ms"] = saves[saves.size() / 2];
        state.counters["row_median_ms"] = rows[rows.size() / 2];
    }
    state.counters["bills"] = double(shown.page->repository().rowCount());
    TimerSource::setCurrent(nullptr);
    runs.report(state);
}
BENCHMARK(BM_CashPageSaveUntilShown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(25);

} // namespace

PIMO_BENCHMARK_MAIN();
