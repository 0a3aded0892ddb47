// The resource page of a theme over the generated 100,000-bill database:
// the layout tab's first paint with a theme of 20 cards (every card in its
// configuration form inside the replace and settings veil, showing the
// target book's own figures), against the dashboard of a book with the same
// 20 cards; and the settings tab of a theme that carries every settings key,
// from a new page to its painted list. Reports the median and the worst,
// and the ratio of the layout tab to the dashboard.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "app/data_center.h"
#include "core/beans/theme_bundle_checker.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/book_manager.h"
#include "features/functions/theme_share/theme_share_resource_page.h"
#include "features/home/dashboard/app_home_page.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// 20 figure cards in the dashboard's shapes.
QString twentyCardLayout()
{
    return benchCardLayout({
        QStringLiteral("book3:rectangle"),
        QStringLiteral("budget:rectangle"),
        QStringLiteral("income_amount:rectangle"),
        QStringLiteral("income_amount:rectangle2"),
        QStringLiteral("income_amount:square3"),
        QStringLiteral("income_amount:square4"),
        QStringLiteral("type_amount:rectangle2"),
        QStringLiteral("type_amount:square3"),
        QStringLiteral("type_amount:square4"),
        QStringLiteral("type_budget:rectangle"),
        QStringLiteral("type_budget:square3"),
        QStringLiteral("type_budget:square4"),
        QStringLiteral("member:rectangle2"),
        QStringLiteral("member:square3"),
        QStringLiteral("cash:rectangle2"),
        QStringLiteral("cash:square3"),
        QStringLiteral("cash:square4"),
        QStringLiteral("saving_bank:square3"),
        QStringLiteral("target_day:rectangle"),
        QStringLiteral("target_day:square2"),
    });
}

// Seeds the database once and gives back the same book id on each later call. All three benchmarks
// call it first, so whichever runs first pays for the seeding, before its timed loop starts.
qint64 resourceSeeded()
{
    static const qint64 bid = [] {
        const DataGenerator::Filled filled = seedBenchHome();
        const qint64 book = filled.bids.first();
        DataCenter::instance().currentBookId().set(book);
        // The layout goes straight into the table, past the book manager. The reload has to come
        // after it, because layoutTheme() takes the cards from the manager's book and not from the
        // row.
        DB::instance().sql().execute(QStringLiteral("UPDATE bill_book SET extend1 = ?1 WHERE bid = ?2"),
                                     {twentyCardLayout(), book});
        BookManager::instance().reload();
        return book;
    }();
    return bid;
}

// Takes the layout from the seeded book itself, so the resource page and the dashboard show the
// same cards. Needs resourceSeeded() to have run.
ThemeShareBean layoutTheme(qint64 bid)
{
    ThemeShareBean theme;
    theme.layout = BookManager::instance().bookOf(bid).cards();
    return theme;
}

// A value of every settings key the bundle knows, each of its kind.
ThemeShareBean everyKeyTheme()
{
    Json settings = Json::object();
    // The ending of the key picks the value: an address for "Cover", an integer colour for
    // "Color", null for the rest. The assignments after the loop then replace the null of those
    // keys that need a particular kind of value; a key that gets none there stays null.
    for (const QString &key : ThemeBundleChecker::settingsKeys()) {
        const std::string name = key.toStdString();
        if (key.endsWith(QLatin1String("Cover")))
            settings[name] = "https://img.example.com/" + name + ".png";
        else if (key.endsWith(QLatin1String("Color")))
            settings[name] = 0xFF3366CCll;
        else
            settings[name] = nullptr;
    }
    settings["app.pages"] = Json::array({"home", "calendar", "cash", "mine"});
    settings["app.appBarBrightness"] = "Brightness.light";
    settings["app.fontScale"] = 1.1;
    settings["app.themeMode"] = "dark";
    settings["app.palette"] = 5;
    settings["bill.calendarStartDay"] = 1;
    settings["bill.billStyle"] = 3;
    settings["bill.typeChooseStyle"] = 2;
    settings["bill.iconSize"] = 28;
    settings["bill.calendarFormat"] = "CalendarFormat.week";
    settings["iconStyle"] = "3d";
    settings["iconDecoration"] = 1;
    ThemeShareBean theme;
    theme.settings = settings;
    return theme;
}

bool cellsLaidOut(const ThemeShareResourcePage &page, qsizetype count)
{
    const QList<QWidget *> cells = page.layoutCells();
    // The count must match exactly, and it is tested first because all_of over an empty list is
    // true: a page that has built no cells yet would otherwise pass as laid out.
    return cells.size() == count
        && std::all_of(cells.begin(), cells.end(), [](const QWidget *cell) { return cell->height() > 0; });
}

// Accepts more slots than `count`, since findChildren() searches the whole tree below the page,
// but every slot found must have a height. The list is not called `slots` because Qt defines that
// word as a macro.
bool dashboardLaidOut(const AppHomePage &page, qsizetype count)
{
    const QList<HomeCardSlot *> cardSlots = page.findChildren<HomeCardSlot *>();
    return cardSlots.size() >= count
        && std::all_of(cardSlots.begin(), cardSlots.end(), [](const HomeCardSlot *slot) { return slot->height() > 0; });
}

