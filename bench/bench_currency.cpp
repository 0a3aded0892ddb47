// Currency rewrites over the generated database (100,000 bills, or fewer when
// PIMO_BENCH_BILLS asks for fewer) whose bills carry currency columns (two in five paid
// in USD, HKD or EUR): the base change from the confirmed rates until the
// broad bill event arrives, timed against the same updates run through one
// prepared statement in one transaction straight through SQLite (reported as
// "ratio"); and a deleted user-defined currency's conversion over a tenth of
// the bills. Every iteration starts from the same columns.
#include "support/bench_main.h"
#include "support/data_generator.h"
#include "support/db_bench_data.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/num_extension.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/base_currency_rewrite.h"
#include "features/functions/currency/base_currency_change.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace {

// The program makes its own currency columns and runs the same at both of
// bench.sh's sizes; a smaller size is for a quick look.
int currencyBills()
{
    return std::min(benchBillCount(), 100000);
}

struct Foreign
{
    const char *code;
    double cnyPerUnit;
};
constexpr Foreign kForeign[] = {{"USD", 7.14}, {"HKD", 0.91}, {"EUR", 7.8}};

// Fills the database once: every bill in CNY; two in five paid in a foreign
// currency (its pay and own columns, and the rate); bills whose rid ends in 7
// are in the user-defined "XYZ" instead (a tenth). The columns are kept in a
// side table that `restoreColumns` copies back.
void useDatabase()
{
    static bool ready = false;
    if (ready)
        return;
    DataGenerator::Shape shape;
    shape.bills = currencyBills();
    openGeneratedBenchDatabase(shape);
    SqlConnection &sql = DB::instance().sql();
    sql.transaction([&] {
        sql.execute(QStringLiteral("UPDATE bill_record SET baseCode = 'CNY', currencyCode = NULL, currencyAmount = "
                                   "NULL, payCode = NULL, payAmount = NULL, exchangerate = NULL"));
        for (int index = 0; index < 3; ++index) {
            const Foreign &foreign = kForeign[index];
            sql.execute(QStringLiteral("UPDATE bill_record SET payCode = ?1, currencyCode = ?1, payAmount = "
                                       "ROUND(amount / ?2, 2), currencyAmount = ROUND(amount / ?2, 2), exchangerate = "
                                       "?2 WHERE rid % 5 < 2 AND rid % 3 = ?3"),
                        {QString::fromLatin1(foreign.code), foreign.cnyPerUnit, index});
        }
        sql.execute(QStringLiteral("UPDATE bill_record SET baseCode = 'XYZ', currencyCode = NULL, currencyAmount = "
                                   "NULL, payCode = NULL, payAmount = NULL, exchangerate = NULL WHERE rid % 10 = 7"));
        sql.execute(QStringLiteral("CREATE TABLE bench_saved_currency AS SELECT rid, amount, baseCode, currencyCode, "
                                   "currencyAmount, payCode, payAmount, exchangerate FROM bill_record"));
    });
    DB::instance().checkpoint();
    ready = true;
}

void restoreColumns()
{
    SqlConnection &sql = DB::instance().sql();
    sql.execute(QStringLiteral(
        "UPDATE bill_record SET amount = s.amount, baseCode = s.baseCode, currencyCode = s.currencyCode, "
        "currencyAmount = s.currencyAmount, payCode = s.payCode, payAmount = s.payAmount, exchangerate = "
        "s.exchangerate FROM bench_saved_currency AS s WHERE s.rid = bill_record.rid"));
}

// The rates the user confirms for a change to USD: how many USD one unit of
// each found code buys.
BaseCurrencyRewrite::RateMap usdRates()
{
    return {{QStringLiteral("CNY"), 1.0 / 7.14},
            {QStringLiteral("HKD"), 0.91 / 7.14},
            {QStringLiteral("EUR"), 7.8 / 7.14},
            {QStringLiteral("XYZ"), 1.0 / 50.0}};
}

double rateOf(const BaseCurrencyRewrite::RateMap &rates, const QByteArray &code)
{
    for (const auto &[listed, rate] : rates)
        if (listed.toLatin1() == code)
            return rate;
    return 1.0;
}

