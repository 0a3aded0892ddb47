// The painted bill rows over a list of 10,000 bills: the layout and paint of
// the first screen, and one frame after another while the list is scrolled
// from the first to the last row. Rows are grouped by day under headers with
// totals (handed in, so no database answers), in the default style with
// remarks, accounts and members as lists show them.
#include "support/bench_main.h"

#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr QSize kViewport(420, 720);

// Fixed header totals, so the frames measure the rows alone.
class FixedTotals : public BillTotalsSource
{
public:
    std::optional<SQLIncomeBean> totals(const NormalBillCard &, const BillTotalsPeriod &) override
    {
        return SQLIncomeBean {QString(), 120.5, 86.25, 0, 4};
    }
};

QList<BillBean> makeBills()
{
    auto wallet = std::make_shared<CashBean>();
    wallet->cid = 1;
    wallet->name = QStringLiteral("钱包");
    QList<BillBean> bills;
    bills.reserve(kRows);
    const QDateTime start(QDate(2024, 12, 31), QTime(22, 0));
    for (int index = 0; index < kRows; ++index) {
        BillBean bill;
        bill.rid = index + 1;
        bill.bid = 1;
        bill.tid = 1 + index % 12;
        bill.income = index % 7 == 0 ? BillKind::income : BillKind::expense;
        bill.amount = 12.5 + index % 97;
        bill.cid = 1;
        bill.cash = wallet;
        // About four bills a day, newest first.
        bill.billTime = start.addSecs(-qint64(index) * 6 * 3600);
        if (index % 3 == 0)
            bill.remark = QStringLiteral("午饭和同事一起 %1").arg(index);
        if (index % 11 == 0)
            bill.discount = 2;
        bills.append(bill);
    }
    return bills;
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct ShownList
{
    std::unique_ptr<FixedTotals> totals = std::make_unique<FixedTotals>();
    std::unique_ptr<BillListView> view;
    QImage frame {kViewport * 2, QImage::Format_ARGB32_Premultiplied};

    explicit ShownList(const QList<BillBean> &bills)
        : view(std::make_unique<BillListView>(nullptr, totals.get()))
    {
        frame.setDevicePixelRatio(2);
        NormalBillCardOptions options;
        options.decoration = BillRowDecoration {};
        view->billModel()->setRowOptions(options);
        view->resize(kViewport);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        view->billModel()->setBills(bills);
    }
    void render() { view->viewport()->render(&frame); }
};

// From handing the bills to the list to the first screen painted.
void BM_BillRowsFirstScreen(benchmark::State &state)
{
    const QList<BillBean> bills = makeBills();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ShownList list(bills);
        list.view->doItemsLayout();
        list.render();
        state.counters["first_screen_ms"] = msSince(start);
        state.PauseTiming();
        list.view->hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BillRowsFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every frame of a scroll from the top to the end of the list.
void BM_BillRowsScrollFrame(benchmark::State &state)
{
    const int step = int(state.range(0));
    ShownList list(makeBills());
    // The rows are measured in batches from the event loop; the scroll
    // starts once every row has its height.
    QScrollBar *bar = list.view->verticalScrollBar();
    // A batch can miss one pass of the loop, so the range must hold still
    // for many passes before the list counts as measured.
    for (int stable = 0, previous = -1; stable < 200;) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        stable = bar->maximum() == previous ? stable + 1 : 0;
        previous = bar->maximum();
    }
    state.counters["list_height"] = double(bar->maximum() + list.view->viewport()->height());
    list.view->setUpdatesEnabled(false);
    std::vector<double> frames;
    for (auto _ : state) {
        state.PauseTiming();
        bar->setValue(0);
        QApplication::processEvents();
        // The scroll starts from the first screen as the user sees it.
        list.render();
        state.ResumeTiming();
        frames.clear();
        while (bar->value() < bar->maximum()) {
            const auto start = std::chrono::steady_clock::now();
            bar->setValue(std::min(bar->maximum(), bar->value() + step));
            QApplication::sendPostedEvents();
            QApplication::processEvents();
            list.render();
            frames.push_back(msSince(start));
        }
    }
    // Where the slowest frame fell, as a share of the way down the list.
    state.counters["worst_at"]
        = double(std::max_element(frames.begin(), frames.end()) - frames.begin()) / double(frames.size());
    std::sort(frames.begin(), frames.end());
    state.counters["frames"] = double(frames.size());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["worst_ms"] = frames.back();
    state.counters["over_16ms"]
        = double(std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 16; }));
}
BENCHMARK(BM_BillRowsScrollFrame)->Arg(48)->Arg(480)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

PIMO_BENCHMARK_MAIN();
