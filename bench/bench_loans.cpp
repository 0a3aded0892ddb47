// The loan pages over the generated 100,000-bill database with 300 loans
// (150 borrowed, 150 lent) holding 3,000 loan bills: the list page from
// building it until its first paint shows every card with its figures and the
// statistics card; a repayment from saving it until the list repaints its
// card and the statistics card with it; and, in the same run, the statistics
// of every loan as the pages read them (one statement per loan) against one
// grouped statement over the same bills, and with against without the
// `extend3` index, each printed as a ratio.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "core/db/beans/bill_bean.h"
#include "core/db/db.h"
#include "core/db/schema.h"
#include "core/db/sql_connection.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/loan/loan_card.h"
#include "features/functions/loan/loan_figures.h"
#include "features/functions/loan/loan_manager_page.h"
#include "features/functions/loan/loan_save.h"
#include "platform/key_value_store.h"

#include <QApplication>
#include <QDateTime>
#include <QImage>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr QSize kPageSize(440, 860);
// Has to be even: the types alternate, and the list page is checked against kLoans / 2 cards, the
// 150 of one type.
constexpr int kLoans = 300;
constexpr int kBillsPerLoan = 10;

SqlConnection &sql()
{
    return DB::instance().sql();
}

// Each loan: its principal of 1,000, six repayments of 50 and three interest
// bills of 5, spread over the last months; due dates from ten days past to a
// month ahead.
void seeded()
{
    // A static initializer runs once per process, so the first benchmark to call this seeds and
    // the later ones find the rows in place.
    static const bool done = [] {
        seedBenchHome();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        constexpr qint64 day = 86'400'000;
        sql().transaction([now] {
            for (int i = 0; i < kLoans; ++i)
                sql().execute(QStringLiteral("INSERT INTO common_group (type, name, sort) VALUES (2, ?, ?)"),
                              {QStringLiteral("借款人%1").arg(i), qint64(i)});
            // A loan keeps its contact's id as text in `name`. The contacts were inserted one
            // after the other, so firstContact + i is the i-th, provided that the lowest type-2 id
            // is the first of them.
            const qint64 firstContact = sql()
                                            .rawQuery(QStringLiteral("SELECT MIN(cmgid) AS n FROM common_group "
                                                                     "WHERE type = 2"))
                                            .first()
                                            .optInteger(QStringLiteral("n"))
                                            .value_or(1);
            for (int i = 0; i < kLoans; ++i) {
                const qint64 loanType = i % 2 == 0 ? LoanFigures::kBorrowed : LoanFigures::kLent;
                sql().execute(QStringLiteral("INSERT INTO loan (name, loanType, amount, bid, reckon, cid, state, sort, "
                                             "date, backDate) VALUES (?, ?, 1000, 1, 1, 1, 0, ?, ?, ?)"),
                              {QString::number(firstContact + i), loanType, qint64(i), now - qint64(i) * day,
                               now + qint64(i % 40 - 10) * day});
                // Read before the bills go in: last_insert_rowid() gives the latest insert of this
                // connection, so after the first bill it would no longer be the loan's id.
                const qint64 lid = sql()
                                       .rawQuery(QStringLiteral("SELECT last_insert_rowid() AS n"))
                                       .first()
                                       .optInteger(QStringLiteral("n"))
                                       .value_or(0);
                // Bills name their loan by this text in `extend3`; the grouped statement casts
                // `lid` to text for the same reason.
                const QString key = QString::number(lid);
                // Bill 0 is the principal, 1 to 6 are repayments (300 in all) and 7 to 9 interest
                // (15 in all).
                for (int b = 0; b < kBillsPerLoan; ++b) {
                    qint64 tid = LoanFigures::principalTid(loanType);
                    int income = BillKind::loan;
                    double amount = 1000;
                    if (b >= 1 && b <= 6) {
                        tid = LoanFigures::repaymentTid(loanType);
                        amount = 50;
                    } else if (b > 6) {
                        tid = LoanFigures::interestTid(loanType);
                        income = LoanFigures::interestKind(loanType);
                        amount = 5;
                    }
                    const qint64 time = now - qint64(i) * day + qint64(b) * 3'600'000;
                    sql().execute(QStringLiteral("INSERT INTO bill_record (bid, cid, tid, income, billTime, amount, "
                                                 "createTime, modifyTime, extend3) VALUES (1, 1, ?, ?, ?, ?, ?, ?, ?)"),
                                  {tid, qint64(income), time, amount, time, time, key});
                }
            }
        });
        // The rows above went in as plain SQL, past the managers, so both have to read again once
        // the transaction is over.
        CommonGroupManager::instance().reload();
        QCoro::waitFor(CashManager::instance().reload());
        // Waits for exactly 300, so the generated database must bring no loans of its own.
        processEventsUntil([] { return CashManager::instance().loans().size() == kLoans; });
        KeyValueStore::instance().write(QString::fromLatin1(LoanManagerPage::kTabKey),
                                        KeyValueStore::Json(int(LoanFigures::kBorrowed)));
        KeyValueStore::instance().write(QStringLiteral("loan_manager"), KeyValueStore::Json(true));
        return true;
    }();
    Q_UNUSED(done);
}

