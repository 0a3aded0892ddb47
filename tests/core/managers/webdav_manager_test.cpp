// The WebDAV store against a real Apache: the settings as stored (without
// their password), and the automatic backup with its retention, which keeps
// the newest automatic files and never touches a manual one.
#include "common/app_settings.h"
#include "common/http_fetch.h"
#include "common/file_util.h"
#include "core/http/http_controller.h"
#include "core/http/webdav_client.h"
#include "core/managers/backup_sync_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/webdav_manager.h"
#include "platform/credential_store.h"
#include "platform/standard_directories.h"

#include "support/await_task.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/reference_aes_crypt.h"
#include "support/silent_server.h"
#include "support/test_environment.h"
#include "support/webdav_test_server.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace webdav_manager_test {
namespace {

using Json = WebdavConfig::Json;

// The account that configured() and putFiles() both log in with, so the manager and the test's own
// client see the same folder on the server.
const QString kUser = QString::fromUtf8(WebdavTestServer::kUser);
const QString kPassword = QString::fromUtf8(WebdavTestServer::kPassword);
// One day in milliseconds, 24 * 60 * 60 * 1000. Being qint64, it keeps daysAgo * kDay in 64 bits;
// a plain int would overflow from 25 days on.
constexpr qint64 kDay = 86400000;

TEST(WebdavConfigTest, ReadsStrictlyAndDerivesTheRootAndQuality)
{
    // Every key is present here, because the round trip below compares whole objects: a key that
    // toJson() dropped or added would break the equality.
    const Json full = Json::parse(R"({"host":"https://dav.example/","username":"u","password":"","dir":"backup/app",
        "filenum":3,"duration":86400,"autobackup":true,"lastBackupTime":5,"saveImage":true,"quality":2})");
    const std::optional<WebdavConfig> read = WebdavConfig::fromJson(full);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->rootDir(), QStringLiteral("backup/app"));
    EXPECT_EQ(read->qualityDescription(), QStringLiteral("标清(720p)"));
    EXPECT_EQ(read->toJson(), full);
    EXPECT_EQ(WebdavConfig::fromJson(read->toJson()), read);

    // Each row spoils one thing in a fresh copy of the full object, so a refusal can be pinned on
    // that change alone. A wrong type is refused even where the text could be converted, such as
    // "3" for filenum, while a null dir and absent saveImage and quality are accepted.
    const struct
    {
        const char *name;
        std::function<void(Json &)> change;
        bool readable;
    } cases[] = {
        {"no host", [](Json &j) { j.erase("host"); }, false},
        {"numeric password", [](Json &j) { j["password"] = 5; }, false},
        {"text filenum", [](Json &j) { j["filenum"] = "3"; }, false},
        {"fractional duration", [](Json &j) { j["duration"] = 1.5; }, false},
        {"no lastBackupTime", [](Json &j) { j.erase("lastBackupTime"); }, false},
        {"numeric dir", [](Json &j) { j["dir"] = 1; }, false},
        {"null dir", [](Json &j) { j["dir"] = nullptr; }, true},
        {"no saveImage or quality", [](Json &j) { j.erase("saveImage"), j.erase("quality"); }, true},
        {"text autobackup", [](Json &j) { j["autobackup"] = "true"; }, false},
    };
    for (const auto &entry : cases) {
        Json changed = full;
        entry.change(changed);
        EXPECT_EQ(WebdavConfig::fromJson(changed).has_value(), entry.readable) << entry.name;
    }
    // Fallbacks: a dir of nothing but spaces gives the default root folder, and a quality outside
    // the known values gives the description for original images.
    WebdavConfig blank = *read;
    blank.dir = QStringLiteral("   ");
    blank.quality = 7;
    EXPECT_EQ(blank.rootDir(), QStringLiteral("栗朵记账"));
    EXPECT_EQ(blank.qualityDescription(), QStringLiteral("原图"));
}

