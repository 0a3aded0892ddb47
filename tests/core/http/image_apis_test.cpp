// Picture upload under the server's temporary credentials to the fake
// object storage (its signature checked there), the overseas flag, the
// base64 batch, and deletion on the server and on a real WebDAV server.
#include "core/http/image_apis.h"

#include "common/clock.h"
#include "core/http/apis.h"
#include "core/http/http_controller.h"
#include "core/http/webdav_client.h"
#include "core/managers/kv_manager.h"
#include "core/managers/webdav_manager.h"
#include "platform/key_value_store.h"

#include "support/await_task.h"
#include "support/fake_image_store.h"
#include "support/fake_server.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/scoped_static_site.h"
#include "support/signed_in_user.h"
#include "support/webdav_test_server.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace image_apis_test {
namespace {

// Seven days in milliseconds: 7 * 24 * 3600 * 1000.
constexpr qint64 kWeek = 604800000;

// Two servers stand behind these cases. server_ is the in-process fake that answers the API and,
// through store, the object storage, and it is new for each case. server is the WebDAV server
// shared by the suite, and it is touched only by cases that call configureWebDav().
class ImageApisTest : public WebdavServerSuite<ManagerDatabaseTest>
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        // HttpController is a process-wide instance while server_ is built anew with each fixture,
        // so the base address has to be set again before a case sends anything.
        http.setBaseUrl(server_.baseUrl());
        http.setTimeout(HttpController::kDefaultTimeout);
        // The same id as the one given to store. Object paths start with it, as in "/42/bill/",
        // and the deletion cases treat it as the owner of a picture.
        signInForTest(42);
        setToastPresenter(&toasts);
        // KeyValueStore outlives a case. A flag left by an earlier one would be sent with the next
        // upload and break the checks that start from "no flag known".
        for (const char *key : {"key_upload_user_overseas_manual_v1", "key_upload_user_overseas_v1",
                                "key_upload_user_overseas_refresh_time_v1"})
            KeyValueStore::instance().remove(QString::fromLatin1(key));
    }
    void TearDown() override
    {
        // The presenter is a pointer to a member of this fixture, so it is withdrawn before the
        // fixture is destroyed.
        setToastPresenter(nullptr);
        WebDavManager::instance().saveConfig(std::nullopt);
        WebDavManager::instance().setClientFactory({});
        // Pending writes are awaited while the database fixture still stands; its own TearDown()
        // therefore comes last.
        awaitTask(KVManager::instance().waitForPendingWrites());
        signInForTest(0);
        ManagerDatabaseTest::TearDown();
    }

    // Uploads under the fixed tag "bill" and waits for the result: the picture's address, or the
    // empty text after a failure. Without a contentType the API derives one from the type.
    QString upload(const QByteArray &bytes, const QString &type = QStringLiteral("webp"),
                   std::optional<QString> contentType = std::nullopt)
    {
        return awaitTask(Apis::uploadImage(bytes, QStringLiteral("bill"), type, std::move(contentType)));
    }

    // Points WebDavManager at the real server. Cases that don't call this run without a WebDAV
    // configuration, since TearDown() clears it.
    void configureWebDav()
    {
        ASSERT_TRUE(server) << startFailure;
        server->reset();
        awaitTask(KVManager::instance().init());
        // Clients made by the manager get a sleeper that returns at once, so a deletion that is
        // retried doesn't hold the case up for the real pauses. The factory is set before the
        // configuration is saved, so it is in place for clients made from that configuration.
        WebDavManager::instance().setClientFactory([](const WebdavConfig &config) {
            auto client = std::make_unique<WebdavClient>(config.host, config.username, config.password);
            client->setSleeper([](std::chrono::milliseconds) -> QCoro::Task<> { co_return; });
            return client;
        });
        WebdavConfig config;
        config.host = server->baseUrl();
        config.username = QString::fromUtf8(WebdavTestServer::kUser);
        config.password = QString::fromUtf8(WebdavTestServer::kPassword);
        WebDavManager::instance().saveConfig(config);
    }
    // Puts files below the root folder and answers their "webdav://" addresses.
    QStringList putWebDavFiles(const QStringList &paths)
    {
        // A client of its own, so that preparing the files doesn't depend on the manager under
        // test.
        WebdavClient client(server->baseUrl(), QString::fromUtf8(WebdavTestServer::kUser),
                            QString::fromUtf8(WebdavTestServer::kPassword));
        QStringList addresses;
        for (const QString &path : paths) {
            // The section drops the last part of the path: "images/BILL_1.jpg" gives the folder
            // "images", and "keep.jpg" gives nothing, which leaves just the root folder to create.
            awaitTask(client.mkdirs(QStringLiteral("栗朵记账/") + path.section(QLatin1Char('/'), 0, -2)));
            awaitTask(client.upload(QByteArray("jpeg"), QStringLiteral("栗朵记账/") + path));
            addresses.append(QStringLiteral("webdav://") + path);
        }
        return addresses;
    }
    // Looks at the server's folder on disk, so the answer doesn't pass through the client that did
    // the deleting.
    bool onWebDav(const QString &path) const
    {
        return QFile::exists(QDir(server->davFolder()).filePath(QStringLiteral("栗朵记账/") + path));
    }

    FakeServer server_;
    // Built from server_, so it has to be declared after it.
    FakeImageStore store {server_, 42};
    HttpController &http = HttpController::instance();
    RecordingToasts toasts;
};

