/*
 * Runs the bill controller against a fresh database and checks the rows, the tag and member links,
 * the posted events and the pictures handed over for deletion. The fixture replaces the picture
 * deletion with a recorder and collects bill events in a list. Events arrive through the event
 * loop, so a test waits for the ones it expects, and drains and clears the list before a step
 * whose events it wants to see alone. Controller, services and event bus are shared between tests,
 * which is why the replaced hooks are put back afterwards.
 */
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "core/managers/bill_image_mixin.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "support/dictionary_builders.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/test_database.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QObject>

#include <stdexcept>

namespace {

class BillControllerTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        // This is a reference to the shared services, so the copy has to be taken before
        // deleteImages is replaced. No real picture is deleted during these tests.
        BillImageMixin::Services &services = BillImageMixin::defaultServices();
        savedServices_ = services;
        services.deleteImages = [this](QStringList references) { deletedImages_ += references; };
        AppEventBus::instance().listen<EventBill>(&context_, [this](const EventBill &event) { events_.append(event); });
    }

    void TearDown() override
    {
        // The recorder captures this fixture, and a deleter set by a test may capture its local
        // variables. Both hooks would outlive what they refer to if they were left in place.
        BillImageMixin::defaultServices() = savedServices_;
        BillController::instance().setShareBillDeleter({});
        FreshDatabaseTest::TearDown();
    }

    static SqlConnection &sql() { return DB::instance().sql(); }
    static BillController &controller() { return BillController::instance(); }

    // Adds one tag link and one member link, so links() answers 2 for a bill that had none before.
    static void link(qint64 rid)
    {
        sql().execute(QStringLiteral("INSERT INTO bill_tag_rel (billId, tagId) VALUES (?1, 1)"), {rid});
        sql().execute(QStringLiteral("INSERT INTO bill_member_rel (billId, memberId, amount) VALUES (?1, 1, 1.0)"),
                      {rid});
    }

    static qint64 links(qint64 rid)
    {
        // Both counts use the same numbered parameter, so the rid is bound once. The sum is 0 only
        // when both tables are free of the bill.
        const QString count = QStringLiteral("SELECT (SELECT count(*) FROM bill_tag_rel WHERE billId = ?1) + "
                                             "(SELECT count(*) FROM bill_member_rel WHERE billId = ?1) AS n");
        return sql().rawQuery(count, {rid}).first().integer(QStringLiteral("n"));
    }

    // The ids of the deletion event, once it arrived.
    QList<qint64> deletedIds()
    {
        // Searches again on each call, because events appended while waiting can invalidate an
        // earlier iterator. It finds the first deletion, so a test that deletes more than once
        // must clear events_ in between.
        const auto deletion = [this] {
            return std::find_if(events_.cbegin(), events_.cend(),
                                [](const EventBill &event) { return event.kind == BillChange::deleted; });
        };
        if (!processEventsUntil([&] { return deletion() != events_.cend(); }))
            return {};
        QList<qint64> ids = deletion()->rids;
        // Sorted because the order within the event is not part of the check. Expected lists must
        // therefore be in ascending order of id, which is the order in which the bills were saved.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    QObject context_;
    QList<EventBill> events_;
    QStringList deletedImages_;
    BillImageMixin::Services savedServices_;
};

} // namespace

TEST_F(BillControllerTest, CreateOrUpdate)
{
    ScopedFixedClock clock(QDateTime::fromMSecsSinceEpoch(1700000000000));
    BillBean untyped;
    untyped.amount = 3.0;
    // A bill without a tid is refused: it comes back without a rid and, as the count of two events
    // below shows, posts nothing.
    EXPECT_FALSE(controller().createOrUpdateBill(untyped).rid);
    BillBean shared;
    shared.tid = 1;
    shared.amount = 3.0;
    shared.sBid = QStringLiteral("b1");
    const BillBean created = controller().createOrUpdateBill(shared);
    ASSERT_TRUE(created.rid);
    EXPECT_EQ(created.createTime, Clock::now());
    // The bill carries an sBid, so it is marked as still to be synchronised.
    EXPECT_EQ(controller().billOf(*created.rid)->unsync, 1);

    clock.set(QDateTime::fromMSecsSinceEpoch(1700000500000));
    // The rid from the first call makes this an update. The clock has moved on by 500 seconds, so
    // modifyTime and createTime can be told apart.
    const BillBean updated = controller().createOrUpdateBill(created);
    EXPECT_EQ(controller().billOf(*created.rid)->modifyTime, Clock::now());
    EXPECT_EQ(updated.createTime, created.createTime);
    ASSERT_TRUE(processEventsUntil([&] { return events_.size() == 2; }));
    EXPECT_EQ(events_[0].kind, BillChange::created);
    EXPECT_EQ(events_[1].kind, BillChange::updatedOne);
    EXPECT_EQ(events_[1].rids, (QList<qint64> {*created.rid}));
}

