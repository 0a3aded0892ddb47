// The item writes that touch many rows, over 5,000 items: a storage location
// renamed under 2,000 of them and two purchase channels swapped over 3,000,
// each against one plain UPDATE that SQLite runs on the same rows (printed as
// a ratio); and the item list's rows of the all-items group under each of
// the sixteen sorts (median and worst).
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "core/controllers/page_controller_registry.h"
#include "core/db/app_database.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "features/functions/item/asset_value_store.h"
#include "features/functions/item/item_manager_controller.h"

#include <QCoreApplication>
#include <QDateTime>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace {

constexpr int kItems = 5000;
constexpr int kUnderRenamedPlace = 2000;
constexpr int kSwappedChannels = 3000;

const QString kPlace = QStringLiteral("家/储物间");
const QString kRenamedPlace = QStringLiteral("家/杂物间");

// 5,000 items of every kind: 2,000 stored below the place that is renamed,
// 1,500 bought in each of the two channels that are swapped.
void seedItems()
{
    // Several benchmarks of one process call this; the flag keeps a later call from inserting the
    // 5,000 rows again, which would break the exact counts checked below.
    static bool seeded = false;
    if (seeded)
        return;
    seeded = true;
    seedBenchHome();
    DB::instance().sql().transaction([] {
        const AssetBeanDao &dao = dbInstance().dao<AssetBeanDao>();
        const QDateTime start(QDate(2024, 1, 1), QTime(9, 0));
        const QList<qint64> &kinds = ItemManagerController::itemTypes();
        for (int i = 0; i < kItems; ++i) {
            AssetBean item;
            item.type = kinds.at(i % kinds.size());
            // 7919 and 5,000 share no factor, so each item gets its own five-digit number in a
            // shuffled order: i = 1 gives 02919, i = 2 gives 00838. A sort by name thus finds its
            // rows out of order.
            item.name = QStringLiteral("物品%1").arg((i * 7919) % kItems, 5, 10, QLatin1Char('0'));
            item.quantity = 1 + i % 5;
            item.consumed = -double(i % 3);
            item.totalCost = 10 + (i * 37) % 900;
            item.sort = i;
            item.date = start.addDays(i % 700);
            item.updateTime = start.addDays(400 + (i * 13) % 700);
            item.location = i < kUnderRenamedPlace ? QStringLiteral("%1/柜子%2").arg(kPlace).arg(i % 20)
                                                   : QStringLiteral("厨房/抽屉%1").arg(i % 30);
            if (i < kSwappedChannels)
                item.channel = i % 2 == 0 ? QStringLiteral("超市") : QStringLiteral("网购");
            if (item.type == 4)
                item.extraInfo()->setAssetType(QStringLiteral("自定义%1").arg(i % 3));
            item.extraInfo()->setCountAvg(double((i * 11) % 50));
            item.flushExtra();
            dao.insertFn(item);
        }
    });
}

// Opens a second connection to the database file, past the program's own SQL layer. The caller
// closes the handle; null means the benchmark is already marked as skipped.
sqlite3 *openStraight(benchmark::State &state)
{
    const QByteArray path = DB::instance().sql().path().toLocal8Bit();
    sqlite3 *handle = nullptr;
    // Without the create flag a missing file is an error, not a new empty database. SQLite hands
    // out a handle even when opening fails, which is why the message is read from it before it is
    // closed.
    if (sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(handle));
        sqlite3_close(handle);
        return nullptr;
    }
    // Waits up to five seconds for a lock held by the program's own connection instead of failing
    // at once.
    sqlite3_busy_timeout(handle, 5000);
    return handle;
}

// One statement straight through SQLite with its text parameters bound.
double straightUpdate(sqlite3 *handle, const char *sql, const QList<QByteArray> &texts)
{
    const auto start = std::chrono::steady_clock::now();
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr);
    // SQLite numbers parameters from 1, so texts[0] fills ?1. Lengths are in bytes of UTF-8, not
    // characters.
    for (int i = 0; i < texts.size(); ++i)
        sqlite3_bind_text(statement, i + 1, texts.at(i).constData(), int(texts.at(i).size()), SQLITE_TRANSIENT);
    // An UPDATE returns no rows, so a single step runs it to the end, its commit included; that
    // falls inside the measured time.
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    return millisecondsSince(start);
}

// Our median and worst, SQLite's median and the ratio of the two medians.
void reportAgainstSqlite(benchmark::State &state, const std::vector<double> &ours, std::vector<double> straight)
{
    // Has to come first: the ratio below reads the median_ms counter this call sets.
    reportMedianAndWorst(state, ours);
    if (straight.empty())
        return;
    std::sort(straight.begin(), straight.end());
    const double median = straight[straight.size() / 2];
    state.counters["sqlite_median_ms"] = median;
    // Above 1 means our write is slower: 30 ms against 10 ms gives 3. The floor keeps a zero
    // median from dividing.
    state.counters["ratio"] = state.counters["median_ms"] / std::max(1e-6, median);
}

