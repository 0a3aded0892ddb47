// Start-up of a returning user on the generated database (100,000 bills, or
// PIMO_BENCH_BILLS): from launching pimo_desktop until the overview is
// painted, every manager has started and the first balance pass has
// published its totals; and the program's resident memory at that moment.
// Also the first start on a file of an earlier version, which lacks four of
// the bill indexes and makes them during the open, and on one without the
// kept account totals, which the open fills from every bill.
#include "support/bench_main.h"
#include "support/data_generator.h"
#include "support/db_bench_data.h"

#include "core/db/app_database.h"
#include "core/db/bill_account_sums.h"
#include "core/db/db.h"
#include "core/db/schema.h"
#include "core/db/sql_connection.h"
#include "platform/key_value_store.h"
#include "platform/standard_directories.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

void prepareReturningUser()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    DB::configureDesktopDatabasePath();
    KeyValueStore::instance().open(applicationFolderPath());
    KeyValueStore::instance().write(QStringLiteral("launch_completed"), true);
    KeyValueStore::instance().save();
    openGeneratedBenchDatabase();
    DB::instance().close();
}

// The file as an earlier version left it: without the contact, merchant, tag
// and member indexes. The set is named rather than "the newest four", so
// that an index added later does not change what this start measures.
void dropIndexesOfLaterVersions()
{
    SqlConnection connection(DB::instance().dbPath());
    for (const char *name : {"index_bill_record_contact", "index_bill_record_merchantId", "index_bill_tag_rel_tagId",
                             "index_bill_member_rel_memberId"}) {
        connection.execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(quotedIdentifier(QString::fromLatin1(name))));
    }
}

// The file as a version before the kept account totals left it: without
// their tables and triggers, which the open makes and fills from every bill.
void dropKeptAccountTotals()
{
    SqlConnection connection(DB::instance().dbPath());
    for (const char *trigger : {"bill_account_sum_insert", "bill_account_sum_delete", "bill_account_sum_update_old",
                                "bill_account_sum_update_new"})
        connection.execute(
            QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quotedIdentifier(QString::fromLatin1(trigger))));
    for (const char *table : {"bill_account_sum", "bill_loan_sum", "bill_account_sum_key"})
        connection.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quotedIdentifier(QString::fromLatin1(table))));
}

} // namespace

enum class StartKind { returning, firstOpenOfAnEarlierFile, firstOpenWithoutKeptTotals };

static void startUntilFirstHomeFrame(benchmark::State &state, StartKind kind)
{
    prepareReturningUser();
    double residentMib = 0;
    std::vector<double> shownMs;
    for (auto _ : state) {
        if (kind == StartKind::firstOpenOfAnEarlierFile) {
            state.PauseTiming();
            dropIndexesOfLaterVersions();
            state.ResumeTiming();
        } else if (kind == StartKind::firstOpenWithoutKeptTotals) {
            state.PauseTiming();
            dropKeptAccountTotals();
            state.ResumeTiming();
        }
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PIMO_STARTUP_PROBE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        const qint64 launched = QDateTime::currentMSecsSinceEpoch();
        program.start(QStringLiteral(PIMO_DESKTOP_PATH), {});
        if (!program.waitForFinished(60000)) {
            state.SkipWithError("pimo_desktop did not show /home");
            return;
        }
        // "<ms since the epoch> <resident KiB>"
        const QList<QByteArray> report = program.readAllStandardOutput().trimmed().split(' ');
        bool isTime = false;
        bool isSize = false;
        const qint64 shown = report.value(0).toLongLong(&isTime);
        const qint64 residentKib = report.value(1).toLongLong(&isSize);
        if (!isTime || !isSize || residentKib <= 0) {
            state.SkipWithError("pimo_desktop reported no start-up");
            return;
        }
        state.SetIterationTime(double(shown - launched) / 1000.0);
        shownMs.push_back(double(shown - launched));
        residentMib = std::max(residentMib, double(residentKib) / 1024.0);
    }
    // The largest of the runs.
    state.counters["resident_mib"] = residentMib;
    if (!shownMs.empty()) {
        std::sort(shownMs.begin(), shownMs.end());
        state.counters["median_ms"] = shownMs[shownMs.size() / 2];
        state.counters["worst_ms"] = shownMs.back();
    }
}

static void BM_StartupToFirstHomeFrame(benchmark::State &state)
{
    startUntilFirstHomeFrame(state, StartKind::returning);
}
BENCHMARK(BM_StartupToFirstHomeFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

static void BM_StartupFirstOpenMakingIndexes(benchmark::State &state)
{
    startUntilFirstHomeFrame(state, StartKind::firstOpenOfAnEarlierFile);
}
BENCHMARK(BM_StartupFirstOpenMakingIndexes)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

static void BM_StartupFirstOpenFillingKeptTotals(benchmark::State &state)
{
    startUntilFirstHomeFrame(state, StartKind::firstOpenWithoutKeptTotals);
}
BENCHMARK(BM_StartupFirstOpenFillingKeptTotals)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The accounts' day sums filled after the first screen, as an open that
// finds them unfilled hands them on (a time zone change, or the kept figures
// of another build): the longest of the steps, each of which holds the
// window's thread, over the whole fill's steps.
static void BM_StartupDaysFillLongestStep(benchmark::State &state)
{
    prepareReturningUser();
    double longestMs = 0;
    double fillMs = 0;
    int steps = 0;
    // Every step of every run: on a loaded machine the longest is often one
    // the scheduler held up, so the median step shows the usual hold.
    std::vector<double> stepMs;
    for (auto _ : state) {
        state.PauseTiming();
        {
            SqlConnection connection(DB::instance().dbPath());
            connection.execute(QStringLiteral("DELETE FROM bill_account_day_sum_filled"));
            connection.execute(QStringLiteral("DROP TABLE IF EXISTS bill_account_day_sum_pending"));
        }
        AppDatabase &database = DB::instance().ensureInitialized();
        state.ResumeTiming();
        double longest = 0;
        double total = 0;
        steps = 0;
        bool more = true;
        while (more) {
            const bool fill = database.deferredIndexes().value(0) == QLatin1String(BillAccountSums::kDaysFillStep);
            QElapsedTimer step;
            step.start();
            more = database.makeNextDeferredIndex();
            const double ms = double(step.nsecsElapsed()) / 1e6;
            if (fill) {
                stepMs.push_back(ms);
                longest = std::max(longest, ms);
                total += ms;
                ++steps;
            }
        }
        state.SetIterationTime(longest / 1000.0);
        longestMs = std::max(longestMs, longest);
        fillMs = total;
        state.PauseTiming();
        DB::instance().close();
        state.ResumeTiming();
    }
    state.counters["longest_step_ms"] = longestMs;
    state.counters["fill_ms"] = fillMs;
    state.counters["steps"] = steps;
    if (!stepMs.empty()) {
        std::nth_element(stepMs.begin(), stepMs.begin() + qsizetype(stepMs.size() / 2), stepMs.end());
        state.counters["median_step_ms"] = stepMs[stepMs.size() / 2];
    }
}
BENCHMARK(BM_StartupDaysFillLongestStep)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

PIMO_BENCHMARK_MAIN();
