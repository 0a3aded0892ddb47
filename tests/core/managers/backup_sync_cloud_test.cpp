// The cloud backup against the fake server's backup service over real HTTP:
// the strict readers of its answers, the signed upload and its
// registration, the synchronisation's decision between two installations
// of one account, and the checks that run without the user asking.
#include "common/app_settings.h"
#include "common/backup_prompts.h"
#include "common/clock.h"
#include "common/confirm_dialog.h"
#include "common/errors.h"
#include "common/file_util.h"
#include "common/pin_code_prompt.h"
#include "core/db/change_stream.h"
#include "common/tip_dialog.h"
#include "common/toast.h"
#include "core/db/beans/shopping_records.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/cloud_backup_apis.h"
#include "core/http/http_controller.h"
#include "core/managers/backup_sync_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/webdav_manager.h"
#include "platform/key_value_store.h"
#include "platform/standard_directories.h"

#include "support/await_task.h"
#include "support/fake_backup_service.h"
#include "support/fake_server.h"
#include "support/manager_test_support.h"
#include "support/manual_timer_source.h"
#include "support/recording_toasts.h"
#include "support/backup_file_reader.h"
#include "support/signed_in_user.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace backup_sync_cloud_test {
namespace {

using Json = nlohmann::ordered_json;

// The state that makes an installation count as synchronised or not. switchTo moves exactly these
// keys, so a key missing from the list would leak from one installation into the other.
const QStringList kSyncKeys = {QStringLiteral("key_last_sync_backup_time"), QStringLiteral("key_last_sync_local_time"),
                               QStringLiteral("key_last_sync_hash"), QStringLiteral("key_pending_sync_backup_hash")};

// One installation's own state besides the database: its id and its
// device-local synchronisation keys.
struct Installation
{
    QString uuid;
    // Holds just the keys that existed when the installation was left. Absence has a meaning of
    // its own, since an installation without a last backup time has never synchronised.
    QMap<QString, KeyValueStore::Json> keys;
    QString databaseFile; // a backup file of its data while another one runs
};

// Puts the manager between a fake server and presenters that record what they are shown and answer
// from the members below. The managers, the key-value store and the presenter slots are shared by
// the whole process, while the installed lambdas capture this object. Whatever SetUp installs must
// therefore be taken out again in TearDown.
class CloudBackupTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        HttpController::instance().setBaseUrl(server.baseUrl());
        signInForTest(42);
        setToastPresenter(&toasts);
        // From here on time passes for timers only through timers.advance, so a synchronisation
        // stays in its completion window until a test ends it.
        TimerSource::setCurrent(&timers);
        // The answer is read when the dialog is asked for, so a test can change dialogAnswer
        // between two calls. Title and message are stored as one string joined by "|", the form
        // the expectations compare with.
        setConfirmDialogPresenter([this](const QString &title, const QString &message, const QString &,
                                         const QString &) -> QCoro::Task<std::optional<bool>> {
            dialogs.append(title + QStringLiteral("|") + message);
            co_return dialogAnswer;
        });
        setTipDialogPresenter([this](const QString &title, const QString &message) -> QCoro::Task<> {
            dialogs.append(title + QStringLiteral("|") + message);
            co_return;
        });
        setBackupConfirmSheetPresenter([this](const BackupConfirmRequest &request) -> QCoro::Task<bool> {
            sheets.append(request);
            co_return sheetAnswer;
        });
        // Unlike the two dialog presenters above it records the title alone, which lets the
        // reminder test look for an exact entry.
        setAlertCheckPresenter([this](const QString &title, const QString &, const QString &,
                                      const QString &) -> QCoro::Task<QList<bool>> {
            dialogs.append(title);
            co_return alertAnswer;
        });
        KeyValueStore &store = KeyValueStore::instance();
        // The store outlives a single test, so keys left by an earlier one would make this
        // installation look synchronised.
        for (const QString &key : kSyncKeys)
            store.remove(key);
        for (const char *key : {BackupSyncManager::kTipRecover, BackupSyncManager::kNoticeKey})
            store.remove(QLatin1String(key));
        DB::instance().setManagersRebinder([]() -> QCoro::Task<> { co_await KVManager::instance().init(); });
        // Every opening, also the reopening after a restore, as start-up registers it.
        dbInitedCallback = [] { BackupSyncManager::instance().onDBInited(); };
        // The base SetUp ran before the callback was assigned, so this first call is made by hand.
        manager().onDBInited();
        awaitTask(KVManager::instance().init());
        // The manager is one instance for all tests; a refusal or a busy state from an earlier one
        // must not carry over.
        manager().resetRunState();
        // The readers return the members as they are at the moment of the call. Assigning `uuid`
        // or `on` in a test is therefore enough to change what the manager sees next.
        manager().setLocalUuidReader([this] { return uuid; });
        manager().setSwitchesReader([this] { return on; });
        manager().setBackupSettingsOpener([this]() -> QCoro::Task<> {
            ++settingsOpened;
            co_return;
        });
    }

    void TearDown() override
    {
        // Has to come first, while the manual timers are still installed. A completion still
        // pending could not be run out once the timer source is reset further down.
        drainCompletion();
        // Uploads keep their local file in the temporary folder, as a
        // start of the program would find them; the next case must not.
        const QDir temporary(directories().temporaryPath());
        for (const QString &name : temporary.entryList({QStringLiteral("*.velnor")}, QDir::Files))
            QFile::remove(temporary.filePath(name));
        manager().setLocalUuidReader({});
        manager().setSwitchesReader({});
        manager().setBackupSettingsOpener({});
        manager().resetRunState();
        DB::instance().setManagersRebinder({});
        dbInitedCallback = {};
        setConfirmDialogPresenter({});
        setTipDialogPresenter({});
        setBackupConfirmSheetPresenter({});
        setAlertCheckPresenter({});
        TimerSource::setCurrent(nullptr);
        setToastPresenter(nullptr);
        // User id 0 means signed out.
        signInForTest(0);
        ManagerDatabaseTest::TearDown();
    }

    static BackupSyncManager &manager() { return BackupSyncManager::instance(); }

    // Lets the completion window of the last synchronisation run out.
    void drainCompletion() { timers.advance(3000); }

    // A bill saved as the application saves one: the row and its announcement.
    static void saveBill(const QString &mark)
    {
        // Inserting the row does not tell the manager that the data changed; the announcement
        // does. Waiting until the hash has settled keeps a later synchronisation from comparing
        // the state before this bill.
        insertBill(mark);
        DB::instance().streamController().announce(QStringLiteral("bill_record"));
        awaitTask(manager().waitForDataHashSettled());
    }

    static QString dataHash()
    {
        // An empty string means that no hash is stored at the moment.
        return KVManager::instance().read(QLatin1String(KVManager::kDataHashKey)).value_or(QString());
    }

    static qint64 bills() { return integers(QStringLiteral("SELECT count(*) FROM bill_record")).value(0); }

    // Leaves the running installation for `next`: its data go into a
    // backup file of its own, `next`'s data come back from its file.
    void switchTo(Installation &current, Installation &next)
    {
        // The order matters: the backup must be taken before the other installation's data replace
        // the database, and the old keys must be gone before the new ones are written. On the
        // first visit `next` has no file, so it starts with the data that are already there.
        current.uuid = uuid;
        current.databaseFile = awaitTask(manager().backup());
        KeyValueStore &store = KeyValueStore::instance();
        current.keys.clear();
        for (const QString &key : kSyncKeys) {
            // Reading only what exists keeps an absent key absent when the installation returns,
            // instead of bringing it back with an empty value.
            if (store.hasData(key))
                current.keys.insert(key, store.read(key));
            store.remove(key);
        }
        uuid = next.uuid;
        for (auto it = next.keys.cbegin(); it != next.keys.cend(); ++it)
            store.write(it.key(), it.value());
        if (!next.databaseFile.isEmpty()) {
            // The keys written above have to survive this restore, as the synchronisations that
            // follow depend on them. The file is used once: clearing its name prevents a stale
            // restore, and the next departure writes a new one.
            awaitTask(manager().restore(next.databaseFile));
            FileUtil::deleteFile(next.databaseFile);
            next.databaseFile.clear();
        }
        awaitTask(manager().waitForDataHashSettled());
    }

    // A registered record as the server would give it for this data.
    std::optional<BackupBean> uploadAndRecord()
    {
        // The upload alone leaves just the pending hash behind; updateSyncInfo is what makes the
        // installation count as synchronised. When no record comes back, nothing is recorded.
        const std::optional<BackupBean> uploaded = awaitTask(manager().uploadBackup());
        if (uploaded)
            awaitTask(manager().updateSyncInfo(*uploaded));
        return uploaded;
    }

    // Must stay in front of `service` and `settings`: members are initialised in the order of
    // declaration, and both are built from the server.
    FakeServer server;
    FakeBackupService service {server};
    ScopedBackupSettings settings {server.baseUrl()};
    RecordingToasts toasts;
    ManualTimerSource timers;
    QString uuid = QStringLiteral("installation-A");
    BackupSyncManager::Switches on;
    QStringList dialogs;
    std::optional<bool> dialogAnswer = false;
    QList<BackupConfirmRequest> sheets;
    bool sheetAnswer = false;
    // Two independent answers: the first opens the backup settings, the second stops the reminder
    // for good.
    QList<bool> alertAnswer {false, false};
    int settingsOpened = 0;
};

