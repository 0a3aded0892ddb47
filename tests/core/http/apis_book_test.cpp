/*
 * Runs the ApisBook calls against a fake HTTP server and compares what arrives there with what is
 * expected. Before a fixture test the shared HttpController is pointed at that test's server and
 * user 7 is signed in; the test then sets an enveloped reply, awaits the call and reads the last
 * recorded request. Reading an invite code needs neither server nor user, so it is tested on
 * answers built by hand.
 */
#include "common/gzip_text.h"
#include "core/http/apis_book.h"
#include "core/http/http_controller.h"
#include "support/await_task.h"
#include "support/fake_server.h"
#include "support/signed_in_user.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Json = nlohmann::ordered_json;


// Undoes the packing of one list: the value must be a JSON string, which is unzipped and parsed
// again. For a key that was not sent, sent[...] yields null and the string conversion throws, so a
// missing list cannot pass for an empty one.
Json unzippedList(const Json &text)
{
    return Json::parse(unzipString(QString::fromStdString(text.get<std::string>())).toStdString());
}

class ApisBookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // gtest builds a new fixture, and so a new server, for every test, while the controller is
        // one shared instance; without this line it would keep the address of an earlier server.
        HttpController::instance().setBaseUrl(server.baseUrl());
        signInForTest(7);
    }
    void TearDown() override
    {
        // User id 0 stands for signed out. The sign-in outlives the fixture, so it is taken back
        // here for the tests that follow.
        signInForTest(0);
        // Done here and not in a destructor because the server member still exists during
        // TearDown.
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
    }

    FakeServer server;
};

} // namespace

