// A book's settlement between its members over the generated 100,000-bill
// database, its book holding 20,000 of them with member splits and payers:
// from a new settlement page to its totals, member rows and plan painted;
// and a bill saved into the book until the page has rebuilt its totals and
// painted again. Reports the median and the worst.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "common/clock.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/member_manager.h"
#include "features/functions/book/book_settle_controller.h"
#include "features/functions/book/book_settle_page.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <vector>

namespace {

// Times the settlement page of one large book, first from construction to paint and then from a
// saved bill to the repaint. settleSeeded() reshapes the generated bills once per process, so both
// benchmarks work on the same book and members. showUntilSettled() runs the event loop until the
// page has its results, because they arrive through events. The save benchmark keeps one page open
// and does not remove the bills it saves.
constexpr int kBookBills = 20000;

struct SettleSeed
{
    qint64 bid = 0;
    QList<qint64> mids;
};

const SettleSeed &settleSeeded()
{
    static const SettleSeed seed = [] {
        const DataGenerator::Filled filled = seedBenchHome();
        SettleSeed made;
        made.bid = filled.bids.first();
        // Takes at most four members. The list must not be empty, since its size is the divisor
        // below, and two or more are needed for the halves to go to different people.
        made.mids = filled.mids.mid(0, 4);
        SqlConnection &sql = DB::instance().sql();
        // 20,000 bills in the book, each split between two members and paid
        // by one of them; the rest in other books.
        sql.execute(QStringLiteral("UPDATE bill_record SET bid = ?1 WHERE rid IN (SELECT rid FROM bill_record "
                                   "ORDER BY rid LIMIT ?2)"),
                    {made.bid, qint64(kBookBills)});
        // Runs after the bills were moved in: whatever the book held outside the lowest 20,000
        // rids goes to the second book, or to the next id when only one was seeded. Both
        // statements pick the same rids, as only bid changes.
        sql.execute(QStringLiteral("UPDATE bill_record SET bid = ?1 WHERE bid = ?2 AND rid NOT IN (SELECT rid FROM "
                                   "bill_record ORDER BY rid LIMIT ?3)"),
                    {filled.bids.value(1, made.bid + 1), made.bid, qint64(kBookBills)});
        sql.transaction([&] {
            const QList<SqlRow> rows = sql.rawQuery(
                QStringLiteral("SELECT rid, amount FROM bill_record WHERE bid = %1").arg(made.bid));
            int index = 0;
            for (const SqlRow &row : rows) {
                // The pair rotates through the members. With four of them, bill 0 goes to members
                // 0 and 1, bill 3 to members 3 and 0, and bill 4 starts over.
                const qint64 first = made.mids.at(index % made.mids.size());
                const qint64 second = made.mids.at((index + 1) % made.mids.size());
                const double amount = row.optReal(QStringLiteral("amount")).value_or(0);
                nlohmann::ordered_json members = nlohmann::ordered_json::array();
                // Equal halves: an amount of 30 gives 15 to each, and a null amount counts as 0.
                members.push_back({{"mid", first}, {"amount", amount / 2}, {"portion", 1.0}});
                members.push_back({{"mid", second}, {"amount", amount / 2}, {"portion", 1.0}});
                const QString split = QString::fromStdString(
                    nlohmann::ordered_json {{"calcType", 2}, {"total", amount}, {"members", members}}.dump());
                // The payer is also one of the two sharing the bill and is stored as text.
                sql.execute(QStringLiteral("UPDATE bill_record SET members = ?1, payer = ?2 WHERE rid = ?3"),
                            {split, QString::number(first), row.integer(QStringLiteral("rid"))});
                ++index;
            }
        });
        // The bills were moved by plain SQL, not through BookManager, so it reloads before a page
        // is built.
        BookManager::instance().reload();
        return made;
    }();
    return seed;
}

// Shows the page off screen at its bench size and waits until its members
// have arrived; false when they never do.
bool showUntilSettled(BookSettlePage &page)
{
    page.resize(400, 900);
    page.setAttribute(Qt::WA_DontShowOnScreen);
    // The cast makes the call use QWidget's show(), whatever the page class declares under that
    // name.
    static_cast<QWidget &>(page).show();
    return processEventsUntil([&] { return page.controller().hasArrived() && !page.memberRows().isEmpty(); });
}

void BM_BookSettleFirstPaint(benchmark::State &state)
{
    const SettleSeed &seed = settleSeeded();
    std::vector<double> times;
    for (auto _ : state) {
        // The clock starts before the page is constructed, so building it, waiting for its data
        // and allocating the image all count; destroying it falls after the time is taken.
        const auto start = std::chrono::steady_clock::now();
        BookSettlePage page(seed.bid, std::nullopt, false);
        if (!showUntilSettled(page)) {
            state.SkipWithError("the settlement never arrived");
            break;
        }
        QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
        page.render(&frame);
        times.push_back(millisecondsSince(start));
        state.counters["members"] = double(page.memberRows().size());
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_BookSettleFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BookSettleRepaintAfterSave(benchmark::State &state)
{
    const SettleSeed &seed = settleSeeded();
    BookSettlePage page(seed.bid, std::nullopt, false);
    if (!showUntilSettled(page)) {
        state.SkipWithError("the settlement never arrived");
        return;
    }
    QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (auto _ : state) {
        // Counting is connected before the save, so a change signalled while the save is still
        // running is not missed.
        int changes = 0;
        const QMetaObject::Connection counting
            = QObject::connect(&page.controller(), &BookSettleController::changed, [&changes] { ++changes; });
        BillBean bill;
        bill.bid = seed.bid;
        bill.tid = 1;
        bill.income = BillKind::expense;
        bill.amount = 30;
        bill.billTime = Clock::now();
        bill.payer = QString::number(seed.mids.first());
        const auto start = std::chrono::steady_clock::now();
        BillController::instance().createOrUpdateBill(bill, true);
        const bool rebuilt = processEventsUntil([&] { return changes > 0; });
        // The lambda holds a reference to this iteration's counter, so it is disconnected before
        // the break or the end of the loop body ends the counter's life.
        QObject::disconnect(counting);
        if (!rebuilt) {
            state.SkipWithError("the settlement never followed the bill");
            break;
        }
        page.render(&frame);
        times.push_back(millisecondsSince(start));
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_BookSettleRepaintAfterSave)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

PIMO_BENCHMARK_MAIN();