TEST_F(BillControllerTest, DeletingAnOriginTakesItsFeeBillAndLinks)
{
    BillBean transfer;
    transfer.income = BillKind::transfer;
    // Two references in one comma-separated string. They must reach the image service as separate
    // entries.
    transfer.photos = QStringLiteral("https://img/a.png,https://img/b.png");
    BillBean fee;
    fee.tid = SystemTid::fee;
    fee.photos = QStringLiteral("https://img/fee.png");
    saveLinked(transfer, fee, &BillBean::extend1, &BillBean::extend1);
    const qint64 feeRid = *fee.rid;
    link(*transfer.rid);
    link(feeRid);

    controller().deleteBill(transfer);
    EXPECT_FALSE(controller().billOf(*transfer.rid));
    EXPECT_FALSE(controller().billOf(feeRid));
    EXPECT_EQ(links(*transfer.rid) + links(feeRid), 0);
    EXPECT_EQ(deletedIds(), (QList<qint64> {*transfer.rid, feeRid}));
    // Sorted for the comparison, since the order in which the pictures are handed over is left
    // open.
    deletedImages_.sort();
    EXPECT_EQ(deletedImages_,
              (QStringList {QStringLiteral("https://img/a.png"), QStringLiteral("https://img/b.png"),
                            QStringLiteral("https://img/fee.png")}));
}

TEST_F(BillControllerTest, DeletingAChildUpdatesItsOrigin)
{
    BillBean transfer;
    transfer.income = BillKind::transfer;
    BillBean fee;
    fee.tid = SystemTid::fee;
    saveLinked(transfer, fee, &BillBean::extend1, &BillBean::extend1);
    controller().deleteBill(fee);
    // Deleting the fee must also empty the link to it in the stored transfer, or the transfer
    // would name a row that no longer exists.
    EXPECT_FALSE(controller().billOf(*transfer.rid)->extend1);
    ASSERT_TRUE(controller().billOf(*transfer.rid));

    BillBean origin;
    origin.amount = 100.0;
    origin.rid = saveBill(origin);
    BillBean older;
    older.tid = SystemTid::refund;
    older.income = BillKind::income;
    older.amount = 30.0;
    older.extend2 = QString::number(*origin.rid);
    older.billTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
    older.rid = saveBill(older);
    BillBean newer = older;
    // The copy keeps the older bill's link to the origin in extend2. Without its rid it is saved
    // as a second refund instead of standing for the first.
    newer.rid.reset();
    newer.amount = 50.0;
    newer.billTime = QDateTime::fromMSecsSinceEpoch(1700000100000);
    newer.rid = saveBill(newer);
    origin.processRefundOrBaoxiao(older);
    origin.processRefundOrBaoxiao(newer);

    controller().deleteBill(newer);
    const BillBean after = *controller().billOf(*origin.rid);
    // With the refund of 50 gone, the origin names just the older one and its refunded amount is
    // back to 30. The -1 fallback turns a missing amount into a failed comparison instead of an
    // access to an empty optional.
    EXPECT_EQ(after.extend2, QString::number(*older.rid));
    EXPECT_DOUBLE_EQ(after.refundAmount.value_or(-1), 30.0);
    EXPECT_TRUE(controller().billOf(*older.rid));
}

