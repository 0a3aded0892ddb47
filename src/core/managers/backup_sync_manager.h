#pragma once

#include "common/observable.h"
#include "core/db/beans/shopping_records.h"
#include "core/managers/webdav_manager.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AsyncMutex;
class HttpCancelToken;
class TimerSource;

// Where the cloud backup stands; anything but `none` means busy.
enum class SyncState { none, begin, backuping, backupFail, recoverFail, backupSuccess, recoverSuccess, cancel, finish };
// The state's text, translated; empty for those never shown.
QString syncStateText(SyncState state);

// The owner of the application's backups: the encrypted backup file made
// from the live database and the restore that replaces the live database
// with the content of such a file, rolling back when the replacement fails;
// and the change stream of the open database, whose every table change queues
// a reset of the data hash that drives the automatic backup.
//
// The cloud half keeps the account's one server backup in step with the
// local data: the upload and its registration, the decision between
// uploading, restoring and reporting a conflict, and the checks that run
// without the user asking (start and focus, the automatic backup, the
// reminder and the restore offer for an empty installation).
//
// A backup file is an AES Crypt file (the shared backup password) holding a
// ZIP archive with one entry, the SQLite database file. A backup and a
// restore never overlap: one lock serialises them.
class BackupSyncManager : public QObject
{
    Q_OBJECT
public:
    static BackupSyncManager &instance();

    static constexpr const char *kSupportVacuumIntoKey = "key_support_vacuum_into";
    // The most a downloaded backup may weigh.
    static constexpr qint64 kMaxDownloadBytes = qint64(1) << 30;

    // Drops the subscription to a previous database and follows the change
    // stream of the one just opened.
    void onDBInited();

    // The table names whose data-hash reset is queued, oldest first; the
    // reset itself drains them in that order.
    const QStringList &pendingDataHashResets() const { return dataHashChain_; }

    // A new backup file "<10 random characters>.zip.velnor" in the temporary
    // folder; AppException "备份失败，请重试" or the packing's own texts.
    QCoro::Task<QString> backup();
    // A consistent copy of the live database at `destination` by copying
    // the file after a full checkpoint, under a write transaction.
    QCoro::Task<> backupUsingFileCopy(QString destination);
    // Replaces the live database with the database in the file at `path`
    // (".zip.velnor": encrypted archive, ".velnor": encrypted database, else
    // a plain database file). AppException "数据库校验失败" before anything
    // was touched, "恢复数据失败" after the old data were put back.
    QCoro::Task<> restore(QString path);
    // The restore behind a typed confirmation, with the loading overlay and
    // the result as toasts; never throws.
    QCoro::Task<> restoreWithConfirm(QString path);
    // Downloads an https (or loopback http) address whose name ends in
    // ".zip.velnor", ".velnor" or ".db" and restores it; the download is
    // always deleted. AppException "下载备份文件失败" or the restore's texts.
    QCoro::Task<> restoreWithUrl(QString url);

    // Whether a backup or a restore is running.
    bool isBusy() const;
    // Stops the running backup or restore at its next step that can still
    // stop cleanly (before the local data are replaced): it fails with
    // "操作已取消" and leaves no file of its own behind; and aborts the
    // download or listing of the last transfer token. Nothing when idle.
    void requestCancel();
    // A fresh token for a download or listing that `requestCancel` (the
    // loading overlay's "取消") aborts; it replaces the previous one.
    std::shared_ptr<HttpCancelToken> transferCancelToken();
    // AppException "操作已取消" when `token` was cancelled.
    static void throwIfTransferCancelled(const std::shared_ptr<HttpCancelToken> &token);
    // Offers the loading overlay's "取消" for the work it shows now.
    static void offerCancel();

