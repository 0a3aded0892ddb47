// The reimbursement screens over the generated 100,000-bill database, in
// which every 50th expense is reimbursable (2,000 bills) and every 50th bill
// after it belongs to one project (2,000 bills, a tenth of them paid back):
// - the reimbursement page from building it until it is painted with its
//   list, against queryBills with loadAll of the same bills (ratio) and
//   against the page's own reading of them;
// - the pending tab's month figures from their grouped statement, and a
//   month further down scrolled into view until its rows are read and
//   painted;
// - its refresh after one saved bill (the refresh the debounce runs once the
//   save's event arrived; the wait itself is left out), against the same
//   query;
// - the project page from building it until its first page of rows is
//   listed, against the bare live-query delivery of all 2,000 (ratio);
// - a batch reimbursement of 500 bills against insertBills of 500 prepared
//   money-back bills (ratio).
// Each reports its median and its worst run.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "common/timer_source.h"
#include "core/db/db.h"
#include "core/db/query_subscription.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_where_sql.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/reimburse/reimburse_controller.h"
#include "features/functions/reimburse/reimburse_group_detail_controller.h"
#include "features/functions/reimburse/reimburse_group_detail_page.h"
#include "features/functions/reimburse/reimburse_group_manager_page.h"
#include "features/functions/reimburse/reimburse_manager_page.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr QSize kReimbursePageSize(440, 860);

struct ReimburseSeeded
{
    CommonGroupBean project;
    qint64 pending = 0;
    qint64 projectBills = 0;
};

const ReimburseSeeded &reimburseSeeded()
{
    static const ReimburseSeeded data = [] {
        seedBenchHome();
        SqlConnection &sql = DB::instance().sql();
        sql.execute(QStringLiteral("INSERT INTO common_group (type, name, sort, date) VALUES (1, '出差', 0, 0)"));
        const qint64 project = sql.rawQuery(QStringLiteral("SELECT MAX(cmgid) AS n FROM common_group"))
                                   .first()
                                   .optInteger(QStringLiteral("n"))
                                   .value_or(0);
        sql.execute(QStringLiteral("UPDATE bill_record SET canReimbursement = 1, income = 2 WHERE rid % 50 = 0"));
        sql.execute(QStringLiteral("UPDATE bill_record SET canReimbursement = 1, income = 2, reimburseGroup = ? "
                                   "WHERE rid % 50 = 1"),
                    {project});
        // A tenth of the project's bills were paid back, in batches of ten
        // at one time and account.
        sql.execute(QStringLiteral("UPDATE bill_record SET tid = 507, income = 1, canReimbursement = 0, "
                                   "billTime = 1700000000000 + (rid / 500) * 1000, cid = 1 "
                                   "WHERE rid % 50 = 1 AND rid % 500 = 1"),
                    {});
        CommonGroupManager::instance().reload();
        processEventsUntil([] { return !CommonGroupManager::instance().reimburseGroups().isEmpty(); });
        ReimburseSeeded made;
        made.project = *CommonGroupManager::instance().groupOf(project);
        made.pending = sql.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM bill_record WHERE rid % 50 = 0"))
                           .first()
                           .optInteger(QStringLiteral("n"))
                           .value_or(0);
        made.projectBills
            = sql.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM bill_record WHERE reimburseGroup = ?"), {project})
                  .first()
                  .optInteger(QStringLiteral("n"))
                  .value_or(0);
        return made;
    }();
    return data;
}

// Holds the calls views defer until the run starts them, so that the run
// times the page's refresh (its 500 ms debounce) and not the wait, nor the
// account balances' own pass after the save (their 300 ms debounce).
class ReimburseHeldTimers : public TimerSource
{
public:
    ReimburseHeldTimers() { clock_.start(); }
    qint64 elapsedMs() const override { return clock_.elapsed(); }
    Id start(std::chrono::milliseconds delay, const QObject *context, Callback callback) override
    {
        held_.push_back({++last_, delay, QPointer<QObject>(const_cast<QObject *>(context)), context != nullptr,
                         std::move(callback)});
        return last_;
    }
    void cancel(Id id) override
    {
        std::erase_if(held_, [id](const Held &held) { return held.id == id; });
    }
    bool holds(std::chrono::milliseconds delay) const
    {
        return std::any_of(held_.cbegin(), held_.cend(), [delay](const Held &held) { return held.delay == delay; });
    }
    // Runs the calls held with `delay`, or every call when none is given.
    void runHeld(std::optional<std::chrono::milliseconds> delay = std::nullopt)
    {
        std::vector<Held> due;
        std::erase_if(held_, [&](Held &held) {
            if (delay && held.delay != *delay)
                return false;
            due.push_back(std::move(held));
            return true;
        });
        for (Held &held : due) {
            if (!held.guarded || held.context)
                held.callback();
        }
    }

private:
    struct Held
    {
        Id id = 0;
        std::chrono::milliseconds delay {0};
        QPointer<QObject> context;
        bool guarded = false;
        Callback callback;
    };
    QElapsedTimer clock_;
    std::vector<Held> held_;
    Id last_ = 0;
};

