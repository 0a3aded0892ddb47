// The category market's icon search grid with 1,000 hits, in a window 800
// wide (12 columns): the first paint after the hits arrive (the visible band
// only), and painting the whole grid band by band as a scroll to its end
// shows it. Each reports its median and its worst run.
#include "support/bench_events.h"
#include "support/bench_main.h"

#include "features/functions/theme_share/bill_type_icon_search_bar_delegate.h"

#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

constexpr int kHits = 1000;

// Every seventh hit, from 0, is a word hit without an icon, the rest take one of the four icons by
// index, and every third has a themeId. Hit 5 has the icon "jiaotong" and no themeId; hit 21 is a
// word hit with themeId 21.
QList<ThemeBillTypeIconBean> benchHits()
{
    static const QStringList icons {QStringLiteral("canyin"), QStringLiteral("jiaotong"), QStringLiteral("gouwu"),
                                    QStringLiteral("gongzi")};
    QList<ThemeBillTypeIconBean> hits;
    for (int i = 0; i < kHits; ++i) {
        ThemeBillTypeIconBean hit;
        hit.name = i % 7 == 0 ? QStringLiteral("🍜夜宵%1").arg(i) : QStringLiteral("分类图标%1").arg(i);
        hit.useWord = i % 7 == 0;
        if (!hit.useWord)
            hit.icon = icons.at(i % icons.size());
        if (i % 3 == 0)
            hit.themeId = i;
        hits.append(hit);
    }
    return hits;
}

// window owns the rest: the scroll area is its child, and setWidget hands the grid to the area.
// The raw pointers hold as long as the struct lives.
struct SearchWindow
{
    SearchWindow()
    {
        window.resize(800, 600);
        area = new QScrollArea(&window);
        area->setGeometry(0, 30, 800, 570);
        // Lets the area resize the grid with the viewport, so the grid's width follows the
        // window's.
        area->setWidgetResizable(true);
        grid = new BillTypeIconGrid([](const ThemeBillTypeIconBean &) {});
        area->setWidget(grid);
        window.show();
        QApplication::processEvents();
    }

    QWidget window;
    QScrollArea *area = nullptr;
    BillTypeIconGrid *grid = nullptr;
};

// Clears the image first, since successive bands are drawn into the same one. The target is
// expected to have the viewport's size.
void paintViewport(SearchWindow &shown, QImage &target)
{
    target.fill(Qt::transparent);
    QPainter painter(&target);
    shown.area->viewport()->render(&painter);
}

void BM_IconSearchFirstPaint(benchmark::State &state)
{
    const QList<ThemeBillTypeIconBean> hits = benchHits();
    std::vector<double> times;
    for (auto _ : state) {
        SearchWindow shown;
        QImage target(shown.area->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        const auto start = std::chrono::steady_clock::now();
        shown.grid->setHits(hits);
        QApplication::processEvents();
        paintViewport(shown, target);
        times.push_back(millisecondsSince(start));
        // Another column count would put a different number of cells in the band, and the times
        // could not be compared.
        if (shown.grid->columns() != 12)
            state.SkipWithError("the grid is not 12 columns wide");
    }
    reportMedianAndWorst(state, std::move(times));
}
BENCHMARK(BM_IconSearchFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_IconSearchScrollToEnd(benchmark::State &state)
{
    SearchWindow shown;
    shown.grid->setHits(benchHits());
    // The scroll bar's range depends on the filled grid's height, so pending layout runs before
    // maximum() is read.
    QApplication::processEvents();
    QImage target(shown.area->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = shown.area->verticalScrollBar();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // A maximum of 2000 and a viewport height of 570, for example, give the values 0, 570,
        // 1140 and 1710: four bands.
        for (int value = 0; value <= bar->maximum(); value += shown.area->viewport()->height()) {
            bar->setValue(value);
            paintViewport(shown, target);
        }
        times.push_back(millisecondsSince(start));
        // Back to the top for the next pass, after the time is taken.
        bar->setValue(0);
    }
    // Matches the loop's step count by integer division: 2000 / 570 + 1 = 4. The max keeps the
    // divisor above zero.
    state.counters["bands"] = double(bar->maximum() / std::max(1, shown.area->viewport()->height()) + 1);
    reportMedianAndWorst(state, std::move(times));
}
BENCHMARK(BM_IconSearchScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

PIMO_BENCHMARK_MAIN()