TEST_F(ImageApisTest, OverseasFlagManualWinsAndTheServersLastsSevenDays)
{
    // The clock stands at ten weeks after the epoch, which makes the ages below exact to the
    // millisecond.
    const ScopedFixedClock clock(QDateTime::fromMSecsSinceEpoch(10 * kWeek));
    KeyValueStore &kv = KeyValueStore::instance();
    EXPECT_EQ(Apis::isOverseas(), std::nullopt);
    // This also stores the server's flag as true. The cases below change only the manual flag and
    // the time, so their expected true without a manual flag comes from here.
    Apis::setOverseas(true);
    EXPECT_EQ(kv.read(QStringLiteral("key_upload_user_overseas_refresh_time_v1")), 10 * kWeek);
    // The limit is inclusive: an age of exactly kWeek still counts, one millisecond more doesn't.
    // A flag without a stored time counts too, and a manual flag is taken whatever the age.
    const struct
    {
        const char *name;
        std::optional<bool> manual;
        std::optional<qint64> storedAgo;
        std::optional<bool> expected;
    } cases[] = {
        {"fresh", std::nullopt, 0, true},
        {"exactly seven days", std::nullopt, kWeek, true},
        {"seven days and 1 ms", std::nullopt, kWeek + 1, std::nullopt},
        {"no time", std::nullopt, std::nullopt, true},
        {"manual false wins over fresh true", false, 0, false},
        {"manual true wins over expired", true, kWeek + 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.manual)
            kv.write(QStringLiteral("key_upload_user_overseas_manual_v1"), *c.manual);
        else
            kv.remove(QStringLiteral("key_upload_user_overseas_manual_v1"));
        // Turns an age into a stored time: an age of kWeek + 1 is written as 9 * kWeek - 1. The
        // else branches remove keys because the previous round's values are still in the store.
        if (c.storedAgo)
            kv.write(QStringLiteral("key_upload_user_overseas_refresh_time_v1"), 10 * kWeek - *c.storedAgo);
        else
            kv.remove(QStringLiteral("key_upload_user_overseas_refresh_time_v1"));
        EXPECT_EQ(Apis::isOverseas(), c.expected);
    }
}

