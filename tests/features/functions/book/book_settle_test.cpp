// The settlement of a book between its members on a seeded database: the
// window, the member rows and the plan, settling, cancelling, and the
// stored plan sheet.
#include "features/functions/book/book_settle_controller.h"
#include "features/functions/book/book_settle_page.h"
#include "features/functions/book/book_settle_payment_sheet.h"
#include "features/functions/book/settle_plan_card.h"

#include "common/clock.h"
#include "core/controllers/user_controller.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/member_manager.h"
#include "support/bill_rows.h"
#include "support/signed_in_user.h"
#include "support/dialog_test_window.h"
#include "support/member_fixture.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/zy_cupertino_button.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QLabel>

namespace BookSettleTests {

// Checks how a book's bills are settled between its members, from the controller's window and
// totals through the payment plan to the page and the plan sheet. Bills are mostly written
// straight into the table so that creation time, split and payer can take any stored form, and a
// BookSettleController then loads them. A window runs from one settlement's creation millisecond,
// included, to the next one's, excluded, and bill time decides just the order. Controllers load
// asynchronously, so tests wait for arrival before they read totals. Actions that ask a question
// are started first, answered through the dialog and then awaited.
const QDateTime kPrevious(QDate(2026, 3, 1), QTime(10, 0));
// Later than every seeded bill time, so a bill made at this moment leads the newest-first order.
// Tests that freeze the clock here can also predict a new settlement's creation time to the
// millisecond.
const QDateTime kNow(QDate(2026, 3, 20), QTime(9, 30));

// The defaults describe a plain expense in book 1, so a test names just what differs. The creation
// time has no useful default and has to be given, as it decides which window the bill falls into.
struct SeedBill
{
    int income = 2;
    qint64 tid = 1;
    double amount = 0;
    QDateTime created;
    QDateTime billTime;
    // Stored as it stands in the members column: JSON or bare digits.
    std::optional<QString> members;
    std::optional<QString> payer;
    bool noStatistics = false;
    qint64 bid = 1;
    std::optional<QString> sBid;
    std::optional<qint64> creator;
};

// Inserts the row and then fills the remaining columns by SQL. This bypasses BillController, which
// allows stored forms a normal save would not produce, but no bill event follows: a controller
// that is already open needs an explicit announcement on the change stream.
qint64 seed(const SeedBill &bill)
{
    const qint64 rid = insertBillRow(
        {.income = bill.income, .tid = bill.tid, .amount = bill.amount, .billTime = bill.billTime, .bid = bill.bid});
    DB::instance().sql().execute(
        QStringLiteral("UPDATE bill_record SET createTime=?1, members=?2, payer=?3, noStatistics=?4, sBid=?5, "
                       "creator=?6 WHERE rid=?7"),
        {bill.created.toMSecsSinceEpoch(), bill.members, bill.payer, qint64(bill.noStatistics ? 1 : 0), bill.sBid,
         bill.creator, rid});
    return rid;
}

// Builds the JSON of a custom split. The stated total is the sum of the shares, so {alice, 10},
// {bob, 10} gives a total of 20 and the result always agrees with itself; a test that needs a
// wrong total has to write the text by hand. The total may differ from the bill's own amount, as a
// combined payment needs.
QString split(const QList<std::pair<qint64, double>> &shares)
{
    nlohmann::ordered_json members = nlohmann::ordered_json::array();
    double total = 0;
    for (const auto &[mid, amount] : shares) {
        members.push_back({{"mid", mid}, {"amount", amount}, {"portion", 1.0}});
        total += amount;
    }
    return QString::fromStdString(
        nlohmann::ordered_json {{"calcType", 2}, {"total", total}, {"members", members}}.dump());
}

// The condition is pasted into the statement as it stands, so it must be a complete SQL
// expression. A missing result gives -1, which cannot be taken for an honest count of zero.
qint64 countRows(const QString &where)
{
    return DB::instance()
        .sql()
        .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM bill_record WHERE ") + where)
        .first()
        .optInteger(QStringLiteral("n"))
        .value_or(-1);
}

class BookSettleTest : public FreshDatabaseTest
{
protected:
    // The members are stored after the managers are ready and drained, so the cache knows Alice
    // and Bob before a controller reads their bills. An id without a member, such as 99, is what
    // the tests use as unknown.
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        setToastPresenter(&toasts);
        awaitTask(BookManager::instance().init());
        awaitTask(MemberManager::instance().init());
        alice = storeMember(QStringLiteral("Alice"), 0);
        bob = storeMember(QStringLiteral("Bob"), 1);
        drainEvents();
    }
    // Open dialogs go first. The share operations are global and may refer to locals of the
    // finished test, and the toast presenter points into this fixture, so both are reset before
    // the database is torn down.
    void TearDown() override
    {
        window.waitUntilClear();
        resetBookShareOperations();
        signInForTest(0);
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }

