// The reimbursement screens over the generated 100,000-bill database, in
// which every 50th expense is reimbursable (2,000 bills) and every 50th bill
// after it belongs to one project (2,000 bills, a tenth of them paid back):
// - the reimbursement page from building it until it is painted with its
//   list, against queryBills with loadAll of the same bills (ratio);
// - its refresh after one saved bill (the refresh the debounce runs), against
//   the same query;
// - the project page from building it until its 2,000 rows are listed,
//   against the bare live-query delivery of the same rows (ratio);
// - a batch reimbursement of 500 bills against insertBills of 500 prepared
//   money-back bills (ratio).
// Each reports its median and its worst run.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "core/db/db.h"
#include "core/db/query_subscription.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_where_sql.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/reimburse/reimburse_controller.h"
#include "features/functions/reimburse/reimburse_group_detail_controller.h"
#include "features/functions/reimburse/reimburse_group_detail_page.h"
#include "features/functions/reimburse/reimburse_manager_page.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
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
        made.projectBills =
            sql.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM bill_record WHERE reimburseGroup = ?"), {project})
                .first()
                .optInteger(QStringLiteral("n"))
                .value_or(0);
        return made;
    }();
    return data;
}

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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        BillBean bill = *BillController::instance().billOf(page->content().bills.first().rid.value_or(0));
        bill.amount = amount++;
        BillController::instance().createOrUpdateBill(bill, false);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        page->refresh();
        page->render(&frame);
        times.push_back(millisecondsSince(start));
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ReimbursePageRefreshAfterASave)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ReimbursePendingQuery(benchmark::State &state)
{
    reimburseSeeded();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        BillQuery query;
        query.loadAll = true;
        query.where.extCondition.append(ReimburseController::tabCondition(ReimburseController::pending, false));
        query.where.extCondition.append(SqlFragment("A.reimburseGroup IS NULL"));
        const QList<BillBean> bills = BillController::instance().queryBills(query);
        benchmark::DoNotOptimize(bills.size());
        times.push_back(millisecondsSince(start));
        state.counters["bills"] = double(bills.size());
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ReimbursePendingQuery)->Unit(benchmark::kMillisecond)->Iterations(10);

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

void BM_ReimburseBatchOf500(benchmark::State &state)
{
    reimburseSeeded();
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        QList<BillBean> bills = batchOfPending();
        ReimburseShareMap shares;
        for (const BillBean &bill : bills)
            shares.append({bill.rid.value_or(0), bill.amount.value_or(0)});
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        ReimburseController::multiRemiburse(bills, shares, std::nullopt, QDateTime::currentDateTime());
        times.push_back(millisecondsSince(start));
        state.PauseTiming();
        QList<qint64> ids;
        for (const BillBean &bill : bills)
            ids.append(bill.rid.value_or(0));
        ReimburseController::cancelReimburse(ids);
        QApplication::processEvents();
        state.ResumeTiming();
    }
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

} // namespace

PIMO_BENCHMARK_MAIN();
