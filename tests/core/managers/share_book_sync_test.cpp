#include "common/errors.h"
#include "common/gzip_text.h"
#include "common/keyed_timers.h"
#include "common/timer_source.h"
#include "common/toast.h"
#include "core/beans/others/s_bill_bean.h"
#include "core/db/app_database.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/db/type_converters.h"
#include "core/http/http_controller.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/share_book_manager.h"
#include "core/managers/tag_manager.h"
#include "support/await_task.h"
#include "support/fake_server.h"
#include "support/fake_share_book_service.h"
#include "support/manual_timer_source.h"
#include "support/recording_toasts.h"
#include "support/share_book_service_test.h"
#include "support/signed_in_user.h"
#include "support/test_database.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>

namespace {

using Json = nlohmann::ordered_json;

const QString kSyncPath = QStringLiteral("book/book/sync_all/");

// A shared book as the service keeps it: two members, a group with one
// account, two tags and a category with a sub-category.
Json sharedBook(const char *id = "SB1")
{
    Json book = Json::object();
    book["id"] = id;
    book["name"] = "合租";
    book["start_day"] = 1;
    book["owner_user"] = 7;
    book["members"] = Json::parse(R"([{"sMid":"m1","sName":"我","userId":7},{"sMid":"m2","sName":"室友","userId":8}])");
    book["cash_groups"] = Json::parse(R"([{"sCgid":"g1","name":"组"}])");
    book["cashes"] = Json::parse(R"([{"sCid":"c1","name":"现金","amount":0.0,"sCgid":"g1"}])");
    book["tags"] = Json::parse(R"([{"sTagId":"tg1","name":"聚餐","del":0,"sort":1},{"sTagId":"tg2","name":"出行"}])");
    book["types"] = Json::parse(R"([{"s":"t1","n":"餐饮","p":"canyin","i":2},{"s":"t2","f":"t1","n":"午餐","i":2}])");
    return book;
}

Json serverBill(const char *id, Json extra = Json::object())
{
    Json bill = Json::object();
    bill["id"] = id;
    bill["book_id"] = "SB1";
    bill["income"] = 2;
    bill["amount"] = "12.5";
    bill["type"] = "t1";
    bill["date"] = 1700000000;
    for (auto it = extra.begin(); it != extra.end(); ++it)
        bill[it.key()] = it.value();
    return bill;
}

class ShareBookSyncTest : public ShareBookServiceTest
{
protected:
    static void initManagers() { loadShareBookManagers(); }

    static QStringList texts(const QString &query, const SqlArgs &args = {})
    {
        QStringList values;
        for (const SqlRow &row : sql().rawQuery(query, args))
            values.append(row.at(0).text() ? *row.at(0).text() : QStringLiteral("<null>"));
        return values;
    }

    static void sync(bool refresh = false) { awaitTask(ShareBookManager::instance().syncAll(refresh)); }

    // The book SB1 here, merged from the service and in step with it.
    void startInStep()
    {
        service.addBook(sharedBook());
        sync();
        ASSERT_TRUE(BookManager::instance().bookOfSBid(QStringLiteral("SB1")));
    }
    qint64 bookBid() const { return BookManager::instance().bookOfSBid(QStringLiteral("SB1"))->bid.value_or(0); }
    qint64 tidOf(const char *sTid) const
    {
        return BillTypeManager::instance().typeOfSTid(QString::fromLatin1(sTid))->tid.value_or(0);
    }

    // A bill of SB1 saved here and marked for the push.
    qint64 insertMarked(std::optional<QString> sRid, qint64 tid, int income = 2, double amount = 8.0)
    {
        return sql().rawInsert(QStringLiteral("INSERT INTO bill_record (bid, tid, income, billTime, amount, sBid, "
                                              "sRid, unsync) VALUES (?, ?, ?, ?, ?, 'SB1', ?, 1)"),
                               {bookBid(), tid, income, qint64(1700000500000), amount, sRid});
    }

    QList<Json> syncBodies() const { return service.bodies(kSyncPath); }

};

} // namespace

