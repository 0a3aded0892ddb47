// The backup page's two file actions: the file the user names gets a whole
// backup (read back by the reference reader and the sqlite3 shell), and the
// file the user picks is restored behind the typed code.
#include "features/settings/backup_page.h"

#include "common/app_settings.h"
#include "common/pin_code_prompt.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "platform/file_selector.h"
#include "platform/platform_registry.h"
#include "app/data_center.h"
#include "core/http/http_controller.h"
#include "core/managers/backup_sync_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/webdav_manager.h"
#include "platform/standard_directories.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/fake_backup_service.h"
#include "support/manual_timer_source.h"
#include "support/signed_in_user.h"
#include "support/webdav_test_server.h"
#include "support/widget_actions.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/webdav/webdav_pages.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "support/backup_file_reader.h"
#include "support/settings_database_test.h"
#include "support/test_environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/key_value_store.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include <QPushButton>
#include "widgets/my_list_tile.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace backup_page_test {
namespace {

// Answers every dialog with the next prepared choice (none: cancelled).
class ScriptedFileSelector : public FileSelector
{
public:
    QCoro::Task<std::optional<QString>> openFile(FileDialogOptions options) override { return answer(options); }
    QCoro::Task<std::optional<QStringList>> openFiles(FileDialogOptions) override
    {
        // A coroutine lambda called on the spot gives a finished task holding nullopt, the same as
        // a cancelled dialog.
        return []() -> QCoro::Task<std::optional<QStringList>> { co_return std::nullopt; }();
    }
    QCoro::Task<std::optional<QString>> saveFileLocation(FileDialogOptions options) override
    {
        return answer(options);
    }
    QCoro::Task<std::optional<QString>> directoryPath(FileDialogOptions) override
    {
        return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
    }

    // Stays set until a test changes it, so several dialogs in a row can get the same answer.
    std::optional<QString> next;
    QStringList titles;

private:
    QCoro::Task<std::optional<QString>> answer(const FileDialogOptions &options)
    {
        titles.append(options.title);
        // next is passed as a parameter, so the coroutine keeps its own copy and later changes to
        // the member do not reach it. The title is noted first, for cancelled dialogs too.
        return [](std::optional<QString> value) -> QCoro::Task<std::optional<QString>> { co_return value; }(next);
    }
};

qint64 billCount()
{
    // count(*) gives one row even for an empty table, so first() is valid here.
    return *DB::instance().sql().rawQuery(QStringLiteral("SELECT count(*) FROM bill_record")).first().at(0).integer();
}

// Adds one row per call. The tests tell the states before and after a restore apart by the number
// of bills alone.
void addBill()
{
    DB::instance().sql().execute(
        QStringLiteral("INSERT INTO bill_record (bid, income, amount, billTime) VALUES (1, 0, 12.5, 1700000000000)"));
}

class BackupPageTest : public SettingsDatabaseTest
{
protected:
    void SetUp() override
    {
        SettingsDatabaseTest::SetUp();
        // The registry is given the same shared object, so a test can prepare answers after
        // registration.
        selector = std::make_shared<ScriptedFileSelector>();
        PlatformRegistry::instance().registerPlugin(selector);
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        // The prompt presenter is global. One left behind would confirm restores in later tests
        // without asking.
        setPinCodeConfirmPresenter({});
        SettingsDatabaseTest::TearDown();
    }

