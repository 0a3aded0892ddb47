// Opening an existing database (the start-up path after the first run),
// re-running a watched bill list after its table was announced, and the
// first open of a generated file whose indexes an earlier version made.
#include "support/bench_main.h"
#include "support/db_bench_data.h"

#include "core/db/app_database.h"
#include "core/db/daos/dao_base.h"
#include "core/db/db.h"
#include "core/db/schema.h"
#include "core/db/sql_connection.h"
#include "core/db/type_converters.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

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

// The first open of a file whose indexes over the nearly always empty bill
// columns still cover every bill (as earlier versions made them), and each of
// the pauses after start-up that makes one of them anew over the bills with a
// value only. The open must not wait for them; each pause is one index built
// by a pass over the table.
static void BM_OpenEarlierFileAndRemakeItsIndexes(benchmark::State &state)
{
    openGeneratedBenchDatabase();
    const QString path = DB::instance().dbPath();
    QStringList earlier;
    // Named rather than found, so that an index added later does not change
    // what this open measures.
    for (const char *column : {"extend2", "relationId", "splitFrom", "rbid", "extend3"}) {
        const QString name = QStringLiteral("index_bill_record_%1").arg(QLatin1String(column));
        earlier.append(QStringLiteral("DROP INDEX IF EXISTS `%1`").arg(name));
        earlier.append(QStringLiteral("CREATE INDEX `%1` ON `bill_record` (`%2`)").arg(name, QLatin1String(column)));
    }
    std::vector<double> pauses;
    double openMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SqlConnection &sql = DB::instance().sql();
        sql.transaction([&] {
            for (const QString &statement : earlier)
                sql.execute(statement);
        });
        DB::instance().close();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        AppDatabase &database = DB::instance().ensureInitialized();
        openMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        for (bool more = !database.deferredIndexes().isEmpty(); more;) {
            const auto pauseStart = std::chrono::steady_clock::now();
            more = database.makeNextDeferredIndex();
            pauses.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pauseStart).count());
        }
        state.ResumeTiming();
    }
    if (pauses.empty())
        return;
    std::sort(pauses.begin(), pauses.end());
    state.counters["open_ms"] = openMs / double(state.iterations());
    state.counters["remakes"] = double(pauses.size()) / double(state.iterations());
    state.counters["pause_median_ms"] = pauses.at(pauses.size() / 2);
    state.counters["pause_worst_ms"] = pauses.back();
    DB::instance().close();
}
BENCHMARK(BM_OpenEarlierFileAndRemakeItsIndexes)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

PIMO_BENCHMARK_MAIN();
