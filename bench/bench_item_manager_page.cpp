// The item manager page over the generated 100,000-bill database with 5,000
// items, each with a photo of its own (a generated 640 × 480 JPEG in the
// picture store) and 20 logs: a new page until the first screen's cards and
// their thumbnails are painted; one quick use until the card, the header and
// the count show it (median and worst). Bases: the same rows read by one
// plain SQLite statement plus a scaled decode of the first screen's pictures,
// and `quickUseAddOne` alone.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "common/file_util.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "features/functions/item/item_card.h"
#include "features/functions/item/item_detail_controller.h"
#include "features/functions/item/item_manager_controller.h"
#include "features/functions/item/item_manager_page.h"
#include "features/functions/item/items_viewer.h"
#include "platform/key_value_store.h"
#include "widgets/image_loader.h"
#include "widgets/paged_view.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <vector>

namespace {

constexpr int kBenchItems = 5000;
constexpr int kLogsPerItem = 20;
QList<AssetBean> benchItems;

void drainItemEvents()
{
    while (QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents)) { }
}

// A photo of its own for every item: a gradient with the item's number.
QString seedPhoto(int index, const QString &folder)
{
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(QColor::fromHsv(index * 37 % 360, 120, 220));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    QFont font;
    font.setPixelSize(120);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QString::number(index));
    painter.end();
    const QString path = QDir(folder).filePath(QStringLiteral("item_%1.jpg").arg(index));
    picture.save(path, "JPEG", 85);
    return FileUtil::moveFileToDocumentDir(path);
}

void itemsSeeded()
{
    static const bool seeded = [] {
        seedBenchHome();
        QTemporaryDir folder;
        QStringList photos;
        for (int i = 0; i < kBenchItems; ++i)
            photos.append(seedPhoto(i, folder.path()));
        DB::instance().sql().transaction([&] {
            const QList<qint64> &kinds = ItemManagerController::itemTypes();
            const QDateTime start(QDate(2024, 1, 1), QTime(9, 0));
            for (int i = 0; i < kBenchItems; ++i) {
                AssetBean item;
                item.type = kinds.at(i % kinds.size());
                item.name = QStringLiteral("物品%1").arg(i);
                item.quantity = 50;
                item.totalCost = 10 + i % 900;
                item.sort = i;
                item.date = start.addDays(i % 600);
                item.photos = photos.at(i);
                item.extra = QStringLiteral(R"({"quick_use_mode":1,"quick_use_step":1,"avg_mode":%1})").arg(1 + i % 2);
                item.aid = dbInstance().dao<AssetBeanDao>().insertFn(item);
                for (int log = 0; log < kLogsPerItem; ++log)
                    DB::instance().sql().execute(
                        QStringLiteral("INSERT INTO asset_log (aid, type, quantity, amount, date) VALUES (?1, ?2, ?3, ?4, ?5)"),
                        {*item.aid, qint64(log % 2 + 1), 1.0, 1.0, start.addDays(log).toMSecsSinceEpoch()});
                benchItems.append(item);
            }
        });
        drainItemEvents();
        // The list layout on the all-items page.
        KeyValueStore::instance().write(QString::fromLatin1(ItemManagerController::kViewTypeKey), 1);
        KeyValueStore::instance().remove(QString::fromLatin1(ItemManagerController::kCurrentGroupKey));
        return true;
    }();
    (void)seeded;
}

ItemCardsView *shownCards(ItemManagerPage *page)
{
    ItemsViewer *viewer = page->viewerAt(page->pages()->currentIndex());
    return viewer ? viewer->cards() : nullptr;
}

// Where a page that never showed stopped, for the benchmark's error.
const char *pageFailure = "";

