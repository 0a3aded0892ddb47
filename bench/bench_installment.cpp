// Installment plans and mortgages over the generated 100,000-bill database:
// a 30-year mortgage (360 periods) started 30 years ago, from its save until
// all 360 bills are booked; an early repayment at period 1, which books all
// 360 periods again; a 360-period installment prepaid at period 200 and the
// prepayment cancelled; the plan form from building it until its first paint
// and its scroll to the end; and, in the same run, 360 bills written through
// `createOrUpdateBill` in one transaction as the baseline of the booking.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "common/date_time_utils.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/beans/installment_calculator.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "features/functions/installment/installment_pages.h"

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// Also the count that each check expects. The plans start 30 years back and run monthly, 30 × 12 =
// 360, so a longer term needs an earlier start date in `benchPlan`, or its last periods are not
// yet due and the checks fail.
constexpr int kTerm = 360;

SqlConnection &installmentSql()
{
    return DB::instance().sql();
}

// The static's initialiser runs once per process, so each benchmark can call this first and still
// work when it is run alone by a filter. The calls stand before the timing loops, which keeps the
// seeding out of the figures.
void seededInstallments()
{
    static const bool done = [] {
        seedBenchHome();
        return true;
    }();
    Q_UNUSED(done);
}

// The bills the booking benchmarks wrote schedule a balance pass over every
// bill 300 ms after the last write; runs now faster than that would leave it
// to fire inside the form's timings.
void settledBalancePass()
{
    CashManager &cashes = CashManager::instance();
    // The pending pass is brought forward first: waiting for a running pass to end says nothing of
    // one that still sits out its delay.
    cashes.loadPendingNow();
    processEventsUntil([&cashes] { return !cashes.isPassRunning(); });
}

// Counts the bills tied to one plan. An aggregate without GROUP BY gives one row even when nothing
// matches, so `first()` has a row to read and an unbooked plan counts as 0.
int bookedCount(qint64 insId)
{
    return int(installmentSql()
                   .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM bill_record WHERE insId = ?1 AND income = 2"),
                             {insId})
                   .first()
                   .optInteger(QStringLiteral("n"))
                   .value_or(0));
}

// A plan of `type` over 30 years, started 30 years ago: every period due.
InstallmentBean benchPlan(qint64 type, double amount, double interest)
{
    InstallmentBean plan = InstallmentCalculator::from(type, amount, 1, firstExpenseTid());
    plan.name = type == 2 ? QStringLiteral("房贷") : QStringLiteral("分期");
    plan.cid = 1;
    // The template carries the same `bid` and `cid` as the bills of the plain baseline, so both
    // sides write bills of the same kind.
    plan.templateBill.bid = 1;
    plan.templateBill.cid = 1;
    plan.interest = interest;
    plan.periods = kTerm;
    plan.date = QDateTime::currentDateTime().addYears(-30);
    return plan;
}

// 1,000,000 at 4.9 %, commercial only.
InstallmentBean newMortgage()
{
    InstallmentBean plan = benchPlan(2, 1000000.0, 0.0);
    MortgageInfo info;
    info.rate = 4.9;
    InstallmentCalculator::setMortgage(plan, info);
    return plan;
}

// Spread evenly, 36,000 over 360 periods is 100 of principal and 3,600 is 10 of interest each.
InstallmentBean newInstallment()
{
    return benchPlan(0, 36000.0, 3600.0);
}

// The plan booked until every due period has its bill.
InstallmentBean savedAndBooked(InstallmentBean plan)
{
    RecycleController &engine = RecycleController::instance();
    // The returned bean replaces the argument, because the callers later dereference its `insId`,
    // which `benchPlan` does not set. `waitFor` then spins an event loop until the booking
    // coroutine has finished, so a caller's clock covers the whole booking.
    plan = engine.updateInstallment(plan);
    QCoro::waitFor(engine.excuteInstallment(plan));
    return plan;
}

// Events are processed after the deletion so that what it posted is handled here and not inside
// the next timed run.
void dropPlan(const InstallmentBean &plan)
{
    RecycleController::instance().deleteInstallment(plan);
    QApplication::processEvents();
}