// `condition` goes into the statement as text and must come from the code; `value` is bound as ?1.
// COUNT(*) yields one row even when nothing matches, so first() has a row to read.
qint64 rowsWhere(const QString &condition, const QString &value)
{
    return DB::instance()
        .sql()
        .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM assets WHERE %1").arg(condition), {value})
        .first()
        .integer(QStringLiteral("n"));
}

// One round: our write, checked, then the same rows put back by one plain
// UPDATE that SQLite runs alone, checked too.
struct RenameRound
{
    std::function<void()> ours;
    std::function<bool()> oursDone;
    // Must undo `ours` exactly, since the next round starts from the rows this leaves.
    const char *straightSql;
    QList<QByteArray> texts;
    std::function<bool()> straightDone;
};

void runAgainstSqlite(benchmark::State &state, const RenameRound &round)
{
    seedItems();
    sqlite3 *handle = openStraight(state);
    if (!handle)
        return;
    std::vector<double> ours;
    std::vector<double> straight;
    // The two writes take turns on the same rows. Only the steady-clock spans go into the
    // counters; the library's own time for a round also covers the checks.
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        round.ours();
        ours.push_back(millisecondsSince(start));
        if (!round.oursDone()) {
            state.SkipWithError("our write missed rows");
            break;
        }
        straight.push_back(straightUpdate(handle, round.straightSql, round.texts));
        if (!round.straightDone()) {
            state.SkipWithError("the plain update missed rows");
            break;
        }
    }
    sqlite3_close(handle);
    reportAgainstSqlite(state, ours, straight);
}

void BM_ItemLocationRename(benchmark::State &state)
{
    const auto under = [](const QString &place) {
        return rowsWhere(QStringLiteral("location LIKE ?1 || '/%'"), place) == kUnderRenamedPlace;
    };
    // The plain UPDATE keeps what follows the place: length counts the five characters of 家/杂物间,
    // so substr from the sixth cuts 家/杂物间/柜子7 down to /柜子7, and 家/储物间 goes in front.
    runAgainstSqlite(
        state,
        {[] {
             AssetValueStore::applyLocationRenames({{kPlace, kRenamedPlace}});
         },
         [&] { return under(kRenamedPlace); },
         "UPDATE assets SET location = ?1 || substr(location, length(?2) + 1) WHERE location LIKE ?2 || '/%'",
         {kPlace.toUtf8(), kRenamedPlace.toUtf8()},
         [&] { return under(kPlace); }});
}
BENCHMARK(BM_ItemLocationRename)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ItemChannelSwap(benchmark::State &state)
{
    const QString market = QStringLiteral("超市");
    const QString online = QStringLiteral("网购");
    // Needed here although runAgainstSqlite seeds as well: the count below is taken before that
    // call.
    seedItems();
    const qint64 inMarket = rowsWhere(QStringLiteral("channel = ?1"), market);
    const auto holding
        = [&](const QString &channel) { return rowsWhere(QStringLiteral("channel = ?1"), channel) == inMarket; };
    // The plain UPDATE swaps them back over the same 3,000 rows.
    runAgainstSqlite(
        state,
        {[&] {
             // Both pairs go in one call. As two separate renames the first would merge the
             // channels and the second would move all 3,000 rows to one name. In the plain UPDATE
             // the WHERE lets in only the two channels, so ELSE stands for ?2.
             AssetValueStore::applyColumnRenames(OptionRenameColumn::channel, {{market, online}, {online, market}});
         },
         [&] { return holding(online); },
         "UPDATE assets SET channel = CASE channel WHEN ?1 THEN ?2 ELSE ?1 END WHERE channel IN (?1, ?2)",
         {market.toUtf8(), online.toUtf8()},
         [&] { return holding(market); }});
}
BENCHMARK(BM_ItemChannelSwap)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ItemAssetsOfGroup(benchmark::State &state)
{
    seedItems();
    const auto sort = ItemManagerController::SortType(state.range(0));
    state.SetLabel(ItemManagerController::sortTypeName(sort).toStdString());
    ItemManagerController &controller
        = PageControllerRegistry::instance().put(std::make_unique<ItemManagerController>());
    if (!processEventsUntil([&] { return controller.assets.get().size() == kItems; })) {
        state.SkipWithError("the items were not read");
        return;
    }
    controller.sortType.set(sort);
    const ItemGroup all = controller.groups.get().first();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QList<AssetBean> rows = controller.assetsOfGroup(all, {});
        times.push_back(millisecondsSince(start));
        // Checked after the clock has stopped; it also shows that the first group holds every
        // item.
        if (rows.size() != kItems) {
            state.SkipWithError("rows went missing");
            break;
        }
    }
    reportMedianAndWorst(state, times);
    PageControllerRegistry::instance().remove<ItemManagerController>();
}
// Both ends of the range count: 0 to 15 gives sixteen runs, each number cast to a SortType.
BENCHMARK(BM_ItemAssetsOfGroup)->DenseRange(0, 15)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

PIMO_BENCHMARK_MAIN();