// Fixture that points the singleton manager at the shared test server and replaces its clock,
// client factory and toast presenter. These replacements outlive a single test unless TearDown()
// takes them back.
class WebDavManagerTest : public WebdavServerSuite<ManagerDatabaseTest>
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the key-value store is initialised on top of it. A
        // failed assertion about the server ends SetUp() and the test body is skipped, but
        // TearDown() still runs.
        ManagerDatabaseTest::SetUp();
        ASSERT_TRUE(server) << startFailure;
        server->reset();
        awaitTask(KVManager::instance().init());
        // The lambda reads the member at each call, so a test moves the manager's time simply by
        // changing now.
        manager().setClock([this] { return now; });
        manager().setClientFactory([](const WebdavConfig &config) {
            auto client = std::make_unique<WebdavClient>(config.host, config.username, config.password);
            // The sleeper finishes at once, so any pause the client asks for between attempts
            // costs the test no time.
            client->setSleeper([](std::chrono::milliseconds) -> QCoro::Task<> { co_return; });
            return client;
        });
        setToastPresenter(&toasts);
    }
    void TearDown() override
    {
        setToastPresenter(nullptr);
        // Clearing the config queues a write, which must finish before the base fixture is torn
        // down. Without this the next test would also start with these settings.
        manager().saveConfig(std::nullopt);
        awaitTask(KVManager::instance().waitForPendingWrites());
        // The clock lambda holds this fixture's address, so it has to go before the fixture is
        // destroyed. The sync waiter is set by one test only but is cleared here for all.
        manager().setClock({});
        manager().setClientFactory({});
        manager().setSyncWaiter({});
        ManagerDatabaseTest::TearDown();
    }

    static WebDavManager &manager() { return WebDavManager::instance(); }

    // Fields not set here keep their defaults, among them dir, which leads to the default root
    // folder, and lastBackupTime, which leaves a backup due.
    WebdavConfig configured(int filenum, const QString &password = kPassword) const
    {
        WebdavConfig config;
        config.host = server->baseUrl();
        config.username = kUser;
        config.password = password;
        config.filenum = filenum;
        return config;
    }

    // Files put on the server through WebDAV, then dated `daysAgo` days
    // before now on the server's disk.
    void putFiles(const QList<std::pair<QString, int>> &files)
    {
        WebdavClient client(server->baseUrl(), kUser, kPassword);
        awaitTask(client.mkdirs(QStringLiteral("栗朵记账")));
        // A folder with a backup's name is no backup.
        awaitTask(client.mkdir(QStringLiteral("栗朵记账/folder.zip.velnor")));
        for (const auto &[name, daysAgo] : files) {
            awaitTask(client.upload(QByteArray("old"), QStringLiteral("栗朵记账/") + name));
            // An upload gets the server's current time, so the age is set on the disk afterwards.
            // QFile can change the time only while the file is open. With daysAgo 4 the file is
            // dated now - 345600000 ms.
            QFile file(QDir(server->davFolder()).filePath(QStringLiteral("栗朵记账/") + name));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QDateTime::fromMSecsSinceEpoch(now - daysAgo * kDay),
                                         QFileDevice::FileModificationTime));
        }
    }

    static QStringList serverFiles()
    {
        // Listing files only leaves out folder.zip.velnor, which putFiles() creates as a folder.
        QStringList names = QDir(QDir(server->davFolder()).filePath(QStringLiteral("栗朵记账")))
                                .entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        return names;
    }

    // Backup archives still lying in the temporary folder; an empty list means the manager removed
    // its local copy.
    static QStringList localBackups()
    {
        return QDir(directories().temporaryPath()).entryList({QStringLiteral("*.velnor")}, QDir::Files);
    }

    // Cut to a whole second, as fine as the time in a backup's name goes: 1700000000987 becomes
    // 1700000000000.
    qint64 now = QDateTime::currentMSecsSinceEpoch() / 1000 * 1000;
    RecordingToasts toasts;
};

TEST_F(WebDavManagerTest, StoresTheSettingsWithoutThePasswordAndReadsThemBack)
{
    manager().saveConfig(configured(3));
    awaitTask(KVManager::instance().waitForPendingWrites());
    // The write has been awaited, so the value can be read back and dereferenced directly.
    const Json stored
        = Json::parse(KVManager::instance().read(QLatin1String(KVManager::kWebDavConfigKey))->toStdString());
    EXPECT_EQ(stored["password"], "");
    // The password lives in the credential store under a key built from host and user, so init()
    // has to join the two stores to give back a complete config.
    EXPECT_EQ(awaitTask(credentialStore().read(KVManager::webDavCredentialKey(server->baseUrl(), kUser))), kPassword);

    awaitTask(manager().init());
    ASSERT_TRUE(manager().config());
    EXPECT_EQ(manager().config()->password, kPassword);

    // An unreadable value counts as not configured.
    awaitTask(KVManager::instance().write(QLatin1String(KVManager::kWebDavConfigKey), QStringLiteral("{\"host\":1}")));
    awaitTask(manager().init());
    EXPECT_FALSE(manager().config());
    // Without a config the listing is empty rather than an error.
    EXPECT_TRUE(awaitTask(manager().getFiles()).isEmpty());
}

