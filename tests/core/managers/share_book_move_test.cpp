/*
 * Moves bills of a synced shared book to the personal book and checks the rows, the links and the
 * figures kept beside them. The fixture adds one book to a fake service, syncs it into the local
 * tables and then writes bills straight into those tables, so every test starts from rows with
 * server ids. moveBookBills has to map each category, member, tag and account to a personal row,
 * have the service delete the bills, and write everything as one step. The failing cases compare
 * text copies of the tables from before and after. Personal copies and shared rows sit in the same
 * tables, so the queries tell them apart by an empty server id.
 */
#include "common/keyed_timers.h"
#include "common/toast.h"
#include "core/db/sql_connection.h"
#include "core/http/http_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/share_book_manager.h"
#include "core/managers/tag_manager.h"
#include "support/await_task.h"
#include "support/fake_server.h"
#include "support/fake_share_book_service.h"
#include "support/kept_sums.h"
#include "support/share_book_service_test.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

const QString kMoveBook = QStringLiteral("SB1");

// Each kind of row comes in the shapes the mapping treats differently: a sub-category t2 under t1
// beside the top-level t3, a tag tg1 under a parent beside tg2 without one, and an account c1 in a
// group beside c2 outside any. The third member has no user.
Json moveBook()
{
    return Json::parse(R"({"id":"SB1","name":"合租","start_day":1,"owner_user":7,
        "members":[{"sMid":"m1","sName":"阿甲","userId":7},{"sMid":"m2","sName":"阿乙","userId":8},
                   {"sMid":"m3","sName":"阿丙"}],
        "cash_groups":[{"sCgid":"g1","name":"共享组"}],
        "cashes":[{"sCid":"c1","name":"现金","amount":0.0,"sCgid":"g1"},{"sCid":"c2","name":"卡","amount":0.0}],
        "tags":[{"sTagId":"tp","name":"活动"},{"sTagId":"tg1","name":"聚餐","spTagId":"tp"},{"sTagId":"tg2","name":"出行"}],
        "types":[{"s":"t1","n":"搬家","i":2},{"s":"t2","f":"t1","n":"纸箱","i":2},{"s":"t3","n":"房租","i":2}]})");
}

// The lookups turn server ids into local ids through the managers. They dereference what they
// find, so they may be used just for ids that moveBook() contains, and after the sync.
class ShareBookMoveTest : public ShareBookServiceTest
{
protected:
    void SetUp() override
    {
        ShareBookServiceTest::SetUp();
        // The book has to be with the service before the sync, which creates its local rows.
        service.addBook(moveBook());
        awaitTask(ShareBookManager::instance().syncAll());
        // shared() dereferences this lookup, so without the book the tests could not go on.
        ASSERT_TRUE(BookManager::instance().bookOfSBid(kMoveBook));
        // A personal top-level category named like the shared one, of the
        // same kind.
        personalRent = sql().rawInsert(QStringLiteral("INSERT INTO bill_type (tid, name, income) VALUES (3001, '房租', 2)"));
        // The category was inserted past its manager, so it is read again; otherwise the move
        // could not find it by name.
        BillTypeManager::instance().reload();
    }

    // Looked up anew on each call, so a test passes the book as the manager holds it at that
    // moment.
    static BillBookBean shared() { return *BookManager::instance().bookOfSBid(kMoveBook); }
    static BillBookBean personal() { return BookManager::instance().bookOf(1); }
    static qint64 tidOf(const char *sTid) { return BillTypeManager::instance().typeOfSTid(QString::fromLatin1(sTid))->tid.value_or(0); }
    static qint64 midOf(const char *sMid) { return MemberManager::instance().memberWithSMid(QString::fromLatin1(sMid))->mid.value_or(0); }
    static qint64 tagOf(const char *sTagId) { return TagManager::instance().tagOfSTagId(QString::fromLatin1(sTagId))->tagId.value_or(0); }
    static qint64 cidOf(const char *sCid) { return CashManager::instance().cashOfSCid(QString::fromLatin1(sCid))->cid.value_or(0); }

    // A bill of the shared book with its links as the sync writes them.
    qint64 sharedBill(const QString &sRid, qint64 tid, const QList<std::pair<qint64, double>> &split, const QString &tags,
                      std::optional<qint64> cid, std::optional<qint64> creator = std::nullopt)
    {
        // The split is stored twice, as JSON in the bill's members column and as rows in
        // bill_member_rel. The same goes for the tags, and a move has to change both forms.
        QStringList entries;
        for (const auto &[mid, amount] : split)
            entries.append(QStringLiteral(R"({"mid":%1,"amount":%2,"portion":1})").arg(mid).arg(amount));
        // No split is stored as NULL, not as a split with an empty list.
        const std::optional<QString> members = split.isEmpty()
            ? std::nullopt
            : std::optional<QString>(QStringLiteral(R"({"calcType":1,"total":10,"members":[%1]})").arg(entries.join(QLatin1Char(','))));
        // Each bill starts as an expense of 10 at one fixed time in November 2023; tests that need
        // other values update the row afterwards. The bill gets the local book id as well as the
        // server's, since a move has to change the first and clear the second.
        const qint64 rid = sql().rawInsert(
            QStringLiteral("INSERT INTO bill_record (bid, tid, income, billTime, amount, sBid, sRid, members, tags, cid, "
                           "creator) VALUES (?, ?, 2, 1700000500000, 10, 'SB1', ?, ?, ?, ?, ?)"),
            {shared().bid.value_or(0), tid, sRid, members, tags.isEmpty() ? std::optional<QString>() : std::optional<QString>(tags),
             cid, creator});
        // A pair that is already there is passed over, so a member or tag named twice gives a
        // single link.
        for (const auto &[mid, amount] : split)
            sql().execute(QStringLiteral("INSERT OR IGNORE INTO bill_member_rel (billId, memberId, amount) VALUES (?, ?, ?)"),
                          {rid, mid, amount});
        if (!tags.isEmpty()) {
            // The list is read back as numbers, so it must hold plain ids separated by commas.
            for (const QString &tag : tags.split(QLatin1Char(',')))
                sql().execute(QStringLiteral("INSERT OR IGNORE INTO bill_tag_rel (billId, tagId) VALUES (?, ?)"),
                              {rid, tag.toLongLong()});
        }
        return rid;
    }

