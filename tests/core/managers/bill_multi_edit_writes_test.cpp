// The batch edit's one write on a seeded database: the columns, the link
// rows and the fee bills of each kind of edit, the ids a combined payment
// brings along, and a failure that leaves nothing and tells nobody.
#include "core/managers/bill_multi_edit_writes.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "support/bill_fixture.h"
#include "support/manager_test_support.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QObject>

namespace BillMultiEditWritesTests {

// The quote and bracket would end a value list if the remark were pasted into the SQL text, and
// the rest would empty bill_record.
const QString kHostileRemark = QStringLiteral("x'); DELETE FROM bill_record; --");

class BillMultiEditWritesTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        // Collects the bill events of the whole test; a test clears the list right before the save
        // it checks.
        AppEventBus::instance().listen<EventBill>(&context_, [this](const EventBill &event) { events.append(event); });
    }

    // Account, book and time have fixed values, so that a cleared account, a changed book or a
    // moved time shows up afterwards.
    static BillBean bill(int income, double amount, qint64 tid = 1)
    {
        BillBean made;
        made.bid = 1;
        made.cid = 1;
        made.income = income;
        made.tid = tid;
        made.amount = amount;
        made.billTime = QDateTime(QDate(2024, 5, 10), QTime(9, 30));
        return made;
    }

    // The result is dereferenced unchecked, so rid must name a bill that exists.
    static BillBean stored(qint64 rid) { return *BillController::instance().billOf(rid); }

    // A combined payment of two parts: the head lists both, each part names
    // the head.
    void seedCombined()
    {
        // The parts need the head's id and the head needs theirs, so the head is saved first
        // without a list and once more at the end. With ids 1, 2 and 3 its list becomes "1,2,3".
        head = saveBill(bill(2, 30));
        BillBean part = bill(2, 12);
        part.combine = QString::number(head);
        part1 = saveBill(part);
        part2 = saveBill(part);
        BillBean headBill = stored(head);
        headBill.combine = QStringLiteral("%1,%2,%3").arg(head).arg(part1).arg(part2);
        saveBill(headBill);
    }

    // A transfer and its fee bill, each naming the other in extend1.
    void seedTransfer()
    {
        BillBean moved = bill(3, 100);
        BillBean fee = bill(2, 2, 505);
        saveLinked(moved, fee, &BillBean::extend1, &BillBean::extend1);
        // saveLinked fills in the ids of both beans, which is why they can be read here.
        transfer = *moved.rid;
        feeBill = *fee.rid;
    }

    static QList<qint64> tagLinks(qint64 rid)
    {
        // Sorted, so that a test can compare the result with a fixed list.
        return integers(QStringLiteral("SELECT tagId FROM bill_tag_rel WHERE billId = ?1 ORDER BY tagId"), {rid});
    }

    static QList<qint64> memberLinks(qint64 rid)
    {
        // Not sorted: the tests here compare it with one id or with none.
        return integers(QStringLiteral("SELECT memberId FROM bill_member_rel WHERE billId = ?1"), {rid});
    }

    QList<EventBill> events;
    // Filled by seedCombined and seedTransfer; 0 names no bill until then.
    qint64 head = 0, part1 = 0, part2 = 0, transfer = 0, feeBill = 0;

private:
    QObject context_;
};

TEST_F(BillMultiEditWritesTest, TheIdsTakeTheCombinedPartsOnceAndDropWhatIsNoNumber)
{
    BillBean headBill;
    headBill.rid = 7;
    headBill.combine = QStringLiteral("7, 8,x,,0,9");
    BillBean partBill;
    partBill.rid = 8;
    partBill.combine = QStringLiteral("7");
    BillBean plain;
    plain.rid = 3;
    // The head gives 7, 8 and 9: the blank before 8 is accepted, while x, the empty entry and 0
    // are dropped. The part adds nothing new, and 3 follows, so ids keep the order in which they
    // first appear.
    EXPECT_EQ(BillMultiEditWrites::billIds({headBill, partBill, plain}), (QList<qint64> {7, 8, 9, 3}));
}

