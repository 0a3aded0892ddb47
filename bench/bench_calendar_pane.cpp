// The overview's calendar pane over the generated 100,000-bill database: a
// month turn (the arrows) until the new month's days and totals arrived and
// the pane painted once, and a day selection until that day's bills arrived
// and the pane painted. Reports the median and the worst run.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "app/data_center.h"
#include "common/clock.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "features/home/overview/calendar/app_calendar_page.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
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

// The page shown offscreen once its three queries delivered.
struct ShownCalendar
{
    ShownCalendar()
    {
        page.resize(480, 900);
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

void BM_CalendarDaySelection(benchmark::State &state)
{
    calendarSeeded();
    ShownCalendar shown;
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
    std::vector<double> times;
    qsizetype next = 0;
    for (auto _ : state) {
        // Always another day than the selected one: the same day runs nothing.
        QDate day = days.at(next++ % days.size());
        if (day == shown.page.selectedDay().date())
            day = days.at(next++ % days.size());
        const int runs = shown.page.dayQueryRuns();
        const auto start = std::chrono::steady_clock::now();
        shown.page.selectDay(day, day);
        if (!processEventsUntil([&] {
                return shown.page.dayQueryRuns() > runs && !shown.page.dayBills().isEmpty()
                    && shown.page.dayBills().first().billTime
                    && shown.page.dayBills().first().billTime->date() == day;
            })) {
            state.SkipWithError("the day's bills never arrived");
            break;
        }
        shown.paint();
        times.push_back(millisecondsSince(start));
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_CalendarDaySelection)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

PIMO_BENCHMARK_MAIN();
