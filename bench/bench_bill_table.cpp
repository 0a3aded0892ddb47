// The statistics table's row source over generated databases of 100,000 and
// 1,000,000 bills (PIMO_BENCH_BILLS=N runs one size only): the keys of every
// row of all months read from the database, the grid handed them with the
// bills of the first screen read, and the rows sorted by amount.
#include "support/bench_main.h"
#include "support/data_generator.h"
#include "support/db_bench_data.h"

#include "app/managers_rebinder.h"
#include "core/managers/bill_controller.h"
#include "features/home/statistics/account_data_source.h"
#include "features/home/statistics/statistics_bill_source.h"

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <string>

namespace {

void seedTable(int bills)
{
    static int seeded = 0;
    if (seeded == bills)
        return;
    AppDatabase &database = openFreshBenchDatabase();
    DataGenerator::Shape shape;
    shape.bills = bills;
    DataGenerator(shape).fill(database);
    QCoro::waitFor(initManagers());
    seeded = bills;
}

// The table's default filter: every book, no fee or refund bills.
SqlCondition defaultFilter()
{
    return BillController::billsCondition(BillQuery {.excludeRefund = true, .excludeShouxufei = true});
}

void readAllRows(benchmark::State &state, int bills)
{
    seedTable(bills);
    const SqlStatisticsBillSource source;
    qsizetype rows = 0;
    for (auto _ : state)
        rows = source.rows(defaultFilter(), std::nullopt, QString()).size();
    state.counters["rows"] = double(rows);
    state.SetItemsProcessed(state.iterations() * rows);
}

void buildDataSource(benchmark::State &state, int bills)
{
    seedTable(bills);
    const SqlStatisticsBillSource source;
    const QList<StatisticsRow> rows = source.rows(defaultFilter(), std::nullopt, QString());
    const AccountDataSource::BillLoader loader
        = [&source](const QList<qint64> &rids, QHash<qint64, QList<TagBean>> &tags) { return source.bills(rids, tags); };
    for (auto _ : state) {
        AccountDataSource table({}, AccountDataSource::defaultColumnIds());
        table.updateRows(rows, loader, QString());
        // The first screen of rows, as the grid asks for them.
        for (int row = 0; row < 30 && row < table.rowCount(); ++row)
            benchmark::DoNotOptimize(table.data(table.index(row, 4)));
    }
    state.counters["rows"] = double(rows.size());
}

void sortByAmount(benchmark::State &state, int bills)
{
    seedTable(bills);
    const SqlStatisticsBillSource source;
    const QList<StatisticsRow> rows = source.rows(defaultFilter(), std::nullopt, QString());
    AccountDataSource table({}, AccountDataSource::defaultColumnIds());
    table.updateRows(rows, [&source](const QList<qint64> &rids,
                                     QHash<qint64, QList<TagBean>> &tags) { return source.bills(rids, tags); },
                     QString());
    const int amountColumn = int(table.effectiveColumnIds().indexOf(QStringLiteral("amount")));
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        // Alternating keeps every run a full reordering.
        table.sort(amountColumn, order);
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        benchmark::DoNotOptimize(table.billIndexAtRow(0));
    }
    state.SetItemsProcessed(state.iterations() * rows.size());
}

const bool registered = [] {
    QList<int> sizes {100000, 1000000};
    if (const int only = qEnvironmentVariableIntValue("PIMO_BENCH_BILLS"); only > 0)
        sizes = {only};
    for (const int bills : sizes) {
        const std::string suffix = "/bills:" + std::to_string(bills);
        benchmark::RegisterBenchmark(("readAllRows" + suffix).c_str(),
                                     [bills](benchmark::State &state) { readAllRows(state, bills); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("buildDataSource" + suffix).c_str(),
                                     [bills](benchmark::State &state) { buildDataSource(state, bills); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("sortByAmount" + suffix).c_str(),
                                     [bills](benchmark::State &state) { sortByAmount(state, bills); })
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace

PIMO_BENCHMARK_MAIN();