// A field may be absent, but one with the wrong type is refused rather than converted: "3" is no
// bill_count and 1 is no boolean. Null is accepted for some fields, such as url and file_size, but
// not for update_time.
TEST(CloudBackupAnswersTest, RecordsAndCredentialsAreReadStrictly)
{
    const struct
    {
        const char *json;
        bool parses;
    } records[] = {
        {R"({})", true},
        {R"({"update_time": 1700000000000, "file_md5": "h", "client_uuid": "u", "url": "https://x/b.zip.velnor",
             "device_name": "PC", "encrypted": true, "file_size": 3, "bill_count": 2, "file_key": "k"})",
         true},
        {R"({"file_md5": null, "url": null, "encrypted": null, "file_size": null, "bill_count": null})", true},
        {R"({"update_time": null})", false},
        {R"({"update_time": "2024-01-01"})", false},
        {R"({"bill_count": "3"})", false},
        {R"({"encrypted": 1})", false},
        {R"({"file_key": 5})", false},
        {R"({"device_name": ["PC"]})", false},
    };
    for (const auto &entry : records) {
        SCOPED_TRACE(entry.json);
        bool parsed = true;
        try {
            // The bean is thrown away, since only parsing counts here. An exception other than
            // TypeError is not caught and fails the test.
            BackupBean::fromJson(Json::parse(entry.json));
        } catch (const TypeError &) {
            parsed = false;
        }
        EXPECT_EQ(parsed, entry.parses);
    }
    // Parsing and validity are separate questions: an empty object parses, yet the record is not
    // valid and shows placeholders for its date and device.
    const BackupBean empty = BackupBean::fromJson(Json::object());
    EXPECT_FALSE(empty.isValid());
    EXPECT_EQ(empty.backDate(), QStringLiteral("?"));
    EXPECT_EQ(empty.device(), QStringLiteral("其他设备"));

    const Json good = Json::parse(R"({"credentials": {"tmpSecretId": "i", "tmpSecretKey": "k"},
        "bucket_info": {"bucket": "b", "region": "r"}, "cos_path": "/backup/a", "cos_url": "https://x/a"})");
    EXPECT_EQ(Apis::readBackupCredentials(good).cosPath, QStringLiteral("/backup/a"));
    const char *broken[] = {"credentials", "bucket_info", "cos_path", "cos_url"};
    // Each round starts from a fresh copy of the good answer, so exactly one key is missing at a
    // time.
    for (const char *key : broken) {
        Json missing = good;
        missing.erase(key);
        EXPECT_THROW(Apis::readBackupCredentials(missing), TypeError) << key;
    }
    for (const char *change : {R"({"cos_path": "/backup/../other"})", R"({"bucket_info": {"bucket": 1, "region": "r"}})",
                               R"({"is_overseas": "yes"})", R"({"startTime": "now"})"}) {
        Json changed = good;
        // The update replaces whole top-level values, so the changed bucket_info stands in for the
        // good one entirely. The first change is of the right type but is refused for the ".." in
        // its path.
        changed.update(Json::parse(change));
        EXPECT_THROW(Apis::readBackupCredentials(changed), TypeError) << change;
    }

    // The upload host: an https or loopback "cos_host", else the
    // configured one for the user's region.
    ScopedBackupSettings settings(QStringLiteral("https://upload.example"));
    const struct
    {
        std::optional<QString> cosHost;
        std::optional<bool> overseas;
        QString host;
    } hosts[] = {
        {QStringLiteral("https://cos.example/"), std::nullopt, QStringLiteral("https://cos.example")},
        {QStringLiteral("http://127.0.0.1:9"), std::nullopt, QStringLiteral("http://127.0.0.1:9")},
        {QStringLiteral("http://cos.example"), std::nullopt, QStringLiteral("https://upload.example")},
        {std::nullopt, true, QStringLiteral("https://upload.example/accelerated")},
        {std::nullopt, false, QStringLiteral("https://upload.example")},
    };
    for (const auto &entry : hosts) {
        Apis::BackupUploadCredentials credentials = Apis::readBackupCredentials(good);
        // Set after parsing, so that these rows test the choice of host apart from the reading of
        // the answer.
        credentials.cosHost = entry.cosHost;
        credentials.isOverseas = entry.overseas;
        EXPECT_EQ(Apis::backupUploadHost(credentials), entry.host);
    }
}