    // Every bill row and link, as text, to compare before and after.
    static QString snapshot()
    {
        // All columns are read and the rows have a fixed order, so two texts are equal when no
        // bill or link changed in any column.
        QString text;
        for (const char *query : {"SELECT * FROM bill_record ORDER BY rid", "SELECT * FROM bill_member_rel ORDER BY billId, memberId",
                                  "SELECT * FROM bill_tag_rel ORDER BY billId, tagId"}) {
            for (const SqlRow &row : sql().rawQuery(QString::fromLatin1(query))) {
                for (int i = 0; i < row.columnCount(); ++i) {
                    const SqlValue &value = row.at(i);
                    // Tries text, integer and real in turn; whatever is none of these is written
                    // as null.
                    text += row.columnName(i) + QLatin1Char('=')
                        + (value.text() ? *value.text()
                                        : value.integer() ? QString::number(*value.integer())
                                        : value.real()    ? QString::number(*value.real())
                                                          : QStringLiteral("null"))
                        + QLatin1Char(';');
                }
                text += QLatin1Char('\n');
            }
        }
        return text;
    }

    void seedBills()
    {
        // The full case: a sub-category, two members, a tag with a parent and one without, a
        // grouped account and a creator who is also in the split.
        b1 = sharedBill(QStringLiteral("r1"), tidOf("t2"), {{midOf("m1"), 5}, {midOf("m2"), 5}},
                        QStringLiteral("%1,%2").arg(tagOf("tg1")).arg(tagOf("tg2")), cidOf("c1"), midOf("m1"));
        // A system category, no split and no tags. Its creator m3 is in no split of these bills,
        // so no personal member is made for 阿丙.
        b2 = sharedBill(QStringLiteral("r2"), 505, {}, QString(), cidOf("c2"), midOf("m3"));
        // Apart from tg2, each id here has no row: the category 4444, both members, two tags and
        // the account 7777.
        b3 = sharedBill(QStringLiteral("r3"), 4444, {{9999, 4}, {9998, 6}}, QStringLiteral("%1,8888,8887").arg(tagOf("tg2")), 7777);
        // This bill has no server id, and its category 房租 has a personal namesake. It has to move
        // and be sent like the others.
        b4 = sharedBill(QString(), tidOf("t3"), {{midOf("m2"), 10}}, QString(), std::nullopt);
    }

    qint64 personalRent = 0;
    qint64 b1 = 0, b2 = 0, b3 = 0, b4 = 0;
};

} // namespace

