// The shopping-list page over the generated 100,000-bill database with 20
// lists and 2,000 entries, a quarter of them done on generated bills: from a
// new page until the "全部" tab shows all its entries, painted once; and one
// entry switched to done until the open page shows it again, painted. Both
// are set against the bare delivery of the same rows through the watched
// query of the whole table in the same run ("ratio").
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "core/db/app_database.h"
#include "core/db/daos/shopping_bean_dao.h"
#include "core/db/db.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/shopping/shopping_controller.h"
#include "features/functions/shopping/shopping_manager_page.h"
#include "features/functions/shopping/shopping_viewer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

namespace {

constexpr int kShoppingLists = 20;
constexpr int kShoppingEntries = 2000;

void drainShoppingPosted()
{
    while (QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents)) {
    }
}

void shoppingPageSeeded()
{
    static const bool seeded = [] {
        const DataGenerator::Filled filled = seedBenchHome();
        DataGenerator::fillShopping(dbInstance(), filled.rids, kShoppingLists, kShoppingEntries);
        drainShoppingPosted();
        return true;
    }();
    (void)seeded;
}

bool allTabShown(ShoppingManagerPage &page)
{
    ShoppingViewer *viewer = page.currentViewer();
    return viewer && page.controller().currentGroupId.get() == 0 && viewer->entries().size() == kShoppingEntries
        && !viewer->shownEntries().isEmpty();
}

// Shows the page and waits until the all tab shows every entry.
bool shoppingPageOpened(ShoppingManagerPage &page)
{
    page.resize(1280, 860);
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.show();
    return processEventsUntil([&page] { return allTabShown(page); });
}

void BM_ShoppingPageFirstPaint(benchmark::State &state)
{
    shoppingPageSeeded();
    const double bare = medianBareDelivery([] { return dbInstance().dao<ShoppingBeanDao>().allStream(); });
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ShoppingManagerPage page;
        if (!shoppingPageOpened(page)) {
            state.SkipWithError("the entries never arrived");
            break;
        }
        QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
        page.render(&frame);
        times.push_back(millisecondsSince(start));
    }
    reportAgainstBare(state, times, bare);
}
BENCHMARK(BM_ShoppingPageFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ShoppingPageEntrySwitched(benchmark::State &state)
{
    shoppingPageSeeded();
    const double bare = medianBareDelivery([] { return dbInstance().dao<ShoppingBeanDao>().allStream(); });
    ShoppingManagerPage page;
    if (!shoppingPageOpened(page)) {
        state.SkipWithError("the entries never arrived");
        return;
    }
    drainShoppingPosted();
    QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
    ShoppingBean entry = ShoppingController::entriesOf({1}).value(0);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        entry.state = entry.state == 1 ? std::nullopt : std::optional<qint64>(1);
        dbInstance().dao<ShoppingBeanDao>().updateFn(entry);
        const std::optional<qint64> wanted = entry.state;
        if (!processEventsUntil([&page, wanted] {
                ShoppingViewer *viewer = page.currentViewer();
                if (!viewer)
                    return false;
                for (const ShoppingBean &shown : viewer->entries()) {
                    if (shown.sid == 1)
                        return shown.state == wanted;
                }
                return false;
            })) {
            state.SkipWithError("the switch never arrived");
            break;
        }
        page.render(&frame);
        times.push_back(millisecondsSince(start));
    }
    reportAgainstBare(state, times, bare);
}
BENCHMARK(BM_ShoppingPageEntrySwitched)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

PIMO_BENCHMARK_MAIN();
