// The create page's three captures (home, covers and calendar, each rendered
// on its own at full window width, encoded and re-encoded as JPEG at 85)
// against QWidget::grab of the same three slide contents alone. Each reports
// its median; the ratio goes in bench/README.md.
#include "support/bench_main.h"
#include "support/db_bench_data.h"

#include "app/data_center.h"
#include "core/beans/home/registry/home_registry_init.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "features/functions/theme_share/theme_share_create_page.h"
#include "features/functions/theme_share/theme_share_edit_controller.h"
#include "features/home/cards/card_views.h"
#include "widgets/capture_widget.h"

#include <QApplication>
#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct CreatePageBench
{
    CreatePageBench()
    {
        openFreshBenchDatabase();
        HomeRegistryInit::initialize();
        registerCardViews();
        ProfileBean profile = DataCenter::instance().profile().get();
        // Calendar data settings: the page has its third slide.
        profile.bill_setting.showHotmap = 1;
        DataCenter::instance().profile().set(profile);
        controller = std::make_unique<ThemeShareEditController>(true);
        window = std::make_unique<QWidget>();
        window->resize(1237, 800);
        page = new ThemeShareCreatePage(controller.get(), window.get());
        page->resize(window->size());
        window->show();
        for (int pass = 0; pass < 20; ++pass)
            QApplication::processEvents();
    }

    std::unique_ptr<ThemeShareEditController> controller;
    std::unique_ptr<QWidget> window;
    ThemeShareCreatePage *page = nullptr;
};

CreatePageBench &bench()
{
    static CreatePageBench instance;
    return instance;
}

void BM_CreatePageCaptures(benchmark::State &state)
{
    CreatePageBench &b = bench();
    const QList<CaptureController *> captures
        = {b.page->homeCapture(), b.page->coversCapture(), b.page->calendarCapture()};
    for (auto _ : state) {
        qsizetype bytes = 0;
        for (CaptureController *capture : captures)
            bytes += QCoro::waitFor(b.page->capture(capture)).size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_CreatePageCaptures)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same three slide contents grabbed as they are, nothing encoded.
void BM_GrabSlides(benchmark::State &state)
{
    CreatePageBench &b = bench();
    for (auto _ : state) {
        qint64 pixels = 0;
        for (ThemeSharePreviewSlide *slide : b.page->slides()) {
            const QPixmap grabbed = slide->content()->grab();
            pixels += qint64(grabbed.width()) * grabbed.height();
        }
        benchmark::DoNotOptimize(pixels);
    }
}
BENCHMARK(BM_GrabSlides)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

PIMO_BENCHMARK_MAIN();
