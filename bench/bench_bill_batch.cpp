// The bill list's batch operations on the generated 100,000-bill database,
// over a list of 20,000 matching bills: select-all from the first page
// (every match's id read, then ticked), and one batch edit of all of them that
// sets a tag and a member (the update and the link rows in one
// transaction). Each reports its median and its worst run.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_multi_edit_writes.h"
#include "core/managers/bill_repository.h"
#include "features/functions/bill/bill_list_bottom.h"
#include "features/functions/bill/bill_list_page.h"

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

constexpr int kMatches = 20'000;

const DataGenerator::Filled &seeded()
{
    static const DataGenerator::Filled filled = seedBenchHome();
    return filled;
}

// The newest 20,000 bills: from the bill time of the 20,000th, newest
// first, on.
BillQueryFilter twentyThousand()
{
    seeded();
    const QList<SqlRow> rows = DB::instance().sql().rawQuery(
        QStringLiteral(
            "SELECT billTime FROM bill_record WHERE (combine IS NULL OR combine = '' OR instr(combine, ',') > 0)"
            " AND tid NOT IN (505, 506, 507) ORDER BY billTime DESC LIMIT 1 OFFSET ?1"),
        {kMatches - 1});
    BillQueryFilter filter;
    if (!rows.isEmpty())
        filter.range.start = QDateTime::fromMSecsSinceEpoch(rows.first().integer(QStringLiteral("billTime")));
    return filter;
}

void BM_BillListSelectAll(benchmark::State &state)
{
    const BillQueryFilter filter = twentyThousand();
    std::vector<double> times;
    qsizetype ticked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BillListPageState page(filter, {});
        QCoro::waitFor(page.repository().loadmore());
        BillListBottom bar({QString(), 0, 0, 0, kMatches}, {}, &page.selection, {}, &page.repository());
        bar.setMode(1);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        QCoro::waitFor(bar.onSelectAll());
        times.push_back(millisecondsSince(start));
        ticked = page.selection.get().size();
    }
    state.counters["ticked"] = double(ticked);
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_BillListSelectAll)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_BillBatchEditTagAndMember(benchmark::State &state)
{
    const DataGenerator::Filled &filled = seeded();
    const BillQueryFilter filter = twentyThousand();
    BillListPageState page(filter, {});
    QCoro::waitFor(page.repository().queryAll());
    const QList<BillBean> bills = page.repository().billList();
    BillMultiEditValues values;
    values.setsTags = true;
    values.tagIds = {filled.tagIds.value(0, 1)};
    values.columns.append({QStringLiteral("tags"), QString::number(values.tagIds.first())});
    values.setsMembers = true;
    values.memberId = filled.mids.value(0, 1);
    values.columns.append({QStringLiteral("members"), *values.memberId});
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        BillMultiEditWrites::save(bills, values);
        times.push_back(millisecondsSince(start));
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["bills"] = double(bills.size());
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_BillBatchEditTagAndMember)->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace

PIMO_BENCHMARK_MAIN();