TEST_F(WebDavManagerTest, AutomaticBackupKeepsTheNewestAutomaticFilesAndNoManualOneGoes)
{
    const struct
    {
        // The limit counts automatic files including the one just made. With 3, the new file,
        // auto_c and auto_b stay and auto_a, the oldest, goes; with 1 only the new one stays. With
        // 5 there are just four, and -1 removes nothing.
        int filenum;
        QStringList remaining;
    } cases[] = {
        {3, {QStringLiteral("auto_b.zip.velnor"), QStringLiteral("auto_c.zip.velnor")}},
        {5,
         {QStringLiteral("auto_a.zip.velnor"), QStringLiteral("auto_b.zip.velnor"),
          QStringLiteral("auto_c.zip.velnor")}},
        {-1,
         {QStringLiteral("auto_a.zip.velnor"), QStringLiteral("auto_b.zip.velnor"),
          QStringLiteral("auto_c.zip.velnor")}},
        {1, {}},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.filenum);
        server->reset();
        // The manual backup is older than every automatic one, so a retention that went by age
        // alone would delete it first.
        putFiles({{QStringLiteral("manual.zip.velnor"), 9},
                  {QStringLiteral("auto_a.zip.velnor"), 4},
                  {QStringLiteral("auto_b.zip.velnor"), 3},
                  {QStringLiteral("auto_c.zip.velnor"), 2},
                  {QStringLiteral("notes.txt"), 8}});
        // Saving a fresh config also resets lastBackupTime; otherwise the second pass would find
        // nothing due, as now does not move between passes.
        manager().saveConfig(configured(entry.filenum));
        toasts.messages.clear();
        awaitTask(manager().checkAutoBackup());
        EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("已自动备份至网盘")});
        // The name carries the clock's time in the local time zone, to the second.
        const QString made = QStringLiteral("auto_")
            + QDateTime::fromMSecsSinceEpoch(now).toString(QStringLiteral("yyyyMMddHHmmss"))
            + QStringLiteral(".zip.velnor");
        QStringList expected = entry.remaining;
        expected << made << QStringLiteral("manual.zip.velnor") << QStringLiteral("notes.txt");
        expected.sort();
        EXPECT_EQ(serverFiles(), expected);
        EXPECT_EQ(manager().config()->lastBackupTime, now);
        EXPECT_EQ(localBackups(), QStringList());
        QFile uploaded(QDir(server->davFolder()).filePath(QStringLiteral("栗朵记账/") + made));
        ASSERT_TRUE(uploaded.open(QIODevice::ReadOnly));
        // Decrypting with the app's backup password shows that the uploaded file is a readable
        // encrypted archive.
        EXPECT_TRUE(reference_aes::referenceDecrypt(uploaded.readAll(), AppSettings::instance().backupFilePassword()));
    }

    // Listed newest first, without folders or other files (the last case
    // kept one automatic file).
    const QList<WebdavFileInfo> files = awaitTask(manager().getFiles());
    ASSERT_EQ(files.size(), 2);
    // The new file's name goes on with the year, so "auto_2" tells it from auto_a, auto_b and
    // auto_c.
    EXPECT_TRUE(files[0].name().startsWith(QStringLiteral("auto_2")));
    EXPECT_EQ(files[1].name(), QStringLiteral("manual.zip.velnor"));

    // 23 hours later nothing is due.
    now += 23 * 3600 * 1000;
    // The last backup was stamped with the old now, so 82800000 ms have passed, one hour short of
    // a day.
    const QStringList before = serverFiles();
    awaitTask(manager().checkAutoBackup());
    EXPECT_EQ(serverFiles(), before);
    EXPECT_TRUE(loggedText().contains(QStringLiteral("备份时间不满足")));
}