// Carries the layout tab's median over to the dashboard benchmark, which divides by its own. It
// stays 0 when the layout benchmark has not run, and the ratio is then 0 too.
double layoutTabMedian = 0;
double dashboardMedian = 0;

// Sorts its own copy, so the caller's times keep their order. An even count gives the upper of the
// two middle values: of 10 times, index 5, the sixth smallest. reportMedianAndWorst() picks the
// same index, so the ratio agrees with the reported medians.
double medianOf(std::vector<double> times)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// From a new page of `make` until `laidOut` holds and one frame is painted,
// once per iteration; the times in milliseconds.
template<class Make, class LaidOut>
std::vector<double> firstPaintTimes(benchmark::State &state, const Make &make, const LaidOut &laidOut)
{
    std::vector<double> times;
    for (auto _ : state) {
        // Started before make(), so building the page counts as part of its first paint.
        const auto start = std::chrono::steady_clock::now();
        auto page = make();
        page->resize(560, 2400);
        // Has to be set before show(): the page then gets laid out and counts as visible without a
        // window appearing on the screen.
        page->setAttribute(Qt::WA_DontShowOnScreen);
        static_cast<QWidget *>(page.get())->show();
        if (!processEventsUntil([&] { return laidOut(*page); })) {
            // Leaves the loop after the error; the times gathered so far are still returned, and
            // may be none.
            state.SkipWithError("the cards were never laid out");
            break;
        }
        QImage frame(page->size(), QImage::Format_ARGB32_Premultiplied);
        // render() paints the page and its children at once, with no wait for a paint event. The
        // time is taken before the page is destroyed at the end of the iteration, so its teardown
        // is not in it.
        page->render(&frame);
        times.push_back(millisecondsSince(start));
    }
    return times;
}

void BM_ThemeResourceLayoutFirstPaint(benchmark::State &state)
{
    const qint64 bid = resourceSeeded();
    const ThemeShareBean theme = layoutTheme(bid);
    // Counted from the theme's own layout, so the wait asks for as many cells as the page was
    // given cards.
    const qsizetype count = theme.layout->size();
    const std::vector<double> times = firstPaintTimes(
        state, [&] { return std::make_unique<ThemeShareResourcePage>(theme); },
        [&](const ThemeShareResourcePage &page) { return cellsLaidOut(page, count); });
    state.counters["cards"] = double(count);
    layoutTabMedian = medianOf(times);
    reportMedianAndWorst(state, times);
}
// Registered ahead of the dashboard benchmark, which reads layoutTabMedian; benchmarks run in the
// order of registration by default.
BENCHMARK(BM_ThemeResourceLayoutFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DashboardSameCardsFirstPaint(benchmark::State &state)
{
    const qint64 bid = resourceSeeded();
    const qsizetype count = layoutTheme(bid).layout->size();
    const std::vector<double> times = firstPaintTimes(
        state, [&] { return std::make_unique<AppHomePage>(bid, false); },
        [&](const AppHomePage &page) { return dashboardLaidOut(page, count); });
    dashboardMedian = medianOf(times);
    reportMedianAndWorst(state, times);
    // A dashboard that was never laid out leaves a median of 0, and no ratio is reported.
    // Otherwise 30 ms against 20 ms would give 1.5.
    if (dashboardMedian > 0)
        state.counters["layout_tab_ratio"] = layoutTabMedian / dashboardMedian;
}
BENCHMARK(BM_DashboardSameCardsFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ThemeResourceSettingsEveryKey(benchmark::State &state)
{
    // Called for the database and managers it sets up; the book id is not needed, as this theme is
    // made of settings alone.
    resourceSeeded();
    const ThemeShareBean theme = everyKeyTheme();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ThemeShareResourcePage page(theme);
        page.resize(560, 2400);
        page.setAttribute(Qt::WA_DontShowOnScreen);
        // Opened on the settings tab: the tab's slide is a wait, not work.
        page.setCurrentTab(page.settingsTabIndex());
        static_cast<QWidget &>(page).show();
        QWidget *settings = page.tabPage(page.settingsTabIndex());
        // Waits for three things: the tab is visible, it rests at the left edge rather than
        // partway through a slide, and its rows have been built.
        if (!processEventsUntil(
                [&] { return settings->isVisible() && settings->x() == 0 && !page.lineRows().isEmpty(); })) {
            state.SkipWithError("the settings tab never showed");
            break;
        }
        // Only the settings tab is drawn, not the page around it, so the frame takes the tab's
        // size.
        QImage frame(settings->size(), QImage::Format_ARGB32_Premultiplied);
        settings->render(&frame);
        times.push_back(millisecondsSince(start));
        state.counters["lines"] = double(page.lineRows().size());
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ThemeResourceSettingsEveryKey)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

PIMO_BENCHMARK_MAIN();