TEST_F(BillControllerTest, CombinedPaymentsRefundsAndRelationGroups)
{
    // The head of a combined payment takes its parts; a part's in-memory copy
    // of the head's photos is not its own to delete.
    BillBean head;
    head.photos = QStringLiteral("https://img/head.png");
    head.relationId = QStringLiteral("g");
    head.rid = saveBill(head);
    BillBean part;
    part.combine = QString::number(*head.rid);
    part.rid = saveBill(part);
    // The list also names the head itself and holds an entry that is not a number. Neither may
    // upset the handling of the parts.
    head.combine = QStringLiteral("%1,x,%2").arg(*head.rid).arg(*part.rid);
    controller().createOrUpdateBill(head, false);
    BillBean partner;
    partner.relationId = QStringLiteral("g");
    partner.rid = saveBill(partner);

    BillBean loadedPart = *controller().billOf(*part.rid);
    // Copies the head's photos into the loaded part, in memory only: the stored row of the part
    // has none.
    loadedPart.loadCommbines();
    ASSERT_EQ(loadedPart.photos, head.photos);
    BillBean lonePart = loadedPart;
    // Without combine the bill no longer looks like a part, yet it still carries the head's
    // photos. The deletion must not hand them over, because the head remains and needs them.
    lonePart.combine.reset();
    controller().deleteBill(lonePart);
    EXPECT_TRUE(deletedImages_.isEmpty());
    // The first part has been deleted, so a new one is saved and the head's list is written again
    // to name it.
    part.rid = saveBill(BillBean {});
    head.combine = QStringLiteral("%1,%2").arg(*head.rid).arg(*part.rid);
    controller().createOrUpdateBill(head, false);
    // Removes the deletion event of the lone part. Otherwise deletedIds() would find that one
    // first.
    drainEvents();
    events_.clear();

    controller().deleteBill(head);
    EXPECT_FALSE(controller().billOf(*part.rid));
    // Only one bill would be left in group g, so the partner loses its relationId but stays
    // stored.
    EXPECT_FALSE(controller().billOf(*partner.rid)->relationId);
    // The head is listed once, although its own combine list names it too.
    EXPECT_EQ(deletedIds(), (QList<qint64> {*head.rid, *part.rid}));
    // deletedIds() has already waited for the deletion event, so the partner's update must have
    // arrived by then. Its place among the other events is not checked.
    EXPECT_TRUE(std::any_of(events_.cbegin(), events_.cend(), [&](const EventBill &event) {
        return event.kind == BillChange::updatedOne && event.rids == QList<qint64> {*partner.rid};
    }));

    // Without a fee bill an origin takes its refunds.
    BillBean origin;
    BillBean refund;
    refund.tid = SystemTid::refund;
    saveLinked(origin, refund, &BillBean::extend2, &BillBean::extend2);
    controller().deleteBill(origin);
    EXPECT_FALSE(controller().billOf(*refund.rid));
}

TEST_F(BillControllerTest, SharedBillsGoThroughTheServer)
{
    BillBean local;
    local.rid = saveBill(local);
    // Without an sBid and sRid the bill is deleted locally, with no deleter set.
    EXPECT_TRUE(awaitTask(controller().deleteShareBillOrLocal(local)));
    EXPECT_FALSE(controller().billOf(*local.rid));

    // Without the shared-book manager a bill the server knows stays.
    BillBean shared;
    shared.sBid = QStringLiteral("b1");
    shared.sRid = QStringLiteral("s1");
    shared.rid = saveBill(shared);
    EXPECT_FALSE(awaitTask(controller().deleteShareBillOrLocal(shared)));
    EXPECT_TRUE(controller().billOf(*shared.rid));

    QList<qint64> handed;
    // The deleter is called with the bill and answers false, as for a refused deletion. The row
    // must then stay, so the answer decides whether the bill goes locally.
    controller().setShareBillDeleter([&handed](BillBean bill) -> QCoro::Task<bool> {
        handed.append(bill.rid.value_or(0));
        co_return false;
    });
    EXPECT_FALSE(awaitTask(controller().deleteShareBillOrLocal(shared)));
    EXPECT_EQ(handed, (QList<qint64> {*shared.rid}));
    EXPECT_TRUE(controller().billOf(*shared.rid));

    // A failing local delete answers false instead of throwing.
    DB::instance().close();
    EXPECT_FALSE(awaitTask(controller().deleteShareBillOrLocal(local)));
}

namespace {

// Saves a child that points to its origin through extend2, so the origin must have a rid already.
// The origin itself is not changed: a test that needs the link in both directions has to write the
// origin's extend2 and save it.
BillBean refundOf(const BillBean &origin, qint64 tid, double amount)
{
    BillBean refund;
    refund.tid = tid;
    refund.income = BillKind::income;
    refund.amount = amount;
    refund.extend2 = QString::number(*origin.rid);
    refund.rid = saveBill(refund);
    return refund;
}

} // namespace

