// The live bill lists on the generated 100,000-bill database: one updated
// bill announced while ten lists of different filters are open with their
// first page loaded, timed until every list has handled the event.
#include "support/bench_main.h"
#include "support/data_generator.h"
#include "support/db_bench_data.h"

#include "app/managers_rebinder.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_repository.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/cash_manager.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Counts the bill events it has finished with.
class CountingRepository : public BillRepository
{
public:
    using BillRepository::BillRepository;

    // Number of events whose base handling has run to its end; it is never reset, so readers
    // compare it with a running target.
    int handled = 0;

protected:
    QCoro::Task<> onBillEvent(EventBill event) override
    {
        // The count goes up only after the awaited base handler completes. Counting before the
        // await would end the timed wait while the list was still working on the event.
        co_await BillRepository::onBillEvent(std::move(event));
        ++handled;
    }
};

struct ListSpec
{
    // Sets the conditions on a default-made filter, so an empty body leaves the list unfiltered.
    std::function<void(BillQueryFilter &)> filter;
    OrderType order = OrderType::DateDesc;
    BillRepositoryOptions options = {};
};

// The database, the bill to update and the ten open lists, made once for
// every repetition.
struct OpenLists
{
    BillBean bill;
    std::vector<std::unique_ptr<CountingRepository>> lists;
};

// Built on the first call and kept until the program ends, so later runs of the benchmark reuse
// the same open lists, with their counts carried on.
OpenLists &openLists()
{
    static OpenLists made = [] {
        const DataGenerator::Filled filled = openGeneratedBenchDatabase();
        QCoro::waitFor(initManagers());
        // The search keyword reads the account names, which arrive through
        // the event loop after init.
        while (CashManager::instance().cashes().isEmpty())
            QCoreApplication::processEvents();

        OpenLists open;
        const qint64 book = filled.bids.first();
        // The newest bill of the book: it shows in most of the lists.
        open.bill
            = BillController::instance().queryBills({.where = {.bids = {book}}, .offset = 0, .pageSize = 1}).first();
        const QDate day = open.bill.billTime->date();
        const QDateTime month(QDate(day.year(), day.month(), 1), QTime(0, 0));
        // Two expense categories, each with its sub-types.
        QList<qint64> tids;
        for (const BillTypeBean &type : BillTypeManager::instance().usefulTypesOfIncome(2)) {
            if (tids.size() < 2 && type.tid)
                tids.append(*type.tid);
        }

        const std::vector<ListSpec> specs {
            {[](BillQueryFilter &) {}},
            {[book](BillQueryFilter &f) { f.bids = {book}; }},
            {[book, month](BillQueryFilter &f) {
                 f.bids = {book};
                 // From midnight on the first of the bill's month to midnight on the first of the
                 // next: a bill of 17 March gives 1 March to 1 April.
                 f.range = {month, month.addMonths(1)};
             },
             OrderType::DateAsc},
            {[&filled](BillQueryFilter &f) { f.cids = {filled.cids.first()}; }},
            {[tids](BillQueryFilter &f) {
                f.tids = tids;
                f.includeSubType = true;
            }},
            {[&filled](BillQueryFilter &f) {
                f.tagIds = {0, filled.tagIds.first()};
            }},
            {[&filled](BillQueryFilter &f) { f.memberIds = {filled.mids.first()}; }},
            {[](BillQueryFilter &f) { f.keyword = QStringLiteral("1"); }},
            {[](BillQueryFilter &f) {
                 f.minAmount = 1.0;
                 f.maxAmount = 5000.0;
             },
             OrderType::AmountDesc},
            {[](BillQueryFilter &f) {
                 f.incomes = {1, 2};
             },
             OrderType::DateDesc,
             {.excludeRefund = true}},
        };
        // Each list gets its order before init and reload, and the wait finishes its first load
        // before the next list is made. No first load is therefore left to run inside the timed
        // part.
        for (const ListSpec &spec : specs) {
            BillQueryFilter filter;
            spec.filter(filter);
            auto list = std::make_unique<CountingRepository>(filter, spec.options);
            list->setOrderType(spec.order);
            list->init();
            QCoro::waitFor(list->reload());
            open.lists.push_back(std::move(list));
        }
        // The lists are held by pointer, so handing the struct out leaves every repository at the
        // address it had when it was initialised.
        return open;
    }();
    return made;
}

void BM_UpdatedBillWithTenListsOpen(benchmark::State &state)
{
    OpenLists &open = openLists();
    BillBean &bill = open.bill;
    const auto &lists = open.lists;
    const BillController &controller = BillController::instance();
    // True once the slowest list has reached the target; the loop stops at the first one that has
    // not.
    const auto handledByAll = [&lists](int target) {
        for (const auto &list : lists) {
            if (list->handled < target)
                return false;
        }
        return true;
    };
    // Starts from the count earlier runs left behind: after 100 handled events the first wait is
    // for 101. Starting at 0 would let the waits pass at once. The first list can speak for all
    // because a run ends with every list caught up.
    int events = lists.front()->handled;
    double amount = bill.amount.value_or(1.0);
    for (auto _ : state) {
        state.PauseTiming();
        amount += 0.01;
        bill.amount = amount;
        // The write stays outside the timed part. The saved bean goes back into the shared bill,
        // so the next run carries on from its amount.
        bill = controller.createOrUpdateBill(bill, false);
        state.ResumeTiming();
        AppEventBus::instance().post(EventBill {BillChange::updatedOne, {*bill.rid}});
        ++events;
        // The handlers can suspend, so the event loop has to keep turning here for them to finish.
        while (!handledByAll(events))
            QCoreApplication::processEvents();
    }
    // Reported beside the time to show how many loaded rows the lists held.
    qsizetype shown = 0;
    for (const auto &list : lists)
        shown += list->length();
    state.counters["lists"] = double(lists.size());
    state.counters["bills shown"] = double(shown);
}
// With no fixed iteration count the library may call the function several times to settle on one,
// which is why the lists and their counts outlive a call.
BENCHMARK(BM_UpdatedBillWithTenListsOpen)->Unit(benchmark::kMillisecond);

} // namespace

PIMO_BENCHMARK_MAIN()