// The book endpoints as the service sees them: method, path (ids one
// segment) and parameters; update book keeps its nulls.
TEST_F(ApisBookTest, EachEndpointSendsItsPathAndParameters)
{
    // Values from a query string arrive as text, so queryBooks(0) expects last_sync "0", while
    // JSON bodies keep their numbers, as user_id 8 shows.
    const struct
    {
        const char *name;
        // A QCoro task starts running as soon as it is made, so a row stores a function. Storing
        // the task itself would send the request while the table is being built, before its reply
        // is set.
        std::function<QCoro::Task<ResponseBean>()> call;
        const char *method;
        // Compared in full, trailing slash included: queryBook ends without one, updateBook and
        // deleteBook with one.
        const char *path;
        Json params;
    } cases[] = {
        {"queryBooks", [] { return ApisBook::queryBooks(0); }, "GET", "/book/book/", {{"last_sync", "0"}}},
        {"syncAll",
         [] {
             // The empty id and the null sid must go out unchanged. The map {B1: 5} becomes the
             // last_sync object, 9 becomes last_sync_book, and page_size 2000 is added by the call
             // itself.
             return ApisBook::syncAll(Json::parse(R"([{"id":"","sid":null}])"), {{QStringLiteral("B1"), 5}}, 9);
         },
         "POST", "/book/book/sync_all/",
         Json::parse(R"({"bills":[{"id":"","sid":null}],"last_sync":{"B1":5},"last_sync_book":9,"page_size":2000})")},
        {"queryBook", [] { return ApisBook::queryBook(QStringLiteral("B1")); }, "GET", "/book/book/B1",
         Json::object()},
        {"updateBook",
         [] { return ApisBook::updateBook(QStringLiteral("B1"), Json {{"name", "n"}, {"background", nullptr}}); },
         "PUT", "/book/book/B1/", Json::parse(R"({"name":"n","background":null})")},
        {"deleteBook", [] { return ApisBook::deleteBook(QStringLiteral("B1")); }, "DELETE", "/book/book/B1/",
         Json::object()},
        {"deleteBillOne", [] { return ApisBook::deleteBillOne(QStringLiteral("r1")); }, "POST",
         "/book/book/delete_bill_one/", {{"bill_id", "r1"}}},
        {"deleteBillMany",
         [] { return ApisBook::deleteBillMany(Json::parse(R"([{"id":"r1","book_id":"B1"}])")); }, "POST",
         "/book/book/delete_bill_many/", Json::parse(R"({"bills":[{"id":"r1","book_id":"B1"}]})")},
        {"addMembers", [] { return ApisBook::addMembers(QStringLiteral("B1"), QStringLiteral("[]")); }, "POST",
         "/book/book/B1/add_members/", {{"members", "[]"}}},
        {"modifyMember", [] { return ApisBook::modifyMember(QStringLiteral("B1"), Json {{"sMid", "m1"}}); }, "POST",
         "/book/book/B1/modify_member/", Json::parse(R"({"member":{"sMid":"m1"}})")},
        {"removeMember",
         [] { return ApisBook::removeMember(QStringLiteral("B1"), QStringLiteral("m1"), {QStringLiteral("r1")}); },
         "POST", "/book/book/B1/remove_member/", Json::parse(R"({"s_mid":"m1","bill_ids":["r1"]})")},
        {"unlinkMember", [] { return ApisBook::unlinkMember(QStringLiteral("B1"), 8); }, "POST",
         "/book/book/B1/unlink_member/", {{"user_id", 8}}},
        {"joinWithCode", [] { return ApisBook::joinWithCode(QStringLiteral("c")); }, "POST",
         "/book/book/join_with_code/", {{"code", "c"}}},
        {"inviteCode", [] { return ApisBook::inviteCode(QStringLiteral("B1"), QStringLiteral("m1")); }, "GET",
         "/book/book/B1/invite_code/", {{"sMid", "m1"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.replyEnvelope(QString::fromLatin1(c.method), QString::fromLatin1(c.path), QStringLiteral("ok"));
        const ResponseBean answer = awaitTask(c.call());
        EXPECT_TRUE(answer.isOk());
        // An ASSERT because last() must not be called on an empty list.
        ASSERT_FALSE(server.requests().isEmpty());
        const FakeRequest &request = server.requests().last();
        EXPECT_EQ(request.method, QString::fromLatin1(c.method));
        EXPECT_EQ(request.path, QString::fromLatin1(c.path));
        // ordered_json compares objects in key order, so a row with several parameters must list
        // them in the order they are sent.
        EXPECT_EQ(requestParams(request), c.params);
        EXPECT_TRUE(request.headers.value("authorization").startsWith("Bearer "));
    }
}

// The packed lists travel as zip texts, each only when given.
TEST_F(ApisBookTest, PackedListsGoOnlyWhenGiven)
{
    server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/book/book/B1/update_params/"), QStringLiteral("ok"));
    server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/book/book/B1/update_layout/"), QStringLiteral("ok"));
    awaitTask(ApisBook::updateParams(QStringLiteral("B1"),
                                     ApisBook::BookParams {.cashes = Json::parse(R"([{"sCid":"c"}])"), .sRids = QStringList()}));
    Json sent = requestParams(server.requests().last());
    // Two fields were set but one key is sent: an empty sRids list counts as not given.
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(unzippedList(sent["cashes"]), Json::parse(R"([{"sCid":"c"}])"));
    // Unlike the empty sRids above, empty JSON arrays are sent, packed as "[]", so a caller can
    // tell the service that a list is now empty.
    awaitTask(ApisBook::updateParams(QStringLiteral("B1"), ApisBook::BookParams {.cashGroups = Json::array(),
                                                                                   .sRids = QStringList {QStringLiteral("r")},
                                                                                   .tags = Json::array()}));
    sent = requestParams(server.requests().last());
    EXPECT_EQ(unzippedList(sent["cash_groups"]), Json::array());
    EXPECT_EQ(unzippedList(sent["tags"]), Json::array());
    // The bill ids go as a plain JSON array and are not zipped like the other lists.
    EXPECT_EQ(sent["to_del_bills"], Json::parse(R"(["r"])"));
    EXPECT_FALSE(sent.contains("cashes"));

    // An empty layout still goes out as "" next to the images to delete; it is not dropped as
    // empty.
    awaitTask(ApisBook::updateLayout(QStringLiteral("B1"), QString(), {QStringLiteral("https://a/b.png")}));
    sent = requestParams(server.requests().last());
    EXPECT_EQ(sent, Json::parse(R"({"layout":"","del_images":["https://a/b.png"]})"));
    // A book without server id never reaches the service.
    const qsizetype before = server.requests().size();
    // The empty book id gives an answer that is not ok, and the unchanged request count shows that
    // it was made locally.
    EXPECT_FALSE(awaitTask(ApisBook::updateLayout(QString(), QString(), {})).isOk());
    EXPECT_EQ(server.requests().size(), before);
}

namespace {

// An invite-code answer: its code and validity, 300 seconds when "second" is
// missing or not an integer; other kinds read as missing.
TEST(ApisBookInviteCode, ReadsTheCodeAndItsValidity)
{
    const struct
    {
        // JSON text, parsed in the loop. The last two rows are a bare string and null, which have
        // no keys to look up and must still give the defaults without throwing.
        const char *data;
        QString code;
        qint64 second;
    } cases[] = {
        {R"({"code":"AB12","second":90})", QStringLiteral("AB12"), 90},
        {R"({"code":"AB12"})", QStringLiteral("AB12"), 300},
        {R"({"code":7,"second":"90"})", QString(), 300},
        {R"({"second":1.5})", QString(), 300},
        {R"("AB12")", QString(), 300},
        {"null", QString(), 300},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.data);
        ResponseBean answer;
        answer.state = QStringLiteral("ok");
        answer.data = Json::parse(test.data);
        const ApisBook::InviteCode read = ApisBook::inviteCodeOf(answer);
        EXPECT_EQ(read.code, test.code);
        EXPECT_EQ(read.second, test.second);
    }
}

} // namespace
