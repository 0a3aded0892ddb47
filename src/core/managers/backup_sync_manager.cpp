#include "core/managers/backup_sync_manager.h"

#include "common/async_mutex.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/http_fetch.h"
#include "common/off_thread.h"
#include "common/pin_code_prompt.h"
#include "common/tip_dialog.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/restored_database.h"
#include "core/db/sql_connection.h"
#include "core/http/cloud_backup_apis.h"
#include "core/managers/backup_file_check.h"
#include "core/managers/webdav_manager.h"
#include "platform/key_value_store.h"
#include "platform/standard_directories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QScopeGuard>
#include <QUrl>

#include <QCoro/QCoroTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kTag = QStringLiteral("backup_sync");
const QString kBackupFailed = QStringLiteral("备份失败，请重试");
const QString kCheckFailed = QStringLiteral("数据库校验失败");
const QString kRestoreFailed = QStringLiteral("恢复数据失败");
// Where a file waits beside the database until it is renamed into place.
const QString kIncomingSuffix = QStringLiteral(".restoring");
// The live file a restore replaces, kept beside the database until the new
// one has opened.
const QString kPreviousSuffix = QStringLiteral(".replaced");

void syncToDisk(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw StateError(QStringLiteral("cannot open %1 to flush it").arg(QFileInfo(path).fileName()));
    const int result = ::fsync(fd);
    ::close(fd);
    if (result != 0)
        throw StateError(QStringLiteral("cannot flush %1").arg(QFileInfo(path).fileName()));
}

void copyOver(const QString &source, const QString &target)
{
    if (QFileInfo::exists(target) && !QFile::remove(target))
        throw StateError(QStringLiteral("cannot remove %1").arg(QFileInfo(target).fileName()));
    QFile input(source);
    if (!input.copy(target))
        throw StateError(
            QStringLiteral("copy to %1 failed: %2").arg(QFileInfo(target).fileName(), input.errorString()));
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The name part of an address without its query and fragment.
QString addressPath(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).path();
}

// Says which step runs while the loading overlay is up (work that runs
// unseen, the automatic backup, shows nothing).
void showStep(const char *text)
{
    if (isLoadingShown())
        showLoading(translate(QString::fromUtf8(text)));
}

const QString kCancelled = QStringLiteral("操作已取消");

