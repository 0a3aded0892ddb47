// The statistics table's row source over generated databases of 100,000 and
// 1,000,000 bills (PIMO_BENCH_BILLS=N runs one size only): the keys of every
// row of all months read from the database, the month panel's totals by a
// pass over the bills and from the month sums, the grid handed them with
// the bills of the first screen read (the keys of every row, and all months
// by page from the months' counts), one page read from either end and from
// the middle, and the rows sorted by amount.
#include "support/bench_main.h"
#include "support/statistics_bench_data.h"

#include "core/db/bill_month_sums.h"
#include "core/managers/bill_controller.h"
#include "features/home/statistics/account_data_source.h"
#include "features/home/statistics/statistics_bill_source.h"
#include "features/home/statistics/statistics_row_pages.h"

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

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

// The default filter's condition over the month sums.
SqlCondition defaultSums()
{
    const SqlCondition where = defaultFilter();
    return {QLatin1Char('(') + where.text + QStringLiteral(") AND ") + BillMonthSums::knownTypeSql(), where.args};
}

// All months as the grid is handed them now: the months' counts from the
// sums, the rows by page, the bills of the first screen read.
void buildPagedDataSource(benchmark::State &state, int bills)
{
    seedStatisticsBench(bills);
    const auto source = std::make_shared<SqlStatisticsBillSource>();
    const SqlCondition where = defaultFilter();
    const SqlCondition sums = defaultSums();
    const AccountDataSource::BillLoader loader
        = [source](const QList<qint64> &rids, QHash<qint64, QList<TagBean>> &tags) { return source->bills(rids, tags); };
    int rows = 0;
    for (auto _ : state) {
        QHash<int, int> counts;
        const StatisticsTotals totals = source->sumTotals(where, sums);
        for (auto it = totals.months.cbegin(); it != totals.months.cend(); ++it)
            counts.insert(it.key(), it->count);
        auto pages = std::make_shared<StatisticsRowPages>(
            counts,
            [source, where](const StatisticsPageAsk &ask) {
                return source->page(where, ask, StatisticsRowsPath::byTime);
            },
            [source, where] { return source->rows(where, std::nullopt, QString()); });
        AccountDataSource table({}, AccountDataSource::defaultColumnIds());
        table.updatePages(pages, loader, QString());
        for (int row = 0; row < 30 && row < table.rowCount(); ++row)
            benchmark::DoNotOptimize(table.data(table.index(row, 4)));
        rows = table.rowCount();
    }
    state.counters["rows"] = rows;
}

// One page of the default filter's rows (100): the newest, the oldest, and
// one in the middle found from its month's start.
void readPage(benchmark::State &state, int bills, int which)
{
    seedStatisticsBench(bills);
    const SqlStatisticsBillSource source;
    const SqlCondition where = defaultFilter();
    StatisticsPageAsk ask;
    if (which == 1)
        ask.from = StatisticsPageAsk::From::oldest;
    if (which == 2) {
        // The middle month of those that hold bills, part-way in.
        QList<int> months = source.sumTotals(where, defaultSums()).months.keys();
        std::sort(months.begin(), months.end());
        ask.timeBefore = StatisticsAmounts::monthRange(months.at(months.size() / 2)).second;
        ask.offset = 500;
    }
    qsizetype rows = 0;
    for (auto _ : state)
        rows = source.page(where, ask, StatisticsRowsPath::byTime).size();
    state.counters["rows"] = double(rows);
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
        benchmark::RegisterBenchmark(("buildPagedDataSource" + suffix).c_str(),
                                     [bills](benchmark::State &state) { buildPagedDataSource(state, bills); })
            ->Unit(benchmark::kMillisecond);
        for (const std::pair<std::string, int> &kind :
             {std::pair<std::string, int> {"readNewestPage", 0}, {"readOldestPage", 1}, {"readMiddlePage", 2}}) {
            const int which = kind.second;
            benchmark::RegisterBenchmark((kind.first + suffix).c_str(),
                                         [bills, which](benchmark::State &state) { readPage(state, bills, which); })
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(("sortByAmount" + suffix).c_str(),
                                     [bills](benchmark::State &state) { sortByAmount(state, bills); })
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace

PIMO_BENCHMARK_MAIN();
