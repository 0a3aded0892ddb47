// The invoice list over the generated 100,000-bill database with 5,000
// invoices (half issued, over two years): from a new page until the pending
// tab shows its month blocks, painted once, set against the bare delivery of
// the same rows through the watched query of the live invoices in the same
// run ("ratio"); and one invoice saved until the open page has repainted
// what changed (or, as before, rendered itself whole).
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "core/controllers/invoice_controller.h"
#include "core/db/app_database.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "features/functions/invoice/invoice_manager_page.h"
#include "features/functions/invoice/widgets/invoice_card_list.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>

#include <vector>

namespace {

constexpr int kBenchInvoices = 5000;

void drainInvoicePosted()
{
    while (QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents)) {
    }
}

void invoicePagesSeeded()
{
    static const bool seeded = [] {
        seedBenchHome();
        SqlConnection &sql = DB::instance().sql();
        sql.execute(QStringLiteral("BEGIN"));
        for (int n = 0; n < kBenchInvoices; ++n) {
            sql.execute(QStringLiteral("INSERT INTO invoice (number, amount, status, invoiceTime, createTime) "
                                       "VALUES (?1, ?2, ?3, ?4, ?4)"),
                        {QStringLiteral("2431%1").arg(n, 16, 10, QLatin1Char('0')), 10.0 + n % 300, qint64(n % 2),
                         qint64(1700000000000LL - qint64(n) * 3'600'000LL * 3)});
        }
        sql.execute(QStringLiteral("COMMIT"));
        drainInvoicePosted();
        return true;
    }();
    (void)seeded;
}

bool invoicePageOpened(InvoiceManagerPage &page)
{
    page.resize(1280, 860);
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.show();
    // The tab's invoices held and their rows shown.
    return processEventsUntil([&page] {
        const InvoiceCardList *rows = page.findChild<InvoiceCardList *>();
        return page.controller().invoiceCount() == kBenchInvoices / 2 && rows && rows->isVisible();
    });
}

void BM_InvoicePageFirstPaint(benchmark::State &state)
{
    invoicePagesSeeded();
    const double bare = medianBareDelivery([] { return dbInstance().dao<InvoiceDao>().allStream(); });
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        InvoiceManagerPage page;
        if (!invoicePageOpened(page)) {
            state.SkipWithError("the invoices never arrived");
            break;
        }
        QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
        page.render(&frame);
        times.push_back(millisecondsSince(start));
    }
    reportAgainstBare(state, times, bare);
}
BENCHMARK(BM_InvoicePageFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

// Arg 0: the page is a window on screen, and a run ends with the first
// paint pass after the saved invoice reached its months (what a window
// repaints, as it would on screen). Arg 1: the whole page is rendered
// afresh after it arrived.
void BM_InvoicePageRowSaved(benchmark::State &state)
{
    invoicePagesSeeded();
    const double bare = medianBareDelivery([] { return dbInstance().dao<InvoiceDao>().allStream(); });
    const bool repaintsItself = state.range(0) == 0;
    ShownPage<InvoiceManagerPage> shown(std::make_unique<InvoiceManagerPage>(), QSize(1280, 860), repaintsItself);
    InvoiceManagerPage &page = *shown.page;
    PaintsBelow paints(&page);
    SaveUntilShownRuns runs(paints, repaintsItself);
    if (!runs.settle(shown, [&page] { return page.controller().invoiceCount() == kBenchInvoices / 2; })) {
        state.SkipWithError("the invoices never arrived");
        return;
    }
    drainInvoicePosted();
    InvoiceBean invoice = page.controller().monthStats.get().value(0).invoices.value(0);
    std::vector<double> arrivals;
    for (auto _ : state) {
        state.PauseTiming();
        invoice.amount = invoice.amount.value_or(0) + 1;
        const double wanted = *invoice.amount;
        runs.prepare();
        state.ResumeTiming();
        runs.start();
        dbInstance().dao<InvoiceDao>().updateInvoice(invoice);
        if (!processEventsUntil([&page, &invoice, wanted] {
                const QList<InvoiceMonthStats> &months = page.controller().monthStats.get();
                return !months.isEmpty() && !months.first().invoices.isEmpty()
                    && months.first().invoices.first().invId == invoice.invId
                    && months.first().invoices.first().amount == wanted;
            })) {
            state.SkipWithError("the saved row never arrived");
            break;
        }
        arrivals.push_back(runs.elapsed());
        if (!runs.finish([&shown] {
                drainInvoicePosted();
                shown.render();
            })) {
            state.SkipWithError("the page never repainted");
            break;
        }
    }
    std::sort(arrivals.begin(), arrivals.end());
    if (!arrivals.empty())
        // Where the time goes: the saved invoice in the page's months, then
        // the page's own patch and paint.
        state.counters["arrived_median_ms"] = arrivals[arrivals.size() / 2];
    state.counters["bare_ms"] = bare;
    runs.report(state);
}
BENCHMARK(BM_InvoicePageRowSaved)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

PIMO_BENCHMARK_MAIN();