// Every bill leaves the shared book for the personal one: categories,
// members, tags and accounts mapped onto personal rows found by name or
// made, the service told to delete them all.
TEST_F(ShareBookMoveTest, BillsMoveOntoPersonalRows)
{
    seedBills();
    EXPECT_TRUE(awaitTask(ShareBookManager::instance().moveBookBills(shared(), personal())));

    // One count covers three things a moved bill must lose: the server's book id, its own server
    // id and the mark for changes still to be sent.
    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("sBid IS NOT NULL OR sRid IS NOT NULL OR unsync = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("bid = 1")), 4);
    const QList<Json> deletions = service.bodies(QStringLiteral("book/book/delete_bill_many/"));
    ASSERT_EQ(deletions.size(), 1);
    // All four bills go in a single request, including the one without a server id.
    EXPECT_EQ(deletions[0]["bills"].size(), 4U);
    QStringList sentIds;
    for (const Json &entry : deletions[0]["bills"]) {
        sentIds.append(QString::fromStdString(entry["id"].get<std::string>()));
        EXPECT_EQ(entry["book_id"], "SB1");
    }
    // Sorted, because the order within the request is not what is tested; the empty id of the
    // fourth bill comes first.
    sentIds.sort();
    EXPECT_EQ(sentIds, (QStringList {QString(), QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")}));

    // Categories: a system one kept, a sub-category made under a made
    // parent, a top-level one found by name, an unlisted one dropped.
    const auto tidOfBill = [](qint64 rid) { return integers(QStringLiteral("SELECT IFNULL(tid, -1) FROM bill_record WHERE rid = ?"), {rid}).value(0); };
    // The query turns NULL into -1, so a dropped category is told apart from a stored 0.
    EXPECT_EQ(tidOfBill(b2), 505);
    EXPECT_EQ(tidOfBill(b3), -1);
    EXPECT_EQ(tidOfBill(b4), personalRent);
    // The category 纸箱 did not exist personally, nor did its parent 搬家. Both have to be made, and
    // the child has to point to the made parent, not to the shared row it came from.
    const std::optional<BillTypeBean> box = BillTypeManager::instance().typeOf(tidOfBill(b1));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->name, QStringLiteral("纸箱"));
    EXPECT_FALSE(box->isShare());
    const std::optional<BillTypeBean> moving = BillTypeManager::instance().typeOf(box->fatherTid.value_or(0));
    ASSERT_TRUE(moving);
    EXPECT_EQ(moving->name, QStringLiteral("搬家"));
    EXPECT_FALSE(moving->isShare());

    // Members: the split and creator mapped; an unknown member of a split
    // stays 0 in the split and leaves no link.
    const QList<qint64> personalMembers = integers(QStringLiteral("SELECT mid FROM member WHERE sMid IS NULL AND name IN ('阿甲', '阿乙') ORDER BY mid"));
    // Ordered by mid, to match the order by memberId in the comparison below.
    ASSERT_EQ(personalMembers.size(), 2);
    EXPECT_EQ(integers(QStringLiteral("SELECT memberId FROM bill_member_rel WHERE billId = ? ORDER BY memberId"), {b1}),
              personalMembers);
    EXPECT_EQ(integers(QStringLiteral("SELECT creator FROM bill_record WHERE rid = ?"), {b1}),
              integers(QStringLiteral("SELECT mid FROM member WHERE sMid IS NULL AND name = '阿甲'")));
    // The creator of a bill without a split, in no split either, goes.
    EXPECT_EQ(integers(QStringLiteral("SELECT IFNULL(creator, -1) FROM bill_record WHERE rid = ?"), {b2}).value(0), -1);
    // Both members of the third bill are unknown. The split text keeps its entries with 0, while
    // the link table gets no row, as there is no member to point to.
    EXPECT_EQ(count(QStringLiteral("bill_member_rel"), QStringLiteral("billId = ?"), {b3}), 0);
    EXPECT_TRUE(text(QStringLiteral("SELECT members FROM bill_record WHERE rid = ?"), {b3})->contains(QStringLiteral("\"mid\":0")));

    // Tags: a group made for the server parent, missing ones 0 in the text.
    const qint64 party = integers(QStringLiteral("SELECT tagId FROM tag WHERE name = '聚餐' AND sTagId IS NULL")).value(0);
    // The shared tags keep their rows after the move, so the name alone would match two rows; the
    // empty server id picks the personal one.
    const qint64 trip = integers(QStringLiteral("SELECT tagId FROM tag WHERE name = '出行' AND sTagId IS NULL")).value(0);
    const qint64 group = integers(QStringLiteral("SELECT IFNULL(father, 0) FROM tag WHERE tagId = ?"), {party}).value(0);
    EXPECT_EQ(text(QStringLiteral("SELECT name FROM tag WHERE tagId = ?"), {group}), QStringLiteral("活动"));
    EXPECT_EQ(text(QStringLiteral("SELECT tags FROM bill_record WHERE rid = ?"), {b1}), QStringLiteral("%1,%2").arg(party).arg(trip));
    // The stored list was tg2,8888,8887. Each entry keeps its place and an unknown one becomes 0,
    // so the list still has three parts but gives one link.
    EXPECT_EQ(text(QStringLiteral("SELECT tags FROM bill_record WHERE rid = ?"), {b3}), QStringLiteral("%1,0,0").arg(trip));
    EXPECT_EQ(integers(QStringLiteral("SELECT tagId FROM bill_tag_rel WHERE billId = ?"), {b3}), QList<qint64> {trip});

    // Accounts: named after the book, the grouped one under a made group,
    // the other without group; a missing account dropped.
    const QList<SqlRow> cash = sql().rawQuery(QStringLiteral("SELECT cid, ctid FROM cash WHERE name = '现金 (合租)' AND sBid IS NULL"));
    // The book's name in brackets keeps the made account apart from a personal one called 现金. Just
    // one may exist, however many bills used c1.
    ASSERT_EQ(cash.size(), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT name FROM cash_group WHERE cgid = ?"), {cash[0].integer(QStringLiteral("ctid"))}),
              QStringLiteral("共享组"));
    // The shared account c2 had no group, so its copy has ctid 0.
    EXPECT_EQ(integers(QStringLiteral("SELECT ctid FROM cash WHERE name = '卡 (合租)'")).value(0), 0);
    EXPECT_EQ(integers(QStringLiteral("SELECT cid FROM bill_record WHERE rid = ?"), {b1}).value(0), cash[0].integer(QStringLiteral("cid")));
    EXPECT_EQ(integers(QStringLiteral("SELECT IFNULL(cid, -1) FROM bill_record WHERE rid = ?"), {b3}).value(0), -1);

    // A second move finds what the first one made.
    const qint64 members = count(QStringLiteral("member")), tags = count(QStringLiteral("tag")),
                 cashes = count(QStringLiteral("cash")), groups = count(QStringLiteral("cash_group"));
    // Uses the same category, member, tag and account as the first bill, so each of them now has a
    // personal counterpart and nothing new may be made.
    sharedBill(QStringLiteral("r5"), tidOf("t2"), {{midOf("m1"), 10}}, QString::number(tagOf("tg1")), cidOf("c1"));
    EXPECT_TRUE(awaitTask(ShareBookManager::instance().moveBookBills(shared(), personal())));
    EXPECT_EQ(count(QStringLiteral("member")), members);
    EXPECT_EQ(count(QStringLiteral("tag")), tags);
    EXPECT_EQ(count(QStringLiteral("cash")), cashes);
    EXPECT_EQ(count(QStringLiteral("cash_group")), groups);
    // The made sub-category has to be found again too, under the parent made for it.
    EXPECT_EQ(count(QStringLiteral("bill_type"), QStringLiteral("name = '纸箱' AND sTid IS NULL")), 1);
}

// A refusal, a connection that fails and a commit that fails each leave
// every bill row and link as it was; the made members, tags, groups and
// accounts stay after the service answered and go after the failure.
TEST_F(ShareBookMoveTest, AMoveThatFailsLeavesTheBillsAsTheyWere)
{
    seedBills();
    const QString before = snapshot();
    // Categories are counted separately because they behave differently: after the refusal the
    // made members stay, but no made category does.
    const qint64 types = count(QStringLiteral("bill_type"));
    const qint64 members = count(QStringLiteral("member"));

    service.refuse(QStringLiteral("book/book/delete_bill_many/"), QStringLiteral("fail"), QStringLiteral("稍后再试"));
    EXPECT_FALSE(awaitTask(ShareBookManager::instance().moveBookBills(shared(), personal())));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(count(QStringLiteral("bill_type")), types);
    // The two are 阿甲 and 阿乙, the members found in the splits.
    EXPECT_EQ(count(QStringLiteral("member")), members + 2);
    EXPECT_EQ(count(QStringLiteral("cash"), QStringLiteral("name = '现金 (合租)'")), 1);
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("稍后再试")));

    // Nothing is expected to listen on this port, so the request gets no answer at all, unlike the
    // refusal above. The right address is set again before the third attempt needs it.
    HttpController::instance().setBaseUrl(QStringLiteral("http://127.0.0.1:9"));
    EXPECT_FALSE(awaitTask(ShareBookManager::instance().moveBookBills(shared(), personal())));
    HttpController::instance().setBaseUrl(server.baseUrl());
    EXPECT_EQ(snapshot(), before);
    // Still two more, not four: the second attempt used the members the first one had made.
    EXPECT_EQ(count(QStringLiteral("member")), members + 2);

    // The made rows of this run go again when the commit fails.
    sql().execute(QStringLiteral("DELETE FROM member WHERE sMid IS NULL AND name IN ('阿甲', '阿乙')"));
    // With the rows of the first attempt gone, the third has to make its own, and their removal
    // after the failure can be seen in the counts.
    sql().execute(QStringLiteral("DELETE FROM cash WHERE name LIKE '%(合租)'"));
    sql().execute(QStringLiteral("DELETE FROM cash_group WHERE sBid IS NULL AND name = '共享组'"));
    sql().execute(QStringLiteral("DELETE FROM tag WHERE sBid IS NULL AND name IN ('活动', '聚餐', '出行')"));
    // The rows were deleted past the managers, which have to read the tables again; otherwise the
    // move could pick ids that no longer exist.
    loadShareBookManagers();
    // Taken after the deletions. The earlier member count needs no new reading, as the two made
    // members are gone again.
    const qint64 tags = count(QStringLiteral("tag"));
    const qint64 cashes = count(QStringLiteral("cash"));
    // A connection's own trigger: the move's write runs without those of the
    // file, whose work it does itself.
    sql().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_moves BEFORE UPDATE OF bid ON main.bill_record BEGIN "
                                 "SELECT RAISE(ABORT, 'refused'); END"));
    // The trigger aborts the update of a bill's book, so the failure comes from the local write
    // and not from the service. The result is dropped here; the list that counts is the one read
    // after the move.
    announced();
    EXPECT_FALSE(awaitTask(ShareBookManager::instance().moveBookBills(shared(), personal())));
    // Dropped at once, or it would stop later moves on this connection too.
    sql().execute(QStringLiteral("DROP TRIGGER refuse_moves"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(count(QStringLiteral("member")), members);
    EXPECT_EQ(count(QStringLiteral("tag")), tags);
    EXPECT_EQ(count(QStringLiteral("cash")), cashes);
    EXPECT_EQ(count(QStringLiteral("bill_type")), types);
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("迁移失败")));
    const QStringList tables = announced();
    // The tables have to be announced although their rows were taken back, because whoever read
    // the made rows in between must read again.
    for (const char *table : {"member", "tag", "cash_group", "cash"})
        EXPECT_TRUE(tables.contains(QString::fromLatin1(table))) << table;
    EXPECT_EQ(service.bodies(QStringLiteral("book/book/delete_bill_many/")).size(), 1);
}