    // --- cloud backup ---
    static constexpr const char *kLastSyncBackupTime = "key_last_sync_backup_time";
    static constexpr const char *kLastSyncLocalTime = "key_last_sync_local_time";
    static constexpr const char *kLastSyncHash = "key_last_sync_hash";
    static constexpr const char *kPendingSyncHash = "key_pending_sync_backup_hash";
    static constexpr const char *kTipRecover = "key_tip_recover";
    static constexpr const char *kNoticeKey = "key_backup_notice_after_30_days";

    Observable<SyncState> &syncState() { return syncState_; }
    // Uploads, restores or reports a conflict, as the server record (the
    // given one, else fetched) and the last synchronisation decide.
    QCoro::Task<SyncState> syncBackup(std::optional<BackupBean> backup = std::nullopt);
    // A fresh backup file uploaded and registered: the server's new record,
    // or none when it did not confirm one. AppException with the text.
    QCoro::Task<std::optional<BackupBean>> uploadBackup(QString dataHash = {});
    // Remembers the record as the state of the last synchronisation.
    QCoro::Task<> updateSyncInfo(BackupBean backup);
    // Shows the outcome and goes back to `none` `seconds` later.
    void syncComplete(SyncState state, int seconds);
    // Waits for a running shared-book synchronisation, at most 60 s.
    QCoro::Task<> waitForShareBookSync();
    // Waits until no data-hash reset and no key-value write is pending, at
    // most about 3 s; AppException "数据正在更新，请稍后重试".
    QCoro::Task<> waitForDataHashSettled();
    // The data hash once settled; a new one when there is none.
    QCoro::Task<QString> readOrCreateDataHash();

    // The start and focus check.
    QCoro::Task<> checkBackup();
    QCoro::Task<> autoBackupIfNeed(BackupBean backup);
    QCoro::Task<> noticeBackupIfNeed();
    // Offers the cloud backup to an installation without bills.
    QCoro::Task<> confirmRestoreIfNeed(std::optional<BackupBean> backup = std::nullopt);
    bool noticeShowing() const { return noticeShowing_; }
    bool autoBackupDeclined() const { return autoBackupDeclined_; }

    // What the profile switches say; the app layer installs the reader.
    struct Switches
    {
        bool autoBackup = false;
        bool autoSync = false;
        bool pullSync = false;
    };
    void setSwitchesReader(std::function<Switches()> reader) { switches_ = std::move(reader); }
    // Opens the settings' backup section; the app layer installs it.
    void setBackupSettingsOpener(std::function<QCoro::Task<>()> opener) { settingsOpener_ = std::move(opener); }
    // The installation's local id; "key_local_uuid" unless replaced.
    void setLocalUuidReader(std::function<QString()> reader) { uuidReader_ = std::move(reader); }
    // The time source of the completion windows; the current one unless set.
    void setTimerSource(TimerSource *timers) { timers_ = timers; }
    // Forgets the per-run answers (the refused automatic backup), as a new
    // start would.
    void resetRunState();

    // Removes what a restore cut short by the end of the process left
    // beside the database file; run before the database is opened.
    void removeInterruptedRestoreFiles();

    // Whether `version` ("3.27.0") is at least 3.27.0, part by part.
    static bool isSQLiteVersionAtLeast(const QString &version);
    // Whether the file exists and its first 16 bytes hold "SQLite".
    static bool validateDbFile(const QString &path);
    // Whether the file opens read-only as this application's database:
    // quick_check "ok", a known schema version and the main tables.
    static bool isUsableDatabase(const QString &path);

    // --- seams for tests ---
    using Sleeper = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
    void setSleeper(Sleeper sleeper);
    // Replaces "SELECT sqlite_version()"; an empty function restores it.
    void setSQLiteVersionReader(std::function<QString()> reader) { versionReader_ = std::move(reader); }
    // Whether the automatic backup or a synchronisation switch is on; the
    // app layer installs it. Without one none is.
    void setSyncSwitchesReader(std::function<bool()> reader) { syncSwitches_ = std::move(reader); }
    // Called with each step's name just before it runs, so a test can make
    // that step fail by throwing. "pack" and "unpack" are called after each
    // piece of the backup file is written or read, "rebuild" before the
    // rebuild of the unpacked database and "rebuild <percent>" as it goes,
    // all on the worker thread.
    void setStepProbe(std::function<void(const QString &step)> probe) { stepProbe_ = std::move(probe); }

Q_SIGNALS:
    void dataHashResetQueued(const QString &table);

private:
    BackupSyncManager();
    ~BackupSyncManager() override;

