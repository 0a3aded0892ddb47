// The upgrade of a version-24 file holding 100,000 bills to the current
// version, next to a plain copy of the same file with VACUUM INTO.
#include "support/bench_main.h"
#include "support/migration_fixture.h"

#include "core/db/app_database.h"
#include "core/db/migrations.h"
#include "core/db/sql_connection.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

namespace {

constexpr int kBills = 100000;

QString fixturePath()
{
    return QDir::temp().filePath(QStringLiteral("bench_migration_v24.db"));
}

// Written once per run; every iteration works on a fresh copy of it.
const QString &fixture()
{
    static const QString path = [] {
        removeDatabaseFile(fixturePath());
        SqlConnection db(fixturePath());
        MigrationFixture::createSchema(db, 24);
        MigrationFixture::fillVersion24Bills(db, kBills);
        return fixturePath();
    }();
    return path;
}

void BM_MigrateVersion24To51(benchmark::State &state)
{
    const QString copy = fixture() + QStringLiteral(".work");
    for (auto _ : state) {
        state.PauseTiming();
        removeDatabaseFile(copy);
        QFile::copy(fixture(), copy);
        state.ResumeTiming();
        std::unique_ptr<AppDatabase> opened = AppDatabase::open(copy, appMigrations(), nullptr);
        opened->close();
    }
    removeDatabaseFile(copy);
    state.counters["bills"] = kBills;
}
BENCHMARK(BM_MigrateVersion24To51)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_VacuumIntoCopy(benchmark::State &state)
{
    const QString copy = fixture() + QStringLiteral(".vacuum");
    for (auto _ : state) {
        state.PauseTiming();
        removeDatabaseFile(copy);
        SqlConnection db(fixture());
        state.ResumeTiming();
        db.execute(QStringLiteral("VACUUM INTO ?"), {copy});
    }
    removeDatabaseFile(copy);
    state.counters["bills"] = kBills;
}
BENCHMARK(BM_VacuumIntoCopy)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

PIMO_BENCHMARK_MAIN();
