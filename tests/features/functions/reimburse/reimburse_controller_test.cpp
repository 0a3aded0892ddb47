// The reimbursement lists' operations on a real database: the cent-exact
// spreading of a batch reimbursement and its one-transaction write, the tab
// conditions, the project figures and disbanding, cancel and move.
#include "features/functions/reimburse/reimburse_controller.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/errors.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "support/bill_fixture.h"
#include "support/kept_sums.h"
#include "support/test_database.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace ReimburseControllerTests {

// Builds an unsaved expense with the defaults the tests rely on: book 1, which is the ordinary
// one, reimbursable, on 10 March 2026. The rid stays empty unless one is given; tests pass one
// only for bills they never write to the database.
BillBean expenseOf(double amount, std::optional<qint64> rid = std::nullopt)
{
    BillBean bill;
    bill.rid = rid;
    bill.tid = 20;
    bill.income = BillKind::expense;
    bill.amount = amount;
    bill.bid = 1;
    bill.canReimbursement = true;
    bill.billTime = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
    return bill;
}

// Turns the shares into whole cents, in map order. Rounding to the nearest is needed because a
// share such as 33.34 has no exact double, so a plain cast of the product could lose a cent.
QList<qint64> centsOf(const ReimburseShareMap &map)
{
    QList<qint64> cents;
    for (const auto &entry : map)
        cents.append(std::llround(entry.second * 100));
    return cents;
}

TEST(ReimburseSpreadTest, SpreadsToTheCentByLargestRemainders)
{
    // Expected cents are listed in bill order without the bills that drop out, so expectedCents
    // can be shorter than amounts. billsKept is the length of the caller's list after the call.
    struct Case
    {
        const char *name;
        QList<double> amounts;
        double received;
        QList<qint64> expectedCents;
        qsizetype billsKept;
    };
    // In the first case the amounts add up to the 30 received, yet the -10 bill drops out, so 30
    // is spread over 40: 30/40 gives 22.50 and 10/40 gives 7.50. For 10 over 20 and 10 the raw
    // shares are 666.67 and 333.33 cents; the cent left after rounding down goes to the larger
    // remainder, giving 667 and 333. Three equal remainders give the spare cent to the first bill.
    const Case cases[] = {
        {"equal total with a negative bill", {-10, 30, 10}, 30, {2250, 750}, 2},
        {"one cent more over three equal bills", {33.33, 33.33, 33.33}, 100, {3334, 3333, 3333}, 3},
        {"less received, shares by amount", {20, 10}, 10, {667, 333}, 2},
        {"nothing received", {20, 10}, 0, {0, 0}, 2},
        {"equal total, all positive", {12.345, 7.5}, 19.845, {1235, 750}, 2},
    };
    for (const Case &c : cases) {
        QList<BillBean> bills;
        qint64 rid = 1;
        for (const double amount : c.amounts)
            bills.append(expenseOf(amount, rid++));
        // The call also changes the bills list it is given: the negative bill is taken out. That
        // is why the list is built anew for each case and its size is checked afterwards.
        const ReimburseShareMap map = ReimburseController::spreadShares(bills, c.received);
        EXPECT_EQ(centsOf(map), c.expectedCents) << c.name;
        EXPECT_EQ(bills.size(), c.billsKept) << c.name;
    }
}

// Sets up three kinds of book that the operations treat differently: 1 is ordinary, 5 is shared
// because it has an sBid, and 6 is an AA book through bookType 1. Image deletions and bill events
// are recorded in lists instead of being acted on.
class ReimburseDatabaseTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        BillBookBean normal;
        normal.bid = 1;
        normal.name = QStringLiteral("日常");
        BillBookBean shared;
        shared.bid = 5;
        shared.name = QStringLiteral("共享");
        shared.sBid = QStringLiteral("s5");
        BillBookBean aa;
        aa.bid = 6;
        aa.name = QStringLiteral("AA");
        aa.bookType = 1;
        BookManager::instance().setBookListForTest({normal, shared, aa});
        // The deleter captures this fixture, so it must be taken out again in TearDown; otherwise
        // a later deletion would write into a destroyed object.
        ReimburseController::setRemoteImageDeleter([this](const QStringList &images) { deletedImages.append(images); });
        AppEventBus::instance().listen<EventBill>(&context, [this](const EventBill &event) { events.append(event); });
    }

    // The managers and the deleter outlive a single test, so what was put into them is cleared
    // here, before the base class takes its own setup down.
    void TearDown() override
    {
        ReimburseController::setRemoteImageDeleter(nullptr);
        CommonGroupManager::instance().setGroups({});
        BookManager::instance().setBookListForTest({});
        FreshDatabaseTest::TearDown();
    }

    static SqlConnection &sql() { return dbInstance().database(); }
    // Meant for queries that give one integer, such as COUNT(*), which returns a row even for an
    // empty table. A value that is not an integer becomes -1, which no count can equal.
    static qint64 count(const QString &query)
    {
        const QList<SqlRow> rows = sql().rawQuery(query);
        const qint64 *value = rows.first().at(0).integer();
        return value ? *value : -1;
    }
    // Dereferences the result without a check, so the bill must exist. Tests that expect a bill to
    // be gone call billOf themselves and look at the optional.
    static BillBean stored(qint64 rid) { return *BillController::instance().billOf(rid); }
    // The batch and the combined deletion are handed bills on which loadAll() has run, so tests
    // use this for their input and stored() for checking single columns afterwards.
    static BillBean loaded(qint64 rid)
    {
        BillBean bill = stored(rid);
        bill.loadAll();
        return bill;
    }
    // Runs the pending Qt events so that posted bill events reach the listener. Call it before
    // reading events, and before clearing the list, or an earlier operation's event could turn up
    // in a later check.
    static void drainEvents() { QCoreApplication::processEvents(); }

    QObject context;
    QList<EventBill> events;
    QList<QStringList> deletedImages;
};