TEST_F(CloudBackupTest, UploadStoresASignedFileThatOtherReadersOpenAndRegistersTheHash)
{
    insertBill(QStringLiteral("one"));
    insertBill(QStringLiteral("two"));
    const std::optional<BackupBean> record = awaitTask(manager().uploadBackup());
    ASSERT_TRUE(record && record->isValid());
    EXPECT_TRUE(service.refusedUploads().isEmpty()) << service.refusedUploads().join(u',').toStdString();
    ASSERT_EQ(service.objects().size(), 1);

    // The size announced when asking for credentials must equal the byte count of the object that
    // was then stored.
    const FakeRequest token = server.requestsTo(QStringLiteral("/users/qcloud_token_v1")).constLast();
    EXPECT_EQ(token.query.queryItemValue(QStringLiteral("tag")), QStringLiteral("db"));
    EXPECT_TRUE(token.query.queryItemValue(QStringLiteral("filename")).endsWith(QStringLiteral(".zip.velnor")));
    EXPECT_EQ(token.query.queryItemValue(QStringLiteral("filesize")).toLongLong(),
              service.objects().first().size());
    // The field file_md5 carries the data hash kept by KVManager. Later synchronisations compare
    // this value with the local hash to see whether both sides hold the same data.
    const Json registered = requestParams(server.requestsTo(QStringLiteral("/users/encrypted_backup")).constLast());
    EXPECT_EQ(registered["file_md5"], dataHash().toStdString());
    EXPECT_EQ(registered["client_uuid"], "installation-A");
    EXPECT_EQ(registered["bill_count"], 2);
    EXPECT_FALSE(registered["device_name"].get<std::string>().empty());
    EXPECT_EQ(KeyValueStore::instance().readString(QLatin1String(BackupSyncManager::kPendingSyncHash)), dataHash());

    // The stored object, read by readers of its own.
    EXPECT_EQ(queryInsideBackup(service.objects().first(), QStringLiteral("SELECT count(*) FROM bill_record")),
              QByteArray("2"));

    // Recording it makes the next synchronisation find nothing to do.
    awaitTask(manager().updateSyncInfo(*record));
    // The pending hash covers the time between the registration and this record; once the
    // synchronisation is recorded it has served its purpose.
    EXPECT_FALSE(KeyValueStore::instance().hasData(QLatin1String(BackupSyncManager::kPendingSyncHash)));
    EXPECT_EQ(awaitTask(manager().syncBackup()), SyncState::none);
}

