// The theme market's grid: 200 themes whose pictures lie in the picture
// cache (150 covers of three shapes, 50 bill-type sets of 12 types) laid out
// and first painted in a 1,000-wide list (with every cover, and with the
// first screen's covers only, the rest still decoding off the window's
// thread); and one like reaching five open
// lists of the same 200 themes (the event every list hears, each list
// updating its card in place, and the five lists painted). Each reports its
// median and worst; the figures go in bench/README.md.
//
// The icon search grid and the create page's captures are measured by
// bench_theme_icon_search.cpp and bench_theme_create.cpp, programs of their
// own beside this one.
#include "support/bench_events.h"
#include "support/bench_main.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/digests.h"
#include "features/functions/theme_share/theme_share_card.h"
#include "features/functions/theme_share/theme_share_controller.h"
#include "features/functions/theme_share/theme_share_grid_view.h"
#include "features/functions/theme_share/theme_share_list_view.h"
#include "widgets/image_loader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QSet>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kThemes = 200;
constexpr int kTypeSets = 50;
constexpr int kLists = 5;
const QSize kListSize(1000, 800);

// A cover in the cache under its address, as a download would leave it.
QString cachedCover(int index)
{
    const QString address = QStringLiteral("https://cos.example.com/themes/%1.jpg").arg(index);
    const QSize shapes[] = {{270, 480}, {300, 300}, {320, 420}};
    QImage cover(shapes[index % 3], QImage::Format_RGB32);
    QPainter painter(&cover);
    painter.fillRect(cover.rect(), QColor::fromHsv(index * 37 % 360, 120, 230));
    painter.fillRect(QRect(20, 20, cover.width() - 40, cover.height() / 3), QColor::fromHsv(index * 53 % 360, 90, 250));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    cover.save(&buffer, "JPEG", 85);
    QDir().mkpath(ImageLoader::cacheFolder());
    QFile file(QDir(ImageLoader::cacheFolder()).filePath(generateMD5(address)));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return address;
}

QList<ThemeShareBean> benchThemes()
{
    QList<ThemeShareBean> themes;
    for (int index = 0; index < kThemes; ++index) {
        ThemeShareBean theme;
        theme.id = index + 1;
        theme.user = ThemeShareUser {QStringLiteral("作者%1").arg(index), QString(), index + 100};
        theme.likeCount = index % 17;
        theme.createdAt = QDateTime::currentDateTime();
        if (index % 4 == 3 && index / 4 < kTypeSets) {
            QList<ThemeShareBillType> types;
            for (int type = 0; type < 12; ++type)
                types.append({QStringLiteral("类别%1").arg(type), true, std::nullopt, QString::number(type), {}, 2});
            theme.billTypes = types;
            theme.onlyBillTypes = true;
            theme.hasBillTypes = true;
        } else {
            theme.previewImages = QList<QString> {cachedCover(index)};
        }
        themes.append(theme);
    }
    return themes;
}

// The covers the loader announced since the benchmark last cleared it. The
// picture cache holds fewer than the 150 covers at once, so asking each cover
// whether it is still held could wait for ever; a cover announced once was
// decoded and shown.
QSet<QString> &announcedCovers()
{
    static QSet<QString> announced = [] {
        QObject::connect(&ImageLoader::instance(), &ImageLoader::imageReady,
                         [](const QString &key) { announcedCovers().insert(key); });
        return QSet<QString>();
    }();
    return announced;
}

// Every cover decoded (or those of the cards in view only) and the grid laid
// out: what the first paint of a fresh page shows. Asks where each cover
// stands without decoding it here.
bool coversShown(ThemeShareListView &view, bool inViewOnly = false)
{
    const QSet<QString> &announced = announcedCovers();
    const QWidget *viewport = view.scrollArea()->viewport();
    const ThemeShareGridView *grid = view.grid();
    for (int row = 0; row < grid->count(); ++row) {
        const QRect cell = grid->cellRect(row).toAlignedRect();
        if (inViewOnly && !QRect(grid->mapTo(viewport, cell.topLeft()), cell.size()).intersects(viewport->rect()))
            continue;
        const QString address = ThemeShareCard::pictureAddress(grid->themes().at(row));
        if (address.isEmpty())
            continue;
        const ImageSource source = AppNetworkImageProvider::source(address, ThemeShareCard::kPictureRetries);
        if (!announced.contains(ImageLoader::keyOf(source))
            && ImageLoader::instance().state(source) != ImageLoadState::loaded)
            return false;
    }
    return true;
}

// From a new list until it is painted with its covers: every cover, or only
// those of the cards on the first screen (the others still decoding on the
// loader's threads).
void themeGridFirstPaint(benchmark::State &state, bool inViewOnly)
{
    const QList<ThemeShareBean> themes = benchThemes();
    std::vector<double> times;
    for (auto _ : state) {
        ImageLoader::instance().clear();
        announcedCovers().clear();
        ThemeShareController controller(ThemeShareSourceType::market, 0);
        controller.hasMore = false;
        controller.themes.replace(themes);
        const auto start = std::chrono::steady_clock::now();
        ShownPage<ThemeShareListView> shown(std::make_unique<ThemeShareListView>(&controller), kListSize, false);
        processEventsUntil([&] { return coversShown(*shown.page, inViewOnly); });
        QApplication::processEvents();
        shown.render();
        times.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(shown.frame.constBits());
        // The covers still on their way are not left to the next run.
        ImageLoader::instance().waitForDecodes();
        QApplication::processEvents();
    }
    reportMedianAndWorst(state, times);
}

