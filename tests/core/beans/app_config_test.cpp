#include "core/beans/app_config.h"
#include "core/beans/demo_remarks.h"
#include "core/beans/user_bind_info.h"
#include "core/beans/version.h"

#include "common/errors.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

TEST(AppConfigTest, ReadsTheServerObject)
{
    const Json json = Json::parse(R"({
        "version": {"version_name": "2.1.0", "version_code": "120", "has_update": true},
        "notice": {"show": true, "title": "t", "announce_id": "a1"},
        "gif_notice": {"gif": "https://x/y.gif", "names": ["新年", 1], "id": 7},
        "message": "{\"content\":\"c\",\"tag\":\"g\",\"title\":\"m\"}",
        "announce": 3, "app_share_url": "https://share", "doc_host": "https://doc",
        "qq_group_no": "123", "wechat_group": "wg", "wechat_service": "ws", "wechat_id": "wid",
        "import_doc": "i", "webdav_doc": "w", "cash_doc": "c", "help_doc": "h", "share_doc": "s",
        "policy_doc": "p", "protocol_doc": "pr", "util_host": "u", "type_icon_gz": "gz",
        "main_interval": 45, "gold_interval": "90", "some_new_key": {"x": 1}
    })");
    const AppConfig config
        = AppConfig::fromJson(json, [](const QString &text) { return QStringLiteral("[%1]").arg(text); });
    ASSERT_TRUE(config.version);
    EXPECT_EQ(config.version->versionCode, 120);
    EXPECT_EQ(config.version->versionName, QStringLiteral("2.1.0"));
    ASSERT_TRUE(config.notice);
    EXPECT_TRUE(config.notice->canShow());
    EXPECT_TRUE(config.notice->pin);
    EXPECT_EQ(config.notice->announceId, QStringLiteral("a1"));
    ASSERT_TRUE(config.gifNotice);
    EXPECT_EQ(config.gifNotice->names, (QStringList {QStringLiteral("[新年]"), QStringLiteral("[1]")}));
    EXPECT_EQ(config.gifNotice->id, 7);
    EXPECT_EQ(config.qqGroupNo, QStringLiteral("123"));
    EXPECT_EQ(config.announce, std::optional<qint64>(3));
    EXPECT_EQ(config.wechatService, QStringLiteral("ws"));
    EXPECT_EQ(config.protocolDoc, QStringLiteral("pr"));
    EXPECT_EQ(config.utilHost, QStringLiteral("u"));
    EXPECT_EQ(config.typeIconGz, QStringLiteral("gz"));
    EXPECT_EQ(config.mainInterval, 45);
    EXPECT_EQ(config.goldInterval, 90);

    const AppConfig empty = AppConfig::fromJson(Json::object());
    EXPECT_FALSE(empty.version || empty.notice || empty.gifNotice || empty.helpDoc || empty.mainInterval
                 || empty.goldInterval);
}

