// Invoice recognition of a 20-page text PDF: the whole local run (text
// layer on the worker, patterns, the server's answer over loopback) against
// bare poppler loading every page's text in the same run; and the patterns
// alone over the lines of that PDF.
#include "support/bench_main.h"
#include "support/share_book_bench.h"

#include "common/app_settings.h"
#include "common/http_fetch.h"
#include "core/http/http_controller.h"
#include "core/managers/invoice_helper.h"
#include "core/managers/invoice_recognition.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>

#include <QCoro/QCoroTask>

#include <poppler-qt6.h>

#include <memory>

namespace {

// Writes the PDF on the first call and returns the remembered path afterwards, so all three
// benchmarks work on the same file.
QString benchInvoicePdf()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    path = QDir::tempPath() + QStringLiteral("/bench_invoice_20_pages.pdf");
    QPdfWriter writer(path);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    for (int page = 0; page < 20; ++page) {
        // The writer already opens on its first page; starting one here for page 0 as well would
        // give 21 pages.
        if (page > 0)
            writer.newPage();
        // At the writer's default 1200 dpi, 300 units are a quarter inch. The fortieth line lies
        // at 12,000, ten inches down, which still fits on an A4 page.
        int y = 300;
        for (int line = 0; line < 40; ++line) {
            // The amount varies by line, from 100.50 to 139.50; the ".50" is fixed text behind the
            // fifth marker.
            painter.drawText(200, y, QStringLiteral("第%1页 第%2行 发票号码：2431200000001234%3 纳税人识别号：91310000MA1K0000%4 "
                                                    "价税合计 (小写) ¥%5.50")
                                         .arg(page + 1)
                                         .arg(line + 1)
                                         .arg(line % 10, 2, 10, QLatin1Char('0'))
                                         .arg(page % 10)
                                         .arg(100 + line));
            y += 300;
        }
    }
    painter.end();
    return path;
}

// Runs a task to its end by turning the event loop in slices of at most 5 ms. The inner coroutine
// reaches `task`, `result` and `done` through the lambda's references, so this frame must not be
// left before `done` is set. The optional spares T a default constructor.
template<class T> T benchAwait(QCoro::Task<T> task)
{
    std::optional<T> result;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        result = co_await std::move(task);
        done = true;
    };
    QCoro::Task<> running = runner();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return std::move(*result);
}

// The utility service answering every recognition at once.
class BenchOcrService
{
public:
    BenchOcrService()
    {
        // The missing handler takes requests that no route matches, and no route is registered, so
        // the path asked for does not matter.
        server_.setMissingHandler([](const QHttpServerRequest &, QHttpServerResponder &&responder) {
            responder.write(QByteArrayLiteral(R"({"state":"ok","msg":"","data":{"seller_name":"Bench Co","amount_total":88}})"),
                            QByteArrayLiteral("application/json"));
        });
        // Port 0 lets the system pick a free one, so the address can only be put together after
        // `listen`.
        const quint16 port = server_.listen(QHostAddress::LocalHost, 0);
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
        HttpController::instance().setBaseUrl(base);
        settings_ = QDir::tempPath() + QStringLiteral("/bench_invoice_settings.json");
        QFile file(settings_);
        if (file.open(QIODevice::WriteOnly))
            file.write(QStringLiteral(R"({"util_host":"%1/"})").arg(base).toUtf8());
        file.close();
        // The file is closed and the variable set before `reload`, which is what makes the
        // settings take up the local address.
        qputenv("PIMO_APP_SETTINGS", settings_.toLocal8Bit());
        AppSettings::instance().reload();
    }

private:
    QHttpServer server_;
    QString settings_;
};

void BM_ParseLocalFileOf20PagePdf(benchmark::State &state)
{
    signInForBench();
    // The library enters this function several times, for calibration and repetitions; the static
    // keeps one server and one port for all of them.
    static BenchOcrService service;
    const QString pdf = benchInvoicePdf();
    for (auto _ : state) {
        const std::optional<InvoiceOcrParsed> parsed
            = benchAwait(InvoiceHelper::parseLocalFile(pdf, std::make_shared<HttpCancelToken>(), QDateTime::currentDateTime()));
        if (!parsed)
            state.SkipWithError("no result");
        benchmark::DoNotOptimize(parsed);
    }
}

void BM_BarePopplerTextOf20PagePdf(benchmark::State &state)
{
    const QString pdf = benchInvoicePdf();
    QFile file(pdf);
    file.open(QIODevice::ReadOnly);
    // Read before the loop, so the baseline times parsing and text extraction without the disk.
    const QByteArray bytes = file.readAll();
    for (auto _ : state) {
        std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
        QString text;
        // A document that failed to load ends the loop at once and leaves the text empty.
        for (int i = 0; document && i < document->numPages(); ++i) {
            std::unique_ptr<Poppler::Page> page = document->page(i);
            if (page)
                text += page->text(QRectF()) + QLatin1Char('\n');
        }
        benchmark::DoNotOptimize(text);
    }
}

void BM_PatternsOverTheLinesOf20PagePdf(benchmark::State &state)
{
    // Extraction and joining are done once up front, so only the three pattern searches are timed.
    const QStringList lines = benchAwait(InvoiceHelper::textLinesForAiParse(benchInvoicePdf()));
    const QString joined = InvoiceRecognition::joinedText(lines);
    for (auto _ : state) {
        benchmark::DoNotOptimize(InvoiceRecognition::extractAmount(joined));
        benchmark::DoNotOptimize(InvoiceRecognition::extractInvoiceNumber(joined));
        benchmark::DoNotOptimize(InvoiceRecognition::extractTaxNumber(joined));
    }
    // The PDF draws 20 × 40 = 800 lines; the counter tells how many the text layer gave back, to
    // read the time against.
    state.counters["lines"] = double(lines.size());
}

} // namespace

BENCHMARK(BM_ParseLocalFileOf20PagePdf)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BarePopplerTextOf20PagePdf)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PatternsOverTheLinesOf20PagePdf)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

PIMO_BENCHMARK_MAIN();