TEST_F(ReimburseDatabaseTest, BatchWritesLinkedMoneyBackBillsInTheirCurrency)
{
    const qint64 negative = saveBill(expenseOf(-10));
    const qint64 big = saveBill(expenseOf(30));
    BillBean withOld = expenseOf(10);
    // On an expense, extend2 is the comma-separated list of the rids of its money-back bills; on a
    // money-back bill it holds the rid of the expense. Here the old list has one piece, 0, that
    // names no bill.
    withOld.extend2 = QStringLiteral("0");
    const qint64 small = saveBill(withOld);
    QList<BillBean> bills {loaded(negative), loaded(big), loaded(small)};
    // Besides working out 22.50 and 7.50, this removes the negative bill from bills, so the write
    // below gets two bills and two shares.
    const ReimburseShareMap shares = ReimburseController::spreadShares(bills, 30);
    const QDateTime when(QDate(2026, 4, 1), QTime(8, 0));
    ReimburseController::multiRemiburse(bills, shares, 9, when);
    drainEvents();

    const BillBean bigBill = stored(big);
    const BillBean smallBill = stored(small);
    EXPECT_DOUBLE_EQ(bigBill.refundAmount.value_or(0), 22.5);
    EXPECT_DOUBLE_EQ(smallBill.refundAmount.value_or(0), 7.5);
    // The stray 0 of the old link list is dropped.
    ASSERT_EQ(smallBill.refundRids().size(), 1);
    const BillBean moneyBack = stored(smallBill.refundRids().first());
    // The money-back bill is an income with tid 507, on the account and at the time given to the
    // batch. It must not be reimbursable itself, or it would be open to reimbursement in its turn.
    EXPECT_EQ(moneyBack.tid, 507);
    EXPECT_EQ(moneyBack.income, BillKind::income);
    EXPECT_EQ(moneyBack.cid, 9);
    EXPECT_EQ(moneyBack.billTime, when);
    EXPECT_EQ(moneyBack.canReimbursement.value_or(false), false);
    EXPECT_EQ(moneyBack.extend2, QString::number(small));
    EXPECT_DOUBLE_EQ(moneyBack.amount.value_or(0), 7.5);
    // Accepts a null or an empty link list: the point is that the negative bill gained no link,
    // since it left the batch before the write.
    EXPECT_FALSE(stored(negative).extend2.has_value() && !stored(negative).extend2->isEmpty());
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.first().kind, BillChange::insertedBulk);
}

// A batch writes its bills' refund columns without their triggers: the
// month sums, the account totals and the day sums still end as a rebuild
// from every bill gives them, and a bill paid back twice counts both of its
// money-back bills.
TEST_F(ReimburseDatabaseTest, BatchesLeaveTheKeptSumsAsARebuildGivesThem)
{
    QList<qint64> rids;
    // Spreads the bills over accounts 1 to 3 and the months January to April, each on its own day,
    // so that a sum kept wrongly for one account, month or day shows up instead of being hidden in
    // a single total.
    for (int n = 0; n < 12; ++n) {
        BillBean bill = expenseOf(10 + n * 1.25);
        bill.cid = 1 + n % 3;
        bill.billTime = QDateTime(QDate(2026, 1 + n % 4, 3 + n), QTime(9, 0));
        rids.append(saveBill(bill));
    }
    // The bills are loaded anew for each batch. The second batch must see the links and refund
    // amounts the first one wrote, because it adds to them.
    const auto batch = [&](const QList<qint64> &which, double share, std::optional<qint64> cid) {
        QList<BillBean> bills;
        ReimburseShareMap shares;
        for (const qint64 rid : which) {
            bills.append(loaded(rid));
            shares.append({rid, share});
        }
        ReimburseController::multiRemiburse(bills, shares, cid, QDateTime(QDate(2026, 5, 2), QTime(8, 0)));
        drainEvents();
    };
    // The first six bills get 4 each on account 2; later all twelve get 6 each on account 3. The
    // two accounts differ so that the account totals have to change in two places.
    batch(rids.mid(0, 6), 4, 2);
    {
        // The inner block ends this trace before the second batch, so that a later failure does
        // not carry both labels.
        SCOPED_TRACE("a first batch");
        const auto [kept, rebuilt] = keptAndRebuiltSums(sql());
        EXPECT_EQ(kept, rebuilt);
    }
    batch(rids, 6, 3);
    SCOPED_TRACE("a second batch, half of its bills paid back before");
    const auto [kept, rebuilt] = keptAndRebuiltSums(sql());
    EXPECT_EQ(kept, rebuilt);
    // Bill 0 was in both batches: 4 + 6 = 10 with two links. Bill 11 was only in the second and
    // holds 6.
    EXPECT_DOUBLE_EQ(stored(rids.at(0)).refundAmount.value_or(0), 10);
    EXPECT_EQ(stored(rids.at(0)).refundRids().size(), 2);
    EXPECT_DOUBLE_EQ(stored(rids.at(11)).refundAmount.value_or(0), 6);
}

TEST_F(ReimburseDatabaseTest, BatchLeavesSharedBookBillsOutWithTheirPairs)
{
    const qint64 own = saveBill(expenseOf(20));
    BillBean sharedBill = expenseOf(15);
    sharedBill.bid = 5;
    const qint64 shared = saveBill(sharedBill);
    // The shared bill comes first on purpose. If only the bill were left out and its share stayed,
    // the shares would shift by one and the own bill would be paid 15 instead of 20.
    QList<BillBean> bills {loaded(shared), loaded(own)};
    ReimburseController::multiRemiburse(bills, {{shared, 15.0}, {own, 20.0}}, std::nullopt, QDateTime::currentDateTime());

    // The shared book's bill is passed over without an exception, and the rest of the batch is
    // still written.
    EXPECT_FALSE(stored(shared).extend2.has_value() && !stored(shared).extend2->isEmpty());
    const BillBean ownBill = stored(own);
    ASSERT_EQ(ownBill.refundRids().size(), 1);
    const BillBean moneyBack = stored(ownBill.refundRids().first());
    EXPECT_EQ(moneyBack.extend2, QString::number(own));
    EXPECT_DOUBLE_EQ(moneyBack.amount.value_or(0), 20.0);
}

