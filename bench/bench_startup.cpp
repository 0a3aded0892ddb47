// Start-up of a returning user on the generated 100,000-bill database: from
// launching pimo_desktop until the overview is painted, every manager has
// started and the first balance pass has published its totals; and the
// program's resident memory at that moment.
#include "support/bench_main.h"
#include "support/data_generator.h"

#include "core/db/db.h"
#include "platform/key_value_store.h"
#include "platform/standard_directories.h"

#include <QDateTime>
#include <QProcess>

#include <algorithm>

#include <benchmark/benchmark.h>

namespace {

void prepareReturningUser()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    DB::configureDesktopDatabasePath();
    KeyValueStore::instance().open(applicationFolderPath());
    KeyValueStore::instance().write(QStringLiteral("launch_completed"), true);
    KeyValueStore::instance().save();
    DataGenerator().fill(DB::instance().ensureInitialized());
    DB::instance().close();
}

} // namespace

static void BM_StartupToFirstHomeFrame(benchmark::State &state)
{
    prepareReturningUser();
    double residentMib = 0;
    for (auto _ : state) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PIMO_STARTUP_PROBE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        const qint64 launched = QDateTime::currentMSecsSinceEpoch();
        program.start(QStringLiteral(PIMO_DESKTOP_PATH), {});
        if (!program.waitForFinished(60000)) {
            state.SkipWithError("pimo_desktop did not show /home");
            return;
        }
        // "<ms since the epoch> <resident KiB>"
        const QList<QByteArray> report = program.readAllStandardOutput().trimmed().split(' ');
        bool isTime = false;
        bool isSize = false;
        const qint64 shown = report.value(0).toLongLong(&isTime);
        const qint64 residentKib = report.value(1).toLongLong(&isSize);
        if (!isTime || !isSize || residentKib <= 0) {
            state.SkipWithError("pimo_desktop reported no start-up");
            return;
        }
        state.SetIterationTime(double(shown - launched) / 1000.0);
        residentMib = std::max(residentMib, double(residentKib) / 1024.0);
    }
    // The largest of the runs.
    state.counters["resident_mib"] = residentMib;
}
BENCHMARK(BM_StartupToFirstHomeFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

PIMO_BENCHMARK_MAIN();
