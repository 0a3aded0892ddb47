#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "core/http/apis.h"
#include "core/http/http_controller.h"
#include "support/deep_json.h"
#include "support/fake_server.h"
#include "support/test_environment.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace {

class HttpControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        http.setBaseUrl(server.baseUrl());
        http.setSignedInUser(0, QString());
    }
    void TearDown() override
    {
        http.setTimeout(HttpController::kDefaultTimeout);
        http.setSignedInUser(0, QString());
        Apis::setWebDavDeleter(nullptr);
        EXPECT_TRUE(releaseNetworkAfterTest(http.network())) << "a reply outlived its test";
    }

    FakeServer server;
    HttpController &http = HttpController::instance();
};

TEST_F(HttpControllerTest, EnvelopeComesBackWithItsData)
{
    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/common/exchangerate"), QStringLiteral("ok"),
                         {{"r", 7.1}});
    http.setSignedInUser(42, QStringLiteral("token-abc"));
    const ResponseBean answer = QCoro::waitFor(
        http.get(QStringLiteral("common/exchangerate"),
                 {{QStringLiteral("f"), QStringLiteral("USD")}, {QStringLiteral("t"), QStringLiteral("C N&Y")}}));
    EXPECT_TRUE(answer.isOk());
    EXPECT_EQ(answer.data["r"], 7.1);
    ASSERT_EQ(server.requests().size(), 1);
    const FakeRequest &request = server.requests().first();
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("t"), QUrl::FullyDecoded), QStringLiteral("C N&Y"));
    EXPECT_EQ(request.headers.value("authorization"), QByteArray("Bearer token-abc"));

    QCoro::waitFor(http.get(QStringLiteral("common/exchangerate"), {}, false));
    EXPECT_FALSE(server.requests().last().headers.contains("authorization"));
}

TEST_F(HttpControllerTest, FailuresBecomeFailureEnvelopes)
{
    server.reply(QStringLiteral("GET"), QStringLiteral("/slow"), FakeResponse {200, {}, "application/json", true});
    server.reply(QStringLiteral("GET"), QStringLiteral("/html"), FakeResponse {200, "<html>oops</html>", "text/html"});
    server.reply(QStringLiteral("GET"), QStringLiteral("/broken"), FakeResponse {500, "Internal error", "text/plain"});
    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/refused"), QStringLiteral("fail"), nullptr,
                         QStringLiteral("余额不足"));
    const struct
    {
        const char *path;
        const char *message;
    } cases[] = {
        {"slow", "网络连接失败"},    {"html", "数据解析失败"}, {"broken", "网络连接失败"},
        {"missing", "网络连接失败"}, {"refused", "余额不足"},
    };
    for (const auto &testCase : cases) {
        // Only the request that is never answered waits for a short time-out:
        // on a busy machine the others may take longer than that.
        const bool hangs = qstrcmp(testCase.path, "slow") == 0;
        http.setTimeout(hangs ? std::chrono::milliseconds(500) : HttpController::kDefaultTimeout);
        const ResponseBean answer = QCoro::waitFor(http.get(QString::fromUtf8(testCase.path)));
        EXPECT_FALSE(answer.isOk()) << testCase.path;
        EXPECT_EQ(answer.msg, QString::fromUtf8(testCase.message)) << testCase.path;
    }
}

TEST_F(HttpControllerTest, RejectedTokenOfSignedInUserAsksForLogin)
{
    server.reply(QStringLiteral("POST"), QStringLiteral("/users/profile"),
                 FakeResponse {401, FakeServer::envelope(QStringLiteral("fail"))});
    int loginRequests = 0;
    QObject context;
    AppEventBus::instance().listen<EventNeedLogin>(&context, [&](const EventNeedLogin &) { ++loginRequests; });

    QCoro::waitFor(http.post(QStringLiteral("users/profile"), nlohmann::ordered_json::object()));
    drainEvents();
    EXPECT_EQ(loginRequests, 0) << "nobody signed in";

    http.setSignedInUser(7, QStringLiteral("expired"));
    QCoro::waitFor(http.post(QStringLiteral("users/profile"), nlohmann::ordered_json::object()));
    EXPECT_TRUE(processEventsUntil([&] { return loginRequests == 1; }));
}

TEST_F(HttpControllerTest, BatchDeleteSendsOnlyTheUsersOwnAddresses)
{
    server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/qcloud_batch_delete"), QStringLiteral("ok"));
    QStringList webDavDeleted;
    Apis::setWebDavDeleter([&](QStringList paths) -> QCoro::Task<> {
        webDavDeleted = paths;
        co_return;
    });
    const QStringList references {
        QStringLiteral("https://bucket.example.com/42/bill/a.jpg"),
        QStringLiteral("https://bucket.example.com/77/bill/other-user.jpg"),
        QStringLiteral("https://bucket.example.com/420/bill/prefix-lookalike.jpg"),
        QStringLiteral("webdav://pimo/images/b.jpg"),
        QStringLiteral("webdav://pimo/../../etc/passwd"),
        QStringLiteral("webdav://..\\secrets"),
        QStringLiteral("/home/user/local.jpg"),
    };

    QCoro::waitFor(Apis::batchDeleteImage(references));
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/users/qcloud_batch_delete")).isEmpty()) << "nobody signed in";
    EXPECT_EQ(webDavDeleted, QStringList {QStringLiteral("pimo/images/b.jpg")});

    http.setSignedInUser(42, QStringLiteral("token"));
    QCoro::waitFor(Apis::batchDeleteImage(references));
    const QList<FakeRequest> posted = server.requestsTo(QStringLiteral("/users/qcloud_batch_delete"));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(nlohmann::json::parse(posted.first().body.toStdString()),
              nlohmann::json::parse(R"({"urls":["https://bucket.example.com/42/bill/a.jpg"]})"));

    QCoro::waitFor(Apis::batchDeleteImage({QStringLiteral("https://bucket.example.com/77/x.jpg")}));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/users/qcloud_batch_delete")).size(), 1) << "nothing of the user's";
}

} // namespace

TEST_F(HttpControllerTest, DeeplyNestedReplyIsUnreadable)
{
    const std::string body = R"({"state":"ok","msg":"","data":)" + deepArrayText() + "}";
    server.reply(QStringLiteral("GET"), QStringLiteral("/deep"), FakeResponse {200, QByteArray::fromStdString(body)});
    const ResponseBean answer = QCoro::waitFor(http.get(QStringLiteral("deep")));
    EXPECT_FALSE(answer.isOk());
    EXPECT_EQ(answer.msg, QStringLiteral("数据解析失败"));

    // An envelope that arrives parsed is measured before its data is copied.
    const ResponseBean parsed = ResponseBean::fromJson(nlohmann::ordered_json::parse(body));
    EXPECT_FALSE(parsed.isOk());
    EXPECT_TRUE(parsed.data.is_null());
}