TEST_F(ImageApisTest, UploadsAsTheCredentialsSayAndTheStorageChecksTheSignature)
{
    // An empty type leaves out the dot as well as the ending, and the derived content type is then
    // the bare "image/". A content type that is given replaces the derived one.
    const struct
    {
        const char *name;
        QString type;
        std::optional<QString> contentType;
        QString expectedSuffix;
        QByteArray expectedContentType;
    } cases[] = {
        {"default webp", QStringLiteral("webp"), std::nullopt, QStringLiteral(".webp"), "image/webp"},
        {"bare name", QString(), std::nullopt, QString(), "image/"},
        {"invoice pdf", QStringLiteral("pdf"), QStringLiteral("application/pdf"), QStringLiteral(".pdf"),
         "application/pdf"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The fake server keeps its requests across the rounds, so each round is measured against
        // the count before it.
        const qsizetype before = server_.requestsTo(QStringLiteral("/users/qcloud_token_v1")).size();
        const QString address = upload(QByteArray("picture-bytes"), c.type, c.contentType);
        const QList<FakeRequest> tokens = server_.requestsTo(QStringLiteral("/users/qcloud_token_v1"));
        ASSERT_EQ(tokens.size(), before + 1);
        const nlohmann::ordered_json params = requestParams(tokens.last());
        const QString name = QString::fromStdString(params.value("filename", std::string()));
        // The name is 21 characters from letters, digits, "_" and "-", plus the ending. The ending
        // is escaped so that its dot matches only a dot.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{21}") + QRegularExpression::escape(c.expectedSuffix)
                                       + QStringLiteral("$"))
                        .match(name)
                        .hasMatch())
            << name.toStdString();
        EXPECT_EQ(params.value("tag", std::string()), "bill");
        // The size travels as text; "picture-bytes" is 13 bytes long.
        EXPECT_EQ(params.value("filesize", std::string()), "13");
        EXPECT_FALSE(params.contains("is_overseas")) << "no flag known: none sent";
        // The path is built from the name sent in the credential request, so the object must have
        // been stored under the very name that was asked for.
        const QString path = QStringLiteral("/42/bill/") + name;
        EXPECT_EQ(address, store.objectUrl(path));
        ASSERT_TRUE(store.objects().contains(path));
        EXPECT_EQ(store.objects()[path].bytes, QByteArray("picture-bytes"));
        EXPECT_EQ(store.objects()[path].contentType, c.expectedContentType);
    }
    EXPECT_EQ(store.badSignatures(), 0);
}

TEST_F(ImageApisTest, WithoutCosHostAnOverseasUserGoesToTheAcceleratedHostAndTheFlagIsKept)
{
    // The ".invalid" domain is reserved and doesn't resolve, so an upload to the default host must
    // fail, while the accelerated host is the fake server. The number of PUTs thus tells which
    // host was chosen.
    const ScopedAppSettings settings {{Apis::kCosUploadHostSetting, QStringLiteral("https://upload.invalid")},
                                      {Apis::kCosAccelerateHostSetting, server_.baseUrl()}};
    store.cosHost = std::nullopt;
    store.isOverseas = true;
    EXPECT_FALSE(upload(QByteArray("x")).isEmpty());
    EXPECT_EQ(store.puts(), 1);
    EXPECT_EQ(Apis::isOverseas(), true);
    // The next request sends the kept flag.
    upload(QByteArray("y"));
    // The flag is sent as the text "true", not as a JSON boolean.
    EXPECT_EQ(requestParams(server_.requestsTo(QStringLiteral("/users/qcloud_token_v1")).last()).value("is_overseas", ""),
              "true");
    // The store still holds true from the answers before, yet the new answer's false decides the
    // host for this upload, so the count stays at 2.
    store.isOverseas = false;
    upload(QByteArray("z"));
    EXPECT_EQ(store.puts(), 2) << "a home user goes to the default host, which is not reachable here";
}

TEST_F(ImageApisTest, EveryUploadFailureGivesTheEmptyTextAndOnlyARefusalAToast)
{
    // The faults are set one at a time and undone before the next, so that each empty result has a
    // single cause. Only the first is a refusal with a message; the toast count stays at 1 through
    // the other three.
    store.tokenState = QStringLiteral("fail");
    store.tokenMessage = QStringLiteral("额度不足");
    EXPECT_TRUE(upload(QByteArray("x")).isEmpty());
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("额度不足")});
    store.tokenState = QStringLiteral("ok");
    store.withCredentials = false;
    EXPECT_TRUE(upload(QByteArray("x")).isEmpty());
    store.withCredentials = true;
    store.putStatus = [](int) { return 500; };
    EXPECT_TRUE(upload(QByteArray("x")).isEmpty());
    store.putStatus = {};
    // Credentials never travel in the clear to a host that is not loopback.
    store.cosHost = QStringLiteral("http://storage.example.com");
    EXPECT_TRUE(upload(QByteArray("x")).isEmpty());
    EXPECT_EQ(toasts.messages.size(), 1);
    EXPECT_EQ(store.objects().size(), 0);
}