TEST_F(BillControllerTest, DeletingAnOriginTakesItsFeeRefundAndReimbursementBills)
{
    BillBean origin;
    origin.income = BillKind::expense;
    BillBean fee;
    fee.tid = SystemTid::fee;
    saveLinked(origin, fee, &BillBean::extend1, &BillBean::extend1);
    const BillBean refund = refundOf(origin, SystemTid::refund, 3.0);
    const BillBean reimbursement = refundOf(origin, SystemTid::reimbursement, 4.0);
    // The fee is linked through extend1, while refunds and reimbursements share the
    // comma-separated list in extend2. The deletion has to follow both fields.
    origin.extend2 = QStringLiteral("%1,%2").arg(*refund.rid).arg(*reimbursement.rid);
    controller().createOrUpdateBill(origin, false);
    for (const qint64 rid : {*origin.rid, *fee.rid, *refund.rid, *reimbursement.rid})
        link(rid);

    controller().deleteBill(origin);
    for (const qint64 rid : {*origin.rid, *fee.rid, *refund.rid, *reimbursement.rid}) {
        EXPECT_FALSE(controller().billOf(rid)) << rid;
        EXPECT_EQ(links(rid), 0) << rid;
    }
    QList<qint64> all {*origin.rid, *fee.rid, *refund.rid, *reimbursement.rid};
    std::sort(all.begin(), all.end());
    // One event has to carry the four ids, since deletedIds() looks at a single deletion event.
    EXPECT_EQ(deletedIds(), all);
}

TEST_F(BillControllerTest, AFailedDeleteLeavesEveryRowAndPostsNothing)
{
    BillBean origin;
    BillBean fee;
    fee.tid = SystemTid::fee;
    fee.photos = QStringLiteral("https://img/fee.png");
    saveLinked(origin, fee, &BillBean::extend1, &BillBean::extend1);
    // Needed for the trigger below to fire: a row trigger runs only if the delete finds a row,
    // here the origin's member link.
    link(*origin.rid);
    sql().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON bill_member_rel "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    drainEvents();
    events_.clear();

    EXPECT_THROW(controller().deleteBill(origin), std::exception);
    // The same failure is reported in two ways: deleteBill lets the exception out, while
    // deleteBills catches it and answers false.
    EXPECT_FALSE(controller().deleteBills({origin}));
    // Gives an event posted by mistake the chance to arrive. Checking for an empty list without
    // this would prove nothing.
    drainEvents();
    EXPECT_TRUE(controller().billOf(*origin.rid));
    EXPECT_TRUE(controller().billOf(*fee.rid));
    // Both links are still there, so whatever was removed before the refused statement has been
    // rolled back with it.
    EXPECT_EQ(links(*origin.rid), 2);
    EXPECT_TRUE(events_.isEmpty());
    // A deleted picture cannot be rolled back, so it may be handed over only after the rows are
    // really gone.
    EXPECT_TRUE(deletedImages_.isEmpty());
}

TEST_F(BillControllerTest, WritesInsideATransactionAreHeardOfOnlyOnceItCommits)
{
    BillBean origin;
    BillBean fee;
    fee.tid = SystemTid::fee;
    fee.photos = QStringLiteral("https://img/fee.png");
    saveLinked(origin, fee, &BillBean::extend1, &BillBean::extend1);
    drainEvents();
    events_.clear();

    // Runs twice, first in a transaction that fails and then in one that commits. The new bill is
    // built inside, so each run creates its own, while the fee can be deleted again because the
    // first run is undone.
    const auto writeAll = [&] {
        BillBean created;
        created.tid = 1;
        created.amount = 5.0;
        controller().createOrUpdateBill(created);
        controller().updateBills({origin});
        controller().deleteBill(fee);
    };
    // The exception must pass through transaction() unchanged, after the rollback.
    EXPECT_THROW(sql().transaction([&] {
        writeAll();
        throw std::runtime_error("a later step failed");
    }),
                 std::runtime_error);
    drainEvents();
    EXPECT_TRUE(events_.isEmpty()) << "nothing of a rolled-back transaction is announced";
    EXPECT_TRUE(deletedImages_.isEmpty()) << "the pictures of rows that stay are kept";
    EXPECT_TRUE(controller().billOf(*fee.rid));

    sql().transaction([&] {
        writeAll();
        // Still inside the transaction: the fee is deleted here, but a later step could fail, so
        // its picture has to wait.
        EXPECT_TRUE(deletedImages_.isEmpty());
    });
    // Checked without running the event loop first, so the pictures must be handed over by the
    // time transaction() returns.
    EXPECT_EQ(deletedImages_, QStringList {QStringLiteral("https://img/fee.png")});
    drainEvents();
    QList<BillChange> kinds;
    for (const EventBill &event : std::as_const(events_))
        kinds.append(event.kind);
    // Events keep the order of the writes. The updatedOne comes from deleting the fee, which
    // changes its origin, and precedes the deletion itself.
    EXPECT_EQ(kinds,
              (QList<BillChange> {BillChange::created, BillChange::updatedMany, BillChange::updatedOne,
                                  BillChange::deleted}));
}

