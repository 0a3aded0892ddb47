// The member cache over table member and the bill-to-member links.
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/db/type_converters.h"
#include "core/managers/member_manager.h"

#include "common/errors.h"
#include "support/await_task.h"
#include "support/manager_test_support.h"

#include <gtest/gtest.h>

namespace {

// Keeps the order of the list, so comparing the result with a QStringList checks the ordering as
// well as the content.
QStringList namesOf(const QList<MemberBean> &members)
{
    QStringList names;
    for (const MemberBean &member : members)
        names.append(member.name);
    return names;
}

// Builds the JSON form of a shared bill. split({{7, 10}, {8, 20}}, 30) gives calcType 1, total 30
// and two entries, mid 7 with amount 10 and mid 8 with amount 20, each with portion 1. The total
// is written as passed and not checked against the sum of the amounts.
QString split(std::initializer_list<std::pair<qint64, double>> members, double total)
{
    QStringList items;
    for (const auto &[mid, amount] : members)
        items.append(QStringLiteral(R"({"mid":%1,"amount":%2,"portion":1})").arg(mid).arg(amount));
    return QStringLiteral(R"({"calcType":1,"total":%1,"members":[%2]})").arg(total).arg(items.join(u','));
}

class MemberManagerTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        // The four rows cover the states the manager tells apart: 7 and 8 are plain local members,
        // 5 is archived through del = 1, and 3 belongs to the shared book sb1. The sort values of
        // 7 and 8 run against their keys, so a list in key order (me, dad) differs from one in
        // sort order (dad, me).
        sql().execute(QStringLiteral("INSERT INTO member (mid, name, sort, del, sBid, sMid, userId) VALUES "
                                     "(7, 'me', 2, NULL, NULL, NULL, NULL), (8, 'dad', 1, NULL, NULL, NULL, NULL), "
                                     "(5, 'old', 0, 1, NULL, NULL, NULL), (3, 'ann', 3, NULL, 'sb1', 'sm3', 42)"));
        // The rows go in by raw SQL, so they must be there before init() loads the cache.
        awaitTask(MemberManager::instance().init());
        drainEvents();
        // announced() hands over the table names gathered so far and starts again from empty.
        // Calling it here drops what the setup caused, so a test sees just its own announcements.
        announced();
    }

    struct Link
    {
        qint64 memberId;
        double amount;
        // Lets whole QList<Link> values be compared; the amounts must match exactly.
        bool operator==(const Link &) const = default;
    };
    // Sorted by member, so expected lists don't depend on the order of insertion. A NULL amount
    // reads as -1, which keeps it distinct from a stored 0.
    static QList<Link> linksOf(qint64 rid)
    {
        QList<Link> links;
        for (const SqlRow &row : sql().rawQuery(
                 QStringLiteral("SELECT memberId, amount FROM bill_member_rel WHERE billId = ?1 ORDER BY memberId"),
                 {rid}))
            links.append({row.integer(QStringLiteral("memberId")), row.optReal(QStringLiteral("amount")).value_or(-1)});
        return links;
    }
    // Writes the row directly, past the manager. No bill with this rid has to exist, which the
    // tests use to plant orphaned links such as 9999.
    static void link(qint64 rid, qint64 mid, double amount)
    {
        sql().execute(QStringLiteral("INSERT INTO bill_member_rel (billId, memberId, amount) VALUES (?1, ?2, ?3)"),
                      {rid, mid, amount});
    }
    static qint64 linkCount() { return integers(QStringLiteral("SELECT count(*) FROM bill_member_rel")).first(); }
};

