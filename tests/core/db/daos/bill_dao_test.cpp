/*
 * Runs bill reads, writes, batches and watches against a fresh database, and through the stored
 * rows also the refund, combine and split steps of the bill bean. A test builds bills with the
 * helper, inserts them through the fixture, then checks the rows through the DAO, raw SQL or a
 * stream. Change announcements arrive by way of the event loop, so tests that count or watch them
 * drain pending events first; without that, earlier writes would be taken for the ones under test.
 * Raw SQL serves to see or set what the beans would hide, such as a flag stored as 2.
 */
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/daos/bill_member_rel_dao.h"
#include "core/db/daos/bill_tag_rel_dao.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "support/test_database.h"
#include "support/test_environment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// bid, tid and the time are fixed, so two bills from here differ in amount and accounts alone. rid
// stays unset, which leaves the id to the database; a test that wants a certain id, or a clash,
// sets it afterwards.
BillBean bill(double amount, qint64 cid = 1, std::optional<qint64> toCid = std::nullopt)
{
    BillBean result;
    result.bid = 1;
    result.cid = cid;
    result.toCid = toCid;
    result.tid = 1;
    result.amount = amount;
    result.billTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
    return result;
}

} // namespace

// insert takes the bill by value, so the caller's bean does not learn its rid. A test that later
// updates, deletes or compares the bean has to put the returned id into it; a bean left without
// one can be inserted again as a new row.
class BillDaoTest : public FreshDatabaseTest
{
protected:
    BillDao &dao() { return database().dao<BillDao>(); }
    qint64 insert(BillBean value)
    {
        const qint64 rid = dao().insertRecord(value);
        return rid;
    }
};

