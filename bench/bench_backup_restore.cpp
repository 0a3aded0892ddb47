// A backup file of the generated database (PIMO_BENCH_BILLS bills) and its
// restore, against what the shell does for the same result in the same run:
// `sqlite3 .backup`, `zip` and `openssl enc` for the backup, `openssl enc -d`
// and `unzip` for the restore. The "ratio" counter is our time over the
// reference's; "peak_mib" is how far the process's resident memory rose above
// what it held with the database open, "shell_peak_mib" the largest of the
// tools' peaks.
#include "support/bench_main.h"
#include "support/db_bench_data.h"
#include "support/shell_timer.h"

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

#include <algorithm>

namespace {

void openDatabase()
{
    static bool opened = false;
    if (opened)
        return;
    openGeneratedBenchDatabase(DataGenerator::Shape {});
    opened = true;
}

// A field of /proc/self/status in KiB.
qint64 statusKib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Starts a new peak: the kernel forgets the high-water mark of the resident
// memory, which from here on counts from what is resident now.
qint64 startPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusKib("VmRSS:");
}

// Each tool under /usr/bin/time, the largest peak of them in KiB written to
// `peaks`.
QString timed(const QString &command, const QString &peaks)
{
    return QStringLiteral("/usr/bin/time -a -o '%1' -f %M %2").arg(peaks, command);
}

double largestPeakMib(const QString &peaks)
{
    QFile file(peaks);
    qint64 largest = 0;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n'))
            largest = std::max(largest, line.trimmed().toLongLong());
    }
    file.remove();
    return double(largest) / 1024;
}

QString temporary(const QString &name)
{
    return QDir(directories().temporaryPath()).filePath(name);
}

// The shell gets a password of the same length as the built-in one.
const QString kShellPassword = QStringLiteral("pass:0123456789012345678901234567890123456789abcdefghij");

void BM_BackupOfTheGeneratedBills(benchmark::State &state)
{
    openDatabase();
    const QString database = DB::instance().dbPath();
    const QString peaks = temporary(QStringLiteral("peaks.txt"));
    double ours = 0;
    double shell = 0;
    double peak = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        const qint64 base = startPeak();
        QElapsedTimer timer;
        timer.start();
        const QString backup = QCoro::waitFor(BackupSyncManager::instance().backup());
        const double seconds = timer.nsecsElapsed() / 1e9;
        peak = std::max(peak, double(statusKib("VmHWM:") - base) / 1024);
        state.SetIterationTime(seconds);
        ours += seconds;
        bytes = QFileInfo(backup).size();
        QFile::remove(backup);
        const QString copy = temporary(QStringLiteral("ref.db"));
        const QString zip = temporary(QStringLiteral("ref.zip"));
        QFile::remove(copy);
        QFile::remove(zip);
        shell += runShell(timed(QStringLiteral("sqlite3 '%1' \".backup '%2'\"").arg(database, copy), peaks) + " && "
                          + timed(QStringLiteral("zip -q -j '%1' '%2'").arg(zip, copy), peaks) + " && "
                          + timed(QStringLiteral("openssl enc -aes-256-cbc -pbkdf2 -pass %1 -in '%2' -out '%2.enc'")
                                      .arg(kShellPassword, zip),
                                  peaks));
        QFile::remove(copy);
        QFile::remove(zip);
        QFile::remove(zip + QStringLiteral(".enc"));
    }
    state.counters["ours_s"] = ours / double(state.iterations());
    state.counters["shell_s"] = shell / double(state.iterations());
    state.counters["ratio"] = ours / shell;
    state.counters["file_kb"] = double(bytes) / 1024;
    state.counters["peak_mib"] = peak;
    state.counters["shell_peak_mib"] = largestPeakMib(peaks);
}
BENCHMARK(BM_BackupOfTheGeneratedBills)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_RestoreOfTheGeneratedBills(benchmark::State &state)
{
    openDatabase();
    const QString backup = QCoro::waitFor(BackupSyncManager::instance().backup());
    const QString peaks = temporary(QStringLiteral("peaks.txt"));
    // The shell's own file of the same database, to take apart again.
    const QString copy = temporary(QStringLiteral("ref.db"));
    const QString zip = temporary(QStringLiteral("ref.zip"));
    QFile::remove(copy);
    QFile::remove(zip);
    runShell(QStringLiteral("sqlite3 '%1' \".backup '%2'\" && zip -q -j '%3' '%2' && "
                            "openssl enc -aes-256-cbc -pbkdf2 -pass %4 -in '%3' -out '%3.enc' && rm '%2' '%3'")
                 .arg(DB::instance().dbPath(), copy, zip, kShellPassword));
    const qint64 before
        = *DB::instance().sql().rawQuery(QStringLiteral("SELECT count(*) FROM bill_record")).first().at(0).integer();
    double ours = 0;
    double shell = 0;
    double peak = 0;
    for (auto _ : state) {
        const qint64 base = startPeak();
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(BackupSyncManager::instance().restore(backup));
        const double seconds = timer.nsecsElapsed() / 1e9;
        peak = std::max(peak, double(statusKib("VmHWM:") - base) / 1024);
        state.SetIterationTime(seconds);
        ours += seconds;
        const qint64 after = *DB::instance()
                                  .sql()
                                  .rawQuery(QStringLiteral("SELECT count(*) FROM bill_record"))
                                  .first()
                                  .at(0)
                                  .integer();
        if (after != before)
            state.SkipWithError("the restore lost bills");
        const QString unpacked = temporary(QStringLiteral("unpacked"));
        QDir(unpacked).removeRecursively();
        shell += runShell(timed(QStringLiteral("openssl enc -d -aes-256-cbc -pbkdf2 -pass %1 -in '%2.enc' -out '%2'")
                                    .arg(kShellPassword, zip),
                                peaks)
                          + " && " + timed(QStringLiteral("unzip -q -o '%1' -d '%2'").arg(zip, unpacked), peaks));
        QFile::remove(zip);
        QDir(unpacked).removeRecursively();
    }
    QFile::remove(backup);
    QFile::remove(zip + QStringLiteral(".enc"));
    state.counters["ours_s"] = ours / double(state.iterations());
    state.counters["shell_s"] = shell / double(state.iterations());
    state.counters["ratio"] = ours / shell;
    state.counters["peak_mib"] = peak;
    state.counters["shell_peak_mib"] = largestPeakMib(peaks);
}
BENCHMARK(BM_RestoreOfTheGeneratedBills)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

PIMO_BENCHMARK_MAIN();