TEST_F(ReimburseDatabaseTest, BatchRefusesBeforeAnyWrite)
{
    BillBean aaBill = expenseOf(40);
    aaBill.bid = 6;
    const qint64 aa = saveBill(aaBill);
    const qint64 plain = saveBill(expenseOf(40));
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM bill_record"));
    struct Case
    {
        QList<qint64> rids;
        ReimburseShareMap shares;
        QString message;
    };
    // In the second case the valid bill stands before the AA bill. A check made bill by bill
    // during the write would already have stored money back for the first, which the row count at
    // the end would show.
    const Case cases[] = {
        {{plain}, {{plain, -1.0}}, QStringLiteral("金额不能小于0")},
        {{plain, aa}, {{plain, 10.0}, {aa, 10.0}}, QStringLiteral("AA账本收款人为必填项")},
    };
    for (const Case &c : cases) {
        QList<BillBean> bills;
        for (const qint64 rid : c.rids)
            bills.append(loaded(rid));
        try {
            ReimburseController::multiRemiburse(bills, c.shares, std::nullopt, QDateTime::currentDateTime());
            // Reached only when the call did not throw. ADD_FAILURE records the failure and lets
            // the remaining cases run.
            ADD_FAILURE() << "accepted: " << c.message.toStdString();
        } catch (const AppException &error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
    // With a payer the members split is still required.
    BillBean payerOnly = stored(aa);
    // The payer is checked before the members, so with no payer the first message hides the second
    // rule. Setting the payer lets the check go on to the members.
    payerOnly.payer = QStringLiteral("3");
    BillController::instance().createOrUpdateBill(payerOnly, false);
    try {
        ReimburseController::multiRemiburse({loaded(aa)}, {{aa, 10.0}}, std::nullopt, QDateTime::currentDateTime());
        ADD_FAILURE() << "accepted an AA bill without members";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("AA账本成员为必填项"));
    }
    // Covers all three refusals at once. The update that set the payer changed an existing row, so
    // it does not affect the count.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM bill_record")), before);
}

TEST_F(ReimburseDatabaseTest, FailureAfterTheInsertLeavesTheDatabaseAsBefore)
{
    const qint64 rid = saveBill(expenseOf(50));
    // The origin's update fails, after its money-back bill was inserted: no
    // two reimbursable bills may hold the same paid-back amount, and another
    // one already holds 50. (The update runs without triggers, so an
    // injected trigger would not stop it.)
    BillBean other = expenseOf(80);
    other.refundAmount = 50;
    saveBill(other);
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM bill_record"));
    // The index is partial so that it hits only the step it is meant for: the money-back bill is
    // not reimbursable and lies outside it, so its insert succeeds. At this point one reimbursable
    // bill holds 50, so creating the index succeeds too; writing 50 to the origin then collides.
    sql().execute(QStringLiteral("CREATE UNIQUE INDEX reimburse_fail ON bill_record (refundAmount) "
                                 "WHERE canReimbursement = 1 AND refundAmount IS NOT NULL"));
    EXPECT_ANY_THROW(
        ReimburseController::multiRemiburse({loaded(rid)}, {{rid, 50.0}}, std::nullopt, QDateTime::currentDateTime()));
    drainEvents();
    sql().execute(QStringLiteral("DROP INDEX reimburse_fail"));
    // The money-back bill was already inserted when the update failed, so an unchanged count shows
    // that the insert was rolled back with it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM bill_record")), before);
    EXPECT_FALSE(stored(rid).refundAmount.has_value());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM bill_tag_rel")), 0);
    // An event for a batch that was rolled back would make listeners look for bills that do not
    // exist.
    EXPECT_TRUE(events.isEmpty());
}

class ReimburseGroupTest : public ReimburseDatabaseTest
{
protected:
    // Returns the group as updateGroup gives it back, because its cmgid is what the bills are then
    // tied to. The icon is an image address, so that disbanding has a project image to delete as
    // well.
    CommonGroupBean project(const QString &name)
    {
        CommonGroupBean group;
        group.type = 1;
        group.name = name;
        group.icon = QStringLiteral("https://img.example.com/7/logo.png");
        return CommonGroupManager::instance().updateGroup(group);
    }
    // Takes the bill by value: the caller's copy keeps its empty reimburseGroup and can be changed
    // and saved again, as the combined parts below do.
    static qint64 inProject(BillBean bill, const CommonGroupBean &group)
    {
        bill.reimburseGroup = group.cmgid;
        return saveBill(bill);
    }
};

TEST_F(ReimburseGroupTest, FiguresCountBillsWithoutMoneyBackAndCombinedParts)
{
    const CommonGroupBean trip = project(QStringLiteral("出差"));
    for (int i = 0; i < 3; ++i)
        inProject(expenseOf(100), trip);
    // Money back that lies in the project itself adds to reimbursed but not to count or total:
    // three expenses of 100 stay a count of 3 and a total of 300, and the balance is 250 - 300 =
    // -50.
    BillBean back = expenseOf(250);
    back.tid = 507;
    back.income = BillKind::income;
    inProject(back, trip);
    ReimburseGroup stats = ReimburseController::getGroupStats(trip);
    EXPECT_EQ(stats.count, 3);
    EXPECT_DOUBLE_EQ(stats.total, 300);
    EXPECT_DOUBLE_EQ(stats.reimbursed, 250);
    EXPECT_DOUBLE_EQ(stats.balance(), -50);

    const CommonGroupBean combined = project(QStringLiteral("合并"));
    const qint64 head = inProject(expenseOf(50), combined);
    BillBean part = expenseOf(20);
    // A combined payment is linked in both directions through the same column: a part holds the
    // rid of its head, and the head holds the list of its parts. The head has to be saved first to
    // have a rid, then the parts, and then the head again.
    part.combine = QString::number(head);
    const qint64 first = inProject(part, combined);
    part.amount = 30;
    const qint64 second = inProject(part, combined);
    BillBean headBill = stored(head);
    headBill.combine = QStringLiteral("%1,%2").arg(first).arg(second);
    BillController::instance().createOrUpdateBill(headBill, false);
    stats = ReimburseController::getGroupStats(combined);
    // The parts count toward the total but not as bills of their own: 50 + 20 + 30 = 100 with a
    // count of 1.
    EXPECT_EQ(stats.count, 1);
    EXPECT_DOUBLE_EQ(stats.total, 100);

    // A group without a cmgid matches no bill: the figures are zero and there is no account,
    // rather than those of bills that have no project.
    CommonGroupBean unsaved;
    unsaved.type = 1;
    stats = ReimburseController::getGroupStats(unsaved);
    EXPECT_EQ(stats.count, 0);
    EXPECT_FALSE(stats.cid.has_value());
}

TEST_F(ReimburseGroupTest, DisbandKeepsOrDeletesBillsWithTheirLinks)
{
    const CommonGroupBean keep = project(QStringLiteral("保留"));
    const qint64 kept = inProject(expenseOf(80), keep);
    // With false the bills survive and only lose their reimburseGroup; the project's own row is
    // deleted in either mode.
    ASSERT_TRUE(ReimburseController::disbandReimburseGroup(ReimburseController::getGroupStats(keep), false));
    EXPECT_FALSE(stored(kept).reimburseGroup.has_value());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM common_group WHERE cmgid = %1").arg(*keep.cmgid)), 0);

    const CommonGroupBean drop = project(QStringLiteral("删除"));
    BillBean photographed = expenseOf(60);
    photographed.photos = QStringLiteral("https://img.example.com/7/a.png,https://img.example.com/7/b.png");
    const qint64 origin = inProject(photographed, drop);
    // A refund of the bill outside the project, and a tag link.
    BillBean refund = expenseOf(10);
    refund.tid = 506;
    refund.income = BillKind::income;
    // The refund lies outside the project and is tied to the bill by its own extend2 alone, so the
    // deletion has to look for bills that point at the deleted one.
    refund.extend2 = QString::number(origin);
    refund.photos = QStringLiteral("https://img.example.com/7/r.png");
    const qint64 refundRid = saveBill(refund);
    sql().execute(QStringLiteral("INSERT INTO bill_tag_rel (billId, tagId) VALUES (?1, 3)"), {origin});
    // The first disbanded project had an icon too. Clearing the list here limits the checks below
    // to the second project.
    deletedImages.clear();
    ASSERT_TRUE(ReimburseController::disbandReimburseGroup(ReimburseController::getGroupStats(drop), true));
    EXPECT_FALSE(BillController::instance().billOf(origin).has_value());
    EXPECT_FALSE(BillController::instance().billOf(refundRid).has_value());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM bill_tag_rel WHERE billId = %1").arg(origin)), 0);
    // The photos of the bill, the photo of its refund and the project's icon go to the deleter in
    // a single call. They are sorted before the comparison because their order is not part of what
    // is tested.
    ASSERT_EQ(deletedImages.size(), 1);
    QStringList images = deletedImages.first();
    images.sort();
    EXPECT_EQ(images, (QStringList {QStringLiteral("https://img.example.com/7/a.png"),
                                    QStringLiteral("https://img.example.com/7/b.png"),
                                    QStringLiteral("https://img.example.com/7/logo.png"),
                                    QStringLiteral("https://img.example.com/7/r.png")}));
    // Deleting the second project's bills must not touch a bill that the first disbanding
    // released.
    EXPECT_TRUE(stored(kept).rid.has_value());
}

class ReimburseTabTest : public ReimburseGroupTest
{
protected:
    // Reloads the groups first so that the tab is worked out with the projects as they are stored.
    // The rids are sorted because the tests using this compare which bills are listed, not their
    // order.
    QList<qint64> listed(int tab, bool keep, const QList<qint64> &archived = {})
    {
        CommonGroupManager::instance().reload();
        QList<qint64> rids;
        for (const BillBean &bill : ReimburseController::loadTab(tab, std::nullopt, keep, archived).bills)
            rids.append(*bill.rid);
        std::sort(rids.begin(), rids.end());
        return rids;
    }
    // The link names a rid the test has not created: which tab the bill is on is decided from its
    // own columns, without reading the money-back bill.
    qint64 reimbursedBill(double amount, double refunded)
    {
        BillBean bill = expenseOf(amount);
        bill.extend2 = QStringLiteral("999");
        bill.refundAmount = refunded;
        return saveBill(bill);
    }
};

TEST_F(ReimburseTabTest, TabsFollowTheMultipleReimbursementSetting)
{
    const qint64 open = saveBill(expenseOf(100));
    const qint64 partly = reimbursedBill(100, 40);
    const qint64 settled = reimbursedBill(100, 100);
    const CommonGroupBean trip = project(QStringLiteral("项目"));
    inProject(expenseOf(70), trip);
    // A combined payment whose part is still outstanding; parts are never rows.
    BillBean head = expenseOf(30);
    head.refundAmount = 30;
    head.extend2 = QStringLiteral("998");
    const qint64 headRid = saveBill(head);
    BillBean part = expenseOf(20);
    part.combine = QString::number(headRid);
    const qint64 partRid = saveBill(part);
    head = stored(headRid);
    // The 0 after the comma is a piece that names no part; the reading of combined payments has to
    // pass over it.
    head.combine = QStringLiteral("%1,0").arg(partRid);
    BillController::instance().createOrUpdateBill(head, false);

    // With the setting off, the first money back moves a bill to the reimbursed tab, even 40 out
    // of 100. The project's bill of 70 is missing here because it is shown through its project.
    EXPECT_EQ(listed(0, false), (QList<qint64> {open}));
    EXPECT_EQ(listed(1, false), (QList<qint64> {partly, settled, headRid}));
    // With the setting on, a bill stays pending until it is paid back in full. The partly paid one
    // has 40 of 100, and the combined payment has 30 of 30 + 20 = 50, so its open part keeps it
    // here although the head alone is covered.
    EXPECT_EQ(listed(0, true), (QList<qint64> {open, partly, headRid}));
    EXPECT_EQ(listed(1, true), (QList<qint64> {settled}));

    // Archived ids with a piece that is no number: that piece archives nothing.
    const QList<qint64> archivedIds = ReimburseController::parseArchivedIds(QStringLiteral("%1,x").arg(open));
    // The piece that is no number stays in the list as 0 instead of being dropped. That does no
    // harm as long as no bill has the rid 0.
    EXPECT_EQ(archivedIds, (QList<qint64> {open, 0}));
    // The one pending row is archived, so the list is empty while hasArchived still reports that
    // something was held back.
    const ReimburseTabContent pendingTab = ReimburseController::loadTab(0, std::nullopt, false, archivedIds);
    EXPECT_TRUE(pendingTab.bills.isEmpty());
    EXPECT_TRUE(pendingTab.hasArchived);
    // Tab 2 shows the archived bills, so its content comes from the id list alone; without ids it
    // is empty rather than unfiltered.
    EXPECT_EQ(listed(2, false, archivedIds), (QList<qint64> {open}));
    EXPECT_TRUE(listed(2, false, {}).isEmpty());
    // A book id of 0 means no account filter.
    EXPECT_EQ(ReimburseController::loadTab(0, 0, false, {}).bills.size(), 1);

    // Projects: the one with no money back waits on the pending tab.
    const ReimburseTabContent withGroups = ReimburseController::loadTab(0, std::nullopt, false, {});
    ASSERT_EQ(withGroups.groups.size(), 1);
    EXPECT_EQ(withGroups.groups.first().bean.cmgid, trip.cmgid);
    // A project is on one tab at a time here: with nothing paid back it must not appear on the
    // reimbursed tab as well.
    EXPECT_TRUE(ReimburseController::loadTab(1, std::nullopt, false, {}).groups.isEmpty());
}

// The tabs' month figures from the grouped statement (one index range a
// month, the combined payments it names and the bills without a time read
// whole) against the months of every listed bill read one by one, and each
// month's own reading against those rows: bills at a month's first and last
// millisecond, combined payments, a bill without a time, an archived one, a
// project's and one of another kind of reimbursement, over two years.
TEST_F(ReimburseTabTest, MonthFiguresFromTheGroupedStatementAreThoseOfTheRows)
{
    const auto at = [](int year, int month, int day, QTime time) { return QDateTime(QDate(year, month, day), time); };
    const auto expenseAt = [&](double amount, const QDateTime &time) {
        BillBean bill = expenseOf(amount);
        bill.billTime = time;
        return bill;
    };
    // This bill and the next are one millisecond apart, across the end of January. A month range
    // that is off by one at either end would move one of them into the wrong month or count it
    // twice.
    saveBill(expenseAt(10.1, at(2025, 1, 31, QTime(23, 59, 59, 999))));
    saveBill(expenseAt(20.2, at(2025, 2, 1, QTime(0, 0))));
    saveBill(expenseAt(3.33, at(2025, 2, 28, QTime(12, 0))));
    BillBean partly = expenseAt(50, at(2025, 7, 4, QTime(8, 0)));
    partly.extend2 = QStringLiteral("999");
    partly.refundAmount = 20;
    saveBill(partly);
    BillBean settled = expenseAt(40, at(2026, 3, 31, QTime(23, 59, 59, 999)));
    settled.extend2 = QStringLiteral("998");
    settled.refundAmount = 40;
    saveBill(settled);
    const qint64 archived = saveBill(expenseAt(7, at(2026, 3, 1, QTime(0, 0))));
    BillBean untimed = expenseOf(9);
    untimed.billTime.reset();
    saveBill(untimed);
    inProject(expenseAt(70, at(2026, 3, 5, QTime(9, 0))), project(QStringLiteral("项目")));
    // The amount is far larger than the others, so a statement that forgot the reimbursable
    // condition would give a visibly wrong March total.
    BillBean plain = expenseAt(1000, at(2026, 3, 6, QTime(9, 0)));
    plain.canReimbursement = false;
    saveBill(plain);
    // A combined payment whose part is still outstanding, and one settled.
    for (const double back : {30.0, 25.0}) {
        BillBean head = expenseAt(30, at(2025, 7, 20, QTime(10, 0)));
        head.refundAmount = back;
        head.extend2 = QStringLiteral("997");
        const qint64 headRid = saveBill(head);
        BillBean part = expenseAt(20, at(2025, 7, 20, QTime(10, 0)));
        part.combine = QString::number(headRid);
        const qint64 partRid = saveBill(part);
        head = stored(headRid);
        head.combine = QStringLiteral("%1,0").arg(partRid);
        BillController::instance().createOrUpdateBill(head, false);
    }
    CommonGroupManager::instance().reload();

    // Two tabs, two settings and two archive lists make eight combinations, each read in both
    // ways. The data is only read from here on, so the combinations cannot influence one another.
    for (const int tab : {int(ReimburseController::pending), int(ReimburseController::reimbursedTab)}) {
        for (const bool keep : {false, true}) {
            for (const QList<qint64> &archivedIds : {QList<qint64> {}, QList<qint64> {archived}}) {
                const QString name
                    = QStringLiteral("tab %1, keep %2, %3 archived").arg(tab).arg(keep).arg(archivedIds.size());
                ReimburseTabContent read;
                // The grouped way gives the months as its result and sets the remaining figures in
                // read; the way by rows fills whole, from which getMonthStats works the months
                // out. The two contents are separate so that neither can supply the other's
                // values.
                const QList<ReimburseBillMonthStats> months
                    = ReimburseController::loadTabMonths(read, tab, std::nullopt, keep, archivedIds, std::nullopt);
                ReimburseTabContent whole;
                ReimburseController::loadTabBills(whole, tab, std::nullopt, keep, archivedIds, std::nullopt);
                const QList<ReimburseBillMonthStats> rows = ReimburseController::getMonthStats(whole.bills);
                EXPECT_EQ(read.archivedBills, whole.archivedBills) << name.toStdString();
                // Must be an ASSERT: the loop below uses one index for both lists and would run
                // past the end of rows if the sizes differed.
                ASSERT_EQ(months.size(), rows.size()) << name.toStdString();
                // Two empty lists would agree without testing anything, so each combination has to
                // have at least one month.
                ASSERT_FALSE(months.isEmpty()) << name.toStdString();
                for (qsizetype i = 0; i < months.size(); ++i) {
                    const ReimburseBillMonthStats &month = months.at(i);
                    const ReimburseBillMonthStats &expected = rows.at(i);
                    const std::string where
                        = (name + QLatin1Char(' ') + month.month.toString(Qt::ISODate)).toStdString();
                    EXPECT_EQ(month.month, expected.month) << where;
                    EXPECT_EQ(month.count, expected.count) << where;
                    // The two ways may add the same doubles in a different order, which can change
                    // the last bits, so sums such as 10.1 and 3.33 are compared within a small
                    // tolerance.
                    EXPECT_NEAR(month.total, expected.total, 1e-9) << where;
                    EXPECT_NEAR(month.reimbursed, expected.reimbursed, 1e-9) << where;
                    QList<qint64> own;
                    for (const BillBean &bill : ReimburseController::loadMonthBills(month.month, tab, std::nullopt,
                                                                                    keep, archivedIds, std::nullopt))
                        own.append(*bill.rid);
                    QList<qint64> listedThere;
                    for (const BillBean &bill : expected.bills)
                        listedThere.append(*bill.rid);
                    // The lists are compared unsorted: a month read on its own must give the same
                    // bills in the same order as they have in the whole list.
                    EXPECT_EQ(own, listedThere) << where;
                }
            }
        }
    }
}

TEST(ReimburseGroupTabTest, ProjectsFollowTheirFigures)
{
    struct Case
    {
        double reimbursed, total;
        bool keep;
        bool pending, reimbursed_;
    };
    // Without keep, a project is pending only while nothing is paid back. With keep it is pending
    // until the total is reached, so 50 of 100 is still pending. With keep, a total of 0 puts it
    // on both tabs. A gap of 5e-7 counts as paid in full, so that the rounding of added doubles
    // does not hold a project back.
    const Case cases[] = {
        {0, 100, false, true, false},     {50, 100, false, false, true}, {0, 100, true, true, false},
        {0, 0, true, true, true},         {0, 0, false, true, false},    {100 - 5e-7, 100, true, false, true},
        {50, 100, true, true, false},
    };
    for (const Case &c : cases) {
        ReimburseGroup group;
        group.count = 1;
        group.reimbursed = c.reimbursed;
        group.total = c.total;
        EXPECT_EQ(ReimburseController::groupOnTab(group, 0, c.keep), c.pending) << c.reimbursed << "/" << c.total;
        EXPECT_EQ(ReimburseController::groupOnTab(group, 1, c.keep), c.reimbursed_) << c.reimbursed << "/" << c.total;
        // A project without bills is not pending, whatever its figures say.
        group.count = 0;
        EXPECT_FALSE(ReimburseController::groupOnTab(group, 0, c.keep));
    }
}

TEST_F(ReimburseDatabaseTest, MonthStatsIncludeCombinedParts)
{
    BillBean head = expenseOf(30, 1);
    head.combine = QStringLiteral("2,3");
    head.refundAmount = 10;
    BillBean part = expenseOf(20, 2);
    part.refundAmount = 5;
    // The bills here are never saved: the rids are made up and the part is attached by hand,
    // because getMonthStats reads the parts from combineBills.
    head.combineBills = QList<BillBean> {part};
    BillBean april = expenseOf(7, 4);
    april.billTime = QDateTime(QDate(2026, 4, 2), QTime(10, 0));
    const QList<ReimburseBillMonthStats> months = ReimburseController::getMonthStats({head, april});
    ASSERT_EQ(months.size(), 2);
    // The newest month comes first, and a month is identified by midnight on its first day. April
    // is therefore at index 0, and March follows with 30 + 20 = 50 in total and 10 + 5 = 15 paid
    // back.
    EXPECT_EQ(months.at(0).month, QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(months.at(1).total, 50);
    EXPECT_DOUBLE_EQ(months.at(1).reimbursed, 15);
}

TEST_F(ReimburseDatabaseTest, CancelClearsACombinedPaymentAndDeletesOnlyItsMoneyBack)
{
    const qint64 head = saveBill(expenseOf(30));
    BillBean part = expenseOf(20);
    part.combine = QString::number(head);
    part.refundAmount = 20;
    const qint64 partRid = saveBill(part);
    BillBean back = expenseOf(50);
    back.tid = 507;
    back.income = BillKind::income;
    back.extend2 = QString::number(head);
    back.photos = QStringLiteral("https://img.example.com/7/p.png");
    const qint64 backRid = saveBill(back);
    BillBean other = back;
    // A copy of the money-back bill whose extend2 names another expense. It is passed to the
    // cancel below as a selected bill, so it could be deleted if the cancel did not tell money
    // back from expenses.
    other.extend2 = QStringLiteral("12345");
    const qint64 unrelated = saveBill(other);
    BillBean headBill = stored(head);
    headBill.combine = QStringLiteral("%1,0").arg(partRid);
    headBill.extend2 = QString::number(backRid);
    headBill.refundAmount = 30;
    BillController::instance().createOrUpdateBill(headBill, false);
    sql().execute(QStringLiteral("INSERT INTO bill_tag_rel (billId, tagId) VALUES (?1, 3)"), {backRid});

    // A money-back bill selected on its own is left alone.
    const QList<qint64> deleted = ReimburseController::cancelReimburse({head, unrelated});
    drainEvents();
    EXPECT_EQ(deleted, (QList<qint64> {backRid}));
    EXPECT_FALSE(BillController::instance().billOf(backRid).has_value());
    EXPECT_TRUE(BillController::instance().billOf(unrelated).has_value());
    // Both columns of the head become null, not 0 or an empty string, and the part loses its
    // refund amount although it was not selected itself.
    EXPECT_FALSE(stored(head).refundAmount.has_value());
    EXPECT_FALSE(stored(head).extend2.has_value());
    EXPECT_FALSE(stored(partRid).refundAmount.has_value());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM bill_tag_rel WHERE billId = %1").arg(backRid)), 0);
    // One call with one image: the unrelated bill carries the same photo, but as it is kept it
    // adds no deletion of its own.
    EXPECT_EQ(deletedImages, (QList<QStringList> {{QStringLiteral("https://img.example.com/7/p.png")}}));
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last().kind, BillChange::deleted);
}

TEST_F(ReimburseDatabaseTest, MoveTakesMoneyBackBillsAlongAndMarksSharedBills)
{
    BillBean back = expenseOf(10);
    back.tid = 507;
    back.income = BillKind::income;
    const qint64 backRid = saveBill(back);
    BillBean bill = expenseOf(10);
    // The second piece of the link list is no number. It must be passed over while the first piece
    // still takes its bill along.
    bill.extend2 = QStringLiteral("%1,x").arg(backRid);
    const qint64 rid = saveBill(bill);
    BillBean sharedBill = expenseOf(5);
    sharedBill.bid = 5;
    sharedBill.sBid = QStringLiteral("s5");
    const qint64 shared = saveBill(sharedBill);
    // Resets the sync mark after saving, so that the 1 found below can only come from the move.
    sql().execute(QStringLiteral("UPDATE bill_record SET unsync = 0 WHERE rid = ?1"), {shared});
    const qint64 untouched = saveBill(expenseOf(3));

    // Takes the group's id alone; no group with id 42 is created here, and the test looks only at
    // the bills' column.
    ReimburseController::moveBillsToGroup({rid, shared}, 42);
    drainEvents();
    EXPECT_EQ(stored(rid).reimburseGroup, 42);
    EXPECT_EQ(stored(backRid).reimburseGroup, 42);
    EXPECT_EQ(stored(shared).reimburseGroup, 42);
    EXPECT_EQ(stored(shared).unsync, 1);
    EXPECT_FALSE(stored(untouched).reimburseGroup.has_value());
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last().kind, BillChange::updatedMany);
}