TEST_F(BillControllerTest, DeleteBillsTakesPartnersButNeverTheOriginOfAChild)
{
    // Bills without a rid name no row, so there is nothing to delete and the answer is false.
    EXPECT_FALSE(controller().deleteBills({BillBean {}, BillBean {}}));

    BillBean origin;
    BillBean fee;
    fee.tid = SystemTid::fee;
    saveLinked(origin, fee, &BillBean::extend1, &BillBean::extend1);
    const BillBean refund = refundOf(origin, SystemTid::refund, 3.0);
    origin.extend2 = QString::number(*refund.rid);
    controller().createOrUpdateBill(origin, false);
    BillBean photographed;
    photographed.photos = QStringLiteral("https://img/p.png");
    photographed.rid = saveBill(photographed);
    link(*refund.rid);

    // A child alone leaves its origin.
    drainEvents();
    // The two bills are unrelated: a child whose origin is not in the list, and a bill with a
    // picture. Just these two rows may go.
    EXPECT_TRUE(controller().deleteBills({*controller().billOf(*refund.rid), photographed}));
    EXPECT_TRUE(controller().billOf(*origin.rid));
    EXPECT_FALSE(controller().billOf(*photographed.rid));
    EXPECT_EQ(links(*refund.rid), 0);
    EXPECT_EQ(deletedImages_, QStringList {QStringLiteral("https://img/p.png")});
    // The origin takes its fee with it.
    drainEvents();
    events_.clear();
    // The origin is read again from the database, so its links are the stored ones. Deleting the
    // refund through deleteBills did not take its id out of extend2, whereas deleteBill cleans up
    // the origin of a single child.
    EXPECT_TRUE(controller().deleteBills({*controller().billOf(*origin.rid)}));
    EXPECT_FALSE(controller().billOf(*fee.rid));
    // The refund deleted before is still named by the origin, so it is listed.
    EXPECT_EQ(deletedIds(), (QList<qint64> {*origin.rid, *fee.rid, *refund.rid}));
}

TEST_F(BillControllerTest, DeleteBillsDbDeletesChildrenOfTheIdsOnlyAndAnnounces)
{
    QStringList announced;
    QObject::connect(&database().changeListener(), &ChangeStream::tableChanged, &context_,
                     [&](const QString &table) { announced.append(table); });
    BillBean origin;
    BillBean fee;
    fee.tid = SystemTid::fee;
    saveLinked(origin, fee, &BillBean::extend1, &BillBean::extend1);
    BillBean single;
    // The bill must be saved before refundOf can store its rid in the child, and extend2 can be
    // filled only once the child has a rid, hence the two steps.
    const BillBean lone = [&] {
        single.rid = saveBill(single);
        return refundOf(single, SystemTid::refund, 1.0);
    }();
    single.extend2 = QString::number(*lone.rid);
    controller().createOrUpdateBill(single, false);
    link(*fee.rid);
    link(*lone.rid);
    // The saves above change tables too. Emptying the list after they have been announced makes
    // sure that a later bill_record entry comes from the delete.
    drainEvents();
    announced.clear();

    // Deleting the children must leave the origins that name them.
    controller().deleteBillsDB({*fee.rid, *lone.rid});
    EXPECT_TRUE(controller().billOf(*origin.rid));
    EXPECT_TRUE(controller().billOf(*single.rid));
    EXPECT_FALSE(controller().billOf(*fee.rid));
    EXPECT_FALSE(controller().billOf(*lone.rid));
    EXPECT_EQ(links(*fee.rid) + links(*lone.rid), 0);
    ASSERT_TRUE(processEventsUntil([&] { return announced.contains(QStringLiteral("bill_record")); }));

    // Deleting an origin takes its remaining children.
    const BillBean refund = refundOf(single, SystemTid::reimbursement, 2.0);
    events_.clear();
    controller().deleteBillsDB({*single.rid});
    EXPECT_FALSE(controller().billOf(*refund.rid));
    // The child deleted earlier is not listed, although the origin was saved with its id.
    // deleteBills does list such an id.
    EXPECT_EQ(deletedIds(), (QList<qint64> {*single.rid, *refund.rid}));
}