    std::shared_ptr<ScriptedFileSelector> selector;
    QTemporaryDir folder;
};

TEST_F(BackupPageTest, CollapsedSectionsStayCollapsedAndTheExplanationIsOneKey)
{
    // The section states are stored outside the page, so leftovers from another test are removed
    // to reach the state in which none was saved.
    for (const char *key : {BackupPage::kServerExpandKey, BackupPage::kFileExpandKey, BackupPage::kWebdavExpandKey})
        KeyValueStore::instance().remove(QString::fromLatin1(key));
    {
        BackupPage page;
        page.show();
        EXPECT_TRUE(page.exportTile()->isVisibleTo(&page)) << "absent means open";
        auto *file = page.findChild<QPushButton *>(QStringLiteral("backupSection_backup_page_file_expand"));
        ASSERT_NE(file, nullptr);
        // Space on the focused header works like a click, which also shows that the sections can
        // be used from the keyboard.
        QTest::keyClick(file, Qt::Key_Space);
        EXPECT_FALSE(page.exportTile()->isVisibleTo(&page));
    }
    EXPECT_EQ(KeyValueStore::instance().read(QString::fromLatin1(BackupPage::kFileExpandKey)), false);
    // A second page has just the stored value to go by, so it shows that the collapse was saved.
    // The backup switch in another section stays visible, as the sections have separate keys.
    BackupPage again;
    again.show();
    EXPECT_FALSE(again.exportTile()->isVisibleTo(&again));
    EXPECT_TRUE(again.autoBackupSwitch()->isVisibleTo(&again));

    EXPECT_EQ(BackupPage::autoSyncHelpText(),
              QStringLiteral("App会在启动、切换应用或从后台恢复时执行自动同步。\n      - 若本地数据有更改，将自动备份到云端  "
                             "\n      - 若云端备份有更新且本地未修改，将自动恢复云端数据  \n      - 若两边都有修改，将提示冲"
                             "突，需要您手动确认备份或恢复\n      \n      ⚠️注意流量消耗：2万条账单的备份文件约占1MB，若数据"
                             "量大，建议关闭此功能"));
}

TEST_F(BackupPageTest, AChosenEntryThatIsNoReadableFileIsRefusedBeforeTheRestore)
{
    BackupPage page;
    // A folder exists but cannot be read as a file, so it has to be turned down like a missing
    // one.
    selector->next = folder.path();
    awaitTask(page.restoreFromFile());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("无法读取该文件路径，请从「下载」或「文档」中选择备份文件重试"));
    selector->next = folder.filePath(QStringLiteral("missing.zip.velnor"));
    awaitTask(page.restoreFromFile());
    // The second refusal adds one more toast, and nothing else has spoken.
    EXPECT_EQ(toasts.messages.size(), 2);
}

TEST_F(BackupPageTest, ExportsAWholeBackupWhereTheUserSaysAndRestoresAPickedFile)
{
    BackupPage page;
    addBill();
    addBill();
    const QString target = folder.filePath(QStringLiteral("mine.zip.velnor"));

    // A cancelled dialog must leave no file and say nothing.
    selector->next = std::nullopt;
    awaitTask(page.exportBackupFile());
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(toasts.messages, QStringList());

    selector->next = target;
    awaitTask(page.exportBackupFile());
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("备份文件已导出")});
    // Index 1, because the cancelled dialog above already recorded its title at index 0.
    EXPECT_EQ(selector->titles.value(1), QStringLiteral("导出备份文件"));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The count is read from the exported file itself, not from the open database, and comes back
    // as text.
    EXPECT_EQ(queryInsideBackup(file.readAll(), QStringLiteral("SELECT count(*) FROM bill_record")), QByteArray("2"));

    // Restoring the exported file brings the two bills back.
    addBill();
    // Answers as if the user had typed the right code, so the restore goes ahead.
    setPinCodeConfirmPresenter([](const QString &, const QString &, const std::optional<QString> &) {
        return []() -> QCoro::Task<std::optional<bool>> { co_return true; }();
    });
    toasts.messages.clear();
    selector->next = target;
    awaitTask(page.restoreFromFile());
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("数据已恢复")});
    // Three bills were there before the restore and two are there after it, so the backup replaces
    // the data and does not add to it.
    EXPECT_EQ(billCount(), 2);
}

