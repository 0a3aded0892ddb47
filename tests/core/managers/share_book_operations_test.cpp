/*
 * Runs the operations of ShareBookManager (members, accounts, groups, tags, categories, layout,
 * creation, leaving, dissolving) against a fake book service and checks three sides of each: the
 * request sent, the rows and beans left here, and the messages shown. The fixture puts one shared
 * book on the fake service and pulls it in with a sync, so a test starts with both sides in step.
 * Operations are coroutines run to their end by awaitTask, while ScriptedDialogs answers their
 * questions from queues the test fills beforehand. Tests that write rows with raw SQL reload the
 * manager concerned before relying on them. A denial or a departure takes the book away here, so a
 * test that goes on must first put it back on the service and sync again.
 */
#include "common/action_sheet_dialog.h"
#include "common/confirm_dialog.h"
#include "common/file_util.h"
#include "common/gzip_text.h"
#include "common/keyed_timers.h"
#include "common/toast.h"
#include "core/beans/home/registry/param_keys.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/http_controller.h"
#include "core/http/image_apis.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/share_book_manager.h"
#include "core/managers/tag_manager.h"
#include "support/await_task.h"
#include "support/fake_server.h"
#include "support/fake_share_book_service.h"
#include "support/share_book_service_test.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QBuffer>
#include <QImage>
#include <QScopeGuard>

#include <deque>

namespace {

using Json = nlohmann::ordered_json;

// The same id is written out as "SB1" in operationsBook(), in the request paths and in the SQL
// texts below, so it cannot be changed here alone.
const QString kOpsBook = QStringLiteral("SB1");

// Each call parses a fresh copy, which lets a test put the book back on the service after an
// operation has changed or removed it. The details matter to the tests: m1 has user 7, the id that
// leaving the book sends; m2 has a user that can be unbound; m3 has none and serves as the member
// to remove; the layout holds one web background.
Json operationsBook()
{
    return Json::parse(R"({"id":"SB1","name":"合租","start_day":1,"owner_user":7,
        "members":[{"sMid":"m1","sName":"我","userId":7},{"sMid":"m2","sName":"室友","userId":8},
                   {"sMid":"m3","sName":"访客"}],
        "cash_groups":[{"sCgid":"g1","name":"组"}],
        "cashes":[{"sCid":"c1","name":"现金","amount":0.0,"sCgid":"g1"}],
        "tags":[{"sTagId":"tg1","name":"聚餐"}],
        "types":[{"s":"t1","n":"餐饮","p":"canyin","i":2}],
        "layout":[{"type":"CardType.background","shape":"CardShape.rectangle",
                   "params":{"param_background_key":"https://img.example/old.webp"}}]})");
}

// Answers the questions and choice sheets from queues (none once empty),
// and keeps their texts.
class ScriptedDialogs
{
public:
    // Both presenters are installed globally and capture `this`, so the object has to stay at its
    // address until the destructor takes them out again.
    ScriptedDialogs()
    {
        setConfirmDialogPresenter([this](const QString &title, const QString &message, const QString &okText,
                                         const QString &) -> QCoro::Task<std::optional<bool>> {
            // Kept as title|message|button, so a test can check the start, the end or the whole of
            // a question. The fourth text is not recorded.
            asked.append(title + QLatin1Char('|') + message + QLatin1Char('|') + okText);
            // Stays without a value when the queue is empty, the same answer as a queued
            // std::nullopt. An unexpected question therefore shows up as an operation that did not
            // go through, not as a test that hangs.
            std::optional<bool> answer;
            if (!confirms.empty()) {
                answer = confirms.front();
                confirms.pop_front();
            }
            co_return answer;
        });
        setActionSheetPresenter(
            [this](const QString &title, const QList<ActionSheetItem> &items) -> QCoro::Task<std::optional<int>> {
                QStringList texts;
                // A destructive item is recorded with a trailing "!", so the expected text of a
                // sheet covers the marking as well as the wording.
                for (const ActionSheetItem &item : items)
                    texts.append(item.text + (item.isDestructive ? QStringLiteral("!") : QString()));
                sheets.append(title + QLatin1Char('|') + texts.join(QLatin1Char('|')));
                std::optional<int> choice;
                if (!choices.empty()) {
                    choice = choices.front();
                    choices.pop_front();
                }
                co_return choice;
            });
    }
    // Empty presenters replace the two lambdas, which would otherwise keep a pointer to a
    // destroyed object.
    ~ScriptedDialogs()
    {
        setConfirmDialogPresenter({});
        setActionSheetPresenter({});
    }
    std::deque<std::optional<bool>> confirms;
    std::deque<std::optional<int>> choices;
    QStringList asked;
    QStringList sheets;
};

// The dialogs are a member, so the presenters are in place before SetUp() runs and go only after
// TearDown().
class ShareBookOperationsTest : public ShareBookServiceTest
{
protected:
    void SetUp() override
    {
        ShareBookServiceTest::SetUp();
        // Counts the requests to go back to book management. The callback captures the fixture,
        // which is why TearDown() replaces it with an empty one.
        ShareBookManager::instance().setBookManagerReturn([this] { ++returns; });
        // The book must be on the service before the sync, as the sync is what creates it here. If
        // it does not arrive, the fatal assertion below keeps the test body from running.
        service.addBook(operationsBook());
        awaitTask(ShareBookManager::instance().syncAll());
        ASSERT_TRUE(book());
    }
    void TearDown() override
    {
        ShareBookManager::instance().setBookManagerReturn({});
        ShareBookServiceTest::TearDown();
    }