TEST_F(MemberManagerTest, LoadsEveryMemberAndAnswersLookups)
{
    MemberManager &manager = MemberManager::instance();
    EXPECT_EQ(namesOf(manager.members()), (QStringList {"ann", "old", "me", "dad"})); // table (key) order
    // Neither the archived member 5 nor the shared member 3 counts as local, although members()
    // lists both.
    EXPECT_EQ(namesOf(manager.locals()), (QStringList {"me", "dad"}));
    EXPECT_EQ(namesOf(manager.shares()), (QStringList {"ann"}));
    EXPECT_EQ(manager.memberOf(5)->name, QStringLiteral("old"));
    EXPECT_EQ(manager.memberOf(6), std::nullopt);
    // A user id is matched together with its book: 42 is found in sb1 but not in sb2.
    EXPECT_EQ(manager.memberWithUserId(42, QStringLiteral("sb1"))->mid, 3);
    EXPECT_EQ(manager.memberWithUserId(42, QStringLiteral("sb2")), std::nullopt);

    // Lookups return values. Renaming the copy must leave the cached member 3 as "ann".
    std::optional<MemberBean> copy = manager.memberWithSMid(QStringLiteral("sm3"));
    ASSERT_TRUE(copy);
    copy->name = QStringLiteral("changed");
    EXPECT_EQ(manager.memberOf(3)->name, QStringLiteral("ann"));
    EXPECT_EQ(manager.memberWithSMid(QStringLiteral("sm9")), std::nullopt);
}

TEST_F(MemberManagerTest, SavesReachTheCacheAndTheLiveQueries)
{
    MemberManager &manager = MemberManager::instance();
    Emissions<QList<MemberBean>> local(manager.localMembers());
    Emissions<QList<MemberBean>> archived(manager.archiveMembers());
    Emissions<QList<MemberBean>> book(manager.bookMembers(QStringLiteral("sb1")));
    // The live queries follow the sort column, unlike locals(): dad has 1 and me has 2.
    EXPECT_EQ(namesOf(local.latest()), (QStringList {"dad", "me"}));
    EXPECT_EQ(namesOf(archived.latest()), (QStringList {"old"}));
    EXPECT_EQ(namesOf(book.latest()), (QStringList {"ann"}));

    MemberBean added;
    added.name = QStringLiteral("kid");
    added.sort = 0;
    // The returned bean carries the key of the new row, which the lookups below need.
    added = manager.updateMember(added);
    ASSERT_TRUE(added.mid);
    // The cache catches up through the event loop after a save, so the test pumps events until the
    // new member shows up.
    ASSERT_TRUE(processEventsUntil([&] { return manager.memberOf(*added.mid).has_value(); }));
    EXPECT_EQ(namesOf(local.latest()), (QStringList {"kid", "dad", "me"}));

    MemberBean me = *manager.memberOf(7);
    // Setting del moves the member from the local to the archived query. There it comes after
    // "old", whose sort is 0 against 2.
    me.del = 1;
    manager.updateMember(me);
    ASSERT_TRUE(processEventsUntil([&] { return manager.memberOf(7)->del.has_value(); }));
    EXPECT_EQ(namesOf(archived.latest()), (QStringList {"old", "me"}));
    // One announcement for each of the two saves. Reading them also empties the record, so the
    // next check sees just the call with an empty list.
    EXPECT_EQ(announced(), (QStringList {"member", "member"}));

    manager.updateMembers({});
    EXPECT_TRUE(announced().isEmpty());
    // A list is inserted or updated as its first member says.
    MemberBean fresh;
    fresh.name = QStringLiteral("new");
    MemberBean dad = *manager.memberOf(8);
    dad.name = QStringLiteral("father");
    // dad comes first and has a mid, so the whole list is treated as an update. fresh has no mid,
    // matches no row and is not inserted.
    manager.updateMembers({dad, fresh});
    EXPECT_EQ(text(QStringLiteral("SELECT name FROM member WHERE mid = 8")), QStringLiteral("father"));
    EXPECT_TRUE(integers(QStringLiteral("SELECT mid FROM member WHERE name = 'new'")).isEmpty());
    // Now the first member has no mid, so both entries are inserted, giving two rows with the same
    // name.
    manager.updateMembers({fresh, fresh});
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM member WHERE name = 'new'")).first(), 2);
    // Four members from the setup, "kid" and the two "new" rows make seven.
    ASSERT_TRUE(processEventsUntil([&] { return manager.members().size() == 7; }));
}

TEST_F(MemberManagerTest, MembersOfReadsTheTableInTheGivenOrder)
{
    MemberManager &manager = MemberManager::instance();
    // Raw SQL goes around the manager, so finding "unseen" below shows that membersOf reads the
    // table and not the cache.
    sql().execute(QStringLiteral("INSERT INTO member (mid, name) VALUES (9, 'unseen')"));
    // The result follows the ids as given, neither key nor sort order, and the unknown id 10 is
    // skipped without leaving a gap.
    EXPECT_EQ(namesOf(manager.membersOf({5, 3, 10, 9})), (QStringList {"old", "ann", "unseen"}));
    // The two shutdown stages differ: with the change stream closed the answer is an empty list,
    // while with the database closed the same call throws. The stream has to be closed first to
    // see the first case.
    DB::instance().streamController().close();
    EXPECT_TRUE(manager.membersOf({5}).isEmpty());
    DB::instance().close();
    EXPECT_THROW(manager.membersOf({5}), StateError);
}