// Repaints a page every 10 ms of the event loop, as a running animation
// does, and notes how many frames it got to and the longest time between two.
class FrameClock : public QObject
{
public:
    explicit FrameClock(QWidget *page)
    {
        // The page is the connection's context, so the ticks end with the page. They also end with
        // this object, whose member is the timer.
        connect(&timer_, &QTimer::timeout, page, [this, page] {
            // repaint() paints at once, where update() would merge requests, so a counted frame is
            // a painted one.
            page->repaint();
            const qint64 now = clock.elapsed();
            // The first frame has no earlier one to measure from, so the gaps start with the
            // second.
            if (frames > 0)
                longestGap = std::max(longestGap, now - lastFrame);
            lastFrame = now;
            ++frames;
        });
        clock.start();
        timer_.start(10);
    }

    QElapsedTimer clock;
    int frames = 0;
    qint64 lastFrame = 0;
    qint64 longestGap = 0;

private:
    QTimer timer_;
};

TEST_F(BackupPageTest, ThePageKeepsPaintingWhileAHundredThousandBillsAreBackedUp)
{
    // One recursive statement makes the rows, far quicker than 100,000 single inserts. Income
    // alternates between 1 and 0, and the times lie 600,000 ms, or ten minutes, apart.
    DB::instance().sql().execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                       "INSERT INTO bill_record (bid, income, amount, billTime, remark) "
                       "SELECT 1, i % 2, i * 0.37, 1700000000000 + i * 600000, 'bill ' || i FROM n"));
    ASSERT_EQ(billCount(), 100000);
    BackupPage page;
    page.resize(420, 900);
    page.show();
    // A window that is not exposed yet may not paint, which would spoil the frame count.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QString target = folder.filePath(QStringLiteral("large.zip.velnor"));
    selector->next = target;
    // The optional lets the clock start right before the export and stop right after it; the
    // figures are read out before the reset.
    std::optional<FrameClock> frames;
    frames.emplace(&page);
    awaitTask(page.exportBackupFile());
    const qint64 took = frames->clock.elapsed();
    const int framesDone = frames->frames;
    const qint64 longestGap = frames->longestGap;
    frames.reset();
    ASSERT_TRUE(QFile::exists(target));
    std::printf("backup of 100,000 bills: %lld ms, %d frames, longest gap %lld ms\n", (long long)took, framesDone,
                (long long)longestGap);
    // While the work ran the event loop went on painting: a frame at least
    // every few tenths of a second however loaded the machine is, where a
    // backup on the window's thread gives none between its start and end.
    EXPECT_GE(framesDone, std::max<qint64>(3, took / 500));
    // Both limits grow with the run. A backup of 3 s needs at least 6 frames and gaps under 1000
    // ms; one of 9 s needs 18 frames and gaps under 3000 ms.
    EXPECT_LT(longestGap, std::max<qint64>(1000, took / 3));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(queryInsideBackup(file.readAll(), QStringLiteral("SELECT count(*) FROM bill_record")),
              QByteArray("100000"));
}

} // namespace
} // namespace backup_page_test

namespace backup_page_test {
namespace {

// The page against the fake server's backup service.
class BackupPageCloudTest : public BackupPageTest
{
protected:
    void SetUp() override
    {
        BackupPageTest::SetUp();
        // The base URL is set before the sign-in and before any page opens, so their requests go
        // to the fake server.
        HttpController::instance().setBaseUrl(server.baseUrl());
        signInForTest(42);
        // The callback repeats this step whenever the database reports that it is ready, and the
        // call below runs it once right now.
        dbInitedCallback = [] { BackupSyncManager::instance().onDBInited(); };
        BackupSyncManager::instance().onDBInited();
    }
    void TearDown() override
    {
        // Dialogs still closing are let finish first, before the state they may use is taken away.
        window.waitUntilClear();
        // The server backups keep their local file in the temporary folder.
        const QDir temporary(directories().temporaryPath());
        for (const QString &name : temporary.entryList({QStringLiteral("*.velnor")}, QDir::Files))
            QFile::remove(temporary.filePath(name));
        // Cleared before the base class tears down, so the sync manager is not called again for
        // this test.
        dbInitedCallback = {};
        signInForTest(0);
        BackupPageTest::TearDown();
    }

