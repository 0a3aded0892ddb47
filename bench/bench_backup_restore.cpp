// A backup file of a 100,000-bill database and its restore, against what the
// shell does for the same result in the same run: `sqlite3 .backup`, `zip`
// and `openssl enc` for the backup, a plain file copy for the restore. The
// "ratio" counter is our time over the reference's.
#include "support/bench_main.h"
#include "support/shell_timer.h"
#include "support/db_bench_data.h"

#include "common/app_settings.h"
#include "common/file_util.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/backup_sync_manager.h"
#include "platform/standard_directories.h"

#include <QCoro/QCoroTask>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

constexpr int kBills = 100000;

void openDatabase()
{
    static bool opened = false;
    if (opened)
        return;
    DataGenerator::Shape shape;
    shape.bills = kBills;
    openGeneratedBenchDatabase(shape);
    opened = true;
}

QString temporary(const QString &name)
{
    return QDir(directories().temporaryPath()).filePath(name);
}

// The shell gets a password of the same length as the built-in one.
const QString kShellPassword = QStringLiteral("pass:0123456789012345678901234567890123456789abcdefghij");

void BM_BackupOfAHundredThousandBills(benchmark::State &state)
{
    openDatabase();
    const QString database = DB::instance().dbPath();
    double ours = 0;
    double shell = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QString backup = QCoro::waitFor(BackupSyncManager::instance().backup());
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        ours += seconds;
        bytes = QFileInfo(backup).size();
        QFile::remove(backup);
        const QString copy = temporary(QStringLiteral("ref.db"));
        QFile::remove(copy);
        QFile::remove(temporary(QStringLiteral("ref.zip")));
        shell += runShell(QStringLiteral("sqlite3 '%1' \".backup '%2'\" && zip -q -j '%3/ref.zip' '%2' && "
                                         "openssl enc -aes-256-cbc -pbkdf2 -pass %4 -in '%3/ref.zip' "
                                         "-out '%3/ref.zip.enc'")
                              .arg(database, copy, directories().temporaryPath(), kShellPassword));
    }
    state.counters["ours_s"] = ours / double(state.iterations());
    state.counters["shell_s"] = shell / double(state.iterations());
    state.counters["ratio"] = ours / shell;
    state.counters["file_kb"] = double(bytes) / 1024;
}
BENCHMARK(BM_BackupOfAHundredThousandBills)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_RestoreOfAHundredThousandBills(benchmark::State &state)
{
    openDatabase();
    const QString database = DB::instance().dbPath();
    const QString backup = QCoro::waitFor(BackupSyncManager::instance().backup());
    const qint64 before = *DB::instance().sql().rawQuery(QStringLiteral("SELECT count(*) FROM bill_record"))
                               .first()
                               .at(0)
                               .integer();
    double ours = 0;
    double copy = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(BackupSyncManager::instance().restore(backup));
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        ours += seconds;
        const qint64 after = *DB::instance().sql().rawQuery(QStringLiteral("SELECT count(*) FROM bill_record"))
                                  .first()
                                  .at(0)
                                  .integer();
        if (after != before)
            state.SkipWithError("the restore lost bills");
        const QString target = temporary(QStringLiteral("copy.db"));
        QFile::remove(target);
        copy += runShell(QStringLiteral("cp '%1' '%2' && sync '%2'").arg(database, target));
    }
    QFile::remove(backup);
    state.counters["ours_s"] = ours / double(state.iterations());
    state.counters["copy_s"] = copy / double(state.iterations());
    state.counters["ratio"] = ours / copy;
}
BENCHMARK(BM_RestoreOfAHundredThousandBills)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

PIMO_BENCHMARK_MAIN();
