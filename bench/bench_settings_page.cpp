// The settings pane over the generated 100,000-bill database: the pane from
// new until it is painted with its first entry; a switch from one entry to
// the next (backup, import and export, security, other, contact, about, more)
// until the new content is painted; and the cache row's size of a temporary
// folder of 10,000 small files against `du -sb` over the same folder.
// Reports the median and the worst.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "app/app_navigator.h"
#include "common/app_folders.h"
#include "common/file_util.h"
#include "features/home/home_shell_controller.h"
#include "features/settings/setting_page.h"
#include "features/settings/setting_other_panel.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

// processEvents returns true as long as it handled something, so the loop ends at the first pass
// that finds nothing pending. It does not wait, so a timer that is not yet due stays unfired.
void drainSettingsBench()
{
    while (QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents)) {
    }
}

void settingsSeeded()
{
    // The static initialiser runs once per process, so both pane benchmarks share one seeded
    // database. Draining here keeps events queued by the seeding out of the first timed iteration.
    static const bool seeded = [] {
        seedBenchHome();
        drainSettingsBench();
        return true;
    }();
    Q_UNUSED(seeded);
}

void paintNow(QWidget &widget)
{
    // Rendering into an image paints the widget synchronously, so the caller's clock covers the
    // painting without waiting for the window system to ask for it.
    QImage target(widget.size(), QImage::Format_ARGB32_Premultiplied);
    widget.render(&target);
}

void BM_SettingPageFirstPaint(benchmark::State &state)
{
    settingsSeeded();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // A new pane per iteration keeps construction inside the measured span. Its destructor
        // runs after the time is stored and so stays out of the reported figures.
        SettingPage page;
        page.resize(1100, 800);
        page.show();
        drainSettingsBench();
        paintNow(page);
        times.push_back(millisecondsSince(start));
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_SettingPageFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SettingPageEntrySwitch(benchmark::State &state)
{
    settingsSeeded();
    SettingPage page;
    page.resize(1100, 800);
    page.show();
    drainSettingsBench();
    // The index wraps modulo 7: tap 0 opens backup, tap 6 billMore and tap 7 backup again. The 70
    // registered iterations therefore make ten full rounds.
    const SettingEntry order[] = {SettingEntry::backup, SettingEntry::exportBills, SettingEntry::security,
                                  SettingEntry::other,  SettingEntry::contact,     SettingEntry::about,
                                  SettingEntry::billMore};
    int next = 0;
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The coroutine runs up to its first suspension inside this call, and the drain below
        // resumes what it left to the event loop. The task is held in a variable, not awaited.
        QCoro::Task<> tapping = page.tapEntry(order[next++ % std::size(order)]);
        drainSettingsBench();
        paintNow(page);
        times.push_back(millisecondsSince(start));
        Q_UNUSED(tapping);
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_SettingPageEntrySwitch)->Unit(benchmark::kMillisecond)->Iterations(70);

// 10,000 files of 1 to 4 KiB in 100 folders under the private temporary folder.
void fillCache()
{
    const QDir root(appTemporaryPath() + QStringLiteral("/bench_cache"));
    root.mkpath(QStringLiteral("."));
    for (int folder = 0; folder < 100; ++folder) {
        root.mkpath(QString::number(folder));
        for (int file = 0; file < 100; ++file) {
            QFile out(root.filePath(QStringLiteral("%1/%2.bin").arg(folder).arg(file)));
            // Sizes run from 1024 to 4095 bytes: file 3071 gets 4095, and file 3072 (folder 30,
            // file 72) starts again at 1024. WriteOnly truncates, so filling an existing folder
            // again gives the same sizes.
            if (out.open(QIODevice::WriteOnly))
                out.write(QByteArray(1024 + (folder * 100 + file) % 3072, 'x'));
        }
    }
}

void cacheFilled()
{
    static const bool filled = [] {
        fillCache();
        return true;
    }();
    Q_UNUSED(filled);
}

void BM_CacheSizeRow(benchmark::State &state)
{
    cacheFilled();
    double bytes = 0;
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The whole temporary folder is measured, not just bench_cache, and du below is given the
        // same path.
        bytes = FileUtil::getTotalSizeOfFilesInDir(appTemporaryPath());
        benchmark::DoNotOptimize(bytes);
        times.push_back(millisecondsSince(start));
    }
    state.counters["bytes"] = bytes;
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_CacheSizeRow)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CacheSizeDu(benchmark::State &state)
{
    cacheFilled();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The span covers starting the process, its walk and its exit. The output is read but not
        // parsed, so the two sizes are not compared here.
        QProcess du;
        du.start(QStringLiteral("du"), {QStringLiteral("-sb"), appTemporaryPath()});
        du.waitForFinished(60000);
        benchmark::DoNotOptimize(du.readAllStandardOutput());
        times.push_back(millisecondsSince(start));
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_CacheSizeDu)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

PIMO_BENCHMARK_MAIN();
