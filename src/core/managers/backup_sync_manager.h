#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AsyncMutex;

// The owner of the application's backups: the encrypted backup file made
// from the live database and the restore that replaces the live database
// with the content of such a file, rolling back when the replacement fails;
// and the change stream of the open database, whose every table change queues
// a reset of the data hash that drives the automatic backup.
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
    // that step fail by throwing.
    void setStepProbe(std::function<void(const QString &step)> probe) { stepProbe_ = std::move(probe); }

Q_SIGNALS:
    void dataHashResetQueued(const QString &table);

private:
    BackupSyncManager();
    ~BackupSyncManager() override;

    void queueDataHashReset(const QString &table);

    QCoro::Task<> backupToPath(QString destination);
    QCoro::Task<bool> checkpointWal();
    bool isSQLiteVersionSupportingVacuumInto();
    QString getSQLiteVersion();
    static void deleteDbSidecars(const QString &databasePath);
    // Puts `source` in place of `target` through a neighbouring temporary
    // name, so `target` is whole at every moment.
    static void replaceFile(const QString &source, const QString &target);
    void probe(const QString &step) const;
    QCoro::Task<> restoreLocked(QString path);

    QMetaObject::Connection dbChangeSubscription_;
    QStringList dataHashChain_;
    std::unique_ptr<AsyncMutex> fileLock_;
    Sleeper sleeper_;
    std::function<QString()> versionReader_;
    std::function<bool()> syncSwitches_;
    std::function<void(const QString &)> stepProbe_;
};
