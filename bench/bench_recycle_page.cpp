// The recurring bills and installments page over the generated 100,000-bill
// database with 1,000 recurring bills and 200 installment plans: from a new
// page to both tabs' lists and the generated counts in place, the cards in
// view painted once (the process's first page, which also loads the fonts,
// reported on its own); the switch to the installment tab until its cards are
// painted; and a bill saved into the first recurring bill until the shared
// counts have been read again and its card shows the new figure; and the
// sort action of a card until the reorder dialog over all 1,000 recurring
// bills shows its rows. Reports the median and the worst.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "common/clock.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/beans/installment_calculator.h"
#include "core/db/beans/ledger_json.h"
#include "core/db/structured_converters.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "features/functions/recycle_bill/recycle_bill_cards.h"
#include "features/functions/recycle_bill/recycle_bill_list_page.h"
#include "widgets/dialogs/reorder_dialog.h"
#include "widgets/dialogs/zy_dialog.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace {

constexpr int kRecords = 1000;
constexpr int kPlans = 200;

QList<RecycleBillBean> seededRecords;

// Runs what the event loop holds until it holds nothing.
void drainPosted()
{
    while (QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents)) {
    }
}


void recyclePageSeeded()
{
    static const bool seeded = [] {
        seedBenchHome();
        RecycleController &controller = RecycleController::instance();
        for (int index = 0; index < kRecords; ++index) {
            RecycleBillBean record;
            record.name = QStringLiteral("recurring %1").arg(index);
            record.bill.tid = 1;
            record.bill.bid = 1;
            record.bill.income = BillKind::expense;
            record.bill.amount = 10 + index % 50;
            record.date = RecycleDate {RecycleUnit::month, {1 + index % 28}};
            record.startDate = QDateTime(QDate(2030, 1, 1), QTime(8, 0));
            record.sort = index;
            seededRecords.append(controller.updateRecycleBill(record));
        }
        for (int index = 0; index < kPlans; ++index) {
            InstallmentBean plan = InstallmentCalculator::from(0, 1200.0 + index, 1);
            plan.name = QStringLiteral("plan %1").arg(index);
            plan.periods = 12;
            plan.sort = index;
            controller.updateInstallment(plan);
        }
        // Each write above is announced on its own, and the balances they
        // call for are worked out after a pause: neither is the page's.
        drainPosted();
        CashManager &cashes = CashManager::instance();
        cashes.loadPendingNow();
        processEventsUntil([&cashes] { return !cashes.isPassRunning(); });
        drainPosted();
        return true;
    }();
    (void)seeded;
}

// The first card in view shows the count of the first record, `expected`
// when given, and the shared counts hold it.
bool firstCardCounted(RecycleBillListPage &page, qint64 expected = -1)
{
    PeriodicTab *tab = page.periodicTab();
    if (tab->records().size() != kRecords || !tab->counts()->isLoaded())
        return false;
    QWidget *card = tab->flow()->builtCard(0);
    const PeriodicContent *content = card ? card->findChild<PeriodicContent *>() : nullptr;
    if (!content)
        return false;
    const qint64 count = tab->counts()->countOf(seededRecords.first().rbid);
    return content->generatedCount() == count && (expected < 0 || count == expected);
}

// Shows the page and waits for both lists and the first card's count.
bool recyclePageOpened(RecycleBillListPage &page)
{
    page.resize(1280, 860);
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.show();
    return processEventsUntil(
        [&] { return page.installmentTab()->plans().size() == kPlans && firstCardCounted(page); });
}

// From a new page until both lists and the first card's count are in place,
// painted once; its time.
std::optional<double> recyclePageShownOnce(int *cards = nullptr)
{
    const auto start = std::chrono::steady_clock::now();
    RecycleBillListPage page;
    if (!recyclePageOpened(page))
        return std::nullopt;
    drainPosted();
    QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
    page.render(&frame);
    const double elapsed = millisecondsSince(start);
    if (cards)
        *cards = page.periodicTab()->flow()->builtCount();
    return elapsed;
}