// The caller owns the page. It is laid out and can be rendered without appearing on the screen,
// and may still be building cards when it is returned.
std::unique_ptr<LoanManagerPage> shownList()
{
    auto page = std::make_unique<LoanManagerPage>(0);
    page->resize(kPageSize);
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    // The posted layout requests, not yet the next pass of the event loop.
    QCoreApplication::sendPostedEvents();
    return page;
}

// Null while the page has no card for the loan. Callers look it up again after a write, as the
// page may have put another widget in its place.
LoanCard *cardOf(QWidget &page, qint64 lid)
{
    return page.findChild<LoanCard *>(QStringLiteral("LoanCard_%1").arg(lid));
}

// Lets the accounts' debounced pass after a write run outside the timings.
void settle()
{
    // A fixed span, not a condition: processEvents() returns as soon as nothing is pending, which
    // can be before a running timer fires.
    const auto start = std::chrono::steady_clock::now();
    while (millisecondsSince(start) < 450)
        QApplication::processEvents();
}

void BM_LoanListFirstPaint(benchmark::State &state)
{
    seeded();
    // Twice the page's size with a pixel ratio of 2: 880 x 1720 pixels that the page paints as 440
    // x 860. Made once, so no round pays for it.
    QImage frame(kPageSize * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    std::vector<double> times;
    std::vector<double> whole;
    qsizetype cards = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<LoanManagerPage> page = shownList();
        page->render(&frame);
        // What the window shows: the statistics card and the first cards.
        cards = page->findChildren<LoanCard *>().size();
        if (cards == 0 || !page->statisticsCard()) {
            state.SkipWithError("the list did not show its loans with their statistics");
            break;
        }
        // Taken before the event loop runs again, so the cards still to be built are left out; the
        // count and the check above are inside it.
        times.push_back(millisecondsSince(start));
        // And every card made, for the whole list.
        processEventsUntil([&] { return !page->isBuilding(); });
        // Runs from the same start, so the whole-list time includes the first paint.
        whole.push_back(millisecondsSince(start));
        if (page->cells().size() != kLoans / 2) {
            state.SkipWithError("the list did not make every card");
            break;
        }
        state.PauseTiming();
        page.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["cards_at_first_paint"] = double(cards);
    std::sort(whole.begin(), whole.end());
    // Empty when the first round failed, and indexing would then read past the end. With 15
    // rounds, index 7 is the true middle.
    if (!whole.empty())
        state.counters["all_cards_ms"] = whole[whole.size() / 2];
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_LoanListFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_LoanRepaymentShown(benchmark::State &state)
{
    seeded();
    std::unique_ptr<LoanManagerPage> page = shownList();
    QImage frame(kPageSize * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    const QList<LoanBean> loans = page->listed();
    std::vector<double> times;
    std::vector<double> saving;
    int turn = 0;
    for (auto _ : state) {
        // Each round repays the next loan, starting over after the last. The list must not be
        // empty, as the remainder would divide by zero.
        const LoanBean loan = loans.at(turn++ % loans.size());
        LoanCard *before = cardOf(*page, *loan.lid);
        // Kept only to compare its address: a different pointer later tells that the page has made
        // the statistics card anew.
        QWidget *statisticsBefore = page->statisticsCard();
        if (!before || !statisticsBefore) {
            state.SkipWithError("the loan has no card");
            break;
        }
        // Read in each round, since the bills saved here stay in the database.
        const double paid = before->statistics().paid;
        BillBean bill;
        bill.income = BillKind::loan;
        bill.tid = LoanFigures::repaymentTid(loan.loanType);
        bill.amount = 1;
        bill.bid = 1;
        bill.cid = 1;
        bill.billTime = QDateTime::currentDateTime();
        bill.extend3 = QString::number(*loan.lid);
        LoanSave::PaymentInput input;
        input.loan = loan;
        input.bill = bill;

        const auto start = std::chrono::steady_clock::now();
        QCoro::waitFor(LoanSave::savePayment(input));
        // Part of the time below, not added to it: both run from the same start.
        saving.push_back(millisecondsSince(start));
        // Saving is not enough: the page follows through the event loop. The payment is 1, so half
        // of it leaves a margin for rounding: a paid of 300 has to pass 300.5.
        const bool shown = processEventsUntil([&] {
            LoanCard *card = cardOf(*page, *loan.lid);
            return card && card->statistics().paid > paid + 0.5 && page->statisticsCard()
                && page->statisticsCard() != statisticsBefore;
        });
        if (shown) {
            // What a window on screen repaints: the card and the statistics card.
            cardOf(*page, *loan.lid)->render(&frame);
            page->statisticsCard()->render(&frame);
        }
        if (!shown) {
            state.SkipWithError("the repayment did not show");
            break;
        }
        times.push_back(millisecondsSince(start));
        state.PauseTiming();
        // Without this the pass set off by this repayment could fall into the next round's time.
        settle();
        state.ResumeTiming();
    }
    std::sort(saving.begin(), saving.end());
    if (!saving.empty())
        state.counters["written_ms"] = saving[saving.size() / 2];
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_LoanRepaymentShown)->Unit(benchmark::kMillisecond)->Iterations(15);

double perLoanStatistics(const QList<LoanBean> &loans)
{
    const auto start = std::chrono::steady_clock::now();
    double total = 0;
    for (const LoanBean &loan : loans)
        total += CashManager::instance().queryLoanStatistics(loan).total;
    benchmark::DoNotOptimize(total);
    return millisecondsSince(start);
}

double groupedStatistics()
{
    const auto start = std::chrono::steady_clock::now();
    // One statement gives the three sums of each loan. A CASE without ELSE is NULL for other bills
    // and TOTAL skips it; with no bill to add it gives 0.0, where SUM would give NULL. A loan
    // without bills has no row.
    const QList<SqlRow> rows = sql().rawQuery(QStringLiteral(
        "SELECT extend3, TOTAL(CASE WHEN tid IN (501,502) THEN IFNULL(payAmount, amount) END) AS total, "
        "TOTAL(CASE WHEN tid IN (508,509) THEN IFNULL(payAmount, amount) END) AS paid, "
        "TOTAL(CASE WHEN tid IN (504,503) THEN IFNULL(payAmount, amount) END) AS interest "
        "FROM bill_record WHERE extend3 IN (SELECT CAST(lid AS TEXT) FROM loan) GROUP BY extend3"));
    benchmark::DoNotOptimize(rows.size());
    return millisecondsSince(start);
}

// Times `first` then `second` in each run; reports each mean and the ratio
// first / second under `names` (first, second, ratio).
template<class First, class Second>
void timePair(benchmark::State &state, const std::array<const char *, 3> &names, First first, Second second)
{
    double a = 0;
    double b = 0;
    for (auto _ : state) {
        a += first();
        b += second();
    }
    const double runs = double(state.iterations());
    state.counters[names[0]] = a / runs;
    state.counters[names[1]] = b / runs;
    // 40 ms over 10 ms gives 4; a zero second mean gives 0 instead of a division by zero.
    state.counters[names[2]] = b > 0 ? a / b : 0;
}

void BM_LoanStatisticsPerLoanAgainstGrouped(benchmark::State &state)
{
    seeded();
    const QList<LoanBean> loans = CashManager::instance().loans();
    timePair(
        state, {"per_loan_ms", "grouped_ms", "per_loan_over_grouped"}, [&] { return perLoanStatistics(loans); },
        [] { return groupedStatistics(); });
}
BENCHMARK(BM_LoanStatisticsPerLoanAgainstGrouped)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LoanStatisticsWithoutIndex(benchmark::State &state)
{
    seeded();
    const QList<LoanBean> loans = CashManager::instance().loans();
    // Made again as the program makes it.
    const auto loanIndex = std::find_if(indexDefinitions().begin(), indexDefinitions().end(), [](const auto &index) {
        // The definition must exist with the name in backquotes, as the iterator is dereferenced
        // below.
        return index.createSql.contains(QLatin1String("`index_bill_record_extend3`"));
    });
    // The order is part of the measure: the first function drops the index and makes it again
    // before it returns, so the second finds it in place, and so do later benchmarks. Both
    // statements run outside the clock of perLoanStatistics, so the figures hold only the reads.
    timePair(
        state, {"without_index_ms", "with_index_ms", "without_over_with"},
        [&] {
            sql().execute(QStringLiteral("DROP INDEX IF EXISTS index_bill_record_extend3"));
            const double without = perLoanStatistics(loans);
            sql().execute(loanIndex->createSql);
            return without;
        },
        [&] { return perLoanStatistics(loans); });
}
BENCHMARK(BM_LoanStatisticsWithoutIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

PIMO_BENCHMARK_MAIN();