TEST_F(WebDavManagerTest, AFailedUploadKeepsTheTimeAndASecondCheckWhileBusyReturns)
{
    WebdavConfig config = configured(3, QStringLiteral("wrong"));
    // A small non-zero time makes the backup long overdue and would show any overwrite after the
    // failure.
    config.lastBackupTime = 7;
    manager().saveConfig(config);
    // Even a zero sleep suspends the coroutine until the event loop runs, so the first check
    // returns here while still busy.
    manager().setSyncWaiter([]() -> QCoro::Task<> { co_await QCoro::sleepFor(std::chrono::milliseconds(0)); });
    QCoro::Task<> first = manager().checkAutoBackup();
    EXPECT_TRUE(manager().isBusy());
    awaitTask(manager().checkAutoBackup());
    EXPECT_TRUE(loggedText().contains(QStringLiteral("正在自动备份中...")));
    awaitTask(std::move(first));
    EXPECT_FALSE(manager().isBusy());
    // Exactly one toast: the check turned away as busy adds none.
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("网盘备份失败")});
    EXPECT_EQ(manager().config()->lastBackupTime, 7);
    EXPECT_EQ(localBackups(), QStringList());
    // The password must not reach the log, not even when the login fails.
    EXPECT_FALSE(loggedText().contains(QStringLiteral("wrong")));
}

TEST_F(WebDavManagerTest, PhotoPathsAndAddressesUseTheRootFolder)
{
    manager().saveConfig(configured(3));
    EXPECT_EQ(manager().getUrl(QStringLiteral("webdav://images/BILL_x.jpg")),
              QStringLiteral("栗朵记账/images/BILL_x.jpg"));
    // The result has no root folder in front, unlike getUrl(). The kind is upper-cased and the
    // extension comes from the source file; the time and random part vary, so only the length is
    // compared.
    const QString path = manager().randomImagePath(QStringLiteral("/tmp/a.jpg"), {}, QStringLiteral("item"));
    EXPECT_TRUE(path.startsWith(QStringLiteral("images/ITEM_"))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".jpg")));
    EXPECT_EQ(path.size(), QStringLiteral("images/ITEM_20250101120000_abcdef.jpg").size());
    EXPECT_TRUE(awaitTask(manager().testConfig(configured(3))));
    EXPECT_FALSE(awaitTask(manager().testConfig(configured(3, QStringLiteral("wrong")))));
}

TEST_F(WebDavManagerTest, ACancelledTokenAbortsARunningDownloadAndLeavesNoFile)
{
    SilentServer silent;
    ASSERT_TRUE(silent.isListening());
    WebdavConfig config = configured(3);
    config.host = silent.baseUrl();
    manager().saveConfig(config);
    // What lies in the temporary folder beside the log.
    const auto files = [] {
        QStringList names = QDir(directories().temporaryPath()).entryList(QDir::Files);
        names.removeAll(QStringLiteral("velnor.log"));
        return names;
    };
    const QStringList before = files();
    WebdavFileInfo file;
    file.path = QStringLiteral("/栗朵记账/20250101120000.zip.velnor");

    const auto cancel = std::make_shared<HttpCancelToken>();
    bool failed = false;
    bool done = false;
    // The captures live in the lambda object, not in the coroutine, so run must stay alive until
    // the coroutine ends. done is set on success as well as on NetworkError, so the wait below
    // ends either way.
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await manager().download(file, cancel);
        } catch (const NetworkError &) {
            failed = true;
        }
        done = true;
    };
    QCoro::Task<> downloading = run();
    // Waiting for the request to arrive makes sure the cancel hits a transfer under way, not one
    // that has yet to start.
    ASSERT_TRUE(processEventsUntil([&] { return silent.hasReceived(); }));
    EXPECT_FALSE(done);
    cancel->cancel();
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    EXPECT_TRUE(failed);
    EXPECT_EQ(files(), before);

    // A token cancelled before the listing sends nothing.
    bool listed = false;
    try {
        // The same token is used again: once cancelled it stays so, and getFiles() throws instead
        // of returning an empty list.
        awaitTask(manager().getFiles(cancel));
        listed = true;
    } catch (const NetworkError &) {
    }
    EXPECT_FALSE(listed);
}

} // namespace
} // namespace webdav_manager_test
