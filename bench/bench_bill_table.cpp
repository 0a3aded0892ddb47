// The statistics table's row source over 100,000 generated bills: building
// every row's cell values, and sorting the rows by amount.
#include "support/bench_main.h"
#include "support/data_generator.h"
#include "support/db_bench_data.h"

#include "features/home/statistics/account_data_source.h"

#include <benchmark/benchmark.h>

namespace {

const QList<BillBean> &generatedBills()
{
    static const QList<BillBean> bills = [] {
        AppDatabase &database = openFreshBenchDatabase();
        DataGenerator generator;
        const DataGenerator::Filled dictionaries = generator.fillDictionaries(database);
        QList<BillBean> made = generator.makeBills(dictionaries, database);
        for (BillBean &bill : made)
            bill.extend2.reset();
        return made;
    }();
    return bills;
}

void buildDataSource(benchmark::State &state)
{
    const QList<BillBean> &bills = generatedBills();
    for (auto _ : state) {
        AccountDataSource source(bills, AccountDataSource::defaultColumnIds());
        benchmark::DoNotOptimize(source.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * bills.size());
}
BENCHMARK(buildDataSource)->Unit(benchmark::kMillisecond);

void sortByAmount(benchmark::State &state)
{
    const QList<BillBean> &bills = generatedBills();
    AccountDataSource source(bills, AccountDataSource::defaultColumnIds());
    const int amountColumn = int(source.effectiveColumnIds().indexOf(QStringLiteral("amount")));
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        // Alternating keeps every run a full reordering.
        source.sort(amountColumn, order);
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        benchmark::DoNotOptimize(source.billIndexAtRow(0));
    }
    state.SetItemsProcessed(state.iterations() * bills.size());
}
BENCHMARK(sortByAmount)->Unit(benchmark::kMillisecond);

} // namespace

PIMO_BENCHMARK_MAIN();
