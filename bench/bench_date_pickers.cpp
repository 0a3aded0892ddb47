// The bill's date and time, on a database of 100,000 bills.
//
// BM_TimePillToPopup: from a click on the time pill of the open bill editor
// to the end of the event-loop pass that painted the date-time panel for the
// first time (the panel's build, the calendar's first month with its lunar
// texts, the hour and minute lists, the pop-up's layout and paint). Each
// round closes the pop-up with Escape, untimed.
//
// BM_CalendarScrollWithLunarTexts: the month list of the calendar view
// scrolled through 24 months, 10 points a frame, each frame a synchronous
// repaint of the view; the worst and the median frame are reported. Every
// day cell carries its lunar text (festivals, solar terms, lunar days).
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "app/app_navigator.h"
#include "app/app_pages.h"
#include "core/controllers/page_controller_registry.h"
#include "features/app_routes.h"
#include "features/functions/bill_edit/bill_edit_controller.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "features/functions/bill_edit/bill_params_strip.h"
#include "features/home/home_shell.h"
#include "features/home/home_shell_controller.h"
#include "widgets/calendar_date_picker/date_picker_fluent_dialog.h"
#include "widgets/calendar_date_picker/zy_calendar_view.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/zy_text_field.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

void report(benchmark::State &state, std::vector<double> ms)
{
    if (ms.empty())
        return;
    state.counters["first_ms"] = ms.front();
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
}

void BM_TimePillToPopup(benchmark::State &state)
{
    seedBenchHome();
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    registerAppRoutes();
    {
        const std::unique_ptr<AppNavigator> window = showBenchMainWindow();
        if (!window) {
            state.SkipWithError("the dashboard did not load");
            TimerSource::setCurrent(nullptr);
            return;
        }
        AppNavigator &navigator = *window;

        QTest::keyClick(&navigator, Qt::Key_N, Qt::ControlModifier);
        BillParamsButton *pill = nullptr;
        if (!processEventsUntil([&] {
                auto *page = navigator.findChild<BillEditPage *>();
                auto *strip = page ? page->findChild<BillParamsStrip *>() : nullptr;
                pill = strip ? strip->button(BillEditMenu::time) : nullptr;
                return pill && pill->isVisible();
            }))
            state.SkipWithError("the bill editor did not open");

        FirstPaintProbe<DatePickerFluentDialog> probe;
        qApp->installEventFilter(&probe);
        std::vector<double> openMs;
        for (auto _ : state) {
            if (state.error_occurred())
                break;
            probe.arm();
            const auto start = std::chrono::steady_clock::now();
            QTest::mouseClick(pill, Qt::LeftButton, Qt::NoModifier, pill->rect().center());
            if (!processEventsUntil([&probe] { return probe.painted(); })) {
                state.SkipWithError("the date-time pop-up did not open");
                break;
            }
            const double elapsed = millisecondsSince(start);
            state.SetIterationTime(elapsed / 1000.0);
            openMs.push_back(elapsed);

            QPointer<DatePickerFluentDialog> panel = probe.seen();
            QTest::keyClick(panel->field()->editor(), Qt::Key_Escape);
            if (!processEventsUntil([&panel] { return panel.isNull(); })) {
                state.SkipWithError("the date-time pop-up did not close");
                break;
            }
        }
        qApp->removeEventFilter(&probe);
        report(state, openMs);
        AppNavigator::setGlobal(nullptr);
    }
    TimerSource::setCurrent(nullptr);
}
BENCHMARK(BM_TimePillToPopup)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_CalendarScrollWithLunarTexts(benchmark::State &state)
{
    // 24 months are about 104 weeks of 40-point rows.
    constexpr double kStep = 10;
    constexpr double kDistance = 104 * 40;
    std::vector<double> frameMs;
    for (auto _ : state) {
        ZyCalendarViewConfig config;
        config.initialStart = QDateTime(QDate(2025, 1, 15), QTime(9, 30));
        ZyCalendarView view(config);
        view.resize(350, 330);
        view.show();
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        for (double offset = kStep; offset <= kDistance; offset += kStep) {
            const auto frame = std::chrono::steady_clock::now();
            view.setScrollOffset(offset);
            view.repaint();
            frameMs.push_back(millisecondsSince(frame));
        }
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
    }
    if (!frameMs.empty()) {
        std::sort(frameMs.begin(), frameMs.end());
        state.counters["frame_median_ms"] = frameMs[frameMs.size() / 2];
        state.counters["frame_worst_ms"] = frameMs.back();
        state.counters["frames"] = double(frameMs.size());
    }
}
BENCHMARK(BM_CalendarScrollWithLunarTexts)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

PIMO_BENCHMARK_MAIN()