// Three expenses of one book paid back in one batch: three money-back
// bills with the same time and account.
class ReimburseCombinedTest : public ReimburseDatabaseTest
{
protected:
    // The base setup has to run first, because the batch needs the fresh database and the book
    // list.
    void SetUp() override
    {
        ReimburseDatabaseTest::SetUp();
        for (const double amount : {100.0, 60.0, 40.0})
            origins.append(saveBill(expenseOf(amount)));
        QList<BillBean> bills;
        for (const qint64 rid : origins)
            bills.append(loaded(rid));
        // The first expense gets 80 of its 100 and the others are paid in full, which leaves room
        // for the second money-back bill that a later test adds to the first.
        ReimburseController::multiRemiburse(bills, {{origins[0], 80.0}, {origins[1], 60.0}, {origins[2], 40.0}}, 9,
                                            QDateTime(QDate(2026, 4, 1), QTime(8, 0)));
        // After a single batch each expense has one link, so the first is the whole list.
        // moneyBacks thus runs parallel to origins, and the tests pair them by index.
        for (const qint64 rid : origins)
            moneyBacks.append(stored(rid).refundRids().first());
        drainEvents();
        // Clears only after the events have been delivered, so that the tests see just those of
        // their own operations.
        events.clear();
    }
    QList<qint64> origins;
    QList<qint64> moneyBacks;
};

