// Saving a bill in the bill editor on the generated database while the
// screens behind it are open: a bill list of the book with its first page
// loaded, the book's live totals and the account balances. Timed from the
// save request until the list shows the new bill, the total has followed it
// and the balances were recomputed. The balance pass's deliberate 300 ms wait
// is run at once, so the time is the work alone.
//
// The book's total is the one its card in the book list shows (count,
// income and expense over the book's whole history, kept from the month sums
// and the bill events); `…WithStatementTotal` watches instead one live
// statement summing the net amount of every bill of the book, which re-reads
// all of them on every save, for comparison.
#include "support/bench_main.h"
#include "support/data_generator.h"
#include "support/db_bench_data.h"

#include "app/managers_rebinder.h"
#include "common/keyed_timers.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/app_database.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_repository.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/cash_manager.h"
#include "features/functions/bill_edit/bill_edit_controller.h"
#include "widgets/book_cover.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

void billEditorSaveUntilScreensUpdated(benchmark::State &state, bool statementTotal)
{
    const DataGenerator::Filled filled = openGeneratedBenchDatabase();
    QCoro::waitFor(initManagers());
    CashManager &cashes = CashManager::instance();
    while (cashes.cashes().size() < filled.cids.size())
        QCoreApplication::processEvents();
    const qint64 book = filled.bids.first();
    const qint64 cid = filled.cids.first();
    qint64 tid = 1;
    for (const BillTypeBean &type : BillTypeManager::instance().usefulTypesOfIncome(2)) {
        if (type.tid) {
            tid = *type.tid;
            break;
        }
    }

    // The open screens.
    QObject screens;
    BillQueryFilter filter;
    filter.bids = {book};
    BillRepository list(filter);
    list.init();
    QCoro::waitFor(list.reload());
    std::optional<double> shownTotal;
    int totalEmissions = 0;
    std::unique_ptr<WatchedQuery<std::optional<double>>> total;
    std::unique_ptr<BookTotalsFeed> card;
    if (statementTotal) {
        total = BillController::instance().queryAmount({.bids = {book}}, BillSql::netAmountTotal);
        total->listen(&screens, [&](const std::optional<double> &value) {
            shownTotal = value;
            ++totalEmissions;
        });
    } else {
        card = std::make_unique<BookTotalsFeed>(QList<qint64> {book});
        QObject::connect(card.get(), &BookTotalsFeed::changed, &screens, [&] {
            shownTotal = card->totalsOf(book).payout;
            ++totalEmissions;
        });
    }
    int balancePasses = 0;
    cashes.statistics().listen(&screens, [&balancePasses](const CashStatistics &) { ++balancePasses; });
    while (totalEmissions == 0)
        QCoreApplication::processEvents();

    PageControllerRegistry &registry = PageControllerRegistry::instance();
    std::vector<double> savedMs;
    double amount = 1;
    for (auto _ : state) {
        state.PauseTiming();
        amount += 0.01;
        registry.remove<BillEditController>();
        BillEditController &editor = registry.put(std::make_unique<BillEditController>());
        QCoro::waitFor(editor.settled());
        BillBookBean bookBean;
        bookBean.bid = book;
        editor.book().replace(bookBean);
        BillBean bill = editor.bill().get();
        bill.income = BillKind::expense;
        bill.tid = tid;
        bill.cid = cid;
        editor.bill().replace(bill);
        editor.cash().set(cashes.cashOfOrNull(cid));
        editor.amount().set(amount);
        const std::optional<double> totalBefore = shownTotal;
        const int passesBefore = balancePasses;
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        if (!QCoro::waitFor(editor.onSaveBill(nullptr, false))) {
            state.SkipWithError("the save failed");
            break;
        }
        const qint64 rid = *editor.bill().get().rid;
        const auto listShowsIt = [&] {
            const QList<BillBean> &shown = list.billList();
            return std::any_of(shown.cbegin(), shown.cend(), [rid](const BillBean &row) { return row.rid == rid; });
        };
        const auto balancesDue
            = [&] { return balancePasses != passesBefore || KeyedTimers::isPending(QStringLiteral("loadCashs")); };
        while (!listShowsIt() || shownTotal == totalBefore || !balancesDue())
            QCoreApplication::processEvents();
        if (balancePasses == passesBefore) {
            cashes.loadPendingNow();
            while (balancePasses == passesBefore)
                QCoreApplication::processEvents();
        }
        savedMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    registry.remove<BillEditController>();
    list.dispose();
    if (!savedMs.empty()) {
        std::sort(savedMs.begin(), savedMs.end());
        state.counters["median_ms"] = savedMs[savedMs.size() / 2];
        state.counters["worst_ms"] = savedMs.back();
    }
}

void BM_BillEditorSaveUntilScreensUpdated(benchmark::State &state)
{
    billEditorSaveUntilScreensUpdated(state, false);
}
BENCHMARK(BM_BillEditorSaveUntilScreensUpdated)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BillEditorSaveUntilScreensUpdatedWithStatementTotal(benchmark::State &state)
{
    billEditorSaveUntilScreensUpdated(state, true);
}
BENCHMARK(BM_BillEditorSaveUntilScreensUpdatedWithStatementTotal)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

PIMO_BENCHMARK_MAIN()