TEST_F(MemberManagerTest, RecreateBillMemberRelRewritesOneBillsLinks)
{
    MemberManager &manager = MemberManager::instance();
    BillBean bill;
    bill.rid = insertBill(std::nullopt, split({{7, 12.5}, {8, 7.5}}, 20));
    // The links are derived from the bean, not from the stored row, so the bean needs the decoded
    // members too.
    bill.members = BillMembersConverter::instance().decode(split({{7, 12.5}, {8, 7.5}}, 20));
    // A stale link to a member the bill doesn't list; the rewrite has to remove it.
    link(*bill.rid, 3, 20);
    const qint64 other = insertBill(std::nullopt, QStringLiteral("7"));
    link(other, 7, 10);
    announced();

    manager.recreateBillMemberRel(bill);
    EXPECT_EQ(linksOf(*bill.rid), (QList<Link> {{7, 12.5}, {8, 7.5}}));
    EXPECT_EQ(linksOf(other), (QList<Link> {{7, 10}}));
    EXPECT_EQ(announced(), (QStringList {"bill_member_rel"}));

    // In the caller's batch it only queues; a bill without members loses its links.
    BillBean alone = bill;
    // The row in bill_record still holds the split. The links vanish because the bean passed in
    // has no members.
    alone.members.reset();
    SqlBatch batch = sql().batch();
    manager.recreateBillMemberRel(alone, &batch);
    // The old links are still in place until the caller commits.
    EXPECT_EQ(linksOf(*bill.rid).size(), 2);
    batch.commit();
    EXPECT_TRUE(linksOf(*bill.rid).isEmpty());
    EXPECT_TRUE(announced().isEmpty()) << "the caller announces its own batch";
}

TEST_F(MemberManagerTest, AFailedRecreateBillMemberRelIsLoggedAndKeepsTheOldLinks)
{
    MemberManager &manager = MemberManager::instance();
    BillBean bill;
    bill.rid = insertBill(std::nullopt);
    link(*bill.rid, 3, 20);
    // One member listed twice cannot have two links: the insert fails
    // rather than silently replacing the first one.
    bill.members = BillMembersConverter::instance().decode(split({{7, 5}, {7, 15}}, 20));
    // Deleting the old links and inserting the new ones succeed or fail together, so the link to
    // member 3 survives the refused second row for member 7.
    manager.recreateBillMemberRel(bill);
    EXPECT_EQ(linksOf(*bill.rid), (QList<Link> {{3, 20}}));
    EXPECT_TRUE(loggedText().contains(QStringLiteral("recreateBillMemberRel")));

    // A bill without id queues nothing into the caller's batch.
    BillBean unsaved = bill;
    unsaved.rid.reset();
    SqlBatch batch = sql().batch();
    manager.recreateBillMemberRel(unsaved, &batch);
    EXPECT_TRUE(batch.isEmpty());

    // With the database closed these calls swallow the error, and deleteMember reports it by
    // returning false. This comes last because nothing after it could query the tables.
    DB::instance().close();
    EXPECT_NO_THROW(manager.recreateBillMemberRel(bill));
    EXPECT_NO_THROW(manager.deleteMemberRels({1}));
    EXPECT_NO_THROW(manager.rebuildServerMemberRels({QStringLiteral("s")}));
    EXPECT_FALSE(manager.deleteMember(7, false));
}

TEST_F(MemberManagerTest, DeleteMemberRelsByBill)
{
    MemberManager &manager = MemberManager::instance();
    link(1, 7, 1);
    link(2, 7, 2);
    link(2, 8, 2);
    SqlBatch batch = sql().batch();
    // An empty list adds no statement to the batch.
    manager.deleteMemberRels({}, &batch);
    EXPECT_TRUE(batch.isEmpty());
    manager.deleteMemberRels({2}, &batch);
    // Bill 2 has two of the three links. The count stays at 3 until the commit and then drops to
    // 1.
    EXPECT_EQ(linkCount(), 3);
    batch.commit();
    EXPECT_EQ(linkCount(), 1);
    // Without a batch the delete takes effect at once.
    manager.deleteMemberRels({1});
    EXPECT_EQ(linkCount(), 0);
}