// Two members of the book with one name meet on one personal member: the
// bill keeps one link with both amounts, and one personal row is made.
TEST_F(ShareBookMoveTest, MembersOfOneNameMeetOnOnePersonalMember)
{
    // The server ids stay different, so these are still two members of the book that now share a
    // name. The manager has to be reloaded to see it.
    sql().execute(QStringLiteral("UPDATE member SET name = '阿甲' WHERE sMid = 'm2'"));
    MemberManager::instance().reload();
    const qint64 rid = sharedBill(QStringLiteral("r1"), tidOf("t3"), {{midOf("m1"), 4}, {midOf("m2"), 6}}, QString(),
                                  std::nullopt);
    EXPECT_TRUE(awaitTask(ShareBookManager::instance().moveBookBills(shared(), personal())));

    const QList<qint64> made = integers(QStringLiteral("SELECT mid FROM member WHERE sMid IS NULL AND name = '阿甲'"));
    ASSERT_EQ(made.size(), 1);
    const QList<SqlRow> links = sql().rawQuery(QStringLiteral("SELECT memberId, amount FROM bill_member_rel WHERE billId = ?"), {rid});
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].integer(QStringLiteral("memberId")), made[0]);
    // The two shares, 4 and 6, have to be added up. Writing them one after the other could keep
    // just one of them, since a bill has one link to a member.
    EXPECT_DOUBLE_EQ(links[0].real(QStringLiteral("amount")), 10.0);
}