    // The window of book 1: a settlement at kPrevious, one bill just before
    // it, and the bills after it, newest first by bill time.
    void seedWindow()
    {
        seed({.income = 5, .tid = 499, .created = kPrevious, .billTime = kPrevious});
        // One millisecond before the settlement: this bill belongs to the window that settlement
        // closed and is used to test the lower bound from outside.
        seed({.amount = 100, .created = kPrevious.addMSecs(-1), .billTime = kPrevious.addDays(-1),
              .members = split({{alice, 50}, {bob, 50}}), .payer = QString::number(alice)});
        // Created in the previous settlement's own millisecond: this window's.
        seed({.amount = 30, .created = kPrevious, .billTime = kPrevious.addDays(6),
              .members = QString::number(alice), .payer = QString::number(bob)});
        seed({.income = 1, .amount = 20, .created = kPrevious.addDays(1), .billTime = kPrevious.addDays(7),
              .members = split({{alice, 10}, {bob, 10}}), .payer = QString::number(alice)});
        // A combined payment: the head holds the split, the part only its payer.
        seed({.amount = 12, .created = kPrevious.addDays(2), .billTime = kPrevious.addDays(8),
              .payer = QString::number(bob)});
        seed({.amount = 18, .created = kPrevious.addDays(2), .billTime = kPrevious.addDays(9),
              .members = split({{alice, 15}, {bob, 15}}), .payer = QString::number(alice)});
        // A member the cache does not know: the bill is left out, and said.
        seed({.amount = 9, .created = kPrevious.addDays(3), .billTime = kPrevious.addDays(10),
              .members = split({{99, 9}}), .payer = QString::number(alice)});
        // Created inside the window, so it is among all bills, but marked as not counted: its 250
        // each must not reach the totals. The transfer below is likewise listed without adding to
        // anyone's cost or income.
        seed({.amount = 500, .created = kPrevious.addDays(3), .billTime = kPrevious.addDays(5),
              .members = split({{alice, 250}, {bob, 250}}), .payer = QString::number(alice), .noStatistics = true});
        seed({.income = 3, .amount = 40, .created = kPrevious.addDays(4), .billTime = kPrevious.addDays(4)});
    }

    // Totals are empty until the first load arrives. The assertion requires a void function, so a
    // caller sees a timeout as a test failure rather than as a return value.
    static void waitFor(const BookSettleController &controller)
    {
        ASSERT_TRUE(processEventsUntil([&] { return controller.hasArrived(); }));
    }

    // Answers the question on top.
    void answer(bool yes)
    {
        AlertDialogView *view = window.settledView<AlertDialogView>();
        ASSERT_NE(view, nullptr);
        clickCentre(yes ? static_cast<QWidget *>(view->okButton()) : view->cancelButton());
    }

    DialogTestWindow window;
    RecordingToasts toasts;
    qint64 alice = 0;
    qint64 bob = 0;
};