    // Looked up anew on each call, so it shows the state after the last merge and is empty once
    // the book is gone. Writing *book() needs the book to be present.
    static std::optional<BillBookBean> book() { return BookManager::instance().bookOfSBid(kOpsBook); }
    // An unknown id gives a default bean instead of an empty optional, so fields can be read
    // directly; where presence itself matters the tests ask MemberManager.
    static MemberBean member(const char *sMid)
    {
        return MemberManager::instance().memberWithSMid(QString::fromLatin1(sMid)).value_or(MemberBean {});
    }
    // The bodies of all requests to one action of SB1 in this test, so the index counts requests
    // since the test began: value(1) is the second one.
    QList<Json> bodies(const QString &action) const
    {
        return service.bodies(QStringLiteral("book/book/SB1/") + action + QLatin1Char('/'));
    }
    // SetUp() has already synced once, so tests compare two readings instead of expecting an
    // absolute number.
    qsizetype syncs() const { return service.bodies(QStringLiteral("book/book/sync_all/")).size(); }

    // A bill of SB1 known to the service as `sRid` (none: never synced),
    // split between m1 and m3.
    qint64 splitBill(std::optional<QString> sRid)
    {
        // The split text and the relation rows use the local member ids, not m1 and m3, so the
        // book has to be merged before this is called.
        const qint64 m1 = member("m1").mid.value_or(0);
        const qint64 m3 = member("m3").mid.value_or(0);
        const QString split = QStringLiteral(R"({"calcType":1,"total":10,"members":[{"mid":%1,"amount":5,"portion":1},)"
                                             R"({"mid":%2,"amount":5,"portion":1}]})")
                                  .arg(m1)
                                  .arg(m3);
        // Written straight to the table, past the managers. Category t1 must be loaded, because
        // the result of typeOfSTid() is dereferenced without a check.
        const qint64 rid = sql().rawInsert(
            QStringLiteral("INSERT INTO bill_record (bid, tid, income, billTime, amount, sBid, sRid, members) "
                           "VALUES (?, ?, 2, 1700000500000, 10, 'SB1', ?, ?)"),
            {book()->bid.value_or(0), BillTypeManager::instance().typeOfSTid(QStringLiteral("t1"))->tid.value_or(0),
             sRid, split});
        // The relation rows repeat the split of the `members` text, 5 for each of the two members
        // out of 10, so that both records of the bill agree.
        for (const qint64 mid : {m1, m3})
            sql().execute(QStringLiteral("INSERT INTO bill_member_rel (billId, memberId, amount) VALUES (?, ?, 5)"),
                          {rid, mid});
        return rid;
    }

    ScriptedDialogs dialogs;
    int returns = 0;
};

} // namespace

// Members added, changed and unbound on the service; each answer is merged
// here, the overlay down afterwards.
TEST_F(ShareBookOperationsTest, MembersChangedOnTheServiceAreMergedHere)
{
    MemberBean added;
    added.name = QStringLiteral("新人");
    EXPECT_TRUE(awaitTask(ShareBookManager::instance().addMembers(*book(), {added})));
    // `members` is JSON text inside the JSON body and has to be parsed a second time.
    const Json sent = Json::parse(bodies(QStringLiteral("add_members")).value(0).value("members", std::string("[]")));
    ASSERT_EQ(sent.size(), 1U);
    const QString sMid = QString::fromStdString(sent[0]["sMid"].get<std::string>());
    // The bean passed in had only a name, so the ten-character id was made on this side, and
    // `sName` was filled from `name`.
    EXPECT_EQ(sMid.size(), 10);
    EXPECT_EQ(sent[0]["sName"], "新人");
    // Finding the member under the id that was sent shows that the answer was merged under that
    // same id.
    EXPECT_EQ(MemberManager::instance().memberWithSMid(sMid).value_or(MemberBean {}).sName, QStringLiteral("新人"));

    // An empty list is refused with a message instead of being sent as a request without members.
    EXPECT_FALSE(awaitTask(ShareBookManager::instance().addMembers(*book(), {})));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("添加失败，参数错误")));

    MemberBean changed = member("m2");
    changed.sName = QStringLiteral("老室友");
    EXPECT_TRUE(awaitTask(ShareBookManager::instance().modifyMember(changed, kOpsBook)));
    EXPECT_EQ(member("m2").sName, QStringLiteral("老室友"));

    // Unbinding asks first; a refusal of the question sends nothing.
    dialogs.confirms = {false, true};
    // Takes the queued false. The same call two lines below takes the true and goes through, so
    // the two differ in the answer alone.
    EXPECT_FALSE(awaitTask(ShareBookManager::instance().unlinkMember(member("m2"), kOpsBook)));
    EXPECT_TRUE(bodies(QStringLiteral("unlink_member")).isEmpty());
    EXPECT_TRUE(awaitTask(ShareBookManager::instance().unlinkMember(member("m2"), kOpsBook)));
    // The service is told the user id of m2 (8), not its member id. After the merge the member is
    // still there but has no user.
    EXPECT_EQ(bodies(QStringLiteral("unlink_member")).value(0).value("user_id", 0), 8);
    EXPECT_EQ(member("m2").userId.value_or(0), 0);
    EXPECT_TRUE(dialogs.asked.value(0).startsWith(QStringLiteral("解绑成员|")));
    EXPECT_TRUE(dialogs.asked.value(0).endsWith(QStringLiteral("|解绑")));

    // A member without a user cannot be unbound.
    EXPECT_FALSE(awaitTask(ShareBookManager::instance().unlinkMember(member("m3"), kOpsBook)));
    // m3 was read without a userId, so there is nobody to unbind and the call ends with an
    // argument message.
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("成员参数错误")));
    EXPECT_FALSE(toasts.shown);
}

