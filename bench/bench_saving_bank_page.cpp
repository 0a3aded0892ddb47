// The saving-plan pages over the generated 100,000-bill database: a 365-day
// increasing plan with 300 check-ins booked as transfer bills, a 10,000-slot
// day plan and 48 more plans. Measures the detail page's first paint in grid
// and in list form, the list page with its 50 plans, one check-in saved
// through the sheet until the page shows it, and the list view's bill reads
// against one "rid IN (…)" statement over the same bills. Reports the median
// and the worst.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "common/clock.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/saving_bank_manager.h"
#include "core/managers/saving_plan_records.h"
#include "core/managers/saving_record_booking.h"
#include "features/functions/saving_plan/saving_bank_detail_controller.h"
#include "features/functions/saving_plan/saving_bank_detail_page.h"
#include "features/functions/saving_plan/saving_bank_manager_page.h"
#include "features/functions/saving_plan/saving_bank_sheets.h"
#include "features/functions/saving_plan/saving_records_view.h"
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

SavingBankBean yearPlan;
SavingBankBean dayPlan;

void drainPosted()
{
    while (QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents)) {
    }
}

SavingBankBean fixedPlan(const QString &name, qint64 times, bool increase)
{
    SavingBankBean plan;
    plan.name = name;
    plan.image = QStringLiteral("assets/images/saving_day.png");
    plan.type = 1;
    plan.time = 1;
    plan.times = times;
    plan.intervalMoney = 1;
    plan.increase = increase;
    plan.startDate = Clock::now().addDays(-320);
    return SavingBankManager::instance().update(plan);
}

void savingSeeded()
{
    static const bool seeded = [] {
        seedBenchHome();
        // Two accounts of the generated ledger, so that every check-in books
        // its transfer bill.
        const QList<SqlRow> accounts
            = dbInstance().database().rawQuery(QStringLiteral("SELECT cid FROM cash ORDER BY cid LIMIT 2"));
        const std::optional<qint64> from = accounts.size() > 0 ? accounts.at(0).optInteger(QStringLiteral("cid")) : std::nullopt;
        const std::optional<qint64> to = accounts.size() > 1 ? accounts.at(1).optInteger(QStringLiteral("cid")) : std::nullopt;
        yearPlan = fixedPlan(QStringLiteral("365"), 365, true);
        const QList<SavingRecord> pending = SavingPlanRecords::todoRecords(yearPlan);
        for (int i = 0; i < 300; ++i) {
            SavingRecordBooking booking;
            booking.record = pending.at(i);
            booking.record.fromCid = from;
            booking.record.toCid = to;
            booking.record.savedDate = pending.at(i).date;
            booking.record.remark = QStringLiteral("day %1").arg(i + 1);
            yearPlan = SavingRecordBookings::save(yearPlan, booking);
        }
        dayPlan = fixedPlan(QStringLiteral("10000"), 10000, false);
        for (int i = 0; i < 48; ++i)
            fixedPlan(QStringLiteral("plan %1").arg(i), 12, false);
        drainPosted();
        return true;
    }();
    (void)seeded;
}

void setViewType(int type)
{
    KeyValueStore::instance().write(QString::fromLatin1(SavingBankDetailController::kViewTypeKey), type);
}

std::optional<double> detailShownOnce(const SavingBankBean &plan, int tab)
{
    const auto start = std::chrono::steady_clock::now();
    SavingBankDetailPage page(plan);
    page.resize(800, 860);
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.controller()->tabIndex.set(tab);
    page.show();
    if (!processEventsUntil([&] { return !page.recordsView()->records().isEmpty(); }))
        return std::nullopt;
    QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
    page.render(&frame);
    return millisecondsSince(start);
}

void detailBenchmark(benchmark::State &state, int viewType, const SavingBankBean &plan, int tab)
{
    savingSeeded();
    setViewType(viewType);
    static bool warmed = false;
    if (!warmed) {
        detailShownOnce(plan, tab);
        warmed = true;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const std::optional<double> elapsed = detailShownOnce(plan, tab);
        if (!elapsed) {
            state.SkipWithError("the records never showed");
            break;
        }
        times.push_back(*elapsed);
    }
    reportMedianAndWorst(state, times);
}

void BM_SavingDetailGridPending(benchmark::State &state)
{
    detailBenchmark(state, SavingBankDetailController::kGrid, dayPlan, 0);
}
BENCHMARK(BM_SavingDetailGridPending)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SavingDetailGridSaved(benchmark::State &state)
{
    detailBenchmark(state, SavingBankDetailController::kGrid, yearPlan, 1);
}
BENCHMARK(BM_SavingDetailGridSaved)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SavingDetailListSaved(benchmark::State &state)
{
    detailBenchmark(state, SavingBankDetailController::kList, yearPlan, 1);
}
BENCHMARK(BM_SavingDetailListSaved)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SavingListPage(benchmark::State &state)
{
    savingSeeded();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        SavingBankManagerpage page;
        page.resize(800, 860);
        page.setAttribute(Qt::WA_DontShowOnScreen);
        page.show();
        if (!processEventsUntil([&] { return page.cards().size() >= 50; })) {
            state.SkipWithError("the plans never showed");
            break;
        }
        QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
        page.render(&frame);
        times.push_back(millisecondsSince(start));
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_SavingListPage)->Unit(benchmark::kMillisecond)->Iterations(10);