// The first sync of a user without shared books asks for the whole book
// list, merges it, and then pulls the bills with their accounts, members,
// tags and categories mapped onto local ids.
TEST_F(ShareBookSyncTest, FirstSyncMergesTheBooksThenTheirBills)
{
    service.addBook(sharedBook());
    service.addBill(serverBill("r1", Json::parse(R"({"cash":"c1","tags":"tg2,gone,tg1","payer":"m2",
        "member":"m1","discount":2,"amount":"10","remark":"房租","updated_by":8,"creator":7,
        "budget_out":true,"reckon_out":false})")));
    service.addBill(serverBill("r2", Json::parse(R"({"type":"t2","member":"{\"calcType\":1,\"total\":12.5,\"members\":[{\"sMid\":\"m1\",\"amount\":6.25,\"portion\":1},{\"sMid\":\"m2\",\"amount\":6.25,\"portion\":1}]}"})")));
    service.addBill(serverBill("r3", Json::parse(R"({"type":"503","member":"nobody"})")));

    sync();

    ASSERT_EQ(service.bodies(QStringLiteral("book/book/")).size(), 1);
    EXPECT_EQ(service.bodies(QStringLiteral("book/book/")).first()["last_sync"], "0");
    ASSERT_EQ(syncBodies().size(), 1);
    const Json body = syncBodies().first();
    EXPECT_EQ(body["page_size"], 2000);
    EXPECT_EQ(body["bills"], Json::array());
    EXPECT_EQ(body["last_sync"]["SB1"], 0);

    const std::optional<BillBookBean> book = BookManager::instance().bookOfSBid(QStringLiteral("SB1"));
    ASSERT_TRUE(book);
    EXPECT_EQ(book->name, QStringLiteral("合租"));
    EXPECT_EQ(book->sMids, QStringLiteral("m1,m2"));
    const qint64 t1 = tidOf("t1");
    const qint64 t2 = tidOf("t2");
    EXPECT_GE(t1, 1001);
    EXPECT_EQ(t2, t1 + 1);
    EXPECT_EQ(BillTypeManager::instance().typeOfTid(t2).fatherTid, t1);
    EXPECT_EQ(book->types, QStringLiteral("%1,%2").arg(t1).arg(t2));
    EXPECT_EQ(KVManager::instance().read<qint64>(QStringLiteral("kv_sharebook_last_update")),
              service.bookRecord(QStringLiteral("SB1"))["updated_at"].get<qint64>());

    const qint64 m1 = MemberManager::instance().memberWithSMid(QStringLiteral("m1"))->mid.value_or(0);
    const qint64 m2 = MemberManager::instance().memberWithSMid(QStringLiteral("m2"))->mid.value_or(0);
    const qint64 c1 = CashManager::instance().cashOfSCid(QStringLiteral("c1"))->cid.value_or(0);
    const qint64 tg1 = TagManager::instance().tagOfSTagId(QStringLiteral("tg1"))->tagId.value_or(0);
    const qint64 tg2 = TagManager::instance().tagOfSTagId(QStringLiteral("tg2"))->tagId.value_or(0);
    ASSERT_GT(c1, 0);
    EXPECT_EQ(integers(QStringLiteral("SELECT ctid FROM cash WHERE cid = ?"), {c1}),
              integers(QStringLiteral("SELECT cgid FROM cash_group WHERE sCgid = 'g1'")));

    const QList<SqlRow> first = sql().rawQuery(QStringLiteral("SELECT * FROM bill_record WHERE sRid = 'r1'"));
    ASSERT_EQ(first.size(), 1);
    const SqlRow &r1 = first.first();
    EXPECT_EQ(r1.optInteger(QStringLiteral("bid")), book->bid);
    EXPECT_EQ(r1.optInteger(QStringLiteral("tid")), t1);
    EXPECT_EQ(r1.optInteger(QStringLiteral("cid")), c1);
    // The server keeps the net amount: 10 stays 10 with its discount of 2.
    EXPECT_EQ(r1.optReal(QStringLiteral("amount")), 10.0);
    EXPECT_EQ(r1.optReal(QStringLiteral("discount")), 2.0);
    EXPECT_EQ(r1.optText(QStringLiteral("tags")), QStringLiteral("%1,%2").arg(tg2).arg(tg1));
    EXPECT_EQ(r1.optText(QStringLiteral("payer")), QString::number(m2));
    EXPECT_EQ(r1.optInteger(QStringLiteral("updator")), m2);
    EXPECT_EQ(r1.optInteger(QStringLiteral("creator")), m1);
    EXPECT_EQ(r1.optInteger(QStringLiteral("excludeBudget")), 1);
    EXPECT_FALSE(r1.optInteger(QStringLiteral("noStatistics")));
    EXPECT_FALSE(r1.optInteger(QStringLiteral("unsync")));
    EXPECT_EQ(BillMembersConverter::instance().decode(r1.optText(QStringLiteral("members")))->members.first().mid, m1);
    EXPECT_EQ(integers(QStringLiteral("SELECT tagId FROM bill_tag_rel WHERE billId = ? ORDER BY tagId"),
                       {r1.integer(QStringLiteral("rid"))}),
              (QList<qint64> {tg1, tg2}));

    const QList<SqlRow> second = sql().rawQuery(QStringLiteral("SELECT * FROM bill_record WHERE sRid = 'r2'"));
    ASSERT_EQ(second.size(), 1);
    const std::optional<BillMembers> split
        = BillMembersConverter::instance().decode(second.first().optText(QStringLiteral("members")));
    ASSERT_TRUE(split);
    ASSERT_EQ(split->members.size(), 2);
    EXPECT_EQ(split->members.at(1).mid, m2);
    EXPECT_EQ(count(QStringLiteral("bill_member_rel"), QStringLiteral("billId = ?"), {second.first().integer(QStringLiteral("rid"))}),
              2);

    // A system category travels as its local id; an unknown member gives no split.
    EXPECT_EQ(integers(QStringLiteral("SELECT tid FROM bill_record WHERE sRid = 'r3'")), (QList<qint64> {503}));
    EXPECT_EQ(texts(QStringLiteral("SELECT members FROM bill_record WHERE sRid = 'r3'")), (QStringList {QStringLiteral("<null>")}));

    EXPECT_EQ(BookManager::instance().bookOfSBid(QStringLiteral("SB1"))->syncTime,
              service.bill(QStringLiteral("r3"))->value("updated_at", qint64(0)));
}

// A page of 2000 asks again, with nothing pushed and the book's time moved
// on; a page of 1999 is the last.
TEST_F(ShareBookSyncTest, AFullPageAsksForTheNextOne)
{
    startInStep();
    // With the pushed bill the service holds 2000 + 1999 changes.
    for (int i = 0; i < 2000 + 1998; ++i)
        service.addBill(serverBill(QStringLiteral("p%1").arg(i).toLatin1().constData()));
    insertMarked(std::nullopt, tidOf("t1"));
    const qsizetype before = syncBodies().size();

    sync();

    const QList<Json> bodies = syncBodies().mid(before);
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_EQ(bodies.at(0)["bills"].size(), 1u);
    EXPECT_EQ(bodies.at(1)["bills"], Json::array());
    EXPECT_GT(bodies.at(1)["last_sync"]["SB1"].get<qint64>(), bodies.at(0)["last_sync"]["SB1"].get<qint64>());
    EXPECT_EQ(bodies.at(1)["last_sync"]["SB1"], service.bill(QStringLiteral("p1999"))->value("updated_at", qint64(0)));
    // The overlay came with the second page and went with the end.
    EXPECT_EQ(toasts.loadings, QStringList {QStringLiteral("共享账本同步中")});
    EXPECT_FALSE(toasts.shown);
    // Every service bill is here once, the pushed one as its server copy.
    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("sBid = 'SB1'")), 3999);
    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("unsync = 1")), 0);
}