TEST_F(ImageApisTest, AnInstallationWithoutTheUploadHostSaysItIsNotConfigured)
{
    // With no host in the answer and the flag false, the upload falls back to this setting, and
    // here it is empty. The user is told so and no PUT is tried.
    const ScopedAppSettings settings {{Apis::kCosUploadHostSetting, QString()}};
    store.cosHost = std::nullopt;
    store.isOverseas = false;
    EXPECT_TRUE(upload(QByteArray("x")).isEmpty());
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("图片上传地址未配置")});
    EXPECT_EQ(store.puts(), 0);
}

TEST_F(ImageApisTest, CredentialAnswersReadStrictly)
{
    // The nulls are deliberate: a missing session token, storage host and overseas flag are
    // accepted. The assertion below matters, because the broken variants prove nothing unless this
    // one reads.
    const nlohmann::ordered_json good = nlohmann::ordered_json::parse(R"({
        "credentials": {"tmpSecretId": "id", "tmpSecretKey": "key", "sessionToken": null},
        "bucket_info": {"bucket": "b", "region": "r"}, "cos_path": "/1/a.webp", "cos_url": "https://x.com/1/a.webp",
        "cos_host": null, "is_overseas": null, "startTime": 1, "expiredTime": 2})");
    ASSERT_TRUE(Apis::ImageUploadCredentials::fromJson(good));
    const char *broken[] = {R"({"bucket_info": null})", R"({"cos_path": 5})", R"({"cos_url": "file:///etc/passwd"})",
                            R"({"cos_url": "https://"})", R"({"is_overseas": "yes"})", R"({"startTime": "1"})",
                            R"({"credentials": {"tmpSecretId": "id"}})", R"({"cos_host": 7})"};
    for (const char *change : broken) {
        nlohmann::ordered_json json = good;
        // update() replaces top-level values whole and doesn't merge objects, so the variant with
        // only "tmpSecretId" has lost its "tmpSecretKey".
        json.update(nlohmann::ordered_json::parse(change));
        EXPECT_FALSE(Apis::ImageUploadCredentials::fromJson(json)) << change;
    }
}

TEST_F(ImageApisTest, BatchBase64AnswersTheAddressesInOrderOrNothing)
{
    const QStringList addresses
        = awaitTask(Apis::batchUploadBase64Image({QStringLiteral("aaa"), QStringLiteral("bbb")}, QStringLiteral("mem")));
    EXPECT_EQ(addresses, store.batchAddresses(2));
    const nlohmann::ordered_json params = requestParams(server_.requestsTo(QStringLiteral("/users/qcloud_base64_batch")).last());
    EXPECT_EQ(params["tag"], "mem");
    EXPECT_EQ(params["images"], nlohmann::ordered_json::array({"aaa", "bbb"}));
    // Replaces the batch answer with a refusal; the result is then an empty list.
    server_.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/qcloud_base64_batch"), QStringLiteral("fail"));
    EXPECT_TRUE(awaitTask(Apis::batchUploadBase64Image({QStringLiteral("aaa")}, QStringLiteral("mem"))).isEmpty());
}