// One check-in of the next pending slot, pressed in the sheet, until the
// page's pending grid no longer holds that slot.
// Arg 0: the page is a window that repaints what the check-in changed, and
// the run ends with the first paint pass after the page took the stored
// plan. Arg 1: the whole page is rendered afresh once it took it.
void BM_SavingCheckInShown(benchmark::State &state)
{
    savingSeeded();
    setViewType(SavingBankDetailController::kGrid);
    const bool repaintsItself = state.range(0) == 0;
    ShownPage<SavingBankDetailPage> shown(std::make_unique<SavingBankDetailPage>(yearPlan), QSize(800, 860),
                                          repaintsItself);
    SavingBankDetailPage &page = *shown.page;
    PaintsBelow paints(&page);
    SaveUntilShownRuns runs(paints, repaintsItself);
    if (!runs.settle(shown, [&] { return !page.recordsView()->records().isEmpty(); })) {
        state.SkipWithError("the records never showed");
        return;
    }
    // The saving sheet's own wait runs the event loop, so the page may take
    // the plan and repaint before the save returns: the paints counted when
    // it took it are the mark the run's paint pass must pass.
    std::optional<int> paintsAtArrival;
    QObject arrival;
    page.controller()->bean.listen(&arrival, [&](const SavingBankBean &) { paintsAtArrival = paints.count(); });
    std::vector<double> saves;
    std::vector<double> shownAt;
    for (auto _ : state) {
        state.PauseTiming();
        const SavingBankBean plan = page.controller()->bean.get();
        const QList<SavingRecord> pending = SavingPlanRecords::todoRecords(plan);
        if (pending.isEmpty()) {
            state.SkipWithError("no slot left");
            break;
        }
        const qsizetype before = plan.records.size();
        SavingRecordSheet sheet(plan, pending.first(), false);
        drainPosted();
        runs.prepare();
        paintsAtArrival.reset();
        state.ResumeTiming();
        runs.start();
        QCoro::waitFor(sheet.onSave());
        saves.push_back(runs.elapsed());
        if (!processEventsUntil([&] { return page.controller()->bean.get().records.size() > before; })) {
            state.SkipWithError("the page never showed the check-in");
            break;
        }
        shownAt.push_back(runs.elapsed());
        if (!runs.finish([&] { shown.render(); }, paintsAtArrival)) {
            state.SkipWithError("the page never repainted");
            break;
        }
    }
    std::sort(saves.begin(), saves.end());
    std::sort(shownAt.begin(), shownAt.end());
    if (!saves.empty()) {
        state.counters["save_median_ms"] = saves[saves.size() / 2];
        state.counters["taken_median_ms"] = shownAt[shownAt.size() / 2];
    }
    runs.report(state);
}
BENCHMARK(BM_SavingCheckInShown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// The list view reads each shown row's bill on its own; the same bills in
// one statement give the ratio.
void BM_SavingListBillReadsAgainstOneStatement(benchmark::State &state)
{
    savingSeeded();
    const QList<SavingRecord> saved = SavingPlanRecords::savedRecords(yearPlan);
    QStringList marks;
    SqlArgs args;
    for (const SavingRecord &record : saved) {
        if (!record.rid)
            continue;
        marks.append(QStringLiteral("?"));
        args.append(*record.rid);
    }
    const QString statement = QStringLiteral("SELECT * FROM bill_record WHERE rid IN (") + marks.join(u',') + u')';
    std::vector<double> reads;
    std::vector<double> statements;
    for (auto _ : state) {
        SavingRecordsView view;
        view.resize(800, 600);
        view.setRecords(yearPlan, saved, 1, false);
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < saved.size(); ++i)
            (void)view.rowTitle(i);
        reads.push_back(millisecondsSince(start));
        state.counters["bills_read"] = view.billReads();
        start = std::chrono::steady_clock::now();
        dbInstance().database().rawQuery(statement, args);
        statements.push_back(millisecondsSince(start));
    }
    std::sort(reads.begin(), reads.end());
    std::sort(statements.begin(), statements.end());
    if (!reads.empty()) {
        state.counters["reads_median_ms"] = reads[reads.size() / 2];
        state.counters["statement_median_ms"] = statements[statements.size() / 2];
        state.counters["ratio"] = reads[reads.size() / 2] / std::max(0.001, statements[statements.size() / 2]);
    }
}
BENCHMARK(BM_SavingListBillReadsAgainstOneStatement)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

PIMO_BENCHMARK_MAIN()
