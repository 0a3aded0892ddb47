// The bill-type writes on the generated 100,000-bill database: one type
// deleted with its bills handed to another (the move, the delete and the
// book-list cleaning in one transaction) until the open type page and the
// type cache show the result, and the sweep that deletes every unused type
// of 500 added ones until the type cache reloaded. Each reports its median
// and its worst run.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/bill_type_writes.h"
#include "features/functions/bill/bill_type_manager_page.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

const DataGenerator::Filled &typesSeeded()
{
    static const DataGenerator::Filled filled = seedBenchHome();
    return filled;
}

// The expense type with the most bills, and their number.
std::pair<qint64, qint64> busiestType()
{
    const QList<SqlRow> rows = DB::instance().sql().rawQuery(
        QStringLiteral("SELECT r.tid AS tid, COUNT(*) AS n FROM bill_record r JOIN bill_type t ON t.tid = r.tid "
                       "WHERE t.income = 2 AND t.del IS NULL AND (t.tid < 495 OR t.tid > 512) "
                       "GROUP BY r.tid ORDER BY n DESC LIMIT 1"));
    if (rows.isEmpty())
        return {0, 0};
    return {rows.first().integer(QStringLiteral("tid")), rows.first().integer(QStringLiteral("n"))};
}

qint64 addBenchType(qint64 income, std::optional<qint64> father = std::nullopt)
{
    BillTypeBean type;
    type.name = QStringLiteral("bench");
    type.icon = QStringLiteral("qita");
    type.income = income;
    type.fatherTid = father;
    return BillTypeManager::instance().updateType(type);
}

// A few passes of the event loop, for re-readings still queued.
void settleEvents()
{
    for (int pass = 0; pass < 20; ++pass)
        QCoreApplication::processEvents();
}

bool cacheHas(qint64 tid)
{
    return BillTypeManager::instance().typeOf(tid).has_value();
}

void BM_BillTypeDeleteWithTransfer(benchmark::State &state)
{
    typesSeeded();
    const auto [busiest, bills] = busiestType();
    BillTypeManagerPage page({2, std::nullopt, true});
    page.resize(900, 900);
    const auto pageHas = [&page](qint64 tid) {
        for (const BillTypeBean &type : page.pageTypes()) {
            if (type.tid == tid)
                return true;
        }
        return false;
    };
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh type takes the busiest type's bills, to hand them back.
        const qint64 doomed = addBenchType(2);
        BillTypeWrites::moveBills({busiest}, doomed);
        processEventsUntil([&] { return pageHas(doomed); });
        settleEvents();
        const BillTypeBean type = *BillTypeManager::instance().typeOf(doomed);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        BillTypeWrites::deleteType(type, busiest);
        processEventsUntil([&] { return !pageHas(doomed) && !cacheHas(doomed); });
        times.push_back(millisecondsSince(start));
    }
    state.counters["bills"] = double(bills);
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_BillTypeDeleteWithTransfer)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_BillTypeDeleteUnused(benchmark::State &state)
{
    typesSeeded();
    // The seeded types no bill uses go first, so each run deletes its 500.
    BillTypeWrites::deleteUnused();
    QCoreApplication::processEvents();
    std::vector<double> times;
    qsizetype deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // 500 unused types: 100 top types with four sub types each, written
        // behind the managers' backs and announced once, so that no
        // re-reading of the setup is left for the timed part.
        SqlConnection &sql = DB::instance().sql();
        qint64 next = BillTypeManager::instance().getNextTid();
        qint64 last = 0;
        sql.transaction([&] {
            for (int top = 0; top < 100; ++top) {
                const qint64 father = next++;
                const qint64 income = top % 2 ? 1 : 2;
                sql.execute(
                    QStringLiteral("INSERT INTO bill_type (tid, name, icon, income) VALUES (?1, 'bench', 'qita', ?2)"),
                    {father, income});
                for (int sub = 0; sub < 4; ++sub) {
                    last = next++;
                    sql.execute(QStringLiteral("INSERT INTO bill_type (tid, fatherTid, name, icon, income) "
                                               "VALUES (?1, ?2, 'bench', 'qita', ?3)"),
                                {last, father, income});
                }
            }
        });
        dbInstance().changeListener().announce(QStringLiteral("bill_type"));
        processEventsUntil([&] { return cacheHas(last); });
        settleEvents();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        deleted = BillTypeWrites::deleteUnused().size();
        processEventsUntil([&] { return !cacheHas(last); });
        times.push_back(millisecondsSince(start));
    }
    state.counters["deleted"] = double(deleted);
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_BillTypeDeleteUnused)->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace

PIMO_BENCHMARK_MAIN();