// Alice's cost is 30 alone plus 15 of the combined payment, and Bob's is 15. Alice paid 18 and
// received 20; Bob paid 30 + 12 = 42. The net is fukuan - cost + income - shoukuan: 18 - 45 + 10 -
// 20 = -37 for Alice and 42 - 15 + 10 - 0 = 37 for Bob.
TEST_F(BookSettleTest, TheWindowsMembersAppearInFirstSeenOrderWithTheirTotalsAndPlan)
{
    ScopedFixedClock clock(kNow);
    seedWindow();
    BookSettleController controller(1, std::nullopt);
    waitFor(controller);
    EXPECT_EQ(controller.windowStart(), kPrevious);
    EXPECT_FALSE(controller.windowEnd());
    const BookSettleTotals &totals = controller.totals();
    // The seven are 30, 20, 12, 18, 9, 500 and 40. The bill of 100 lies before the window.
    EXPECT_EQ(totals.all, 7) << "the bill of the boundary millisecond counts; neither settlement bill does";
    EXPECT_EQ(totals.counted, 5);
    ASSERT_EQ(totals.leftOutBills.size(), 1);

    // The order follows the bills from the newest bill time down. The newest one is left out, so
    // the combined payment's split leads and names Alice before Bob.
    const struct
    {
        qint64 mid;
        double cost, income, fukuan, shoukuan, net;
    } rows[] = {
        {alice, 45, 10, 18, 20, -37},
        {bob, 15, 10, 42, 0, 37},
    };
    ASSERT_EQ(totals.rows.size(), 2);
    for (qsizetype index = 0; index < totals.rows.size(); ++index) {
        const MemberSettle &row = totals.rows.at(index);
        SCOPED_TRACE(index);
        EXPECT_EQ(row.mid, rows[index].mid);
        EXPECT_DOUBLE_EQ(row.cost, rows[index].cost);
        EXPECT_DOUBLE_EQ(row.income, rows[index].income);
        EXPECT_DOUBLE_EQ(row.fukuan, rows[index].fukuan);
        EXPECT_DOUBLE_EQ(row.shoukuan, rows[index].shoukuan);
        EXPECT_DOUBLE_EQ(BookSettle::netOf(row), rows[index].net);
    }
    // Every debtor pays its whole net; the creditor receives its whole net.
    EXPECT_EQ(BookSettle::planOf(totals.rows), (QList<MemberPayment> {{alice, bob, 37}}));
    // An unknown member still needs something to show, so the name falls back to a question mark
    // and the picture to the default user image.
    EXPECT_EQ(SettleMembers::nameOf(99), QStringLiteral("？"));
    EXPECT_EQ(SettleMembers::imageOf(99), QStringLiteral("assets/images/def_user.png"));
    EXPECT_EQ(SettleMembers::nameOf(alice), QStringLiteral("Alice"));
    EXPECT_DOUBLE_EQ(totals.cost(), 60);
    EXPECT_DOUBLE_EQ(totals.income(), 20);

    // A new bill of the window rebuilds the totals from scratch.
    BillBean added;
    // Saved through the controller this time, so the bill event reaches the open totals. Bob's
    // cost rises by 4 and Alice has paid 4 more, which moves the nets from 37 and -37 to 33 and
    // -33.
    added.bid = 1;
    added.tid = 1;
    added.amount = 4;
    added.billTime = kNow;
    added.members = BillMembers::fromMember(bob, 4);
    added.payer = QString::number(alice);
    BillController::instance().createOrUpdateBill(added);
    ASSERT_TRUE(processEventsUntil([&] { return controller.totals().all == 8; }));
    // The newest bill now leads: its member, then its payer.
    const QList<MemberSettle> &rebuilt = controller.totals().rows;
    ASSERT_EQ(rebuilt.size(), 2);
    EXPECT_EQ(rebuilt.at(0).mid, bob);
    EXPECT_EQ(rebuilt.at(1).mid, alice);
    EXPECT_DOUBLE_EQ(BookSettle::netOf(rebuilt.at(0)), 33);
    EXPECT_DOUBLE_EQ(BookSettle::netOf(rebuilt.at(1)), -33);
}

// Equal to the last bit: the patched totals fold the same contributions in
// the same order as a fresh read.
void expectSameTotals(const BookSettleTotals &patched, const BookSettleTotals &fresh)
{
    EXPECT_EQ(patched.all, fresh.all);
    EXPECT_EQ(patched.counted, fresh.counted);
    ASSERT_EQ(patched.rows.size(), fresh.rows.size());
    for (qsizetype index = 0; index < fresh.rows.size(); ++index) {
        SCOPED_TRACE(index);
        const MemberSettle &a = patched.rows.at(index);
        const MemberSettle &b = fresh.rows.at(index);
        EXPECT_EQ(a.mid, b.mid);
        EXPECT_EQ(a.cost, b.cost);
        EXPECT_EQ(a.income, b.income);
        EXPECT_EQ(a.fukuan, b.fukuan);
        EXPECT_EQ(a.shoukuan, b.shoukuan);
    }
}