    BackupPage *openPage()
    {
        auto *page = new BackupPage(window.get());
        page->resize(420, 900);
        page->show();
        // Loading includes the question to the server about its backup, so the status line means
        // something only after this wait.
        EXPECT_TRUE(processEventsUntil([page] { return page->isLoaded(); }));
        return page;
    }

    FakeServer server;
    // Both this and the settings below are built on server, so server has to stay declared above
    // them.
    FakeBackupService service {server};
    ScopedBackupSettings settings {server.baseUrl()};
    // The confirmations count down on this clock; it outlives the window.
    ScopedManualTimers timers;
    // Declared last and so destroyed first, while the timers and the server still exist.
    DialogTestWindow window;
};

TEST_F(BackupPageCloudTest, ServerBackupAndRestoreFollowTheRecordAndTheStatusLine)
{
    service.setRecordState(QStringLiteral("fail"));
    BackupPage *page = openPage();
    EXPECT_EQ(page->statusLine()->text(), QStringLiteral("无云备份数据"));
    // A failed record must look the same as no backup: the restore stops with a toast.
    clickCentre(page->fromServerButton());
    EXPECT_TRUE(processEventsUntil([&] { return toasts.messages.contains(QStringLiteral("没找到备份数据")); }));

    // Without a server backup the first one goes up without a question.
    service.setRecordState(std::nullopt);
    addBill();
    addBill();
    toasts.messages.clear();
    EXPECT_TRUE(awaitTask(page->onExportToServer()));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("备份成功")));
    ASSERT_TRUE(service.record());
    EXPECT_TRUE(page->statusLine()->text().startsWith(QStringLiteral("上次备份时间: ")));
    // Two bills were added before the upload, and the status line takes up the new record without
    // a reload by the test.
    EXPECT_TRUE(page->statusLine()->text().endsWith(QStringLiteral(", 账单数: 2")));
    EXPECT_TRUE(window.routes().isEmpty());

    // With one it asks, counting down, and refused nothing is uploaded.
    const qsizetype uploads = service.objects().size();
    // The task stops at the question, so it is kept here while the test presses the button and is
    // awaited afterwards.
    QCoro::Task<bool> again = page->onExportToServer();
    auto *question = window.settledView<AlertDialogView>();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(labelTexts(question).contains(QStringLiteral("备份后，服务器上次备份的数据将会被替换，是否继续？")));
    clickCentre(question->cancelButton());
    EXPECT_FALSE(awaitTask(std::move(again)));
    EXPECT_EQ(service.objects().size(), uploads);
    window.waitUntilClear();

    // Restoring the server's backup brings its two bills back.
    addBill();
    QCoro::Task<> restoring = page->onImportFromServer();
    question = window.settledView<AlertDialogView>();
    ASSERT_NE(question, nullptr);
    // A restore overwrites local data, so its confirm button stays locked at first. The 5000 ms
    // run on the manual clock and cost no real time.
    EXPECT_FALSE(question->okButton()->isEnabled());
    timers.advance(5000);
    ASSERT_TRUE(processEventsUntil([&] { return question->okButton()->isEnabled(); }));
    QList<EventBill> events;
    QObject listener;
    // The listener object scopes the subscription. It is declared after events, so it is destroyed
    // before the list the callback writes to.
    AppEventBus::instance().listen<EventBill>(&listener, [&](const EventBill &event) { events.append(event); });
    clickCentre(question->okButton());
    awaitTask(std::move(restoring));
    // The third bill, added after the upload, is gone: the restore puts back the two that were
    // uploaded.
    EXPECT_EQ(billCount(), 2);
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("数据已恢复")));
    // Every list is told to reload 200 ms after the toast, on the page's clock.
    drainEvents();
    // The restore may already have sent events of its own, so the delayed one is counted from
    // here.
    const qsizetype before = events.size();
    // One millisecond short of the delay, at 199 ms, nothing may come; the next millisecond brings
    // exactly one event.
    timers.advance(BackupPage::kRestoreEventDelayMs - 1);
    drainEvents();
    EXPECT_EQ(events.size(), before);
    timers.advance(1);
    ASSERT_TRUE(processEventsUntil([&] { return events.size() == before + 1; }));
    // A broad change without ids tells the lists to reload as a whole, since a restore can touch
    // any bill.
    EXPECT_EQ(events.last().kind, BillChange::broad);
    EXPECT_TRUE(events.last().rids.isEmpty());
    // Deleted here, so the page is gone before the fixture takes its services down.
    delete page;
}

