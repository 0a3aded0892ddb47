// The book cards' totals read from the month sums and the bills read one by
// one, against the statement grouped by book over every bill, on a seeded
// database of every shape of bill; and the kept totals after each write
// against a fresh reading.
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "core/db/app_database.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_totals.h"
#include "support/bill_fixture.h"
#include "support/test_database.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>

#include <cmath>
#include <functional>
#include <ostream>

static void PrintTo(const BookTotal &total, std::ostream *out)
{
    *out << "{count " << total.count << ", income " << total.income << ", payout " << total.payout << "}";
}

namespace {

class BookTotalsTest : public FreshDatabaseTest
{
protected:
    static SqlConnection &sql() { return DB::instance().sql(); }
    static BillController &engine() { return BillController::instance(); }

    static qint64 msAt(int year, int month, int day, int hour = 12, int minute = 0, int second = 0, int ms = 0)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms)).toMSecsSinceEpoch();
    }

    // A bill written as it is stored, past the bill engine (so that values
    // the editor never writes can be seeded); `extra` sets further columns.
    static qint64 put(std::optional<qint64> bid, std::optional<qint64> income, std::optional<qint64> tid,
                      const SqlValue &amount, std::optional<qint64> time, const QString &extra = QString())
    {
        sql().execute(QStringLiteral("INSERT INTO bill_record (bid, income, tid, amount, billTime, createTime) "
                                     "VALUES (?1, ?2, ?3, ?4, ?5, 0)"),
                      {SqlValue(bid), SqlValue(income), SqlValue(tid), amount, SqlValue(time)});
        const qint64 rid = sql()
                               .rawQuery(QStringLiteral("SELECT max(rid) AS rid FROM bill_record"))
                               .first()
                               .integer(QStringLiteral("rid"));
        if (!extra.isEmpty())
            sql().execute(QStringLiteral("UPDATE bill_record SET %1 WHERE rid = ?1").arg(extra), {rid});
        return rid;
    }

    // Every shape of bill the cards may meet, in books 2, 3 and 4 (3 starts
    // its months on the 10th) and a few without a book.
    static void seed()
    {
        for (const qint64 bid : {2, 3, 4})
            sql().execute(
                QStringLiteral("INSERT OR REPLACE INTO bill_book (bid, name, extend2) VALUES (?1, ?2, ?3)"),
                {bid, QStringLiteral("账本%1").arg(bid), bid == 3 ? SqlValue(QStringLiteral("10")) : SqlValue()});
        // Plain expenses and incomes, sub-cent amounts, the last millisecond
        // of a month and the first of the next, around the 10th.
        put(2, 2, 1, 12.345, msAt(2024, 1, 31, 23, 59, 59, 999));
        put(2, 2, 1, 0.005, msAt(2024, 2, 1, 0, 0));
        put(2, 1, 3, 1000.1, msAt(2024, 2, 9, 23, 59, 59, 999));
        put(3, 2, 1, 33.33, msAt(2024, 2, 10, 0, 0));
        put(3, 1, 3, 0.1, msAt(2024, 3, 9));
        put(3, 1, 3, 0.2, msAt(2024, 3, 10));
        // A transfer and a loan count as bills with no money.
        put(2, 3, 497, 500, msAt(2024, 2, 3));
        put(4, 4, 501, 70, msAt(2023, 12, 3));
        // A refunded expense (refund beyond its amount: income), and one
        // refunded in part; their refund bills count nowhere.
        const qint64 over = put(2, 2, 1, 40, msAt(2024, 2, 4), QStringLiteral("refundAmount = 55"));
        const qint64 overRefund = put(2, 1, 506, 55, msAt(2024, 2, 5), QStringLiteral("extend2 = '%1'").arg(over));
        sql().execute(QStringLiteral("UPDATE bill_record SET extend2 = ?1 WHERE rid = ?2"),
                      {QString::number(overRefund), over});
        const qint64 part = put(3, 2, 1, 90, msAt(2024, 3, 4), QStringLiteral("refundAmount = 30"));
        const qint64 partRefund = put(3, 1, 507, 30, msAt(2024, 3, 5), QStringLiteral("extend2 = '%1'").arg(part));
        sql().execute(QStringLiteral("UPDATE bill_record SET extend2 = ?1 WHERE rid = ?2"),
                      {QString::number(partRefund), part});
        // A combined payment: the head counts once, each part's amount counts.
        const qint64 head = put(4, 2, 1, 60, msAt(2024, 4, 1));
        const qint64 partA = put(4, 2, 1, 25, msAt(2024, 4, 1), QStringLiteral("combine = '%1'").arg(head));
        const qint64 partB = put(4, 2, 1, 15, msAt(2024, 4, 1), QStringLiteral("combine = '%1'").arg(head));
        sql().execute(QStringLiteral("UPDATE bill_record SET combine = ?1 WHERE rid = ?2"),
                      {QStringLiteral("%1,%2,%3").arg(head).arg(partA).arg(partB), head});
        // Money that cannot be counted: listed, counted nowhere.
        put(2, 2, 1, QStringLiteral("NaN"), msAt(2024, 2, 6));
        put(3, 1, 3, 1e300, msAt(2024, 3, 6));
        put(4, 2, 1, 10, msAt(2024, 4, 6), QStringLiteral("discount = 'x'"));
        // Bills the sums weigh otherwise: kept out of the statistics, an
        // income below zero, a refund amount on a bill that names no refund.
        put(2, 2, 1, 8, msAt(2024, 2, 7), QStringLiteral("noStatistics = 1"));
        put(3, 1, 3, 9, msAt(2024, 3, 7), QStringLiteral("noStatistics = 1"));
        put(3, 1, 3, -4, msAt(2024, 3, 8));
        put(4, 2, 1, 20, msAt(2024, 4, 7), QStringLiteral("refundAmount = 5"));
        put(4, 2, 1, -6, msAt(2024, 4, 8));
        // Times the sums leave out: none, 1965, a text, a real number.
        put(2, 2, 1, 3, std::nullopt);
        put(2, 1, 3, 4, msAt(1965, 6, 1));
        put(3, 2, 1, 5, std::nullopt, QStringLiteral("billTime = 'soon'"));
        put(4, 1, 3, 6, std::nullopt, QStringLiteral("billTime = 1700000000000.5"));
        // No type, no book: the statement leaves the first out.
        put(3, 2, std::nullopt, 8, msAt(2024, 3, 9));
        put(std::nullopt, 2, 1, 9, msAt(2024, 2, 8));
        put(std::nullopt, 1, 3, 10, std::nullopt);
    }

    static void expectSame(const QHash<qint64, BookTotal> &kept, const QHash<qint64, BookTotal> &statement)
    {
        EXPECT_EQ(kept.keys().size(), statement.keys().size());
        for (auto it = statement.cbegin(); it != statement.cend(); ++it) {
            SCOPED_TRACE(it.key());
            ASSERT_TRUE(kept.contains(it.key()));
            const BookTotal &mine = kept.value(it.key());
            EXPECT_EQ(mine.count, it->count);
            // The sums add whole cents exactly; the statement adds doubles.
            EXPECT_NEAR(mine.income, it->income, 1e-9 * std::max(1.0, std::abs(it->income)));
            EXPECT_NEAR(mine.payout, it->payout, 1e-9 * std::max(1.0, std::abs(it->payout)));
        }
    }
};