// The same reads and updates as the base change, with nothing between the
// program and SQLite: one read, one prepared update, one transaction.
bool straightSqliteChange(const QByteArray &path, const BaseCurrencyRewrite::RateMap &rates, std::string &error)
{
    sqlite3 *handle = nullptr;
    if (sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(handle);
        sqlite3_close(handle);
        return false;
    }
    sqlite3_busy_timeout(handle, 5000);
    // The program's own connection settings, so that only what lies between
    // the program and SQLite differs.
    sqlite3_exec(handle, "PRAGMA cache_size = -32768; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON", nullptr,
                 nullptr, nullptr);
    struct Row
    {
        qint64 rid;
        double amount;
        QByteArray baseCode;
        std::optional<double> currencyAmount;
        std::optional<double> payAmount;
    };
    QList<Row> rows;
    sqlite3_stmt *read = nullptr;
    sqlite3_prepare_v2(handle,
                       "SELECT rid, amount, baseCode, currencyCode, currencyAmount, payCode, payAmount FROM "
                       "bill_record WHERE baseCode IS NOT NULL AND baseCode != '' AND baseCode != 'USD'",
                       -1, &read, nullptr);
    const auto optReal = [read](int column) -> std::optional<double> {
        if (sqlite3_column_type(read, column) == SQLITE_NULL)
            return std::nullopt;
        return sqlite3_column_double(read, column);
    };
    const auto text = [read](int column) {
        return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(read, column)),
                          sqlite3_column_bytes(read, column));
    };
    while (sqlite3_step(read) == SQLITE_ROW) {
        Row row {sqlite3_column_int64(read, 0), sqlite3_column_double(read, 1), text(2), optReal(4), optReal(6)};
        const QByteArray currencyCode = text(3);
        const QByteArray payCode = text(5);
        if (currencyCode == "USD") {
            row.amount = row.currencyAmount.value_or(0.0);
            row.baseCode = currencyCode;
        } else if (payCode == "USD") {
            row.amount = row.payAmount.value_or(0.0);
            row.baseCode = payCode;
        } else {
            const double computed = !payCode.isEmpty()
                                        ? row.payAmount.value_or(row.amount) * rateOf(rates, payCode)
                                        : row.amount * rateOf(rates, row.baseCode);
            row.amount = NumExtension::roundHalfAway(computed, 2);
            row.baseCode = "USD";
        }
        rows.append(row);
    }
    sqlite3_finalize(read);

    sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_exec(handle, "UPDATE bill_record SET baseCode = 'USD' WHERE baseCode IS NULL OR baseCode = ''", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt *update = nullptr;
    sqlite3_prepare_v2(handle,
                       "UPDATE bill_record SET amount = ?1, baseCode = ?2, currencyAmount = ?3, payAmount = ?4 "
                       "WHERE rid = ?5",
                       -1, &update, nullptr);
    bool ok = true;
    for (const Row &row : rows) {
        sqlite3_reset(update);
        sqlite3_bind_double(update, 1, row.amount);
        sqlite3_bind_text(update, 2, row.baseCode.constData(), int(row.baseCode.size()), SQLITE_STATIC);
        row.currencyAmount ? sqlite3_bind_double(update, 3, *row.currencyAmount) : sqlite3_bind_null(update, 3);
        row.payAmount ? sqlite3_bind_double(update, 4, *row.payAmount) : sqlite3_bind_null(update, 4);
        sqlite3_bind_int64(update, 5, row.rid);
        if (sqlite3_step(update) != SQLITE_DONE) {
            error = sqlite3_errmsg(handle);
            ok = false;
            break;
        }
    }
    sqlite3_finalize(update);
    sqlite3_exec(handle, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(handle);
    return ok;
}

// The base change from the confirmed rates until the broad bill event is
// delivered; "ratio" divides its time by the straight SQLite run's.
void BM_BaseCurrencyChange(benchmark::State &state)
{
    useDatabase();
    SqlConnection &sql = DB::instance().sql();
    const QByteArray path = sql.path().toLocal8Bit();
    qint64 events = 0;
    const auto subscription
        = AppEventBus::instance().listen<EventBill>(nullptr, [&events](const EventBill &) { ++events; });
    double engineSeconds = 0;
    double straightSeconds = 0;
    for (auto _ : state) {
        restoreColumns();
        QElapsedTimer timer;
        timer.start();
        const qint64 before = events;
        BaseCurrencyRewrite::rewriteBillsToBase(sql, QStringLiteral("USD"), usdRates());
        BaseCurrencyChange::postBroadBillChange();
        while (events == before)
            QCoreApplication::processEvents();
        const double engine = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(engine);
        engineSeconds += engine;

        restoreColumns();
        sql.checkpoint();
        std::string error;
        timer.restart();
        if (!straightSqliteChange(path, usdRates(), error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        straightSeconds += double(timer.nsecsElapsed()) / 1e9;
    }
    AppEventBus::instance().cancel(subscription);
    restoreColumns();
    state.counters["bills"] = currencyBills();
    if (straightSeconds > 0)
        state.counters["ratio"] = engineSeconds / straightSeconds;
    state.counters["straight_ms"] = state.iterations() ? straightSeconds * 1000 / double(state.iterations()) : 0;
}
// Each iteration rewrites every bill four times (two restores, the change and
// the straight run), and each rewrite of a bill's amount goes through the
// month sums' triggers: three iterations give a figure in about a minute at
// 100,000 bills, where five times three took over nine.
BENCHMARK(BM_BaseCurrencyChange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A deleted user-defined currency: its bills (a tenth) converted into CNY.
void BM_DeletedCurrencyConversion(benchmark::State &state)
{
    useDatabase();
    SqlConnection &sql = DB::instance().sql();
    qint64 converted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        restoreColumns();
        converted = BaseCurrencyRewrite::billCountOfCurrency(sql, QStringLiteral("XYZ"));
        state.ResumeTiming();
        BaseCurrencyRewrite::convertCurrencyBillsToBase(sql, QStringLiteral("XYZ"), QStringLiteral("CNY"), 50.0);
    }
    restoreColumns();
    state.counters["bills"] = double(converted);
}
BENCHMARK(BM_DeletedCurrencyConversion)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

PIMO_BENCHMARK_MAIN();
