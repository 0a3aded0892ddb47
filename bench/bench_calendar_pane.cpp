// The overview's calendar pane over the generated 100,000-bill database: a
// month turn (the arrows) until the new month's days and totals arrived and
// the pane painted once; a day selection until that day's bills arrived and
// the pane painted; the overview's opening in the main window until the pane
// showed its month and day; and the save's rebuild of the whole application
// (a new theme) until the window painted again. Reports the median and the
// worst run.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "app/app_navigator.h"
#include "app/app_theme.h"
#include "app/data_center.h"
#include "common/clock.h"
#include "common/timer_source.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "features/app_routes.h"
#include "features/home/overview/calendar/app_calendar_page.h"
#include "features/home/overview/calendar/calendar_page_grid.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

// The clock stands at the newest bill, in the book holding the most bills,
// so that the months around the current one are full.
void calendarSeeded()
{
    static const bool seeded = [] {
        seedBenchHome();
        const QList<SqlRow> books = DB::instance().sql().rawQuery(
            QStringLiteral("SELECT bid FROM bill_record GROUP BY bid ORDER BY COUNT(*) DESC LIMIT 1"));
        DataCenter::instance().currentBookId().set(books.first().integer(QStringLiteral("bid")));
        const QList<SqlRow> rows
            = DB::instance().sql().rawQuery(QStringLiteral("SELECT MAX(billTime) AS newest FROM bill_record"));
        Clock::setFixed(QDateTime::fromMSecsSinceEpoch(rows.first().integer(QStringLiteral("newest"))));
        return true;
    }();
    (void)seeded;
}

// The page shown once its three queries delivered: offscreen for the
// rendered timings, or as a window that repaints what changed.
struct ShownCalendar
{
    explicit ShownCalendar(bool onScreen = false)
    {
        page.resize(480, 900);
        if (!onScreen)
            page.setAttribute(Qt::WA_DontShowOnScreen);
        page.show();
        processEventsUntil([this] { return !page.incomeList().isEmpty(); });
        frame = QImage(page.size(), QImage::Format_ARGB32_Premultiplied);
    }
    void paint() { page.render(&frame); }

    AppCalendarPage page;
    QImage frame;
};

void BM_CalendarMonthTurn(benchmark::State &state)
{
    calendarSeeded();
    ShownCalendar shown;
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        // Back and forth over the same two months, as a user comparing them.
        const int delta = step++ % 2 == 0 ? -1 : 1;
        const QList<SQLIncomeBean> before = shown.page.incomeList();
        const int runs = shown.page.monthQueryRuns();
        const auto start = std::chrono::steady_clock::now();
        shown.page.operateMonth(delta);
        if (!processEventsUntil([&] {
                return shown.page.monthQueryRuns() > runs && shown.page.incomeList() != before;
            })) {
            state.SkipWithError("the month's days never arrived");
            break;
        }
        shown.paint();
        times.push_back(millisecondsSince(start));
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_CalendarMonthTurn)->Unit(benchmark::kMillisecond)->Iterations(30);