TEST_F(BookTotalsTest, TheSumsAndTheBillsReadOneByOneGiveWhatTheGroupedStatementGives)
{
    seed();
    const QList<QList<qint64>> lists {{2, 3, 4}, {3}, {2, 4, 9}, {}};
    for (const QList<qint64> &bids : lists) {
        SCOPED_TRACE(JsonKinds::idListText(bids).toStdString());
        BookTotals totals(bids);
        totals.readAll();
        const QHash<qint64, BookTotal> statement = BookTotals::statementTotals(bids);
        ASSERT_FALSE(statement.isEmpty());
        expectSame(totals.totals(), statement);
    }
    // The hand-worked figures of book 4: the loan; the combined head and its
    // two parts (60 + 25 + 15, one bill); 20 less its refund amount; the
    // expense below zero counts as a bill with nothing; a real time.
    BookTotals four({4});
    four.readAll();
    EXPECT_EQ(four.totalOf(4), (BookTotal {5, 6, 115}));
}

// Each write reaches the kept totals through its change notice and its bill
// event; afterwards they equal a fresh reading and the statement, and only
// a write that no event names makes them read everything again.
TEST_F(BookTotalsTest, AfterEachWriteTheKeptTotalsEqualAFreshReading)
{
    seed();
    const QList<qint64> bids {2, 3, 4};
    BookTotals kept(bids);
    kept.readAll();
    const AppEventBus::SubscriptionId events = AppEventBus::instance().listen<EventBill>(
        nullptr, [&kept](const EventBill &event) { kept.noteBillEvent(event); });

    const auto billOf = [](qint64 rid) { return *BillController::instance().billOf(rid); };
    BillBean made;
    made.bid = 2;
    made.income = 2;
    made.tid = 1;
    made.amount = 19.99;
    made.billTime = QDateTime::fromMSecsSinceEpoch(msAt(2024, 2, 29, 23, 59, 59, 999));
    qint64 rid = 0;
    const struct
    {
        const char *write;
        std::function<void()> run;
        bool named;
    } writes[] = {
        {"a new bill in a month's last millisecond", [&] { rid = *engine().createOrUpdateBill(made).rid; }, true},
        {"moved into the next month and another book",
         [&] {
             BillBean moved = billOf(rid);
             moved.bid = 3;
             moved.billTime = moved.billTime->addMSecs(1);
             engine().createOrUpdateBill(moved);
         },
         true},
        {"kept out of the statistics",
         [&] {
             BillBean apart = billOf(rid);
             apart.noStatistics = true;
             engine().createOrUpdateBill(apart);
         },
         true},
        {"counted again and turned into income",
         [&] {
             BillBean back = billOf(rid);
             back.noStatistics = false;
             back.income = 1;
             back.tid = 3;
             engine().createOrUpdateBill(back);
         },
         true},
        {"given a time the sums leave out",
         [&] {
             BillBean old = billOf(rid);
             old.billTime = QDateTime(QDate(1966, 1, 1), QTime(8, 0));
             engine().createOrUpdateBill(old);
         },
         true},
        {"a batch of two",
         [&] {
             engine().updateBills({billOf(rid), billOf(rid - 1)});
         },
         true},
        {"deleted", [&] { engine().deleteBill(billOf(rid)); }, true},
        {"every expense of book 4 kept out of the statistics, no event",
         [&] {
             sql().execute(QStringLiteral("UPDATE bill_record SET noStatistics = 1 WHERE bid = 4 AND income = 2"));
             DB::instance().streamController().announce(QStringLiteral("bill_record"));
         },
         false},
        {"a new bill after the gap", [&] { engine().createOrUpdateBill(made); }, true},
    };
    for (const auto &write : writes) {
        SCOPED_TRACE(write.write);
        write.run();
        drainEvents();
        EXPECT_TRUE(kept.refresh());
        EXPECT_EQ(kept.lastReadAll(), !write.named);
        BookTotals fresh(bids);
        fresh.readAll();
        expectSame(kept.totals(), fresh.totals());
        expectSame(kept.totals(), BookTotals::statementTotals(bids));
    }
    // Nothing written since: nothing read.
    EXPECT_FALSE(kept.refresh());
    AppEventBus::instance().cancel(events);
}

} // namespace

