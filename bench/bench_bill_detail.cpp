// The bill detail sheet over the generated 100,000-bill database, for a bill
// with a fee bill, five refunds and twenty related bills: from building the
// sheet to its first paint with the bill loaded; and from an in-place edit
// saved through the bill engine to the repaint that shows it. Each reports
// its median and its worst run.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "core/managers/bill_controller.h"
#include "widgets/sheet/bill_detail_sheet.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// Two benchmarks share one richly linked bill, built through the engine on first use, and one
// helper that shows a sheet without a screen and paints it into an image. Both follow the same
// path: cause a change, run the event loop until the sheet holds the expected bill, then render.
// The first builds a new sheet each round, while the second keeps one sheet open and edits its
// bill repeatedly. The size is in logical pixels; the image has twice as many each way, 800 ×
// 1440.
constexpr QSize kSheet(400, 720);

// Takes the book, account and time from the origin but not its rid or its links; callers add the
// links themselves.
BillBean linkedBill(const BillBean &origin, qint64 tid, int income, double amount)
{
    BillBean bill;
    bill.bid = origin.bid;
    bill.cid = origin.cid;
    bill.tid = tid;
    bill.income = income;
    bill.amount = amount;
    bill.billTime = origin.billTime;
    return bill;
}

// A transfer of the seeded book with its fee, five refunds and twenty
// related bills, made once per program.
qint64 detailedBill()
{
    // Runs once per process, seeding included, so both benchmarks get the same rid and no second
    // set of linked bills is made.
    static const qint64 rid = [] {
        const DataGenerator::Filled filled = seedBenchHome();
        BillController &engine = BillController::instance();
        BillBean origin;
        origin.bid = filled.bids.first();
        origin.cid = filled.cids.first();
        origin.toCid = filled.cids.size() > 1 ? filled.cids.at(1) : filled.cids.first();
        origin.tid = 497;
        origin.income = 3;
        origin.amount = 500;
        origin.billTime = QDateTime::currentDateTime();
        origin.relationId = QStringLiteral("benchgroup");
        // Saved before anything else because the fee and the refunds must carry its rid, which the
        // returned bill holds.
        origin = engine.createOrUpdateBill(origin, false);
        BillBean fee = linkedBill(origin, 505, 2, 2);
        fee.extend1 = QString::number(*origin.rid);
        // The link goes both ways: the fee's extend1 names the transfer, and the transfer's
        // extend1 names the fee.
        origin.extend1 = QString::number(*engine.createOrUpdateBill(fee, false).rid);
        QStringList refunds;
        for (int index = 0; index < 5; ++index) {
            BillBean refund = linkedBill(origin, 506, 1, 10 + index);
            refund.extend2 = QString::number(*origin.rid);
            refunds.append(QString::number(*engine.createOrUpdateBill(refund, false).rid));
        }
        // Refunds are linked both ways too, here as a comma-separated list of five rids.
        origin.extend2 = refunds.join(QLatin1Char(','));
        for (int index = 0; index < 20; ++index) {
            BillBean related = linkedBill(origin, 497, 3, 5 + index);
            related.toCid = origin.toCid;
            // Related bills are tied only by the shared relationId; the origin keeps no list of
            // them.
            related.relationId = origin.relationId;
            engine.createOrUpdateBill(related, false);
        }
        // The second save is needed: extend1 and extend2 were filled in after the first and so far
        // exist only in memory.
        return *engine.createOrUpdateBill(origin, false).rid;
    }();
    return rid;
}

// Holds a sheet and the image it is painted into. The constructor returns with the sheet shown but
// does not wait for its bill, so callers run the event loop before render().
struct ShownSheet
{
    std::unique_ptr<BillDetailSheet> sheet;
    QImage frame {kSheet * 2, QImage::Format_ARGB32_Premultiplied};

    explicit ShownSheet(qint64 rid)
    {
        frame.setDevicePixelRatio(2);
        sheet = std::make_unique<BillDetailSheet>(rid, BillDetailSheet::Options {});
        sheet->resize(kSheet);
        // Must be set before show(), or a real window would appear.
        sheet->setAttribute(Qt::WA_DontShowOnScreen);
        sheet->QWidget::show();
    }
    void render() { sheet->render(&frame); }
};

void BM_BillDetailShown(benchmark::State &state)
{
    const qint64 rid = detailedBill();
    std::vector<double> times;
    for (auto _ : state) {
        // Starts before the constructor, so building and showing the sheet count as well as
        // loading and painting.
        const auto start = std::chrono::steady_clock::now();
        ShownSheet shown(rid);
        if (!processEventsUntil([&] { return shown.sheet->bill().has_value(); })) {
            state.SkipWithError("the bill did not load");
            break;
        }
        shown.render();
        times.push_back(millisecondsSince(start));
        state.PauseTiming();
        // Destroyed here while timing is paused; left to the end of the loop body, it would fall
        // after ResumeTiming. The events it leaves are then handled before the next round.
        shown.sheet.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_BillDetailShown)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BillDetailRepaintAfterEdit(benchmark::State &state)
{
    const qint64 rid = detailedBill();
    ShownSheet shown(rid);
    if (!processEventsUntil([&] { return shown.sheet->bill().has_value(); })) {
        state.SkipWithError("the bill did not load");
        return;
    }
    // The first paint is done outside the loop, so the rounds measure repaints only.
    shown.render();
    std::vector<double> times;
    qint64 merchant = 1;
    for (auto _ : state) {
        BillBean bill = *shown.sheet->bill();
        // A new value each round, 2, 3, 4 and so on, so the wait below cannot be met by the
        // previous round's bill.
        bill.merchantId = ++merchant;
        const auto start = std::chrono::steady_clock::now();
        BillController::instance().createOrUpdateBill(bill);
        // The bill is tested for presence before its merchant is read, since the optional may be
        // empty.
        if (!processEventsUntil([&] { return shown.sheet->bill() && shown.sheet->bill()->merchantId == merchant; })) {
            state.SkipWithError("the edit did not show");
            break;
        }
        shown.render();
        times.push_back(millisecondsSince(start));
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_BillDetailRepaintAfterEdit)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

PIMO_BENCHMARK_MAIN();