// Two kinds of failure are told apart. Without credentials or storage nothing was uploaded, so
// uploadBackup throws and keeps no pending hash. When the registration gives no usable answer the
// file is already stored, so the call returns without a valid record, logs the outcome and keeps
// the hash.
TEST_F(CloudBackupTest, UploadOutcomesKeepOrDropWhatTheServerDidNotConfirm)
{
    const struct
    {
        const char *name;
        // Empty stands for a normal registration; a value makes the service answer in that way
        // instead.
        std::optional<QString> registration;
        Json credentials;
        std::optional<QString> failure;
        QString logged;
        QString shown;
    } cases[] = {
        {"registered", std::nullopt, Json::object(), std::nullopt, QString(), QString()},
        {"ok without address", QStringLiteral("ok"), Json::object(), std::nullopt,
         QStringLiteral("setBackup 成功但返回数据不完整"), QString()},
        {"no answer", QStringLiteral("except"), Json::object(), std::nullopt, QStringLiteral("setBackup 结果不确定"),
         QString()},
        {"refused", QStringLiteral("fail"), Json::object(), std::nullopt,
         QStringLiteral("setBackup 明确失败(state:fail)"), QString()},
        {"credentials refused", std::nullopt, Json {{"state", "fail"}}, QStringLiteral("上传备份文件失败"), QString(),
         QStringLiteral("上传备份失败|credentials refused")},
        {"storage refuses the signature", std::nullopt,
         Json {{"credentials", {{"tmpSecretId", FakeBackupService::kSecretId}, {"tmpSecretKey", "wrong"},
                                {"sessionToken", "session-token"}}}},
         QStringLiteral("上传备份文件失败"), QString(), QStringLiteral("上传备份文件失败")},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        service.setRegistrationOutcome(entry.registration);
        service.setCredentialsOverride(entry.credentials);
        // Clears the record of the previous round, so that a record found below can only come from
        // this upload.
        service.setRecord(std::nullopt);
        toasts.messages.clear();
        dialogs.clear();
        saveBill(QString::fromLatin1(entry.name));
        std::optional<QString> failure;
        std::optional<BackupBean> result;
        try {
            result = awaitTask(manager().uploadBackup());
        } catch (const AppException &error) {
            failure = error.message();
        }
        EXPECT_EQ(failure, entry.failure);
        // Of the six rows just "registered" has neither an outcome nor a failure set, so it alone
        // must give a valid result and a record on the server.
        EXPECT_EQ(result.has_value() && result->isValid(), !entry.registration && !entry.failure);
        EXPECT_EQ(service.record().has_value(), !entry.registration && !entry.failure);
        if (!entry.logged.isEmpty())
            EXPECT_TRUE(loggedText().contains(entry.logged)) << entry.logged.toStdString();
        // The two messages take different routes: the one with "|" is a dialog's title and
        // message, the other a toast.
        if (!entry.shown.isEmpty())
            EXPECT_TRUE(toasts.messages.contains(entry.shown) || dialogs.contains(entry.shown))
                << entry.shown.toStdString();
        // An upload that reached the registration keeps its hash for the
        // start check to reconcile.
        EXPECT_EQ(KeyValueStore::instance().hasData(QLatin1String(BackupSyncManager::kPendingSyncHash)), !entry.failure);
        // Otherwise the hash kept by this round would still be there in the next one and hide a
        // missing or an unwanted write.
        KeyValueStore::instance().remove(QLatin1String(BackupSyncManager::kPendingSyncHash));
    }
    service.setCredentialsOverride(Json::object());
    service.setRegistrationOutcome(std::nullopt);
}