// What is pushed, what comes back in its place, and what stays marked.
TEST_F(ShareBookSyncTest, PushedBillsComeBackFromTheService)
{
    startInStep();
    service.addBill(serverBill("known"));
    sync();
    const qint64 knownRid = integers(QStringLiteral("SELECT rid FROM bill_record WHERE sRid = 'known'")).value(0);
    sql().execute(QStringLiteral("UPDATE bill_record SET amount = 99, unsync = 1 WHERE rid = ?"), {knownRid});
    const qint64 fresh = insertMarked(std::nullopt, tidOf("t1"), 2, 12.5);
    const qint64 kindFour = insertMarked(std::nullopt, tidOf("t1"), 4);
    const qint64 noServerType = insertMarked(std::nullopt, 1);
    sql().execute(QStringLiteral("INSERT INTO bill_type (tid, name, income, del, sTid, sBid) VALUES (3001, '旧', 2, 3, 'gone', 'SB1')"));
    const qint64 invalid = insertMarked(std::nullopt, 3001);
    awaitTask(BillTypeManager::instance().init());
    const qsizetype before = syncBodies().size();

    sync();

    ASSERT_EQ(syncBodies().size(), before + 1);
    const Json pushed = syncBodies().last()["bills"];
    ASSERT_EQ(pushed.size(), 2u);
    EXPECT_EQ(pushed.at(0)["id"], "known");
    EXPECT_EQ(pushed.at(0)["amount"], "99");
    EXPECT_EQ(pushed.at(1)["id"], "");
    EXPECT_EQ(pushed.at(1)["amount"], "12.5");
    // The new bill travels with the client id stored with it before it left.
    ASSERT_TRUE(pushed.at(1)["sid"].is_string());
    EXPECT_EQ(pushed.at(1)["sid"].get<std::string>().size(), 10u);
    EXPECT_EQ(pushed.at(1).size(), 17u);

    // The edited bill was updated in place and is in step.
    EXPECT_EQ(integers(QStringLiteral("SELECT rid FROM bill_record WHERE sRid = 'known'")), (QList<qint64> {knownRid}));
    EXPECT_EQ(integers(QStringLiteral("SELECT CAST(amount AS INTEGER) FROM bill_record WHERE rid = ?"), {knownRid}),
              (QList<qint64> {99}));
    EXPECT_EQ(integers(QStringLiteral("SELECT IFNULL(unsync, 0) FROM bill_record WHERE rid = ?"), {knownRid}),
              (QList<qint64> {0}));
    // The new bill came back by its client id and took the server's id in
    // its own row, which is in step.
    EXPECT_EQ(count(QStringLiteral("bill_record"),
                    QStringLiteral("rid = ? AND sRid LIKE 'pushed-%' AND amount = 12.5 AND IFNULL(unsync, 0) = 0"),
                    {fresh}),
              1);
    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("sRid LIKE 'pushed-%'")), 1);
    // Bills that cannot travel stay, still marked, for later.
    for (const qint64 rid : {kindFour, noServerType, invalid})
        EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("rid = ? AND unsync = 1"), {rid}), 1) << rid;
}

// A bill saved while the answer is on its way is in no push list: the
// clean-up of the page leaves it, still marked, for the next run.
TEST_F(ShareBookSyncTest, ABillSavedWhileThePageIsOnItsWaySurvives)
{
    startInStep();
    const qint64 pushedOne = insertMarked(std::nullopt, tidOf("t1"));
    service.addBill(serverBill("other"));
    service.holdSyncAnswers();
    QCoro::Task<> running = ShareBookManager::instance().syncAll();
    while (server.heldCount() < 1)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const qint64 savedDuring = insertMarked(std::nullopt, tidOf("t1"), 2, 77.0);
    server.releaseHeld();
    awaitTask(std::move(running));

    EXPECT_EQ(count(QStringLiteral("bill_record"),
                    QStringLiteral("rid = ? AND sRid IS NOT NULL AND IFNULL(unsync, 0) = 0"), {pushedOne}),
              1);
    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("rid = ? AND unsync = 1"), {savedDuring}), 1);
    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("sRid = 'other'")), 1);

    // The next run pushes it.
    QCoro::Task<> again = ShareBookManager::instance().syncAll();
    while (server.heldCount() < 1)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    server.releaseHeld();
    awaitTask(std::move(again));
    EXPECT_EQ(syncBodies().last()["bills"].size(), 1u);
    EXPECT_EQ(syncBodies().last()["bills"].at(0)["amount"], "77");
}

// Two syncs at once make one request sequence; the second ends with the first.
TEST_F(ShareBookSyncTest, TwoSyncsAtOnceShareOneRun)
{
    startInStep();
    const qsizetype before = syncBodies().size();
    service.holdSyncAnswers();
    bool secondDone = false;
    QCoro::Task<> first = ShareBookManager::instance().syncAll();
    ASSERT_TRUE(ShareBookManager::instance().syncCompleter());
    auto joining = [&]() -> QCoro::Task<> {
        co_await ShareBookManager::instance().syncAll();
        secondDone = true;
    };
    QCoro::Task<> second = joining();
    while (server.heldCount() < 1)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(secondDone);
    EXPECT_EQ(server.heldCount(), 1);
    server.releaseHeld();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    EXPECT_TRUE(secondDone);
    EXPECT_EQ(syncBodies().size(), before + 1);
    EXPECT_FALSE(ShareBookManager::instance().syncCompleter());
}

// Two saves within 2 s start one sync; after the window the next one starts.
TEST_F(ShareBookSyncTest, SavesWithinTwoSecondsStartOneSync)
{
    startInStep();
    ManualTimerSource clock;
    TimerSource::setCurrent(&clock);
    const qsizetype before = syncBodies().size();
    const auto waitForSync = [this](qsizetype expected) {
        while (syncBodies().size() < expected || ShareBookManager::instance().syncCompleter())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    ShareBookManager::instance().throttleSyncBill();
    waitForSync(before + 1);
    clock.advance(1500);
    ShareBookManager::instance().throttleSyncBill();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(syncBodies().size(), before + 1);
    clock.advance(600);
    ShareBookManager::instance().throttleSyncBill();
    waitForSync(before + 2);
    EXPECT_EQ(syncBodies().size(), before + 2);
    // Nothing may wait on this clock once it is gone.
    KeyedTimers::cancelAll();
    TimerSource::setCurrent(nullptr);
}

// A page that does not read leaves everything as it was: bills, the book's
// time and the marks; the user hears of it.
TEST_F(ShareBookSyncTest, APageThatDoesNotReadChangesNothing)
{
    startInStep();
    for (int i = 0; i < 1999; ++i) {
        Json extra = Json::object();
        if (i == 1500)
            extra["income"] = "2";
        service.addBill(serverBill(QStringLiteral("f%1").arg(i).toLatin1().constData(), extra));
    }
    const qint64 marked = insertMarked(std::nullopt, tidOf("t1"));
    const std::optional<qint64> timeBefore = BookManager::instance().bookOfSBid(QStringLiteral("SB1"))->syncTime;

    sync();

    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("sRid LIKE 'f%'")), 0);
    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("rid = ? AND unsync = 1"), {marked}), 1);
    EXPECT_EQ(BookManager::instance().bookOfSBid(QStringLiteral("SB1"))->syncTime, timeBefore);
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("账单同步失败")));
}

