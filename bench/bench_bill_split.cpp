// Split families and relation groups over the generated 100,000-bill
// database: merging two relation groups of 1,000 bills each into one, and
// saving an edited part of a family of 50 parts (with the family's discount
// spread again over all 51 bills). Each reports its median and its worst run.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_relation_writes.h"
#include "core/managers/bill_split_writes.h"
#include "core/managers/bill_type_manager.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

// The two relation ids the inserted bills start with; the second is also written back before every
// merge.
const QString kGroupA = QStringLiteral("benchmrgA1");
const QString kGroupB = QStringLiteral("benchmrgB1");

// An expense in the first book and account, dated now, with the same amount in all three amount
// fields. Callers add the relation, split or discount fields themselves.
BillBean benchBill(const DataGenerator::Filled &filled, qint64 tid, double amount)
{
    BillBean bill;
    bill.bid = filled.bids.first();
    bill.cid = filled.cids.first();
    bill.tid = tid;
    bill.income = BillKind::expense;
    bill.amount = amount;
    bill.currencyAmount = amount;
    bill.payAmount = amount;
    bill.billTime = QDateTime::currentDateTime();
    return bill;
}

// The generated database, seeded once for both benchmarks.
const DataGenerator::Filled &seeded()
{
    static const DataGenerator::Filled filled = seedBenchHome();
    return filled;
}

// Takes the first expense type that has an id, and falls back to 1 when there is none.
qint64 anExpenseType()
{
    for (const BillTypeBean &type : BillTypeManager::instance().types()) {
        if (type.income == BillKind::expense && type.tid)
            return *type.tid;
    }
    return 1;
}

// Two groups of 1,000 bills each, made once per program; the first ids of each.
std::pair<qint64, qint64> relationGroups()
{
    static const std::pair<qint64, qint64> firsts = [] {
        const DataGenerator::Filled &filled = seeded();
        const qint64 tid = anExpenseType();
        QList<BillBean> bills;
        for (int index = 0; index < 2000; ++index) {
            // Amounts run from 1 to 50 and start over: index 49 gives 50, index 50 gives 1.
            BillBean bill = benchBill(filled, tid, 1 + index % 50);
            bill.relationId = index < 1000 ? kGroupA : kGroupB;
            bills.append(bill);
        }
        // The ids are read by position, in the order of the bills handed in: position 0 opens
        // group A and position 1000 opens group B.
        const QList<qint64> rids = BillController::instance().insertBills(bills, false);
        return std::make_pair(rids.first(), rids.at(1000));
    }();
    return firsts;
}

// Every iteration undoes the last merge outside the timed part, then times one call that joins
// group B to group A through a single chosen bill of each.
void BM_MergeTwoRelationGroups(benchmark::State &state)
{
    const auto [firstA, firstB] = relationGroups();
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        // Group B stands apart again before every merge.
        DB::instance().sql().execute(QStringLiteral("UPDATE bill_record SET relationId = ?1 WHERE rid >= ?2 AND "
                                                    "rid < ?3"),
                                     {kGroupB, firstB, firstB + 1000});
        // Both bills are read after the reset, so they carry the separate relation ids and not
        // those of the previous merge.
        BillBean current = *BillController::instance().billOf(firstA);
        const BillBean chosen = *BillController::instance().billOf(firstB);
        // Work still queued from the reset runs here, before the clock starts.
        QApplication::processEvents();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const std::optional<RelationMergePlan> plan = BillRelationWrites::addRelatedBills(current, {chosen});
        times.push_back(millisecondsSince(start));
        // 2000 is both groups of 1,000 together. A smaller count would mean that only part of the
        // bills had been merged, and the time would not be comparable.
        if (!plan || plan->affectedBillCount() != 2000) {
            state.SkipWithError("the groups did not merge");
            break;
        }
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_MergeTwoRelationGroups)->Unit(benchmark::kMillisecond)->Iterations(30);

// A parent of 50 parts with a discount to spread, made once per program.
std::pair<qint64, QList<qint64>> splitFamily()
{
    static const std::pair<qint64, QList<qint64>> family = [] {
        const DataGenerator::Filled &filled = seeded();
        const qint64 tid = anExpenseType();
        BillBean parent = benchBill(filled, tid, 500);
        parent.discount = 25;
        parent.splitted = true;
        // The parent is saved first because the parts need its rid for their link to it.
        parent = BillController::instance().createOrUpdateBill(parent, false);
        QList<BillBean> parts;
        for (int index = 0; index < 50; ++index) {
            // Fifty parts of 10 add up to 500, the same as the amount given to the parent.
            BillBean part = benchBill(filled, tid, 10);
            part.splitFrom = parent.rid;
            part.splitted = true;
            parts.append(part);
        }
        return std::make_pair(*parent.rid, BillController::instance().insertBills(parts, false));
    }();
    return family;
}

// Each round edits the next part of the family and times the save alone; reading the parent, the
// part and the discount total comes before the clock starts.
void BM_SaveAPartOfFiftyPartFamily(benchmark::State &state)
{
    const auto [parentRid, partRids] = splitFamily();
    std::vector<double> times;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Read again every round, since the previous save may have changed the parent and the
        // parts. The ids stay the same.
        const BillBean parent = *BillController::instance().billOf(parentRid);
        // The remainder keeps the position within the 50 parts: round 49 takes the last one and
        // round 50 would start over.
        const BillBean part = *BillController::instance().billOf(partRids.at(round % partRids.size()));
        const double total = BillSplitWrites::familyDiscount(parentRid, 0);
        // Grows and shrinks by one in turn, so the parent never runs dry.
        const double amount = BillSplitWrites::grossAmount(part) + (round % 2 == 0 ? 1.0 : -1.0);
        ++round;
        QApplication::processEvents();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // The bill being edited and its earlier state are the same bean here; the change comes in
        // only through the split amount, while discount total and reimbursement flag keep their
        // present values.
        const BillBean saved = BillSplitWrites::save({.editing = part,
                                                      .before = part,
                                                      .parent = parent,
                                                      .splitAmount = amount,
                                                      .initialTotalDiscount = total,
                                                      .initialCanReimbursement = part.canReimbursement});
        times.push_back(millisecondsSince(start));
        if (!saved.rid) {
            state.SkipWithError("the part was not saved");
            break;
        }
    }
    reportMedianAndWorst(state, times);
}
// Thirty rounds touch 30 different parts, 15 growing and 15 shrinking, so the changes cancel out
// over a full run.
BENCHMARK(BM_SaveAPartOfFiftyPartFamily)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

PIMO_BENCHMARK_MAIN();
