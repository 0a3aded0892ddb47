/*
 * Runs BaiduOcr against a local FakeServer, from the settings it reads to the translation it
 * returns. A test that needs an account or an endpoint first writes a settings file, points
 * PIMO_APP_SETTINGS at it and reloads the AppSettings singleton. The variable and the singleton
 * are process-wide, so TearDown restores both. Calls are awaited to the end, so the requests the
 * server recorded can be read straight afterwards.
 */
#include "common/app_settings.h"
#include "common/digests.h"
#include "core/http/baidu_ocr.h"
#include "support/fake_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace {

class BaiduOcrTest : public ::testing::Test
{
protected:
    // ASSERT_TRUE leaves only this helper, which is why it returns void; the calling test goes on
    // even if the file could not be opened.
    void useSettings(const QString &endpoint, const QString &appId, const QString &key)
    {
        const QString path = folder.filePath(QStringLiteral("app_settings.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        nlohmann::json json {{"translate_endpoint", endpoint.toStdString()},
                             {"translate_app_id", appId.toStdString()},
                             {"translate_key", key.toStdString()}};
        file.write(QByteArray::fromStdString(json.dump()));
        // The JSON must be on disk before the reload; while the file is open it may still sit in
        // the write buffer.
        file.close();
        qputenv("PIMO_APP_SETTINGS", path.toLocal8Bit());
        AppSettings::instance().reload();
    }

    void TearDown() override
    {
        // The variable goes before the reload. In the other order the singleton would read this
        // test's file again and hand its account to the next test.
        qunsetenv("PIMO_APP_SETTINGS");
        AppSettings::instance().reload();
    }

    // Only a request that is never answered should get a short `timeout`: on
    // a loaded machine an answered one may take longer than that.
    std::optional<QString> translate(const QString &text, std::optional<std::chrono::milliseconds> timeout = {})
    {
        BaiduOcr client;
        if (timeout)
            client.timeout = *timeout;
        return QCoro::waitFor(client.startTranslate(text));
    }

    QTemporaryDir folder;
    FakeServer server;
};

TEST_F(BaiduOcrTest, SignedRequestGivesTheFirstTranslation)
{
    useSettings(server.baseUrl(), QStringLiteral("20240101000012345"), QStringLiteral("k3yK3yk3yK3yk3yK3yk3"));
    server.reply(
        QStringLiteral("GET"), QLatin1String(BaiduOcr::kPath),
        FakeResponse {
            200, R"({"from":"zh","to":"en","trans_result":[{"src":"咖啡 店","dst":"coffee shop"},{"dst":"other"}]})"});
    EXPECT_EQ(translate(QStringLiteral("咖啡 店")), QStringLiteral("coffee shop"));

    ASSERT_EQ(server.requests().size(), 1);
    const QUrlQuery &query = server.requests().first().query;
    // Full decoding gives back the space and the Chinese characters, however they were escaped in
    // the URL.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("咖啡 店"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("from")), QStringLiteral("zh"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("to")), QStringLiteral("en"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("appid")), QStringLiteral("20240101000012345"));
    const QString salt = query.queryItemValue(QStringLiteral("salt"));
    bool isNumber = false;
    const int saltValue = salt.toInt(&isNumber);
    // toInt also gives 0 for text that is no number, so the flag is what rules out an empty or
    // missing salt.
    EXPECT_TRUE(isNumber && saltValue >= 0 && saltValue < 10'000'000);
    // The signature covers the text as typed, not its URL-encoded form.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("sign")),
              generateMD5(QStringLiteral("20240101000012345咖啡 店") + salt + QStringLiteral("k3yK3yk3yK3yk3yK3yk3")));
}

TEST_F(BaiduOcrTest, EveryFailureGivesNone)
{
    useSettings(server.baseUrl(), QStringLiteral("20240101000012345"), QStringLiteral("key"));
    // The first answer holds a usable translation beside an error code, so the code has to win.
    // The 500 likewise has a readable body that must be ignored.
    const FakeResponse answers[] = {
        {200, R"({"error_code":"54001","trans_result":[{"dst":"ignored"}]})"},
        {200, R"({"trans_result":[]})"},
        {200, R"({"trans_result":[{"src":"x"}]})"},
        {200, "<html>not json</html>", "text/html"},
        {200, "[1,2]"},
        {500, R"({"trans_result":[{"dst":"x"}]})"},
        {200, {}, "application/json", true},
    };
    for (const FakeResponse &answer : answers) {
        server.reply(QStringLiteral("GET"), QLatin1String(BaiduOcr::kPath), answer);
        const auto timeout = answer.hang ? std::optional(std::chrono::milliseconds(500)) : std::nullopt;
        EXPECT_FALSE(translate(QStringLiteral("词"), timeout)) << answer.body.toStdString();
    }
}

TEST_F(BaiduOcrTest, UnavailableWithoutAccount)
{
    useSettings(server.baseUrl(), QString(), QString());
    EXPECT_FALSE(BaiduOcr().isAvailable());
    EXPECT_FALSE(translate(QStringLiteral("词")));
    // The endpoint answers, so a request sent without an account would be recorded here.
    EXPECT_TRUE(server.requests().isEmpty()) << "no request without an account";
}

TEST_F(BaiduOcrTest, InstalledSettingsCarryNoAccount)
{
    EXPECT_FALSE(BaiduOcr().isAvailable());
    EXPECT_FALSE(AppSettings::instance().sourcePath().isEmpty());
}

} // namespace
