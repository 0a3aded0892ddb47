// The item detail page over the 100,000-bill database, for an item with 2,000
// stock logs (1,000 of them linked to bills) and 2,000 uses: the page built
// and painted until its log list shows, and one stock log saved until the
// page's figures and list show it (median and worst); the recomputation of
// the item's totals alone as the base of the ratio.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "core/controllers/page_controller_registry.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/daos/asset_log_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "features/functions/item/asset_log_sheet.h"
#include "features/functions/item/item_detail_controller.h"
#include "features/functions/item/item_detail_page.h"

#include <QApplication>
#include <QDateTime>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kStockLogs = 2000;
constexpr int kLinkedLogs = 1000;
constexpr int kUses = 2000;
// The rows the page builds before it shows; the rest follow as it scrolls.
constexpr qsizetype kFirstRows = 40;

AssetBean seededItem()
{
    static std::optional<AssetBean> item;
    if (item)
        return *item;
    seedBenchHome();
    SqlConnection &sql = DB::instance().sql();
    QList<qint64> rids;
    for (const SqlRow &row :
         sql.rawQuery(QStringLiteral("SELECT rid FROM bill_record ORDER BY rid LIMIT %1").arg(kLinkedLogs)))
        rids << row.integer(QStringLiteral("rid"));
    AssetBean made;
    made.type = 7;
    made.name = QStringLiteral("咖啡豆");
    made.quantity = 5000;
    made.totalCost = 800;
    made.date = QDateTime(QDate(2024, 1, 1), QTime(9, 0));
    sql.transaction([&] {
        made.aid = dbInstance().dao<AssetBeanDao>().insertFn(made);
        const AssetLogDao &logs = dbInstance().dao<AssetLogDao>();
        for (int i = 0; i < kStockLogs; ++i) {
            AssetLog log;
            log.aid = *made.aid;
            log.type = 1;
            log.reason = i % 2 ? QStringLiteral("买入") : QStringLiteral("食用");
            log.quantity = i % 2 ? 2.0 : -1.0;
            log.amount = i % 2 ? std::optional<double>(30.0) : std::nullopt;
            log.cost = i % 2 == 1;
            log.date = made.date->addSecs(3600LL * i);
            if (i < rids.size())
                log.rid = rids.at(i);
            logs.insertFn(log);
        }
        for (int i = 0; i < kUses; ++i) {
            AssetLog use;
            use.aid = *made.aid;
            use.type = 2;
            use.quantity = 1.0;
            use.date = made.date->addSecs(1800LL * i);
            logs.insertFn(use);
        }
        ItemDetailController::updateAsset(made);
    });
    item = *dbInstance().dao<AssetBeanDao>().assetOf(*made.aid);
    // Every seeded row announced its table: those notices are delivered now,
    // before any page listens, so that the figures are the page's own.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
    return *item;
}

void BM_ItemDetailFirstPaint(benchmark::State &state)
{
    const AssetBean item = seededItem();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto page = std::make_unique<ItemDetailPage>(item, true, std::function<void()> {});
        page->resize(420, 900);
        page->QWidget::show();
        // The first screen of rows; the rest are built as the list scrolls.
        if (!processEventsUntil([&] { return page->tabRows().size() >= kFirstRows; })) {
            state.SkipWithError("the log list did not show");
            break;
        }
        (void)page->grab();
        times.push_back(millisecondsSince(start));
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ItemDetailFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

QCoro::Task<> saveLog(AssetLogController *editor, std::shared_ptr<bool> done)
{
    *done = co_await editor->onSave();
}

void BM_ItemDetailLogSaved(benchmark::State &state)
{
    const AssetBean item = seededItem();
    auto page = std::make_unique<ItemDetailPage>(item, true, std::function<void()> {});
    page->resize(420, 900);
    page->QWidget::show();
    if (!processEventsUntil([&] { return page->tabRows().size() >= kFirstRows; })) {
        state.SkipWithError("the log list did not show");
        return;
    }
    std::vector<double> times;
    int saved = 0;
    for (auto _ : state) {
        const QStringList before = page->tabRows();
        const auto start = std::chrono::steady_clock::now();
        AssetLog log;
        log.aid = *item.aid;
        log.type = 1;
        log.reason = QStringLiteral("食用");
        log.quantity = -1.0;
        AssetLogController &editor = PageControllerRegistry::instance().put(
            std::make_unique<AssetLogController>(page->controller()->item.get(), log));
        auto done = std::make_shared<bool>(false);
        QCoro::Task<> saving = saveLog(&editor, done);
        Q_UNUSED(saving);
        // The new log is the newest: the rows shown change once it is in.
        if (!processEventsUntil([&] { return *done && page->tabRows() != before; })) {
            state.SkipWithError("the saved log did not show");
            break;
        }
        times.push_back(millisecondsSince(start));
        ++saved;
    }
    PageControllerRegistry::instance().remove<AssetLogController>();
    state.counters["saved"] = saved;
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ItemDetailLogSaved)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ItemUpdateAssetAlone(benchmark::State &state)
{
    AssetBean item = seededItem();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ItemDetailController::updateAsset(item);
        times.push_back(millisecondsSince(start));
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ItemUpdateAssetAlone)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

PIMO_BENCHMARK_MAIN();
