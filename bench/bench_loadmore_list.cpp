// One frame of the endless bill list while it is scrolled from the first to
// the last of 10,000 rows: the scroll step, the list's layout of the rows
// that come into view and the paint of the viewport. The rows are painted
// items, as the bill lists paint theirs.
#include "support/bench_events.h"
#include "support/bench_main.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/loadmore_widget.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr int kRowHeight = 56;
constexpr QSize kViewport(420, 720);

class BillRows : public QAbstractListModel
{
public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : kRows; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return QStringLiteral("餐饮 · 午餐 %1").arg(index.row());
        if (role == Qt::UserRole)
            return -12.5 - index.row() % 97;
        return {};
    }
};

// A bill row: a round type icon, the title and remark, the amount at the
// right.
class BillRowDelegate : public QStyledItemDelegate
{
public:
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {0, kRowHeight}; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect row = option.rect;
        painter->setPen(Qt::NoPen);
        painter->setBrush(ZyContextExtensions::tintColor(nullptr));
        painter->drawEllipse(QRectF(row.left() + 16, row.top() + 12, 32, 32));
        QFont font = option.font;
        font.setPixelSize(14);
        painter->setFont(font);
        painter->setPen(ZyContextExtensions::color87(nullptr));
        painter->drawText(QRect(row.left() + 60, row.top() + 8, row.width() - 160, 20), Qt::AlignVCenter,
                          index.data().toString());
        font.setPixelSize(12);
        painter->setFont(font);
        painter->setPen(ZyContextExtensions::color54(nullptr));
        painter->drawText(QRect(row.left() + 60, row.top() + 28, row.width() - 160, 20), Qt::AlignVCenter,
                          QStringLiteral("12:30 · 现金"));
        painter->setFont(AppTheme::instance().numberStyle());
        painter->setPen(ZyContextExtensions::color87(nullptr));
        painter->drawText(QRect(row.right() - 116, row.top(), 100, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                          QString::number(index.data(Qt::UserRole).toDouble(), 'f', 2));
        painter->restore();
    }
};

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Scrolls by `step` points per frame from the top to the end of the list, a
// 420 x 720 view painted at twice its size as on a high-density screen.
void BM_LoadMoreListScrollFrame(benchmark::State &state)
{
    const int step = int(state.range(0));
    BillRows model;
    BillRowDelegate rowDelegate;
    auto *list = new QListView;
    list->setModel(&model);
    list->setItemDelegate(&rowDelegate);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setFrameShape(QFrame::NoFrame);
    LoadMoreOptions options;
    options.finished = true;
    LoadMore loadMore(
        list, []() -> QCoro::Task<bool> { co_return false; }, options);
    loadMore.resize(kViewport);
    loadMore.setAttribute(Qt::WA_DontShowOnScreen);
    loadMore.show();
    QApplication::processEvents();
    // Each frame is painted once, by the render below: the window's own
    // repaint of the same rows would count the paint twice.
    loadMore.setUpdatesEnabled(false);

    QImage frame(list->viewport()->size() * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    frame.fill(Qt::transparent);
    QScrollBar *bar = list->verticalScrollBar();
    std::vector<double> frameMs;
    std::vector<double> frameCpuMs;
    for (auto _ : state) {
        state.PauseTiming();
        bar->setValue(0);
        QApplication::processEvents();
        state.ResumeTiming();
        frameMs.clear();
        frameCpuMs.clear();
        while (bar->value() < bar->maximum()) {
            const auto start = std::chrono::steady_clock::now();
            const double startCpu = threadCpuMilliseconds();
            bar->setValue(std::min(bar->maximum(), bar->value() + step));
            // The list's layout and the footer's range check run from the
            // event loop, as they would before the next frame is painted.
            QApplication::sendPostedEvents();
            QApplication::processEvents();
            list->viewport()->render(&frame);
            frameCpuMs.push_back(threadCpuMilliseconds() - startCpu);
            frameMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    state.counters["frames"] = double(frameMs.size());
    state.counters["median_ms"] = median(frameMs);
    state.counters["worst_ms"] = *std::max_element(frameMs.begin(), frameMs.end());
    state.counters["cpu_median_ms"] = median(frameCpuMs);
    state.counters["cpu_worst_ms"] = *std::max_element(frameCpuMs.begin(), frameCpuMs.end());
    state.counters["p99_ms"] = percentile(frameMs, 0.99);
    state.counters["over_8ms"]
        = double(std::count_if(frameMs.begin(), frameMs.end(), [](double ms) { return ms > 8; }));
    // PIMO_BENCH_FRAMES=1 lists the slowest frames, to tell a frame that is
    // slow each run from one the machine interrupted.
    if (qEnvironmentVariableIsSet("PIMO_BENCH_FRAMES")) {
        std::vector<size_t> order(frameMs.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return frameMs[a] > frameMs[b]; });
        for (size_t k = 0; k < std::min<size_t>(10, order.size()); ++k)
            std::fprintf(stderr, "frame %zu: %.2f ms, %.2f ms of processor\n", order[k], frameMs[order[k]],
                         frameCpuMs[order[k]]);
    }
    state.counters["footer_built"] = loadMore.footer() ? 1 : 0;
    // The last frame holds the end marker under the last rows: not a blank.
    state.counters["painted"] = frame.pixelColor(frame.width() / 2, frame.height() / 2) != QColor(Qt::transparent);
}
BENCHMARK(BM_LoadMoreListScrollFrame)->Arg(24)->Arg(240)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

PIMO_BENCHMARK_MAIN();