    void queueDataHashReset(const QString &table);
    QCoro::Task<> drainDataHashResets();
    QCoro::Task<> resetDataHashForDbEvent(QString table);
    QString localUuid() const;
    Switches switches() const;
    QCoro::Task<> openBackupSettings();
    QCoro::Task<SyncState> syncBackupDecided(BackupBean backup);

    QCoro::Task<> backupToPath(QString destination);
    QCoro::Task<bool> checkpointWal();
    bool isSQLiteVersionSupportingVacuumInto();
    QString getSQLiteVersion();
    static void deleteDbSidecars(const QString &databasePath);
    // Puts `source` in place of `target` through a neighbouring temporary
    // name, so `target` is whole at every moment: the copy to that name
    // (long, on a worker while the database is open), and the rename.
    // `mayMove`: `source` is the restore's own temporary file, which may be
    // renamed there instead of copied.
    static void prepareIncoming(const QString &source, const QString &target, bool mayMove);
    static void moveIncomingInPlace(const QString &target);
    // With the database closed and its log empty: keeps the live file
    // under the neighbouring name of the previous data (StateError when a
    // log or journal still holds something).
    static void keepAsPrevious(const QString &databasePath);
    // Renames the previous data back over the database, its log and index
    // dropped.
    static void putPreviousInPlace(const QString &databasePath);
    void probe(const QString &step) const;
    // AppException "操作已取消" once a cancel was asked for.
    void throwIfCancelled();
    // The same for the work on a worker thread; the cancel stays asked for
    // until the window's thread takes it up.
    void throwIfCancelledOffThread() const;
    QCoro::Task<> restoreLocked(QString path);
    // The one place where the file unpacked from a backup becomes the file
    // that is put in place of the live database: the file is taken in
    // (RestoredDatabase::takeIn: cleaned where it lies, or rebuilt) and
    // restored WebDAV settings of another server than `live` names are held
    // there. `ownFile` says the file is the restore's own to write; any
    // other is copied to a new temporary file first. Gives the path of the
    // file taken in, which the restore then owns. AppException "数据库校验失败"
    // for a file that is refused or cannot be taken in, "操作已取消" once
    // `cancelled` says so; the file taken in is gone on both (a file the
    // caller handed in stays). Runs on a worker thread: it touches no
    // connection of the window's thread.
    QString fileToPutInPlace(const QString &unpacked, bool ownFile, const WebDavManager::LiveServer &live,
                             const std::function<bool()> &cancelled) const;

    QMetaObject::Connection dbChangeSubscription_;
    QStringList dataHashChain_;
    bool draining_ = false;
    quint64 dataHashSteps_ = 0;
    Observable<quint64> dataHashDrained_ {0};
    Observable<SyncState> syncState_ {SyncState::none};
    quint64 completionId_ = 0;
    bool noticeShowing_ = false;
    bool autoBackupDeclined_ = false;
    std::function<Switches()> switches_;
    std::function<QCoro::Task<>()> settingsOpener_;
    std::function<QString()> uuidReader_;
    TimerSource *timers_ = nullptr;
    std::unique_ptr<AsyncMutex> fileLock_;
    std::atomic<bool> cancelRequested_ = false;
    std::shared_ptr<HttpCancelToken> transferCancel_;
    Sleeper sleeper_;
    std::function<QString()> versionReader_;
    std::function<bool()> syncSwitches_;
    std::function<void(const QString &)> stepProbe_;
};