TEST_F(CloudBackupTest, ADataChangeDuringTheBackupRetriesOnceWithAFreshHash)
{
    saveBill(QStringLiteral("before"));
    int changes = 0;
    int allowed = 1;
    // Changes the data in the middle of a backup, at the step named "zip". With `allowed` at 1 the
    // first attempt is disturbed and the retry runs through; with 2 the retry is disturbed as well
    // and the upload gives up.
    manager().setStepProbe([&](const QString &step) {
        if (step == QStringLiteral("zip") && changes < allowed) {
            ++changes;
            insertBill(QStringLiteral("during"));
            DB::instance().streamController().announce(QStringLiteral("bill_record"));
        }
    });
    const std::optional<BackupBean> record = awaitTask(manager().uploadBackup());
    ASSERT_TRUE(record && record->isValid());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(record->fileMd5, dataHash());
    EXPECT_TRUE(loggedText().contains(QStringLiteral("data changed during backup, retry 1")));

    changes = 0;
    allowed = 2;
    // The count before the failing call; an upload that gives up must not have stored an object
    // from either attempt.
    const qsizetype stored = service.objects().size();
    try {
        awaitTask(manager().uploadBackup());
        ADD_FAILURE() << "a second change went unnoticed";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("数据正在更新，请稍后重试"));
    }
    EXPECT_EQ(service.objects().size(), stored);
    // The probe refers to local variables of this test, so it is removed before they go out of
    // scope.
    manager().setStepProbe({});

    // The hash's own write never resets it again.
    const QString settled = dataHash();
    // Writing the hash must not count as a change of the data; otherwise each freshly stored hash
    // would invalidate itself at once.
    awaitTask(KVManager::instance().write(QLatin1String(KVManager::kDataHashKey), settled));
    awaitTask(manager().waitForDataHashSettled());
    EXPECT_EQ(dataHash(), settled);
}