TEST_F(ImageApisTest, DeleteReachesOnlyTheUsersOwnPicturesOnTheOwnHosts)
{
    const ScopedAppSettings settings {{"image_storage_site", QStringLiteral("https://img.example.com")},
                                      {"share_page_site", QStringLiteral("https://share.example.com")}};
    const QString path = QStringLiteral("/users/qcloud_image_delete");
    // Refused in turn: another user's folder on an own host, the right folder on a foreign host, a
    // local path, a "file:" address, the empty text, and a WebDAV address while no WebDAV is
    // configured.
    for (const QString &reference :
         {QStringLiteral("https://img.example.com/77/bill/other.webp"),
          QStringLiteral("https://evil.example.com/42/bill/mine.webp"), QStringLiteral("/home/user/.ssh/id_rsa"),
          QStringLiteral("file:icons/a.png"), QString(), QStringLiteral("webdav://images/a.jpg")})
        awaitTask(Apis::deleteImage(reference));
    awaitTask(Apis::deleteImage(std::nullopt));
    EXPECT_TRUE(server_.requestsTo(path).isEmpty());

    // Both configured sites count as own hosts, provided that the path starts with the signed-in
    // user's id.
    awaitTask(Apis::deleteImage(QStringLiteral("https://img.example.com/42/bill/mine.webp")));
    awaitTask(Apis::deleteImage(QStringLiteral("https://share.example.com/42/share/s.json")));
    const QList<FakeRequest> posted = server_.requestsTo(path);
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(requestParams(posted.first())["url"], "https://img.example.com/42/bill/mine.webp");

    // The address that was accepted above is now ignored, because without a user no folder is the
    // user's own.
    signInForTest(0);
    awaitTask(Apis::deleteImage(QStringLiteral("https://img.example.com/42/bill/mine.webp")));
    EXPECT_EQ(server_.requestsTo(path).size(), 2) << "nobody signed in";
}

TEST_F(ImageApisTest, WebDavPicturesAreDeletedOnlyBelowImages)
{
    configureWebDav();
    const QStringList addresses = putWebDavFiles({QStringLiteral("images/BILL_1.jpg"), QStringLiteral("keep.jpg")});
    awaitTask(Apis::deleteImage(addresses[1]));
    // Starts with "images/" but resolves to "keep.jpg", so a check of the prefix alone would
    // delete the file.
    awaitTask(Apis::deleteImage(QStringLiteral("webdav://images/../keep.jpg")));
    awaitTask(Apis::deleteImage(QStringLiteral("webdav://../x")));
    EXPECT_TRUE(onWebDav(QStringLiteral("keep.jpg")));
    // The counterpart: this deletion works, so "keep.jpg" survived by the rule and not because
    // WebDAV was out of reach.
    awaitTask(Apis::deleteImage(addresses[0]));
    EXPECT_FALSE(onWebDav(QStringLiteral("images/BILL_1.jpg")));
    EXPECT_TRUE(server_.requestsTo(QStringLiteral("/users/qcloud_image_delete")).isEmpty());
}

TEST_F(ImageApisTest, BatchDeleteRunsWebDavInGroupsOfFiveStoppingAtAFailureAndSendsOnlyOwnAddresses)
{
    configureWebDav();
    QStringList paths;
    // Names are padded to two digits, from BILL_00 to BILL_11. Twelve files make groups of five,
    // five and two.
    for (int i = 0; i < 12; ++i)
        paths.append(QStringLiteral("images/BILL_%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    QStringList addresses = putWebDavFiles(paths);
    // The list is given twice, 24 addresses for 12 files; the repeats must not keep a file from
    // being deleted.
    awaitTask(Apis::batchDeleteImage(addresses + addresses));
    for (const QString &path : paths)
        EXPECT_FALSE(onWebDav(path)) << path.toStdString();

    // A missing file in the first group: that group runs to its end, the
    // later ones are skipped.
    addresses = putWebDavFiles(paths);
    // The first group becomes 00, 01, missing, 02, 03. It runs to its end, so four real files go
    // and those from index 4 on stay, which is the "i >= 4" below.
    addresses.insert(2, QStringLiteral("webdav://images/missing.jpg"));
    // Of these only the first is sent on: the others belong to user 77, are a local file, or use
    // plain http.
    addresses.append({QStringLiteral("https://img.example.com/42/bill/a.webp"),
                      QStringLiteral("https://img.example.com/77/bill/b.webp"), QStringLiteral("file:c.png"),
                      QStringLiteral("http://img.example.com/42/bill/d.webp")});
    awaitTask(Apis::batchDeleteImage(addresses));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(onWebDav(paths[i]), i >= 4) << i;
    // The server's share is still posted although the WebDAV part stopped early. The single
    // request also shows that the first call, with WebDAV addresses alone, posted nothing.
    const QList<FakeRequest> posted = server_.requestsTo(QStringLiteral("/users/qcloud_batch_delete"));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(requestParams(posted.first())["urls"],
              nlohmann::ordered_json::array({"https://img.example.com/42/bill/a.webp"}));
}

} // namespace
} // namespace image_apis_test