// Removing a member: what is asked, what the service is sent, and what
// stays of the member's bills, case by case.
TEST_F(ShareBookOperationsTest, RemovingAMemberAsksAndSendsWhatWasChosen)
{
    struct Case
    {
        // Shown by SCOPED_TRACE, so a failure in the loop names its case.
        const char *name;
        // With bills, one the service knows (r1) and one never synced are split between m1 and m3
        // before the removal.
        bool withBills;
        std::deque<std::optional<bool>> confirms;
        std::deque<std::optional<int>> choices;
        // The ids expected in `bill_ids`. Only a bill with a server id can be named there, so
        // deleting the bills sends r1 and not the unsynced one.
        QStringList sentBills;
        bool removed;
        // True when the member goes but the bills stay, and so have to be split anew without the
        // member and synced.
        bool keptBillMarked;
        // The number of sync_all requests during the removal alone. One is made even when the
        // first question is declined; a removal that touched bills makes a second.
        qsizetype syncRuns;
    };
    // The first confirmation is the removal itself. With bills a sheet follows, where 1 keeps them
    // and 2 deletes them. Keeping asks a second question, deleting does not: "keep the bills" uses
    // up {true, true} and {1}, "delete the bills" only {true} and {2}.
    const QList<Case> cases {
        {"unused", false, {true}, {}, {}, true, false, 1},
        {"keep the bills", true, {true, true}, {1}, {}, true, true, 2},
        {"delete the bills", true, {true}, {2}, {QStringLiteral("r1")}, true, false, 2},
        {"second question declined", true, {true, false}, {1}, {}, false, false, 1},
        {"sheet dismissed", true, {true}, {std::nullopt}, {}, false, false, 1},
        {"first question declined", true, {false}, {}, {}, false, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have removed m3 on both sides. Restoring the book on the service and
        // reading it again brings the member back.
        service.changeBook(kOpsBook, operationsBook());
        awaitTask(ShareBookManager::instance().queryBook(kOpsBook));
        // Bills of the case before would otherwise count as bills of the member and bring up the
        // sheet in a case that expects none.
        sql().execute(QStringLiteral("DELETE FROM bill_record"));
        sql().execute(QStringLiteral("DELETE FROM bill_member_rel"));
        qint64 unsynced = 0;
        if (c.withBills) {
            // The service has to know r1 for the later requests to refer to it. The sync brings it
            // here, then its row is replaced by one with the same server id that is split with m3.
            service.addBill(Json {{"id", "r1"}, {"book_id", "SB1"}, {"income", 2}, {"amount", "10"}, {"type", "t1"}});
            awaitTask(ShareBookManager::instance().syncAll());
            sql().execute(QStringLiteral("DELETE FROM bill_record"));
            sql().execute(QStringLiteral("DELETE FROM bill_member_rel"));
            splitBill(QStringLiteral("r1"));
            // A bill without a server id, as if written here and not yet sent. Its row id is kept
            // to follow what happens to this one bill.
            unsynced = splitBill(std::nullopt);
        }
        // Read only now, since preparing the case has made sync requests of its own.
        const qsizetype syncsBefore = syncs();
        const qsizetype removalsBefore = bodies(QStringLiteral("remove_member")).size();
        dialogs.confirms = c.confirms;
        dialogs.choices = c.choices;
        // Emptied so that index 0 below is the first question or sheet of this case.
        dialogs.asked.clear();
        dialogs.sheets.clear();
        awaitTask(ShareBookManager::instance().removeMember(*book(), member("m3")));

        const QList<Json> removals = bodies(QStringLiteral("remove_member"));
        // Declining at any step must leave the service without a request; a confirmed removal
        // sends exactly one.
        EXPECT_EQ(removals.size() - removalsBefore, c.removed ? 1 : 0);
        EXPECT_EQ(MemberManager::instance().memberWithSMid(QStringLiteral("m3")).has_value(), !c.removed);
        if (c.removed) {
            QStringList sent;
            for (const Json &id : removals.last().value("bill_ids", Json::array()))
                sent.append(QString::fromStdString(id.get<std::string>()));
            EXPECT_EQ(sent, c.sentBills);
            EXPECT_EQ(removals.last().value("s_mid", std::string()), "m3");
        }
        // The sheet needs both bills and a yes to the first question, so "first question declined"
        // expects none although it has bills.
        EXPECT_EQ(dialogs.sheets.size(), c.withBills && c.confirms.front() == true ? 1 : 0);
        // The title names the member and the book, and the trailing "!" marks the deletion of the
        // bills as destructive.
        if (!dialogs.sheets.isEmpty())
            EXPECT_EQ(dialogs.sheets.first(), QStringLiteral("如何处理成员（访客）在账本（合租）中的相关账单？|删除该成员信息|删除关联账单!"));
        EXPECT_EQ(dialogs.asked.value(0), QStringLiteral("移除成员|确定要移除成员（访客）吗？|确定"));
        // m1 is now found in two relation rows, one for r1 and one for the bill that had never
        // been synced.
        if (c.keptBillMarked) {
            // The following sync sent the re-split bill and the service kept it.
            EXPECT_EQ(count(QStringLiteral("bill_member_rel"), QStringLiteral("memberId = ?"), {member("m1").mid.value_or(0)}), 2);
            // It came back by its client id into its own row, now in step.
            EXPECT_EQ(count(QStringLiteral("bill_record"),
                            QStringLiteral("rid = ? AND sRid IS NOT NULL AND IFNULL(unsync, 0) = 0"), {unsynced}),
                      1);
        }
        if (c.withBills && c.removed && !c.keptBillMarked) {
            // The never-synced bill stays, without the member.
            EXPECT_EQ(count(QStringLiteral("bill_record"), QStringLiteral("rid = ?"), {unsynced}), 1);
            // Nor may the bill keep a relation row under member id 0 in place of the one removed.
            EXPECT_EQ(count(QStringLiteral("bill_member_rel"), QStringLiteral("billId = ? AND memberId = ?"),
                            {unsynced, qint64(0)}),
                      0);
        }
        EXPECT_EQ(syncs() - syncsBefore, c.syncRuns);
        // Among the cases this holds for "second question declined" alone, the one case with two
        // answers of which the last is a no.
        if (!c.removed && c.confirms.size() > 1 && c.confirms.back() == false)
            EXPECT_TRUE(toasts.messages.contains(QStringLiteral("操作已取消")));
        EXPECT_FALSE(toasts.shown);
    }

    // Oneself, and a member the server does not know, are refused here.
    toasts.messages.clear();
    awaitTask(ShareBookManager::instance().removeMember(*book(), member("m1")));
    MemberBean local;
    // A local id alone is not enough: without an sMid there is nothing to name the member by on
    // the service.
    local.mid = 99;
    awaitTask(ShareBookManager::instance().removeMember(*book(), local));
    // The messages were cleared before, so comparing the whole list also proves that neither call
    // showed anything else.
    EXPECT_EQ(toasts.messages, (QStringList {QStringLiteral("不能移除自己"), QStringLiteral("数据错误")}));
}

// "denied" for every operation takes the book away here and returns to book
// management; another refusal shows the message and changes nothing.
TEST_F(ShareBookOperationsTest, ADeniedBookGoesForEveryOperation)
{
    using Operation = std::function<void()>;
    ShareBookManager &manager = ShareBookManager::instance();
    // Each entry pairs the end of the request path with the call that uses it. Four setters share
    // update_params, leaving the book goes through unlink_member, and the empty text stands for
    // the path of the book itself, used when a stored book is updated.
    const QList<std::pair<QString, Operation>> operations {
        {QStringLiteral("update_types/"), [&] { awaitTask(manager.updateTypes(kOpsBook, {})); }},
        {QStringLiteral("update_layout/"), [&] { awaitTask(manager.updateLayout(kOpsBook, std::nullopt)); }},
        {QStringLiteral("update_params/"), [&] { awaitTask(manager.setTags(kOpsBook, {})); }},
        {QStringLiteral("update_params/"), [&] { awaitTask(manager.setCashGroups(kOpsBook, {})); }},
        {QStringLiteral("update_params/"), [&] { awaitTask(manager.setCashs(kOpsBook, {})); }},
        {QStringLiteral("update_params/"), [&] { awaitTask(manager.setCashsAndGroups(kOpsBook, {}, {})); }},
        {QStringLiteral("add_members/"), [&] {
             MemberBean added;
             added.name = QStringLiteral("新");
             awaitTask(manager.addMembers(*book(), {added}));
         }},
        {QStringLiteral("modify_member/"), [&] { awaitTask(manager.modifyMember(member("m2"), kOpsBook)); }},
        {QStringLiteral("unlink_member/"), [&] {
             // Filled inside the operation because it runs twice, once per refusal, and each run
             // takes one answer from the queue.
             dialogs.confirms = {true};
             awaitTask(manager.unlinkMember(member("m2"), kOpsBook));
         }},
        {QStringLiteral("unlink_member/"), [&] { awaitTask(manager.exitBook(*book())); }},
        {QStringLiteral("remove_member/"), [&] {
             // One yes is enough here: no bills are made in this test, so no sheet and no second
             // question follow.
             dialogs.confirms = {true};
             awaitTask(manager.removeMember(*book(), member("m3")));
         }},
        {QString(), [&] { awaitTask(manager.createOrUpdate(*book())); }},
    };
    for (const auto &[action, run] : operations) {
        SCOPED_TRACE(action.toStdString());
        // The denial at the end of the previous round took the book away. The first round still
        // has the one from SetUp().
        if (!book()) {
            service.changeBook(kOpsBook, operationsBook());
            awaitTask(manager.syncAll(true));
        }
        ASSERT_TRUE(book());
        const QString path = action.isEmpty() ? QStringLiteral("book/book/SB1/") : QStringLiteral("book/book/SB1/") + action;
        service.refuse(path, QStringLiteral("fail"), QStringLiteral("稍后再试"));
        // Read once before both runs, so the later `before + 1` also proves that the "fail"
        // refusal did not return to book management.
        const int before = returns;
        run();
        EXPECT_TRUE(book());
        // value() gives an empty text for an index out of range, so a missing message fails the
        // comparison instead of reading outside the list.
        EXPECT_EQ(toasts.messages.value(toasts.messages.size() - 1), QStringLiteral("稍后再试"));
        service.refuse(path, QStringLiteral("denied"), QStringLiteral("你已不在该账本"));
        run();
        EXPECT_FALSE(book());
        // The members go together with the book; rows left behind would belong to a book that no
        // longer exists here.
        EXPECT_EQ(count(QStringLiteral("member"), QStringLiteral("sBid = 'SB1'")), 0);
        EXPECT_EQ(toasts.messages.value(toasts.messages.size() - 1), QStringLiteral("你已不在该账本"));
        EXPECT_EQ(returns, before + 1);
        EXPECT_FALSE(toasts.shown);
    }
}

// The layout: the reset sends "" and asks to delete the old background that
// no other book uses; a background that is no picture of the store or the
// web is dropped from its card; without `tip` nothing is shown.
TEST_F(ShareBookOperationsTest, TheLayoutGoesWithItsBackgrounds)
{
    ShareBookManager &manager = ShareBookManager::instance();
    EXPECT_TRUE(awaitTask(manager.updateLayout(kOpsBook, std::nullopt)));
    Json body = bodies(QStringLiteral("update_layout")).value(0);
    // The "-" default tells a missing key apart from the empty text that the reset has to send.
    EXPECT_EQ(body.value("layout", std::string("-")), "");
    // The old address comes from the layout that SetUp() merged, so it is worked out from the
    // stored book, not passed in by the caller.
    EXPECT_EQ(body.value("del_images", Json()), Json::parse(R"(["https://img.example/old.webp"])"));
    EXPECT_FALSE(book()->extend1.has_value());
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("布局设置成功")));

    HomeCardBean asset;
    // An asset name is neither a web address nor a stored picture, so it is dropped just like the
    // file: path of the third card. The https address is the one that stays.
    asset.params = HomeCardBean::Params {{ParamKeys::background, QStringLiteral("bg_asset_3")}};
    HomeCardBean web;
    web.shape = CardShape::square;
    web.params = HomeCardBean::Params {{ParamKeys::background, QStringLiteral("https://img.example/new.webp")}};
    HomeCardBean file;
    file.params = HomeCardBean::Params {{ParamKeys::background, QStringLiteral("file:/etc/passwd")}};
    toasts.messages.clear();
    // The last argument is `tip`; with false the success message is left out as well, as the next
    // check shows.
    EXPECT_TRUE(awaitTask(manager.updateLayout(kOpsBook, QList<HomeCardBean> {asset, web, file}, false)));
    EXPECT_TRUE(toasts.messages.isEmpty());
    body = bodies(QStringLiteral("update_layout")).value(1);
    // The layout travels as compressed text and has to be unpacked before it can be parsed.
    const Json layout = Json::parse(unzipString(QString::fromStdString(body.value("layout", std::string()))).toStdString());
    ASSERT_EQ(layout.size(), 3U);
    EXPECT_FALSE(layout[0].value("params", Json::object()).contains("param_background_key"));
    EXPECT_EQ(layout[1]["params"]["param_background_key"], "https://img.example/new.webp");
    EXPECT_FALSE(layout[2].value("params", Json::object()).contains("param_background_key"));
    // Nothing to delete, since the reset above had already left the book without a background.
    EXPECT_EQ(body.value("del_images", Json()), Json::array());
    // A dropped background costs the card only that parameter: all three cards are still there
    // after the merge.
    EXPECT_EQ(book()->cards().value_or(QList<HomeCardBean>()).size(), 3);

    // A picture of the store goes through the uploader, sized by its card's
    // shape; an address another book still shows is not deleted; an upload
    // that gives nothing sends nothing.
    sql().execute(QStringLiteral("UPDATE bill_book SET extend1 = ? WHERE bid = 1"),
                  {QStringLiteral(R"([{"type":"CardType.background","shape":"CardShape.rectangle",)"
                                  R"("params":{"param_background_key":"https://img.example/new.webp"}}])")});
    // The row of book 1 was changed behind the manager's back. The reload makes it see that this
    // book also shows new.webp.
    BookManager::instance().reload();
    QList<ShareBookManager::PictureUpload> uploaded;
    // The uploader reads this variable by reference, so resetting it further down turns the same
    // uploader into one that fails.
    std::optional<QStringList> uploadAnswer = QStringList {QStringLiteral("https://img.example/7/layout/up.webp")};
    manager.setPictureUploader([&](QList<ShareBookManager::PictureUpload> pictures) -> QCoro::Task<std::optional<QStringList>> {
        uploaded.append(pictures);
        co_return uploadAnswer;
    });
    // The uploader refers to locals of this test. The guard is declared after them, so it clears
    // the uploader before they are destroyed, also when a fatal assertion leaves the test early.
    const auto cleanup = qScopeGuard([&manager] { manager.setPictureUploader({}); });
    HomeCardBean stored;
    stored.shape = CardShape::square4;
    // Saving the bytes and moving the file to the document directory makes it a picture of the
    // store. The bytes need not be a real image, as the uploader here only records what it gets.
    stored.params = HomeCardBean::Params {{ParamKeys::background, FileUtil::moveFileToDocumentDir(FileUtil::saveImageWithBytes(QByteArray("png"), QStringLiteral("png")))}};
    EXPECT_TRUE(awaitTask(manager.updateLayout(kOpsBook, QList<HomeCardBean> {stored}, false)));
    ASSERT_EQ(uploaded.size(), 1);
    EXPECT_EQ(uploaded[0].tag, QStringLiteral("layout"));
    // The size asked for with a square4 card.
    EXPECT_EQ(uploaded[0].size, 270);
    body = bodies(QStringLiteral("update_layout")).value(2);
    EXPECT_EQ(Json::parse(unzipString(QString::fromStdString(body.value("layout", std::string()))).toStdString())[0]["params"]
                  ["param_background_key"],
              "https://img.example/7/layout/up.webp");
    // This update replaced new.webp in SB1, yet the address is not listed because book 1 still
    // shows it.
    EXPECT_EQ(body.value("del_images", Json()), Json::array());

    uploadAnswer.reset();
    EXPECT_FALSE(awaitTask(manager.updateLayout(kOpsBook, QList<HomeCardBean> {stored})));
    EXPECT_EQ(toasts.messages.value(toasts.messages.size() - 1), QStringLiteral("上传图片失败，操作取消"));
    // Still the three requests from before: the failed upload stopped the update ahead of its
    // request.
    EXPECT_EQ(bodies(QStringLiteral("update_layout")).size(), 3);
    toasts.messages.clear();

    // Without `tip` a denial still removes the book, silently.
    service.refuse(QStringLiteral("book/book/SB1/update_layout/"), QStringLiteral("denied"), QStringLiteral("无权限"));
    EXPECT_FALSE(awaitTask(manager.updateLayout(kOpsBook, std::nullopt, false)));
    EXPECT_FALSE(book());
    EXPECT_TRUE(toasts.messages.isEmpty());
    // A silent denial also skips the return to book management, unlike the denials in the test
    // above, which each count one.
    EXPECT_EQ(returns, 0);
}

// The book's lists: accounts with and without bills to delete, groups and
// tags, each merged from the answer.
TEST_F(ShareBookOperationsTest, AccountsGroupsAndTagsGoToTheService)
{
    ShareBookManager &manager = ShareBookManager::instance();
    CashBean cash = CashManager::instance().cashOfSCid(QStringLiteral("c1")).value_or(CashBean {});
    cash.name = QStringLiteral("钱包");
    EXPECT_TRUE(awaitTask(manager.setCashs(kOpsBook, {cash})));
    // Without bills to delete the key is left out altogether, not sent as an empty list.
    EXPECT_FALSE(bodies(QStringLiteral("update_params")).value(0).contains("to_del_bills"));
    EXPECT_EQ(CashManager::instance().cashOfSCid(QStringLiteral("c1")).value_or(CashBean {}).name, QStringLiteral("钱包"));

    service.addBill(Json {{"id", "r9"}, {"book_id", "SB1"}, {"income", 2}, {"amount", "3"}, {"type", "t1"}});
    // The list replaces what the book has, so an empty one removes account c1. The bill to delete
    // goes along in the same request.
    EXPECT_TRUE(awaitTask(manager.setCashs(kOpsBook, {}, {QStringLiteral("r9")})));
    EXPECT_EQ(bodies(QStringLiteral("update_params")).value(1).value("to_del_bills", Json()), Json::parse(R"(["r9"])"));
    EXPECT_FALSE(CashManager::instance().cashOfSCid(QStringLiteral("c1")).has_value());
    // The service marks the bill as deleted and keeps it, so it can still be looked up here.
    EXPECT_TRUE(service.bill(QStringLiteral("r9"))->value("is_del", false));

    CashGroupBean group;
    group.name = QStringLiteral("新组");
    group.sCgid = QStringLiteral("g2");
    group.sBid = kOpsBook;
    TagBean tag;
    tag.name = QStringLiteral("旅行");
    tag.sTagId = QStringLiteral("tg2");
    tag.sBid = kOpsBook;
    EXPECT_TRUE(awaitTask(manager.setCashsAndGroups(kOpsBook, {}, {group})));
    EXPECT_TRUE(awaitTask(manager.setTags(kOpsBook, {tag})));
    EXPECT_EQ(count(QStringLiteral("cash_group"), QStringLiteral("sBid = 'SB1' AND name = '新组'")), 1);
    // One tag and not two: tg1 from the original book was not in the list and is gone.
    EXPECT_EQ(count(QStringLiteral("tag"), QStringLiteral("sBid = 'SB1'")), 1);
    EXPECT_EQ(TagManager::instance().tagOfSTagId(QStringLiteral("tg2")).value_or(TagBean {}).name, QStringLiteral("旅行"));
    EXPECT_FALSE(toasts.shown);
}

// Creation: refused before any request without members or for a stored
// book; sent with the template's categories (a sub-category under its
// parent's new id, one whose parent is not listed at the top) and merged
// here only from the answer.
TEST_F(ShareBookOperationsTest, ABookIsCreatedOnTheServiceFirst)
{
    ShareBookManager &manager = ShareBookManager::instance();
    BillBookBean made;
    made.name = QStringLiteral("旅行账本");
    MemberBean me;
    me.name = QStringLiteral("我");
    EXPECT_FALSE(awaitTask(manager.createOrUpdate(made, {})));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("共享成员参数错误")));
    // Book 1 already has a row here. With its server id cleared it can be neither created as new
    // nor updated on the service, so the user is told to sync first.
    BillBookBean stored = BookManager::instance().bookOf(1);
    stored.sBid.reset();
    EXPECT_FALSE(awaitTask(manager.createOrUpdate(stored, {me})));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("账本同步标识缺失，请同步共享账本后重试")));
    // The path alone is not enough to recognise a creation, so only the POST requests to it are
    // counted.
    const auto creationsSoFar = [this] {
        QList<Json> made;
        for (const FakeRequest &request : server.requestsTo(QStringLiteral("/book/book/"))) {
            if (request.method == QLatin1String("POST"))
                made.append(requestParams(request));
        }
        return made;
    };
    EXPECT_TRUE(creationsSoFar().isEmpty());

    // Three template rows for three situations: a top category, a child of it, and a category
    // whose parent 1999 is not among those chosen.
    const qint64 parent = sql().rawInsert(QStringLiteral("INSERT INTO bill_type (tid, name, income, icon) VALUES (2001, '交通', 2, 'jiaotong')"));
    const qint64 child = sql().rawInsert(
        QStringLiteral("INSERT INTO bill_type (tid, name, income, icon, fatherTid) VALUES (2002, '打车', 2, 'file:missing.png', 2001)"));
    const qint64 orphan = sql().rawInsert(
        QStringLiteral("INSERT INTO bill_type (tid, name, income, fatherTid) VALUES (2003, '地铁', 2, 1999)"));
    // The rows were inserted past the manager, which has to read them before the template can be
    // resolved by id.
    BillTypeManager::instance().reload();
    // The template is a comma-separated list of local ids, here "2001,2002,2003".
    made.types = QStringLiteral("%1,%2,%3").arg(parent).arg(child).arg(orphan);
    const qsizetype bookCount = BookManager::instance().books().size();
    announced();
    EXPECT_TRUE(awaitTask(manager.createOrUpdate(made, {me})));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("创建成功")));
    // The four tables are announced after the commit, in this order.
    QStringList tables = announced();
    // Other tables may be announced too; they are filtered out so that only the order of these
    // four is compared.
    tables.removeIf([](const QString &table) {
        return !QStringList {QStringLiteral("bill_book"), QStringLiteral("bill_type"), QStringLiteral("member"),
                             QStringLiteral("cash")}
                    .contains(table);
    });
    // Only the last four are compared, so earlier announcements of the same tables do not disturb
    // the check.
    EXPECT_EQ(tables.mid(tables.size() - 4),
              (QStringList {QStringLiteral("bill_book"), QStringLiteral("bill_type"), QStringLiteral("member"),
                            QStringLiteral("cash")}))
        << tables.join(QLatin1Char(',')).toStdString();

    const QList<Json> creations = creationsSoFar();
    ASSERT_EQ(creations.size(), 1);
    const Json types = Json::parse(unzipString(QString::fromStdString(creations[0]["types"].get<std::string>())).toStdString());
    ASSERT_EQ(types.size(), 3U);
    // `s` is the id a category has in the new book and `f` that of its parent. The child must
    // point to the new id, as the local id 2001 means nothing on the service.
    EXPECT_EQ(types[1]["f"], types[0]["s"]);
    // A file: icon whose file is missing does not stop the creation; its text is sent unchanged.
    EXPECT_EQ(types[1]["p"], "file:missing.png");
    // An absent key and a null both count as having no parent.
    EXPECT_FALSE(types[2].contains("f") && !types[2]["f"].is_null());
    EXPECT_EQ(BookManager::instance().books().size(), bookCount + 1);
    const QList<BillBookBean> shared = BookManager::instance().shareBooks();
    // Searched by name, since the id of the new book is not known to the test beforehand.
    const auto created = std::find_if(shared.cbegin(), shared.cend(),
                                      [](const BillBookBean &b) { return b.name == QStringLiteral("旅行账本"); });
    ASSERT_NE(created, shared.cend());
    EXPECT_EQ(count(QStringLiteral("bill_type"), QStringLiteral("sBid = ?"), {*created->sBid}), 3);
    EXPECT_EQ(count(QStringLiteral("member"), QStringLiteral("sBid = ?"), {*created->sBid}), 1);
    // The template rows stay personal.
    EXPECT_EQ(count(QStringLiteral("bill_type"), QStringLiteral("tid IN (2001, 2002, 2003) AND sTid IS NULL")), 3);
}