void BM_RecyclePageShown(benchmark::State &state)
{
    recyclePageSeeded();
    // The first page of the process also loads the fonts, the icon font and
    // the text shaping they need, which the application has done at start-up
    // before this page can be opened: it is timed on its own ("first_ms").
    static const std::optional<double> first = recyclePageShownOnce();
    if (first)
        state.counters["first_ms"] = *first;
    std::vector<double> times;
    for (auto _ : state) {
        int cards = 0;
        const std::optional<double> elapsed = recyclePageShownOnce(&cards);
        if (!elapsed) {
            state.SkipWithError("the cards never arrived");
            break;
        }
        times.push_back(*elapsed);
        state.counters["cards"] = cards;
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_RecyclePageShown)->Unit(benchmark::kMillisecond)->Iterations(10);

// From the tab switch until the installment cards in view are painted.
void BM_RecyclePageInstallmentTab(benchmark::State &state)
{
    recyclePageSeeded();
    std::vector<double> times;
    for (auto _ : state) {
        RecycleBillListPage page;
        if (!recyclePageOpened(page)) {
            state.SkipWithError("the page never arrived");
            break;
        }
        drainPosted();
        const auto start = std::chrono::steady_clock::now();
        page.selectTab(1);
        if (!processEventsUntil([&] { return page.installmentTab()->flow()->builtCard(0) != nullptr; })) {
            state.SkipWithError("the installment cards never arrived");
            break;
        }
        drainPosted();
        QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
        page.render(&frame);
        times.push_back(millisecondsSince(start));
        state.counters["cards"] = page.installmentTab()->flow()->builtCount();
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_RecyclePageInstallmentTab)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RecyclePageBillSave(benchmark::State &state)
{
    recyclePageSeeded();
    RecycleBillListPage page;
    if (!recyclePageOpened(page)) {
        state.SkipWithError("the cards never arrived");
        return;
    }
    drainPosted();
    QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
    // The first record's card is in view, so the figure waited for is painted.
    const RecycleBillBean target = seededRecords.first();
    qint64 generated = page.periodicTab()->counts()->countOf(target.rbid);
    std::vector<double> times;
    // The write alone (its commit waits on the disk), beside the whole.
    std::vector<double> writes;
    for (auto _ : state) {
        BillBean bill = target.bill.copy();
        bill.rbid = target.rbid;
        bill.billTime = Clock::now();
        const auto start = std::chrono::steady_clock::now();
        BillController::instance().createOrUpdateBill(bill);
        writes.push_back(millisecondsSince(start));
        ++generated;
        if (!processEventsUntil([&] { return firstCardCounted(page, generated); })) {
            state.SkipWithError("the card never counted the bill");
            break;
        }
        drainPosted();
        page.render(&frame);
        times.push_back(millisecondsSince(start));
    }
    reportMedianAndWorst(state, times);
    if (!writes.empty()) {
        std::sort(writes.begin(), writes.end());
        state.counters["write_median_ms"] = writes[writes.size() / 2];
        state.counters["write_worst_ms"] = writes.back();
    }
}
BENCHMARK(BM_RecyclePageBillSave)->Unit(benchmark::kMillisecond)->Iterations(20);


// From the first card's sort action until the reorder dialog over every
// running recurring bill shows its rows, painted once; the dialog is then
// dismissed, which writes nothing.
void BM_RecycleReorderDialogOpened(benchmark::State &state)
{
    recyclePageSeeded();
    RecycleBillListPage page;
    if (!recyclePageOpened(page)) {
        state.SkipWithError("the cards never arrived");
        return;
    }
    drainPosted();
    QWidget *built = page.periodicTab()->flow()->builtCard(0);
    auto *card = built ? qobject_cast<PeriodicCard *>(built) : nullptr;
    if (!card && built)
        card = built->findChild<PeriodicCard *>();
    if (!card) {
        state.SkipWithError("no periodic card");
        return;
    }
    QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QCoro::Task<> reordering = card->onReorder();
        ReorderDialogView *view = nullptr;
        const bool shown = processEventsUntil([&] {
            view = page.findChild<ReorderDialogView *>();
            return view && view->isVisible() && view->list()->builtCount() > 0;
        });
        if (!shown || view->list()->count() != kRecords) {
            state.SkipWithError("the reorder dialog never showed every record");
            break;
        }
        page.render(&frame);
        times.push_back(millisecondsSince(start));
        state.counters["rows_built"] = view->list()->builtCount();
        closeZyDialog(view);
        if (!processEventsUntil([&] { return page.findChild<ReorderDialogView *>() == nullptr; })) {
            state.SkipWithError("the reorder dialog never closed");
            break;
        }
        drainPosted();
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_RecycleReorderDialogOpened)->Unit(benchmark::kMillisecond)->Iterations(10);


// The bills of the 1,000 recurring bills read from their stored text, as the
// list reads them (argument 1) and through the full JSON reader alone
// (argument 0), for comparison.
void BM_RecycleStoredBillsRead(benchmark::State &state)
{
    recyclePageSeeded();
    QStringList texts;
    for (const RecycleBillBean &record : seededRecords)
        texts.append(LedgerJson::storedBillText(record.bill));
    const bool quick = state.range(0) != 0;
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        double total = 0;
        for (const QString &text : texts) {
            const BillBean bill = quick ? LedgerJson::storedBill(text)
                                        : BillBean::formJson(BillConverter::instance().decode(text));
            total += bill.amount.value_or(0.0);
        }
        benchmark::DoNotOptimize(total);
        times.push_back(millisecondsSince(start));
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_RecycleStoredBillsRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);


} // namespace

PIMO_BENCHMARK_MAIN();