TEST_F(ReimburseCombinedTest, GroupWritesGoToEveryBillInOneStatementAndLeaveThePaidBackBills)
{
    ReimburseController::updateCombinedReimburse(moneyBacks, ReimburseController::CombinedColumn::bid, 6);
    drainEvents();
    for (const qint64 rid : moneyBacks) {
        EXPECT_EQ(stored(rid).bid, 6);
        // The money-back bills have no sBid, so the change leaves them unmarked for sync.
        EXPECT_NE(stored(rid).unsync, 1);
    }
    for (const qint64 rid : origins)
        EXPECT_EQ(stored(rid).bid, 1);
    // One event names all three rids in the order they were passed. One event per bill would make
    // listeners refresh three times for a single change.
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().kind, BillChange::updatedOne);
    EXPECT_EQ(events.first().rids, moneyBacks);

    // "No account" clears the account of every bill; bills of a shared book
    // are marked for sync.
    sql().execute(QStringLiteral("UPDATE bill_record SET sBid = 's5', unsync = 0 WHERE rid = ?1"), {moneyBacks[1]});
    ReimburseController::updateCombinedReimburse(moneyBacks, ReimburseController::CombinedColumn::cid, std::nullopt);
    for (const qint64 rid : moneyBacks)
        EXPECT_FALSE(stored(rid).cid.has_value());
    EXPECT_EQ(stored(moneyBacks[1]).unsync, 1);
    EXPECT_NE(stored(moneyBacks[0]).unsync, 1);
}