TEST_F(BillDaoTest, RowsRoundTripAndQueriesMatch)
{
    BillBean stored = bill(12.5, 1, 2);
    stored.income = 3;
    stored.canReimbursement = true;
    // The share goes in as 0 and the row keeps just the member id, so the 12.5 read back below has
    // to come from the bill's own amount.
    stored.members = BillMembers::fromMember(3, 0);
    stored.relationId = QStringLiteral("g");
    const qint64 rid = insert(stored);
    ASSERT_GT(rid, 0);
    const std::optional<BillBean> read = dao().findBillWithRid(rid);
    ASSERT_TRUE(read);
    // The expected bean needs the rid the database gave and its member share filled in before its
    // JSON can match that of the bean read back.
    stored.rid = rid;
    stored.normalizeMembers();
    EXPECT_EQ(read->toJson().dump(), stored.toJson().dump());
    // A one-member split is stored as the bare member id and reads back whole.
    EXPECT_EQ(database()
                  .database()
                  .rawQuery(QStringLiteral("SELECT members FROM bill_record WHERE rid = ?1"), {rid})
                  .first()
                  .optText(QStringLiteral("members")),
              QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(read->members->members.first().amount, 12.5);

    // This bill has account 1 on both sides. It must be listed once, so account 1 has two records,
    // this one and the first bill, while account 2 has just the first.
    const qint64 same = insert(bill(1, 1, 1));
    EXPECT_EQ(dao().findCashRecords(2).size(), 1);
    EXPECT_EQ(dao().findCashRecords(1).size(), 2);

    // Inserted last but with the oldest time, and the one row with income 2. findLastBill has to
    // pick it by its arguments, as the newest bill of the table is another one.
    BillBean earlier = bill(3);
    earlier.billTime = QDateTime::fromMSecsSinceEpoch(1000);
    earlier.income = 2;
    const qint64 last = insert(earlier);
    EXPECT_EQ(dao().findLastBill(2, 1)->rid, last);
    EXPECT_NE(same, last);

    // A flag stored as 2 reads as true and is written back as 1.
    database().database().execute(QStringLiteral("UPDATE bill_record SET splitted = 2 WHERE rid = ?1"), {rid});
    BillBean flagged = *dao().findBillWithRid(rid);
    EXPECT_EQ(flagged.splitted, true);
    EXPECT_EQ(flagged.noStatistics, std::nullopt);
    EXPECT_EQ(dao().updateRecord(flagged), 1);
    EXPECT_EQ(database()
                  .database()
                  .rawQuery(QStringLiteral("SELECT splitted, members FROM bill_record WHERE rid = ?1"), {rid})
                  .first()
                  .integer(QStringLiteral("splitted")),
              1);
}

TEST_F(BillDaoTest, WritesAnnounceAsPromised)
{
    drainEvents();
    QSignalSpy spy(&database().changeListener(), &ChangeStream::tableChanged);
    EXPECT_TRUE(dao().insertRecords({}).isEmpty());
    EXPECT_EQ(dao().updateRecords({}), 0);
    BillBean ghost = bill(1);
    ghost.rid = 999;
    EXPECT_EQ(dao().updateRecord(ghost), 0);
    // Draining gives anything announced time to arrive, so a count of 0 means that empty batches
    // and an update that met no row stayed silent, not that delivery was still pending.
    drainEvents();
    EXPECT_EQ(spy.count(), 0);

    const QList<qint64> ids = dao().insertRecords({bill(1), bill(2), bill(3)});
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(dao().findBillWithRid(ids[1])->amount, 2.0);

    // One failing bill leaves none of the batch written.
    BillBean duplicate = bill(4);
    // The taken rid makes the second bill fail after bill(5) has been accepted, so the count of 3
    // shows that bill(5) was taken back.
    duplicate.rid = ids[0];
    EXPECT_ANY_THROW(dao().insertRecords({bill(5), duplicate}));
    EXPECT_EQ(database().database().rawQuery(QStringLiteral("SELECT rid FROM bill_record")).size(), 3);

    // Drain before clear: an announcement still on its way from the batch above would otherwise
    // land after the clear and be counted against the relation inserts, which must not signal a
    // change of their own.
    drainEvents();
    spy.clear();
    database().dao<BillTagRelDao>().insertsFn({{ids[0], 1}, {ids[0], 2}});
    database().dao<BillMemberRelDao>().insertsFn({{ids[0], 1, 2.0}});
    drainEvents();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_ANY_THROW(database().dao<BillTagRelDao>().insertsFn({{ids[0], 1}}));
}

// A batch goes in many bills to a statement; the ids handed back must still
// name each bill, also where bills that bring their own id break the runs,
// and a failure in a later statement must take the earlier ones back too.
TEST_F(BillDaoTest, ABatchHandsBackEachBillsOwnIdAcrossItsStatements)
{
    insert(bill(0.5));
    QList<BillBean> batch;
    for (int i = 0; i < 1400; ++i)
        batch.append(bill(1.0 + i));
    batch[0].rid = 10; // a first bill that brings its id
    batch[57].rid = 5000; // the ids after it continue from here
    batch[58].rid = 4000; // below the highest: changes nothing for the next
    batch[150].rid = 100; // breaks a run, in a gap
    batch[700].rid = 200; // the run after it is longer than one statement
    const QList<qint64> ids = dao().insertRecords(batch);
    ASSERT_EQ(ids.size(), batch.size());
    // Ids continue from the highest so far. After 10 come 11 to 66 for bills 1 to 56; after 5000
    // comes 5001 for bill 59, as 4000 is lower. Bill 149 gets 5091, bill 150 brings 100, bill 151
    // gets 5092. Bill 699 gets 5640, bill 700 brings 200, and the last 699 bills get 5641 to 6339.
    EXPECT_EQ(ids[0], 10);
    EXPECT_EQ(ids[1], 11);
    EXPECT_EQ(ids[56], 66);
    EXPECT_EQ(ids[57], 5000);
    EXPECT_EQ(ids[58], 4000);
    EXPECT_EQ(ids[59], 5001);
    EXPECT_EQ(ids[150], 100);
    EXPECT_EQ(ids[151], 5092);
    EXPECT_EQ(ids[700], 200);
    EXPECT_EQ(ids[1399], 6339);
    // Amounts run from 1.0 to 1400.0 without a repeat, so a matching amount proves that the id at
    // this place names this very bill and not a neighbour.
    for (qsizetype i = 0; i < batch.size(); ++i) {
        const std::optional<BillBean> stored = dao().findBillWithRid(ids[i]);
        ASSERT_TRUE(stored) << i;
        EXPECT_EQ(stored->amount, batch[i].amount) << i;
    }
    const QString count = QStringLiteral("SELECT count(*) AS n FROM bill_record");
    EXPECT_EQ(database().database().rawQuery(count).first().integer(QStringLiteral("n")), 1401);

    // The duplicate comes in the third statement of the batch.
    QList<BillBean> failing;
    for (int i = 0; i < 1300; ++i)
        failing.append(bill(1000.0 + i));
    failing[1250].rid = ids[3];
    EXPECT_ANY_THROW(dao().insertRecords(failing));
    EXPECT_EQ(database().database().rawQuery(count).first().integer(QStringLiteral("n")), 1401);
}

TEST_F(BillDaoTest, NonFiniteAmountsAreNeverStored)
{
    BillBean broken = bill(std::numeric_limits<double>::infinity());
    EXPECT_ANY_THROW(dao().insertRecord(broken));
    broken.amount = std::nan("");
    EXPECT_ANY_THROW(dao().insertRecord(broken));
    EXPECT_TRUE(database().database().rawQuery(QStringLiteral("SELECT rid FROM bill_record")).isEmpty());
}

TEST_F(BillDaoTest, WatchedRelationListFollowsWrites)
{
    BillBean first = bill(1);
    first.relationId = QStringLiteral("rel");
    insert(first);
    // Without this, the announcement of the insert above could reach the stream after it starts
    // and cause a second emission before the test has written anything more.
    drainEvents();
    auto stream = dao().findWithRelationIdAsStream(QStringLiteral("rel"));
    QList<QList<BillBean>> seen;
    QString failure;
    stream->listen(
        nullptr, [&](const QList<BillBean> &bills) { seen.append(bills); },
        [&](const std::exception &error) { failure = QString::fromUtf8(error.what()); });
    ASSERT_TRUE(processEventsUntil([&] { return seen.size() == 1; }))
        << failure.toStdString() << " seen " << seen.size();
    EXPECT_EQ(seen.last().size(), 1);
    // The same bean goes in again: its rid is still unset, so this adds a second row with the same
    // relation id and the list grows from one to two.
    insert(first);
    ASSERT_TRUE(processEventsUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.last().size(), 2);
}

TEST_F(BillDaoTest, WatchedBillFollowsItsRow)
{
    BillBean stored = bill(1);
    stored.rid = insert(stored);
    drainEvents();
    auto stream = dao().findWithRidAsStream(*stored.rid);
    QList<std::optional<BillBean>> seen;
    stream->listen(nullptr, [&](const std::optional<BillBean> &current) { seen.append(current); });
    ASSERT_TRUE(processEventsUntil([&] { return seen.size() == 1; }));
    ASSERT_TRUE(seen.last());
    EXPECT_EQ(seen.last()->amount, 1.0);

    stored.amount = 2.0;
    dao().updateRecord(stored);
    ASSERT_TRUE(processEventsUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.last()->amount, 2.0);

    // A deleted row does not end the stream; the watcher gets one more emission, with no bill in
    // it.
    dao().deleteRecord(stored);
    ASSERT_TRUE(processEventsUntil([&] { return seen.size() == 3; }));
    EXPECT_FALSE(seen.last());
}

TEST_F(BillDaoTest, QueryFiltersBindTheirValues)
{
    BillBean a = bill(1);
    // Spliced into the SQL text, this value would turn the condition true for all three bills.
    // Bound as a value, it matches just the row that holds these characters.
    a.relationId = QStringLiteral("x' OR '1'='1");
    const qint64 ra = insert(a);
    BillBean b = bill(2);
    b.relationId = QStringLiteral("other");
    b.billTime = QDateTime::fromMSecsSinceEpoch(1800000000000);
    const qint64 rb = insert(b);
    const qint64 rc = insert(bill(3));

    const BillController &controller = BillController::instance();
    EXPECT_EQ(controller.queryBills({.where = {.relationId = QStringLiteral("other")}}).size(), 1);
    const QList<BillBean> literal = controller.queryBills({.where = {.relationId = a.relationId}});
    ASSERT_EQ(literal.size(), 1);
    EXPECT_EQ(literal.first().rid, ra);

    // 0 and 404 name no row and add nothing to the result; they do not make the query fail.
    const QList<BillBean> byIds = controller.queryBills({.where = {.rids = {ra, rb, 0, 404}}});
    ASSERT_EQ(byIds.size(), 2);
    EXPECT_EQ(byIds.first().rid, rb); // newest first
    EXPECT_EQ(controller.queryBills({}).size(), 3);
    Q_UNUSED(rc);

    // Once the database's change stream is closed, lists come back empty.
    database().changeListener().close();
    EXPECT_TRUE(controller.queryBills({}).isEmpty());
}

TEST_F(BillDaoTest, RefundLinksAreRecomputedAndRemoved)
{
    const qint64 origin = insert(bill(100));
    BillBean older = bill(30);
    older.tid = 506;
    older.income = 1;
    older.billTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
    // Copied before older gets its rid. A copy taken after the insert would carry a taken id, and
    // its own insert would fail.
    BillBean newer = older;
    newer.amount = 50;
    newer.billTime = QDateTime::fromMSecsSinceEpoch(1700000100000);
    older.rid = insert(older);
    newer.rid = insert(newer);

    BillBean expense = *dao().findBillWithRid(origin);
    expense.processRefundOrBaoxiao(older);
    expense.processRefundOrBaoxiao(newer);
    EXPECT_EQ(dao().findBillWithRid(origin)->extend2, QStringLiteral("%1,%2").arg(*older.rid).arg(*newer.rid));
    // The expense holds the sum of its refunds, 30 + 50 = 80. A refund holds what was still open
    // when its turn came: 100 for the older one, then 100 - 30 = 70 for the newer.
    EXPECT_EQ(dao().findBillWithRid(origin)->refundAmount, 80.0);
    EXPECT_EQ(dao().findBillWithRid(*older.rid)->refundAmount, 100.0);
    EXPECT_EQ(dao().findBillWithRid(*newer.rid)->refundAmount, 70.0);
    EXPECT_FALSE(dao().findBillWithRid(*newer.rid)->originBill().has_value()); // no link text on the child

    BillBean fresh = *dao().findBillWithRid(origin);
    fresh.removeRefundOrBaoxiao(12345);
    EXPECT_EQ(dao().findBillWithRid(origin)->refundAmount, 80.0);
    fresh.removeRefundOrBaoxiao(*older.rid);
    // Read again so that the second removal starts from the links as stored after the first. With
    // the last link gone the text is unset and the sum is back at 0.0.
    fresh = *dao().findBillWithRid(origin);
    fresh.removeRefundOrBaoxiao(*newer.rid);
    const BillBean cleared = *dao().findBillWithRid(origin);
    EXPECT_FALSE(cleared.extend2);
    EXPECT_EQ(cleared.refundAmount, 0.0);
}

TEST_F(BillDaoTest, CombinedPaymentsAndSplitsLoad)
{
    const qint64 first = insert(bill(60));
    BillBean other = bill(40);
    other.combine = QString::number(first);
    const qint64 second = insert(other);
    BillBean payment = *dao().findBillWithRid(first);
    // The list names the bill itself, a 0 and the other bill. Loading passes over the first two,
    // so one combined bill remains, and the single member's share becomes 60 + 40 = 100.
    payment.combine = QStringLiteral("%1,0,%2").arg(first).arg(second);
    payment.remark = QStringLiteral("共同");
    payment.members = BillMembers::fromMember(1, 60);
    // The remark has to be in the row, as the second bill, whose combine names this one, takes its
    // remark from there when it loads.
    dao().updateRecord(payment);
    payment.loadCommbines();
    ASSERT_TRUE(payment.combineBills);
    ASSERT_EQ(payment.combineBills->size(), 1);
    EXPECT_EQ(payment.combineBills->first().rid, second);
    EXPECT_DOUBLE_EQ(payment.members->members.first().amount, 100.0);

    BillBean sub = *dao().findBillWithRid(second);
    sub.loadCommbines();
    EXPECT_EQ(sub.remark, QStringLiteral("共同"));

    BillBean part = bill(5);
    // splitFrom alone does not make a split: while splitted is false, neither parent nor parts are
    // loaded. Once it is true, the parent is found and the parts are the bills split from it, here
    // this one bill.
    part.splitFrom = first;
    part.splitted = false;
    const qint64 partRid = insert(part);
    BillBean unsplit = *dao().findBillWithRid(partRid);
    unsplit.loadSplitRelation();
    EXPECT_FALSE(unsplit.splitBills);
    EXPECT_FALSE(unsplit.splitParent);
    unsplit.splitted = true;
    dao().updateRecord(unsplit);
    unsplit.loadSplitRelation();
    ASSERT_TRUE(unsplit.splitParent);
    EXPECT_EQ(unsplit.splitParent->rid, first);
    ASSERT_TRUE(unsplit.splitBills);
    EXPECT_EQ(unsplit.splitBills->size(), 1);
}