// A refusal shows the service's message and keeps the marks.
TEST_F(ShareBookSyncTest, ARefusalKeepsTheMarkedBills)
{
    startInStep();
    const qint64 marked = insertMarked(std::nullopt, tidOf("t1"));
    service.refuse(kSyncPath, QStringLiteral("fail"), QStringLiteral("服务维护中"));
    sync();
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("服务维护中")));
    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("rid = ? AND unsync = 1"), {marked}), 1);
    sync();
    EXPECT_EQ(count(QStringLiteral("bill_record"),
                    QStringLiteral("rid = ? AND sRid IS NOT NULL AND IFNULL(unsync, 0) = 0"), {marked}),
              1);
}

// Received bills: deletions with their links, kinds and categories that
// cannot be used, and the tag links following the received tags exactly.
TEST_F(ShareBookSyncTest, ReceivedBillsReplaceTheirRows)
{
    startInStep();
    service.addBill(serverBill("d1", Json::parse(R"({"tags":"tg1","member":"m1"})")));
    service.addBill(serverBill("k", Json::parse(R"({"tags":"tg1,tg2"})")));
    sync();
    const qint64 d1 = integers(QStringLiteral("SELECT rid FROM bill_record WHERE sRid = 'd1'")).value(0);
    const qint64 k = integers(QStringLiteral("SELECT rid FROM bill_record WHERE sRid = 'k'")).value(0);
    ASSERT_EQ(count(QStringLiteral("bill_tag_rel"), QStringLiteral("billId = ?"), {d1}), 1);
    ASSERT_EQ(count(QStringLiteral("bill_member_rel"), QStringLiteral("billId = ?"), {d1}), 1);

    service.addBill(serverBill("d1", Json::parse(R"({"is_del":true})")));
    service.addBill(serverBill("never-here", Json::parse(R"({"is_del":true})")));
    service.addBill(serverBill("k", Json::parse(R"({"tags":"tg2"})")));
    service.addBill(serverBill("four", Json::parse(R"({"income":4})")));
    service.addBill(serverBill("no-type", Json::parse(R"({"type":"unknown"})")));
    service.addBill(serverBill("elsewhere", Json::parse(R"({"book_id":"SB9"})")));
    const qint64 rows = count(QStringLiteral("bill_record"));
    sync();

    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("rid = ?"), {d1}), 0);
    EXPECT_EQ(count(QStringLiteral("bill_tag_rel"), QStringLiteral("billId = ?"), {d1}), 0);
    EXPECT_EQ(count(QStringLiteral("bill_member_rel"), QStringLiteral("billId = ?"), {d1}), 0);
    const qint64 tg2 = TagManager::instance().tagOfSTagId(QStringLiteral("tg2"))->tagId.value_or(0);
    EXPECT_EQ(integers(QStringLiteral("SELECT tagId FROM bill_tag_rel WHERE billId = ?"), {k}), (QList<qint64> {tg2}));
    EXPECT_EQ(count(QStringLiteral("bill_record")), rows - 1);
    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("sRid IN ('four', 'no-type', 'elsewhere')")), 0);
    const QString log = loggedText();
    EXPECT_TRUE(log.contains(QStringLiteral("ShareBook 跳过非法账单类型")));
    EXPECT_TRUE(log.contains(QStringLiteral("sRid=four, cRid=, sBid=SB1, income=4")));
}

// Categories the service no longer takes are marked invalid; an answer
// without bills and books writes nothing at all.
TEST_F(ShareBookSyncTest, InvalidTypesAreMarkedOnlyWithSomethingToApply)
{
    startInStep();
    service.setInvalidTypes({QStringLiteral("t2")});
    sync();
    EXPECT_EQ(count(QStringLiteral("bill_type"), QStringLiteral("sTid = 't2' AND del = 3")), 0);
    service.addBill(serverBill("x"));
    sync();
    EXPECT_EQ(count(QStringLiteral("bill_type"), QStringLiteral("sTid = 't2' AND del = 3")), 1);
    // Its marked bills are neither pushed nor cleaned up.
    const qint64 marked = insertMarked(std::nullopt, tidOf("t2"));
    service.addBill(serverBill("y"));
    sync();
    EXPECT_EQ(syncBodies().last()["bills"], Json::array());
    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("rid = ? AND unsync = 1"), {marked}), 1);
}

// Deleting through the service: only an "ok" deletes here.
TEST_F(ShareBookSyncTest, SharedBillsAreDeletedOnTheServiceFirst)
{
    startInStep();
    service.addBill(serverBill("a"));
    service.addBill(serverBill("b"));
    sync();
    const auto billOf = [](const char *sRid) {
        const qint64 rid = integers(QStringLiteral("SELECT rid FROM bill_record WHERE sRid = ?"), {QString::fromLatin1(sRid)}).value(0);
        return BillDao::fromRow(sql().rawQuery(QStringLiteral("SELECT * FROM bill_record WHERE rid = ?"), {rid}).first());
    };
    BillBean a = billOf("a");
    service.refuse(QStringLiteral("book/book/delete_bill_one/"), QStringLiteral("fail"), QStringLiteral("无权删除"));
    EXPECT_FALSE(awaitTask(ShareBookManager::instance().deleteBill(a)));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("无权删除")));
    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("sRid = 'a'")), 1);
    EXPECT_TRUE(awaitTask(ShareBookManager::instance().deleteBill(a)));
    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("sRid = 'a'")), 0);
    EXPECT_TRUE(service.bill(QStringLiteral("a"))->value("is_del", false));
    EXPECT_EQ(service.bodies(QStringLiteral("book/book/delete_bill_one/")).last()["bill_id"], "a");

    // Several: the known ones in one request; a local-only one goes too.
    const qint64 local = insertMarked(std::nullopt, tidOf("t1"));
    QList<BillBean> both {
        billOf("b"), BillDao::fromRow(sql().rawQuery(QStringLiteral("SELECT * FROM bill_record WHERE rid = ?"), {local}).first())};
    EXPECT_TRUE(awaitTask(ShareBookManager::instance().deleteBills(both)));
    const Json sent = service.bodies(QStringLiteral("book/book/delete_bill_many/")).last()["bills"];
    EXPECT_EQ(sent, Json::parse(R"([{"id":"b","book_id":"SB1"}])"));
    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("sBid = 'SB1'")), 0);
}

// ---- merging books ----

