// Applying a theme's bill types and reading the local theme list: 300 theme
// types (60 parents of 4 children) onto 1,000 local types, against a plain
// transaction that writes the same rows; and the list of 10 themes (300
// types and 30 cards each) read from its stored value, against unzipping the
// text and parsing its JSON alone. Each reports its median; the ratios go in
// bench/README.md.
#include "support/bench_main.h"
#include "support/db_bench_data.h"

#include "common/gzip_text.h"
#include "core/beans/home/registry/home_registry_init.h"
#include "core/beans/theme_share_bean.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_type_manager.h"
#include "features/functions/theme_share/theme_share_apply_controller.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

namespace {

constexpr int kThemeParents = 60;
constexpr int kThemeChildren = 4;
constexpr int kLocalTypes = 1000;

// Parent 0 is "类0" with id "p0", and its children "子0-0" to "子0-3" carry "p0" as their parent id.
// The parents use the even numbers up to "类118", names that seedLocalTypes writes too, while no
// child name exists there. The theme therefore brings both known and new names.
ThemeShareBean benchTheme()
{
    ThemeShareBean theme;
    QList<ThemeShareBillType> types;
    for (int parent = 0; parent < kThemeParents; ++parent) {
        const QString id = QStringLiteral("p%1").arg(parent);
        // Every other parent meets a local type of its name.
        types.append({QStringLiteral("类%1").arg(parent * 2), false, QStringLiteral("ic_theme"), id, QString(), 2});
        for (int child = 0; child < kThemeChildren; ++child)
            types.append({QStringLiteral("子%1-%2").arg(parent).arg(child), true, std::nullopt,
                          QStringLiteral("c%1-%2").arg(parent).arg(child), id, 2});
    }
    theme.billTypes = types;
    theme.layout = HomeCardBean::defCards();
    // Pads the default cards to 30 with copies of the first one; a longer default list would stay
    // as it is.
    while (theme.layout->size() < 30)
        theme.layout->append(HomeCardBean::defCards().first());
    theme.settings = nlohmann::ordered_json {{"app.floatAdd", false}};
    theme.createdAt = QDateTime::currentDateTime();
    return theme;
}

// Puts bill_type back to its starting state: tids 2000 to 2999, named "类0" to "类999". The DELETE
// matters from the second pass on, when the table still holds the rows that the pass before it
// wrote.
void seedLocalTypes()
{
    SqlConnection &sql = DB::instance().sql();
    sql.execute(QStringLiteral("DELETE FROM bill_type"));
    sql.transaction([&] {
        for (int index = 0; index < kLocalTypes; ++index)
            sql.execute(QStringLiteral("INSERT INTO bill_type (tid, name, income, icon) VALUES (?, ?, 2, 'ic_local')"),
                        {qint64(2000 + index), QStringLiteral("类%1").arg(index)});
    });
    // The rows were written by SQL, past the manager, so it has to load them again.
    BillTypeManager::instance().reload();
}

void BM_ApplyThemeTypes(benchmark::State &state)
{
    openFreshBenchDatabase();
    HomeRegistryInit::initialize();
    const ThemeShareBean theme = benchTheme();
    for (auto _ : state) {
        // Resetting the table and building the controller stay off the clock. Both are done anew
        // for each pass, because applying the theme changes the rows it starts from.
        state.PauseTiming();
        seedLocalTypes();
        ThemeShareApplyController controller(1, theme);
        state.ResumeTiming();
        // waitFor runs the event loop until the task finishes, so the whole apply is timed and not
        // just its start.
        const bool done = QCoro::waitFor(controller.applyTypes(false));
        benchmark::DoNotOptimize(done);
    }
}
BENCHMARK(BM_ApplyThemeTypes)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same rows in one plain transaction: 30 updates, 270 inserts.
void BM_PlainTypeTransaction(benchmark::State &state)
{
    openFreshBenchDatabase();
    for (auto _ : state) {
        state.PauseTiming();
        seedLocalTypes();
        state.ResumeTiming();
        SqlConnection &sql = DB::instance().sql();
        sql.transaction([&] {
            // New tids start above the local range of 2000 to 2999, so no insert meets an existing
            // tid.
            qint64 next = 3000;
            for (int parent = 0; parent < kThemeParents; ++parent) {
                qint64 parentTid = 0;
                // Local type number n has tid 2000 + n, so parent 59 updates tid 2118, "类118".
                // With 60 parents and 1,000 local types the condition holds for every parent,
                // which makes 60 updates and 240 child inserts.
                if (parent * 2 < kLocalTypes) {
                    parentTid = 2000 + parent * 2;
                    sql.execute(QStringLiteral("UPDATE bill_type SET name = ?, icon = ?, extend1 = NULL WHERE tid = ?"),
                                {QStringLiteral("类%1").arg(parent * 2), QStringLiteral("ic_theme"), parentTid});
                } else {
                    parentTid = next++;
                    sql.execute(QStringLiteral("INSERT INTO bill_type (tid, name, income, icon) VALUES (?, ?, 2, ?)"),
                                {parentTid, QStringLiteral("类%1").arg(parent * 2), QStringLiteral("ic_theme")});
                }
                // Parent 0's children take tids 3000 to 3003 and parent 1's 3004 to 3007;
                // fatherTid ties them to the parent row written just before.
                for (int child = 0; child < kThemeChildren; ++child)
                    sql.execute(QStringLiteral("INSERT INTO bill_type (tid, name, income, extend1, fatherTid) "
                                               "VALUES (?, ?, 2, '1', ?)"),
                                {next++, QStringLiteral("子%1-%2").arg(parent).arg(child), parentTid});
            }
        });
    }
}
BENCHMARK(BM_PlainTypeTransaction)->Unit(benchmark::kMillisecond)->Iterations(20);

// Both list benchmarks build their input here before their loops start, so the packing is not
// timed.
QString benchThemeList()
{
    QList<ThemeShareBean> themes;
    for (int index = 0; index < 10; ++index) {
        ThemeShareBean theme = benchTheme();
        theme.id = index;
        themes.append(theme);
    }
    return ThemeShareBean::themesToZipString(themes);
}

void BM_ThemesFromZipString(benchmark::State &state)
{
    HomeRegistryInit::initialize();
    const QString packed = benchThemeList();
    for (auto _ : state)
        benchmark::DoNotOptimize(ThemeShareBean::themesFromZipString(packed));
}
BENCHMARK(BM_ThemesFromZipString)->Unit(benchmark::kMillisecond);

// The base for the benchmark above: it stops at the JSON tree and builds no ThemeShareBean from
// it.
void BM_UnzipAndParseOnly(benchmark::State &state)
{
    const QString packed = benchThemeList();
    for (auto _ : state) {
        // The bytes are kept in a variable because parse reads them through raw pointers, which
        // must stay valid until it returns.
        const QByteArray text = unzipString(packed).toUtf8();
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text.constData(), text.constData() + text.size()));
    }
}
BENCHMARK(BM_UnzipAndParseOnly)->Unit(benchmark::kMillisecond);

} // namespace

PIMO_BENCHMARK_MAIN();