TEST_F(BookSettleTest, BillEventsPatchTheTotalsToWhatAFreshLoadReads)
{
    ScopedFixedClock clock(kNow);
    seedWindow();
    BillBookBean other;
    other.name = QStringLiteral("Other");
    // The second book is stored and drained before the controller exists, so its events cannot be
    // mistaken for a change of the totals.
    const qint64 otherBid = *BookManager::instance().updateBillBook(other).bid;
    drainEvents();
    BookSettleController controller(1, std::nullopt);
    waitFor(controller);
    int changes = 0;
    QObject::connect(&controller, &BookSettleController::changed, [&changes] { ++changes; });
    // Closes one step: it waits for a change signal, resets the counter for the next step, checks
    // the number of bills and compares with a controller that loads everything anew. The step's
    // edit has to be made just before the call, since the counter carries signals from one step to
    // the next.
    const auto settled = [&](const char *step, int all) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(processEventsUntil([&] { return changes > 0; }));
        changes = 0;
        EXPECT_EQ(controller.totals().all, all);
        BookSettleController fresh(1, std::nullopt);
        waitFor(fresh);
        expectSameTotals(controller.totals(), fresh.totals());
    };

    // A new bill whose crumbs (0.1 + 0.2) depend on the order of adding.
    BillBean added;
    added.bid = 1;
    added.tid = 1;
    added.amount = 0.3;
    // Falls between the seeded bills and shares its bill time with the part of 12, so the patch
    // has to place it in the middle instead of adding it at an end.
    added.billTime = kPrevious.addDays(8);
    added.members = BillMembers::fromMembers({alice, bob}, 0.3);
    // The even split is replaced by shares of 0.1 and 0.2. Their sum as doubles is
    // 0.30000000000000004 rather than 0.3, which makes a different order of adding show up in the
    // exact comparison.
    added.members->members[0].amount = 0.1;
    added.members->members[1].amount = 0.2;
    added.payer = QString::number(bob);
    added = BillController::instance().createOrUpdateBill(added);
    ASSERT_TRUE(added.rid);
    settled("insert", 8);

    // Edited in place: another payer and a bill time that moves it first.
    BillBean edited = *BillController::instance().billOf(*added.rid);
    edited.payer = QString::number(alice);
    edited.billTime = kNow;
    BillController::instance().createOrUpdateBill(edited);
    settled("edit within the window", 8);
    EXPECT_EQ(controller.totals().rows.first().mid, alice) << "the edited bill now leads";

    // Moved to another book: out of the window.
    const auto seededWithAmount = [](double amount) -> std::optional<BillBean> {
        const QList<SqlRow> rows
            = DB::instance().sql().rawQuery(QStringLiteral("SELECT rid FROM bill_record WHERE amount=?1"), {amount});
        if (rows.size() != 1)
            return std::nullopt;
        return BillController::instance().billOf(rows.first().integer(QStringLiteral("rid")));
    };
    std::optional<BillBean> moved = seededWithAmount(18);
    ASSERT_TRUE(moved);
    // The bill leaves book 1, so the count drops from 8 to 7. The part of 12 stays behind without
    // the split that covered it, and the patched totals must treat this as a fresh load does.
    moved->bid = otherBid;
    BillController::instance().createOrUpdateBill(*moved);
    settled("edit moving a bill out", 7);

    // A bill created before the window and edited into it is still not in
    // it: the window goes by creation time.
    std::optional<BillBean> before = seededWithAmount(100);
    ASSERT_TRUE(before);
    // The new bill time lies inside the window while the creation time stays one millisecond
    // before it, so the count remains 7. A change signal is still expected, since the step waits
    // for one.
    before->billTime = kNow;
    BillController::instance().createOrUpdateBill(*before);
    settled("edit of a bill created before the window", 7);

    ASSERT_TRUE(BillController::instance().deleteBills({*BillController::instance().billOf(*added.rid)}));
    settled("delete", 6);
}

TEST_F(BookSettleTest, SettlingWritesTheFrozenRowsAndTheNextWindowStartsAtItsMillisecond)
{
    ScopedFixedClock clock(kNow);
    seedWindow();
    BookSettleController controller(1, std::nullopt);
    waitFor(controller);
    ASSERT_TRUE(controller.canSettle());

    // The call runs as far as the question and then suspends, which is why the answer comes
    // between starting and awaiting it.
    QCoro::Task<bool> refused = controller.settle();
    answer(false);
    EXPECT_FALSE(awaitTask(std::move(refused)));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作已取消"));
    // The one row is the settlement from the seed; a refusal must not add a second.
    EXPECT_EQ(countRows(QStringLiteral("tid=499")), 1);

    QCoro::Task<bool> settled = controller.settle();
    answer(true);
    ASSERT_TRUE(awaitTask(std::move(settled)));
    // After settling, the same controller turns from the open window to viewing the settlement it
    // has just written, and the window gets its end.
    ASSERT_TRUE(controller.isViewing());
    EXPECT_EQ(controller.windowEnd(), kNow);
    const SqlRow row = DB::instance()
                           .sql()
                           .rawQuery(QStringLiteral("SELECT * FROM bill_record WHERE rid=?1"),
                                     {*controller.viewedSettlement()->rid})
                           .first();
    EXPECT_EQ(row.optInteger(QStringLiteral("income")), 5);
    EXPECT_EQ(row.optInteger(QStringLiteral("tid")), 499);
    EXPECT_EQ(row.optInteger(QStringLiteral("createTime")), kNow.toMSecsSinceEpoch());
    EXPECT_EQ(row.optInteger(QStringLiteral("billTime")), kNow.toMSecsSinceEpoch());
    EXPECT_EQ(row.optReal(QStringLiteral("amount")), 0.0);
    EXPECT_FALSE(row.optText(QStringLiteral("remark")).has_value());
    // The frozen rows hold the same four sums per member as the live totals, without the net. Both
    // sides are compared as text, so the order of the keys and forms such as 45.0 count as well;
    // parsing and dumping the expectation merely removes its line break and spacing.
    const nlohmann::ordered_json expected = nlohmann::ordered_json::parse(R"({"calcType":1,"total":0.0,"members":[],
        "settles":[{"mid":)" + std::to_string(alice) + R"(,"cost":45.0,"income":10.0,"shoukuan":20.0,"fukuan":18.0},
                   {"mid":)" + std::to_string(bob) + R"(,"cost":15.0,"income":10.0,"shoukuan":0.0,"fukuan":42.0}]})");
    EXPECT_EQ(row.optText(QStringLiteral("members")).value_or(QString()).toStdString(), expected.dump());

    // The viewed window keeps its totals; a bill made in the settlement's
    // millisecond belongs to the next window only.
    seed({.amount = 7, .created = kNow, .billTime = kNow, .members = QString::number(bob),
          .payer = QString::number(alice)});
    // The bill was seeded by SQL, so the table change is announced by hand. Without that the
    // viewed controller would hear of nothing and the unchanged count below would prove nothing.
    DB::instance().streamController().announce(QStringLiteral("bill_record"));
    drainEvents();
    EXPECT_EQ(controller.totals().all, 7);
    BookSettleController next(1, std::nullopt);
    waitFor(next);
    EXPECT_EQ(next.windowStart(), kNow);
    EXPECT_EQ(next.totals().all, 1);
    // The new window holds the one bill: Bob's cost is 7 and Alice paid it, so Bob pays Alice 7.
    EXPECT_EQ(BookSettle::planOf(next.totals().rows), (QList<MemberPayment> {{bob, alice, 7}}));
}

