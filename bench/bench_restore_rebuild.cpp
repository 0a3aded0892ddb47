// The restore's rebuild of an unpacked backup database (PIMO_BENCH_BILLS
// bills, 100,000 unless set): a new file of the current version made through
// the application's own create path, every known row copied in one
// transaction, the indexes and the month sums made; against the check alone
// that the restore ran before it (read-only open, quick_check, version and
// main tables), which the rebuild runs first as well; and the take-in the
// restore runs, which cleans a file of the current version where it lies.
#include "support/bench_main.h"
#include "support/db_bench_data.h"

#include "core/db/db.h"
#include "core/db/restored_database.h"
#include "core/db/sql_connection.h"
#include "platform/standard_directories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace {

QString temporary(const QString &name)
{
    return QDir(directories().temporaryPath()).filePath(name);
}

// The generated database as a restore finds it unpacked: a whole copy.
const QString &unpackedCopy()
{
    static const QString path = [] {
        openGeneratedBenchDatabase();
        const QString copy = temporary(QStringLiteral("unpacked_bench.db"));
        removeDatabaseFile(copy);
        DB::instance().copyDatabaseTo(copy);
        return copy;
    }();
    return path;
}

void BM_RestoreCheckOnly(benchmark::State &state)
{
    const QString &source = unpackedCopy();
    for (auto _ : state) {
        if (!RestoredDatabase::usableVersion(source))
            state.SkipWithError("the copy was refused");
    }
    state.counters["bills"] = benchBillCount();
}
BENCHMARK(BM_RestoreCheckOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_RestoreRebuild(benchmark::State &state)
{
    const QString &source = unpackedCopy();
    const QString target = temporary(QStringLiteral("rebuilt_bench.db"));
    qint64 rows = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        const RestoredDatabase::Outcome outcome = RestoredDatabase::rebuild(source, target);
        rows = outcome.copiedRows;
        state.PauseTiming();
        bytes = QFileInfo(target).size();
        removeDatabaseFile(target);
        state.ResumeTiming();
    }
    state.counters["bills"] = benchBillCount();
    state.counters["rows"] = double(rows);
    state.counters["file_mib"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["source_mib"] = double(QFileInfo(source).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_RestoreRebuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// What the restore runs now: the unpacked file cleaned where it lies (or
// rebuilt when it must be); the copy it works on is made outside the timing.
void BM_RestoreTakeIn(benchmark::State &state)
{
    const QString &source = unpackedCopy();
    const QString target = temporary(QStringLiteral("taken_bench.db"));
    bool rebuilt = false;
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        removeDatabaseFile(target);
        if (!QFile::copy(source, target))
            state.SkipWithError("the copy failed");
        state.ResumeTiming();
        rebuilt = RestoredDatabase::takeIn(target).rebuilt;
        state.PauseTiming();
        bytes = QFileInfo(target).size();
        removeDatabaseFile(target);
        state.ResumeTiming();
    }
    state.counters["bills"] = benchBillCount();
    state.counters["rebuilt"] = rebuilt ? 1 : 0;
    state.counters["file_mib"] = double(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_RestoreTakeIn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

PIMO_BENCHMARK_MAIN()