std::optional<double> pageShownOnce(ItemManagerPage *&page)
{
    ImageLoader::instance().clear();
    ItemCardPainter::clearThumbnails();
    const auto start = std::chrono::steady_clock::now();
    page = new ItemManagerPage();
    page->resize(1280, 860);
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    if (!processEventsUntil([&] { return page->controller().assets.get().size() == kBenchItems; })) {
        pageFailure = "the items never came";
        return std::nullopt;
    }
    if (!processEventsUntil([&] { return shownCards(page) != nullptr; })) {
        pageFailure = "the list was never built";
        return std::nullopt;
    }
    if (!processEventsUntil([&] { return shownCards(page)->height() > 0 && shownCards(page)->isVisible(); })) {
        pageFailure = "the list was never laid out";
        return std::nullopt;
    }
    // Painting the first screen decodes its thumbnails.
    QImage frame(page->size(), QImage::Format_ARGB32_Premultiplied);
    page->render(&frame);
    if (shownCards(page)->paintedCount() == 0) {
        pageFailure = "no card was painted";
        return std::nullopt;
    }
    return millisecondsSince(start);
}

void BM_ItemManagerFirstPaint(benchmark::State &state)
{
    itemsSeeded();
    std::vector<double> times;
    for (auto _ : state) {
        ItemManagerPage *page = nullptr;
        const std::optional<double> elapsed = pageShownOnce(page);
        delete page;
        drainItemEvents();
        if (!elapsed) {
            state.SkipWithError(pageFailure);
            break;
        }
        times.push_back(*elapsed);
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ItemManagerFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(8);

// The same rows by one plain statement, and the first screen's pictures
// decoded at their painted size.
void BM_ItemRowsAndThumbnailsBase(benchmark::State &state)
{
    itemsSeeded();
    ItemManagerPage *page = nullptr;
    const std::optional<double> shown = pageShownOnce(page);
    const int painted = shown && shownCards(page) ? shownCards(page)->paintedCount() : 24;
    delete page;
    drainItemEvents();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QList<SqlRow> rows = DB::instance().sql().rawQuery(
            QStringLiteral("SELECT * FROM assets WHERE type in (4,5,6,7,8,2) ORDER BY sort"));
        benchmark::DoNotOptimize(rows.size());
        for (int i = 0; i < painted && i < benchItems.size(); ++i) {
            const std::optional<QString> path = FileUtil::localImageFile(*benchItems.at(i).photos);
            if (!path)
                continue;
            QImageReader reader(*path);
            reader.setScaledSize(QSize(80, 60));
            benchmark::DoNotOptimize(reader.read().width());
        }
        times.push_back(millisecondsSince(start));
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ItemRowsAndThumbnailsBase)->Unit(benchmark::kMillisecond)->Iterations(8);

// One quick use until the card, the header and the count are painted again.
void BM_ItemQuickUseShown(benchmark::State &state)
{
    itemsSeeded();
    ItemManagerPage *page = nullptr;
    if (!pageShownOnce(page)) {
        delete page;
        state.SkipWithError(pageFailure);
        return;
    }
    QImage frame(page->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    int next = 0;
    for (auto _ : state) {
        // The cards take the rows read after the use, in place or in a new
        // view: either way they no longer hold the list shown before.
        const QList<AssetBean> before = shownCards(page)->items();
        const AssetBean item = before.at(next++ % 4);
        const auto start = std::chrono::steady_clock::now();
        ItemDetailController::quickUseAddOne(item);
        if (!processEventsUntil([&] { return shownCards(page) && !shownCards(page)->items().isSharedWith(before); })) {
            state.SkipWithError("the page never drew the use");
            break;
        }
        page->render(&frame);
        times.push_back(millisecondsSince(start));
    }
    delete page;
    drainItemEvents();
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ItemQuickUseShown)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ItemQuickUseAlone(benchmark::State &state)
{
    itemsSeeded();
    std::vector<double> times;
    int next = 100;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ItemDetailController::quickUseAddOne(benchItems.at(next++));
        times.push_back(millisecondsSince(start));
        drainItemEvents();
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ItemQuickUseAlone)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

PIMO_BENCHMARK_MAIN();