TEST(AppConfigTest, NoticeAsTextReadsAsTheObject)
{
    const Json object = Json::parse(R"({"show": false, "text": "hello", "pin": null, "bg_color": "#fff"})");
    const AppConfig fromText = AppConfig::fromJson(Json {{"notice", object.dump()}});
    const AppConfig fromObject = AppConfig::fromJson(Json {{"notice", object}});
    ASSERT_TRUE(fromText.notice && fromObject.notice);
    EXPECT_EQ(fromText.notice->text, fromObject.notice->text);
    EXPECT_EQ(fromText.notice->bgColor, QStringLiteral("#fff"));
    EXPECT_FALSE(fromText.notice->canShow());
    EXPECT_TRUE(fromText.notice->pin);
}

TEST(AppConfigTest, BrokenNoticesOnlyLoseThemselves)
{
    const Json json = Json::parse(R"({"notice": "{not json", "gif_notice": {"names": "x"}, "message": 5,
                                       "help_doc": "h"})");
    const AppConfig config = AppConfig::fromJson(json);
    EXPECT_FALSE(config.notice);
    EXPECT_FALSE(config.gifNotice);
    EXPECT_EQ(config.helpDoc, QStringLiteral("h"));
}

TEST(AppConfigTest, IntervalsAcceptIntegersAndIntegerTexts)
{
    const struct
    {
        Json value;
        std::optional<qint64> expected;
    } cases[] = {
        {45, 45},
        {"45", 45},
        {"-5", -5},
        {"abc", std::nullopt},
        {"4.5", std::nullopt},
        {12.5, std::nullopt},
        {true, std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto &c : cases) {
        const AppConfig config = AppConfig::fromJson(Json {{"main_interval", c.value}});
        EXPECT_EQ(config.mainInterval, c.expected) << c.value.dump();
    }
}

TEST(AppConfigTest, WrongKindsOutsideTheNoticesFailTheRead)
{
    const char *texts[] = {
        R"({"version": "1.0"})",    R"({"help_doc": 3})",           R"({"doc_host": false})",
        R"({"announce": "3"})",     R"({"version": {"title": 1}})", R"({"version": {"logs": [1]}})",
        R"({"app_share_url": []})",
    };
    for (const char *text : texts)
        EXPECT_THROW(AppConfig::fromJson(Json::parse(text)), TypeError) << text;
    EXPECT_NO_THROW(AppConfig::fromJson(Json::parse(R"({"announce": null, "doc_host": null, "version": null})")));
}

TEST(VersionTest, LenientNumbersAndFlags)
{
    const struct
    {
        Json value;
        qint64 asInt;
        bool asBool;
    } cases[] = {
        {120, 120, true}, {120.9, 120, true},  {-3.7, -3, true},  {"120", 120, false},
        {"1", 1, true},   {"true", 0, true},   {"12a", 0, false}, {"0x10", 0, false},
        {0, 0, false},    {nullptr, 0, false}, {true, 0, true},   {Json::array(), 0, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Version::parseInt(c.value), c.asInt) << c.value.dump();
        EXPECT_EQ(Version::parseBool(c.value), c.asBool) << c.value.dump();
    }
}

TEST(VersionTest, ReadsFallbackKeysAndPresenceFlags)
{
    const Version version = Version::fromJson(Json::parse(R"({
        "has_update": "1", "upgrade_log": "notes", "file_sha256": "abc", "size": "2048",
        "forced": 1, "release_time": 1700000000000, "logs": [{"upgrade_log": "a", "version_name": "1.0"}, {}]
    })"));
    EXPECT_TRUE(version.hasUpdateInfo);
    EXPECT_TRUE(version.hasUpdate);
    EXPECT_EQ(version.releaseNotes, QStringLiteral("notes"));
    EXPECT_EQ(version.sha256, QStringLiteral("abc"));
    EXPECT_EQ(version.fileSize, 2048);
    EXPECT_TRUE(version.forceUpdate);
    EXPECT_EQ(version.releaseTime, 1700000000000);
    ASSERT_TRUE(version.logs);
    ASSERT_EQ(version.logs->size(), 2);
    EXPECT_EQ(version.logs->at(0).upgradeLog, QStringLiteral("a"));
    EXPECT_TRUE(version.logs->at(1).upgradeLog.isEmpty());
    EXPECT_TRUE(version.published);

    const Version nullFlags = Version::fromJson(Json::parse(R"({"has_update": null, "published": null, "logs": []})"));
    EXPECT_TRUE(nullFlags.hasUpdateInfo);
    EXPECT_FALSE(nullFlags.hasUpdate);
    EXPECT_FALSE(nullFlags.published);
    EXPECT_FALSE(nullFlags.logs);

    const Version plain = Version::fromJson(Json::parse(R"({"release_notes": "new", "upgrade_log": "old",
                                                            "published": 0})"));
    EXPECT_FALSE(plain.hasUpdateInfo);
    EXPECT_EQ(plain.releaseNotes, QStringLiteral("new"));
    EXPECT_FALSE(plain.published);

    EXPECT_THROW(Version::fromJson(Json::parse(R"({"logs": [{"version_name": 3}]})")), TypeError);
}

TEST(VersionTest, OversizedTextsAreCutAndNegativeNumbersBecomeZero)
{
    const std::string longName(500, 'v');
    const std::string longNotes(200000, 'n');
    const Version version = Version::fromJson(Json {{"version_name", longName},
                                                    {"version_code", -5},
                                                    {"file_size", "-100"},
                                                    {"release_time", -1.5},
                                                    {"release_notes", longNotes},
                                                    {"logs", Json::array({Json {{"upgrade_log", longNotes}}})}});
    EXPECT_EQ(version.versionName.size(), Version::kMaxNameChars);
    EXPECT_EQ(version.releaseNotes.size(), Version::kMaxNotesChars);
    ASSERT_TRUE(version.logs.has_value());
    EXPECT_EQ(version.logs->first().upgradeLog.size(), Version::kMaxNotesChars);
    EXPECT_EQ(version.versionCode, 0);
    EXPECT_EQ(version.fileSize, 0);
    EXPECT_EQ(version.releaseTime, 0);
}

TEST(UserBindInfoTest, DefaultsAndStrictKinds)
{
    const UserBindInfo empty = UserBindInfo::fromJson(Json::object());
    EXPECT_FALSE(empty.wechatBind || empty.appleBind || empty.qqBind || empty.usernameBind || empty.hasPassword);
    EXPECT_TRUE(empty.username.isEmpty() && empty.mobile.isEmpty() && empty.mail.isEmpty());

    const UserBindInfo bound = UserBindInfo::fromJson(
        Json::parse(R"({"wechat_bind": true, "password": true, "username": "zy", "mail": "a@b.c"})"));
    EXPECT_TRUE(bound.wechatBind);
    EXPECT_TRUE(bound.hasPassword);
    EXPECT_FALSE(bound.appleBind);
    EXPECT_EQ(bound.username, QStringLiteral("zy"));
    EXPECT_EQ(bound.mail, QStringLiteral("a@b.c"));

    EXPECT_THROW(UserBindInfo::fromJson(Json::parse(R"({"qq_bind": 1})")), TypeError);
    EXPECT_THROW(UserBindInfo::fromJson(Json::parse(R"({"mobile": 138})")), TypeError);
}

TEST(DemoRemarksTest, TwelveEntriesWithFourEmptyAtTheEnd)
{
    const QStringList &remarks = kDemoRemarks();
    ASSERT_EQ(remarks.size(), 12);
    EXPECT_EQ(remarks.at(7), QStringLiteral("一夜暴富"));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(remarks.at(i).isEmpty(), i >= 8) << i;
}
