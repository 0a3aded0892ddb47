// The bill engine on the generated 100,000-bill database: one month's
// filtered bill list of one book (two types, a tag, a search keyword) through
// the engine, against the same statement run straight through SQLite, and
// saving a bill while the live queries of one screen follow.
#include "support/bench_main.h"
#include "support/data_generator.h"
#include "support/db_bench_data.h"

#include "app/managers_rebinder.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

struct EngineData
{
    DataGenerator::Filled filled;
    BillQuery monthList;
};

EngineData &engineData()
{
    static EngineData data = [] {
        EngineData made;
        made.filled = openGeneratedBenchDatabase();
        AppDatabase &database = DB::instance().database();
        QCoro::waitFor(initManagers());
        // The account lists arrive through the event loop after init; the
        // search keyword reads their names.
        while (CashManager::instance().cashes().isEmpty())
            QCoreApplication::processEvents();
        const qint64 book = made.filled.bids.first();
        // The two most used expense types of the book, and its most used tag.
        QList<qint64> tids;
        for (const SqlRow &row : database.database().rawQuery(
                 QStringLiteral("SELECT tid FROM bill_record WHERE bid = ?1 AND income = 2 GROUP BY tid "
                                "ORDER BY COUNT(*) DESC LIMIT 2"),
                 {book}))
            tids.append(row.integer(QStringLiteral("tid")));
        const qint64 tag = database.database()
                               .rawQuery(QStringLiteral("SELECT tagId FROM bill_tag_rel GROUP BY tagId "
                                                        "ORDER BY COUNT(*) DESC LIMIT 1"))
                               .first()
                               .integer(QStringLiteral("tagId"));
        const QDateTime begin(QDate(2023, 6, 1), QTime(0, 0));
        made.monthList.where.bids = {book};
        made.monthList.where.begin = begin;
        made.monthList.where.end = begin.addMonths(1);
        made.monthList.where.tids = tids;
        made.monthList.where.tagIds = {0, tag};
        made.monthList.keyword = QStringLiteral("1");
        return made;
    }();
    return data;
}