TEST_F(BookSettleTest, CancellingASettlementTakesTheLaterOnesWithIt)
{
    seedWindow();
    const QDateTime second = kPrevious.addDays(5);
    const QDateTime third = kPrevious.addDays(6);
    // Looked up before the later settlements are seeded, while a single row matches tid 499.
    const qint64 first = DB::instance()
                             .sql()
                             .rawQuery(QStringLiteral("SELECT rid FROM bill_record WHERE tid=499"))
                             .first()
                             .optInteger(QStringLiteral("rid"))
                             .value_or(0);
    seed({.income = 5, .tid = 499, .created = second, .billTime = second});
    seed({.income = 5, .tid = 499, .created = third, .billTime = third});
    BookSettleController oldest(1, BillController::instance().billOf(first));
    waitFor(oldest);
    EXPECT_FALSE(oldest.windowStart()) << "nothing was settled before the oldest";
    EXPECT_EQ(oldest.windowEnd(), kPrevious);
    // With no settlement before it the window is open at the start, and its one bill is the 100
    // created a millisecond before the end.
    EXPECT_EQ(oldest.totals().all, 1);

    QCoro::Task<bool> kept = oldest.cancelSettlement();
    AlertDialogView *view = window.settledView<AlertDialogView>();
    ASSERT_NE(view, nullptr);
    // The text may sit in any label of the dialog, so they are all searched for the sentence
    // saying that later settlements exist.
    bool mentionsLater = false;
    for (QLabel *label : view->findChildren<QLabel *>())
        mentionsLater = mentionsLater || label->text().contains(QStringLiteral("之后还有其他结算单"));
    EXPECT_TRUE(mentionsLater);
    clickCentre(view->cancelButton());
    EXPECT_FALSE(awaitTask(std::move(kept)));
    // The three are the seeded settlement and the two added here; cancelling the question keeps
    // them all.
    EXPECT_EQ(countRows(QStringLiteral("tid=499")), 3);

    QCoro::Task<bool> cancelled = oldest.cancelSettlement();
    answer(true);
    EXPECT_TRUE(awaitTask(std::move(cancelled)));
    EXPECT_EQ(countRows(QStringLiteral("tid=499")), 0);
    // The seed writes nine rows, one of them a settlement, so eight ordinary bills remain.
    EXPECT_EQ(countRows(QStringLiteral("1=1")), 8) << "only the settlement bills go";
}

