// The account manager's writes of accounts, groups and loans, and the two
// deletions that repair the bills pointing at the deleted row.
#include "core/managers/cash_manager.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/errors.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "platform/calendar_reminders.h"
#include "support/fake_calendar.h"
#include "platform/platform_registry.h"
#include "support/await_task.h"
#include "support/bill_rows.h"
#include "support/manager_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using RecordingReminders = FakeCalendar;

// Holds the calendar's registration key without being a calendar.
class NoCalendar : public PlatformPlugin
{
public:
    // Registering this plugin puts it where the manager looks for the calendar, in place of the
    // fake one. The key has to match, or the fake would stay in place and the "no calendar
    // registered" case would repeat the one before it.
    QString registrationKey() const override { return QStringLiteral("calendar_reminders"); }
};

// A write is judged here by three separate outputs: the rows in the database, the table names
// returned by announced(), and the EventBill objects collected in events. Reading announced() also
// empties it, so tests call it once after their set-up and again after the write under test.
class CashUpdatesTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        // A new calendar per test keeps recorded deletions and a set deleteThrows flag from
        // reaching the next test through the shared registry.
        reminders = std::make_shared<RecordingReminders>();
        PlatformRegistry::instance().registerPlugin(reminders);
        // The handler captures this and appends to events, so it is tied to context, a member that
        // goes away with the fixture.
        AppEventBus::instance().listen<EventBill>(&context, [this](const EventBill &event) { events.append(event); });
    }

    static qint64 bill(const BillRow &row) { return insertBillRow(row); }

    // Saves through the manager, so the returned bean carries the new cid, and the write leaves an
    // announcement behind that later checks must first clear.
    static CashBean account(const QString &name, double amount = 0)
    {
        CashBean cash;
        cash.name = name;
        cash.amount = amount;
        return CashManager::instance().updateCash(cash);
    }

    // The argument has three meaningful states: nullopt makes a loan with no notify at all, a null
    // QString makes one whose reminder id is present but empty, and a text makes one with a real
    // reminder id.
    static LoanBean loan(std::optional<QString> notifyId = std::nullopt)
    {
        LoanBean made;
        made.name = QStringLiteral("3");
        made.loanType = 1;
        made.amount = 100;
        // The move test relies on this start value: a loan that was not moved still reads 1 there.
        made.bid = 1;
        if (notifyId) {
            NotifyBean notify;
            notify.type = NotifyType::SameDay;
            notify.notifyId = notifyId;
            made.notify = notify;
        }
        return CashManager::instance().updateLoan(made);
    }

    // The columns of one bill as whole numbers, NULL as -1.
    static QList<qint64> columnsOf(qint64 rid, const QString &columns)
    {
        // The column list is pasted into the SQL text, so it may name several columns at once; the
        // values come back in the order they are named.
        return numbers(QStringLiteral("SELECT %1 FROM bill_record WHERE rid = %2").arg(columns).arg(rid));
    }

    // Every value of every row, row by row, as whole numbers; NULL as -1.
    static QList<qint64> numbers(const QString &query)
    {
        QList<qint64> values;
        for (const SqlRow &row : sql().rawQuery(query)) {
            for (int column = 0; column < row.columnCount(); ++column) {
                const SqlValue &value = row.at(column);
                // Amounts can be stored as real numbers, so the integer reading is tried first and
                // a real one is cut to its whole part: 7.9 would become 7. Use whole amounts in
                // tests that read through here. A stored -1 cannot be told from NULL.
                values.append(value.integer() ? *value.integer() : value.real() ? qint64(*value.real()) : -1);
            }
        }
        return values;
    }

    // The query must return at least one row, since first() needs one; a plain count(*) does so
    // even on an empty table.
    static qint64 count(const QString &query) { return integers(query).first(); }

    // True for exactly one event, of the broad kind and without bill ids. The events are cleared
    // afterwards, so the next call judges what was posted since this one.
    bool postedOneBroadEvent()
    {
        // Events may still be queued when the write returns, so they must be delivered before the
        // list is counted.
        drainEvents();
        const bool one
            = events.size() == 1 && events.first().kind == BillChange::broad && events.first().rids.isEmpty();
        events.clear();
        return one;
    }

    CashManager &manager = CashManager::instance();
    // Ownership is shared with the registry, so a test can still switch deleteThrows and read
    // deleted after the calendar has been registered.
    std::shared_ptr<RecordingReminders> reminders;
    QObject context;
    QList<EventBill> events;
};