// A move of more bills and links than one statement writes: every bill,
// link and type reaches the personal book, each bill with its own values,
// and the month sums and account totals the triggers kept are those a
// fresh fill of them gives.
TEST_F(ShareBookMoveTest, AMoveOfManyBillsWritesEachWithItsOwnValues)
{
    // The ids are looked up once, before the loop that uses them 250 times.
    const qint64 m1 = midOf("m1"), m2 = midOf("m2"), m3 = midOf("m3");
    const qint64 tg1 = tagOf("tg1"), tg2 = tagOf("tg2");
    QList<qint64> rids;
    // Category, first tag and creator change with i % 2, the first member with i % 3 and the
    // account with i % 5. Neighbouring bills therefore differ, and a value written to the wrong
    // bill shows up.
    for (int i = 0; i < 250; ++i)
        rids.append(sharedBill(QStringLiteral("r%1").arg(i), i % 2 ? tidOf("t2") : tidOf("t3"),
                               {{i % 3 ? m1 : m3, 4}, {m2, 6}}, QStringLiteral("%1,%2").arg(i % 2 ? tg1 : tg2).arg(tg2),
                               i % 5 ? cidOf("c1") : cidOf("c2"), i % 2 ? m1 : m2));
    // Gives neighbouring bills different amounts and puts them one day apart, so 250 bills spread
    // over several months and an amount that lands in a wrong month changes the sums.
    sql().execute(QStringLiteral("UPDATE bill_record SET amount = rid % 97 + 0.25, billTime = billTime + rid * 86400000"));
    EXPECT_TRUE(awaitTask(ShareBookManager::instance().moveBookBills(shared(), personal())));

    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("bid = 1 AND sBid IS NULL AND sRid IS NULL")), 250);
    // Each bill has two different members, hence 2 × 250 links.
    EXPECT_EQ(count(QStringLiteral("bill_member_rel")), 500);
    // An odd bill holds tg1 and tg2 and gets two links. An even one names tg2 twice and gets one,
    // so the 125 odd bills add one link each to the 250.
    EXPECT_EQ(count(QStringLiteral("bill_tag_rel")), 250 + 125);
    const qint64 personalM1 = integers(QStringLiteral("SELECT mid FROM member WHERE sMid IS NULL AND name = '阿甲'")).value(0);
    const qint64 personalM3 = integers(QStringLiteral("SELECT mid FROM member WHERE sMid IS NULL AND name = '阿丙'")).value(0);
    const qint64 box = integers(QStringLiteral("SELECT tid FROM bill_type WHERE name = '纸箱' AND sTid IS NULL")).value(0);
    const qint64 card = integers(QStringLiteral("SELECT cid FROM cash WHERE name = '卡 (合租)'")).value(0);
    // Takes the bills 0, 49, 98, 147, 196 and 245. Between them they meet both outcomes of each of
    // the three conditions: 0 is the even case with m3 and c2, for instance, and 49 the odd case
    // with m1 and c1.
    for (int i = 0; i < 250; i += 49) {
        SCOPED_TRACE(i);
        const qint64 rid = rids.at(i);
        EXPECT_EQ(integers(QStringLiteral("SELECT tid FROM bill_record WHERE rid = ?"), {rid}).value(0),
                  i % 2 ? box : personalRent);
        // The query compares inside SQL and returns 1 when the bill is on the card account and 0
        // when it is not.
        EXPECT_EQ(integers(QStringLiteral("SELECT cid = ? FROM bill_record WHERE rid = ?"), {card, rid}).value(0),
                  i % 5 ? 0 : 1);
        EXPECT_TRUE(integers(QStringLiteral("SELECT memberId FROM bill_member_rel WHERE billId = ?"), {rid})
                        .contains(i % 3 ? personalM1 : personalM3));
        EXPECT_EQ(count(QStringLiteral("bill_tag_rel"), QStringLiteral("billId = ?"), {rid}), i % 2 ? 2 : 1);
    }
    const auto [kept, rebuilt] = keptAndRebuiltSums(sql());
    // Two empty results would also be equal, so the comparison below means something just when
    // there are sums.
    EXPECT_FALSE(kept.isEmpty());
    EXPECT_EQ(kept, rebuilt);
}