TEST_F(BillMultiEditWritesTest, EachKindOfEditWritesItsColumnsAndLinks)
{
    seedCombined();
    seedTransfer();
    const qint64 single = saveBill(bill(2, 8.5));
    const qint64 other = saveBill(bill(2, 4));
    const QDateTime later(QDate(2024, 6, 2), QTime(23, 45));

    // The cases share one database and run in order. The second clears the tags that the first
    // wrote, and the fourth removes one of the two member links made by the third, so they cannot
    // be reordered freely.
    struct Case
    {
        const char *name;
        QList<qint64> selected;
        // Written below as the columns, whether the member links change, the member, whether the
        // tag links change, and the tag ids. The column text and the link rows are given
        // separately and have to agree.
        BillMultiEditValues values;
        std::function<void()> check;
    };
    const QList<Case> cases = {
        {"tags on a combined payment's head reach every part",
         {head},
         {{{QStringLiteral("tags"), QStringLiteral("2,3")}}, false, std::nullopt, true, {2, 3}},
         [&] {
             // Only the head is selected; the parts are reached through its combine list.
             for (const qint64 rid : {head, part1, part2}) {
                 EXPECT_EQ(stored(rid).tags, QStringLiteral("2,3")) << rid;
                 EXPECT_EQ(tagLinks(rid), (QList<qint64> {2, 3})) << rid;
             }
             EXPECT_TRUE(tagLinks(single).isEmpty()) << "an unselected bill keeps its tags";
         }},
        {"empty tags clear the text and every link",
         {head},
         {{{QStringLiteral("tags"), std::nullopt}}, false, std::nullopt, true, {}},
         [&] {
             for (const qint64 rid : {head, part1, part2}) {
                 EXPECT_FALSE(stored(rid).tags.has_value()) << rid;
                 EXPECT_TRUE(tagLinks(rid).isEmpty()) << rid;
             }
         }},
        {"one member links each selected bill with its own amount",
         {single, other},
         {{{QStringLiteral("members"), qint64(5)}}, true, qint64(5), false, {}},
         [&] {
             EXPECT_EQ(memberLinks(single), (QList<qint64> {5}));
             EXPECT_EQ(memberLinks(other), (QList<qint64> {5}));
             // Multiplied by 100 so that the amount can be read as an integer: 8.5 becomes 850.
             EXPECT_EQ(integers(QStringLiteral("SELECT CAST(amount * 100 AS INTEGER) FROM bill_member_rel "
                                               "WHERE billId = ?1"),
                                {single}),
                       (QList<qint64> {850}));
             // A failed ASSERT leaves only this lambda, so the remaining cases still run.
             ASSERT_TRUE(stored(single).members.has_value());
             ASSERT_EQ(stored(single).members->members.size(), 1);
             EXPECT_EQ(stored(single).members->members.first().mid, 5);
         }},
        {"no member clears the members and their links",
         {single},
         {{{QStringLiteral("members"), std::nullopt}}, true, std::nullopt, false, {}},
         [&] {
             EXPECT_TRUE(memberLinks(single).isEmpty());
             EXPECT_FALSE(stored(single).members.has_value());
             EXPECT_EQ(memberLinks(other), (QList<qint64> {5})) << "an unselected bill keeps its member";
         }},
        {"book, no account and a hostile remark are bound values",
         {single, other},
         {{{QStringLiteral("bid"), qint64(2)},
           {QStringLiteral("cid"), std::nullopt},
           {QStringLiteral("remark"), kHostileRemark}},
          false,
          std::nullopt,
          false,
          {}},
         [&] {
             // The remark has to come back character for character, and both bills must still be
             // there to be read.
             for (const qint64 rid : {single, other}) {
                 const BillBean edited = stored(rid);
                 EXPECT_EQ(edited.bid, 2) << rid;
                 EXPECT_FALSE(edited.cid.has_value()) << rid;
                 EXPECT_EQ(edited.remark, kHostileRemark) << rid;
             }
             // The head was not selected, so it has to stay in book 1.
             EXPECT_EQ(stored(head).bid, 1);
         }},
        {"a transfer's new time moves its fee bill along",
         {transfer},
         {{{QStringLiteral("billTime"), later.toMSecsSinceEpoch()}}, false, std::nullopt, false, {}},
         [&] {
             EXPECT_EQ(stored(transfer).billTime, later);
             // The fee bill is not selected; it follows through its link with the transfer.
             EXPECT_EQ(stored(feeBill).billTime, later);
             EXPECT_NE(stored(single).billTime, later);
         }},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        QList<BillBean> bills;
        // Read anew for each case, because the earlier cases have changed these rows.
        for (const qint64 rid : each.selected)
            bills.append(stored(rid));
        events.clear();
        // The result is ignored on purpose: the call drops the table names gathered so far, so the
        // check after the save sees only what that save announced.
        announced();
        BillMultiEditWrites::save(bills, each.values);
        each.check();
        EXPECT_TRUE(announced().contains(QStringLiteral("bill_record")));
        // The event is delivered through the event loop, so the loop has to run first. The ASSERT
        // also guards the calls to first() below.
        ASSERT_TRUE(processEventsUntil([&] { return !events.isEmpty(); }));
        EXPECT_EQ(events.first().kind, BillChange::broad);
        EXPECT_EQ(events.first().rids, each.selected) << "the selected ids, not the parts";
    }
}

TEST_F(BillMultiEditWritesTest, AFailureMidBatchLeavesNothingAndSendsNoEvent)
{
    seedCombined();
    seedTransfer();
    // The tag links are written last: the update and the deletes before them
    // have run when this refuses.
    sql().execute(QStringLiteral("CREATE TRIGGER refuse_tag BEFORE INSERT ON bill_tag_rel WHEN NEW.tagId = 99 "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The trigger refuses only tag 99, so this link goes in. It gives the save something to
    // delete, which shows whether the delete is undone.
    sql().execute(QStringLiteral("INSERT INTO bill_tag_rel (billId, tagId) VALUES (?1, 4)"), {head});
    // The transfer is included so that the time change of its fee bill has to be undone as well.
    const QList<BillBean> bills = {stored(head), stored(transfer)};
    announced();
    events.clear();
    BillMultiEditValues values;
    values.columns = {{QStringLiteral("remark"), QStringLiteral("changed")},
                      {QStringLiteral("billTime"), qint64(1)},
                      {QStringLiteral("tags"), QStringLiteral("99")}};
    values.setsTags = true;
    values.tagIds = {99};
    EXPECT_THROW(BillMultiEditWrites::save(bills, values), SqlError);
    EXPECT_NE(stored(head).remark, QStringLiteral("changed"));
    // Equal times alone would also hold if both had moved; together with the next check they show
    // that both are back at the original time.
    EXPECT_EQ(stored(feeBill).billTime, stored(transfer).billTime);
    EXPECT_EQ(stored(transfer).billTime, QDateTime(QDate(2024, 5, 10), QTime(9, 30)));
    EXPECT_EQ(tagLinks(head), (QList<qint64> {4})) << "the deleted links are back";
    // Runs the loop so that an event queued by mistake would arrive; without this the empty list
    // would prove nothing.
    drainEvents();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(announced().contains(QStringLiteral("bill_record")));
}

} // namespace BillMultiEditWritesTests