TEST_F(MemberManagerTest, RebuildServerMemberRelsFollowsTheBillsOfTheServer)
{
    // Each row gives the stored members text, the bill amount and the links expected from them. A
    // plain id takes the bill's amount, or 0 if there is none; a split uses the amounts inside its
    // JSON.
    const struct
    {
        const char *name;
        std::optional<QString> members;
        std::optional<double> amount;
        QList<Link> links;
    } cases[] = {
        {"one member takes the whole amount", QStringLiteral("7"), 30, {{7, 30}}},
        {"one member of a bill without amount", QStringLiteral("8"), std::nullopt, {{8, 0}}},
        {"a split keeps its shares", split({{7, 12}, {8, 18}}, 30), 30, {{7, 12}, {8, 18}}},
        {"unreadable members give none", QStringLiteral("{broken"), 30, {}},
    };
    QList<qint64> rids;
    QStringList sRids;
    for (const auto &c : cases) {
        rids.append(insertBill(std::nullopt, c.members, c.amount));
        sRids.append(QStringLiteral("s%1").arg(rids.last()));
        sql().execute(QStringLiteral("UPDATE bill_record SET sRid = ?1 WHERE rid = ?2"), {sRids.last(), rids.last()});
        // Member 5 appears in none of the cases, so a link that was not cleared would show up in
        // the comparison.
        link(rids.last(), 5, 99); // stale
    }
    // This bill has no sRid in the list, so even its wrong link must stay.
    const qint64 local = insertBill(std::nullopt, QStringLiteral("7"), 10);
    link(local, 5, 99);
    link(9999, 7, 1); // its bill is gone

    MemberManager::instance().rebuildServerMemberRels(sRids);
    for (qsizetype i = 0; i < rids.size(); ++i)
        EXPECT_EQ(linksOf(rids[i]), cases[i].links) << cases[i].name;
    EXPECT_EQ(linksOf(local), (QList<Link> {{5, 99}})) << "only the listed bills are rebuilt";
    EXPECT_TRUE(linksOf(9999).isEmpty());

    link(8888, 7, 1);
    // An empty list rebuilds no bill but still clears links whose bill doesn't exist.
    MemberManager::instance().rebuildServerMemberRels({});
    EXPECT_TRUE(linksOf(8888).isEmpty());
    EXPECT_EQ(linksOf(local), (QList<Link> {{5, 99}}));

    // A failure leaves every link as it was.
    const qint64 twice = insertBill(std::nullopt, split({{7, 1}, {7, 2}}, 3));
    sql().execute(QStringLiteral("UPDATE bill_record SET sRid = 'twice' WHERE rid = ?1"), {twice});
    link(8888, 7, 1);
    const qint64 before = linkCount();
    // The orphan 8888 and the stale state of a valid bill are part of the same call, so an
    // unchanged count and a surviving orphan show that the cleanup is rolled back too.
    MemberManager::instance().rebuildServerMemberRels({QStringLiteral("twice"), sRids.first()});
    EXPECT_EQ(linkCount(), before);
    EXPECT_EQ(linksOf(8888).size(), 1);
    EXPECT_TRUE(loggedText().contains(QStringLiteral("rebuildServerMemberRels")));
}

