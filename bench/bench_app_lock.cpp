// The application lock's costs a user feels: the first frame of the blurred
// veil over a 1237 × 800 window at twice the pixels (the grab of the content,
// its scaling, the Gaussian blur and the paint) against a plain grab of the
// same window, and one PIN check against its stored hash.
#include "support/bench_main.h"

#include "app/app_lock.h"
#include "app/data_center.h"
#include "app/secure_application_controller.h"
#include "features/settings/lock/secure_application.h"
#include "platform/key_value_store.h"
#include "platform/standard_directories.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr QSize kLockBenchWindow {1237, 800};

// A window full of text and buttons, as the main window is.
QWidget *lockBenchContent()
{
    auto *content = new QWidget;
    auto *grid = new QGridLayout(content);
    for (int row = 0; row < 20; ++row) {
        for (int column = 0; column < 6; ++column) {
            if (column % 3 == 2)
                grid->addWidget(new QPushButton(QStringLiteral("按钮 %1").arg(row)), row, column);
            else
                grid->addWidget(new QLabel(QStringLiteral("午餐 ¥%1.50 %2").arg(row * 7 + column).arg(column)), row,
                                column);
        }
    }
    return content;
}

struct LockBenchWindow
{
    LockBenchWindow()
        : wrapper(lockBenchContent(), controller)
    {
        wrapper.resize(kLockBenchWindow);
        wrapper.show();
        QCoreApplication::processEvents();
    }
    SecureApplicationController controller;
    SecureApplication wrapper;
};

void BM_PlainGrab(benchmark::State &state)
{
    LockBenchWindow window;
    for (auto _ : state) {
        QPixmap frame = window.wrapper.grab();
        benchmark::DoNotOptimize(frame);
    }
    state.counters["device_pixel_ratio"] = window.wrapper.devicePixelRatioF();
}
BENCHMARK(BM_PlainGrab)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The veil turns on (the content's grab is taken then) and its first frame
// is painted.
void BM_BlurFirstFrame(benchmark::State &state)
{
    LockBenchWindow window;
    for (auto _ : state) {
        window.controller.openBlur();
        QPixmap frame = window.wrapper.grab();
        benchmark::DoNotOptimize(frame);
        state.PauseTiming();
        window.controller.closeBlur();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["device_pixel_ratio"] = window.wrapper.devicePixelRatioF();
}
BENCHMARK(BM_BlurFirstFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One check of a typed PIN against the stored argon2id hash, on its worker.
void BM_PinCheck(benchmark::State &state)
{
    KeyValueStore::instance().open(applicationFolderPath());
    AppLock &lock = DataCenter::instance().lock();
    lock.setPinCode(QStringLiteral("2580"));
    for (auto _ : state) {
        const bool right = QCoro::waitFor(lock.verifyCode(false, QStringLiteral("2580")));
        if (!right)
            state.SkipWithError("the stored PIN was not accepted");
    }
    lock.setPinCode(QString());
}
BENCHMARK(BM_PinCheck)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    // The figures are of a window at twice the pixels, as on a high-density screen.
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    return runBenchmarks(argc, argv);
}