TEST_F(BillControllerTest, InsertBillsLeavesSharedBooksOutAndKeepsOrder)
{
    BookManager::instance().setBookListForTest(
        {DictionaryBuilders::makeBook(1), DictionaryBuilders::makeBook(2, QStringLiteral("shared"))});
    QList<BillBean> bills;
    // The middle bill belongs to the shared book 2, so a mix-up of positions after leaving it out
    // would show in the amounts.
    for (const qint64 bid : {1, 2, 1}) {
        BillBean bill;
        bill.bid = bid;
        bill.tid = 1;
        // The size is read before the append, so the amounts are 1, 2 and 3.
        bill.amount = double(bills.size() + 1);
        bills.append(bill);
    }
    const QList<qint64> rids = controller().insertBills(bills);
    ASSERT_EQ(rids.size(), 2);
    // The caller's own list is shortened as well, which keeps it in step with the returned ids:
    // index 1 is now the bill with amount 3, not 2.
    ASSERT_EQ(bills.size(), 2);
    EXPECT_DOUBLE_EQ(*controller().billOf(rids[0])->amount, 1.0);
    EXPECT_DOUBLE_EQ(*controller().billOf(rids[1])->amount, 3.0);
    ASSERT_TRUE(processEventsUntil([&] { return !events_.isEmpty(); }));
    EXPECT_EQ(events_.last().kind, BillChange::insertedBulk);
    EXPECT_EQ(events_.last().rids, rids);
    // Empties the list and passes it on in one expression. An empty insert answers with an empty
    // list instead of failing.
    EXPECT_TRUE(controller().insertBills(bills = {}).isEmpty());

    // One bill the table refuses fails the whole insert.
    sql().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON bill_record WHEN NEW.amount = 666 "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Only sets the size to two: bills is empty by now, so value() falls back to a default bill,
    // and both entries are overwritten below.
    QList<BillBean> batch {bills.value(0, BillBean {}), BillBean {}};
    batch[0] = *controller().billOf(rids[0]);
    batch[0].rid.reset();
    batch[1] = batch[0];
    batch[1].amount = 666.0;
    EXPECT_THROW(controller().insertBills(batch), std::exception);
    // The first bill of the batch was acceptable, so a count that is still 2 shows that its insert
    // was undone as well.
    EXPECT_EQ(controller().totalBillCount(), 2);
}

TEST_F(BillControllerTest, ReplacingTypesAndAccountsMovesEveryReference)
{
    BillBean a;
    a.tid = 7;
    a.cid = 3;
    a.rid = saveBill(a);
    BillBean b;
    b.tid = 8;
    // The account 3 is used in three different fields across the two bills: cid in the first,
    // toCid and bnplPreCid here.
    b.toCid = 3;
    b.bnplPreCid = 3;
    b.rid = saveBill(b);

    EXPECT_TRUE(controller().replaceBillsTid(7, 9));
    // The answer tells whether a row was changed. After the first call no bill has tid 7 any more,
    // so the same call gives false.
    EXPECT_FALSE(controller().replaceBillsTid(7, 9));
    EXPECT_EQ(controller().billOf(*a.rid)->tid, 9);
    // An empty replacement clears the references instead of moving them to another account. The
    // later call from 3 to 4 then finds none left.
    EXPECT_TRUE(controller().replaceBillsCid(3, std::nullopt));
    EXPECT_FALSE(controller().billOf(*a.rid)->cid);
    EXPECT_FALSE(controller().billOf(*b.rid)->toCid);
    EXPECT_FALSE(controller().billOf(*b.rid)->bnplPreCid);
    EXPECT_FALSE(controller().replaceBillsCid(3, 4));
    ASSERT_TRUE(processEventsUntil([&] { return events_.size() >= 4; }));
    EXPECT_EQ(events_.last().kind, BillChange::broad);
    // The event names no ids, so a listener cannot tell from it which bills were changed.
    EXPECT_TRUE(events_.last().rids.isEmpty());
}