TEST_F(BookSettleTest, ASharedSettlementGoesOnlyThroughTheSharedBookServiceForItsCreatorOrOwner)
{
    BillBookBean shared;
    shared.name = QStringLiteral("Trip");
    shared.sBid = QStringLiteral("sb-1");
    // The book's owner, 7, differs from the settlement's creator, 5, so the cases can check both
    // rights separately, with user 8 having neither.
    shared.ownerUser = 7;
    const qint64 bid = *BookManager::instance().updateBillBook(shared).bid;
    drainEvents();
    const struct
    {
        const char *name;
        qint64 uid;
        bool accepts;
        bool cancelled;
        int serviceCalls;
        QString toast;
    } cases[] = {
        {"creator, accepted", 5, true, true, 1, {}},
        {"owner, refused by the server", 7, false, false, 1, {}},
        {"another member", 8, true, false, 0, QStringLiteral("没有权限取消该结算单")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A case can leave its settlement behind, even an accepted one, so the table is emptied to
        // keep the count of one meaningful.
        DB::instance().sql().execute(QStringLiteral("DELETE FROM bill_record"));
        const qint64 rid = seed({.income = 5, .tid = 499, .created = kPrevious, .billTime = kPrevious, .bid = bid,
                                 .sBid = QStringLiteral("sb-1"), .creator = 5});
        signInForTest(c.uid);
        int calls = 0;
        // The accept flag is copied into the stub while the counter is shared by reference, as it
        // is read after the coroutine has finished.
        bookShareOperations().deleteBill = [&calls, accepts = c.accepts](BillBean bill) -> QCoro::Task<bool> {
            ++calls;
            EXPECT_EQ(bill.sBid, QStringLiteral("sb-1"));
            co_return accepts;
        };
        // Taking later settlements along would use this call. There is one settlement per case, so
        // reaching it is a failure.
        bookShareOperations().deleteBills = [](QList<BillBean>) -> QCoro::Task<bool> {
            ADD_FAILURE() << "no later settlement to take along";
            co_return false;
        };
        toasts.messages.clear();
        BookSettleController controller(bid, BillController::instance().billOf(rid));
        waitFor(controller);
        QCoro::Task<bool> cancelling = controller.cancelSettlement();
        // The question comes up in all three cases, also for the member without the right, who is
        // turned down by a toast after confirming.
        answer(true);
        EXPECT_EQ(awaitTask(std::move(cancelling)), c.cancelled);
        EXPECT_EQ(calls, c.serviceCalls);
        // The row stays even when the service accepts, because the stub deletes nothing: the local
        // copy is not removed by the cancelling itself.
        EXPECT_EQ(countRows(QStringLiteral("tid=499")), 1) << "nothing is deleted locally first";
        if (!c.toast.isEmpty())
            EXPECT_EQ(toasts.messages.value(0), c.toast);
        // The dialog of this case must be gone before the next one looks for the view on top.
        window.waitUntilClear();
    }
}

TEST_F(BookSettleTest, ThePageShowsItsThreeStates)
{
    ScopedFixedClock clock(kNow);
    // Nothing to settle.
    {
        // This page is never shown, so visibility is asked relative to the page itself with
        // isVisibleTo(). The braces end its life before the window's bills are seeded.
        BookSettlePage page(1, std::nullopt, true);
        ASSERT_TRUE(processEventsUntil([&] { return page.controller().hasArrived(); }));
        QApplication::processEvents();
        ASSERT_NE(page.emptyNote(), nullptr);
        EXPECT_EQ(page.cancelButton(), nullptr);
        EXPECT_FALSE(page.settleButton()->isVisibleTo(&page));
    }
    seedWindow();
    BookSettlePage page(1, std::nullopt, false, [] {}, window.get());
    page.resize(420, 900);
    // The qualified name calls QWidget's own show, whatever the page declares under that name.
    page.QWidget::show();
    ASSERT_TRUE(processEventsUntil([&] { return page.memberRows().size() == 2; }));
    EXPECT_TRUE(page.settleButton()->isVisible());
    EXPECT_TRUE(page.titleSettleAction()->isVisible());
    EXPECT_EQ(page.shareButton(), nullptr);
    EXPECT_EQ(page.cancelButton(), nullptr);
    ASSERT_NE(page.planCard(), nullptr);
    // One debtor and one creditor give a single payment, hence a single row in the plan.
    EXPECT_EQ(page.planCard()->findChildren<QWidget *>(QStringLiteral("SettlePlanRow")).size(), 1);
    const auto names = page.memberRows().at(0)->findChildren<QLabel *>(QStringLiteral("SettleMemberName"));
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names.first()->text(), QStringLiteral("Alice"));
    QLabel *net = page.memberRows().at(1)->findChild<QLabel *>(QStringLiteral("SettleMemberNet"));
    ASSERT_NE(net, nullptr);
    // The second row is Bob with a net of 37, so the label must use the wording for money to be
    // received.
    EXPECT_TRUE(net->text().startsWith(QStringLiteral("应收 "))) << net->text().toStdString();
    auto *perMember = page.summaryCard()->findChild<QLabel *>(QStringLiteral("SettlePerMember"));
    ASSERT_NE(perMember, nullptr);
    // 20.00 agrees with the cost of 60 less the income of 20, shared by two members.
    EXPECT_TRUE(perMember->text().contains(QStringLiteral("20.00"))) << perMember->text().toStdString();
    EXPECT_TRUE(page.summaryCard()->findChild<QLabel *>(QStringLiteral("SettleDates"))->text().contains(u'~'));

    QCoro::Task<> settling = page.onSettle();
    answer(true);
    awaitTask(std::move(settling));
    // Settling turns the page from the open window to the viewed one, which swaps the two settle
    // actions for cancel and share.
    ASSERT_TRUE(processEventsUntil([&] { return page.cancelButton() != nullptr; }));
    EXPECT_NE(page.shareButton(), nullptr);
    EXPECT_FALSE(page.settleButton()->isVisible());
    EXPECT_FALSE(page.titleSettleAction()->isVisible());
    EXPECT_EQ(page.memberRows().size(), 2) << "the settled window keeps its rows";
}