// A book with transfers, a bill paid back and a bill of a project: after the
// move every figure kept beside the bills (month sums, account and loan
// totals, the accounts' day sums, the reimbursement figures) equals a fresh
// fill, the links follow the bills' own splits and tags, and a move that
// fails half-way, refused by the server or stopped in its write, leaves the
// bills, their links and every kept figure of both books as they were.
TEST_F(ShareBookMoveTest, KeptFiguresAndLinksFollowTheMoveAndAFailureTakesItBack)
{
    seedBills();
    const qint64 c1 = cidOf("c1"), c2 = cidOf("c2");
    // The helper writes expenses only, so the bill becomes a transfer in the update that follows,
    // with c1 as its source and c2 as its target. The move has to map both accounts.
    const qint64 transfer = sharedBill(QStringLiteral("r6"), 505, {}, QString(), c1, midOf("m1"));
    sql().execute(QStringLiteral("UPDATE bill_record SET income = 3, toCid = ?, amount = 25.5 WHERE rid = ?"),
                  {c2, transfer});
    // The two shares make 10.25, the amount set just below. The updator m2 differs from the
    // creator m3, so each column holds a member of its own.
    const qint64 paidBack = sharedBill(QStringLiteral("r7"), tidOf("t3"), {{midOf("m1"), 7.25}, {midOf("m3"), 3}},
                                       QString::number(tagOf("tg1")), c2, midOf("m3"));
    sql().execute(QStringLiteral("UPDATE bill_record SET canReimbursement = 1, refundAmount = 4.125, amount = 10.25, "
                                 "billTime = 1703000000000, unsync = 1, updator = ? WHERE rid = ?"),
                  {midOf("m2"), paidBack});
    // The bills now fall into three months of 2023: this one in July, the seeded ones in November
    // and the paid-back one in December. An amount of 0.015 has no exact binary form, so kept sums
    // that add up differently from a fresh fill would show it.
    const qint64 pending = sharedBill(QStringLiteral("r8"), tidOf("t2"), {{midOf("m2"), 10}}, QString(), c1);
    sql().execute(QStringLiteral("UPDATE bill_record SET canReimbursement = 1, reimburseGroup = 77, amount = 0.015, "
                                 "billTime = 1690000000000 WHERE rid = ?"),
                  {pending});
    // Bills of the personal book in the same months stay where they are.
    sql().execute(
        QStringLiteral("INSERT INTO bill_record (bid, tid, income, billTime, amount, cid, canReimbursement) "
                       "VALUES (1, ?, 2, 1703000000000, 3.5, NULL, 1), (1, 505, 1, 1690000000000, 8, NULL, 0)"),
        {personalRent});
    // Taken after the personal bills were added, so both copies cover the two books.
    const QString before = snapshot();
    const QString figuresBefore = keptSumsText(sql());

    // The first failure is an answer from the service, the second an error inside the local write;
    // both have to leave the same state.
    service.refuse(QStringLiteral("book/book/delete_bill_many/"), QStringLiteral("fail"), QStringLiteral("稍后再试"));
    EXPECT_FALSE(awaitTask(ShareBookManager::instance().moveBookBills(shared(), personal())));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(keptSumsText(sql()), figuresBefore);

    sql().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_tags BEFORE INSERT ON main.bill_tag_rel BEGIN "
                                 "SELECT RAISE(ABORT, 'refused'); END"));
    // The trigger stops the first new tag link, so anything the move has already written by then
    // has to be rolled back along with it.
    EXPECT_FALSE(awaitTask(ShareBookManager::instance().moveBookBills(shared(), personal())));
    // The trigger has to go before the last move, which is meant to succeed.
    sql().execute(QStringLiteral("DROP TRIGGER refuse_tags"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(keptSumsText(sql()), figuresBefore);
    // No copy of a failed move is left behind on the connection.
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE type = 'table'")).value(0), 0);

    // Each month's write count grows by two a moved bill, the old row's and
    // the new one's, as the update triggers count them.
    const auto writesByMonth = [] {
        // Puts all months into one text such as 202311:8,202312:3, so a single comparison covers
        // them; an empty table gives an empty text.
        return sql()
            .rawQuery(QStringLiteral("SELECT group_concat(month || ':' || writes) AS t FROM (SELECT month, "
                                     "writes FROM bill_month_sum_stamp ORDER BY month)"))
            .first()
            .optText(QStringLiteral("t"))
            .value_or(QString());
    };
    // Has to be worked out before the move, because it counts the bills that are still in the
    // shared book. A month with 5 writes and 4 such bills is expected at 5 + 2 × 4 = 13. The left
    // join keeps months without any of them, whose count must not change.
    const QString expectedWrites
        = sql()
              .rawQuery(QStringLiteral("SELECT group_concat(month || ':' || writes) AS t FROM (SELECT S.month, "
                                       "S.writes + IFNULL(M.bills, 0) * 2 AS writes FROM bill_month_sum_stamp AS S "
                                       "LEFT JOIN (SELECT CAST(strftime('%Y%m', billTime / 1000.0, 'unixepoch', "
                                       "'localtime') AS INTEGER) AS month, count(*) AS bills FROM bill_record WHERE "
                                       "bid = ? GROUP BY 1) AS M ON M.month = S.month ORDER BY S.month)"),
                        {shared().bid.value_or(0)})
              .first()
              .optText(QStringLiteral("t"))
              .value_or(QString());
    EXPECT_TRUE(awaitTask(ShareBookManager::instance().moveBookBills(shared(), personal())));
    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("bid = ?"), {shared().bid.value_or(0)}), 0);
    EXPECT_EQ(writesByMonth(), expectedWrites);
    const auto [kept, rebuilt] = keptAndRebuiltSums(sql());
    // Shows that the figures did change, so the match with the fresh fill does not come from a
    // move that did nothing.
    EXPECT_NE(kept, figuresBefore);
    EXPECT_EQ(kept, rebuilt);
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE type = 'table'")).value(0), 0);

    // Each moved bill's links are those of its split and tags, mapped.
    const QList<SqlRow> moved = sql().rawQuery(
        QStringLiteral("SELECT rid, members, tags, toCid FROM bill_record WHERE rid IN (?, ?, ?, ?) ORDER BY rid"),
        {b1, transfer, paidBack, pending});
    // The bill with unknown ids is not among these four: its texts keep 0 for each missing row
    // while the links leave it out, so the plain comparison below would not hold for it.
    ASSERT_EQ(moved.size(), 4);
    for (const SqlRow &row : moved) {
        const qint64 rid = row.integer(QStringLiteral("rid"));
        SCOPED_TRACE(rid);
        QList<qint64> split;
        // The transfer has no split, so its list stays empty and it must have no member links.
        if (const std::optional<QString> members = row.optText(QStringLiteral("members"))) {
            // A split of one member is stored as its id alone.
            const Json parsed = Json::parse(members->toStdString());
            if (parsed.is_number())
                split.append(parsed.get<qint64>());
            else
                for (const Json &member : parsed["members"])
                    split.append(member["mid"].get<qint64>());
        }
        // Sorted by id like the query, since the order of the split's entries need not be that of
        // the ids.
        std::sort(split.begin(), split.end());
        EXPECT_EQ(
            integers(QStringLiteral("SELECT memberId FROM bill_member_rel WHERE billId = ? ORDER BY memberId"), {rid}),
            split);
        QList<qint64> tags;
        for (const QString &tag :
             row.optText(QStringLiteral("tags")).value_or(QString()).split(QLatin1Char(','), Qt::SkipEmptyParts))
            tags.append(tag.toLongLong());
        std::sort(tags.begin(), tags.end());
        EXPECT_EQ(integers(QStringLiteral("SELECT tagId FROM bill_tag_rel WHERE billId = ? ORDER BY tagId"), {rid}),
                  tags);
        // Matching lists could still both hold shared members, so each id is also checked to be a
        // personal row.
        for (const qint64 member : split)
            EXPECT_EQ(count(QStringLiteral("member"), QStringLiteral("mid = ? AND sMid IS NULL"), {member}), 1);
    }
    const qint64 card = integers(QStringLiteral("SELECT cid FROM cash WHERE name = '卡 (合租)'")).value(0);
    // The target c2 became the copy of 卡; a move that mapped cid alone would leave the shared
    // account here.
    EXPECT_EQ(integers(QStringLiteral("SELECT toCid FROM bill_record WHERE rid = ?"), {transfer}),
              QList<qint64> {card});
}

