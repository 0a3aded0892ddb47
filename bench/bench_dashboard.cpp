// Switching books on the dashboard with its default cards (the book cover,
// the book budget and the bills of the last 7 days) on a database of 100,000
// bills: from the change of the current book to the repainted page, with
// the first page of the bill list loaded. The dashboard's deliberate waits
// (its 300 ms reload debounce, the list footer's 120 ms) run at once here,
// so the time is the work alone.
#include "support/bench_main.h"
#include "support/data_generator.h"
#include "support/db_bench_data.h"

#include "app/data_center.h"
#include "app/managers_rebinder.h"
#include "common/timer_source.h"
#include "core/beans/home/cards/bill_list_card.h"
#include "core/beans/home/registry/home_registry_init.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "platform/key_value_store.h"
#include "platform/standard_directories.h"
#include "core/managers/bill_repository.h"
#include "core/managers/book_manager.h"
#include "features/home/cards/bill_list_card_view.h"
#include "features/home/cards/card_views.h"
#include "features/home/dashboard/app_home_controller.h"
#include "features/home/dashboard/app_home_page.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QImage>
#include <QSet>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// Runs every deferred call on the next pass of the event loop.
class ImmediateTimers : public TimerSource
{
public:
    qint64 elapsedMs() const override { return clock_.elapsed(); }
    Id start(std::chrono::milliseconds, const QObject *context, Callback callback) override
    {
        const Id id = ++lastId_;
        live_.insert(id);
        QTimer::singleShot(0, context ? context : qApp, [this, id, callback = std::move(callback)] {
            if (live_.remove(id))
                callback();
        });
        return id;
    }
    void cancel(Id id) override { live_.remove(id); }

    ImmediateTimers() { clock_.start(); }

private:
    QElapsedTimer clock_;
    QSet<Id> live_;
    Id lastId_ = 0;
};

// With PIMO_KEEP_BENCH_HOME naming a folder, the seeded application folder
// is copied there as a returning user's, to open the real window on it.
void keepSeededHome()
{
    const QString target = qEnvironmentVariable("PIMO_KEEP_BENCH_HOME");
    if (target.isEmpty())
        return;
    KeyValueStore::instance().open(applicationFolderPath());
    KeyValueStore::instance().write(QStringLiteral("launch_completed"), true);
    KeyValueStore::instance().save();
    DB::instance().close();
    const QDir source(applicationFolderPath());
    QDirIterator files(source.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString copy = target + QStringLiteral("/PimoDesktop/") + source.relativeFilePath(file);
        QDir().mkpath(QFileInfo(copy).path());
        QFile::remove(copy);
        QFile::copy(file, copy);
    }
}

bool listLoaded(const AppHomePage &page)
{
    for (const BillListCardView *view : page.findChildren<BillListCardView *>()) {
        if (view->isVisible() && (!view->rows()->bills().isEmpty() || view->status() == LoadMoreStatus::nomore))
            return true;
    }
    return false;
}

void BM_DashboardSwitchBook(benchmark::State &state)
{
    AppDatabase &database = openFreshBenchDatabase();
    const DataGenerator::Filled filled = DataGenerator().fill(database);
    QCoro::waitFor(initManagers());
    HomeRegistryInit::initialize();
    registerCardViews();
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    const QList<qint64> books = filled.bids;
    DataCenter::instance().currentBookId().set(books.first());
    {
        AppHomePage page(std::nullopt, true);
        page.resize(560, 900);
        page.setAttribute(Qt::WA_DontShowOnScreen);
        page.show();
        while (!listLoaded(page))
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
            while (loads == before || !listLoaded(page))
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
    keepSeededHome();
}
BENCHMARK(BM_DashboardSwitchBook)->Unit(benchmark::kMillisecond);

} // namespace

PIMO_BENCHMARK_MAIN()