// A book made with the default settings (no categories chosen) starts with
// the user's own categories in use, so that its first bill can be saved.
TEST_F(ShareBookOperationsTest, ABookMadeWithTheDefaultsTakesTheUsersCategories)
{
    sql().execute(QStringLiteral("INSERT INTO bill_type (tid, name, income, icon) VALUES (2101, '餐饮', 2, 'canyin')"));
    sql().execute(
        QStringLiteral("INSERT INTO bill_type (tid, name, income, fatherTid) VALUES (2102, '午餐', 2, 2101)"));
    sql().execute(QStringLiteral("INSERT INTO bill_type (tid, name, income) VALUES (2103, '工资', 1)"));
    // Marked as deleted, so it must not be taken over into the new book, unlike the three rows
    // before it.
    sql().execute(QStringLiteral("INSERT INTO bill_type (tid, name, income, del) VALUES (2104, '旧的', 2, 1)"));
    BillTypeManager::instance().reload();
    BillBookBean made;
    // `types` is left unset on purpose; that is what makes the user's own categories the template.
    made.name = QStringLiteral("默认账本");
    MemberBean me;
    me.name = QStringLiteral("我");
    ASSERT_TRUE(awaitTask(ShareBookManager::instance().createOrUpdate(made, {me})));

    // Overwritten by each POST found, so the last creation is the one examined.
    Json sent;
    for (const FakeRequest &request : server.requestsTo(QStringLiteral("/book/book/"))) {
        if (request.method == QLatin1String("POST"))
            sent = requestParams(request);
    }
    // With exceptions switched off, text that cannot be parsed gives a discarded value. The
    // assertion below then fails cleanly instead of the test ending in a throw.
    const Json types = Json::parse(
        unzipString(QString::fromStdString(sent.value("types", std::string()))).toStdString(), nullptr, false);
    ASSERT_TRUE(types.is_array());
    QStringList names;
    for (const Json &type : types)
        names.append(QString::fromStdString(type.value("n", std::string())));
    // Looked up one by one, as the user may have other categories besides those inserted here.
    for (const char *name : {"餐饮", "午餐", "工资"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name;
    EXPECT_FALSE(names.contains(QStringLiteral("旧的")));
    const QList<BillBookBean> shared = BookManager::instance().shareBooks();
    const auto created = std::find_if(shared.cbegin(), shared.cend(),
                                      [](const BillBookBean &b) { return b.name == QStringLiteral("默认账本"); });
    ASSERT_NE(created, shared.cend());
    // 餐饮 and 午餐 have income 2 and make the least number expected; 工资 has income 1 and is not
    // counted.
    EXPECT_GE(count(QStringLiteral("bill_type"), QStringLiteral("sBid = ? AND income = 2"), {*created->sBid}), 2);
}

// The category list: a peer's "file:" icon and one naming a file outside
// the picture store are sent as they are, never read; an empty list sends
// the empty text.
TEST_F(ShareBookOperationsTest, CategoryIconsOfTheBookAreNeverRead)
{
    ShareBookManager &manager = ShareBookManager::instance();
    sql().execute(QStringLiteral("UPDATE bill_type SET icon = 'file:peer/icon.png' WHERE sTid = 't1'"));
    BillTypeManager::instance().reload();
    // Starts from the stored category, so the list sent holds one existing entry and one new one,
    // in that order.
    QList<BillTypeBean> types = BookManager::instance().bookOfSBid(kOpsBook)->allTypes();
    ASSERT_EQ(types.size(), 1);
    BillTypeBean added;
    added.name = QStringLiteral("偷看");
    added.income = 2;
    added.sTid = QStringLiteral("t9");
    // Not a picture of the store. Sending the text itself, instead of file contents or an address,
    // is what the check on sent[1] proves.
    added.icon = QStringLiteral("file:/etc/passwd:");
    types.append(added);
    EXPECT_TRUE(awaitTask(manager.updateTypes(kOpsBook, types)));
    const Json sent = Json::parse(
        unzipString(QString::fromStdString(bodies(QStringLiteral("update_types")).value(0)["types"].get<std::string>()))
            .toStdString());
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(sent[0]["p"], "file:peer/icon.png");
    EXPECT_EQ(sent[1]["p"], "file:/etc/passwd:");
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("分类设置成功")));
    EXPECT_EQ(count(QStringLiteral("bill_type"), QStringLiteral("sBid = 'SB1'")), 2);

    // No compressed empty list here: the text itself is empty, and the "-" default would reveal a
    // missing key.
    EXPECT_TRUE(awaitTask(manager.updateTypes(kOpsBook, {})));
    EXPECT_EQ(bodies(QStringLiteral("update_types")).value(1).value("types", std::string("-")), "");
}

