#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// How long a benchmark waits for a page before it gives up.
constexpr qint64 kBenchGiveUpMs = 60'000;

// Runs the event loop until `done`, for at most kBenchGiveUpMs.
template<class Done> bool processEventsUntil(Done done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > kBenchGiveUpMs)
            return false;
        QApplication::processEvents();
    }
    return true;
}

inline double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The time this thread spent running: a run's own work, without the moments
// the machine gave the processor to other programs.
inline double threadCpuMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Counts the paint passes that reach the widgets below `root`, and the part
// of `root` they covered (of the widgets `measured` accepts, all when none),
// as a window on screen repaints what changed.
class PaintsBelow : public QObject
{
public:
    explicit PaintsBelow(QWidget *root, std::function<bool(const QWidget *)> measured = {})
        : root_(root)
        , measured_(std::move(measured))
    {
        qApp->installEventFilter(this);
    }
    ~PaintsBelow() override { qApp->removeEventFilter(this); }
    int count() const { return count_; }
    // The area painted since the last reset, in pixels of `root`.
    qint64 area() const
    {
        qint64 total = 0;
        for (const QRect &rect : painted_)
            total += qint64(rect.width()) * rect.height();
        return total;
    }
    void reset()
    {
        count_ = 0;
        painted_ = QRegion();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || (widget != root_ && !root_->isAncestorOf(widget)))
            return false;
        ++count_;
        if (measured_ && !measured_(widget))
            return false;
        for (const QRect &rect : static_cast<QPaintEvent *>(event)->region())
            painted_ += QRect(widget->mapTo(root_, rect.topLeft()), rect.size());
        return false;
    }

private:
    QWidget *root_;
    std::function<bool(const QWidget *)> measured_;
    int count_ = 0;
    QRegion painted_;
};

// The median and the worst of the runs' times, as the benchmark's counters.
// The program's resident memory now (VmRSS) and at its peak (VmHWM), in MiB.
inline std::pair<double, double> residentMib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    double now = 0;
    double peak = 0;
    if (!status.open(QIODevice::ReadOnly))
        return {now, peak};
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && fields.at(0) == "VmRSS:")
            now = fields.at(1).toDouble() / 1024.0;
        else if (fields.size() >= 2 && fields.at(0) == "VmHWM:")
            peak = fields.at(1).toDouble() / 1024.0;
    }
    return {now, peak};
}

inline void reportMedianAndWorst(benchmark::State &state, std::vector<double> times)
{
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["worst_ms"] = times.back();
    // With the page still shown: what the whole program holds for it.
    state.counters["resident_mib"] = residentMib().first;
}