template<class Page> void showReimburseOffscreen(Page &page)
{
    page.resize(kReimbursePageSize);
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.QWidget::show();
}

void BM_ReimbursePageFirstPaint(benchmark::State &state)
{
    reimburseSeeded();
    QImage frame(kReimbursePageSize * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto page = std::make_unique<ReimburseManagerPage>(std::nullopt);
        showReimburseOffscreen(*page);
        QApplication::processEvents();
        page->render(&frame);
        if (page->reimburseBillCount() == 0) {
            state.SkipWithError("the pending bills did not load");
            break;
        }
        times.push_back(millisecondsSince(start));
        state.counters["bills"] = page->reimburseBillCount();
        state.PauseTiming();
        page.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ReimbursePageFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ReimbursePageRefreshAfterASave(benchmark::State &state)
{
    reimburseSeeded();
    ReimburseHeldTimers timers;
    TimerSource::setCurrent(&timers);
    auto page = std::make_unique<ReimburseManagerPage>(std::nullopt);
    showReimburseOffscreen(*page);
    QApplication::processEvents();
    QImage frame(kReimbursePageSize * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    std::vector<double> times;
    double amount = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // Each run starts from a quiet page, as after a turn of the event
        // loop: the rows the last refresh replaced are deleted.
        timers.runHeld();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        BillBean bill = *BillController::instance().billOf(page->monthStats().first().bills.first().rid.value_or(0));
        bill.amount = amount++;
        // Saved as the bill editor saves, with its event.
        BillController::instance().createOrUpdateBill(bill);
        // The save's event reaches the page, which schedules its refresh.
        constexpr std::chrono::milliseconds pageWait(500);
        if (!processEventsUntil([&] { return timers.holds(pageWait); })) {
            state.SkipWithError("the save did not reach the page");
            break;
        }
        QApplication::processEvents();
        timers.runHeld(std::chrono::milliseconds(300));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        timers.runHeld(pageWait);
        page->render(&frame);
        times.push_back(millisecondsSince(start));
        if (page->monthStats().first().bills.first().amount != amount - 1) {
            state.SkipWithError("the refresh did not read the saved bill");
            break;
        }
    }
    page.reset();
    TimerSource::setCurrent(nullptr);
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ReimbursePageRefreshAfterASave)->Unit(benchmark::kMillisecond)->Iterations(10);

// Times `read`, which returns the bills it read.
template<class Read> void timeReimburseReading(benchmark::State &state, Read read)
{
    reimburseSeeded();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QList<BillBean> bills = read();
        benchmark::DoNotOptimize(bills.size());
        times.push_back(millisecondsSince(start));
        state.counters["bills"] = double(bills.size());
    }
    reportMedianAndWorst(state, times);
}

void BM_ReimbursePendingQuery(benchmark::State &state)
{
    timeReimburseReading(state, [] {
        BillQuery query;
        query.loadAll = true;
        query.where.extCondition.append(ReimburseController::tabCondition(ReimburseController::pending, false));
        query.where.extCondition.append(SqlFragment("A.reimburseGroup IS NULL"));
        return BillController::instance().queryBills(query);
    });
}
BENCHMARK(BM_ReimbursePendingQuery)->Unit(benchmark::kMillisecond)->Iterations(10);

// The page's own reading of the same bills (their combined parts and
// money-back bills, not their accounts, tags or split).
void BM_ReimbursePendingRead(benchmark::State &state)
{
    timeReimburseReading(state, [] {
        ReimburseTabContent content;
        ReimburseController::loadTabBills(content, ReimburseController::pending, std::nullopt, false, {}, std::nullopt);
        return content.bills;
    });
}
BENCHMARK(BM_ReimbursePendingRead)->Unit(benchmark::kMillisecond)->Iterations(10);

// The pending tab's month figures (the kept per-month reimbursement figures
// grouped by month, the few combined payments and bills without a plain time
// read whole), as the page's refresh runs them.
void BM_ReimbursePendingMonths(benchmark::State &state)
{
    reimburseSeeded();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ReimburseTabContent content;
        const QList<ReimburseBillMonthStats> months = ReimburseController::loadTabMonths(
            content, ReimburseController::pending, std::nullopt, false, {}, std::nullopt);
        benchmark::DoNotOptimize(months.size());
        times.push_back(millisecondsSince(start));
        state.counters["months"] = double(months.size());
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ReimbursePendingMonths)->Unit(benchmark::kMillisecond)->Iterations(10);

// A month further down the pending tab scrolled into view until its rows
// are read and painted (the page opened at its top, then moved a screen at
// a time until a month not yet read comes within reach). `whole_ms`: the
// median of the whole scroll until then, every step with its repaint.
void BM_ReimbursePendingScrollAMonthIn(benchmark::State &state)
{
    reimburseSeeded();
    QImage frame(kReimbursePageSize * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    std::vector<double> times;
    std::vector<double> wholes;
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<ReimburseManagerPage>(std::nullopt);
        showReimburseOffscreen(*page);
        QApplication::processEvents();
        const auto read = [&page] {
            return std::count_if(page->monthStats().cbegin(), page->monthStats().cend(),
                                 [](const ReimburseBillMonthStats &month) { return month.loaded; });
        };
        const auto before = read();
        QScrollBar *bar = page->listScroll()->verticalScrollBar();
        // A quarter of a screen a step; the step that brings a month not
        // read within reach is the one timed, with the paint after it.
        const int step = page->listScroll()->viewport()->height() / 4;
        state.ResumeTiming();
        double stepMs = 0;
        const auto scrollStart = std::chrono::steady_clock::now();
        while (read() == before && bar->value() < bar->maximum()) {
            const auto start = std::chrono::steady_clock::now();
            bar->setValue(bar->value() + step);
            QApplication::processEvents();
            if (read() != before)
                page->render(&frame);
            stepMs = millisecondsSince(start);
        }
        times.push_back(stepMs);
        wholes.push_back(millisecondsSince(scrollStart));
        state.counters["months_read"] = double(read());
        state.PauseTiming();
        page.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    std::sort(wholes.begin(), wholes.end());
    if (!wholes.empty())
        state.counters["whole_ms"] = wholes[wholes.size() / 2];
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ReimbursePendingScrollAMonthIn)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ReimburseProjectPageOpen(benchmark::State &state)
{
    const ReimburseSeeded &data = reimburseSeeded();
    QImage frame(kReimbursePageSize * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto page = std::make_unique<ReimburseGroupDetailPage>(ReimburseController::getGroupStats(data.project));
        showReimburseOffscreen(*page);
        if (!processEventsUntil([&] { return page->billList()->billModel()->rowCount() > 0; })) {
            state.SkipWithError("the project's bills did not load");
            break;
        }
        page->render(&frame);
        times.push_back(millisecondsSince(start));
        state.counters["rows"] = double(page->controller().bills.get().size());
        state.PauseTiming();
        page.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["project_bills"] = double(data.projectBills);
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ReimburseProjectPageOpen)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ReimburseProjectBareDelivery(benchmark::State &state)
{
    const ReimburseSeeded &data = reimburseSeeded();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        BillsStreamQuery query;
        query.where.extCondition.append(SqlFragment("A.reimburseGroup = ?", {*data.project.cmgid}));
        QuerySubscription subscription;
        qsizetype delivered = 0;
        subscription.follow(BillController::instance().queryBillsAsStream(query),
                            [&delivered](const QList<BillBean> &rows) { delivered = rows.size(); });
        if (!processEventsUntil([&] { return delivered > 0; })) {
            state.SkipWithError("nothing delivered");
            break;
        }
        times.push_back(millisecondsSince(start));
        subscription.cancel();
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ReimburseProjectBareDelivery)->Unit(benchmark::kMillisecond)->Iterations(10);

// 500 pending bills, each paid back in full.
QList<BillBean> batchOfPending()
{
    BillQuery query;
    query.loadAll = true;
    query.where.extCondition.append(ReimburseController::tabCondition(ReimburseController::pending, false));
    query.where.extCondition.append(SqlFragment("A.reimburseGroup IS NULL"));
    query.offset = 0;
    query.pageSize = 500;
    return BillController::instance().queryBills(query);
}

// What this process has handed to write calls so far (the log, the file, the
// statement journals), in MiB: the batch's cost is mostly pages written.
double reimburseWrittenMib()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toDouble() / (1024.0 * 1024.0);
    }
    return 0;
}

void BM_ReimburseBatchOf500(benchmark::State &state)
{
    reimburseSeeded();
    std::vector<double> times;
    std::vector<double> written;
    for (auto _ : state) {
        state.PauseTiming();
        QList<BillBean> bills = batchOfPending();
        ReimburseShareMap shares;
        for (const BillBean &bill : bills)
            shares.append({bill.rid.value_or(0), bill.amount.value_or(0)});
        state.ResumeTiming();
        const double writtenBefore = reimburseWrittenMib();
        const auto start = std::chrono::steady_clock::now();
        ReimburseController::multiRemiburse(bills, shares, std::nullopt, QDateTime::currentDateTime());
        times.push_back(millisecondsSince(start));
        written.push_back(reimburseWrittenMib() - writtenBefore);
        state.PauseTiming();
        QList<qint64> ids;
        for (const BillBean &bill : bills)
            ids.append(bill.rid.value_or(0));
        ReimburseController::cancelReimburse(ids);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    std::sort(written.begin(), written.end());
    if (!written.empty())
        state.counters["written_mib"] = written[written.size() / 2];
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ReimburseBatchOf500)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReimburseInsertOf500(benchmark::State &state)
{
    reimburseSeeded();
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        QList<BillBean> prepared;
        for (const BillBean &bill : batchOfPending()) {
            BillBean back = bill.copy();
            back.rid.reset();
            back.tid = SystemTid::reimbursement;
            back.income = BillKind::income;
            back.extend2 = QString::number(bill.rid.value_or(0));
            prepared.append(back);
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const QList<qint64> ids = BillController::instance().insertBills(prepared);
        times.push_back(millisecondsSince(start));
        state.PauseTiming();
        BillController::instance().deleteBillsDB(ids);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ReimburseInsertOf500)->Unit(benchmark::kMillisecond)->Iterations(5);

// Run last: 200 more projects, each holding five of the pending expenses.
int reimburseManyProjects()
{
    static const int made = [] {
        reimburseSeeded();
        SqlConnection &sql = DB::instance().sql();
        const qint64 first = sql.rawQuery(QStringLiteral("SELECT MAX(cmgid) AS n FROM common_group"))
                                 .first()
                                 .optInteger(QStringLiteral("n"))
                                 .value_or(0)
            + 1;
        for (int index = 0; index < 200; ++index)
            sql.execute(QStringLiteral("INSERT INTO common_group (type, name, sort, date) VALUES (1, ?, ?, 0)"),
                        {QStringLiteral("项目 %1").arg(index + 1), index + 1});
        sql.execute(QStringLiteral("UPDATE bill_record SET reimburseGroup = ? + (rid / 50) % 200 "
                                   "WHERE rid % 50 = 0 AND rid < 50000"),
                    {first});
        CommonGroupManager::instance().reload();
        processEventsUntil([] { return CommonGroupManager::instance().reimburseGroups().size() > 200; });
        return int(CommonGroupManager::instance().reimburseGroups().size());
    }();
    return made;
}

void BM_ReimburseProjectManagerFirstPaint(benchmark::State &state)
{
    const int projects = reimburseManyProjects();
    QImage frame(kReimbursePageSize * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto page = std::make_unique<ReimburseGroupManagerPage>();
        showReimburseOffscreen(*page);
        QApplication::processEvents();
        page->render(&frame);
        if (page->shownGroups().size() < 200) {
            state.SkipWithError("the projects did not load");
            break;
        }
        times.push_back(millisecondsSince(start));
        state.PauseTiming();
        page.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["projects"] = projects;
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ReimburseProjectManagerFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

PIMO_BENCHMARK_MAIN();