TEST_F(BackupPageCloudTest, TheServerBackupIsDeletedAfterTheQuestionEvenWithoutAnAddress)
{
    // A record without a download address: no backup for the status line,
    // but the deletion is still offered.
    service.setRecord(nlohmann::ordered_json {{"url", ""}, {"bill_count", 3}});
    BackupPage *page = openPage();
    EXPECT_EQ(page->statusLine()->text(), QStringLiteral("无云备份数据"));
    ASSERT_TRUE(page->serverBackup().has_value());
    // isHidden() looks at the button's own flag, whatever the state of the widgets around it.
    EXPECT_FALSE(page->deleteCloudButton()->isHidden());

    QCoro::Task<> refused = page->deleteServerBackup();
    auto *question = window.settledView<AlertDialogView>();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(labelTexts(question).contains(QStringLiteral("确定要删除云端的备份文件吗？")));
    clickCentre(question->cancelButton());
    awaitTask(std::move(refused));
    window.waitUntilClear();
    // Refusing leaves the server's record as it was, so the second attempt has something to
    // delete.
    EXPECT_TRUE(service.record().has_value());

    QCoro::Task<> deleting = page->deleteServerBackup();
    question = window.settledView<AlertDialogView>();
    ASSERT_NE(question, nullptr);
    // Unlike the restore question, this one is confirmed without moving the clock.
    clickCentre(question->okButton());
    awaitTask(std::move(deleting));
    EXPECT_FALSE(service.record().has_value());
    // The page's own copy has to go together with the server's, or the delete button would stay.
    EXPECT_FALSE(page->serverBackup().has_value());
    EXPECT_TRUE(page->deleteCloudButton()->isHidden());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("删除成功"));
    delete page;
}

TEST_F(BackupPageCloudTest, AutomaticBackupStaysOffWhenTheFirstBackupFails)
{
    // Without credentials the upload cannot succeed, so turning the switch on fails at its first
    // backup.
    service.setCredentialsOverride(nlohmann::ordered_json {{"state", "fail"}});
    BackupPage *page = openPage();
    const bool before = DataCenter::instance().profile().get().auto_backup;
    // The profile is shared between tests. Were the setting already on, the checks below would
    // prove nothing.
    ASSERT_FALSE(before);
    awaitTask(page->setAutoBackup(true));
    EXPECT_FALSE(DataCenter::instance().profile().get().auto_backup);
    // The switch has to go back as well, or it would promise backups that are not set up.
    EXPECT_FALSE(page->autoBackupSwitch()->value());
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("上传备份文件失败")));

    // Once it works the switch turns on and the profile follows.
    service.setCredentialsOverride(nlohmann::ordered_json::object());
    toasts.messages.clear();
    awaitTask(page->setAutoBackup(true));
    EXPECT_TRUE(DataCenter::instance().profile().get().auto_backup);
    EXPECT_TRUE(page->autoBackupSwitch()->value());
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("设置已生效")));
    // Turned off again, which also leaves the shared profile as the test found it.
    awaitTask(page->setAutoBackup(false));
    EXPECT_FALSE(DataCenter::instance().profile().get().auto_backup);
    delete page;
}

