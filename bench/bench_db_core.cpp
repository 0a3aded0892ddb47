// Opening an existing database (the start-up path after the first run) and
// re-running a watched bill list after its table was announced.
#include "support/bench_main.h"
#include "support/db_bench_data.h"

#include "core/db/app_database.h"
#include "core/db/daos/dao_base.h"
#include "core/db/db.h"
#include "core/db/type_converters.h"

#include <benchmark/benchmark.h>

namespace {

// A bill row as a DAO maps it: the columns a bill list shows, with converters.
struct BenchBill
{
    std::optional<qint64> rid;
    std::optional<qint64> bid;
    std::optional<qint64> cid;
    std::optional<qint64> tid;
    qint64 income = 0;
    std::optional<QDateTime> billTime;
    std::optional<double> amount;
    std::optional<QString> remark;
    std::optional<QDateTime> createTime;
    std::optional<QDateTime> modifyTime;
    std::optional<QString> tags;
    std::optional<BillMembers> members;
};

BenchBill billFromRow(const SqlRow &row)
{
    const DateTimeConverter &times = DateTimeConverter::instance();
    return BenchBill {row.optInteger(QStringLiteral("rid")),
                      row.optInteger(QStringLiteral("bid")),
                      row.optInteger(QStringLiteral("cid")),
                      row.optInteger(QStringLiteral("tid")),
                      row.integer(QStringLiteral("income")),
                      times.decode(row.optInteger(QStringLiteral("billTime"))),
                      row.optReal(QStringLiteral("amount")),
                      row.optText(QStringLiteral("remark")),
                      times.decode(row.optInteger(QStringLiteral("createTime"))),
                      times.decode(row.optInteger(QStringLiteral("modifyTime"))),
                      row.optText(QStringLiteral("tags")),
                      BillMembersConverter::instance().decode(row.optText(QStringLiteral("members")))};
}

class BenchBillDao : public DaoBase
{
public:
    using DaoBase::DaoBase;

    auto billsStream() const
    {
        return queryAdapter().queryListStream(
            QStringLiteral("SELECT * FROM bill_record WHERE bid = ?1 ORDER BY billTime DESC"), {1},
            QStringLiteral("bill_record"), &billFromRow);
    }
};

} // namespace

static void BM_OpenExistingDatabase(benchmark::State &state)
{
    openFreshBenchDatabase();
    insertBenchBills(1000);
    DB::instance().close();
    for (auto _ : state) {
        benchmark::DoNotOptimize(&DB::instance().ensureInitialized());
        DB::instance().close();
    }
}
BENCHMARK(BM_OpenExistingDatabase)->Unit(benchmark::kMicrosecond);

static void BM_WatchedListRerun(benchmark::State &state)
{
    AppDatabase &database = openFreshBenchDatabase();
    insertBenchBills(int(state.range(0)));
    auto watched = database.dao<BenchBillDao>().billsStream();
    const qsizetype rows = timeWatchedListRerun(state, database.changeListener(), *watched);
    state.counters["rows"] = double(rows);
    state.SetItemsProcessed(state.iterations() * rows);
    watched.reset();
    DB::instance().close();
}
BENCHMARK(BM_WatchedListRerun)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

PIMO_BENCHMARK_MAIN();
