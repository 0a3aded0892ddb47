// The bill editor's "模板" pop-up over 200 templates on the generated
// 100,000-bill database: from building the chooser to every tile laid out
// and painted. Reports its median and its worst run.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "core/db/app_database.h"
#include "core/db/daos/template_bill_dao.h"
#include "core/db/db.h"
#include "core/managers/bill_type_manager.h"
#include "features/functions/template_bill/template_bill_choose_sheet.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

constexpr int kTemplateCount = 200;

// The static's initialiser runs on the first call only, so a later call returns at once and adds
// no second set of templates.
void seedTemplates()
{
    static const bool seeded = [] {
        const DataGenerator::Filled filled = seedBenchHome();
        // The tid is optional, so it is tested before it is dereferenced.
        QList<qint64> types;
        for (const BillTypeBean &type : BillTypeManager::instance().types())
            if (type.tid && type.income == BillKind::expense)
                types.append(*type.tid);
        TemplateBillDao &dao = dbInstance().dao<TemplateBillDao>();
        for (int index = 0; index < kTemplateCount; ++index) {
            TemplateBillBean bean;
            // Varies the tiles: every third one, from index 0, has no name. Index 10 gets the name
            // "模板 10", amount 20, tags "1,2" and immediately set.
            bean.name = index % 3 == 0 ? std::optional<QString>() : QStringLiteral("模板 %1").arg(index);
            bean.bill.income = BillKind::expense;
            // bids and cids must not be empty, for first() and for the modulo; only an empty type
            // list has a fallback, tid 1.
            bean.bill.bid = filled.bids.first();
            bean.bill.cid = filled.cids.value(index % filled.cids.size());
            bean.bill.tid = types.isEmpty() ? 1 : types.at(index % types.size());
            bean.bill.amount = 10 + index;
            bean.bill.tags = index % 2 == 0 ? QStringLiteral("1,2") : QString();
            bean.sort = index;
            bean.immediately = index % 5 == 0;
            dao.insertFn(bean);
        }
        return true;
    }();
    Q_UNUSED(seeded);
}

void BM_TemplateChooserWithTwoHundredTemplates(benchmark::State &state)
{
    seedTemplates();
    std::vector<double> times;
    for (auto _ : state) {
        QWidget host;
        host.resize(400, 320);
        host.show();
        // The host is shown and its events are drained before the clock starts, so its own set-up
        // is not counted.
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        // The sheet is a child of host, which deletes it at the end of the pass, after the time is
        // taken.
        auto *sheet = new TemplateBillChooseSheet([](const TemplateBillBean &) {}, [] {}, &host);
        sheet->resize(400, 320);
        sheet->show();
        const bool shown = processEventsUntil([sheet] { return sheet->tiles().size() == kTemplateCount; });
        // repaint() paints at once instead of queuing an update, so the painting falls inside the
        // measured time.
        sheet->repaint();
        times.push_back(millisecondsSince(start));
        if (!shown) {
            state.SkipWithError("the templates did not show");
            break;
        }
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_TemplateChooserWithTwoHundredTemplates)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

PIMO_BENCHMARK_MAIN();