// Here the name server means the WebDAV server that the suite template provides. It hides the fake
// HTTP server of the same name in the base class, which is still running for the account requests.
class BackupPageWebdavTest : public WebdavServerSuite<BackupPageCloudTest>
{
protected:
    void SetUp() override
    {
        BackupPageCloudTest::SetUp();
        // A server that could not start stops the test here with the reason and keeps the calls
        // below off a null pointer.
        ASSERT_TRUE(server) << startFailure;
        server->reset();
    }
    void TearDown() override
    {
        WebDavManager::instance().saveConfig(std::nullopt);
        // Saving the settings queues a write, which has to finish before the base class takes the
        // database away.
        awaitTask(KVManager::instance().waitForPendingWrites());
        BackupPageCloudTest::TearDown();
    }
};

TEST_F(BackupPageWebdavTest, BacksUpToTheDriveByTimeAndRestoresAChosenFile)
{
    BackupPage *page = openPage();
    // Without a configuration the backup ends in a toast, and the page has no settings row for the
    // drive.
    awaitTask(page->onWebdavExportBackup());
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("请先配置WebDav")));
    EXPECT_EQ(page->webdavSettingTile(), nullptr);

    WebdavConfig config;
    config.host = server->baseUrl();
    config.username = QString::fromUtf8(WebdavTestServer::kUser);
    config.password = QString::fromUtf8(WebdavTestServer::kPassword);
    // The page was opened before this, so it has to read the configuration at the time of the
    // backup.
    WebDavManager::instance().saveConfig(config);
    addBill();
    // Lists the backups in the temporary folder. Comparing it with the state before shows whether
    // a step left its working copy behind.
    const auto localBackups = [] {
        return QDir(directories().temporaryPath()).entryList({QStringLiteral("*.velnor")}, QDir::Files);
    };
    const QStringList before = localBackups();
    toasts.messages.clear();
    awaitTask(page->onWebdavExportBackup());
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("已备份至WebDav网盘")));
    const QStringList stored = QDir(QDir(server->davFolder()).filePath(QStringLiteral("栗朵记账")))
                                   .entryList({QStringLiteral("*.velnor")}, QDir::Files);
    ASSERT_EQ(stored.size(), 1);
    // Year to second makes 4 + 5 * 2 = 14 digits, so names sorted as text are also in order of
    // time.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}\\.zip\\.velnor$")).match(stored.first()).hasMatch())
        << stored.first().toStdString();
    EXPECT_EQ(localBackups(), before);

    // A failed upload (nothing listens there) leaves no local copy either.
    WebdavConfig refused = config;
    refused.host = QStringLiteral("http://127.0.0.1:1/dav/");
    WebDavManager::instance().saveConfig(refused);
    toasts.messages.clear();
    awaitTask(page->onWebdavExportBackup());
    EXPECT_FALSE(toasts.messages.contains(QStringLiteral("已备份至WebDav网盘")));
    // A failure has to be reported somehow; the wording is left open, as it depends on the network
    // error.
    EXPECT_FALSE(toasts.messages.isEmpty());
    EXPECT_EQ(localBackups(), before);
    // The working settings return, as the chooser has to reach the server again.
    WebDavManager::instance().saveConfig(config);

    // Restore it after another bill: the chooser, then the typed code.
    addBill();
    setPinCodeConfirmPresenter([](const QString &, const QString &,
                                  const std::optional<QString> &) -> QCoro::Task<std::optional<bool>> { co_return true; });
    QCoro::Task<> restoring = page->onWebdavImportTap();
    auto *chooser = window.settledView<WebdavChooseFile>();
    ASSERT_NE(chooser, nullptr);
    // The chooser opens before its list has arrived, so the rows are read after it has loaded.
    ASSERT_TRUE(processEventsUntil([&] { return chooser->isLoaded(); }));
    // The failed upload left nothing on the drive, so the one row is the first backup.
    ASSERT_EQ(chooser->rows().size(), 1);
    clickCentre(chooser->rows().first());
    awaitTask(std::move(restoring));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("WebDav恢复完成")));
    // The backup held one bill and a second was added since, so one bill left means that the file
    // was restored.
    EXPECT_EQ(billCount(), 1);
    // The downloaded copy is cleaned up too, as after both uploads.
    EXPECT_EQ(localBackups(), before);
    delete page;
}