// A book deleted on the service goes here with everything of it; the tags
// stay, their links to its bills do not, and book 1 becomes current.
TEST_F(ShareBookSyncTest, ADeletedCurrentBookGoesWithItsRows)
{
    startInStep();
    service.addBill(serverBill("a", Json::parse(R"({"tags":"tg1","member":"m1","cash":"c1"})")));
    sync();
    const qint64 bid = bookBid();
    BookManager::instance().setCurrentBid(bid);
    sql().execute(QStringLiteral("INSERT INTO budget (type, bid, amount, sort) VALUES (1, ?, 100, 0)"), {bid});
    const qint64 rid = integers(QStringLiteral("SELECT rid FROM bill_record WHERE sRid = 'a'")).value(0);
    ASSERT_EQ(count(QStringLiteral("bill_tag_rel"), QStringLiteral("billId = ?"), {rid}), 1);

    service.deleteBook(QStringLiteral("SB1"));
    sync();

    EXPECT_FALSE(BookManager::instance().bookOfSBid(QStringLiteral("SB1")));
    EXPECT_EQ(BookManager::instance().currentBid(), 1);
    for (const char *table : {"bill_book", "member", "bill_type", "cash", "cash_group", "bill_record"})
        EXPECT_EQ(count(QString::fromLatin1(table), QStringLiteral("sBid = 'SB1'")), 0) << table;
    EXPECT_EQ(count(QStringLiteral("budget"), QStringLiteral("bid = ?"), {bid}), 0);
    EXPECT_EQ(count(QStringLiteral("bill_member_rel"), QStringLiteral("billId = ?"), {rid}), 0);
    EXPECT_EQ(count(QStringLiteral("bill_tag_rel"), QStringLiteral("billId = ?"), {rid}), 0);
    EXPECT_EQ(count(QStringLiteral("tag"), QStringLiteral("sBid = 'SB1'")), 2);
}

// Only the complete list (book time 0) removes the books it does not name.
TEST_F(ShareBookSyncTest, OnlyACompleteListRemovesMissingBooks)
{
    service.addBook(sharedBook());
    service.addBook(sharedBook("SB2"));
    sync();
    ASSERT_TRUE(BookManager::instance().bookOfSBid(QStringLiteral("SB2")));
    service.forgetBook(QStringLiteral("SB2"));
    service.changeBook(QStringLiteral("SB1"), Json {{"name", "新名"}});
    sync();
    EXPECT_EQ(BookManager::instance().bookOfSBid(QStringLiteral("SB1"))->name, QStringLiteral("新名"));
    EXPECT_TRUE(BookManager::instance().bookOfSBid(QStringLiteral("SB2")));
    EXPECT_GT(syncBodies().last()["last_sync_book"].get<qint64>(), 0);

    sync(true);
    EXPECT_EQ(syncBodies().last()["last_sync_book"], 0);
    EXPECT_FALSE(BookManager::instance().bookOfSBid(QStringLiteral("SB2")));
    EXPECT_TRUE(BookManager::instance().bookOfSBid(QStringLiteral("SB1")));
}

// Category ids given out in one uncommitted batch count on from book to
// book; a parent outside the list makes a top-level category.
TEST_F(ShareBookSyncTest, NewCategoriesOfSeveralBooksGetDistinctIds)
{
    const qint64 first = BillTypeManager::instance().getNextTid();
    QList<SBook> books;
    for (const char *id : {"N1", "N2"}) {
        Json book = sharedBook(id);
        book.erase("members");
        book.erase("cashes");
        book.erase("tags");
        Json types = Json::array();
        for (int i = 0; i < 5; ++i)
            types.push_back({{"s", QStringLiteral("%1-%2").arg(QLatin1String(id)).arg(i).toStdString()}, {"n", "c"}, {"i", 2}});
        types[4]["f"] = "not-listed";
        book["types"] = types;
        service.addBook(book);
        books.append(SBook::fromJson(service.bookRecord(QString::fromLatin1(id))));
    }
    ShareBookManager::instance().processSBooks(books, false);

    EXPECT_EQ(integers(QStringLiteral("SELECT tid FROM bill_type WHERE sBid = 'N1' ORDER BY tid")),
              (QList<qint64> {first, first + 1, first + 2, first + 3, first + 4}));
    EXPECT_EQ(integers(QStringLiteral("SELECT tid FROM bill_type WHERE sBid = 'N2' ORDER BY tid")),
              (QList<qint64> {first + 5, first + 6, first + 7, first + 8, first + 9}));
    if (first == 1001)
        EXPECT_EQ(integers(QStringLiteral("SELECT MAX(tid) FROM bill_type")), (QList<qint64> {1010}));
    EXPECT_EQ(texts(QStringLiteral("SELECT IFNULL(spTid, '-') || IFNULL(fatherTid, '-') FROM bill_type WHERE sTid = 'N1-4'")),
              (QStringList {QStringLiteral("--")}));
    EXPECT_EQ(BookManager::instance().bookOfSBid(QStringLiteral("N2"))->types,
              QStringLiteral("%1,%2,%3,%4,%5").arg(first + 5).arg(first + 6).arg(first + 7).arg(first + 8).arg(first + 9));
}

