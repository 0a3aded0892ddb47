/*
 * Exercises the controller that turns recurring records and fixed deposits into bills, against a
 * test database and a clock frozen at a chosen moment. The helpers store a record, the controller
 * then runs either that one record or the whole check, and the assertions read back bills, the
 * stored record, bus events and table announcements. Bills are found by the record's rbid, so
 * records left from an earlier pass of a loop do not mix with the current one. Controller, cash
 * list, amount environment and event bus are process-wide, which is why the fixture resets what
 * the tests change. Faults are injected with SQLite triggers that refuse one kind of write, to
 * show what is rolled back.
 */
#include "core/controllers/recycle_controller.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/errors.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/recycle_bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "support/await_task.h"
#include "support/manager_test_support.h"
#include "support/scoped_time_zone.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

using Json = nlohmann::ordered_json;

// Builds a local time, since QDateTime without a zone argument uses the system zone. A test that
// changes the zone therefore has to do so before calling this.
QDateTime recycleAt(int y, int m, int d, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hour, minute, second));
}

class RecycleControllerTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first; after that the listener collects bill events in events_
        // for the whole test, until takeEvents() empties it.
        ManagerDatabaseTest::SetUp();
        AppEventBus::instance().listen<EventBill>(&context_, [this](const EventBill &event) { events_.append(event); });
    }

    void TearDown() override
    {
        // The deposit test puts an HKD account and a conversion rate of 2 into process-wide state.
        // Without these two resets they would carry over into whichever test runs next.
        CashManager::instance().setCashes({});
        BillAmountEnvironment::current() = BillAmountEnvironment();
        ManagerDatabaseTest::TearDown();
    }

    static RecycleController &controller() { return RecycleController::instance(); }

    // A stored periodic record booking an expense of 10 of type 1.
    static RecycleBillBean periodic(RecycleUnit unit, QList<int> values, const QDateTime &start,
                                    std::optional<QDateTime> end = std::nullopt, std::optional<qint64> sort = 0)
    {
        // rbid is still unset here. Callers have to go on with the returned record, because
        // stored() and the queries by record need the id it was given when saved.
        RecycleBillBean record;
        record.name = QStringLiteral("rent");
        record.bill.tid = 1;
        record.bill.income = BillKind::expense;
        record.bill.amount = 10.0;
        record.date = RecycleDate {unit, std::move(values)};
        record.startDate = start;
        record.endDate = end;
        record.sort = sort;
        return controller().updateRecycleBill(record);
    }

    // A stored fixed deposit of 10,000 in account 4 at 3 % a year.
    static RecycleBillBean deposit(const Json &settings, const QDateTime &start)
    {
        // Defaults are overwritten key by key, so a case names just what differs. Passing a rate
        // of "3" as text, for instance, replaces the number 3 and leaves amount and cid as they
        // are.
        Json extra = {{"amount", 10000}, {"cid", 4}, {"rate", 3}, {"rateType", 0}};
        for (const auto &[key, value] : settings.items())
            extra[key] = value;
        RecycleBillBean record;
        // Type 1 marks the record as a deposit, whose terms sit in the FixedDepositExtra and not
        // in a RecycleDate rule.
        record.type = 1;
        record.name = QStringLiteral("savings");
        // Book 2 differs from the book 1 that periodic records end up in, so a deposit bill that
        // ignored its record's book would be noticed.
        record.bill.bid = 2;
        record.startDate = start;
        record.setFixedDeposit(FixedDepositExtra(extra));
        return controller().updateRecycleBill(record);
    }

    // Reads the row with plain SQL instead of asking the controller, so the tests see what was
    // really persisted. A failed EXPECT does not stop the function, hence the empty bean for a
    // missing row, where first() on an empty list would be invalid.
    static RecycleBillBean stored(const RecycleBillBean &record)
    {
        const QList<SqlRow> rows
            = sql().rawQuery(QStringLiteral("SELECT * FROM recycle_bill WHERE rbid = ?1"), {*record.rbid});
        EXPECT_EQ(rows.size(), 1);
        return rows.isEmpty() ? RecycleBillBean() : RecycleBillDao::fromRow(rows.first());
    }

    // The record's bills, oldest first.
    static QList<BillBean> billsOf(const RecycleBillBean &record)
    {
        QList<BillBean> bills = BillController::instance().queryBills(BillQuery {.where = {.rbid = record.rbid}});
        // Ties on billTime are broken by rid, that is by insertion order. A maturing deposit has
        // interest and principal at the same moment, and the expected lists rely on the interest
        // coming first.
        std::stable_sort(bills.begin(), bills.end(), [](const BillBean &a, const BillBean &b) {
            return a.billTime < b.billTime || (a.billTime == b.billTime && a.rid < b.rid);
        });
        return bills;
    }

    static QList<QDateTime> billTimes(const RecycleBillBean &record)
    {
        QList<QDateTime> times;
        // A bill without a time becomes an invalid QDateTime rather than being skipped, so it
        // still counts and makes a comparison of lists fail.
        for (const BillBean &bill : billsOf(record))
            times.append(bill.billTime.value_or(QDateTime()));
        return times;
    }

    // Runs the check over the stored records and waits for it to finish. Changes made to a bean in
    // memory have to be saved first to have an effect here.
    static void check() { awaitTask(controller().checkRecycle()); }

    // The bill events delivered since the last call.
    QList<EventBill> takeEvents()
    {
        // Pending events are delivered before the list is taken. The exchange leaves events_
        // empty, so calling this and dropping the result is also the way to forget events from a
        // test's setup.
        drainEvents();
        return std::exchange(events_, {});
    }

    static qsizetype broadEvents(const QList<EventBill> &events)
    {
        // A broad event without rids tells listeners that bills changed without naming which ones;
        // the tests count these to see how often a run reports itself.
        return std::count_if(events.begin(), events.end(), [](const EventBill &event) {
            return event.kind == BillChange::broad && event.rids.isEmpty();
        });
    }

    QObject context_;
    QList<EventBill> events_;
};