TEST_F(ReimburseCombinedTest, DeleteTakesExactlyTheGroupOffItsBillsInOneTransaction)
{
    // A second money-back bill on the first expense, outside the group, stays.
    BillBean other = stored(moneyBacks[0]);
    // Without a rid the copy is saved as a new bill instead of overwriting the money-back bill it
    // was taken from.
    other.rid.reset();
    other.amount = 20;
    other.billTime = QDateTime(QDate(2026, 4, 2), QTime(8, 0));
    const qint64 kept = saveBill(other);
    BillBean first = loaded(origins[0]);
    // Adds the new bill to the first expense's links and to its refund amount: 80 + 20 = 100,
    // checked below before the deletion is tried.
    first.processRefundOrBaoxiao(stored(kept));
    drainEvents();
    ASSERT_DOUBLE_EQ(stored(origins[0]).refundAmount.value_or(0), 100);
    events.clear();

    // The group is loaded once and used for both the failing and the succeeding call, so the
    // failed attempt must leave these bills fit to be passed again.
    QList<BillBean> group;
    for (const qint64 rid : moneyBacks)
        group.append(loaded(rid));

    // A failure in the deletion leaves every link and every bill.
    sql().execute(QStringLiteral("CREATE TRIGGER combined_fail BEFORE DELETE ON bill_record "
                                 "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    EXPECT_ANY_THROW(ReimburseController::deleteCombinedReimburse(group));
    sql().execute(QStringLiteral("DROP TRIGGER combined_fail"));
    drainEvents();
    // The links are taken off the expenses in the same transaction as the deletion. If they were
    // written separately, the expenses would have lost links to bills that are still there.
    EXPECT_EQ(stored(origins[0]).refundRids(), (QList<qint64> {moneyBacks[0], kept}));
    EXPECT_DOUBLE_EQ(stored(origins[1]).refundAmount.value_or(0), 60);
    for (const qint64 rid : moneyBacks)
        EXPECT_TRUE(BillController::instance().billOf(rid).has_value());
    events.clear();

    // A paid-back bill that is gone is passed over.
    sql().execute(QStringLiteral("DELETE FROM bill_record WHERE rid = ?1"), {origins[2]});

    const QList<qint64> deleted = ReimburseController::deleteCombinedReimburse(group);
    drainEvents();
    EXPECT_EQ(deleted, moneyBacks);
    EXPECT_EQ(stored(origins[0]).refundRids(), (QList<qint64> {kept}));
    // Only the group's share is taken off: 100 - 80 leaves the 20 of the bill that stays. Setting
    // the amount to zero would lose that money.
    EXPECT_DOUBLE_EQ(stored(origins[0]).refundAmount.value_or(0), 20);
    EXPECT_TRUE(stored(origins[1]).refundRids().isEmpty());
    EXPECT_DOUBLE_EQ(stored(origins[1]).refundAmount.value_or(0), 0);
    EXPECT_TRUE(BillController::instance().billOf(kept).has_value());
    for (const qint64 rid : moneyBacks)
        EXPECT_FALSE(BillController::instance().billOf(rid).has_value());
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last().kind, BillChange::deleted);
    // The result and the event both name all three bills, including the one whose expense had
    // already gone, in the order of the group.
    EXPECT_EQ(events.last().rids, moneyBacks);
}

} // namespace ReimburseControllerTests

