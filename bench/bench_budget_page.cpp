// The budgets page over the generated 100,000-bill database: book 1 starts
// its months on the 10th, the month options carry over and deduct since a
// year ago, and the current month holds a book budget and 30 category
// budgets, 10 of them with two sub-category budgets, each with a row in the
// twelve months before. Measures the page from new until every figure is in
// and painted; one bill saved until every figure shows it; the spending sums
// of one refresh against one grouped statement over the same bills and
// periods (and against each budget's own walk); and the detail page's first paint with its first 20 bills. A
// saved bill is timed as a window repainting what it changed and with the
// whole page rendered afresh.
// Reports the median and the worst.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "common/clock.h"
#include "common/date_time_utils.h"
#include "core/db/app_database.h"
#include "core/db/daos/budget_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_repository.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/budget_manager.h"
#include "core/managers/kv_manager.h"
#include "features/functions/budget/budget_detail_page.h"
#include "features/functions/budget/budget_manager_page.h"
#include "widgets/budget_widget.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr int kCategories = 30;
constexpr int kWithSubs = 10;
// Longer than the page waits after a change of bills before it reads every
// budget again.
constexpr qint64 kQuietPageMs = 200;

QList<qint64> budgetTids;
qint64 savedTid = 0;

void drainPosted()
{
    while (QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents)) { }
}

QCoro::Task<> storeSetting(BudgetSetting setting)
{
    co_await KVManager::instance().writeObject(BudgetSetting::storageKey(2), std::optional<BudgetSetting>(setting));
}

// The month of the generated bills' last one.
QDateTime largeBookMonth()
{
    static const QDateTime month = [] {
        const QList<SqlRow> last
            = dbInstance().database().rawQuery(QStringLiteral("SELECT MAX(billTime) AS t FROM bill_record"));
        const qint64 ms = last.isEmpty() ? 0 : last.first().optInteger(QStringLiteral("t")).value_or(0);
        return convertToBudgetDBDate(2, QDateTime::fromMSecsSinceEpoch(ms).addDays(-1), 1);
    }();
    return month;
}

void budgetPageSeeded()
{
    static const bool seeded = [] {
        seedBenchHome();
        SqlConnection &sql = dbInstance().database();
        sql.execute(QStringLiteral("UPDATE bill_book SET extend2 = '10' WHERE bid = 1"));
        BookManager::instance().reload();
        drainPosted();
        QList<BillTypeBean> tops;
        QHash<qint64, QList<BillTypeBean>> subs;
        for (const BillTypeBean &type : BillTypeManager::instance().types()) {
            if (type.income != 2 || !type.tid)
                continue;
            if (type.fatherTid.value_or(0) > 0)
                subs[*type.fatherTid].append(type);
            else
                tops.append(type);
        }
        // Parents with two sub-categories first, so that ten of them carry subs.
        std::stable_sort(tops.begin(), tops.end(), [&subs](const BillTypeBean &a, const BillTypeBean &b) {
            return subs.value(*a.tid).size() >= 2 && subs.value(*b.tid).size() < 2;
        });
        const QDateTime now = Clock::now();
        const int startDay = 10;
        BudgetDao &dao = dbInstance().dao<BudgetDao>();
        QList<BudgetBean> rows;
        for (int month = 0; month <= 12; ++month) {
            const QDateTime key = convertToBudgetDBDate(2, now.addMonths(-month), startDay);
            rows.append(BudgetBean {.type = 2, .bid = 1, .amount = 30000, .date = key});
            int withSubs = 0;
            for (int index = 0; index < tops.size() && index < kCategories; ++index) {
                const qint64 tid = *tops.at(index).tid;
                rows.append(BudgetBean {.type = 2, .bid = 1, .tid = tid, .amount = 800, .sort = index, .date = key});
                if (month == 0)
                    budgetTids.append(tid);
                const QList<BillTypeBean> own = subs.value(tid);
                if (withSubs < kWithSubs && own.size() >= 2) {
                    ++withSubs;
                    for (int sub = 0; sub < 2; ++sub)
                        rows.append(BudgetBean {
                            .type = 2, .bid = 1, .tid = own.at(sub).tid, .amount = 300, .sort = sub, .date = key});
                }
            }
        }
        // The same budgets over book 2, which holds a fifth of the generated
        // bills (its months start on the 1st), for the twelve months up to
        // the generated bills' last one.
        const qsizetype ownRows = rows.size();
        for (qsizetype index = 0; index < ownRows; ++index) {
            BudgetBean copy = rows.at(index);
            copy.bid = 2;
            copy.date = convertToBudgetDBDate(2, largeBookMonth().addMonths(-int(index / (ownRows / 13))), 1);
            rows.append(copy);
        }
        for (BudgetBean &row : rows) {
            row.createTime = now;
            row.updateTime = now;
        }
        dao.insertsFn(rows);
        BudgetSetting setting;
        setting.carry = true;
        setting.deduct = true;
        setting.start = now.addMonths(-12);
        QCoro::waitFor(storeSetting(setting));
        savedTid = budgetTids.value(0, firstExpenseTid());
        drainPosted();
        return true;
    }();
    (void)seeded;
}