// Runs single records through excuteRecycle() for different rules, then runs the stored result
// again at the same moment to show that progress was saved and no date is billed twice.
TEST_F(RecycleControllerTest, BillsEveryDueDateOfTheRule)
{
    struct Case
    {
        const char *name;
        RecycleUnit unit;
        QList<int> values;
        QDateTime start;
        QDateTime now;
        QList<QDate> days;
    };
    // The meaning of values depends on the unit: for month it is the day of the month, with 32 for
    // the last day; for week it is the weekday, 1 for Monday and 5 for Friday; for day it is the
    // step, so 3 from 1 January gives the 1st, 4th, 7th and 10th. A month too short for its day
    // uses its last day, so 31 falls on 28 February 2023 and returns to 31 in March.
    const Case cases[] = {
        {"31st in short months",
         RecycleUnit::month,
         {31},
         recycleAt(2023, 1, 31, 9, 30),
         recycleAt(2023, 5, 1, 12),
         {{2023, 1, 31}, {2023, 2, 28}, {2023, 3, 31}, {2023, 4, 30}}},
        {"31st in a leap February",
         RecycleUnit::month,
         {31},
         recycleAt(2024, 1, 31, 9, 30),
         recycleAt(2024, 3, 5),
         {{2024, 1, 31}, {2024, 2, 29}}},
        {"29th in a common February",
         RecycleUnit::month,
         {29},
         recycleAt(2023, 1, 29, 9),
         recycleAt(2023, 3, 30),
         {{2023, 1, 29}, {2023, 2, 28}, {2023, 3, 29}}},
        {"last day",
         RecycleUnit::month,
         {32},
         recycleAt(2024, 1, 15, 8),
         recycleAt(2024, 5, 1),
         {{2024, 1, 31}, {2024, 2, 29}, {2024, 3, 31}, {2024, 4, 30}}},
        {"Mondays and Fridays",
         RecycleUnit::week,
         {1, 5},
         recycleAt(2024, 1, 3, 7),
         recycleAt(2024, 1, 16, 12),
         {{2024, 1, 5}, {2024, 1, 8}, {2024, 1, 12}, {2024, 1, 15}}},
        {"daily over a leap day",
         RecycleUnit::day,
         {1},
         recycleAt(2024, 2, 27, 20),
         recycleAt(2024, 3, 1, 21),
         {{2024, 2, 27}, {2024, 2, 28}, {2024, 2, 29}, {2024, 3, 1}}},
        {"today's time not reached",
         RecycleUnit::day,
         {1},
         recycleAt(2024, 2, 27, 20),
         recycleAt(2024, 3, 1, 19, 59),
         {{2024, 2, 27}, {2024, 2, 28}, {2024, 2, 29}}},
        {"every third day",
         RecycleUnit::day,
         {3},
         recycleAt(2024, 1, 1, 6),
         recycleAt(2024, 1, 10, 6),
         {{2024, 1, 1}, {2024, 1, 4}, {2024, 1, 7}, {2024, 1, 10}}},
        {"quarterly",
         RecycleUnit::quarter,
         {1},
         recycleAt(2024, 1, 15, 9),
         recycleAt(2024, 7, 20),
         {{2024, 1, 15}, {2024, 4, 15}, {2024, 7, 15}}},
        // The first bill is on the start day itself, not on the 28th before it.
        {"yearly from a leap day",
         RecycleUnit::year,
         {1},
         recycleAt(2024, 2, 29, 10),
         recycleAt(2026, 3, 1),
         {{2024, 2, 29}, {2025, 2, 28}, {2026, 2, 28}}},
        {"quarterly from the 31st",
         RecycleUnit::quarter,
         {1},
         recycleAt(2024, 5, 31, 10),
         recycleAt(2024, 9, 1),
         {{2024, 5, 31}, {2024, 8, 31}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The clock lives for one pass of the loop, so each case gets its own present moment.
        const ScopedFixedClock clock(c.now);
        const RecycleBillBean record = periodic(c.unit, c.values, c.start);
        EXPECT_TRUE(awaitTask(controller().excuteRecycle(record)));
        // Expected bills carry the start's time of day. A due time equal to the clock counts as
        // due: the every-third-day case ends at exactly 10 January 06:00 and is still billed that
        // day.
        QList<QDateTime> expected;
        for (const QDate &day : c.days)
            expected.append(QDateTime(day, c.start.time()));
        EXPECT_EQ(billTimes(record), expected);
        const RecycleBillBean after = stored(record);
        // The record remembers the due time of its last bill, not the time of the run. In the
        // Mondays and Fridays case that is 15 January 07:00, while the clock stands at 16 January
        // 12:00.
        EXPECT_EQ(after.lastExcuteDate, expected.last());
        // Without an end date the record stays open, in state 0, however many dates were caught
        // up.
        EXPECT_EQ(after.state, 0);
        // Nothing is due any more.
        EXPECT_FALSE(awaitTask(controller().excuteRecycle(after)));
        EXPECT_EQ(billTimes(record).size(), expected.size());
    }
}

TEST_F(RecycleControllerTest, DailyRecordStartedTenDaysAgoCatchesUpInOneRun)
{
    // At 15:00 on 20 June that day's 08:15:30 has already passed, so the dates from 10 to 20 June
    // are due, eleven in all.
    const ScopedFixedClock clock(recycleAt(2024, 6, 20, 15));
    sql().execute(QStringLiteral("INSERT INTO tag (tagId, type, name) VALUES (7, 0, 'home')"));
    // The template was taken from a stored bill and still names it.
    const qint64 origin = insertBill(std::nullopt);
    RecycleBillBean record;
    record.bill.rid = origin;
    record.bill.tid = 1;
    record.bill.amount = 30.0;
    record.bill.tags = QStringLiteral("7");
    record.bill.members = BillMembers {.calcType = 1, .total = 30.0, .members = {BillMember {.mid = 3}}};
    record.date = RecycleDate {RecycleUnit::day, {1}};
    record.startDate = recycleAt(2024, 6, 10, 8, 15, 30);
    record = controller().updateRecycleBill(record);
    // Reading the announcements also clears them. This drops those caused by the setup, so that
    // the later check on bill_record speaks for the run alone.
    announced();

    check();

    const QList<BillBean> bills = billsOf(record);
    ASSERT_EQ(bills.size(), 11);
    for (int i = 0; i < bills.size(); ++i) {
        const BillBean &bill = bills.at(i);
        EXPECT_EQ(bill.billTime, recycleAt(2024, 6, 10 + i, 8, 15, 30));
        // Each generated bill needs an id of its own. Were the template's rid kept, the run would
        // write over the original bill instead of adding eleven new ones.
        EXPECT_NE(bill.rid, origin);
        EXPECT_EQ(bill.rbid, record.rbid);
        EXPECT_EQ(bill.bid, 1);
        // createTime is the moment of the run, while billTime is the past due date; in a catch-up
        // the two differ by up to ten days.
        EXPECT_EQ(bill.createTime, Clock::now());
        EXPECT_EQ(integers(QStringLiteral("SELECT tagId FROM bill_tag_rel WHERE billId = ?1"), {*bill.rid}),
                  QList<qint64> {7});
        // A split of one member holds the whole amount.
        EXPECT_EQ(integers(QStringLiteral("SELECT CAST(amount AS INTEGER) FROM bill_member_rel WHERE billId = ?1 "
                                          "AND memberId = 3"),
                           {*bill.rid}),
                  QList<qint64> {30});
    }
    // The original was inserted without a time and still has none, so the run did not touch the
    // bill its template names.
    EXPECT_FALSE(BillController::instance().billOf(origin)->billTime);
    EXPECT_EQ(stored(record).lastExcuteDate, recycleAt(2024, 6, 20, 8, 15, 30));
    const QList<EventBill> events = takeEvents();
    // Eleven bills are reported by one event, so listeners refresh once per run and not once per
    // bill.
    EXPECT_EQ(events.size(), 1);
    EXPECT_EQ(broadEvents(events), 1);
    EXPECT_TRUE(announced().contains(QStringLiteral("bill_record")));

    // Running again right after finds nothing due: no bill, event or announcement.
    check();
    EXPECT_EQ(billsOf(record).size(), 11);
    EXPECT_TRUE(takeEvents().isEmpty());
    EXPECT_TRUE(announced().isEmpty());
}

TEST_F(RecycleControllerTest, GapWhileClosedIsFilledOnce)
{
    // Not const, because the test moves this clock forward to play the days the application was
    // closed.
    ScopedFixedClock clock(recycleAt(2024, 3, 1, 12));
    const RecycleBillBean record = periodic(RecycleUnit::day, {1}, recycleAt(2024, 3, 1, 9));
    check();
    EXPECT_EQ(billTimes(record), QList<QDateTime> {recycleAt(2024, 3, 1, 9)});

    clock.set(recycleAt(2024, 3, 5, 10));
    check();
    // The second run continues after the saved 1 March 09:00 and adds 2, 3, 4 and 5 March.
    // Starting again from the start date would bill 1 March twice.
    EXPECT_EQ(billTimes(record),
              (QList<QDateTime> {recycleAt(2024, 3, 1, 9), recycleAt(2024, 3, 2, 9), recycleAt(2024, 3, 3, 9), recycleAt(2024, 3, 4, 9),
                                 recycleAt(2024, 3, 5, 9)}));
}

TEST_F(RecycleControllerTest, RecordsNotDueAreLeftAlone)
{
    const ScopedFixedClock clock(recycleAt(2024, 3, 10, 12));
    const RecycleBillBean tomorrow = periodic(RecycleUnit::day, {1}, recycleAt(2024, 3, 11, 9));
    // Ten dates, 1 to 10 March at 09:00, lie before the clock, so state 1 is what keeps this
    // record from being billed.
    RecycleBillBean finished = periodic(RecycleUnit::day, {1}, recycleAt(2024, 3, 1, 9));
    finished.state = 1;
    // The new state has to be saved as well, because check() works from the database and not from
    // this bean.
    finished = controller().updateRecycleBill(finished);

    EXPECT_FALSE(awaitTask(controller().excuteRecycle(tomorrow)));
    EXPECT_FALSE(awaitTask(controller().excuteRecycle(finished)));
    check();
    EXPECT_TRUE(billsOf(tomorrow).isEmpty());
    EXPECT_TRUE(billsOf(finished).isEmpty());
    const RecycleBillBean after = stored(tomorrow);
    EXPECT_EQ(after.state, 0);
    // An untouched record keeps an empty lastExcuteDate, so its first bill is still counted from
    // the start date.
    EXPECT_FALSE(after.lastExcuteDate);
    EXPECT_TRUE(takeEvents().isEmpty());
}

// A record whose end is reached still receives the bills due up to that end, and the same run sets
// it to state 1. Later runs then skip it.
TEST_F(RecycleControllerTest, EndedRecordGetsItsDueBillsThenCloses)
{
    struct Case
    {
        const char *name;
        QDateTime start;
        // The due time billed last before the run; when empty, billing begins at the start date
        // itself.
        std::optional<QDateTime> lastRun;
        QDateTime end;
        QDateTime now;
        QList<QDateTime> times;
    };
    // The end is inclusive: in the second case the due time of 2 March 09:00 equals the end and is
    // billed. In the first, a last run on 3 March leaves the 4th, 5th and 6th.
    const Case cases[] = {
        // The end passed while the application was closed.
        {"end passed",
         recycleAt(2024, 3, 1, 9),
         recycleAt(2024, 3, 3, 9),
         recycleAt(2024, 3, 6, 23, 59, 59),
         recycleAt(2024, 3, 20),
         {recycleAt(2024, 3, 4, 9), recycleAt(2024, 3, 5, 9), recycleAt(2024, 3, 6, 9)}},
        {"never run, end passed",
         recycleAt(2024, 3, 1, 9),
         std::nullopt,
         recycleAt(2024, 3, 2, 9),
         recycleAt(2024, 4, 1),
         {recycleAt(2024, 3, 1, 9), recycleAt(2024, 3, 2, 9)}},
        // The next date lies past the end, which has not come yet.
        {"no further date",
         recycleAt(2024, 3, 18, 9),
         std::nullopt,
         recycleAt(2024, 3, 20, 23),
         recycleAt(2024, 3, 20, 12),
         {recycleAt(2024, 3, 18, 9), recycleAt(2024, 3, 19, 9), recycleAt(2024, 3, 20, 9)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedFixedClock clock(c.now);
        RecycleBillBean record = periodic(RecycleUnit::day, {1}, c.start, c.end);
        // periodic() cannot set an earlier run, so the record is saved a second time with it.
        record.lastExcuteDate = c.lastRun;
        record = controller().updateRecycleBill(record);
        EXPECT_TRUE(awaitTask(controller().excuteRecycle(record)));
        EXPECT_EQ(billTimes(record), c.times);
        const RecycleBillBean after = stored(record);
        EXPECT_EQ(after.state, 1);
        EXPECT_EQ(after.lastExcuteDate, c.times.last());
        EXPECT_FALSE(awaitTask(controller().excuteRecycle(after)));
        EXPECT_EQ(billTimes(record).size(), c.times.size());
    }
}

TEST_F(RecycleControllerTest, InterruptedRunLeavesNothingAndTheNextRunBillsEachDateOnce)
{
    // The failure strikes halfway: the bill row of 5 March, or the record's
    // step past it after that bill and its links were written.
    const qint64 fifth = recycleAt(2024, 3, 5, 9).toMSecsSinceEpoch();
    const QString refusals[] = {
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON bill_record WHEN NEW.billTime = %1 "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END")
            .arg(fifth),
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON recycle_bill WHEN NEW.lastExcuteDate = %1 "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END")
            .arg(fifth),
    };
    sql().execute(QStringLiteral("INSERT INTO tag (tagId, type, name) VALUES (7, 0, 'home')"));
    // Both triggers share the name refuse, so the single DROP below serves either pass and has to
    // happen before the next one is created.
    for (const QString &refusal : refusals) {
        SCOPED_TRACE(refusal.toStdString());
        const ScopedFixedClock clock(recycleAt(2024, 3, 10, 12));
        // Weekly on Mondays from Friday 1 March: by noon on 10 March just Monday 4 March is due.
        // Its sort of 0 makes the check reach it before the failing record, whose sort is 1.
        const RecycleBillBean healthy = periodic(RecycleUnit::week, {1}, recycleAt(2024, 3, 1, 8), std::nullopt, 0);
        RecycleBillBean record = periodic(RecycleUnit::day, {1}, recycleAt(2024, 3, 1, 9), std::nullopt, 1);
        record.bill.tags = QStringLiteral("7");
        record.bill.members = BillMembers {.calcType = 1, .total = 10.0, .members = {BillMember {.mid = 3}}};
        record = controller().updateRecycleBill(record);
        // Counts tag and member links over the whole tables, not for one record. That works
        // because the healthy record has neither tags nor members.
        const auto links = [] {
            return integers(QStringLiteral("SELECT (SELECT count(*) FROM bill_tag_rel) + "
                                           "(SELECT count(*) FROM bill_member_rel)"))
                .first();
        };
        sql().execute(refusal);

        // Run directly, the failure reaches the caller as an SqlError; through check() it is
        // logged and the run ends normally.
        EXPECT_THROW(awaitTask(controller().excuteRecycle(record)), SqlError);
        // The dates from 1 to 4 March came before the refused one, so an empty list shows that
        // their bills were rolled back too: a record's catch-up is saved whole or not at all.
        EXPECT_TRUE(billsOf(record).isEmpty());
        EXPECT_EQ(links(), 0);

        takeEvents();
        check();
        EXPECT_TRUE(loggedText().contains(QStringLiteral("checkRecycle")));
        EXPECT_TRUE(billsOf(record).isEmpty());
        EXPECT_EQ(links(), 0);
        // With the last run still empty, the next attempt starts again at 1 March. Had it moved
        // on, the dates rolled back would be lost.
        EXPECT_FALSE(stored(record).lastExcuteDate);
        // The record run before the failing one keeps its bill, and the run
        // is announced for it.
        EXPECT_EQ(billTimes(healthy), QList<QDateTime> {recycleAt(2024, 3, 4, 8)});
        EXPECT_EQ(broadEvents(takeEvents()), 1);

        sql().execute(QStringLiteral("DROP TRIGGER refuse"));
        check();
        QList<QDateTime> expected;
        for (int day = 1; day <= 10; ++day)
            expected.append(recycleAt(2024, 3, day, 9));
        EXPECT_EQ(billTimes(record), expected);
        // Ten bills with one tag link and one member link each make 20; leftovers of the failed
        // attempts would raise the count.
        EXPECT_EQ(links(), 20);
        EXPECT_EQ(billsOf(healthy).size(), 1);
        EXPECT_EQ(stored(record).lastExcuteDate, recycleAt(2024, 3, 10, 9));

        // Both records go together with their bills and links, because the next pass expects
        // links() to start from zero and its check to find no other records.
        controller().deleteRecycle(healthy, true);
        controller().deleteRecycle(record, true);
    }
}

TEST_F(RecycleControllerTest, ChecksInQuickSuccessionBillEachDateOnce)
{
    const ScopedFixedClock clock(recycleAt(2024, 6, 20, 15));
    const RecycleBillBean record = periodic(RecycleUnit::day, {1}, recycleAt(2024, 6, 10, 8));
    // Both checks are started before either is awaited. If the second worked from the same
    // starting point as the first, there would be 22 bills instead of 11, and a second broad
    // event.
    QCoro::Task<> first = controller().checkRecycle();
    QCoro::Task<> second = controller().checkRecycle();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    EXPECT_EQ(billsOf(record).size(), 11);
    EXPECT_EQ(broadEvents(takeEvents()), 1);
}

TEST_F(RecycleControllerTest, NothingRunsWhileTheDatabaseIsBeingReplaced)
{
    const ScopedFixedClock clock(recycleAt(2024, 6, 20, 15));
    const RecycleBillBean record = periodic(RecycleUnit::day, {1}, recycleAt(2024, 6, 10, 8));
    // With the change listener closed the check returns without billing, although eleven dates are
    // due. This is how a run keeps out of a database that is being swapped.
    dbInstance().changeListener().close();
    check();
    EXPECT_TRUE(billsOf(record).isEmpty());
}

// Days count on the calendar: the bills keep their time of day across the
// spring change.
TEST_F(RecycleControllerTest, DailyBillsKeepTheirTimeAcrossDaylightSaving)
{
    // Has to come before the clock and the record, since recycleAt() builds its values in the zone
    // in force at that moment.
    const ScopedTimeZone zone("Europe/Berlin");
    const ScopedFixedClock clock(recycleAt(2024, 4, 1, 12));
    const RecycleBillBean record = periodic(RecycleUnit::day, {1}, recycleAt(2024, 3, 29, 2, 30));
    check();
    // On 31 March 2024 Berlin skips from 02:00 to 03:00, so 02:30 does not exist and that bill
    // falls at 03:30. The next day is back at 02:30; adding 24 hours at a time would have stayed
    // at 03:30.
    EXPECT_EQ(billTimes(record),
              (QList<QDateTime> {recycleAt(2024, 3, 29, 2, 30), recycleAt(2024, 3, 30, 2, 30), recycleAt(2024, 3, 31, 3, 30),
                                 recycleAt(2024, 4, 1, 2, 30)}));
}

// Follows deposits through payout, maturity and renewal. Each case stores one deposit, runs the
// whole check once at the given time, and compares bills, record state and events.
TEST_F(RecycleControllerTest, FixedDepositInterestAndMaturity)
{
    CashBean account;
    account.cid = 4;
    account.currency = QStringLiteral("HKD");
    CashManager::instance().setCashes({account});
    BillAmountEnvironment &environment = BillAmountEnvironment::current();
    // The account's currency differs from the base currency at a rate of 2, so an amount compared
    // in the wrong currency would be off by a factor of two.
    environment.currencyEnable = true;
    environment.baseCurrency = QStringLiteral("CNY");
    environment.rateOf = [](const QString &) { return std::optional<double>(2.0); };

    struct Expected
    {
        // 504 is the type of an interest bill and 497 that of the principal returning to the
        // account.
        qint64 tid;
        QDateTime time;
        double amount;
    };
    // Simple interest per day on a year of 365 days, also in the leap year 2024: about 0.8219, so
    // a 31-day month pays about 25.48.
    const double perDay = 10000 * 0.03 / 365;
    struct Case
    {
        const char *name;
        Json settings;
        QDateTime start;
        QDateTime now;
        QList<Expected> bills;
        qint64 state;
    };
    // As the cases use them, termUnit 0 counts days and 1 months; interestMethod 0 pays at
    // maturity, 2 monthly and 4 yearly; reinvestType 1 renews the principal, 2 principal and
    // interest, and without it the principal is paid back. A term of 45 days from 1 January ends
    // on 15 February, which gives one period of 31 days and a short one of 14.
    const Case cases[] = {
        {"monthly payout of a 31-day month",
         {{"term", 12}, {"termUnit", 1}, {"interestMethod", 2}},
         recycleAt(2024, 3, 1, 10),
         recycleAt(2024, 4, 5),
         {{504, recycleAt(2024, 4, 1, 10), 31 * perDay}},
         0},
        {"paid at maturity, principal back",
         {{"term", 3}, {"termUnit", 1}, {"interestMethod", 0}},
         recycleAt(2024, 1, 1, 10),
         recycleAt(2024, 4, 10),
         {{504, recycleAt(2024, 4, 1, 10), 91 * perDay}, {497, recycleAt(2024, 4, 1, 10), 10000}},
         1},
        {"paid at maturity, principal renewed",
         {{"term", 3}, {"termUnit", 1}, {"interestMethod", 0}, {"reinvestType", 1}},
         recycleAt(2024, 1, 1, 10),
         recycleAt(2024, 8, 10),
         {{504, recycleAt(2024, 4, 1, 10), 91 * perDay}},
         0},
        {"monthly payout, principal renewed keeps paying",
         {{"term", 3}, {"termUnit", 1}, {"interestMethod", 2}, {"reinvestType", 1}},
         recycleAt(2024, 1, 1, 10),
         recycleAt(2024, 5, 10),
         {{504, recycleAt(2024, 2, 1, 10), 31 * perDay},
          {504, recycleAt(2024, 3, 1, 10), 29 * perDay},
          {504, recycleAt(2024, 4, 1, 10), 31 * perDay},
          {504, recycleAt(2024, 5, 1, 10), 30 * perDay}},
         0},
        // The principal has left: no payout after the end date.
        {"monthly payout, principal back stops at maturity",
         {{"term", 3}, {"termUnit", 1}, {"interestMethod", 2}},
         recycleAt(2024, 1, 1, 10),
         recycleAt(2024, 7, 10),
         {{504, recycleAt(2024, 2, 1, 10), 31 * perDay},
          {504, recycleAt(2024, 3, 1, 10), 29 * perDay},
          {504, recycleAt(2024, 4, 1, 10), 31 * perDay},
          {497, recycleAt(2024, 4, 1, 10), 10000}},
         1},
        {"monthly payout, maturity between payout dates",
         {{"term", 45}, {"termUnit", 0}, {"interestMethod", 2}},
         recycleAt(2024, 1, 1, 10),
         recycleAt(2024, 3, 20),
         {{504, recycleAt(2024, 2, 1, 10), 31 * perDay},
          {504, recycleAt(2024, 2, 15, 10), 14 * perDay},
          {497, recycleAt(2024, 2, 15, 10), 10000}},
         1},
        // The run falls after maturity but before the next nominal payout:
        // the short last period is paid by the run that closes the deposit.
        {"monthly payout, run between maturity and the next payout date",
         {{"term", 45}, {"termUnit", 0}, {"interestMethod", 2}},
         recycleAt(2024, 1, 1, 10),
         recycleAt(2024, 2, 20),
         {{504, recycleAt(2024, 2, 1, 10), 31 * perDay},
          {504, recycleAt(2024, 2, 15, 10), 14 * perDay},
          {497, recycleAt(2024, 2, 15, 10), 10000}},
         1},
        {"yearly payout of a 100-day deposit",
         {{"term", 100}, {"termUnit", 0}, {"interestMethod", 4}},
         recycleAt(2024, 1, 1, 10),
         recycleAt(2024, 4, 20),
         {{504, recycleAt(2024, 4, 10, 10), 100 * perDay}, {497, recycleAt(2024, 4, 10, 10), 10000}},
         1},
        {"principal and interest renewed",
         {{"term", 3}, {"termUnit", 1}, {"interestMethod", 2}, {"reinvestType", 2}},
         recycleAt(2024, 1, 1, 10),
         recycleAt(2024, 7, 10),
         {},
         0},
        {"not yet matured",
         {{"term", 3}, {"termUnit", 1}, {"interestMethod", 0}},
         recycleAt(2024, 1, 1, 10),
         recycleAt(2024, 3, 31),
         {},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedFixedClock clock(c.now);
        const RecycleBillBean record = deposit(c.settings, c.start);
        // Forgets events left from storing this deposit and deleting the previous one, so the
        // counts below belong to the run.
        takeEvents();
        check();
        const QList<BillBean> bills = billsOf(record);
        // Has to be an ASSERT, because the loop reads c.bills at the same index.
        ASSERT_EQ(bills.size(), c.bills.size());
        for (int i = 0; i < bills.size(); ++i) {
            const BillBean &bill = bills.at(i);
            const Expected &expected = c.bills.at(i);
            EXPECT_EQ(bill.tid, expected.tid) << i;
            EXPECT_EQ(bill.billTime, expected.time) << i;
            // In the account's currency, to the cent.
            EXPECT_NEAR(bill.currencyAmountOrAmount(), expected.amount, 0.005) << i;
            EXPECT_EQ(bill.bid, 2);
            EXPECT_EQ(bill.currencyCode, QStringLiteral("HKD"));
            if (expected.tid == 497) {
                // The returned principal is booked as a transfer with a destination account and no
                // source, so it is not counted as income like the interest.
                EXPECT_EQ(bill.income, BillKind::transfer);
                EXPECT_EQ(bill.toCid, 4);
                EXPECT_FALSE(bill.cid);
                EXPECT_EQ(bill.remark, QStringLiteral("定期「savings」到期本金转回"));
            } else {
                EXPECT_EQ(bill.income, BillKind::income);
                EXPECT_EQ(bill.cid, 4);
            }
        }
        const RecycleBillBean after = stored(record);
        // State 1 follows once the principal has been paid back; renewed or still running deposits
        // stay at 0 and remain open for later runs.
        EXPECT_EQ(after.state, c.state);
        const QList<EventBill> events = takeEvents();
        if (c.bills.isEmpty()) {
            EXPECT_TRUE(events.isEmpty());
        } else {
            // The end of the last interest period.
            const auto lastInterest
                = std::find_if(c.bills.rbegin(), c.bills.rend(), [](const Expected &bill) { return bill.tid == 504; });
            // Guards the dereference in the next assertion. The search runs from the back because
            // a principal bill may follow the last interest.
            ASSERT_NE(lastInterest, c.bills.rend());
            EXPECT_EQ(after.lastExcuteDate, lastInterest->time);
            // However many bills a deposit run inserts, it sends one insertedBulk event and one
            // broad event.
            EXPECT_EQ(std::count_if(events.begin(), events.end(),
                                    [](const EventBill &event) { return event.kind == BillChange::insertedBulk; }),
                      1);
            EXPECT_EQ(broadEvents(events), 1);
        }
        // Running again at the same time generates nothing.
        EXPECT_FALSE(awaitTask(controller().excuteFixedDeposit(after)));
        EXPECT_EQ(billsOf(record).size(), bills.size());
        // A deposit still in state 0 would be run again by the next case's check() under another
        // clock and disturb that case's event counts.
        controller().deleteRecycle(record, true);
    }
}

TEST_F(RecycleControllerTest, AMistypedDepositDoesNotHoldBackTheRecordsAfterIt)
{
    const ScopedFixedClock clock(recycleAt(2024, 4, 10));
    // A restored backup may carry a rate stored as text.
    RecycleBillBean broken = deposit({{"rate", "3"}, {"interestMethod", 2}}, recycleAt(2024, 1, 1));
    // Sorted ahead of the healthy deposit, so an error that ended the whole check would leave the
    // healthy one without bills.
    broken.sort = 0;
    controller().updateRecycleBill(broken);
    RecycleBillBean healthy = deposit({{"term", 3}, {"termUnit", 1}, {"interestMethod", 2}}, recycleAt(2024, 1, 1));
    healthy.sort = 1;
    controller().updateRecycleBill(healthy);
    check();
    EXPECT_TRUE(billsOf(broken).isEmpty());
    // By 10 April the healthy deposit has interest for 1 February, 1 March and 1 April, plus its
    // principal, which makes four bills.
    EXPECT_EQ(billsOf(healthy).size(), 4);
    EXPECT_TRUE(loggedText().contains(QStringLiteral("checkRecycle")));
}

TEST_F(RecycleControllerTest, DepositBillsAndTheirRecordAreSavedTogether)
{
    const ScopedFixedClock clock(recycleAt(2024, 4, 10));
    const RecycleBillBean record = deposit({{"term", 3}, {"termUnit", 1}, {"interestMethod", 2}}, recycleAt(2024, 1, 1));
    // Refuses updates of the record but not inserts of bills. The bills can therefore be written
    // before the run fails, and finding none afterwards shows that both belong to one transaction.
    sql().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON recycle_bill "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(awaitTask(controller().excuteFixedDeposit(record)), SqlError);
    EXPECT_TRUE(billsOf(record).isEmpty());
    sql().execute(QStringLiteral("DROP TRIGGER refuse"));
    // The same bean can be run again, since the failed attempt left neither bills nor progress
    // behind.
    EXPECT_TRUE(awaitTask(controller().excuteFixedDeposit(record)));
    EXPECT_EQ(billsOf(record).size(), 4);
}

TEST_F(RecycleControllerTest, DeleteRecycleWithAndWithoutItsBills)
{
    // At noon on 3 March both daily records have three due dates, one at 09:00 and the other at
    // 10:00.
    const ScopedFixedClock clock(recycleAt(2024, 3, 3, 12));
    const RecycleBillBean kept = periodic(RecycleUnit::day, {1}, recycleAt(2024, 3, 1, 9));
    RecycleBillBean dropped = periodic(RecycleUnit::day, {1}, recycleAt(2024, 3, 1, 10));
    dropped.bill.members = BillMembers {.calcType = 1, .total = 10.0, .members = {BillMember {.mid = 3}}};
    dropped = controller().updateRecycleBill(dropped);
    check();
    ASSERT_EQ(billsOf(kept).size(), 3);
    ASSERT_EQ(billsOf(dropped).size(), 3);

    // Bills that cannot be deleted keep their record, so that it can be tried again.
    sql().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON bill_record "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The refused delete is reported as an AppException, and the record row has to survive it.
    // Without that row the remaining bills would no longer have a record to be deleted through.
    EXPECT_THROW(controller().deleteRecycle(dropped, true), AppException);
    EXPECT_EQ(stored(dropped).rbid, dropped.rbid);
    sql().execute(QStringLiteral("DROP TRIGGER refuse"));

    controller().deleteRecycle(kept, false);
    controller().deleteRecycle(dropped, true);
    EXPECT_TRUE(integers(QStringLiteral("SELECT rbid FROM recycle_bill")).isEmpty());
    // Without the flag just the record goes; its bills stay and can still be found by the old
    // rbid.
    EXPECT_EQ(billsOf(kept).size(), 3);
    EXPECT_TRUE(billsOf(dropped).isEmpty());
    // Only the dropped record had members, so a count of zero over the whole table shows that the
    // links were removed along with its bills.
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM bill_member_rel")), QList<qint64> {0});
}

TEST_F(RecycleControllerTest, StreamOfStateFollowsTheRecords)
{
    const ScopedFixedClock clock(recycleAt(2024, 3, 10, 12));
    // Saved first but given the higher sort, so the expected order of ending before later comes
    // from sort and not from insertion.
    const RecycleBillBean later = periodic(RecycleUnit::day, {1}, recycleAt(2024, 4, 1), std::nullopt, 2);
    RecycleBillBean ending = periodic(RecycleUnit::day, {1}, recycleAt(2024, 3, 1), recycleAt(2024, 3, 5), 1);
    // This deposit is in state 0 too, yet missing from the expected ids: the stream carries
    // periodic records.
    deposit({{"term", 3}}, recycleAt(2024, 3, 1));
    Emissions<QList<RecycleBillBean>> active(controller().recycleBillsAsStream(0));
    ASSERT_FALSE(active.values.isEmpty());
    EXPECT_EQ(idsOf(active.latest(), &RecycleBillBean::rbid), (QList<qint64> {*ending.rbid, *later.rbid}));

    EXPECT_TRUE(awaitTask(controller().excuteRecycle(ending)));
    // The stream emits again through the event loop, so the test has to process events until the
    // closed record has left the list.
    ASSERT_TRUE(processEventsUntil([&] { return active.latest().size() == 1; }));
    Emissions<QList<RecycleBillBean>> finished(controller().recycleBillsAsStream(1));
    EXPECT_EQ(idsOf(finished.latest(), &RecycleBillBean::rbid), QList<qint64> {*ending.rbid});

    // Both are taken from the stored rows, because the bean ending in memory dates from before its
    // run and would write back an outdated state.
    RecycleBillBean first = stored(later);
    first.sort = 0;
    RecycleBillBean second = stored(ending);
    second.state = 0;
    second.sort = 1;
    // One call saves both records. The first swaps the sort order and the second reopens the
    // closed record, so the stream has to show two entries again, with later in front.
    controller().updateRecycles({first, second});
    ASSERT_TRUE(processEventsUntil([&] { return active.latest().size() == 2; }));
    EXPECT_EQ(idsOf(active.latest(), &RecycleBillBean::rbid), (QList<qint64> {*later.rbid, *ending.rbid}));
}

} // namespace