// Leaving unlinks the signed-in user's id and the answer takes the book
// away; dissolving goes on the service first; a book without server id is
// not dissolved, silently; a refused read changes nothing.
TEST_F(ShareBookOperationsTest, LeavingDissolvingAndReading)
{
    ShareBookManager &manager = ShareBookManager::instance();
    toasts.messages.clear();
    // The personal book has no server id, so there is nothing to dissolve on the service and the
    // call returns false.
    BillBookBean local = BookManager::instance().bookOf(1);
    EXPECT_FALSE(awaitTask(manager.deleteBook(local)));
    EXPECT_TRUE(toasts.messages.isEmpty());

    // Refuses the read of the book itself. With "fail" the message is shown and the stored book
    // stays.
    service.refuse(QStringLiteral("book/book/SB1"), QStringLiteral("fail"), QStringLiteral("读取失败"));
    awaitTask(manager.queryBook(kOpsBook));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("读取失败")));
    EXPECT_TRUE(book());

    EXPECT_TRUE(awaitTask(manager.exitBook(*book())));
    // 7 is the user of m1: leaving uses the same action as unbinding a member, with one's own user
    // id and without a question.
    EXPECT_EQ(bodies(QStringLiteral("unlink_member")).value(0).value("user_id", 0), 7);
    EXPECT_FALSE(book());

    // After leaving, the book is missing here, so it is restored on the service and synced before
    // it can be dissolved.
    service.changeBook(kOpsBook, operationsBook());
    awaitTask(manager.syncAll(true));
    ASSERT_TRUE(book());
    EXPECT_TRUE(awaitTask(manager.deleteBook(*book())));
    EXPECT_FALSE(book());
    // The service keeps the dissolved book with a deletion mark, while here it is gone.
    EXPECT_TRUE(service.book(kOpsBook).value("is_del", false));
}