// Plays two computers on one database by swapping data and keys with switchTo. Bills are counted
// along the way, because the count shows whose data are loaded. Each completed synchronisation is
// drained before the next one, except where the busy answer itself is tested.
TEST_F(CloudBackupTest, TwoInstallationsOfOneAccountFollowEachOther)
{
    Installation a {QStringLiteral("installation-A"), {}, {}};
    Installation b {QStringLiteral("installation-B"), {}, {}};
    saveBill(QStringLiteral("a1"));
    const std::optional<BackupBean> first = uploadAndRecord();
    ASSERT_TRUE(first && first->isValid());

    // B restores the server's backup by hand and counts as synchronised.
    switchTo(a, b);
    saveBill(QStringLiteral("b-own"));
    // B holds two bills at this point, "a1" from the shared start and "b-own". The restore
    // replaces rather than merges, which leaves one. It does not record the synchronisation by
    // itself, hence the call after it.
    awaitTask(manager().restoreWithUrl(*first->url));
    awaitTask(manager().updateSyncInfo(*first));
    EXPECT_EQ(bills(), 1);

    // A changes and synchronises: case 2 uploads.
    switchTo(b, a);
    saveBill(QStringLiteral("a2"));
    // A's recorded backup is still the newest on the server while its data hash has changed, so
    // uploading loses nothing.
    EXPECT_EQ(awaitTask(manager().syncBackup()), SyncState::backupSuccess);
    EXPECT_EQ(service.record().value()["client_uuid"], "installation-A");
    // Busy in its completion window.
    EXPECT_EQ(awaitTask(manager().syncBackup()), SyncState::begin);
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("正在同步")));
    drainCompletion();

    // B unchanged: case 4 restores A's backup, then case 1 finds nothing.
    switchTo(a, b);
    // The server's backup is newer and comes from another client, and B's own data are unchanged
    // since its last synchronisation. They can be replaced by A's two bills without asking.
    EXPECT_EQ(awaitTask(manager().syncBackup()), SyncState::recoverSuccess);
    EXPECT_EQ(bills(), 2);
    drainCompletion();
    EXPECT_EQ(awaitTask(manager().syncBackup()), SyncState::none);
    drainCompletion();

    // Both change: the conflict names both counts, nothing moves.
    saveBill(QStringLiteral("b3"));
    // B leaves with three bills: "a1", "a2" and "b3". A returns with two and adds two more, so its
    // upload holds four, the numbers the conflict message has to name.
    switchTo(b, a);
    saveBill(QStringLiteral("a3"));
    saveBill(QStringLiteral("a4"));
    EXPECT_EQ(awaitTask(manager().syncBackup()), SyncState::backupSuccess);
    drainCompletion();
    const Json server = service.record().value();
    switchTo(a, b);
    dialogs.clear();
    dialogAnswer = true;
    // Agreeing to the dialog only opens the backup settings. Neither side is overwritten, so the
    // synchronisation ends as failed, and the server's record and the three local bills stay as
    // they were.
    EXPECT_EQ(awaitTask(manager().syncBackup()), SyncState::backupFail);
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs.first().startsWith(QStringLiteral("提示|云端备份来自【")));
    EXPECT_TRUE(dialogs.first().contains(QStringLiteral("账单数量：4\n")));
    EXPECT_TRUE(dialogs.first().contains(QStringLiteral("本机账单数量：3\n")));
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(service.record().value(), server);
    EXPECT_EQ(bills(), 3);
    drainCompletion();

    // Case 5: the same backup restored on both sides is no conflict.
    awaitTask(manager().restoreWithUrl(QString::fromStdString(server["url"].get<std::string>())));
    dialogs.clear();
    // The restore above did not record a synchronisation, so the last time is still the old one.
    // The hash of the restored data equals the server's, which is enough to settle the matter, and
    // the server's time is then recorded.
    EXPECT_EQ(awaitTask(manager().syncBackup()), SyncState::none);
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_EQ(KeyValueStore::instance().read(QLatin1String(BackupSyncManager::kLastSyncBackupTime)),
              server["update_time"]);
    drainCompletion();

    // A local file restored forgets the synchronisation: case 7.
    const QString local = awaitTask(manager().backup());
    setPinCodeConfirmPresenter([](const QString &, const QString &,
                                  const std::optional<QString> &) -> QCoro::Task<std::optional<bool>> { co_return true; });
    // This way of restoring drops the synchronisation keys, unlike restoring from the server. The
    // data no longer stand in a known relation to the cloud backup, so the next synchronisation
    // asks for a manual one first.
    awaitTask(manager().restoreWithConfirm(local));
    setPinCodeConfirmPresenter({});
    FileUtil::deleteFile(local);
    toasts.messages.clear();
    EXPECT_EQ(awaitTask(manager().syncBackup()), SyncState::backupFail);
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("请先手动同步数据")));
    // At the end B is the running installation, so only `a` still names a backup file.
    for (const Installation *other : {&a, &b})
        FileUtil::deleteFile(other->databaseFile);
}