TEST_F(BillControllerTest, ResetMemberAndTagRebuildsTheLinks)
{
    BillBean bill;
    bill.members = BillMembers::fromMember(4, 10.0);
    bill.rid = saveBill(bill);
    link(*bill.rid); // member 1 and tag 1, which the bill no longer names
    // The links are rebuilt from the bill itself: member 4 gets its row, and the rows for member 1
    // and tag 1 have to go.
    controller().resetMemberAndTag(*controller().billOf(*bill.rid));
    EXPECT_EQ(sql().rawQuery(QStringLiteral("SELECT memberId FROM bill_member_rel WHERE billId = ?1"), {*bill.rid})
                  .first()
                  .integer(QStringLiteral("memberId")),
              4);
    EXPECT_TRUE(sql().rawQuery(QStringLiteral("SELECT 1 FROM bill_tag_rel WHERE billId = ?1"), {*bill.rid}).isEmpty());
}

TEST_F(BillControllerTest, QueriesPageFindPayLaterBillsAndDuplicates)
{
    const QDateTime base = QDateTime::fromMSecsSinceEpoch(1700000000000);
    QList<qint64> rids;
    for (int i = 0; i < 50; ++i) {
        BillBean bill;
        bill.amount = 10.0;
        bill.billTime = base.addSecs(3600 * (i / 2)); // pairs share a time: the higher id comes first
        rids.append(saveBill(bill));
    }
    // Newest first, the offset of 40 skips rids[49] down to rids[10]. Ten bills remain, fewer than
    // the page size, running from rids[9] to rids[0].
    const QList<BillBean> page = controller().queryBills({.offset = 40, .pageSize = 20});
    ASSERT_EQ(page.size(), 10);
    EXPECT_EQ(page.first().rid, rids[9]);
    EXPECT_EQ(page.last().rid, rids[0]);
    EXPECT_EQ(controller().queryBills({}).first().rid, rids[49]);

    BillBean pending;
    pending.cid = 2;
    pending.payState = 1;
    // The account in cid is 2, so the filter for account 7 below can find this bill only through
    // bnplPreCid.
    pending.bnplPreCid = 7;
    pending.rid = saveBill(pending);
    BillBean transfer;
    transfer.income = BillKind::transfer;
    transfer.cid = 7;
    transfer.rid = saveBill(transfer);
    BillBean fee;
    fee.tid = SystemTid::fee;
    fee.cid = 7;
    fee.rid = saveBill(fee);
    EXPECT_EQ(controller().queryBills({.where = {.cids = {7}}}).size(), 3);
    // Of the three, the fee bill is left out, while the transfer and the pending bill stay.
    EXPECT_EQ(controller().queryBills({.where = {.cids = {7}}, .excludeRefund = true, .excludeShouxufei = true}).size(), 2);
    EXPECT_EQ(controller().queryBnplBills().size(), 1);

    const QDateTime t = base.addDays(10);
    BillBean probe;
    probe.amount = 12.34;
    probe.billTime = t;
    saveBill(probe);
    // The time need not match exactly, and the tolerance is not symmetric: the bill is found from
    // 30 seconds after it and from 60 seconds before it, but not from 60 seconds after it. The
    // amount must agree, so 12.35 finds nothing.
    EXPECT_TRUE(controller().isBillExist(t.addSecs(30), 12.34));
    EXPECT_FALSE(controller().isBillExist(t.addSecs(60), 12.34));
    EXPECT_TRUE(controller().isBillExist(t.addSecs(-60), 12.34));
    EXPECT_FALSE(controller().isBillExist(t, 12.35));
    EXPECT_TRUE(controller().isBillExistByRid(rids[3]));
    EXPECT_FALSE(controller().isBillExistByRid(999999));
    EXPECT_DOUBLE_EQ(controller().queryRealBaseAmount({}), 0.0);
    // Two bills of 10 each. Without ids the sum is 0, not the total over the whole table.
    EXPECT_DOUBLE_EQ(controller().queryRealBaseAmount({rids[0], rids[1]}), 20.0);
}