TEST_F(BookSettleTest, ThePlanSheetWorksOnTheStoredRowsAlone)
{
    // A settlement without any members data has no stored rows to plan from, so the sheet shows a
    // note and has no card. Sharing without a card must end in a failure toast rather than a
    // crash.
    BillBean empty;
    empty.income = 5;
    empty.tid = 499;
    BookSettlePaymentSheet none(empty);
    EXPECT_NE(none.emptyNote(), nullptr);
    EXPECT_EQ(none.planCard(), nullptr);
    EXPECT_FALSE(awaitTask(shareSettlePlanPicture(none.planCard(), &none, {}, QString())));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("分享失败"));

    BillBean stored = empty;
    BillMembers members;
    MemberSettle a;
    a.mid = alice;
    // 0.1 + 0.2 exceeds 0.3 by about 5.6e-17, so this member's net is not exactly zero. The plan
    // must treat it as settled instead of producing a payment of almost nothing.
    a.cost = 0.1 + 0.2;
    a.income = 0.3;
    MemberSettle b;
    b.mid = bob;
    b.cost = 50;
    MemberSettle c;
    // A member that is not in the cache still takes part, since the sheet plans from the stored
    // rows: Bob owes 50 and 99 is owed 50.
    c.mid = 99;
    c.fukuan = 50;
    members.settles = QList<MemberSettle> {a, b, c};
    stored.members = members;
    // Opened twice on the same bill: if the first sheet changed the stored rows while working out
    // the plan, the second would show another result.
    for (int opening = 0; opening < 2; ++opening) {
        BookSettlePaymentSheet sheet(stored);
        ASSERT_NE(sheet.planCard(), nullptr);
        EXPECT_EQ(sheet.planCard()->payments(), (QList<MemberPayment> {{bob, 99, 50}}))
            << "a member even up to float crumbs takes no part";
    }
    EXPECT_EQ(stored.members->settles->at(0).balance, 0.0) << "the stored rows are never worked on";
    BillMembers even;
    even.settles = QList<MemberSettle> {a};
    stored.members = even;
    BookSettlePaymentSheet balanced(stored);
    // Rows that are all even still get a plan card, with its own label for no payments. That is a
    // different state from the note shown when no rows were stored.
    ASSERT_NE(balanced.planCard(), nullptr);
    EXPECT_TRUE(balanced.planCard()->payments().isEmpty());
    EXPECT_NE(balanced.planCard()->findChild<QLabel *>(QStringLiteral("SettlePlanNone")), nullptr);
}

// An unknown payer or split member leaves the whole bill out, so even Alice's valid share of 5
// counts for nothing when a deleted member paid. A stored "0" means that no member was chosen: the
// payer is still credited with 10, and without a payer the bill is accepted but adds nothing.
TEST_F(BookSettleTest, ADeletedPayerLeavesItsBillOutAndANoMemberSplitStillCreditsThePayer)
{
    ScopedFixedClock clock(kNow);
    const QDateTime created = kNow.addDays(-1);
    // Never stored as a member, so to the cache it looks like one that was deleted.
    constexpr qint64 deleted = 777;
    const struct
    {
        const char *name;
        std::optional<QString> members;
        std::optional<QString> payer;
        bool leftOut;
        double aliceCost, bobFukuan;
    } cases[] = {
        {"a split of Alice paid by Bob", QString::number(alice), QString::number(bob), false, 10, 10},
        {"paid by a deleted member", split({{alice, 5}, {bob, 5}}), QString::number(deleted), true, 0, 0},
        {"no member chosen, paid by Bob", QStringLiteral("0"), QString::number(bob), false, 0, 10},
        {"no member chosen, paid by a deleted member", QStringLiteral("0"), QString::number(deleted), true, 0, 0},
        {"no member chosen, no payer", QStringLiteral("0"), std::nullopt, false, 0, 0},
        {"a split naming a deleted member", QString::number(deleted), QString::number(bob), true, 0, 0},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        DB::instance().sql().execute(QStringLiteral("DELETE FROM bill_record"));
        const qint64 rid
            = seed({.amount = 10, .created = created, .billTime = created, .members = row.members, .payer = row.payer});
        BookSettleController controller(1, std::nullopt);
        waitFor(controller);
        const BookSettleTotals &totals = controller.totals();
        EXPECT_EQ(totals.leftOutBills, row.leftOut ? QList<qint64> {rid} : QList<qint64> {});
        // The sums start at zero and the rows are searched by member, so a case in which Alice or
        // Bob has no row at all compares as 0.
        double aliceCost = 0;
        double bobFukuan = 0;
        for (const MemberSettle &member : totals.rows) {
            EXPECT_NE(member.mid, deleted) << "nobody is owed or owes as a deleted member";
            EXPECT_NE(member.mid, 0) << "no member is no row";
            if (member.mid == alice)
                aliceCost += member.cost;
            if (member.mid == bob)
                bobFukuan += member.fukuan;
        }
        EXPECT_DOUBLE_EQ(aliceCost, row.aliceCost);
        EXPECT_DOUBLE_EQ(bobFukuan, row.bobFukuan);
    }
}