TEST_F(BackupPageWebdavTest, SettingsOfAnotherServerFromARestoreAreUsedOnlyAfterTheQuestion)
{
    // What a restore leaves when the backup's WebDAV settings name another
    // server: the settings with automatic backup off, and the hold naming
    // the settings from before (none here).
    WebdavConfig foreign;
    foreign.host = server->baseUrl();
    foreign.username = QString::fromUtf8(WebdavTestServer::kUser);
    foreign.password = QString::fromUtf8(WebdavTestServer::kPassword);
    foreign.autobackup = false;
    WebDavManager::instance().saveConfig(foreign);
    awaitTask(KVManager::instance().write(QString::fromLatin1(KVManager::kWebDavHoldKey),
                                          QStringLiteral(R"({"previous":null})")));
    // Reads the hold again, as at a start of the app. Before this call the manager knows nothing
    // of the value written above.
    awaitTask(WebDavManager::instance().init());
    ASSERT_EQ(WebDavManager::instance().heldHost(), server->baseUrl());
    // The access log is compared with this count to show that nothing contacts the held server
    // before the user agrees.
    const qsizetype requestsBefore = server->accessLog().size();

    // The refusal comes first because accepting settles the matter: the page opened after the loop
    // relies on the accepted state.
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer ? "used" : "refused");
        BackupPage *page = openPage();
        // No button was pressed for this question: opening the page is enough to raise it while a
        // hold exists.
        auto *question = window.settledView<AlertDialogView>();
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(labelTexts(question).contains(
            QStringLiteral("备份里的 WebDAV 设置指向另一台服务器：%1，是否使用？").arg(server->baseUrl())));
        EXPECT_EQ(server->accessLog().size(), requestsBefore) << "nothing went there before the answer";
        // The two buttons differ in type, so one side is cast to give the conditional expression a
        // common pointer type.
        clickCentre(answer ? static_cast<QWidget *>(question->okButton()) : question->cancelButton());
        // Either answer has to lift the hold; what differs is whether the settings stay.
        ASSERT_TRUE(processEventsUntil([] { return !WebDavManager::instance().heldHost(); }));
        window.waitUntilClear();
        EXPECT_EQ(WebDavManager::instance().config().has_value(), answer);
        EXPECT_EQ(page->webdavSettingTile() != nullptr, answer);
        delete page;
        if (!answer) {
            // Refused: the settings from before (none) are back; put the
            // held ones again for the other answer.
            WebDavManager::instance().saveConfig(foreign);
            awaitTask(KVManager::instance().write(QString::fromLatin1(KVManager::kWebDavHoldKey),
                                                  QStringLiteral(R"({"previous":null})")));
            // Brings the manager back to the held state that the loop's second round starts from.
            awaitTask(WebDavManager::instance().init());
        }
    }
    // Asked once: the next page asks nothing and uses the server.
    BackupPage *page = openPage();
    // An empty route list means that no dialog is open, so the question was not asked a second
    // time.
    EXPECT_TRUE(window.routes().isEmpty());
    EXPECT_EQ(WebDavManager::instance().config()->host, server->baseUrl());
    // Agreeing to the server does not turn automatic backup on; it stays off as the restore left
    // it.
    EXPECT_FALSE(WebDavManager::instance().config()->autobackup);
    delete page;
}

} // namespace
} // namespace backup_page_test
