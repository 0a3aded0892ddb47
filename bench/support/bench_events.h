#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

// The median and the worst of the runs' times, as the benchmark's counters.
inline void reportMedianAndWorst(benchmark::State &state, std::vector<double> times)
{
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["worst_ms"] = times.back();
}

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