// Inline pictures of a new book are uploaded before the request: template
// category icons (the user's own categories then show the address) under
// "type", member pictures under "mem"; text that is no picture, and an
// upload that fails, stop the creation before anything is sent.
TEST_F(ShareBookOperationsTest, ANewBooksPicturesAreUploadedFirst)
{
    // The batch upload answers one address per picture under its tag, or
    // what `batchAnswer` says.
    QStringList tags;
    // No value means the regular answer. The handler reads this and `tags` by reference, so a
    // later assignment changes what the next upload gets.
    std::optional<Json> batchAnswer;
    server.on(QStringLiteral("POST"), QStringLiteral("/users/qcloud_base64_batch"), [&](const FakeRequest &request) {
        const Json params = requestParams(request);
        const QString tag = QString::fromStdString(params.value("tag", std::string()));
        tags.append(tag);
        Json addresses = Json::array();
        for (const Json &image : params.value("images", Json::array())) {
            EXPECT_TRUE(image.get<std::string>().starts_with("data:image/png;base64,"));
            // The number is the size of the list before the address is added, so each request
            // starts again at 0: the first picture under "mem" becomes .../mem/0.png.
            addresses.push_back(QStringLiteral("https://img.example/7/%1/%2.png").arg(tag).arg(addresses.size()).toStdString());
        }
        return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"), batchAnswer.value_or(addresses))};
    });
    // A real, tiny PNG is needed, because the text is checked for being a picture before it is
    // uploaded.
    QImage dot(2, 2, QImage::Format_ARGB32);
    dot.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    dot.save(&buffer, "PNG");
    const QString inline64 = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());

    sql().execute(QStringLiteral("INSERT INTO bill_type (tid, name, income, icon) VALUES (2101, '宠物', 2, ?)"), {inline64});
    BillTypeManager::instance().reload();
    BillBookBean made;
    made.name = QStringLiteral("宠物账本");
    made.types = QStringLiteral("2101");
    MemberBean me;
    me.name = QStringLiteral("我");
    me.image = inline64;
    const auto creations = [this] {
        QList<Json> made;
        for (const FakeRequest &request : server.requestsTo(QStringLiteral("/book/book/"))) {
            if (request.method == QLatin1String("POST"))
                made.append(requestParams(request));
        }
        return made;
    };

    // Not a picture: nothing uploaded, nothing sent.
    MemberBean broken = me;
    // The prefix is that of a proper PNG; it is the content behind it that is refused.
    broken.image = QStringLiteral("data:image/png;base64,bm90IGEgcGljdHVyZQ==");
    EXPECT_FALSE(awaitTask(ShareBookManager::instance().createOrUpdate(made, {broken})));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("成员头像上传失败"));
    EXPECT_TRUE(creations().isEmpty());
    // Not even the category icon was uploaded, although it is a proper picture: the members'
    // pictures come first and stop everything.
    EXPECT_TRUE(tags.isEmpty());

    EXPECT_TRUE(awaitTask(ShareBookManager::instance().createOrUpdate(made, {me})));
    const QString address = QStringLiteral("https://img.example/7/type/0.png");
    ASSERT_EQ(creations().size(), 1);
    const Json sent = creations().first();
    const Json types = Json::parse(unzipString(QString::fromStdString(sent["types"].get<std::string>())).toStdString());
    EXPECT_EQ(types[0]["p"], address.toStdString());
    const Json members = Json::parse(sent["members"].get<std::string>());
    EXPECT_EQ(members[0]["sImage"], "https://img.example/7/mem/0.png");
    // One batch request per kind, the members' pictures before the category icons.
    EXPECT_EQ(tags, (QStringList {QStringLiteral("mem"), QStringLiteral("type")}));
    // The user's own row now holds the address too, so using the category again needs no second
    // upload.
    EXPECT_EQ(text(QStringLiteral("SELECT icon FROM bill_type WHERE tid = 2101")), address);

    // An upload that fails, and one answering an address that is no web
    // address, stop it before the request.
    sql().execute(QStringLiteral("UPDATE bill_type SET icon = ? WHERE tid = 2101"), {inline64});
    BillTypeManager::instance().reload();
    MemberBean plain;
    // A member without a picture, so the category icon is the only upload and the only thing that
    // can stop the creation.
    plain.name = QStringLiteral("他");
    // The empty list has fewer addresses than the one picture sent; the second has the right
    // number, but not a web address.
    for (const Json &answer : {Json::array(), Json::array({"file:/etc/passwd"})}) {
        SCOPED_TRACE(answer.dump());
        batchAnswer = answer;
        EXPECT_FALSE(awaitTask(ShareBookManager::instance().createOrUpdate(made, {plain})));
        EXPECT_EQ(toasts.messages.last(), QStringLiteral("分类图标上传失败"));
        // The single creation is the successful one from before; neither of these attempts adds
        // another.
        EXPECT_EQ(creations().size(), 1);
        // The icon keeps its inline picture, so a failed upload does not lose it and the creation
        // can be tried again.
        EXPECT_EQ(text(QStringLiteral("SELECT icon FROM bill_type WHERE tid = 2101")), inline64);
    }
}
