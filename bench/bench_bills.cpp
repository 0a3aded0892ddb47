// Bulk bill inserts through the DAO against a plain prepared INSERT, single
// bill reads by id, and one re-run of a watched bill list.
#include "support/bench_main.h"
#include "support/data_generator.h"
#include "support/db_bench_data.h"

#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/sql_connection.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// Measures how fast bills are written and read through BillDao on a freshly opened bench database.
// The two insert benchmarks share prepare(), which fills the dictionaries and makes the bills in
// memory, then time the writing and empty the table between runs. The two read benchmarks let the
// generator fill the table, then time a lookup by id or the re-run of a watched query. Setup sits
// before each loop and so stays out of the measured time.
struct Prepared
{
    DataGenerator generator;
    DataGenerator::Filled dictionaries;
    QList<BillBean> bills;
};

Prepared prepare(AppDatabase &database, int count)
{
    DataGenerator::Shape shape;
    shape.bills = count;
    Prepared prepared {DataGenerator(shape), {}, {}};
    prepared.dictionaries = prepared.generator.fillDictionaries(database);
    prepared.bills = prepared.generator.makeBills(prepared.dictionaries, database);
    for (BillBean &bill : prepared.bills)
        bill.extend2.reset();
    return prepared;
}

void clearBills(AppDatabase &database)
{
    database.database().execute(QStringLiteral("DELETE FROM bill_record"));
}

void BM_InsertRecords(benchmark::State &state)
{
    AppDatabase &database = openFreshBenchDatabase();
    const Prepared prepared = prepare(database, int(state.range(0)));
    for (auto _ : state) {
        const QList<qint64> ids = database.dao<BillDao>().insertRecords(prepared.bills);
        benchmark::DoNotOptimize(ids);
        // Emptying the table is kept off the clock. Without it each iteration would insert into a
        // table already holding the bills of the runs before.
        state.PauseTiming();
        clearBills(database);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor: the same rows through one cached prepared statement in one
// transaction, with the values already mapped.
void BM_PlainPreparedInsert(benchmark::State &state)
{
    AppDatabase &database = openFreshBenchDatabase();
    const Prepared prepared = prepare(database, int(state.range(0)));
    QList<SqlRecord> rows;
    for (const BillBean &bill : prepared.bills)
        rows.append(BillDao::toRow(bill));
    QStringList columns;
    QStringList marks;
    // The columns come from the first row alone and values are bound by position, so every row
    // must map to the same columns in the same order. Three fields a, b, c give "(a,b,c) VALUES
    // (?,?,?)". At least one bill is needed for first().
    for (const SqlField &field : rows.first()) {
        columns.append(field.column);
        marks.append(QStringLiteral("?"));
    }
    const QString sql = QStringLiteral("INSERT INTO bill_record (%1) VALUES (%2)")
                            .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    QList<SqlArgs> values;
    for (const SqlRecord &row : rows)
        values.append(recordValues(row));
    SqlConnection &connection = database.database();
    for (auto _ : state) {
        connection.transaction([&] {
            for (const SqlArgs &args : values)
                connection.execute(sql, args);
        });
        state.PauseTiming();
        clearBills(database);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FindBillWithRid(benchmark::State &state)
{
    AppDatabase &database = openFreshBenchDatabase();
    DataGenerator::Shape shape;
    shape.bills = int(state.range(0));
    const DataGenerator::Filled filled = DataGenerator(shape).fill(database);
    const BillDao &dao = database.dao<BillDao>();
    qsizetype next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dao.findBillWithRid(filled.rids.at(next)));
        // The prime stride jumps through the ids instead of reading neighbours in turn. With
        // 100,000 ids it goes 0, 7919 and on to 95028, then wraps to 2947, and visits every id
        // once before repeating.
        next = (next + 7919) % filled.rids.size();
    }
}

void BM_WatchedBillListRerun(benchmark::State &state)
{
    AppDatabase &database = openFreshBenchDatabase();
    DataGenerator::Shape shape;
    shape.bills = int(state.range(0));
    DataGenerator(shape).fill(database);
    QCoreApplication::processEvents();
    // A related-bills view of a busy group: the watched statement re-runs on
    // every announcement of the bill table.
    database.database().execute(QStringLiteral("UPDATE bill_record SET relationId = 'bench' WHERE rid % 500 = 0"));
    auto watched = database.dao<BillDao>().findWithRelationIdAsStream(QStringLiteral("bench"));
    const qsizetype rows = timeWatchedListRerun(state, database.changeListener(), *watched);
    // With 100,000 rids in an unbroken sequence, one in 500 carries the relation, so the list
    // holds 200 rows.
    state.counters["rows"] = double(rows);
}

} // namespace

// The fixed count gives both insert benchmarks equal work: three runs of 100,000 rows each.
BENCHMARK(BM_InsertRecords)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainPreparedInsert)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindBillWithRid)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WatchedBillListRerun)->Arg(100000)->Unit(benchmark::kMillisecond);

PIMO_BENCHMARK_MAIN();