// Accounts and groups treat a key of 0 differently. For an account it means an update that matches
// no row, while a group with key 0 or a negative key is inserted like one without a key.
TEST_F(CashUpdatesTest, AccountsAndGroupsInsertWithoutAKeyAndUpdateWithOne)
{
    const CashBean wallet = account(QStringLiteral("wallet"));
    ASSERT_TRUE(wallet.cid);
    EXPECT_EQ(text(QStringLiteral("SELECT name FROM cash WHERE cid = ?1"), {*wallet.cid}), QStringLiteral("wallet"));
    EXPECT_TRUE(announced().contains(QStringLiteral("cash")));

    // Key 0 names no row: an update that finds nothing, not an insert.
    CashBean zero = wallet;
    zero.cid = 0;
    zero.name = QStringLiteral("zero");
    EXPECT_EQ(manager.updateCash(zero).cid, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cash")), 1);

    // The copy keeps wallet's cid, which is what turns the save into an update of that row.
    CashBean renamed = wallet;
    renamed.name = QStringLiteral("purse");
    manager.updateCash(renamed);
    CashBean card = account(QStringLiteral("card"));
    card.amount = 30;
    renamed.amount = 20;
    manager.updateCashs({renamed, card});
    // Both accounts were stored with amount 0, so 20 and 30 can come only from the batch update.
    // The wallet was inserted first and so leads the order by cid.
    EXPECT_EQ(numbers(QStringLiteral("SELECT amount FROM cash ORDER BY cid")), (QList<qint64> {20, 30}));
    EXPECT_EQ(text(QStringLiteral("SELECT name FROM cash WHERE cid = ?1"), {*wallet.cid}), QStringLiteral("purse"));

    // A new database may already hold groups, so the later counts are taken relative to this
    // number.
    const qint64 seeded = count(QStringLiteral("SELECT count(*) FROM cash_group"));
    const struct
    {
        const char *name;
        std::optional<qint64> cgid;
    } inserts[] = {{"no key", std::nullopt}, {"key 0", 0}, {"negative key", -4}};
    QList<CashGroupBean> groups;
    for (const auto &c : inserts) {
        CashGroupBean group;
        group.cgid = c.cgid;
        group.name = QString::fromLatin1(c.name);
        const CashGroupBean stored = manager.updateCashGroup(group);
        ASSERT_TRUE(stored.cgid) << c.name;
        // The returned key must be the one the database gave out; getting the passed 0 or -4 back
        // would fail here.
        EXPECT_GE(*stored.cgid, 1) << c.name;
        EXPECT_EQ(text(QStringLiteral("SELECT name FROM cash_group WHERE cgid = ?1"), {*stored.cgid}), group.name);
        groups.append(stored);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cash_group")), seeded + 3);

    // The list update skips groups without a real key.
    groups[0].name = QStringLiteral("renamed");
    CashGroupBean unsaved;
    unsaved.cgid = 0;
    unsaved.name = QStringLiteral("unsaved");
    CashGroupBean unkeyed;
    unkeyed.name = QStringLiteral("unkeyed");
    // Of these three groups only groups[0] has a usable key, so one name changes and the row count
    // stays the same. The single-group save above would have inserted the other two.
    manager.updateCashGroups({groups[0], unsaved, unkeyed});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cash_group")), seeded + 3);
    EXPECT_EQ(text(QStringLiteral("SELECT name FROM cash_group WHERE cgid = ?1"), {*groups[0].cgid}),
              QStringLiteral("renamed"));

    groups[1].name = QStringLiteral("one");
    manager.updateCashGroup(groups[1]);
    EXPECT_EQ(text(QStringLiteral("SELECT name FROM cash_group WHERE cgid = ?1"), {*groups[1].cgid}),
              QStringLiteral("one"));
    manager.deleteCashGroup(groups[2]);
    // Three groups were inserted and one is deleted again, which leaves seeded + 3 - 1.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cash_group")), seeded + 2);
}

// The three bills that name account A do so in different ways: as the source of a transfer, as the
// account of an expense, and through bnplPreCid. Deleting A must set those references to NULL
// while the bills and their other accounts stay.
TEST_F(CashUpdatesTest, DeletingAnAccountKeepsItsBillsWithoutIt)
{
    const qint64 a = *account(QStringLiteral("A")).cid;
    const qint64 b = *account(QStringLiteral("B"), 100).cid;
    // The amount of 50 and the credited 7 differ on purpose: the balance of B shows which of the
    // two is counted for the receiving side.
    const qint64 transfer = bill({.income = 3, .tid = 497, .cid = a, .toCid = b, .amount = 50, .currencyAmount = 7.0});
    const qint64 expense = bill({.income = 2, .tid = 1, .cid = a});
    const qint64 payLater = bill({.income = 2, .tid = 1, .cid = b, .amount = 20, .bnplPreCid = a});
    const qint64 other = bill({.income = 1, .tid = 1, .cid = b, .amount = 5});
    Emissions<std::optional<double>> balanceOfB(manager.newAssetsStream(b));
    // B starts at 100, receives 7 from the transfer, pays 20 and earns 5, which gives 92. The
    // stream already has this value on subscribing, without a wait.
    ASSERT_DOUBLE_EQ(*balanceOfB.latest(), 100 + 7 - 20 + 5);
    announced();

    // Setting the key alone is enough for the deletion; the other fields keep their defaults.
    EXPECT_TRUE(manager.deleteCash(CashBean {.cid = a}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cash")), 1);
    EXPECT_EQ(columnsOf(transfer, QStringLiteral("cid, toCid, amount")), (QList<qint64> {-1, b, 50}));
    EXPECT_EQ(columnsOf(expense, QStringLiteral("cid")), QList<qint64> {-1});
    EXPECT_EQ(columnsOf(payLater, QStringLiteral("cid, bnplPreCid")), (QList<qint64> {b, -1}));
    EXPECT_EQ(columnsOf(other, QStringLiteral("cid")), QList<qint64> {b});
    const QStringList tables = announced();
    EXPECT_TRUE(tables.contains(QStringLiteral("bill_record")) && tables.contains(QStringLiteral("cash")));
    EXPECT_TRUE(postedOneBroadEvent());
    // The transfer still reaches B with its credited amount.
    ASSERT_TRUE(processEventsUntil([&] { return balanceOfB.values.size() >= 2; }));
    // The value equals the one before the deletion, so the wait for a second emission matters:
    // without it a stale first value would pass.
    EXPECT_DOUBLE_EQ(*balanceOfB.latest(), 100 + 7 - 20 + 5);
}

// The repair of the bills and the deletion of the account succeed or fail together. On failure the
// error reaches the caller, and neither a table announcement nor a bill event goes out.
TEST_F(CashUpdatesTest, AFailedAccountDeletionLeavesEveryBillAsItWas)
{
    const qint64 a = *account(QStringLiteral("A")).cid;
    const qint64 b = *account(QStringLiteral("B")).cid;
    const qint64 transfer = bill({.income = 3, .tid = 497, .cid = a, .toCid = b});
    // The trigger refuses the account's deletion but not changes to bills. Bills that still name A
    // afterwards therefore show that no repair was left behind by the failed call.
    sql().execute(
        QStringLiteral("CREATE TRIGGER keep_cash BEFORE DELETE ON cash BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    announced();

    EXPECT_THROW(manager.deleteCash(CashBean {.cid = a}), SqlError);
    EXPECT_EQ(columnsOf(transfer, QStringLiteral("cid, toCid")), (QList<qint64> {a, b}));
    EXPECT_TRUE(announced().isEmpty());
    // An event still in the queue would go unseen, so the queue is emptied before events is
    // checked.
    drainEvents();
    EXPECT_TRUE(events.isEmpty());
}

// Bills of a loan are found by extend3, which holds the lid as text. Those with tid 501, 502, 508
// or 509 are deleted with the loan, while the one with tid 503 stays and loses its link.
TEST_F(CashUpdatesTest, DeletingALoanRemovesItsPrincipalBillsAndItsReminder)
{
    const struct
    {
        const char *name;
        // An empty reminder id must be treated like a missing one: the calendar gets no deletion
        // request for it.
        std::optional<QString> notifyId;
        QStringList deleted;
    } cases[] = {
        {"reminder", QStringLiteral("event-7"), {QStringLiteral("event-7")}},
        {"empty reminder id", QString(), {}},
        {"no reminder", std::nullopt, {}},
    };
    const qint64 a = *account(QStringLiteral("A")).cid;
    const LoanBean kept = loan();
    // Made before the loop, so this bill has to survive three deletions of other loans.
    const qint64 keptBill
        = bill({.income = 4, .tid = 501, .cid = a, .amount = 10, .extend3 = QString::number(*kept.lid)});
    for (const auto &c : cases) {
        reminders->deleted.clear();
        const LoanBean deleted = loan(c.notifyId);
        const QString lid = QString::number(*deleted.lid);
        for (const qint64 tid : {501, 502, 508, 509})
            bill({.income = 4, .tid = tid, .cid = a, .amount = 10, .extend3 = lid});
        const qint64 interest = bill({.income = 2, .tid = 503, .cid = a, .amount = 3, .extend3 = lid});
        announced();
        // Events from the set-up would spoil the count of exactly one that is checked after the
        // deletion.
        events.clear();

        EXPECT_TRUE(awaitTask(manager.deleteLoan(deleted))) << c.name;
        EXPECT_EQ(integers(QStringLiteral("SELECT rid FROM bill_record WHERE extend3 = ?1"), {lid}), QList<qint64> {})
            << c.name;
        // Asking for the rid together with a NULL link proves both that the row still exists and
        // that it was unlinked. The query before this one would also be satisfied if the bill had
        // been deleted.
        EXPECT_EQ(
            count(QStringLiteral("SELECT count(*) FROM bill_record WHERE rid = %1 AND extend3 IS NULL").arg(interest)),
            1)
            << c.name;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM loan WHERE lid = %1").arg(*deleted.lid)), 0) << c.name;
        EXPECT_EQ(reminders->deleted, c.deleted) << c.name;
        const QStringList tables = announced();
        // The accounts are announced no earlier than the bills. indexOf returns -1 for a missing
        // table, so two missing tables would pass as -1 >= -1; the check that follows rules that
        // out.
        EXPECT_GE(tables.indexOf(QStringLiteral("cash")), tables.indexOf(QStringLiteral("bill_record"))) << c.name;
        EXPECT_TRUE(tables.contains(QStringLiteral("bill_record"))) << c.name;
        EXPECT_TRUE(postedOneBroadEvent()) << c.name;
    }
    // Another loan's bill is not touched.
    EXPECT_EQ(text(QStringLiteral("SELECT extend3 FROM bill_record WHERE rid = ?1"), {keptBill}),
              QString::number(*kept.lid));
}

// The two kinds of failure are handled in opposite ways. A calendar error is logged and the
// deletion still returns true, while a database error is thrown out of the task and the calendar
// is left alone.
TEST_F(CashUpdatesTest, ACalendarThatFailsNeverUndoesTheLoanDeletion)
{
    const struct
    {
        const char *name;
        bool registered;
    } cases[] = {{"calendar fails", true}, {"no calendar registered", false}};
    for (const auto &c : cases) {
        reminders->deleteThrows = true;
        // This replaces the fake under the same key, so the fake has to be registered again before
        // the last part of the test.
        if (!c.registered)
            PlatformRegistry::instance().registerPlugin(std::make_shared<NoCalendar>());
        const LoanBean deleted = loan(QStringLiteral("event-1"));
        EXPECT_TRUE(awaitTask(manager.deleteLoan(deleted))) << c.name;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM loan WHERE lid = %1").arg(*deleted.lid)), 0) << c.name;
        // The log tells the cases apart: a calendar that throws is reported as a failed reminder
        // deletion, a missing calendar as a failed permission check.
        EXPECT_TRUE(loggedText().contains(c.registered ? QStringLiteral("删除日历提醒失败")
                                                       : QStringLiteral("CalendarNotification: 检查权限失败")))
            << c.name;
    }
    EXPECT_TRUE(loggedText().contains(QStringLiteral("calendar gone")));

    // A deletion that fails in the database keeps the bills and the reminder.
    PlatformRegistry::instance().registerPlugin(reminders);
    reminders->deleted.clear();
    const LoanBean refused = loan(QStringLiteral("event-2"));
    // The bill names no account; its extend3 alone ties it to the loan.
    const qint64 principal = bill({.income = 4, .tid = 501, .amount = 10, .extend3 = QString::number(*refused.lid)});
    sql().execute(
        QStringLiteral("CREATE TRIGGER keep_loan BEFORE DELETE ON loan BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    EXPECT_THROW(awaitTask(manager.deleteLoan(refused)), SqlError);
    EXPECT_EQ(text(QStringLiteral("SELECT extend3 FROM bill_record WHERE rid = ?1"), {principal}),
              QString::number(*refused.lid));
    EXPECT_TRUE(reminders->deleted.isEmpty());
}

// Unlike a deletion, a move treats the loan's bills alike: those with tid 501 and 503 both follow
// it. Refusals come back as false instead of an exception.
TEST_F(CashUpdatesTest, MovingALoanMovesItsBillsOrNothing)
{
    const LoanBean moved = loan();
    const LoanBean other = loan();
    bill({.income = 4, .tid = 501, .amount = 10, .extend3 = QString::number(*moved.lid)});
    bill({.income = 2, .tid = 503, .amount = 1, .extend3 = QString::number(*moved.lid)});
    bill({.income = 4, .tid = 501, .amount = 10, .extend3 = QString::number(*other.lid)});
    announced();

    EXPECT_TRUE(manager.moveLoan(moved, 5));
    // In rid order these are the two bills of the moved loan and then the other loan's bill, which
    // keeps 1.
    EXPECT_EQ(integers(QStringLiteral("SELECT bid FROM bill_record ORDER BY rid")), (QList<qint64> {5, 5, 1}));
    EXPECT_EQ(integers(QStringLiteral("SELECT bid FROM loan ORDER BY lid")), (QList<qint64> {5, 1}));
    // The comparison is exact, so the loan must be announced before the bills and no further table
    // may appear.
    EXPECT_EQ(announced(), (QStringList {QStringLiteral("loan"), QStringLiteral("bill_record")}));

    LoanBean unsaved = moved;
    unsaved.lid.reset();
    EXPECT_FALSE(manager.moveLoan(unsaved, 9));
    // A bill the batch cannot move undoes the loan's move too.
    sql().execute(QStringLiteral(
        "CREATE TRIGGER keep_bills BEFORE UPDATE OF bid ON bill_record BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    // The trigger blocks bill updates but not the loan's own, so the loan still reading 5 below
    // shows that the two writes are undone together.
    EXPECT_FALSE(manager.moveLoan(moved, 9));
    EXPECT_EQ(integers(QStringLiteral("SELECT bid FROM bill_record ORDER BY rid")), (QList<qint64> {5, 5, 1}));
    EXPECT_EQ(integers(QStringLiteral("SELECT bid FROM loan ORDER BY lid")), (QList<qint64> {5, 1}));
    // Covers both refused moves above, the one without a key and the one stopped by the trigger.
    EXPECT_TRUE(announced().isEmpty());

    DB::instance().close();
    // Even a closed database gives false here, while the writes in the next test throw StateError.
    EXPECT_FALSE(manager.moveLoan(moved, 9));
}

// Inserting or updating a loan also announces the cash table, so whoever watches the accounts
// learns of the change.
TEST_F(CashUpdatesTest, LoanWritesAnnounceTheAccountsAndNeedAnOpenDatabase)
{
    LoanBean written = loan();
    ASSERT_TRUE(written.lid);
    EXPECT_TRUE(announced().contains(QStringLiteral("cash")));
    written.amount = 250;
    manager.updateLoan(written);
    EXPECT_EQ(numbers(QStringLiteral("SELECT amount FROM loan")), QList<qint64> {250});
    // The list holds exactly the update's tables because the announcements of the insert were
    // already read above.
    EXPECT_EQ(announced(), (QStringList {QStringLiteral("loan"), QStringLiteral("cash")}));
    written.amount = 300;
    manager.updateLoans({written});
    EXPECT_EQ(numbers(QStringLiteral("SELECT amount FROM loan")), QList<qint64> {300});

    DB::instance().close();
    // The beans are empty, yet the closed database is what gets reported.
    EXPECT_THROW(manager.updateCash(CashBean {}), StateError);
    EXPECT_THROW(manager.deleteCash(CashBean {}), StateError);
    // Deleting a loan is a task, so its error surfaces when the task is awaited.
    EXPECT_THROW(awaitTask(manager.deleteLoan(written)), StateError);
    EXPECT_THROW(manager.updateLoan(written), StateError);
}

} // namespace
