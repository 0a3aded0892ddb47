// Start-up of a returning user: from launching pimo_desktop to the first
// painted frame of "/home", on the generated 100,000-bill database.
#include "support/bench_main.h"
#include "support/data_generator.h"

#include "core/db/db.h"
#include "platform/key_value_store.h"
#include "platform/standard_directories.h"

#include <QDateTime>
#include <QProcess>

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
        bool isNumber = false;
        const qint64 shown = program.readAllStandardOutput().trimmed().toLongLong(&isNumber);
        if (!isNumber) {
            state.SkipWithError("pimo_desktop reported no frame");
            return;
        }
        state.SetIterationTime(double(shown - launched) / 1000.0);
    }
}
BENCHMARK(BM_StartupToFirstHomeFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

PIMO_BENCHMARK_MAIN();
