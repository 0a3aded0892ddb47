// One bill's save transaction as the bill editor writes it (a transfer, its
// fee bill and the tag links of both) on the generated database, committed
// through the write-ahead log and through the rollback journal (TRUNCATE),
// both with synchronous FULL, in the same run: blocks of saves alternate
// between the two, so that the disk's load falls on both alike; the first
// saves of each block are not counted. Reports the
// median and the 95th percentile of each and their ratios.
#include "support/bench_main.h"
#include "support/db_bench_data.h"

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/tag_bean.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/tag_manager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr int kBlock = 150;
// Saves after each switch that are not counted: the log starts empty after
// the journal's turn and grows until its first checkpoint, which in use it
// has long since passed (it is then rewritten in place).
constexpr int kWarmUp = 60;

void saveTransferWithFee(const DataGenerator::Filled &filled, const QList<TagBean> &tags, int index)
{
    const BillController &engine = BillController::instance();
    SqlConnection &sql = DB::instance().sql();
    sql.transaction([&] {
        BillBean bill;
        bill.bid = filled.bids.first();
        bill.cid = filled.cids.at(0);
        bill.toCid = filled.cids.at(1);
        bill.income = BillKind::transfer;
        bill.tid = 497;
        bill.amount = 100.0 + index % 100;
        bill.billTime = QDateTime::fromMSecsSinceEpoch(1730000000000 + qint64(index) * 60000);
        bill = engine.createOrUpdateBill(bill, false);
        BillBean fee;
        fee.bid = bill.bid;
        fee.cid = bill.cid;
        fee.income = BillKind::expense;
        fee.tid = SystemTid::fee;
        fee.amount = 2.0;
        fee.billTime = bill.billTime;
        fee.extend1 = QString::number(*bill.rid);
        fee = engine.createOrUpdateBill(fee, false);
        bill.extend1 = QString::number(*fee.rid);
        engine.createOrUpdateBill(bill, false);
        SqlBatch batch = sql.batch();
        TagManager::instance().recreateBillTagRel(tags, *bill.rid, batch);
        TagManager::instance().recreateBillTagRel(tags, *fee.rid, batch);
        batch.commit();
    });
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, std::size_t(double(values.size()) * share)));
}

void BM_SaveTransactionLogAgainstJournal(benchmark::State &state)
{
    const DataGenerator::Filled filled = openGeneratedBenchDatabase();
    SqlConnection &sql = DB::instance().sql();
    QList<TagBean> tags;
    for (const qint64 id : filled.tagIds.mid(0, 2)) {
        TagBean tag;
        tag.tagId = id;
        tags.append(tag);
    }
    std::vector<double> logMs;
    std::vector<double> journalMs;
    int index = 0;
    for (auto _ : state) {
        for (const bool throughLog : {true, false}) {
            sql.rawQuery(throughLog ? QStringLiteral("PRAGMA journal_mode = WAL")
                                    : QStringLiteral("PRAGMA journal_mode = TRUNCATE"));
            std::vector<double> &times = throughLog ? logMs : journalMs;
            for (int i = 0; i < kBlock; ++i) {
                const auto start = std::chrono::steady_clock::now();
                saveTransferWithFee(filled, tags, ++index);
                if (i >= kWarmUp)
                    times.push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
        }
    }
    sql.rawQuery(QStringLiteral("PRAGMA journal_mode = WAL"));
    if (logMs.empty())
        return;
    state.counters["wal_median_ms"] = percentile(logMs, 0.5);
    state.counters["wal_p95_ms"] = percentile(logMs, 0.95);
    state.counters["journal_median_ms"] = percentile(journalMs, 0.5);
    state.counters["journal_p95_ms"] = percentile(journalMs, 0.95);
    state.counters["median_ratio"] = percentile(journalMs, 0.5) / percentile(logMs, 0.5);
    state.counters["p95_ratio"] = percentile(journalMs, 0.95) / percentile(logMs, 0.95);
}
BENCHMARK(BM_SaveTransactionLogAgainstJournal)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

PIMO_BENCHMARK_MAIN();