TEST_F(BookSettleTest, HostileBillsAreLeftOutAndSaidAndASoleMemberHoldsTheWholeCombinedPayment)
{
    ScopedFixedClock clock(kNow);
    const QDateTime created = kNow.addDays(-1);
    // A combined payment of 10 + 20 whose head names Alice alone; Bob paid both.
    const qint64 head = seed({.amount = 10, .created = created, .billTime = created,
                              .members = QString::number(alice), .payer = QString::number(bob)});
    const qint64 part = seed({.amount = 20, .created = created, .billTime = created, .payer = QString::number(bob)});
    DB::instance().sql().execute(QStringLiteral("UPDATE bill_record SET combine=?1 WHERE rid=?2"),
                                 {QString::number(part), head});
    DB::instance().sql().execute(QStringLiteral("UPDATE bill_record SET combine=?1 WHERE rid=?2"),
                                 {QString::number(head) + QLatin1Char(',') + QString::number(part), head});
    // The links run both ways: the head lists itself and its part, and the part names its head.
    // That is how Alice, the sole member on the head's 10, also comes to hold the part's 20.
    DB::instance().sql().execute(QStringLiteral("UPDATE bill_record SET combine=?1 WHERE rid=?2"),
                                 {QString::number(head), part});
    // Each of these is left out: amounts that are text or not finite,
    // splits that are no split, name an unknown member or do not add up.
    QList<qint64> hostile;
    // Seeds an ordinary bill of 5 and then writes the amount as a literal into the SQL text, which
    // allows text or an overflowing number such as 9e999 that becomes infinite. The rid is
    // remembered as one that has to be left out.
    const auto add = [&](const char *amount, std::optional<QString> members) {
        const qint64 rid = seed({.amount = 5, .created = created, .billTime = created, .members = members,
                                 .payer = QString::number(alice)});
        DB::instance().sql().execute(
            QStringLiteral("UPDATE bill_record SET amount=%1 WHERE rid=?1").arg(QLatin1String(amount)), {rid});
        hostile.append(rid);
    };
    add("'NaN'", QString::number(bob));
    add("9e999", QString::number(bob));
    add("-9e999", QString::number(bob));
    // A finite number, but far too large to be an amount; it has to be left out as well.
    add("1e308", QString::number(bob));
    add("5", QStringLiteral("{not a split"));
    // The two shares add up to infinity, which the JSON library writes as null, so the stored
    // split has no usable total.
    add("5", split({{alice, 1e308}, {bob, 1e308}}));
    // The shares do add up to 5 here; the unknown member alone is the reason for leaving the bill
    // out.
    add("5", split({{bob, 2}, {12345, 3}}));
    // Shares of 2 under a stated total of 5 on a bill of 5.
    add("5", QStringLiteral(R"({"calcType":2,"total":5.0,"members":[{"mid":%1,"amount":1.0,"portion":1.0},)"
                            R"({"mid":%2,"amount":1.0,"portion":1.0}]})")
                 .arg(alice)
                 .arg(bob));

    BookSettleController controller(1, std::nullopt);
    waitFor(controller);
    const BookSettleTotals &totals = controller.totals();
    // The expectation is in ascending rid order, so the ids are sorted to match the controller's
    // list.
    std::sort(hostile.begin(), hostile.end());
    EXPECT_EQ(totals.leftOutBills, hostile);
    ASSERT_EQ(totals.rows.size(), 2);
    // Picks the rows by member, as their order is not what this test is about. Two rows are
    // asserted above, so when the first is not the wanted one the second is read.
    const MemberSettle &aliceRow = totals.rows.at(0).mid == alice ? totals.rows.at(0) : totals.rows.at(1);
    const MemberSettle &bobRow = totals.rows.at(0).mid == bob ? totals.rows.at(0) : totals.rows.at(1);
    EXPECT_DOUBLE_EQ(aliceRow.cost, 30) << "the sole member holds the head and its part";
    EXPECT_DOUBLE_EQ(bobRow.fukuan, 30);
    EXPECT_DOUBLE_EQ(BookSettle::netOf(aliceRow) + BookSettle::netOf(bobRow), 0) << "the nets add up";
    EXPECT_EQ(BookSettle::planOf(totals.rows), (QList<MemberPayment> {{alice, bob, 30}}));

    BookSettlePage page(1, std::nullopt, false, [] {}, window.get());
    ASSERT_TRUE(processEventsUntil(
        [&] { return page.findChild<QLabel *>(QStringLiteral("SettleLeftOut")) != nullptr; }));
    // The page has to say how many bills it left out, eight here, so that the user knows the
    // totals do not cover them.
    EXPECT_TRUE(page.findChild<QLabel *>(QStringLiteral("SettleLeftOut"))->text().contains(QString::number(hostile.size())));
}

} // namespace BookSettleTests
