/*
 * Checks a few Apis calls in more depth, from the request they send to the value they return. The
 * first two tests start a fake server of their own and point the shared HttpController at it
 * before the first call. The last test hands JSON straight to versionsOf and needs no server.
 */
#include "core/http/apis.h"

#include "core/beans/app_config.h"
#include "core/beans/version.h"
#include "core/http/http_controller.h"
#include "core/http/response_bean.h"
#include "support/await_task.h"
#include "support/fake_server.h"
#include "support/signed_in_user.h"

#include <gtest/gtest.h>

TEST(ApisTest, AppConfigIsReadFromAnOkEnvelopeAndMissingOtherwise)
{
    FakeServer server;
    HttpController::instance().setBaseUrl(server.baseUrl());
    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/common/app_config"), QStringLiteral("ok"),
                         nlohmann::ordered_json {{"help_doc", "https://docs.example/help"}, {"main_interval", 45}});
    const std::optional<AppConfig> config = awaitTask(Apis::appConfig());
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->helpDoc, std::optional<QString>(QStringLiteral("https://docs.example/help")));
    const FakeRequest request = server.requestsTo(QStringLiteral("/common/app_config")).first();
    // Both parameters are added by appConfig itself, which was called without arguments.
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("platform")), QStringLiteral("macos"));
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("announce_date")), QStringLiteral("0"));
    EXPECT_FALSE(request.headers.contains("authorization"));

    // Without a fallback file configured, a failed envelope gives nothing.
    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/common/app_config"), QStringLiteral("fail"));
    EXPECT_FALSE(awaitTask(Apis::appConfig()).has_value());
}

TEST(ApisTest, ProfileUploadFailureComesBackAsAnEnvelope)
{
    FakeServer server;
    HttpController::instance().setBaseUrl(server.baseUrl());
    server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/profile"), QStringLiteral("fail"), nullptr,
                         QStringLiteral("昵称过长"));
    // Needed because setProfile sends nothing without a signed-in user, and the failure would then
    // not be the server's.
    signInForTest(7);
    const ResponseBean answer = awaitTask(Apis::setProfile(nlohmann::ordered_json {{"nickname", "x"}}));
    EXPECT_FALSE(answer.isOk());
    // The server's own words must survive in the envelope, so the caller can show them.
    EXPECT_EQ(answer.msg, QStringLiteral("昵称过长"));
    const FakeRequest request = server.requestsTo(QStringLiteral("/users/profile")).first();
    EXPECT_EQ(nlohmann::ordered_json::parse(request.body.toStdString())["nickname"], "x");
}

TEST(ApisTest, AVersionPageReadsAtMostTwentyObjectEntries)
{
    nlohmann::ordered_json results = nlohmann::ordered_json::array();
    // A non-object placed first: it has to be skipped without using up one of the twenty places.
    results.push_back(7);
    for (int i = 0; i < 25; ++i)
        results.push_back({{"version_name", "v" + std::to_string(i)}, {"version_code", 100 - i}});
    const QList<Version> versions = Apis::versionsOf({{"results", results}});
    ASSERT_EQ(versions.size(), 20);
    EXPECT_EQ(versions.first().versionName, QStringLiteral("v0"));
    // The codes count down from 100, so the twentieth object, i = 19, has 100 - 19 = 81. Had the
    // leading 7 taken a place, the list would end at 82.
    EXPECT_EQ(versions.last().versionCode, 81);
    // Results of the wrong kind give an empty list and do not throw.
    EXPECT_TRUE(Apis::versionsOf({{"results", "none"}}).isEmpty());
}