// What a book record that lists less takes away: categories (invalid ones
// only without bills), accounts and tags with their uses on bills; a record
// without accounts drops them all, one without members keeps them.
TEST_F(ShareBookSyncTest, ABookThatListsLessTakesItsRowsAway)
{
    startInStep();
    service.addBill(serverBill("a", Json::parse(R"({"tags":"tg1,tg2","cash":"c1"})")));
    sync();
    sql().execute(QStringLiteral("INSERT INTO bill_type (tid, name, income, del, sTid, sBid) VALUES (3001, '旧', 2, 3, 'old', 'SB1')"));
    sql().execute(QStringLiteral("INSERT INTO bill_type (tid, name, income, del, sTid, sBid) VALUES (3002, '弃', 2, 3, 'older', 'SB1')"));
    sql().execute(QStringLiteral("UPDATE bill_record SET tid = 3001 WHERE sRid = 'a'"));
    sql().execute(QStringLiteral("UPDATE member SET name = '本地名' WHERE sMid = 'm2'"));
    awaitTask(BillTypeManager::instance().init());
    awaitTask(MemberManager::instance().init());
    const qint64 rid = integers(QStringLiteral("SELECT rid FROM bill_record WHERE sRid = 'a'")).value(0);
    const qint64 tg2 = TagManager::instance().tagOfSTagId(QStringLiteral("tg2"))->tagId.value_or(0);

    Json record = service.bookRecord(QStringLiteral("SB1"));
    record.erase("name");
    record["cashes"] = zipString(QStringLiteral("[]")).toStdString();
    record["tags"] = zipString(QStringLiteral(R"([{"sTagId":"tg2","name":"出行"}])")).toStdString();
    record["members"] = R"([{"sMid":"m1","sName":"我","userId":7},{"sMid":"m2","sName":"新室友","userId":8}])";
    ShareBookManager::instance().processSBook(SBook::fromJson(record), nullptr);
    BookManager::instance().reload();

    EXPECT_EQ(BookManager::instance().bookOfSBid(QStringLiteral("SB1"))->name, QStringLiteral("?"));
    EXPECT_EQ(count(QStringLiteral("bill_type"), QStringLiteral("tid = 3001")), 1);
    EXPECT_EQ(count(QStringLiteral("bill_type"), QStringLiteral("tid = 3002")), 0);
    EXPECT_EQ(count(QStringLiteral("cash"), QStringLiteral("sBid = 'SB1'")), 0);
    EXPECT_EQ(texts(QStringLiteral("SELECT IFNULL(cid, 'none') FROM bill_record WHERE rid = ?"), {rid}),
              (QStringList {QStringLiteral("none")}));
    EXPECT_EQ(count(QStringLiteral("tag"), QStringLiteral("sTagId = 'tg1'")), 0);
    EXPECT_EQ(texts(QStringLiteral("SELECT tags FROM bill_record WHERE rid = ?"), {rid}), (QStringList {QString::number(tg2)}));
    EXPECT_EQ(integers(QStringLiteral("SELECT tagId FROM bill_tag_rel WHERE billId = ?"), {rid}), (QList<qint64> {tg2}));
    EXPECT_EQ(texts(QStringLiteral("SELECT name || '/' || sName FROM member WHERE sMid = 'm2'")),
              (QStringList {QStringLiteral("本地名/新室友")}));

    // Without "cashes" every account goes; without "members" none does.
    service.changeBook(QStringLiteral("SB1"), Json {{"cashes", Json::parse(R"([{"sCid":"c2","name":"卡","amount":0.0}])")}});
    ShareBookManager::instance().processSBook(SBook::fromJson(service.bookRecord(QStringLiteral("SB1"))), nullptr);
    EXPECT_EQ(count(QStringLiteral("cash"), QStringLiteral("sBid = 'SB1'")), 1);
    Json bare = service.bookRecord(QStringLiteral("SB1"));
    bare.erase("cashes");
    bare.erase("members");
    ShareBookManager::instance().processSBook(SBook::fromJson(bare), nullptr);
    EXPECT_EQ(count(QStringLiteral("cash"), QStringLiteral("sBid = 'SB1'")), 0);
    EXPECT_EQ(count(QStringLiteral("member"), QStringLiteral("sBid = 'SB1'")), 2);
}

// Two devices of one user on one service: a bill made on each is on both
// after their syncs. Each device is a database file of its own, swapped in
// as a restore would.
TEST_F(ShareBookSyncTest, BillsMadeOnTwoDevicesMeetOnBoth)
{
    const QTemporaryDir devices;
    const QString first = devices.filePath(QStringLiteral("first.db"));
    const QString second = devices.filePath(QStringLiteral("second.db"));
    const auto keepAs = [](const QString &path) { sql().execute(QStringLiteral("VACUUM INTO ?"), {path}); };
    const auto switchTo = [](const QString &path) {
        DB::instance().close();
        removeDatabaseFiles();
        ASSERT_TRUE(QFile::copy(path, DB::instance().dbPath()));
        DB::instance().ensureInitialized();
        initManagers();
    };

    startInStep();
    insertMarked(std::nullopt, tidOf("t1"), 2, 11.0);
    sync();
    keepAs(first);

    openFreshDatabase();
    initManagers();
    sync();
    ASSERT_TRUE(BookManager::instance().bookOfSBid(QStringLiteral("SB1")));
    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("sBid = 'SB1' AND amount = 11")), 1);
    insertMarked(std::nullopt, tidOf("t1"), 2, 22.0);
    sync();
    keepAs(second);

    switchTo(first);
    sync();
    EXPECT_EQ(integers(QStringLiteral("SELECT CAST(amount AS INTEGER) FROM bill_record WHERE sBid = 'SB1' ORDER BY amount")),
              (QList<qint64> {11, 22}));
    switchTo(second);
    sync();
    EXPECT_EQ(integers(QStringLiteral("SELECT CAST(amount AS INTEGER) FROM bill_record WHERE sBid = 'SB1' ORDER BY amount")),
              (QList<qint64> {11, 22}));
    EXPECT_EQ(service.bills().size(), 2);
}

// After sign-in the overlay covers only a first sync: no book has received
// a bill yet.
TEST_F(ShareBookSyncTest, TheSignInSyncShowsTheOverlayOnlyTheFirstTime)
{
    service.addBook(sharedBook());
    service.addBill(serverBill("a"));
    awaitTask(ShareBookManager::instance().syncAllOnLogin());
    EXPECT_EQ(toasts.loadings.size(), 1);
    EXPECT_FALSE(toasts.shown);
    ASSERT_NE(BookManager::instance().bookOfSBid(QStringLiteral("SB1"))->syncTime.value_or(0), 0);
    awaitTask(ShareBookManager::instance().syncAllOnLogin());
    EXPECT_EQ(toasts.loadings.size(), 1);

    // Signed out nothing is asked.
    signInForTest(0);
    const qsizetype before = syncBodies().size();
    awaitTask(ShareBookManager::instance().syncAllOnLogin());
    sync();
    EXPECT_EQ(syncBodies().size(), before);
}

// A book refresh holds the lock: a sync that starts meanwhile gives up at
// once instead of queueing behind it.
TEST_F(ShareBookSyncTest, ASyncGivesUpWhileTheBooksAreRefreshed)
{
    startInStep();
    server.holdAnswers(QStringLiteral("GET"), QStringLiteral("/book/book/"), [](const FakeRequest &) {
        return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"), Json::array())};
    });
    QCoro::Task<bool> refreshing = ShareBookManager::instance().syncBooks();
    while (server.heldCount() < 1)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const qsizetype before = syncBodies().size();
    sync();
    EXPECT_EQ(syncBodies().size(), before);
    EXPECT_FALSE(ShareBookManager::instance().syncCompleter());
    server.releaseHeld();
    EXPECT_TRUE(awaitTask(std::move(refreshing)));
    // A partial list removes nothing.
    EXPECT_TRUE(BookManager::instance().bookOfSBid(QStringLiteral("SB1")));
}

