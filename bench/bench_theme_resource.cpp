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
    const char *const cards[]
        = {"book3:rectangle",       "budget:rectangle",      "income_amount:rectangle", "income_amount:rectangle2",
           "income_amount:square3", "income_amount:square4", "type_amount:rectangle2",  "type_amount:square3",
           "type_amount:square4",   "type_budget:rectangle", "type_budget:square3",     "type_budget:square4",
           "member:rectangle2",     "member:square3",        "cash:rectangle2",         "cash:square3",
           "cash:square4",          "saving_bank:square3",   "target_day:rectangle",    "target_day:square2"};
    QStringList list;
    for (const char *card : cards) {
        const QStringList parts = QString::fromLatin1(card).split(QLatin1Char(':'));
        list.append(QStringLiteral(R"({"type":"CardType.%1","shape":"CardShape.%2","params":)"
                                   R"({"param_date_key":"TimeEnum.month","param_bill_type_key":"1",)"
                                   R"("param_bill_type_only_payout":"1","param_amount_key":"3000"}})")
                        .arg(parts.at(0), parts.at(1)));
    }
    return QLatin1Char('[') + list.join(QLatin1Char(',')) + QLatin1Char(']');
}

qint64 resourceSeeded()
{
    static const qint64 bid = [] {
        const DataGenerator::Filled filled = seedBenchHome();
        const qint64 book = filled.bids.first();
        DataCenter::instance().currentBookId().set(book);
        DB::instance().sql().execute(QStringLiteral("UPDATE bill_book SET extend1 = ?1 WHERE bid = ?2"),
                                     {twentyCardLayout(), book});
        BookManager::instance().reload();
        return book;
    }();
    return bid;
}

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
    return cells.size() == count
        && std::all_of(cells.begin(), cells.end(), [](const QWidget *cell) { return cell->height() > 0; });
}

bool dashboardLaidOut(const AppHomePage &page, qsizetype count)
{
    const QList<HomeCardSlot *> cardSlots = page.findChildren<HomeCardSlot *>();
    return cardSlots.size() >= count
        && std::all_of(cardSlots.begin(), cardSlots.end(), [](const HomeCardSlot *slot) { return slot->height() > 0; });
}

template<class Page> void paintOnce(Page &page)
{
    QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
    page.render(&frame);
}

double layoutTabMedian = 0;
double dashboardMedian = 0;

double medianOf(std::vector<double> times)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

void BM_ThemeResourceLayoutFirstPaint(benchmark::State &state)
{
    const qint64 bid = resourceSeeded();
    const ThemeShareBean theme = layoutTheme(bid);
    const qsizetype count = theme.layout->size();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ThemeShareResourcePage page(theme);
        page.resize(560, 2400);
        page.setAttribute(Qt::WA_DontShowOnScreen);
        static_cast<QWidget &>(page).show();
        if (!processEventsUntil([&] { return cellsLaidOut(page, count); })) {
            state.SkipWithError("the cards were never laid out");
            break;
        }
        paintOnce(page);
        times.push_back(millisecondsSince(start));
        state.counters["cards"] = double(count);
    }
    layoutTabMedian = medianOf(times);
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ThemeResourceLayoutFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DashboardSameCardsFirstPaint(benchmark::State &state)
{
    const qint64 bid = resourceSeeded();
    const qsizetype count = layoutTheme(bid).layout->size();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        AppHomePage page(bid, false);
        page.resize(560, 2400);
        page.setAttribute(Qt::WA_DontShowOnScreen);
        static_cast<QWidget &>(page).show();
        if (!processEventsUntil([&] { return dashboardLaidOut(page, count); })) {
            state.SkipWithError("the dashboard never laid its cards out");
            break;
        }
        paintOnce(page);
        times.push_back(millisecondsSince(start));
    }
    dashboardMedian = medianOf(times);
    reportMedianAndWorst(state, times);
    if (dashboardMedian > 0)
        state.counters["layout_tab_ratio"] = layoutTabMedian / dashboardMedian;
}
BENCHMARK(BM_DashboardSameCardsFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ThemeResourceSettingsEveryKey(benchmark::State &state)
{
    resourceSeeded();
    const ThemeShareBean theme = everyKeyTheme();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ThemeShareResourcePage page(theme);
        page.resize(560, 2400);
        page.setAttribute(Qt::WA_DontShowOnScreen);
        static_cast<QWidget &>(page).show();
        page.setCurrentTab(page.settingsTabIndex());
        QWidget *settings = page.tabPage(page.settingsTabIndex());
        if (!processEventsUntil(
                [&] { return settings->isVisible() && settings->x() == 0 && !page.lineRows().isEmpty(); })) {
            state.SkipWithError("the settings tab never showed");
            break;
        }
        QImage frame(settings->size(), QImage::Format_ARGB32_Premultiplied);
        settings->render(&frame);
        times.push_back(millisecondsSince(start));
        state.counters["lines"] = double(page.lineRows().size());
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ThemeResourceSettingsEveryKey)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