TEST_F(CloudBackupTest, TheDecisionFollowsTheTableForRecordsAndKeysAsTheyStand)
{
    KeyValueStore &store = KeyValueStore::instance();
    // The hash has to be final before it is copied into the rows; a later reset would turn the
    // rows meant as unchanged data into changed ones.
    awaitTask(manager().waitForDataHashSettled());
    const QString hash = awaitTask(manager().readOrCreateDataHash());
    // The address leads to a file the server does not have. A row that decides to restore
    // therefore ends in recoverFail, which shows the decision without replacing the data.
    const auto record = [&](qint64 time, const QString &md5, const QString &client) {
        return Json {{"update_time", time},
                     {"file_md5", md5.toStdString()},
                     {"client_uuid", client.toStdString()},
                     {"url", (server.baseUrl() + QStringLiteral("/missing.zip.velnor")).toStdString()},
                     {"device_name", "Other PC"},
                     {"bill_count", 9}};
    };
    const struct
    {
        const char *name;
        // Empty means that this installation has never synchronised. Equal hashes do not make up
        // for it: case 7 has the server's hash and still fails.
        std::optional<qint64> last;
        QString lastHash;
        std::optional<Json> server;
        std::optional<QString> recordState;
        SyncState result;
        QString toast;
    } cases[] = {
        {"case 1: equal", 1000, hash, record(1000, hash, QStringLiteral("installation-A")), std::nullopt,
         SyncState::none, QString()},
        {"case 3: the newer backup is our own", 1000, hash, record(2000, QStringLiteral("x"),
                                                                     QStringLiteral("installation-A")),
         std::nullopt, SyncState::none, QString()},
        {"case 4 failing: the download is missing", 1000, hash,
         record(2000, QStringLiteral("x"), QStringLiteral("installation-B")), std::nullopt, SyncState::recoverFail,
         QStringLiteral("恢复失败，请重试")},
        {"case 7: never synchronised here", std::nullopt, QString(), record(2000, hash, QStringLiteral("B")),
         std::nullopt, SyncState::backupFail, QStringLiteral("请先手动同步数据")},
        {"case 8: the server is older", 3000, hash, record(2000, hash, QStringLiteral("B")), std::nullopt,
         SyncState::backupFail, QString()},
        {"no answer", 1000, hash, std::nullopt, QStringLiteral("fail"), SyncState::backupFail,
         QStringLiteral("获取备份信息失败")},
        {"no backup on the server", 1000, hash, std::nullopt, std::nullopt, SyncState::backupFail,
         QStringLiteral("操作已取消")},
        {"a null time fails the parse", 1000, hash, Json {{"update_time", nullptr}, {"url", "https://x/a.db"}},
         std::nullopt, SyncState::backupFail, QStringLiteral("备份失败，请重试")},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        // A round may write keys itself, as case 3 records the server's time, so each row starts
        // from none.
        for (const QString &key : kSyncKeys)
            store.remove(key);
        if (entry.last) {
            store.write(QLatin1String(BackupSyncManager::kLastSyncBackupTime), *entry.last);
            store.write(QLatin1String(BackupSyncManager::kLastSyncHash), entry.lastHash.toStdString());
        }
        service.setRecord(entry.server);
        service.setRecordState(entry.recordState);
        toasts.messages.clear();
        const qsizetype uploads = service.objects().size();
        EXPECT_EQ(awaitTask(manager().syncBackup()), entry.result);
        // The shown state differs from the returned one: even a synchronisation with nothing to do
        // displays something until its completion window ends.
        EXPECT_NE(manager().syncState().get(), SyncState::none);
        if (!entry.toast.isEmpty())
            EXPECT_TRUE(toasts.messages.contains(entry.toast)) << toasts.messages.join(u'|').toStdString();
        EXPECT_EQ(service.objects().size(), uploads);
        // Without this the next row would be answered as busy and never reach its own decision.
        drainCompletion();
        EXPECT_EQ(manager().syncState().get(), SyncState::none);
    }
    service.setRecordState(std::nullopt);
    // Case 3 recorded the server's time.
    EXPECT_EQ(syncStateText(SyncState::backupSuccess), QStringLiteral("同步成功"));
}

TEST_F(CloudBackupTest, StartChecksOfferRestoreBackUpDailyAndAskBeforeOverwritingAnotherComputer)
{
    // Stops the clock, so that the 24 hours between automatic backups pass only when the test sets
    // a new time.
    ScopedFixedClock clock(QDateTime::fromMSecsSinceEpoch(1800000000000));
    KeyValueStore &store = KeyValueStore::instance();

    // Signed out: the automatic backup says it did not run.
    signInForTest(0);
    on.autoBackup = true;
    awaitTask(manager().checkBackup());
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("当前未登录，自动备份未执行")));
    signInForTest(42);

    // No cloud backup yet.
    toasts.messages.clear();
    // The automatic backup does not create the first cloud copy; it asks the user to make one by
    // hand.
    awaitTask(manager().checkBackup());
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("自动备份未执行，请在【备份与恢复】手动备份数据")));

    // An empty installation that never synchronised is offered the backup
    // once; refusing leaves the data alone.
    saveBill(QStringLiteral("elsewhere"));
    ASSERT_TRUE(awaitTask(manager().uploadBackup()));
    // Uploading a bill and then deleting it gives an empty installation with a backup waiting on
    // the server. The upload was not followed by updateSyncInfo, so nothing counts as
    // synchronised.
    sql().execute(QStringLiteral("DELETE FROM bill_record"));
    DB::instance().streamController().announce(QStringLiteral("bill_record"));
    // The start check would otherwise match the pending hash with the server's record and take the
    // installation for a synchronised one.
    store.remove(QLatin1String(BackupSyncManager::kPendingSyncHash));
    toasts.messages.clear();
    awaitTask(manager().checkBackup());
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets.first().title, QStringLiteral("从服务器恢复"));
    EXPECT_EQ(sheets.first().confirmText, QStringLiteral("我确认需要恢复服务器数据"));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("操作已取消")));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("自动备份未执行，请确认数据后手动备份")));
    // The refusal is remembered, so the number of sheets stays at one.
    awaitTask(manager().checkBackup());
    EXPECT_EQ(sheets.size(), 1);
    // After a fresh sign-in the offer comes again; confirmed, it restores.
    sheetAnswer = true;
    // Asks in spite of the earlier refusal, which holds back only the ordinary start check.
    awaitTask(manager().confirmRestoreIfNeed());
    EXPECT_EQ(sheets.size(), 2);
    EXPECT_EQ(bills(), 1);
    EXPECT_TRUE(store.hasData(QLatin1String(BackupSyncManager::kLastSyncBackupTime)));

    // Synchronised and unchanged: no automatic backup. Changed but within
    // 24 h: none either. A day later it runs, without asking for our own.
    const qsizetype uploads = service.objects().size();
    // Takes the client id from the record, so that the backup on the server counts as this
    // installation's own in the checks below.
    uuid = QString::fromStdString(service.record().value()["client_uuid"].get<std::string>());
    awaitTask(manager().checkBackup());
    saveBill(QStringLiteral("changed"));
    awaitTask(manager().checkBackup());
    EXPECT_EQ(service.objects().size(), uploads);
    // 86400000 ms are 24 hours.
    clock.set(QDateTime::fromMSecsSinceEpoch(1800000000000 + 86400000));
    toasts.messages.clear();
    awaitTask(manager().checkBackup());
    EXPECT_EQ(service.objects().size(), uploads + 1);
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("已自动备份")));
    EXPECT_EQ(sheets.size(), 2);
    // In its completion window the check does nothing at all.
    const qsizetype asked = server.requestsTo(QStringLiteral("/users/user_backup_v1")).size();
    // An unchanged number of requests shows that the check returns before it even asks the server
    // for the record.
    awaitTask(manager().checkBackup());
    EXPECT_EQ(server.requestsTo(QStringLiteral("/users/user_backup_v1")).size(), asked);
    drainCompletion();

    // Another computer's backup needs the typed confirmation; refused, no
    // automatic backup runs again in this run.
    Json foreign = service.record().value();
    foreign["client_uuid"] = "installation-Z";
    // A null name is allowed in a record and appears in the sheet as "其他设备".
    foreign["device_name"] = nullptr;
    service.setRecord(foreign);
    saveBill(QStringLiteral("again"));
    // Two days after the last automatic backup, so the daily limit cannot be what keeps this one
    // from running.
    clock.set(QDateTime::fromMSecsSinceEpoch(1800000000000 + 3 * 86400000LL));
    sheetAnswer = false;
    awaitTask(manager().checkBackup());
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_EQ(sheets.last().title, QStringLiteral("自动备份"));
    EXPECT_EQ(sheets.last().content, QStringLiteral("服务器云备份数据来自【 其他设备 】，本次自动备份会覆盖现有的云备份数据。"));
    // The refusal lasts for the rest of the run: the next check neither shows a fourth sheet nor
    // uploads.
    EXPECT_TRUE(manager().autoBackupDeclined());
    awaitTask(manager().checkBackup());
    EXPECT_EQ(sheets.size(), 3);
    EXPECT_EQ(service.objects().size(), uploads + 1);
}