// Arg 0: the window repaints what the selection changed, as on screen, and
// the run ends with the first paint pass after the day's bills arrived.
// Arg 1: the whole pane is rendered afresh after they arrived.
void BM_CalendarDaySelection(benchmark::State &state)
{
    calendarSeeded();
    const bool repaintsItself = state.range(0) == 0;
    ShownCalendar shown(repaintsItself);
    // The area the calendar grid repainted.
    PaintsBelow paints(&shown.page,
                       [](const QWidget *widget) { return qobject_cast<const CalendarPageGrid *>(widget); });
    // The days of the shown month that hold bills.
    QList<QDate> days;
    for (const SQLIncomeBean &row : shown.page.incomeList()) {
        const QDate day = QDate::fromString(row.date, QStringLiteral("yyyy-MM-dd"));
        if (day.isValid() && row.count > 0)
            days.append(day);
    }
    if (days.size() < 2) {
        state.SkipWithError("the month holds too few days with bills");
        return;
    }
    // The first show's paints are over before the runs.
    processEventsUntil([&] { return paints.count() > 0 || !repaintsItself; });
    QApplication::processEvents();
    std::vector<double> times;
    qint64 gridArea = 0;
    qsizetype next = 0;
    for (auto _ : state) {
        // Always another day than the selected one: the same day runs nothing.
        QDate day = days.at(next++ % days.size());
        if (day == shown.page.selectedDay().date())
            day = days.at(next++ % days.size());
        const int runs = shown.page.dayQueryRuns();
        paints.reset();
        int paintsAtArrival = -1;
        const auto start = std::chrono::steady_clock::now();
        shown.page.selectDay(day, day);
        if (!processEventsUntil([&] {
                if (paintsAtArrival < 0 && shown.page.dayQueryRuns() > runs && !shown.page.dayBills().isEmpty()
                    && shown.page.dayBills().first().billTime
                    && shown.page.dayBills().first().billTime->date() == day)
                    paintsAtArrival = paints.count();
                return paintsAtArrival >= 0 && (!repaintsItself || paints.count() > paintsAtArrival);
            })) {
            state.SkipWithError("the day's bills never arrived");
            break;
        }
        if (!repaintsItself)
            shown.paint();
        times.push_back(millisecondsSince(start));
        gridArea += paints.area();
    }
    if (repaintsItself && !times.empty())
        state.counters["grid_px_per_run"] = double(gridArea) / double(times.size());
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_CalendarDaySelection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(30);

AppCalendarPage *shownCalendarPane(const QWidget &window)
{
    for (AppCalendarPage *page : window.findChildren<AppCalendarPage *>()) {
        if (page->isVisible() && !page->incomeList().isEmpty() && page->dayQueryRuns() > 0)
            return page;
    }
    return nullptr;
}

// The main window's home route opened afresh until the dashboard's bill list
// and the calendar pane's month and day arrived and the window painted.
void BM_OverviewOpen(benchmark::State &state)
{
    calendarSeeded();
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    registerAppRoutes();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::unique_ptr<AppNavigator> window = showBenchMainWindow();
        if (!window || !processEventsUntil([&] { return shownCalendarPane(*window) != nullptr; })) {
            state.SkipWithError("the overview did not open with its calendar pane");
            break;
        }
        QApplication::processEvents();
        times.push_back(millisecondsSince(start));
        AppNavigator::setGlobal(nullptr);
    }
    TimerSource::setCurrent(nullptr);
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_OverviewOpen)->Unit(benchmark::kMillisecond)->Iterations(8);

// The last step of the personalization page's save: the theme applied to
// the whole running application, with the overview shown, until the window
// painted again.
void BM_SaveRebuild(benchmark::State &state)
{
    calendarSeeded();
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    registerAppRoutes();
    {
        const std::unique_ptr<AppNavigator> window = showBenchMainWindow();
        if (!window || !processEventsUntil([&] { return shownCalendarPane(*window) != nullptr; })) {
            state.SkipWithError("the overview did not open with its calendar pane");
            TimerSource::setCurrent(nullptr);
            return;
        }
        QApplication::processEvents();
        PaintsBelow paints(window.get());
        std::vector<double> times;
        for (auto _ : state) {
            paints.reset();
            const auto start = std::chrono::steady_clock::now();
            AppTheme::instance().refreshThemeForAppSettingMode();
            if (!processEventsUntil([&] { return paints.count() > 0; })) {
                state.SkipWithError("the window did not paint again");
                break;
            }
            QApplication::processEvents();
            times.push_back(millisecondsSince(start));
        }
        reportMedianAndWorst(state, times);
        AppNavigator::setGlobal(nullptr);
    }
    TimerSource::setCurrent(nullptr);
}
BENCHMARK(BM_SaveRebuild)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

PIMO_BENCHMARK_MAIN();
