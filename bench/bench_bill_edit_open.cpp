// Opening the bill editor from the main window on a database of 100,000
// bills: from the record shortcut (Ctrl+N) pressed on the main window, with
// the dashboard loaded behind it, to the end of the event-loop pass that
// painted the editor page for the first time. That holds the controller's
// registration and start, the page's build, the dialog's layout and the
// window's repaint with the page in it. Each round then closes the editor
// and waits until its controller is gone, so that every round builds a
// fresh page and controller; the close is not timed.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "app/app_navigator.h"
#include "app/app_pages.h"
#include "core/controllers/page_controller_registry.h"
#include "features/app_routes.h"
#include "features/functions/bill_edit/bill_edit_controller.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "features/home/home_shell.h"
#include "features/home/home_shell_controller.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/dialogs/zy_dialog_route.h"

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

bool editorGone(const QWidget &window)
{
    return !PageControllerRegistry::instance().isRegistered<BillEditController>()
        && window.findChildren<ZyDialogRoute *>().isEmpty();
}

void BM_BillEditOpen(benchmark::State &state)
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

        FirstPaintProbe<BillEditPage> probe;
        qApp->installEventFilter(&probe);
        std::vector<double> openMs;
        std::vector<double> pressMs;
        for (auto _ : state) {
            if (state.error_occurred())
                break;
            probe.arm();
            const auto start = std::chrono::steady_clock::now();
            QTest::keyClick(&navigator, Qt::Key_N, Qt::ControlModifier);
            pressMs.push_back(millisecondsSince(start));
            if (!processEventsUntil([&probe] { return probe.painted(); })) {
                state.SkipWithError("the bill editor did not open");
                break;
            }
            const double elapsed = millisecondsSince(start);
            state.SetIterationTime(elapsed / 1000.0);
            openMs.push_back(elapsed);

            closeZyDialog(probe.seen());
            if (!processEventsUntil([&navigator] { return editorGone(navigator); })) {
                state.SkipWithError("the bill editor did not close");
                break;
            }
        }
        qApp->removeEventFilter(&probe);
        if (!openMs.empty()) {
            state.counters["first_ms"] = openMs.front();
            std::sort(openMs.begin(), openMs.end());
            state.counters["median_ms"] = openMs[openMs.size() / 2];
            state.counters["worst_ms"] = openMs.back();
            // The share of the key press itself: the controller's start and
            // the page's build; the rest is the layout and the paint.
            std::sort(pressMs.begin(), pressMs.end());
            state.counters["press_median_ms"] = pressMs[pressMs.size() / 2];
        }
        AppNavigator::setGlobal(nullptr);
    }
    TimerSource::setCurrent(nullptr);
}
BENCHMARK(BM_BillEditOpen)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace

PIMO_BENCHMARK_MAIN()
