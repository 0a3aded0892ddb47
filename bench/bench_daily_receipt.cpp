// The daily receipt over the generated 100,000-bill database: the year
// receipt of all books (query and rows), and the receipt rendered to PNG at
// ratio 3 as sharing does. Reports the median and the worst run.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "common/clock.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "features/functions/daily_bill/daily_bill_controller.h"
#include "features/functions/daily_bill/daily_bill_dialog.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

// The newest bill's year holds bills, as the current year does in use.
void receiptSeeded()
{
    // The static's initialiser runs once per process, so whichever benchmark calls this first pays
    // for the seeding, before its timed loop, and both share one database and one fixed clock.
    static const bool seeded = [] {
        seedBenchHome();
        const QList<SqlRow> rows
            = DB::instance().sql().rawQuery(QStringLiteral("SELECT MAX(billTime) AS newest FROM bill_record"));
        // MAX without GROUP BY yields exactly one row even from an empty table, so first() has a
        // row to read. billTime is read as milliseconds since the epoch.
        Clock::setFixed(QDateTime::fromMSecsSinceEpoch(rows.first().integer(QStringLiteral("newest"))));
        return true;
    }();
    (void)seeded;
}

void BM_DailyReceiptYearOfAllBooks(benchmark::State &state)
{
    receiptSeeded();
    // The registry hands back a reference that is used until the counters are read, so the removal
    // has to come last.
    DailyBillController &controller = PageControllerRegistry::instance().put(std::make_unique<DailyBillController>(0));
    controller.viewMode.set(ReceiptUnit::year);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        controller.loadDailySummary();
        benchmark::DoNotOptimize(controller.summary.get().billCount);
        // One sample is kept per run, because the library's own figure is a mean over the
        // iterations and would hide the worst run.
        times.push_back(millisecondsSince(start));
    }
    state.counters["bills"] = double(controller.summary.get().billCount);
    state.counters["rows"] = double(controller.summary.get().categories.size());
    reportMedianAndWorst(state, times);
    PageControllerRegistry::instance().remove<DailyBillController>();
}
BENCHMARK(BM_DailyReceiptYearOfAllBooks)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DailyReceiptCaptureToPng(benchmark::State &state)
{
    receiptSeeded();
    DailyBillDialog dialog(0);
    dialog.controller().viewMode.set(ReceiptUnit::month);
    dialog.resize(400, 900);
    // Has to be set before show(): Qt then lays the dialog out as shown without putting a window
    // on the screen.
    dialog.setAttribute(Qt::WA_DontShowOnScreen);
    dialog.show();
    dialog.controller().isCapturing.set(true);
    // Handles the events queued by showing the dialog and switching to capture mode, so that their
    // cost stays out of the first timed capture.
    QApplication::processEvents();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QByteArray png = dialog.controller().receiptKey.capture(DailyBillController::kSharePixelRatio);
        benchmark::DoNotOptimize(png.size());
        times.push_back(millisecondsSince(start));
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_DailyReceiptCaptureToPng)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

PIMO_BENCHMARK_MAIN();