namespace {

// The bills the sums weigh otherwise are found through their own small
// index, never through every row.
TEST_F(BookTotalsTest, TheBillsWeighedOtherwiseAreFoundThroughTheirOwnIndex)
{
    for (const std::optional<QList<qint64>> &rids :
         {std::optional<QList<qint64>>(), std::optional<QList<qint64>>(QList<qint64> {3, 5})}) {
        for (const QList<qint64> &bids : {QList<qint64>(), QList<qint64> {1, 2}}) {
            const SqlCondition statement = BookTotals::driftStatement(bids, rids, true);
            QString plan;
            for (const SqlRow &row :
                 sql().rawQuery(QStringLiteral("EXPLAIN QUERY PLAN ") + statement.text, statement.args))
                plan += row.text(QStringLiteral("detail")) + u'\n';
            if (!rids)
                EXPECT_TRUE(plan.contains(QLatin1String(BookTotals::kDriftIndex))) << plan.toStdString();
            EXPECT_FALSE(plan.contains(QStringLiteral("SCAN A\n"))) << plan.toStdString();
        }
    }
}

// A bill list's totals (its own conditions: combined parts and, unless it
// shows everything, fee bills left out; a kind) read from the sums against
// the list's statement, with the bills it leaves out uncounted; and which
// statements the sums can answer at all.
TEST_F(BookTotalsTest, AListsTotalsFromTheSumsEqualItsStatement)
{
    seed();
    put(2, 2, 505, 2.5, msAt(2024, 2, 11));
    const auto listQuery = [](QList<qint64> bids, bool fees, std::optional<int> income) {
        IncomeQuery query;
        query.where.bids = std::move(bids);
        query.where.income = income;
        query.where.excludeSubCombine = true;
        query.listConditions = true;
        query.groupEnable = false;
        query.excludeRefund = true;
        query.excludeShouxufei = !fees;
        return query;
    };
    const struct
    {
        const char *name;
        IncomeQuery query;
    } cases[] = {
        {"one book", listQuery({2}, false, std::nullopt)},
        {"one book with its fee bills", listQuery({2}, true, std::nullopt)},
        {"the book whose months start on the 10th", listQuery({3}, false, std::nullopt)},
        {"three books' expenses", listQuery({2, 3, 4}, false, 2)},
        {"every book's incomes", listQuery({}, false, 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(BookTotals::answers(c.query));
        const std::shared_ptr<BookTotals> totals = BookTotals::ofStatement(c.query);
        totals->readAll();
        const QList<SQLIncomeBean> statement = engine().queryIncome(c.query);
        ASSERT_EQ(statement.size(), 1);
        const BookTotal sum = totals->sum();
        EXPECT_EQ(sum.count, statement.first().count);
        EXPECT_NEAR(sum.income, statement.first().income, 1e-9 * std::max(1.0, std::abs(statement.first().income)));
        EXPECT_NEAR(sum.payout, statement.first().payout, 1e-9 * std::max(1.0, std::abs(statement.first().payout)));
        EXPECT_EQ(totals->leftOut(), engine().queryLeftOut(c.query));
    }

    // A condition the sums do not hold leaves the statement to count.
    const struct
    {
        const char *name;
        std::function<void(IncomeQuery &)> narrow;
    } refused[] = {
        {"a time range", [](IncomeQuery &q) { q.where.begin = QDateTime::fromMSecsSinceEpoch(msAt(2024, 2, 1)); }},
        {"a type", [](IncomeQuery &q) { q.where.tids = {1}; }},
        {"a keyword", [](IncomeQuery &q) { q.keyword = QStringLiteral("lunch"); }},
        {"refunds counted", [](IncomeQuery &q) { q.excludeRefund = false; }},
        {"the statistics mark", [](IncomeQuery &q) { q.where.noStatistics = false; }},
        {"an account", [](IncomeQuery &q) { q.where.cids = {1}; }},
        {"a member", [](IncomeQuery &q) { q.where.memberIds = {1}; }},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        IncomeQuery query = listQuery({2}, false, std::nullopt);
        c.narrow(query);
        EXPECT_FALSE(BookTotals::answers(query));
    }
}

} // namespace