void BM_ThemeGridFirstPaint(benchmark::State &state)
{
    themeGridFirstPaint(state, false);
}
BENCHMARK(BM_ThemeGridFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_ThemeGridFirstScreen(benchmark::State &state)
{
    themeGridFirstPaint(state, true);
}
BENCHMARK(BM_ThemeGridFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(15);

// Five market lists of the same themes, each with its own controller.
struct FiveLists
{
    std::vector<std::unique_ptr<ThemeShareController>> controllers;
    std::vector<std::unique_ptr<ShownPage<ThemeShareListView>>> lists;

    FiveLists(const QList<ThemeShareBean> &themes, bool onScreen)
    {
        for (int list = 0; list < kLists; ++list) {
            controllers.push_back(std::make_unique<ThemeShareController>(ThemeShareSourceType::market, list));
            controllers.back()->hasMore = false;
            controllers.back()->themes.replace(themes);
            lists.push_back(std::make_unique<ShownPage<ThemeShareListView>>(
                std::make_unique<ThemeShareListView>(controllers.back().get()), kListSize, onScreen));
        }
    }
};

void BM_LikeReachesFiveLists(benchmark::State &state)
{
    const QList<ThemeShareBean> themes = benchThemes();
    FiveLists five(themes, false);
    auto &lists = five.lists;
    for (auto &list : lists)
        processEventsUntil([&] { return coversShown(*list->page); });
    std::vector<double> times;
    const qint64 liked = themes.at(kThemes / 2).id;
    bool isLiked = false;
    for (auto _ : state) {
        isLiked = !isLiked;
        const auto start = std::chrono::steady_clock::now();
        AppEventBus::instance().post(EventThemeShareLike {liked, isLiked ? 1 : 0, isLiked});
        processEventsUntil([&] {
            for (auto &list : lists) {
                if (list->page->grid()->heartOf(kThemes / 2).liked != isLiked)
                    return false;
            }
            return true;
        });
        for (auto &list : lists)
            list->render();
        times.push_back(millisecondsSince(start));
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_LikeReachesFiveLists)->Unit(benchmark::kMillisecond)->Iterations(30);

// The same like as the user sees it: the five lists are windows, and a run
// ends with the paint pass each window makes of what changed, not with a
// render of every card. Reports the area each list repainted.
void BM_LikeRepaintsFiveWindows(benchmark::State &state)
{
    const QList<ThemeShareBean> themes = benchThemes();
    FiveLists five(themes, true);
    auto &lists = five.lists;
    std::vector<std::unique_ptr<PaintsBelow>> paints;
    for (auto &list : lists)
        paints.push_back(std::make_unique<PaintsBelow>(list->page.get()));
    for (std::size_t list = 0; list < lists.size(); ++list) {
        if (!processEventsUntil([&] { return coversShown(*lists[list]->page) && paints[list]->count() > 0; })) {
            state.SkipWithError("a list never painted its covers");
            return;
        }
    }
    // The card in the middle of the themes, scrolled into the windows.
    const int middle = kThemes / 2;
    for (auto &list : lists) {
        ThemeShareGridView *grid = list->page->grid();
        const QRect cell = grid->cellRect(middle).toAlignedRect();
        const QPoint centre = grid->mapTo(list->page->scrollArea()->widget(), cell.center());
        list->page->scrollArea()->ensureVisible(centre.x(), centre.y(), cell.width() / 2, cell.height() / 2);
    }
    std::vector<double> times;
    qint64 painted = 0;
    const qint64 liked = themes.at(middle).id;
    bool isLiked = false;
    for (auto _ : state) {
        state.PauseTiming();
        QApplication::processEvents();
        for (auto &counted : paints)
            counted->reset();
        state.ResumeTiming();
        isLiked = !isLiked;
        const auto start = std::chrono::steady_clock::now();
        AppEventBus::instance().post(EventThemeShareLike {liked, isLiked ? 1 : 0, isLiked});
        const bool shown = processEventsUntil([&] {
            for (std::size_t list = 0; list < lists.size(); ++list) {
                if (lists[list]->page->grid()->heartOf(middle).liked != isLiked || paints[list]->count() == 0)
                    return false;
            }
            return true;
        });
        if (!shown) {
            state.SkipWithError("a window never repainted the like");
            break;
        }
        times.push_back(millisecondsSince(start));
        for (auto &counted : paints)
            painted += counted->area();
    }
    if (!times.empty())
        state.counters["painted_px_per_list"] = double(painted) / double(times.size() * lists.size());
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_LikeRepaintsFiveWindows)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

PIMO_BENCHMARK_MAIN()