void BM_MonthBillListThroughEngine(benchmark::State &state)
{
    const EngineData &data = engineData();
    const BillController &controller = BillController::instance();
    qsizetype rows = 0;
    for (auto _ : state) {
        const QList<BillBean> bills = controller.queryBills(data.monthList);
        rows = bills.size();
        benchmark::DoNotOptimize(bills);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_MonthBillListThroughEngine)->Unit(benchmark::kMicrosecond);

// The floor: a statement of the engine prepared once on a connection of its
// own and stepped through, each column read by its stored type.
void runStraightThroughSqlite(benchmark::State &state, const SqlCondition &statement)
{
    sqlite3 *handle = nullptr;
    const QByteArray path = DB::instance().sql().path().toUtf8();
    if (sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the database");
        return;
    }
    sqlite3_stmt *prepared = nullptr;
    const QByteArray sql = statement.text.toUtf8();
    if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &prepared, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(handle));
        sqlite3_close(handle);
        return;
    }
    qint64 rows = 0;
    for (auto _ : state) {
        sqlite3_reset(prepared);
        for (int i = 0; i < statement.args.size(); ++i) {
            const SqlValue &value = statement.args.at(i);
            if (const qint64 *integer = value.integer())
                sqlite3_bind_int64(prepared, i + 1, *integer);
            else if (const double *real = value.real())
                sqlite3_bind_double(prepared, i + 1, *real);
            else if (const QString *text = value.text()) {
                const QByteArray bytes = text->toUtf8();
                sqlite3_bind_text(prepared, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            } else
                sqlite3_bind_null(prepared, i + 1);
        }
        rows = 0;
        qint64 sink = 0;
        while (sqlite3_step(prepared) == SQLITE_ROW) {
            ++rows;
            for (int column = 0; column < sqlite3_column_count(prepared); ++column) {
                switch (sqlite3_column_type(prepared, column)) {
                case SQLITE_INTEGER:
                    sink += sqlite3_column_int64(prepared, column);
                    break;
                case SQLITE_FLOAT:
                    sink += qint64(sqlite3_column_double(prepared, column));
                    break;
                case SQLITE_TEXT:
                    sink += sqlite3_column_bytes(prepared, column);
                    break;
                default:
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(sink);
    }
    state.counters["rows"] = double(rows);
    sqlite3_finalize(prepared);
    sqlite3_close(handle);
}

void BM_MonthBillListStraightSqlite(benchmark::State &state)
{
    runStraightThroughSqlite(state, BillController::billsStatement(engineData().monthList));
}
BENCHMARK(BM_MonthBillListStraightSqlite)->Unit(benchmark::kMicrosecond);

// The month's totals of the same filter, as the live query runs them again
// after a change of the bills.
IncomeQuery monthTotals()
{
    const BillQuery &list = engineData().monthList;
    return {.where = list.where, .groupEnable = false, .keyword = list.keyword};
}

void BM_MonthTotalsThroughEngine(benchmark::State &state)
{
    engineData();
    auto totals = BillController::instance().queryIncomeStream(monthTotals());
    state.counters["rows"] = double(timeWatchedListRerun(state, dbInstance().changeListener(), *totals));
}
BENCHMARK(BM_MonthTotalsThroughEngine)->Unit(benchmark::kMicrosecond);

void BM_MonthTotalsStraightSqlite(benchmark::State &state)
{
    engineData();
    runStraightThroughSqlite(state, BillController::incomeStatement(monthTotals()));
}
BENCHMARK(BM_MonthTotalsStraightSqlite)->Unit(benchmark::kMicrosecond);

// Saving one bill while one screen follows its book's month: the bill list,
// the month's totals, the daily totals, the category breakdown and the
// budget's spent amount. Timed until every one of them has its fresh result.
void BM_SaveBillWithScreenLive(benchmark::State &state)
{
    const EngineData &data = engineData();
    const BillController &controller = BillController::instance();
    const BillWhereFilter &month = data.monthList.where;
    BillWhereFilter screen;
    screen.bids = month.bids;
    screen.begin = month.begin;
    screen.end = month.end;

    int fresh = 0;
    const auto count = [&fresh](const auto &) { ++fresh; };
    auto list = controller.queryBillsAsStream({.where = screen, .loadAll = true});
    auto totals = controller.queryIncomeStream({.where = screen, .groupEnable = false});
    auto days = controller.queryIncomeStream({.where = screen, .group = GroupUnit::day});
    BillAnalyseQuery breakdown;
    breakdown.where = screen;
    breakdown.income = 2;
    auto types = controller.queryTypeAnalyseStream(breakdown);
    BillWhereFilter budget = screen;
    budget.income = 2;
    auto spent = controller.queryAmount(budget, BillSql::netAmountTotal);
    list->listen(nullptr, count);
    totals->listen(nullptr, count);
    days->listen(nullptr, count);
    types->listen(nullptr, count);
    spent->listen(nullptr, count);
    constexpr int kStreams = 5;
    while (fresh < kStreams)
        QCoreApplication::processEvents();

    QList<BillBean> bills = controller.queryBills({.where = screen});
    if (bills.isEmpty()) {
        state.SkipWithError("the month holds no bill");
        return;
    }
    BillBean bill = bills.first();
    double amount = bill.amount.value_or(1.0);
    for (auto _ : state) {
        fresh = 0;
        amount += 0.01;
        bill.amount = amount;
        bill = controller.createOrUpdateBill(bill);
        while (fresh < kStreams)
            QCoreApplication::processEvents();
    }
    state.counters["bills"] = double(bills.size());
}
BENCHMARK(BM_SaveBillWithScreenLive)->Unit(benchmark::kMillisecond);

} // namespace

PIMO_BENCHMARK_MAIN()