TEST_F(BillControllerTest, LastSettleTimeAndLiveCounts)
{
    const auto settle = [](qint64 createMs) {
        BillBean bill;
        bill.bid = 1;
        bill.income = 5;
        bill.tid = 499;
        bill.createTime = QDateTime::fromMSecsSinceEpoch(createMs);
        return saveBill(bill);
    };
    EXPECT_FALSE(controller().lastSettleTime(1));
    settle(1000);
    settle(3000);
    EXPECT_EQ(controller().lastSettleTime(1)->toMSecsSinceEpoch(), 3000);
    // The second argument is an exclusive upper limit: 3000 itself no longer counts, so the
    // earlier 1000 is found.
    EXPECT_EQ(controller().lastSettleTime(1, QDateTime::fromMSecsSinceEpoch(3000))->toMSecsSinceEpoch(), 1000);
    EXPECT_FALSE(controller().lastSettleTime(2));

    // Lets the changes from the bills saved above pass first, so that they do not make the live
    // count below report an extra value.
    drainEvents();
    auto count = controller().queryAmount({.rbid = 12}, BillSql::count);
    QList<std::optional<double>> seen;
    QString failure;
    // The first value arrives without a change to the data, and later ones follow writes to the
    // bills. An error is kept as text so that a timeout below can show its cause.
    count->listen(&context_, [&](const std::optional<double> &value) { seen.append(value); },
                  [&](const std::exception &error) { failure = QString::fromUtf8(error.what()); });
    ASSERT_TRUE(processEventsUntil([&] { return seen.size() == 1; })) << failure.toStdString();
    EXPECT_EQ(seen.last(), 0.0);
    BillBean periodic;
    periodic.rbid = 12;
    // The tid is filled in here because the controller refuses a bill without one, and the count
    // would then never change.
    controller().createOrUpdateBill([&] {
        periodic.tid = 1;
        periodic.amount = 4.0;
        return periodic;
    }());
    ASSERT_TRUE(processEventsUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.last(), 1.0);

    // Of the filter values, queryAmounts takes the account and summary ones:
    // the periodic bill here is not among them.
    auto totals = controller().queryAmounts({.rbid = 99, .extCondition = {SqlFragment("A.rbid = ?", {12})}},
                                            SqlFragment("TOTAL(A.amount) AS spent, COUNT(*) AS n"));
    std::optional<SqlRow> row;
    totals->listen(&context_, [&](const std::optional<SqlRow> &value) { row = value; });
    ASSERT_TRUE(processEventsUntil([&] { return row.has_value(); }));
    EXPECT_DOUBLE_EQ(row->real(QStringLiteral("spent")), 4.0);
    EXPECT_EQ(row->integer(QStringLiteral("n")), 1);
}

TEST_F(BillControllerTest, UpdateBillsMarksSharedBillsUnsynchronisedAndPostsTheirIds)
{
    BillBean local;
    local.rid = saveBill(local);
    BillBean shared;
    shared.sBid = QStringLiteral("book-s");
    shared.rid = saveBill(shared);
    // Clears the mark on both rows, and the copies are loaded after this. A value of 1 found later
    // must therefore come from updateBills.
    sql().execute(QStringLiteral("UPDATE bill_record SET unsync = NULL"));
    drainEvents();
    events_.clear();

    BillBean changedLocal = *controller().billOf(*local.rid);
    BillBean changedShared = *controller().billOf(*shared.rid);
    changedLocal.remark = changedShared.remark = QStringLiteral("edited");
    controller().updateBills({changedLocal, changedShared});
    // The local bill has no sBid, so its mark stays NULL even though it was edited in the same
    // call.
    EXPECT_FALSE(controller().billOf(*local.rid)->unsync);
    EXPECT_EQ(controller().billOf(*shared.rid)->unsync, 1);
    EXPECT_EQ(controller().billOf(*shared.rid)->remark, QStringLiteral("edited"));
    ASSERT_TRUE(processEventsUntil([&] { return !events_.isEmpty(); }));
    EXPECT_EQ(events_.first().kind, BillChange::updatedMany);
    // One event covers the whole call and keeps the ids in the order in which the bills were
    // passed.
    EXPECT_EQ(events_.first().rids, (QList<qint64> {*local.rid, *shared.rid}));
}