// A compact, consistent copy of the database file at `source` written to
// `destination` by "VACUUM INTO" on a connection of its own, so that it runs
// on a worker thread while the window goes on using its connection. A cancel
// interrupts it at SQLite's next check.
void vacuumInto(const QString &source, const QString &destination, const std::atomic<bool> &cancelled)
{
    sqlite3 *handle = nullptr;
    const auto close = qScopeGuard([&] { sqlite3_close_v2(handle); });
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr)
        != SQLITE_OK)
        throw StateError(QStringLiteral("cannot open the database to copy it: %1")
                             .arg(QString::fromUtf8(handle ? sqlite3_errmsg(handle) : "out of memory")));
    sqlite3_busy_timeout(handle, 5000);
    sqlite3_progress_handler(
        handle, 1000, [](void *flag) { return static_cast<const std::atomic<bool> *>(flag)->load() ? 1 : 0; },
        const_cast<std::atomic<bool> *>(&cancelled));
    sqlite3_stmt *statement = nullptr;
    const auto finalize = qScopeGuard([&] { sqlite3_finalize(statement); });
    const QByteArray target = destination.toUtf8();
    if (sqlite3_prepare_v2(handle, "VACUUM INTO ?1", -1, &statement, nullptr) != SQLITE_OK
        || sqlite3_bind_text(statement, 1, target.constData(), int(target.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        throw StateError(QStringLiteral("VACUUM INTO: %1").arg(QString::fromUtf8(sqlite3_errmsg(handle))));
    const int result = sqlite3_step(statement);
    if (result == SQLITE_INTERRUPT && cancelled.load())
        throw AppException(kCancelled);
    if (result != SQLITE_DONE)
        throw StateError(QStringLiteral("VACUUM INTO: %1").arg(QString::fromUtf8(sqlite3_errmsg(handle))));
    QFile::setPermissions(destination, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The first bytes of a backup's database, looked at before it is unpacked.
void checkDatabaseStart(const QByteArray &head, quint64 size)
{
    if (!backupDatabaseStartAgrees(head, size)) {
        logError(QStringLiteral("restore check"),
                 QStringLiteral("the content is no database of its declared size (%1 bytes)").arg(size));
        throw AppException(kCheckFailed);
    }
}

} // namespace

BackupSyncManager &BackupSyncManager::instance()
{
    static BackupSyncManager manager;
    return manager;
}

BackupSyncManager::BackupSyncManager()
    : fileLock_(std::make_unique<AsyncMutex>())
{
    setSleeper({});
}

BackupSyncManager::~BackupSyncManager() = default;

bool BackupSyncManager::isBusy() const
{
    return fileLock_->isLocked();
}

void BackupSyncManager::requestCancel()
{
    if (isBusy())
        cancelRequested_ = true;
    if (transferCancel_)
        transferCancel_->cancel();
}

std::shared_ptr<HttpCancelToken> BackupSyncManager::transferCancelToken()
{
    transferCancel_ = std::make_shared<HttpCancelToken>();
    return transferCancel_;
}

void BackupSyncManager::throwIfTransferCancelled(const std::shared_ptr<HttpCancelToken> &token)
{
    if (token && token->isCancelled())
        throw AppException(QStringLiteral("操作已取消"));
}

void BackupSyncManager::offerCancel()
{
    setLoadingCancel([] { BackupSyncManager::instance().requestCancel(); });
}

void BackupSyncManager::throwIfCancelled()
{
    if (!cancelRequested_)
        return;
    cancelRequested_ = false;
    throw AppException(kCancelled);
}

void BackupSyncManager::throwIfCancelledOffThread() const
{
    if (cancelRequested_)
        throw AppException(kCancelled);
}

void BackupSyncManager::setSleeper(Sleeper sleeper)
{
    if (!sleeper)
        sleeper = [](std::chrono::milliseconds delay) -> QCoro::Task<> { co_await QCoro::sleepFor(delay); };
    sleeper_ = std::move(sleeper);
}

void BackupSyncManager::onDBInited()
{
    disconnect(dbChangeSubscription_);
    dbChangeSubscription_ = connect(&DB::instance().streamController(), &ChangeStream::tableChanged, this,
                                    &BackupSyncManager::queueDataHashReset);
}

void BackupSyncManager::probe(const QString &step) const
{
    if (stepProbe_)
        stepProbe_(step);
}

// --- making a backup ---------------------------------------------------------

QCoro::Task<QString> BackupSyncManager::backup()
{
    const AsyncMutex::Guard guard = co_await fileLock_->lock();
    cancelRequested_ = false;
    const auto forgetCancel = qScopeGuard([this] { cancelRequested_ = false; });
    const QString copy = FileUtil::generateCacheFilePath(QStringLiteral("db"));
    showStep("正在复制数据库");
    try {
        co_await backupToPath(copy);
        probe(QStringLiteral("zip"));
        throwIfCancelled();
    } catch (...) {
        removeDatabaseFile(copy);
        throw;
    }
    // Packed and encrypted in one pass on a worker: the readable archive
    // never reaches the disk, and the copy goes whatever happens.
    showStep("正在压缩备份文件");
    QString encrypted;
    try {
        encrypted = co_await runOffThread([this, copy] {
            return FileUtil::packBackupFile(copy, [this](qint64, qint64) {
                probe(QStringLiteral("pack"));
                throwIfCancelledOffThread();
            });
        });
        probe(QStringLiteral("encrypt"));
        throwIfCancelled();
    } catch (...) {
        FileUtil::deleteFile(copy);
        if (!encrypted.isEmpty())
            FileUtil::deleteFile(encrypted);
        throw;
    }
    co_return encrypted;
}

QCoro::Task<> BackupSyncManager::backupToPath(QString destination)
{
    if (isSQLiteVersionSupportingVacuumInto()) {
        try {
            probe(QStringLiteral("vacuum_into"));
            const QString source = DB::instance().dbPath();
            co_await runOffThread([this, source, destination] { vacuumInto(source, destination, cancelRequested_); });
            co_return;
        } catch (const AppException &) {
            // A cancel: no other way is tried.
            removeDatabaseFile(destination);
            throw;
        } catch (const std::exception &error) {
            logError(QStringLiteral("Failed to backup using VACUUM INTO"), error);
            // A half-written copy (and the journal SQLite wrote beside it)
            // would make the file copy refuse its target.
            removeDatabaseFile(destination);
        }
    }
    co_await backupUsingFileCopy(destination);
}

QCoro::Task<> BackupSyncManager::backupUsingFileCopy(QString destination)
{
    try {
        SqlConnection &connection = DB::instance().sql();
        try {
            connection.execute(QStringLiteral("VACUUM"));
        } catch (const std::exception &error) {
            logError(QStringLiteral("VACUUM failed, continue without it"), error);
        }
        if (!co_await checkpointWal())
            throw StateError(QStringLiteral("wal_checkpoint busy"));
        const QString databasePath = DB::instance().dbPath();
        // A write transaction: nobody else writes while the file is copied.
        DB::instance().sql().transaction(
            [&] {
                probe(QStringLiteral("file_copy"));
                copyOver(databasePath, destination);
            },
            SqlConnection::TransactionKind::immediate);
    } catch (const std::exception &error) {
        logError(QStringLiteral("backupUsingFileCopy"), error);
        FileUtil::deleteFile(destination);
        throw AppException(kBackupFailed);
    }
}

QCoro::Task<bool> BackupSyncManager::checkpointWal()
{
    static const int kWaits[] = {100, 200, 400, 800};
    QString busy, log, checkpointed;
    for (int attempt = 1; attempt <= 5; ++attempt) {
        try {
            probe(QStringLiteral("checkpoint"));
            const QList<SqlRow> rows = DB::instance().sql().rawQuery(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            const auto column = [&](const char *name) {
                if (rows.isEmpty() || !rows.first().hasColumn(QLatin1String(name)))
                    return QString();
                const SqlValue &value = rows.first().value(QLatin1String(name));
                return value.integer() ? QString::number(*value.integer()) : QString();
            };
            busy = column("busy");
            log = column("log");
            checkpointed = column("checkpointed");
            if (busy == QStringLiteral("0"))
                co_return true;
        } catch (const std::exception &error) {
            logError(QStringLiteral("wal_checkpoint(TRUNCATE) attempt %1 failed").arg(attempt), error);
        }
        if (attempt <= 4)
            co_await sleeper_(std::chrono::milliseconds(kWaits[attempt - 1]));
    }
    logInfo(QStringLiteral("wal_checkpoint 未完整完成: busy=%1, log=%2, checkpointed=%3").arg(busy, log, checkpointed),
            kTag);
    co_return false;
}

bool BackupSyncManager::isSQLiteVersionSupportingVacuumInto()
{
    KeyValueStore &store = KeyValueStore::instance();
    if (store.hasData(QLatin1String(kSupportVacuumIntoKey))) {
        const KeyValueStore::Json stored = store.read(QLatin1String(kSupportVacuumIntoKey));
        return stored.is_boolean() && stored.get<bool>();
    }
    try {
        const QString version = getSQLiteVersion();
        const bool supported = isSQLiteVersionAtLeast(version);
        logInfo(QStringLiteral("sqlite version: ") + version, kTag);
        store.write(QLatin1String(kSupportVacuumIntoKey), supported);
        return supported;
    } catch (const std::exception &error) {
        logError(QStringLiteral("Failed to check SQLite version"), error);
        return false;
    }
}

QString BackupSyncManager::getSQLiteVersion()
{
    if (versionReader_)
        return versionReader_();
    const QList<SqlRow> rows = DB::instance().sql().rawQuery(QStringLiteral("SELECT sqlite_version()"));
    if (rows.isEmpty() || rows.first().columnCount() == 0 || !rows.first().at(0).text())
        throw StateError(QStringLiteral("sqlite_version() gave no text"));
    return *rows.first().at(0).text();
}

bool BackupSyncManager::isSQLiteVersionAtLeast(const QString &version)
{
    const auto parts = [](const QString &text) {
        QList<int> numbers;
        for (const QString &part : text.split(QLatin1Char('.'))) {
            bool ok = false;
            const int number = part.toInt(&ok);
            numbers.append(ok ? number : 0);
        }
        while (numbers.size() < 3)
            numbers.append(0);
        return numbers.mid(0, 3);
    };
    const QList<int> have = parts(version);
    const QList<int> need = parts(QStringLiteral("3.27.0"));
    for (int i = 0; i < 3; ++i) {
        if (have[i] != need[i])
            return have[i] > need[i];
    }
    return true;
}

// --- checking a file ---------------------------------------------------------

bool BackupSyncManager::validateDbFile(const QString &path)
{
    return hasSQLiteHeader(path);
}

bool BackupSyncManager::isUsableDatabase(const QString &path)
{
    return isUsableAppDatabase(path);
}

// --- restoring -----------------------------------------------------------------

void BackupSyncManager::deleteDbSidecars(const QString &databasePath)
{
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        const QString sidecar = databasePath + QLatin1String(suffix);
        if (QFileInfo::exists(sidecar) && !QFile::remove(sidecar))
            logError(QStringLiteral("delete sidecar %1 failed").arg(QLatin1String(suffix)),
                     QFile(sidecar).errorString());
    }
}

void BackupSyncManager::prepareIncoming(const QString &source, const QString &target, bool mayMove)
{
    const QString incoming = target + kIncomingSuffix;
    // A file of the restore's own on the same volume is renamed, not copied.
    const bool moved
        = mayMove && std::rename(QFile::encodeName(source).constData(), QFile::encodeName(incoming).constData()) == 0;
    if (!moved)
        copyOver(source, incoming);
    syncToDisk(incoming);
}

void BackupSyncManager::moveIncomingInPlace(const QString &target)
{
    const QString incoming = target + kIncomingSuffix;
    if (std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(incoming);
        throw StateError(QStringLiteral("cannot rename into %1").arg(QFileInfo(target).fileName()));
    }
    syncToDisk(QFileInfo(target).absolutePath());
}

void BackupSyncManager::keepAsPrevious(const QString &databasePath)
{
    // A log or journal with something in it belongs to the old file and
    // would be applied to the new one; the checkpoint and the close of the
    // last connection leave none, so one left means another connection is
    // still at the file.
    for (const char *suffix : {"-wal", "-journal"}) {
        const QFileInfo sidecar(databasePath + QLatin1String(suffix));
        if (sidecar.exists() && sidecar.size() > 0)
            throw StateError(QStringLiteral("%1 is not empty after the close").arg(QLatin1String(suffix)));
    }
    deleteDbSidecars(databasePath);
    const QString previous = databasePath + kPreviousSuffix;
    QFile::remove(previous);
    // A second name for the same file: the database is whole under its own
    // name at every moment, and the rename of the new file over it leaves
    // the old one here. Where links are not to be had, a copy serves.
    // The copy is whole before it takes the name a next start would put back.
    if (::link(QFile::encodeName(databasePath).constData(), QFile::encodeName(previous).constData()) != 0) {
        const QString partial = previous + kIncomingSuffix;
        copyOver(databasePath, partial);
        syncToDisk(partial);
        if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(previous).constData()) != 0) {
            QFile::remove(partial);
            throw StateError(QStringLiteral("cannot keep the previous database"));
        }
    }
    syncToDisk(QFileInfo(databasePath).absolutePath());
}

void BackupSyncManager::putPreviousInPlace(const QString &databasePath)
{
    const QString previous = databasePath + kPreviousSuffix;
    // The log and index of the file being dropped must not meet the old one.
    deleteDbSidecars(databasePath);
    // Both names may still be links to one file (a swap cut short before its
    // rename); the rename then changes nothing and the spare name goes.
    if (std::rename(QFile::encodeName(previous).constData(), QFile::encodeName(databasePath).constData()) != 0)
        throw StateError(QStringLiteral("cannot rename the previous database back"));
    QFile::remove(previous);
    syncToDisk(QFileInfo(databasePath).absolutePath());
}

void BackupSyncManager::removeInterruptedRestoreFiles()
{
    const QString databasePath = DB::instance().dbPath();
    FileUtil::deleteFile(databasePath + kIncomingSuffix);
    FileUtil::deleteFile(databasePath + kPreviousSuffix + kIncomingSuffix);
    // A restore that ended before its new file had opened: the data before
    // it are the ones known to open.
    if (QFileInfo::exists(databasePath + kPreviousSuffix)) {
        try {
            putPreviousInPlace(databasePath);
        } catch (const std::exception &error) {
            logError(QStringLiteral("interrupted restore"), error);
        }
    }
    // Snapshots, database copies, decrypted files and backups of a run that
    // ended midway hold the user's data; none outlives its run.
    const QDir temporary(directories().temporaryPath());
    const QStringList intermediates
        = {QStringLiteral("*.tmp"),     QStringLiteral("*.db"),  QStringLiteral("*.zip"), QStringLiteral("*.velnor"),
           QStringLiteral("*-journal"), QStringLiteral("*-wal"), QStringLiteral("*-shm")};
    for (const QString &name : temporary.entryList(intermediates, QDir::Files | QDir::Hidden))
        QFile::remove(temporary.filePath(name));
}

QCoro::Task<> BackupSyncManager::restore(QString path)
{
    const AsyncMutex::Guard guard = co_await fileLock_->lock();
    cancelRequested_ = false;
    try {
        co_await restoreLocked(std::move(path));
    } catch (...) {
        cancelRequested_ = false;
        throw;
    }
    cancelRequested_ = false;
}

QString BackupSyncManager::fileToPutInPlace(const QString &unpacked, bool ownFile,
                                            const WebDavManager::LiveServer &live,
                                            const std::function<bool()> &cancelled) const
{
    if (cancelled())
        throw AppException(kCancelled);
    // The take-in's own check (read-only, quick_check, version, main tables)
    // is the one of a usable database: the header is all to look at first.
    if (!validateDbFile(unpacked))
        throw AppException(kCheckFailed);
    // The unpacked file is outside input: it is cleaned of all the
    // application does not make (or rebuilt) before it goes anywhere. A file
    // the user handed in is never written: a copy of it is.
    QString taken = unpacked;
    try {
        if (!ownFile) {
            taken = FileUtil::generateCacheFilePath(QStringLiteral("db"));
            copyOver(unpacked, taken);
            // Rows a writer left in the file's write-ahead log are the
            // file's too; SQLite rebuilds the log's index from the log.
            const QString log = unpacked + QStringLiteral("-wal");
            if (QFileInfo(log).size() > 0)
                copyOver(log, taken + QStringLiteral("-wal"));
        }
        probe(QStringLiteral("rebuild"));
        // The percentages reach the step probe only, here on the worker (the
        // kill test stops the process inside the take-in with them); the
        // overlay keeps its step text, which only the window's thread sets.
        RestoredDatabase::takeIn(taken, {.cancelled = cancelled, .progress = [this](int percent) {
                                             probe(QStringLiteral("rebuild %1").arg(percent));
                                         }});
        WebDavManager::holdRestoredServer(taken, live);
    } catch (const RestoredDatabase::Cancelled &) {
        removeDatabaseFile(taken);
        throw AppException(kCancelled);
    } catch (const std::exception &error) {
        logError(QStringLiteral("restore rebuild"), error);
        // The take-in removes its file when it fails, not when the hold does.
        removeDatabaseFile(taken);
        throw AppException(kCheckFailed);
    }
    return taken;
}

QCoro::Task<> BackupSyncManager::restoreLocked(QString path)
{
    const auto [encrypted, zipped] = backupFileLayers(path);
    logInfo(QStringLiteral("restore begin: zipped=%1, encrypted=%2, file=%3")
                .arg(zipped ? QStringLiteral("true") : QStringLiteral("false"),
                     encrypted ? QStringLiteral("true") : QStringLiteral("false"), QFileInfo(path).fileName()),
            kTag);

    QString working = path;
    QString temporaryWorking;
    // With the files SQLite keeps beside it: the rebuild's read-only look at
    // an unpacked file in WAL mode leaves its log and index there.
    const auto dropWorking = [&] {
        if (!temporaryWorking.isEmpty())
            removeDatabaseFile(temporaryWorking);
    };
    try {
        probe(QStringLiteral("decrypt"));
        throwIfCancelled();
        if (encrypted) {
            showStep("正在解密备份文件");
            // Both layers come off in one pass on a worker, after a look at
            // the headers and the database's first bytes.
            temporaryWorking = working = co_await runOffThread([this, path, zipped = zipped] {
                return FileUtil::unpackBackupFile(path, zipped, checkDatabaseStart, [this](qint64, qint64) {
                    probe(QStringLiteral("unpack"));
                    throwIfCancelledOffThread();
                });
            });
        }
        throwIfCancelled();
        showStep("正在校验备份数据");
        // What the restored WebDAV settings are compared with is read here:
        // the live connection is this thread's.
        const WebDavManager::LiveServer live = WebDavManager::liveServer();
        const QString unpacked = working;
        const bool ownFile = !temporaryWorking.isEmpty();
        // The unpacked file is cleaned where it lies; a file the user chose
        // is copied first. Either way the one returned is the restore's.
        working = co_await runOffThread([this, unpacked, ownFile, live] {
            return fileToPutInPlace(unpacked, ownFile, live, [this] { return cancelRequested_.load(); });
        });
        temporaryWorking = working;
        // The last moment to stop: from here on the local data are replaced.
        throwIfCancelled();
    } catch (...) {
        dropWorking();
        throw;
    }
    setLoadingCancel({});

    DB &db = DB::instance();
    const QString databasePath = db.dbPath();
    const QString previous = databasePath + kPreviousSuffix;
    bool swapped = false;
    bool failed = false;
    const auto putPreviousBack = [&] {
        db.close();
        try {
            putPreviousInPlace(databasePath);
        } catch (const std::exception &error) {
            logError(QStringLiteral("restore rollback"), error);
        }
    };
    try {
        showStep("正在替换本地数据");
        // The long copy or move lands beside the database while it is still
        // open.
        const bool ownFile = working == temporaryWorking;
        co_await runOffThread([working, databasePath, ownFile] { prepareIncoming(working, databasePath, ownFile); });
        // Everything in the main file: the live file itself, closed, is then
        // the snapshot a failed swap goes back to. A log the checkpoint cannot
        // empty makes the restore give up before anything is touched.
        probe(QStringLiteral("snapshot"));
        if (!co_await checkpointWal())
            throw StateError(QStringLiteral("wal_checkpoint busy"));
        // Once it is closed nothing waits on the event loop (whatever runs
        // there would find no database) until it is open again.
        probe(QStringLiteral("close"));
        db.close();
        keepAsPrevious(databasePath);
        probe(QStringLiteral("copy"));
        moveIncomingInPlace(databasePath);
        swapped = true;
    } catch (const std::exception &error) {
        FileUtil::deleteFile(databasePath + kIncomingSuffix);
        logError(QStringLiteral("restore"), error);
        failed = true;
    }
    if (!failed) {
        // A file that passed the checks may still fail to open (a migration
        // that refuses it): the old data go back rather than staying away.
        try {
            probe(QStringLiteral("open"));
            db.ensureInitialized();
        } catch (const std::exception &error) {
            logError(QStringLiteral("restore open"), error);
            failed = true;
            putPreviousBack();
        }
    }
    // Not swapped, the name is only a second link to the live file (or a
    // copy of it); swapped and open, the old data are not wanted any more.
    // A rollback that could not rename leaves it for the next start.
    if ((!swapped || !failed) && QFileInfo::exists(previous) && !QFile::remove(previous))
        logError(QStringLiteral("restore"), QStringLiteral("cannot remove the previous database"));
    dropWorking();
    co_await db.reopenDB();
    if (failed)
        throw AppException(kRestoreFailed);
}

QCoro::Task<> BackupSyncManager::restoreWithConfirm(QString path)
{
    const QString name = QFileInfo(path).fileName();
    const std::optional<bool> confirmed = co_await showPinCodeConfirm(
        translate(QStringLiteral("数据恢复")),
        translate(QStringLiteral("确定要恢复备份文件 (%s) 的数据吗？")).replace(QStringLiteral("%s"), name),
        translate(QStringLiteral("恢复后本地记账数据将被替换为该备份文件数据")));
    if (confirmed != true) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return;
    }
    QString failure;
    try {
        LoadingGuard loading(translate(QStringLiteral("正在恢复数据")));
        offerCancel();
        co_await restore(path);
        KeyValueStore &store = KeyValueStore::instance();
        for (const char *key : {"key_last_sync_backup_time", "key_last_sync_local_time", "key_last_sync_hash"})
            store.remove(QLatin1String(key));
        loading.hide();
        const Switches on = switches();
        const bool anySwitch = syncSwitches_ ? syncSwitches_() : on.autoBackup || on.autoSync || on.pullSync;
        if (anySwitch) {
            // Not awaited: the success toast shows beside it.
            [](QString title,
               QString text) -> QCoro::Task<> {
                // Wider and higher than the standard notice, which would cut
                // this text off.
                co_await showTipDialog(title, text, TipDialogSize {400, 300});
            }(translate(QStringLiteral("温馨提示")),
                             translate(QStringLiteral(
                                 "文件恢复了数据，自动备份、下拉同步和自动同步功能将暂时失效。\n\n请您确认无误后，"
                                 "前往「备份与恢复」页面，手动点击“备份到服务器”，让服务器上的数据与您当前的"
                                 "数据保持一致")));
        }
        showSuccessToast(translate(QStringLiteral("数据已恢复")));
        co_return;
    } catch (const AppException &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    showToast(translate(failure));
}

QCoro::Task<> BackupSyncManager::restoreWithUrl(QString url)
{
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    const bool allowedScheme = Apis::isHttpsOrLoopback(url);
    const QString extension = FileUtil::getFullExtension(addressPath(address));
    const bool allowedName = extension == QStringLiteral("zip.velnor") || extension == QStringLiteral("velnor")
        || extension == QStringLiteral("db");
    if (!address.isValid() || address.host().isEmpty() || !allowedScheme || !allowedName) {
        logInfo(QStringLiteral("restoreWithUrl refused: scheme %1, extension %2").arg(scheme, extension), kTag);
        throw AppException(QStringLiteral("下载备份文件失败"));
    }
    const QString local = FileUtil::generateCacheFilePath(extension);
    // Behind the loading overlay the download shows how far it got.
    int shownPercent = -1;
    const auto progress = [&shownPercent](qint64 received, qint64 total) {
        if (total <= 0 || !isLoadingShown())
            return;
        const int percent = int(std::clamp<qint64>(received * 100 / total, 0, 100));
        if (percent == shownPercent)
            return;
        shownPercent = percent;
        showLoading(
            translate(QStringLiteral("正在下载备份文件 %s%")).replace(QStringLiteral("%s"), QString::number(percent)));
    };
    const std::shared_ptr<HttpCancelToken> cancel = transferCancelToken();
    const HttpAnswer answer
        = co_await downloadToFile(QNetworkRequest(address), local, progress, kMaxDownloadBytes, cancel);
    if (cancel->isCancelled()) {
        FileUtil::deleteFile(local);
        throwIfTransferCancelled(cancel);
    }
    if (answer.status != 200 || !answer.errorString.isEmpty()) {
        FileUtil::deleteFile(local);
        if (answer.status != 200 && answer.hasAnswer())
            throw AppException(QStringLiteral("下载备份文件失败"));
        throw AppException(answer.errorString.isEmpty() ? QStringLiteral("下载备份文件失败") : answer.errorString);
    }
    if (isLoadingShown())
        showLoading(translate(QStringLiteral("正在恢复数据")));
    try {
        co_await restore(local);
    } catch (...) {
        FileUtil::deleteFile(local);
        throw;
    }
    FileUtil::deleteFile(local);
}