// A page that cannot be applied: a text raised for the user reaches the
// failure tip with that text; any other error shows the toast instead. Both
// are logged.
TEST_F(ShareBookSyncTest, AFailedPageTellsAUserTextInTheTipAndOtherErrorsInTheToast)
{
    QStringList tips;
    ShareBookManager &manager = ShareBookManager::instance();
    manager.setSyncFailureTip([&tips](const QString &message) { tips.append(message); });
    const auto restore = qScopeGuard([&manager] { manager.setSyncFailureTip({}); });
    const struct
    {
        std::function<void()> raise;
        QString tip;
        QString logged;
    } cases[] = {
        {[] { throw AppException(QStringLiteral("账本已被删除")); }, QStringLiteral("账本已被删除"),
         QStringLiteral("账本已被删除")},
        {[] { throw TypeError(QStringLiteral("'income' is not an integer")); }, {},
         QStringLiteral("'income' is not an integer")},
        {[] { throw SqlError(QStringLiteral("disk I/O error"), 10); }, {}, QStringLiteral("disk I/O error")},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.logged.toStdString());
        tips.clear();
        toasts.messages.clear();
        try {
            test.raise();
        } catch (const std::exception &error) {
            manager.reportPageFailure(error);
        }
        if (test.tip.isEmpty()) {
            EXPECT_TRUE(tips.isEmpty());
            EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("账单同步失败")});
        } else {
            EXPECT_EQ(tips, QStringList {test.tip});
            EXPECT_TRUE(toasts.messages.isEmpty());
        }
        const QString log = loggedText();
        EXPECT_TRUE(log.contains(QStringLiteral("ShareBook 同步账单"))) << log.right(300).toStdString();
        EXPECT_TRUE(log.contains(test.logged));
    }
}

// A book list that does not read changes nothing: the book keeps its name and
// members, and the user is asked to try again.
TEST_F(ShareBookSyncTest, ABookListThatDoesNotReadChangesNothing)
{
    startInStep();
    const qint64 members = count(QStringLiteral("member"));
    service.changeBook(QStringLiteral("SB1"), Json::parse(R"({"members":"not a list","name":"改名"})"));
    EXPECT_FALSE(awaitTask(ShareBookManager::instance().syncBooks(true)));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("同步共享账本失败，请重试"));
    ASSERT_TRUE(BookManager::instance().bookOfSBid(QStringLiteral("SB1")));
    EXPECT_EQ(BookManager::instance().bookOfSBid(QStringLiteral("SB1"))->name, QStringLiteral("合租"));
    EXPECT_EQ(count(QStringLiteral("member")), members);
    EXPECT_TRUE(loggedText().contains(QStringLiteral("ShareBook 同步账本")));
}

// A push whose answer breaks off on the way: the server stored the bill, the
// table never heard. The next run finds the server's copy by the client id
// stored with the bill before it left, and sends nothing twice.
TEST_F(ShareBookSyncTest, ABillWhoseAnswerWasLostIsStoredOnce)
{
    startInStep();
    const qint64 rid = insertMarked(std::nullopt, tidOf("t1"), 2, 43.0);
    service.loseSyncAnswers(1);
    sync();
    ASSERT_EQ(service.bills().size(), 1);
    const QStringList clientId = texts(QStringLiteral("SELECT cRid FROM bill_record WHERE rid = ?"), {rid});
    ASSERT_EQ(clientId.size(), 1);
    EXPECT_EQ(clientId.first().size(), 10);
    EXPECT_EQ(service.bills().first()["sid"], clientId.first().toStdString());
    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("rid = ? AND unsync = 1 AND sRid IS NULL"), {rid}),
              1);

    const qsizetype before = syncBodies().size();
    sync();

    ASSERT_GT(syncBodies().size(), before);
    for (qsizetype i = before; i < syncBodies().size(); ++i)
        EXPECT_TRUE(syncBodies().at(i)["bills"].empty()) << i;
    ASSERT_EQ(service.bills().size(), 1);
    const QString sRid = QString::fromStdString(service.bills().first()["id"].get<std::string>());
    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("sBid = 'SB1'")), 1);
    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("rid = ? AND sRid = ? AND IFNULL(unsync, 0) = 0"),
                    {rid, sRid}),
              1);
}

// A push that never reached the server (refused, or killed before it left)
// leaves a bill with its client id: the next run pulls everything first and
// only then sends it, once.
TEST_F(ShareBookSyncTest, ABillThatNeverArrivedIsSentAfterThePull)
{
    startInStep();
    const qint64 rid = insertMarked(std::nullopt, tidOf("t1"), 2, 21.0);
    service.refuse(kSyncPath, QStringLiteral("fail"), QString());
    sync();
    ASSERT_TRUE(service.bills().isEmpty());
    service.addBill(serverBill("theirs"));

    const qsizetype before = syncBodies().size();
    sync();

    ASSERT_EQ(syncBodies().size(), before + 2);
    EXPECT_TRUE(syncBodies().at(before)["bills"].empty());
    ASSERT_EQ(syncBodies().at(before + 1)["bills"].size(), 1u);
    EXPECT_EQ(service.bills().size(), 2);
    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("sBid = 'SB1'")), 2);
    EXPECT_EQ(count(QStringLiteral("bill_record"),
                    QStringLiteral("rid = ? AND sRid LIKE 'pushed-%' AND IFNULL(unsync, 0) = 0"), {rid}),
              1);
}

// The server's copy of a bill whose answer was lost was deleted meanwhile by
// another member: the local copy goes too, and is not sent again.
TEST_F(ShareBookSyncTest, ALostPushDeletedOnTheServerGoesHereToo)
{
    startInStep();
    const qint64 rid = insertMarked(std::nullopt, tidOf("t1"));
    service.loseSyncAnswers(1);
    sync();
    ASSERT_EQ(service.bills().size(), 1);
    Json deleted = service.bills().first();
    deleted["is_del"] = true;
    service.addBill(deleted);

    sync();

    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("rid = ?"), {rid}), 0);
    EXPECT_EQ(service.bills().size(), 1);
}