TEST_F(CloudBackupTest, TheReminderComesAfterTenDaysUntilTicked)
{
    const qint64 start = 1800000000000;
    ScopedFixedClock clock(QDateTime::fromMSecsSinceEpoch(start));
    // An UPDATE on a missing row would change nothing without an error, so the book must be known
    // to exist before its age is set.
    const qint64 created = integers(QStringLiteral("SELECT count(*) FROM bill_book WHERE bid = 1")).value(0);
    ASSERT_EQ(created, 1);
    // Moves the creation date back from the fixed start: 11 days give 1800000000000 - 950400000 =
    // 1799049600000. The raw SQL has to be announced, and the events drained, before the manager
    // is asked.
    const auto bookAge = [&](qint64 days) {
        sql().execute(QStringLiteral("UPDATE bill_book SET createTime = ?1 WHERE bid = 1"),
                      {start - days * 86400000});
        DB::instance().streamController().announce(QStringLiteral("bill_book"));
        drainEvents();
    };
    // Clearing the dialogs first makes the answer depend on this call alone and not on a reminder
    // shown earlier.
    const auto remind = [&] {
        dialogs.clear();
        awaitTask(manager().noticeBackupIfNeed());
        return dialogs.contains(QStringLiteral("数据备份提醒"));
    };
    signInForTest(0);
    // A book of exactly ten days is not old enough; the reminder starts above that, here with
    // eleven.
    bookAge(10);
    EXPECT_FALSE(remind());
    bookAge(11);
    alertAnswer = {true, false};
    EXPECT_TRUE(remind());
    EXPECT_EQ(settingsOpened, 1);
    // After a reminder that was not ticked away the wait counts from the time it was shown: nine
    // days are too few, and ten are enough.
    clock.set(QDateTime::fromMSecsSinceEpoch(start + 9 * 86400000LL));
    EXPECT_FALSE(remind());
    clock.set(QDateTime::fromMSecsSinceEpoch(start + 10 * 86400000LL));
    // The second answer is the tick; from then on even a hundred days bring no reminder.
    alertAnswer = {false, true};
    EXPECT_TRUE(remind());
    clock.set(QDateTime::fromMSecsSinceEpoch(start + 100 * 86400000LL));
    EXPECT_FALSE(remind());
    EXPECT_FALSE(manager().noticeShowing());
}

} // namespace
} // namespace backup_sync_cloud_test