namespace ReimburseControllerTests {

TEST_F(ReimburseTabTest, ABookFilterKeepsThatBooksAccountsWhenAccountsAreKeptPerBook)
{
    BillBean inFirst = expenseOf(10);
    inFirst.cid = 3;
    const qint64 first = saveBill(inFirst);
    BillBean inSecond = expenseOf(20);
    inSecond.cid = 5;
    const qint64 second = saveBill(inSecond);
    const CommonGroupBean trip = project(QStringLiteral("外地"));
    BillBean tripBill = expenseOf(30);
    tripBill.cid = 5;
    inProject(tripBill, trip);
    CommonGroupManager::instance().reload();
    // Collects only the plain rows of the tab; bills that belong to a project are in
    // content.groups and have to be checked there.
    const auto rids = [](const ReimburseTabContent &content) {
        QList<qint64> ids;
        for (const BillBean &bill : content.bills)
            ids.append(*bill.rid);
        std::sort(ids.begin(), ids.end());
        return ids;
    };

    // All accounts in one book: a book filter filters nothing.
    CashManager::instance().setCashes({accountInBook(3, 1), accountInBook(5, 1)});
    // No value means that nothing is filtered, which is different from a list of accounts: a list
    // lets only the bills on those accounts through.
    EXPECT_FALSE(ReimburseController::accountFilter(1).has_value());
    EXPECT_EQ(rids(ReimburseController::loadTab(0, 1, false, {})), (QList<qint64> {first, second}));

    // Accounts kept per book: book 1 keeps account 3 and its bills, and the
    // project whose first bill is on account 5 leaves its list.
    CashManager::instance().setCashes({accountInBook(3, 1), accountInBook(5, 2)});
    // The filter is made of accounts, not of the bills' own book: both bills are in book 1, yet
    // the one on account 5 now belongs under book 2.
    EXPECT_EQ(ReimburseController::accountFilter(1), (QList<qint64> {3}));
    EXPECT_FALSE(ReimburseController::accountFilter(0).has_value());
    const ReimburseTabContent firstBook = ReimburseController::loadTab(0, 1, false, {});
    EXPECT_EQ(rids(firstBook), (QList<qint64> {first}));
    EXPECT_TRUE(firstBook.groups.isEmpty());
    const ReimburseTabContent secondBook = ReimburseController::loadTab(0, 2, false, {});
    EXPECT_EQ(rids(secondBook), (QList<qint64> {second}));
    ASSERT_EQ(secondBook.groups.size(), 1);
    EXPECT_EQ(secondBook.groups.first().bean.cmgid, trip.cmgid);
    // No filter (book 0): every bill.
    EXPECT_EQ(rids(ReimburseController::loadTab(0, 0, false, {})), (QList<qint64> {first, second}));
    // The fixture's TearDown does not reset the accounts, so they are cleared here to keep later
    // tests from running with accounts kept per book.
    CashManager::instance().setCashes({});
}

} // namespace ReimburseControllerTests