// Each stored split and tag list is worked out once and written to every
// bill that holds it: the bills of one text each get their own links, an
// empty or missing list and a split that cannot be read are no links, a
// list's spaces, repeats and unknown ids map as they do one by one.
TEST_F(ShareBookMoveTest, EachStoredSplitAndTagListMapsForEveryBillThatHoldsIt)
{
    // `tags` and `members` are the stored texts before the move, `movedTags` the list expected
    // after it, and the last two fields the links expected in the tables. Ids are not known while
    // the table is written, so the texts hold names in braces: server ids before the move,
    // personal tag names after it.
    struct Case
    {
        const char *name;
        std::optional<QString> tags;
        std::optional<QString> members;
        std::optional<QString> movedTags;
        QList<std::pair<const char *, double>> memberLinks;
        QList<const char *> tagLinks;
    };
    // Shared by the last two cases, so the same text is stored on two bills and both have to get
    // links of their own.
    const QString pair = QStringLiteral(
        R"({"calcType":1,"total":10,"members":[{"mid":{m1},"amount":4,"portion":1},{"mid":{m3},"amount":6,"portion":1}]})");
    // A missing tag list stays NULL and an empty one stays empty. In the spaced list the blanks
    // go, the repeated tag stays twice in the text but gives one link, and x, which is no id,
    // becomes 0 without a link.
    const QList<Case> cases {
        {"no tags", std::nullopt, std::nullopt, std::nullopt, {}, {}},
        {"empty tags", QString(), std::nullopt, QString(), {}, {}},
        {"spaced, repeated and unknown tags",
         QStringLiteral(" {tg1} ,{tg1},x,{tg2}"),
         std::nullopt,
         QStringLiteral("{聚餐},{聚餐},0,{出行}"),
         {},
         {"聚餐", "出行"}},
        {"a split that cannot be read", std::nullopt, QStringLiteral("not a split"), std::nullopt, {}, {}},
        {"a split of one member",
         QStringLiteral("{tg2}"),
         QStringLiteral(R"({"calcType":1,"total":10,"members":[{"mid":{m2},"amount":10,"portion":1}]})"),
         QStringLiteral("{出行}"),
         {{"阿乙", 10}},
         {"出行"}},
        {"one split of two bills, the first",
         QStringLiteral("{tg2}"),
         pair,
         QStringLiteral("{出行}"),
         {{"阿甲", 4}, {"阿丙", 6}},
         {"出行"}},
        {"one split of two bills, the second",
         QStringLiteral("{tg2}"),
         pair,
         QStringLiteral("{出行}"),
         {{"阿甲", 4}, {"阿丙", 6}},
         {"出行"}},
    };
    // Takes the text by value and fills in the local ids, so the case table keeps its braces. A
    // missing text stays missing. The name hides the fixture's shared() from here on.
    const auto shared = [this](std::optional<QString> text) {
        if (text) {
            for (const char *id : {"m1", "m2", "m3"})
                text->replace(QStringLiteral("{%1}").arg(QLatin1String(id)), QString::number(midOf(id)));
            for (const char *id : {"tg1", "tg2"})
                text->replace(QStringLiteral("{%1}").arg(QLatin1String(id)), QString::number(tagOf(id)));
        }
        return text;
    };
    QList<qint64> rids;
    for (const Case &row : cases) {
        // The case name doubles as the server id, which keeps the ids different. The bill is made
        // without links, and its texts are set past the helper, which could not write such lists.
        const qint64 rid = sharedBill(QString::fromUtf8(row.name), tidOf("t3"), {}, QString(), std::nullopt);
        sql().execute(QStringLiteral("UPDATE bill_record SET tags = ?, members = ? WHERE rid = ?"),
                      {shared(row.tags), shared(row.members), rid});
        rids.append(rid);
    }
    // The links the sync left: the move writes them again from the texts.
    sql().execute(QStringLiteral("INSERT INTO bill_tag_rel (billId, tagId) VALUES (?, ?)"),
                  {rids.first(), tagOf("tg1")});
    // The link just added belongs to the first case, which has no tag list and expects no links,
    // so the move has to remove it. The class name is needed to reach the fixture's function
    // behind the lambda.
    EXPECT_TRUE(awaitTask(ShareBookManager::instance().moveBookBills(ShareBookMoveTest::shared(), personal())));

    // Skips the shared member of the same name. A member that was never made gives 0, which
    // matches no link.
    const auto personalMember = [](const char *name) {
        return integers(QStringLiteral("SELECT mid FROM member WHERE sMid IS NULL AND name = ?"),
                        {QString::fromUtf8(name)})
            .value(0);
    };
    const auto personalTag = [](const char *name) {
        return integers(QStringLiteral("SELECT tagId FROM tag WHERE sTagId IS NULL AND name = ?"),
                        {QString::fromUtf8(name)})
            .value(0);
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case &row = cases.at(i);
        SCOPED_TRACE(row.name);
        const qint64 rid = rids.at(i);
        std::optional<QString> movedTags = row.movedTags;
        // Where no list is expected, the value stays empty and the comparison asks for NULL, not
        // for an empty text.
        if (movedTags) {
            for (const char *name : {"聚餐", "出行"})
                movedTags->replace(QStringLiteral("{%1}").arg(QString::fromUtf8(name)),
                                   QString::number(personalTag(name)));
        }
        const QList<SqlRow> stored
            = sql().rawQuery(QStringLiteral("SELECT tags, members FROM bill_record WHERE rid = ?"), {rid});
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored[0].optText(QStringLiteral("tags")), movedTags);

        QList<std::pair<qint64, double>> expectedMembers;
        for (const auto &[name, amount] : row.memberLinks)
            expectedMembers.append({personalMember(name), amount});
        // Ordered by personal id like the query below; the order in which the members were made is
        // not fixed by the test.
        std::sort(expectedMembers.begin(), expectedMembers.end());
        QList<std::pair<qint64, double>> members;
        for (const SqlRow &link : sql().rawQuery(
                 QStringLiteral("SELECT memberId, amount FROM bill_member_rel WHERE billId = ? ORDER BY memberId"),
                 {rid}))
            members.append({link.integer(QStringLiteral("memberId")), link.real(QStringLiteral("amount"))});
        EXPECT_EQ(members, expectedMembers);
        // The split names the personal members of its links.
        const std::optional<QString> split = stored[0].optText(QStringLiteral("members"));
        // The stored form depends on how many members are left: one is kept as its id alone,
        // several as JSON with their amounts, and none as NULL. For the single member the amount
        // of 10 is then found in the link only.
        if (row.memberLinks.size() == 1) {
            EXPECT_EQ(split, QString::number(expectedMembers.first().first));
        } else if (!row.memberLinks.isEmpty()) {
            ASSERT_TRUE(split);
            QList<std::pair<qint64, double>> named;
            const Json parsed = Json::parse(split->toStdString());
            for (const Json &member : parsed["members"])
                named.append({member["mid"].get<qint64>(), member["amount"].get<double>()});
            std::sort(named.begin(), named.end());
            EXPECT_EQ(named, expectedMembers);
        } else {
            // This also covers the split that could not be read: its text is removed and not
            // carried over.
            EXPECT_FALSE(split);
        }

        QList<qint64> expectedTags;
        for (const char *name : row.tagLinks)
            expectedTags.append(personalTag(name));
        // Sorted by id, as the case table lists the tags by name.
        std::sort(expectedTags.begin(), expectedTags.end());
        EXPECT_EQ(integers(QStringLiteral("SELECT tagId FROM bill_tag_rel WHERE billId = ? ORDER BY tagId"), {rid}),
                  expectedTags);
    }
    // After a successful move, too, no temporary table may stay on the connection.
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE type = 'table'")).value(0), 0);
}
