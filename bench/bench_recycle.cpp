// Periodic bill generation: a daily record that was last run a year ago
// catches up its 365 bills, with their tag and member links, in one
// transaction; on a fresh database and on the generated one (100,000 bills
// unless PIMO_BENCH_BILLS says otherwise).
#include "support/bench_main.h"
#include "support/db_bench_data.h"

#include "common/clock.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

namespace {

enum class Filling { fresh, generated };

// Opens the database of `filling` unless it is the open one.
void useDatabase(Filling filling)
{
    static std::optional<Filling> current;
    if (current == filling)
        return;
    // The generated file comes from the benchmarks' cache: a million bills
    // are made once, not on every run.
    if (filling == Filling::generated)
        openGeneratedBenchDatabase();
    else
        openFreshBenchDatabase();
    DB::instance().ensureInitialized().database().execute(
        QStringLiteral("INSERT OR IGNORE INTO tag (tagId, type, name) VALUES (1, 0, 'rent')"));
    current = filling;
}

RecycleBillBean dailyRecord()
{
    RecycleBillBean record;
    record.name = QStringLiteral("coffee");
    record.bill.tid = 1;
    record.bill.amount = 4.5;
    record.bill.tags = QStringLiteral("1");
    record.bill.members = BillMembers {.calcType = 1, .total = 4.5, .members = {BillMember {.mid = 1}}};
    record.date = RecycleDate {RecycleUnit::day, {1}};
    record.startDate = QDateTime(QDate(2023, 1, 1), QTime(8, 0));
    return record;
}

// Removes what one run generated, so that every run starts from the same
// database.
void removeGenerated(const RecycleBillBean &record)
{
    SqlConnection &sql = DB::instance().sql();
    sql.transaction([&] {
        const SqlArgs rbid {*record.rbid};
        sql.execute(QStringLiteral("DELETE FROM bill_tag_rel WHERE billId IN (SELECT rid FROM bill_record WHERE "
                                   "rbid = ?1)"),
                    rbid);
        sql.execute(QStringLiteral("DELETE FROM bill_member_rel WHERE billId IN (SELECT rid FROM bill_record WHERE "
                                   "rbid = ?1)"),
                    rbid);
        sql.execute(QStringLiteral("DELETE FROM bill_record WHERE rbid = ?1"), rbid);
        sql.execute(QStringLiteral("DELETE FROM recycle_bill WHERE rbid = ?1"), rbid);
    });
    // The announcements of the run are delivered before the next one starts.
    QCoreApplication::processEvents();
}

void runYearOfDailyBills(benchmark::State &state, Filling filling)
{
    useDatabase(filling);
    const ScopedFixedClock clock(QDateTime(QDate(2023, 12, 31), QTime(20, 0)));
    RecycleController &controller = RecycleController::instance();
    qint64 bills = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const RecycleBillBean record = controller.updateRecycleBill(dailyRecord());
        state.ResumeTiming();
        const bool generated = QCoro::waitFor(controller.excuteRecycle(record));
        state.PauseTiming();
        bills = DB::instance()
                    .sql()
                    .rawQuery(QStringLiteral("SELECT count(*) AS n FROM bill_record WHERE rbid = ?1"), {*record.rbid})
                    .first()
                    .integer(QStringLiteral("n"));
        if (!generated || bills != 365) {
            state.SkipWithError("the year was not generated");
            break;
        }
        removeGenerated(record);
        state.ResumeTiming();
    }
    state.counters["bills"] = double(bills);
}

void BM_YearOfDailyBillsFreshDatabase(benchmark::State &state)
{
    runYearOfDailyBills(state, Filling::fresh);
}
BENCHMARK(BM_YearOfDailyBillsFreshDatabase)->Unit(benchmark::kMillisecond);

void BM_YearOfDailyBillsGeneratedDatabase(benchmark::State &state)
{
    runYearOfDailyBills(state, Filling::generated);
}
BENCHMARK(BM_YearOfDailyBillsGeneratedDatabase)->Unit(benchmark::kMillisecond);

} // namespace

PIMO_BENCHMARK_MAIN()