// Every card of the page and the book panel have their figures.
bool figuresIn(BudgetManagerPage &page)
{
    if (!page.bookPanel() || page.bookPanel()->statistics().amount == 0)
        return false;
    const QList<TopTypeBudgetCard *> cards = page.cards();
    if (cards.size() < std::min<qsizetype>(kCategories, budgetTids.size()))
        return false;
    for (const TopTypeBudgetCard *card : cards) {
        if (card->statistics().amount == 0)
            return false;
        for (const BudgetBean &sub : card->inputs().subBudgets) {
            if (card->subStatistics(*sub.tid).amount == 0)
                return false;
        }
    }
    return true;
}

std::optional<double> pageShownOnce()
{
    const auto start = std::chrono::steady_clock::now();
    BudgetManagerPage page;
    page.resize(1000, 860);
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.show();
    if (!processEventsUntil([&] { return figuresIn(page); }))
        return std::nullopt;
    QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
    page.render(&frame);
    return millisecondsSince(start);
}

void BM_BudgetPageShown(benchmark::State &state)
{
    budgetPageSeeded();
    // The process's first page also loads the fonts: timed on its own.
    static const std::optional<double> first = pageShownOnce();
    if (first)
        state.counters["first_ms"] = *first;
    std::vector<double> times;
    for (auto _ : state) {
        const std::optional<double> elapsed = pageShownOnce();
        if (!elapsed) {
            state.SkipWithError("the figures never arrived");
            break;
        }
        times.push_back(*elapsed);
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_BudgetPageShown)->Unit(benchmark::kMillisecond)->Iterations(10);

// The budgets page shown at 1000 × 860, as a window on screen or kept off
// it, with a frame that `render()` draws the whole of it into.
struct ShownBudgetPage
{
    BudgetManagerPage page;
    QImage frame;

    explicit ShownBudgetPage(bool onScreen)
        : frame(QSize(1000, 860), QImage::Format_ARGB32_Premultiplied)
    {
        page.resize(1000, 860);
        if (!onScreen)
            page.setAttribute(Qt::WA_DontShowOnScreen);
        page.show();
    }
    void render() { page.render(&frame); }
};

// Arg 0: the page is a window that repaints what the saved bill changed, and
// the run ends with the first paint pass after every figure showed it. Arg 1:
// the whole page is rendered afresh once they showed it.
void BM_BudgetPageBillSave(benchmark::State &state)
{
    budgetPageSeeded();
    const bool repaintsItself = state.range(0) == 0;
    ShownBudgetPage shown(repaintsItself);
    BudgetManagerPage &page = shown.page;
    PaintsBelow paints(&page);
    SaveUntilShownRuns runs(paints, repaintsItself);
    if (!runs.settle(shown, [&] { return figuresIn(page); })) {
        state.SkipWithError("the figures never arrived");
        return;
    }
    drainPosted();
    TopTypeBudgetCard *target = nullptr;
    for (TopTypeBudgetCard *card : page.cards()) {
        if (*card->inputs().budget.tid == savedTid)
            target = card;
    }
    if (!target) {
        state.SkipWithError("no card for the saved type");
        return;
    }
    // The write alone, for telling the page's share from the database's.
    std::vector<double> writes;
    for (auto _ : state) {
        state.PauseTiming();
        // Each run saves from a quiet page: what an earlier run left (the
        // page's later reading of every budget once the bills have been quiet
        // for a moment) is done before it and is no part of it.
        {
            QElapsedTimer quiet;
            quiet.start();
            while (quiet.elapsed() < kQuietPageMs)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        drainPosted();
        const double before = target->statistics().payout;
        const double bookBefore = page.bookPanel()->statistics().payout;
        BillBean bill;
        bill.bid = 1;
        bill.tid = savedTid;
        bill.income = BillKind::expense;
        bill.amount = 1;
        bill.billTime = Clock::now();
        runs.prepare();
        state.ResumeTiming();
        runs.start();
        BillController::instance().createOrUpdateBill(bill);
        writes.push_back(runs.elapsed());
        if (!processEventsUntil([&] {
                return target->statistics().payout > before + 0.5
                    && page.bookPanel()->statistics().payout > bookBefore + 0.5;
            })) {
            state.SkipWithError("the figures never showed the bill");
            break;
        }
        if (!runs.finish([&] { shown.render(); })) {
            state.SkipWithError("the page never repainted");
            break;
        }
    }
    std::sort(writes.begin(), writes.end());
    if (!writes.empty())
        state.counters["write_median_ms"] = writes[writes.size() / 2];
    runs.report(state);
}
BENCHMARK(BM_BudgetPageBillSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// One refresh's spending sums (every category's figures read together, as
// the page reads them) against one grouped statement of the payout by type
// over the same bills and periods, and against each budget's own walk.
void BM_BudgetRefreshSumsAgainstOneStatement(benchmark::State &state)
{
    budgetPageSeeded();
    const BudgetManager rows(true, 1, 2);
    const QList<BudgetBean> budgets = rows.getBookTypeBudgets(rows.date());
    const BudgetSetting setting = BudgetSetting::stored(2);
    std::vector<double> refreshes;
    std::vector<double> walks;
    std::vector<double> statements;
    const BudgetPeriod period = BudgetStatistics::dateRange(2, rows.date(), 10);
    const QDateTime walkStart
        = DateTimeUtils::copyWith(convertToBudgetDBDate(2, setting.start, 10), std::nullopt, std::nullopt, 10);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const QList<BudgetStatistics> together = BudgetStatistics::figures(budgets, setting, true);
        benchmark::DoNotOptimize(together);
        refreshes.push_back(millisecondsSince(start));
        start = std::chrono::steady_clock::now();
        for (const BudgetBean &budget : budgets) {
            auto stream = BudgetStatistics::statisticsStream(budget, setting, true);
            std::optional<BudgetStatistics> figures;
            stream->listen(qApp, [&figures](const BudgetStatistics &value) { figures = value; });
            processEventsUntil([&] { return figures.has_value(); });
        }
        walks.push_back(millisecondsSince(start));
        start = std::chrono::steady_clock::now();
        dbInstance().database().rawQuery(
            QStringLiteral("SELECT tid, strftime('%Y-%m', billTime / 1000 - 9 * 86400, 'unixepoch', 'localtime') AS m, "
                           "SUM(amount) FROM bill_record WHERE bid = 1 AND income = 2 AND billTime >= ?1 AND "
                           "billTime < ?2 GROUP BY tid, m"),
            {walkStart.toMSecsSinceEpoch(), period.end->toMSecsSinceEpoch()});
        statements.push_back(millisecondsSince(start));
    }
    std::sort(refreshes.begin(), refreshes.end());
    std::sort(walks.begin(), walks.end());
    std::sort(statements.begin(), statements.end());
    if (!refreshes.empty()) {
        state.counters["refresh_median_ms"] = refreshes[refreshes.size() / 2];
        state.counters["walks_median_ms"] = walks[walks.size() / 2];
        state.counters["statement_median_ms"] = statements[statements.size() / 2];
        state.counters["ratio"] = refreshes[refreshes.size() / 2] / std::max(0.001, statements[statements.size() / 2]);
    }
}
BENCHMARK(BM_BudgetRefreshSumsAgainstOneStatement)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same refresh over book 2 and its fifth of the bills: every budget of
// the month, the book's own included, read together and each walked alone.
// Stops with an error where the two readings of a budget differ by more
// than the last bits of their sums.
void BM_BudgetRefreshOfALargeBook(benchmark::State &state)
{
    budgetPageSeeded();
    const BudgetManager rows(false, 2, 2, largeBookMonth());
    QList<BudgetBean> budgets = rows.getBookTypeBudgets(rows.date());
    if (const std::optional<BudgetBean> book = rows.getBookBudget(rows.date()))
        budgets.prepend(*book);
    BudgetSetting setting;
    setting.carry = true;
    setting.deduct = true;
    setting.start = largeBookMonth().addMonths(-12);
    std::vector<double> together;
    std::vector<double> alone;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const QList<BudgetStatistics> read = BudgetStatistics::figures(budgets, setting, true);
        together.push_back(millisecondsSince(start));
        start = std::chrono::steady_clock::now();
        QList<BudgetStatistics> walked;
        for (const BudgetBean &budget : budgets)
            walked.append(BudgetStatistics::figures(budget, setting, true));
        alone.push_back(millisecondsSince(start));
        // The sums of many fractional amounts may differ in their last bits
        // with the order SQLite adds them in; anything a cent could show is
        // a fault.
        const auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
        for (qsizetype index = 0; index < budgets.size(); ++index) {
            const BudgetStatistics &a = read.at(index);
            const BudgetStatistics &b = walked.at(index);
            if (a.count != b.count || !near(a.amount, b.amount) || !near(a.payout, b.payout)
                || !near(a.income, b.income) || !near(a.carry, b.carry) || !near(a.deduct, b.deduct)) {
                state.SkipWithError("a budget read together differs from its own walk");
                return;
            }
        }
        state.counters["bills_of_the_book_budget"] = double(read.value(0).count);
    }
    std::sort(together.begin(), together.end());
    std::sort(alone.begin(), alone.end());
    if (!together.empty()) {
        state.counters["budgets"] = double(budgets.size());
        state.counters["together_median_ms"] = together[together.size() / 2];
        state.counters["walks_median_ms"] = alone[alone.size() / 2];
    }
}
BENCHMARK(BM_BudgetRefreshOfALargeBook)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BudgetDetailShown(benchmark::State &state)
{
    budgetPageSeeded();
    const BudgetManager rows(true, 1, 2);
    const std::optional<BudgetBean> budget = rows.getBookTypeBudget(savedTid, rows.date());
    if (!budget) {
        state.SkipWithError("no budget to show");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        BudgetDetailPage page(*budget, std::nullopt, false);
        page.resize(800, 860);
        page.setAttribute(Qt::WA_DontShowOnScreen);
        page.QWidget::show();
        if (!processEventsUntil(
                [&] { return page.repository()->length() >= 20 || page.repository()->noMore().get(); })) {
            state.SkipWithError("the bills never arrived");
            break;
        }
        QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
        page.render(&frame);
        times.push_back(millisecondsSince(start));
        state.counters["bills"] = double(page.repository()->length());
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_BudgetDetailShown)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

PIMO_BENCHMARK_MAIN()