TEST_F(MemberManagerTest, DeleteMemberTakesItOutOfEveryBillInOneTransaction)
{
    // The expected text after member 7 is removed. One remaining member collapses to the plain id,
    // none leaves NULL, and two share the total again: 30 / 2 = 15 each instead of their former
    // 10.
    const struct
    {
        const char *name;
        QString members;
        std::optional<QString> after;
    } cases[] = {
        {"shared by two", split({{7, 10}, {8, 20}}, 30), QStringLiteral("8")},
        {"the only member", QStringLiteral("7"), std::nullopt},
        {"shared by three", split({{7, 10}, {8, 10}, {3, 10}}, 30), split({{8, 15}, {3, 15}}, 30)},
    };
    for (const bool markUnsync : {false, true}) {
        SCOPED_TRACE(markUnsync ? "marking unsync" : "leaving unsync");
        sql().execute(QStringLiteral("DELETE FROM bill_record"));
        sql().execute(QStringLiteral("DELETE FROM bill_member_rel"));
        // The first round deletes member 7, so the second needs it back; in the first round the
        // row exists and the insert is ignored.
        sql().execute(QStringLiteral("INSERT OR IGNORE INTO member (mid, name) VALUES (7, 'me')"));
        QList<qint64> rids;
        for (const auto &c : cases) {
            rids.append(insertBill(std::nullopt, c.members, 30));
            const std::optional<BillMembers> members = BillMembersConverter::instance().decode(c.members);
            for (const BillMember &m : members->members)
                link(rids.last(), m.mid, m.amount);
        }
        // A bill that never had member 7. Its unsync must stay 0 even in the marking round.
        const qint64 without = insertBill(std::nullopt, QStringLiteral("8"), 30);
        link(without, 8, 30);
        // Starting from 0 means that a 1 found later was set by deleteMember.
        sql().execute(QStringLiteral("UPDATE bill_record SET unsync = 0"));
        announced();

        ASSERT_TRUE(MemberManager::instance().deleteMember(7, markUnsync));
        for (qsizetype i = 0; i < rids.size(); ++i) {
            const std::optional<QString> stored
                = text(QStringLiteral("SELECT members FROM bill_record WHERE rid = ?1"), {rids[i]});
            // Compares the decoded values, so the check doesn't hang on how the JSON text is
            // formatted.
            const auto decoded = BillMembersConverter::instance().decode(stored);
            const auto expected = BillMembersConverter::instance().decode(cases[i].after);
            // Stops the test before expected is dereferenced when just one side has members.
            ASSERT_EQ(decoded.has_value(), expected.has_value()) << cases[i].name;
            if (decoded) {
                EXPECT_EQ(decoded->toJson(), expected->toJson()) << cases[i].name;
            }
            EXPECT_EQ(integers(QStringLiteral("SELECT unsync FROM bill_record WHERE rid = ?1"), {rids[i]}).first(),
                      markUnsync ? 1 : 0)
                << cases[i].name;
        }
        EXPECT_EQ(integers(QStringLiteral("SELECT unsync FROM bill_record WHERE rid = ?1"), {without}).first(), 0);
        EXPECT_TRUE(integers(QStringLiteral("SELECT billId FROM bill_member_rel WHERE memberId = 7")).isEmpty());
        EXPECT_TRUE(integers(QStringLiteral("SELECT mid FROM member WHERE mid = 7")).isEmpty());
        QStringList tables = announced();
        // The order in which the tables are announced is not part of the expectation, but each
        // must appear exactly once.
        tables.sort();
        EXPECT_EQ(tables, (QStringList {"bill_member_rel", "bill_record", "member"}));
        // The cache is checked without waiting for events, unlike after updateMember.
        EXPECT_FALSE(MemberManager::instance().memberOf(7));
    }
}

TEST_F(MemberManagerTest, AFailedDeleteMemberChangesNothing)
{
    const qint64 rid = insertBill(std::nullopt, split({{7, 10}, {8, 20}}, 30), 30);
    link(rid, 7, 10);
    link(rid, 8, 20);
    // The last step fails, after the bills and links were handled.
    sql().execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE DELETE ON member "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_FALSE(MemberManager::instance().deleteMember(7, true));
    EXPECT_EQ(text(QStringLiteral("SELECT members FROM bill_record WHERE rid = ?1"), {rid}),
              split({{7, 10}, {8, 20}}, 30));
    EXPECT_EQ(linksOf(rid).size(), 2);
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM member WHERE mid = 7")).first(), 1);
    EXPECT_TRUE(loggedText().contains(QStringLiteral("deleteMember")));
}

TEST_F(MemberManagerTest, IsMemberUsingLooksAtTheLinks)
{
    MemberManager &manager = MemberManager::instance();
    // A link row alone makes member 8 count as used; no bill is inserted for it.
    link(1, 8, 1);
    EXPECT_TRUE(manager.isMemberUsing(*manager.memberOf(8)));
    EXPECT_FALSE(manager.isMemberUsing(*manager.memberOf(7)));
}

} // namespace
