// The workbook export of the generated 100,000-bill database against a plain
// loop writing 14 text cells per bill through the same writer; 10,000 parsed
// rows of a bill file imported (types looked up, bills and history written)
// against inserting the same bills alone; and the recognition rules: 50
// condition rules (only the last applies) over the 30 lines of one picture.
// Each reports its median and its worst run; the export, the writer and the
// import also their runs' own peak resident memory (peak_mib).
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "core/beans/import_bill_bean.h"
#include "core/controllers/accessibility_controller.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/export_controller.h"
#include "core/managers/xlsx_library.h"
#include "platform/key_value_store.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QFile>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <malloc.h>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Starts the program's peak resident memory (VmHWM) again from what it holds
// now, so that a run's peak is its own and not the seeding's.
void restartPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The highest peak of the runs, each measured from its start.
class PeakOfRuns
{
public:
    void start() { restartPeakResident(); }
    void stop() { peak_ = std::max(peak_, residentMib().second); }
    void report(benchmark::State &state) const { state.counters["peak_mib"] = peak_; }

private:
    double peak_ = 0;
};

const DataGenerator::Filled &billsSeeded()
{
    static const DataGenerator::Filled filled = seedBenchHome();
    return filled;
}

void BM_ExportAllBills(benchmark::State &state)
{
    billsSeeded();
    std::vector<double> times;
    qint64 bytes = 0;
    PeakOfRuns peak;
    for (auto _ : state) {
        peak.start();
        const auto start = std::chrono::steady_clock::now();
        const std::optional<QString> path = ExportController::instance().exportToCSV(std::nullopt, 0, std::nullopt);
        times.push_back(millisecondsSince(start));
        peak.stop();
        bytes = path ? QFile(*path).size() : -1;
        if (path)
            QFile::remove(*path);
    }
    state.counters["bytes"] = double(bytes);
    peak.report(state);
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ExportAllBills)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: the writer alone, over cells read with one plain query.
void BM_PlainWorkbookLoop(benchmark::State &state)
{
    billsSeeded();
    QList<QStringList> rows {QString::fromUtf8(ExportController::kExportHeaders).split(QLatin1Char(','))};
    for (const SqlRow &row : DB::instance().sql().rawQuery(
             QStringLiteral("SELECT CAST(billTime AS TEXT) AS billTime, CAST(income AS TEXT) AS income, "
                            "CAST(tid AS TEXT) AS tid, CAST(amount AS TEXT) AS amount, CAST(bid AS TEXT) AS bid, "
                            "CAST(cid AS TEXT) AS cid, CAST(toCid AS TEXT) AS toCid, remark, photos, "
                            "CAST(discount AS TEXT) AS discount, tags FROM bill_record "
                            "WHERE income <> 4 AND tid IS NOT NULL AND amount IS NOT NULL ORDER BY billTime"))) {
        QStringList cells;
        for (const char *column : {"billTime", "income", "tid", "tid", "amount", "bid", "cid", "toCid", "remark",
                                   "photos", "income", "discount", "tags", "bid"})
            cells.append(row.optText(QString::fromLatin1(column)).value_or(QString()));
        rows.append(cells);
    }
    const QString path = QDir::temp().filePath(QStringLiteral("pimo_bench_plain.xlsx"));
    std::vector<double> times;
    PeakOfRuns peak;
    for (auto _ : state) {
        peak.start();
        const auto start = std::chrono::steady_clock::now();
        writeTextWorkbook(path, QStringLiteral("Sheet1"), rows);
        times.push_back(millisecondsSince(start));
        peak.stop();
    }
    QFile::remove(path);
    state.counters["rows"] = double(rows.size());
    peak.report(state);
    reportMedianAndWorst(state, times);
    // The cells held above go back to the system, so that the benchmarks
    // after this one report their own memory.
    rows.clear();
    rows.squeeze();
    malloc_trim(0);
}
BENCHMARK(BM_PlainWorkbookLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int kImportRows = 10000;

// What the service answers for a bill file: five categories with a sub-category
// each, one existing account, one row a minute.
QList<ImportBillBean> parsedRows()
{
    const QString account = CashManager::instance().cashes().value(0).name;
    const QStringList types {QStringLiteral("餐饮"), QStringLiteral("交通"), QStringLiteral("购物"),
                             QStringLiteral("娱乐"), QStringLiteral("居住")};
    const QStringList subtypes {QStringLiteral("早餐"), QStringLiteral("地铁"), QStringLiteral("衣服"),
                                QStringLiteral("电影"), QStringLiteral("房租")};
    const QDateTime start(QDate(2025, 3, 1), QTime(8, 0));
    QList<ImportBillBean> rows;
    for (int index = 0; index < kImportRows; ++index) {
        ImportBillBean row;
        row.date = start.addSecs(60LL * index);
        row.type = types.at(index % types.size());
        row.subtype = subtypes.at(index % subtypes.size());
        row.income = 2;
        row.amount = 12.5 + index % 50;
        row.cash1 = account;
        row.remark = QStringLiteral("导入 %1").arg(index);
        rows.append(row);
    }
    return rows;
}

// The import's count once it ends, or what it threw: QCoro::waitFor keeps
// a thrown error inside its own coroutine and never returns.
qsizetype importedOrThrown(QCoro::Task<qsizetype> import)
{
    std::optional<qsizetype> written;
    std::exception_ptr error;
    auto run = [&]() -> QCoro::Task<> {
        try {
            written = co_await import;
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::Task<> running = run();
    while (!written && !error)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    if (error)
        std::rethrow_exception(error);
    return *written;
}

// Imports the rows `rowsOfRun` makes for each run (no navigation context: no
// sheet, no chooser, the report logged) and reports the times.
void timeImports(benchmark::State &state, const std::function<QList<ImportBillBean>(int run)> &rowsOfRun)
{
    billsSeeded();
    std::vector<double> times;
    qsizetype written = 0;
    PeakOfRuns peak;
    int run = 0;
    for (auto _ : state) {
        const QList<ImportBillBean> rows = rowsOfRun(run++);
        peak.start();
        const auto start = std::chrono::steady_clock::now();
        try {
            written = importedOrThrown(
                ExportController::instance().importParsedRows(QStringLiteral("bench.xlsx"), rows, {}));
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            break;
        }
        times.push_back(millisecondsSince(start));
        peak.stop();
    }
    ExportController::instance().clearHistory();
    state.counters["bills"] = double(written);
    peak.report(state);
    reportMedianAndWorst(state, times);
}

void BM_ImportParsedRows(benchmark::State &state)
{
    timeImports(state, [](int) { return parsedRows(); });
}
BENCHMARK(BM_ImportParsedRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// A file of 20,000 rows each naming a category of its own: every one is
// made by the import, in one lookup and one batch insert.
void BM_ImportNamingNewCategories(benchmark::State &state)
{
    timeImports(state, [](int run) {
        constexpr int kRows = 20000;
        const QDateTime start(QDate(2025, 6, 1), QTime(8, 0));
        // Names no earlier run made, so each run creates all of them.
        QList<ImportBillBean> rows;
        rows.reserve(kRows);
        for (int index = 0; index < kRows; ++index) {
            ImportBillBean row;
            row.date = start.addSecs(60LL * index);
            row.type = QStringLiteral("分类%1-%2").arg(run).arg(index);
            row.income = 2;
            row.amount = 3.5 + index % 40;
            rows.append(row);
        }
        return rows;
    });
}
BENCHMARK(BM_ImportNamingNewCategories)->Unit(benchmark::kMillisecond)->Iterations(2);

// The floor: the same bills, their types already known, inserted in one call.
void BM_InsertSameBills(benchmark::State &state)
{
    billsSeeded();
    const QList<ImportBillBean> rows = parsedRows();
    BillTypeManager &types = BillTypeManager::instance();
    const qint64 cid = CashManager::instance().cashes().value(0).cid.value_or(0);
    QList<BillBean> bills;
    for (const ImportBillBean &row : rows) {
        BillBean bill;
        bill.billTime = row.date;
        bill.tid = types.createTypeIfNeed(row.type, row.subtype, row.income).first.tid;
        bill.income = int(row.income);
        bill.bid = 1;
        bill.amount = row.amount;
        bill.cid = cid;
        bill.remark = row.remark;
        bills.append(bill);
    }
    std::vector<double> times;
    for (auto _ : state) {
        QList<BillBean> batch = bills;
        const auto start = std::chrono::steady_clock::now();
        BillController::instance().insertBills(batch, false);
        times.push_back(millisecondsSince(start));
    }
    state.counters["bills"] = double(bills.size());
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_InsertSameBills)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ParseFields(benchmark::State &state)
{
    nlohmann::ordered_json rules = nlohmann::ordered_json::array();
    for (int i = 0; i < 50; ++i) {
        const bool last = i == 49;
        rules.push_back({
            {"name", "rule " + std::to_string(i)},
            {"type", 2},
            {"conditions", {"&", last ? "1,eq,支付成功" : "1,eq,不会出现" + std::to_string(i), "0,reg,\\d+\\.\\d{2}"}},
            {"fields",
             {{"amount", {"0,regs,¥(\\d+\\.\\d{2})"}},
              {"shop", {"1,eq,收款方"}},
              {"date", {"1,eq,支付时间"}},
              {"account", {"0,a-regs,支付方式(.+?)交易单号"}}}},
        });
    }
    KeyValueStore::instance().write(QString::fromLatin1(AccessibilityController::kRuleValue), rules.dump());
    AccessibilityController &controller = AccessibilityController::instance();
    controller.resetForTest();
    controller.init();
    QStringList lines {
        QStringLiteral("支付成功"), QStringLiteral("¥25.80"),   QStringLiteral("收款方"),
        QStringLiteral("便利店"),   QStringLiteral("支付时间"), QStringLiteral("2024年05月06日 12:30:15"),
        QStringLiteral("支付方式"), QStringLiteral("零钱"),     QStringLiteral("交易单号")};
    while (lines.size() < 30)
        lines.append(QStringLiteral("商品说明 第%1行 123456").arg(lines.size()));
    std::vector<double> times;
    qsizetype found = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        found = controller.parseFields(lines).results.size();
        times.push_back(millisecondsSince(start));
    }
    state.counters["bills"] = double(found);
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ParseFields)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

PIMO_BENCHMARK_MAIN();
