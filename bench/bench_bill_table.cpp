// The statistics table's row source over generated databases of 100,000 and
// 1,000,000 bills (PIMO_BENCH_BILLS=N runs one size only): the keys of every
// row of all months read from the database, the month panel's totals by a
// pass over the bills and from the month sums, the grid handed them with
// the bills of the first screen read, and the rows sorted by amount.
#include "support/bench_main.h"
#include "support/statistics_bench_data.h"

#include "core/db/bill_month_sums.h"
#include "core/managers/bill_controller.h"
#include "features/home/statistics/account_data_source.h"
#include "features/home/statistics/statistics_bill_source.h"

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The table's default filter: every book, no fee or refund bills.
SqlCondition defaultFilter()
{
    return BillController::billsCondition(BillQuery {.excludeRefund = true, .excludeShouxufei = true});
}

void readAllRows(benchmark::State &state, int bills)
{
    seedStatisticsBench(bills);
    const SqlStatisticsBillSource source;
    qsizetype rows = 0;
    for (auto _ : state)
        rows = source.rows(defaultFilter(), std::nullopt, QString()).size();
    state.counters["rows"] = double(rows);
    state.SetItemsProcessed(state.iterations() * rows);
}

// The month panel's totals of the default filter: one pass over its bills
// (what the panel read before the month sums, and what it still reads for
// a filter the sums cannot answer).
void readTotals(benchmark::State &state, int bills)
{
    seedStatisticsBench(bills);
    const SqlStatisticsBillSource source;
    int months = 0;
    for (auto _ : state)
        months = int(source.totals(defaultFilter()).months.size());
    state.counters["months"] = months;
}

// The same totals from the month sums, the bills outside them one by one.
void readSumTotals(benchmark::State &state, int bills)
{
    seedStatisticsBench(bills);
    const SqlStatisticsBillSource source;
    const SqlCondition where = defaultFilter();
    SqlCondition sums {QLatin1Char('(') + where.text + QStringLiteral(") AND ") + BillMonthSums::knownTypeSql(),
                       where.args};
    int months = 0;
    for (auto _ : state)
        months = int(source.sumTotals(where, sums).months.size());
    state.counters["months"] = months;
}

// The keys of one month's rows (December 2024, the newest generated).
void readMonthRows(benchmark::State &state, int bills)
{
    seedStatisticsBench(bills);
    const SqlStatisticsBillSource source;
    const std::pair<qint64, qint64> range = StatisticsAmounts::monthRange(2024 * 12 + 11);
    qsizetype rows = 0;
    for (auto _ : state)
        rows = source.rows(defaultFilter(), range, QString()).size();
    state.counters["rows"] = double(rows);
}

void buildDataSource(benchmark::State &state, int bills)
{
    seedStatisticsBench(bills);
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
    seedStatisticsBench(bills);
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
    for (const int bills : statisticsBenchSizes()) {
        const std::string suffix = "/bills:" + std::to_string(bills);
        benchmark::RegisterBenchmark(("readAllRows" + suffix).c_str(),
                                     [bills](benchmark::State &state) { readAllRows(state, bills); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("readTotals" + suffix).c_str(),
                                     [bills](benchmark::State &state) { readTotals(state, bills); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("readSumTotals" + suffix).c_str(),
                                     [bills](benchmark::State &state) { readSumTotals(state, bills); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("readMonthRows" + suffix).c_str(),
                                     [bills](benchmark::State &state) { readMonthRows(state, bills); })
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