void BM_MortgageSavedUntilAllBooked(benchmark::State &state)
{
    seededInstallments();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const InstallmentBean plan = savedAndBooked(newMortgage());
        times.push_back(millisecondsSince(start));
        state.PauseTiming();
        // A run that booked too few bills would look fast, so it is reported as an error instead
        // of a time. The count has to come before `dropPlan`, and both happen after the clock was
        // read.
        if (bookedCount(*plan.insId) != kTerm) {
            state.SkipWithError("the mortgage did not book every period");
            break;
        }
        dropPlan(plan);
        state.ResumeTiming();
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_MortgageSavedUntilAllBooked)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_MortgagePrepaidAtPeriodOne(benchmark::State &state)
{
    seededInstallments();
    RecycleController &engine = RecycleController::instance();
    const InstallmentBean plan = savedAndBooked(newMortgage());
    std::vector<double> times;
    // Drives the amounts 10,000, 11,000 and so on to 14,000, then 10,000 again, so two
    // neighbouring turns never prepay the same sum.
    int turn = 0;
    for (auto _ : state) {
        // All turns adjust one plan, so its stored state is read afresh each time; `plan` is from
        // before the first adjustment and serves only for its id.
        const InstallmentBean now = *engine.installmentNow(*plan.insId);
        // Empty on the first turn, when the plan has no adjustment yet; later turns hand over the
        // first stored log together with the new one. The list is tested for emptiness as well as
        // presence because `first()` needs an element.
        const std::optional<MortgageAdjuestLog> earlier
            = now.mortgage().adjuestLogs && !now.mortgage().adjuestLogs->isEmpty()
                  ? std::optional<MortgageAdjuestLog>(now.mortgage().adjuestLogs->first())
                  : std::nullopt;
        MortgageAdjuestLog prepay;
        prepay.period = 1;
        // Another amount each time, so that every run is a change.
        prepay.amount = 10000.0 + 1000.0 * (turn++ % 5);
        const auto start = std::chrono::steady_clock::now();
        QCoro::waitFor(engine.mortgageAdjust(now, prepay, earlier));
        times.push_back(millisecondsSince(start));
        state.PauseTiming();
        if (bookedCount(*plan.insId) != kTerm) {
            state.SkipWithError("the adjustment did not book every period again");
            break;
        }
        state.ResumeTiming();
    }
    dropPlan(plan);
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_MortgagePrepaidAtPeriodOne)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_InstallmentPrepaidAndCancelled(benchmark::State &state)
{
    seededInstallments();
    RecycleController &engine = RecycleController::instance();
    const InstallmentBean plan = savedAndBooked(newInstallment());
    std::vector<double> prepaid;
    std::vector<double> cancelled;
    for (auto _ : state) {
        const InstallmentBean now = *engine.installmentNow(*plan.insId);
        // The stored component of period 200 is the starting point; only its period, prepayment
        // flag and amount are set. The period must lie within 1 to 360, since the result is
        // dereferenced unchecked.
        InstallmentComponent component = *InstallmentCalculator::getComponentByPeriod(now, 200, false);
        component.peroid = 200;
        component.prepayment = true;
        // The principal that periods 1 to 199 left.
        double before = 0;
        for (const InstallmentComponent &stored : now.components.value_or(QList<InstallmentComponent>()))
            if (stored.peroid < 200)
                before += stored.amount;
        // With an even split, 199 periods of 100 make 19,900, which leaves 16,100 of the 36,000 to
        // prepay.
        component.amount = now.amount - before;
        const auto start = std::chrono::steady_clock::now();
        const InstallmentBean ended = QCoro::waitFor(engine.prepayInstallment(now, component));
        prepaid.push_back(millisecondsSince(start));
        const auto back = std::chrono::steady_clock::now();
        // The cancellation takes `ended`, the plan that the prepayment returned, because `now` was
        // read before it. It has its own clock, so the two steps are measured apart.
        QCoro::waitFor(engine.cancelPrepayment(ended, 200));
        cancelled.push_back(millisecondsSince(back));
        state.PauseTiming();
        // The two halves look at different moments: `ended` is the plan as the prepayment left it,
        // closed at period 200, while the count is read after the cancellation and must be back at
        // 360.
        if (ended.paidPeriod() != 200 || bookedCount(*plan.insId) != kTerm) {
            state.SkipWithError("the prepayment or its cancellation went wrong");
            break;
        }
        state.ResumeTiming();
    }
    dropPlan(plan);
    std::sort(prepaid.begin(), prepaid.end());
    // Seven runs give index 3, the fourth of the sorted times and so their middle. The main report
    // below is that of the cancellations; the prepayment appears only as this counter.
    if (!prepaid.empty())
        state.counters["prepaid_ms"] = prepaid[prepaid.size() / 2];
    reportMedianAndWorst(state, cancelled);
}
BENCHMARK(BM_InstallmentPrepaidAndCancelled)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_InstallmentFormFirstPaintAndScroll(benchmark::State &state)
{
    seededInstallments();
    settledBalancePass();
    // This plan is only built in memory and never saved, so there is nothing to drop at the end.
    const InstallmentBean plan = newMortgage();
    const QSize size(400, 760);
    QImage frame(size * 2, QImage::Format_ARGB32_Premultiplied);
    // The image has 800 × 1520 pixels for a page of 400 × 760. Without the ratio the page would be
    // painted at single scale into the top left quarter.
    frame.setDevicePixelRatio(2);
    std::vector<double> times;
    std::vector<double> scrolled;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto page = std::make_unique<InstallmentEditPage>(plan);
        page->resize(size);
        page->setAttribute(Qt::WA_DontShowOnScreen);
        page->QWidget::show();
        // Delivers the events already posted, such as layout requests, so that the page is laid
        // out before it is painted.
        QCoreApplication::sendPostedEvents();
        page->render(&frame);
        times.push_back(millisecondsSince(start));
        // Looked up after the first time is taken, so the search counts in neither figure.
        QScrollArea *scroll = page->findChild<QScrollArea *>();
        if (!scroll) {
            state.SkipWithError("the form has no scrolling body");
            break;
        }
        const auto down = std::chrono::steady_clock::now();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        page->render(&frame);
        scrolled.push_back(millisecondsSince(down));
        state.PauseTiming();
        // The page is destroyed and its leftover events handled while timing is paused, so each
        // run starts with no earlier form alive.
        page.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    std::sort(scrolled.begin(), scrolled.end());
    if (!scrolled.empty()) {
        state.counters["scroll_to_end_ms"] = scrolled[scrolled.size() / 2];
        state.counters["scroll_to_end_worst_ms"] = scrolled.back();
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_InstallmentFormFirstPaintAndScroll)->Unit(benchmark::kMillisecond)->Iterations(15);

// The booking of a whole mortgage against the same number of plain bills in
// one transaction.
void BM_MortgageBookingAgainstPlainInserts(benchmark::State &state)
{
    seededInstallments();
    double booking = 0;
    double inserts = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const InstallmentBean plan = savedAndBooked(newMortgage());
        booking += millisecondsSince(start);
        state.PauseTiming();
        // The mortgage goes before the plain bills are written, so its 360 rows are not in the
        // table during the second measurement.
        dropPlan(plan);
        state.ResumeTiming();

        QList<qint64> written;
        const QDateTime first = QDateTime::currentDateTime().addYears(-30);
        const auto plain = std::chrono::steady_clock::now();
        installmentSql().transaction([&] {
            for (int period = 0; period < kTerm; ++period) {
                BillBean bill;
                bill.income = 2;
                bill.tid = firstExpenseTid();
                bill.bid = 1;
                bill.cid = 1;
                // The level monthly payment of the mortgage above: with r = 0.049 / 12, 1,000,000
                // × r / (1 − (1 + r)^−360) is about 5307.27.
                bill.amount = 5307.27;
                // Counted from `first` each time and not from the bill before, so a short month
                // cannot shift the day of later bills.
                bill.billTime = DateTimeUtils::addMonths(first, period);
                // The ids are kept so that the cleanup deletes exactly the bills of this run.
                written << *BillController::instance().createOrUpdateBill(bill, false).rid;
            }
        });
        inserts += millisecondsSince(plain);
        state.PauseTiming();
        BillController::instance().deleteBillsDB(written);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    state.counters["booking_ms"] = booking / runs;
    state.counters["plain_inserts_ms"] = inserts / runs;
    // Both sums cover the same runs, so their ratio equals that of the two means; above 1 the
    // booking is slower than the plain bills.
    state.counters["booking_over_inserts"] = inserts > 0 ? booking / inserts : 0;
}
BENCHMARK(BM_MortgageBookingAgainstPlainInserts)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

PIMO_BENCHMARK_MAIN();