// A page is applied whole: when its member links cannot be written, none of
// its bills, links or times are; the next run applies all of it.
TEST_F(ShareBookSyncTest, APageCommitsItsBillsWithTheirMemberLinks)
{
    startInStep();
    const Json split = Json {{"calcType", 1},
                             {"total", 12.5},
                             {"members",
                              Json::array({Json {{"sMid", "m1"}, {"amount", 6.25}, {"portion", 1.0}},
                                           Json {{"sMid", "m2"}, {"amount", 6.25}, {"portion", 1.0}}})}};
    for (int i = 0; i < 3; ++i)
        service.addBill(
            serverBill(QStringLiteral("split-%1").arg(i).toLatin1().constData(), {{"member", split.dump()}}));
    const std::optional<qint64> timeBefore = BookManager::instance().bookOfSBid(QStringLiteral("SB1"))->syncTime;
    sql().execute(QStringLiteral("CREATE TRIGGER refuse_links BEFORE INSERT ON bill_member_rel "
                                 "BEGIN SELECT RAISE(ABORT, 'no links'); END"));
    sync();
    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("sRid LIKE 'split-%'")), 0);
    EXPECT_EQ(BookManager::instance().bookOfSBid(QStringLiteral("SB1"))->syncTime, timeBefore);

    sql().execute(QStringLiteral("DROP TRIGGER refuse_links"));
    sync();
    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("sRid LIKE 'split-%'")), 3);
    EXPECT_EQ(count(QStringLiteral("bill_member_rel"),
                    QStringLiteral("billId IN (SELECT rid FROM bill_record WHERE sRid LIKE 'split-%')")),
              6);
}

// What a page's values become, bill by bill: an amount that is no storable
// number is kept as unreadable (never 0.00), a date outside the stored times
// or of another kind refuses that bill only, and the page goes on.
TEST_F(ShareBookSyncTest, ReceivedValuesAreCheckedBillByBill)
{
    startInStep();
    enum class Outcome { stored, unreadable, refused };
    struct Case
    {
        const char *id;
        Json changes;
        Outcome outcome;
        double amount = 0.0;
    };
    const QList<Case> cases {
        {"plain", {{"amount", "12.30"}}, Outcome::stored, 12.3},
        {"number", {{"amount", 8}}, Outcome::stored, 8.0},
        {"lowest", {{"amount", -1e15}}, Outcome::stored, -1e15},
        {"nan", {{"amount", "NaN"}}, Outcome::unreadable},
        {"overflow", {{"amount", "1e999"}}, Outcome::unreadable},
        {"comma", {{"amount", "12,5"}}, Outcome::unreadable},
        {"grouped", {{"amount", "1,234"}}, Outcome::unreadable},
        {"huge", {{"amount", 1e300}}, Outcome::unreadable},
        {"beyond", {{"amount", "1000000000000001"}}, Outcome::unreadable},
        {"bigDiscount", {{"amount", 10}, {"discount", 1e300}}, Outcome::unreadable},
        {"withDiscount", {{"amount", 1e15}, {"discount", 1e15}}, Outcome::stored, 1e15},
        {"boolean", {{"amount", true}}, Outcome::unreadable},
        {"lastSecond", {{"date", 4133980799LL}}, Outcome::stored, 12.5},
        {"year2101", {{"date", 4133980800LL}}, Outcome::refused},
        {"year10000", {{"date", 253402300800LL}}, Outcome::refused},
        {"before1970", {{"date", -1}}, Outcome::refused},
        {"hugeSeconds", {{"date", 9223372036854775807LL}}, Outcome::refused},
        {"textDate", {{"date", "soon"}}, Outcome::refused},
        {"realDate", {{"date", 1700000000.5}}, Outcome::refused},
        {"kindNine", {{"income", 9}}, Outcome::refused},
        {"kindFour", {{"income", 4}}, Outcome::refused},
    };
    for (const Case &row : cases)
        service.addBill(serverBill(row.id, row.changes));

    sync();

    for (const Case &row : cases) {
        const QList<SqlRow> stored
            = sql().rawQuery(QStringLiteral("SELECT typeof(amount) AS kind, amount FROM bill_record WHERE sRid = ?"),
                             {QString::fromLatin1(row.id)});
        switch (row.outcome) {
        case Outcome::refused:
            EXPECT_TRUE(stored.isEmpty()) << row.id;
            break;
        case Outcome::stored:
            ASSERT_EQ(stored.size(), 1) << row.id;
            EXPECT_EQ(stored.first().text(QStringLiteral("kind")), QStringLiteral("real")) << row.id;
            EXPECT_DOUBLE_EQ(stored.first().optReal(QStringLiteral("amount")).value_or(-1), row.amount) << row.id;
            break;
        case Outcome::unreadable: {
            ASSERT_EQ(stored.size(), 1) << row.id;
            EXPECT_EQ(stored.first().text(QStringLiteral("kind")), QStringLiteral("blob")) << row.id;
            const std::optional<BillBean> bill = dbInstance().dao<BillDao>().findBillWithRid(
                integers(QStringLiteral("SELECT rid FROM bill_record WHERE sRid = ?"), {QString::fromLatin1(row.id)})
                    .value(0));
            ASSERT_TRUE(bill) << row.id;
            EXPECT_FALSE(bill->amountCountable) << row.id;
            break;
        }
        }
    }
    // What came is kept as it came, never as a number.
    EXPECT_EQ(
        texts(QStringLiteral("SELECT CAST(amount AS TEXT) FROM bill_record WHERE sRid IN ('nan', 'overflow', 'comma') "
                             "ORDER BY sRid")),
        (QStringList {QStringLiteral("12,5"), QStringLiteral("NaN"), QStringLiteral("1e999")}));
    // The refused bills do not hold the page back: its time moved past them.
    const qint64 latest = service.now();
    EXPECT_EQ(BookManager::instance().bookOfSBid(QStringLiteral("SB1"))->syncTime, latest);
}

// A bill that left its shared book keeps its client id: a server bill (or its
// deletion) carrying that id is never taken for it.
TEST_F(ShareBookSyncTest, AClientIdNamesABillOnlyWithinItsBook)
{
    startInStep();
    const qint64 personal = sql().rawInsert(
        QStringLiteral(
            "INSERT INTO bill_record (bid, tid, income, billTime, amount, cRid) VALUES (1, 1, 2, ?, 5, 'moved-out')"),
        {qint64(1700000500000)});
    service.addBill(serverBill("gone", {{"sid", "moved-out"}, {"is_del", true}}));
    service.addBill(serverBill("copy", {{"sid", "moved-out"}}));

    sync();

    EXPECT_EQ(
        count(QStringLiteral("bill_record"), QStringLiteral("rid = ? AND sBid IS NULL AND amount = 5"), {personal}), 1);
    EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("sRid = 'copy' AND rid != ?"), {personal}), 1);
}
