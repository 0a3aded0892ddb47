// Switching books on the dashboard with its default cards (the book cover,
// the book budget and the bills of the last 7 days) on a database of 100,000
// bills: from the change of the current book to the repainted page, with
// the first page of the bill list loaded. The dashboard's deliberate waits
// (its 300 ms reload debounce, the list footer's 120 ms) run at once here,
// so the time is the work alone.
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "app/data_center.h"
#include "core/db/db.h"
#include "platform/key_value_store.h"
#include "platform/standard_directories.h"
#include "features/home/dashboard/app_home_controller.h"
#include "features/home/dashboard/app_home_page.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// With PIMO_KEEP_BENCH_HOME set, the benchmark's home is kept (its folder is
// printed, see bench_main.cpp); the seeded application folder in it is marked
// as a returning user's, to open the real window on it with XDG_DATA_HOME and
// XDG_CACHE_HOME below that folder. Nothing is written anywhere else: a copy
// to a folder named by the variable once landed in the working folder when
// the variable was "1".
void markKeptHomeAsReturningUser()
{
    if (!qEnvironmentVariableIsSet("PIMO_KEEP_BENCH_HOME"))
        return;
    KeyValueStore::instance().open(applicationFolderPath());
    KeyValueStore::instance().write(QStringLiteral("launch_completed"), true);
    KeyValueStore::instance().save();
    DB::instance().close();
}

void BM_DashboardSwitchBook(benchmark::State &state)
{
    const DataGenerator::Filled filled = seedBenchHome();
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    const QList<qint64> books = filled.bids;
    DataCenter::instance().currentBookId().set(books.first());
    {
        AppHomePage page(std::nullopt, true);
        page.resize(560, 900);
        page.setAttribute(Qt::WA_DontShowOnScreen);
        page.show();
        while (!billListLoaded(page))
            QApplication::processEvents();
        QImage frame(page.size() * 2, QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(2);
        std::vector<double> switchMs;
        qsizetype next = 1;
        int loads = 0;
        page.logic().cards.listen(&page, [&loads](const QList<HomeCardBean> &) { ++loads; });
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            const int before = loads;
            DataCenter::instance().currentBookId().set(books.at(next % books.size()));
            ++next;
            // The reload runs; the page rebuilds and its list loads a page.
            while (loads == before || !billListLoaded(page))
                QApplication::processEvents();
            page.render(&frame);
            switchMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        if (!switchMs.empty()) {
            std::sort(switchMs.begin(), switchMs.end());
            state.counters["median_ms"] = switchMs[switchMs.size() / 2];
        }
    }
    TimerSource::setCurrent(nullptr);
    markKeptHomeAsReturningUser();
}
BENCHMARK(BM_DashboardSwitchBook)->Unit(benchmark::kMillisecond);

} // namespace

PIMO_BENCHMARK_MAIN()