// The median time, over five runs, from listening to a freshly made watched
// query until it delivers its rows: the bare delivery that the page
// benchmarks compare their pages with.
template<class MakeQuery> double medianBareDelivery(MakeQuery makeQuery)
{
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        auto query = makeQuery();
        bool delivered = false;
        QObject receiver;
        query->listen(&receiver, [&delivered](const auto &) { delivered = true; });
        processEventsUntil([&delivered] { return delivered; });
        times.push_back(millisecondsSince(start));
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// The median and the worst, with the bare delivery and the median over it.
inline void reportAgainstBare(benchmark::State &state, const std::vector<double> &times, double bare)
{
    state.counters["bare_ms"] = bare;
    if (!times.empty()) {
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        state.counters["ratio"] = sorted.at(sorted.size() / 2) / std::max(bare, 0.001);
    }
    reportMedianAndWorst(state, times);
}

// A page shown at `size`, as a window on screen or kept off it, with a frame
// of twice its size that `render()` draws it into.
template<class Page> struct ShownPage
{
    std::unique_ptr<Page> page;
    QImage frame;

    ShownPage(std::unique_ptr<Page> made, QSize size, bool onScreen)
        : page(std::move(made))
        , frame(size * 2, QImage::Format_ARGB32_Premultiplied)
    {
        frame.setDevicePixelRatio(2);
        page->resize(size);
        if (!onScreen)
            page->setAttribute(Qt::WA_DontShowOnScreen);
        static_cast<QWidget *>(page.get())->show();
    }
    void render() { page->render(&frame); }
};

// The runs of a benchmark that saves a bill and waits until a page shows it:
// each run's wall time, the processor time of this thread and the area the
// page repainted. A page that is a window on screen (`repaintsItself`) ends
// a run with its first paint pass after the bill showed; any other page is
// rendered whole instead.
class SaveUntilShownRuns
{
public:
    SaveUntilShownRuns(PaintsBelow &paints, bool repaintsItself)
        : paints_(paints)
        , repaintsItself_(repaintsItself)
    {
    }
    // Before the first run: waits until `ready` holds for the page and, for
    // a window, its first paint pass came; then renders it once. False when
    // it never got there.
    template<class Shown, class Ready> bool settle(Shown &shown, Ready ready)
    {
        if (!processEventsUntil([&] { return ready() && (!repaintsItself_ || paints_.count() > 0); }))
            return false;
        shown.render();
        return true;
    }
    // Before a run, untimed: what is pending paints, and is no part of it.
    void prepare()
    {
        QApplication::processEvents();
        paints_.reset();
    }
    void start()
    {
        start_ = std::chrono::steady_clock::now();
        startCpu_ = threadCpuMilliseconds();
    }
    double elapsed() const { return millisecondsSince(start_); }
    // Once the bill showed: waits for the repaint, or calls `render`. False
    // when the window never repainted. `paintsAtArrival`: the paint count
    // when the page took the change, when it could have repainted before the
    // caller saw it.
    template<class Render> bool finish(Render render, std::optional<int> arrivedAt = std::nullopt)
    {
        if (repaintsItself_) {
            const int paintsAtArrival = arrivedAt.value_or(paints_.count());
            if (!processEventsUntil([&] { return paints_.count() > paintsAtArrival; }))
                return false;
        } else {
            render();
        }
        cpu_.push_back(threadCpuMilliseconds() - startCpu_);
        times_.push_back(elapsed());
        painted_ += paints_.area();
        return true;
    }
    // The medians and worsts of both times, and the area a run repainted.
    void report(benchmark::State &state) const
    {
        if (!cpu_.empty()) {
            std::vector<double> cpu = cpu_;
            std::sort(cpu.begin(), cpu.end());
            state.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
            state.counters["cpu_worst_ms"] = cpu.back();
            if (repaintsItself_)
                state.counters["painted_px_per_run"] = double(painted_) / double(cpu.size());
        }
        reportMedianAndWorst(state, times_);
    }

private:
    PaintsBelow &paints_;
    bool repaintsItself_;
    std::chrono::steady_clock::time_point start_;
    double startCpu_ = 0;
    std::vector<double> times_;
    std::vector<double> cpu_;
    qint64 painted_ = 0;
};

// Times a page shown afresh in every iteration: from the building of a
// `Shown` (which holds it as `page` and draws it with `render()`) until
// `arrived` holds for it and it has rendered once. Between iterations the
// page goes, untimed. A page that never arrives ends the run with `never`.
template<class Shown, class Arrived>
std::vector<double> timeFreshPages(benchmark::State &state, Arrived arrived, const char *never)
{
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Shown shown;
        if (!processEventsUntil([&] { return arrived(shown); })) {
            state.SkipWithError(never);
            break;
        }
        shown.render();
        times.push_back(millisecondsSince(start));
        state.PauseTiming();
        shown.page->hide();
        shown.page.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    return times;
}

// Notes the first paint of a widget of type T, seen from the application's
// event filter: the widget is built inside its opener, before anyone could
// watch it.
template<class T> class FirstPaintProbe : public QObject
{
public:
    void arm()
    {
        seen_ = nullptr;
        painted_ = false;
    }
    bool painted() const { return painted_; }
    T *seen() const { return seen_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted_) {
            if (auto *widget = qobject_cast<T *>(watched)) {
                seen_ = widget;
                painted_ = true;
            }
        }
        return false;
    }

private:
    QPointer<T> seen_;
    bool painted_ = false;
};
