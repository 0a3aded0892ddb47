// The cloud half of the backup manager: the data hash that says whether the
// local data changed, the upload and registration of a backup file, and the
// decision of a synchronisation.
#include "core/managers/backup_sync_manager.h"

#include "common/errors.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/timer_source.h"
#include "common/toast.h"
#include "common/clock.h"
#include "common/confirm_dialog.h"
#include "common/translation_service.h"
#include "core/http/cloud_backup_apis.h"
#include "core/managers/bill_controller.h"
#include "core/managers/kv_manager.h"
#include "core/managers/share_book_manager.h"
#include "core/http/image_apis.h"
#include "platform/key_value_store.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

namespace {

// Keeps a hash of the local data up to date as database tables change, and uses it to decide
// whether a synchronisation uploads, restores or leaves things alone. Table events queue hash
// resets that run one at a time, and anything that needs the hash first waits for that queue to
// settle. A synchronisation compares the server record's time and hash with the values stored at
// the last one, then hands over to the upload here or to the restore by address. The sync state is
// both display and lock: a new run starts only from none, and a timer brings it back there after a
// result has been shown.
const QString kCloudTag = QStringLiteral("backup_sync");
const QString kDataUpdating = QStringLiteral("数据正在更新，请稍后重试");

// A record without a time gives 0, the same number syncBackupDecided uses when no last sync is
// stored.
qint64 millisOf(const BackupBean &backup)
{
    return backup.updateTime ? backup.updateTime->toMSecsSinceEpoch() : 0;
}

// Even a sleep of zero goes through the event loop, so events already queued, such as table
// changes, get their turn before the caller goes on.
QCoro::Task<> yieldOnce()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

} // namespace

QString syncStateText(SyncState state)
{
    switch (state) {
    case SyncState::begin:
        return translate(QStringLiteral("正在同步"));
    case SyncState::backuping:
        return translate(QStringLiteral("正在备份"));
    case SyncState::recoverFail:
        return translate(QStringLiteral("同步失败"));
    case SyncState::backupSuccess:
    case SyncState::recoverSuccess:
        return translate(QStringLiteral("同步成功"));
    case SyncState::cancel:
        return translate(QStringLiteral("同步取消"));
    case SyncState::finish:
        return translate(QStringLiteral("同步完成"));
    case SyncState::none:
    case SyncState::backupFail:
        break;
    }
    // Only none and backupFail come here without a text; syncComplete has its own toast for a
    // failed backup.
    return QString();
}

// --- the data hash -------------------------------------------------------------

void BackupSyncManager::queueDataHashReset(const QString &table)
{
    dataHashChain_.append(table);
    // Counted separately from the chain because the chain shrinks again: waitForDataHashSettled
    // compares this number to notice a reset that was queued while it waited.
    ++dataHashSteps_;
    Q_EMIT dataHashResetQueued(table);
    if (!draining_) {
        draining_ = true;
        // The coroutine starts at the call and goes on after its task object is dropped. draining_
        // is set beforehand, so an event arriving meanwhile only appends to the chain and no
        // second drain runs beside this one.
        QCoro::Task<> drain = drainDataHashResets();
        Q_UNUSED(drain);
    }
}

QCoro::Task<> BackupSyncManager::drainDataHashResets()
{
    // One after another in the order of the events: a reset reads what the
    // one before it wrote.
    while (!dataHashChain_.isEmpty()) {
        const QString table = dataHashChain_.first();
        try {
            co_await resetDataHashForDbEvent(table);
        } catch (const std::exception &error) {
            // A failed reset is logged and dropped; letting the exception out would leave
            // draining_ set and the tables behind it unhandled.
            logError(QStringLiteral("reset data hash failed"), error);
        }
        // The entry leaves the chain only after its reset, and events append at the end, so the
        // first entry is still the one just handled.
        dataHashChain_.removeFirst();
    }
    draining_ = false;
    // Set after draining_ is cleared, so a waiter woken by the change finds the drain over.
    // Counting up gives every finished drain a new value to announce.
    dataHashDrained_.set(dataHashDrained_.get() + 1);
}

QCoro::Task<> BackupSyncManager::resetDataHashForDbEvent(QString table)
{
    KVManager &kv = KVManager::instance();
    co_await kv.waitForPendingWrites();
    // Storing the hash itself changes app_kv and so queues another reset. Without the early return
    // below, each reset would cause the next one without end.
    if (table == QStringLiteral("app_kv")) {
        kv.reload();
        // The hash's own write, or a write that changed nothing else.
        if (!kv.hasChanged())
            co_return;
        kv.updateHashCode();
    }
    co_await kv.resetDataHash();
}

// Returns once pending writes are done and no reset is running or newly queued; throws
// AppException when that has not happened within about three seconds.
QCoro::Task<> BackupSyncManager::waitForDataHashSettled()
{
    QDeadlineTimer deadline(std::chrono::seconds(3));
    do {
        co_await KVManager::instance().waitForPendingWrites();
        co_await yieldOnce();
        // Taken before the wait: if it reads 7 here and an event makes it 8 during the drain, the
        // check below fails and another round waits for the writes again.
        const quint64 steps = dataHashSteps_;
        if (draining_) {
            // The wait takes only what is left of the three seconds, and at least 1 ms, since the
            // deadline may already have run out during the awaits above.
            auto drained = qCoro(&dataHashDrained_, &ObservableBase::changed,
                                          std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime())));
            co_await drained;
        }
        if (!draining_ && steps == dataHashSteps_)
            co_return;
    } while (!deadline.hasExpired());
    throw AppException(kDataUpdating);
}

QCoro::Task<QString> BackupSyncManager::readOrCreateDataHash()
{
    co_await waitForDataHashSettled();
    const std::optional<QString> hash = KVManager::instance().read(QLatin1String(KVManager::kDataHashKey));
    // A missing hash and an empty one are treated alike: both are computed anew rather than
    // compared with the server's.
    if (hash && !hash->isEmpty())
        co_return *hash;
    co_return co_await KVManager::instance().resetDataHash();
}

// --- state -----------------------------------------------------------------------

QString BackupSyncManager::localUuid() const
{
    // An installed reader takes precedence over the stored id.
    if (uuidReader_)
        return uuidReader_();
    return KeyValueStore::instance().readString(QStringLiteral("key_local_uuid"));
}

BackupSyncManager::Switches BackupSyncManager::switches() const
{
    return switches_ ? switches_() : Switches {};
}

QCoro::Task<> BackupSyncManager::openBackupSettings()
{
    if (settingsOpener_)
        co_await settingsOpener_();
    else
        logInfo(QStringLiteral("no way to the backup settings installed"), kCloudTag);
}

void BackupSyncManager::resetRunState()
{
    autoBackupDeclined_ = false;
    noticeShowing_ = false;
    // Makes the timer of an earlier syncComplete stale, so it cannot reset the state of a run
    // started after this.
    ++completionId_;
    syncState_.set(SyncState::none);
}

QCoro::Task<> BackupSyncManager::updateSyncInfo(BackupBean backup)
{
    if (!backup.isValid())
        co_return;
    // Time and hash are stored together or not at all; a record lacking either leaves the previous
    // sync information standing and is only logged.
    if (backup.updateTime && backup.fileMd5 && !backup.fileMd5->isEmpty()) {
        KeyValueStore &store = KeyValueStore::instance();
        // This is the server's time of the backup, not the moment of the sync: syncBackupDecided
        // compares it with the time of the next record it gets.
        store.write(QLatin1String(kLastSyncBackupTime), millisOf(backup));
        store.write(QLatin1String(kLastSyncLocalTime), Clock::nowMSecsSinceEpoch());
        store.write(QLatin1String(kLastSyncHash), backup.fileMd5->toStdString());
        // The server record is now known, so the hash uploadBackup noted before registering is no
        // longer pending.
        store.remove(QLatin1String(kPendingSyncHash));
        co_return;
    }
    logInfo(QStringLiteral("skip updateSyncInfo: updateTime=%1, dataHash=%2")
                .arg(backup.updateTime ? QString::number(millisOf(backup)) : QStringLiteral("null"),
                     backup.fileMd5.value_or(QStringLiteral("null"))),
            kCloudTag);
}

// Shows the result for the given seconds and then returns to none. Until then syncBackup turns new
// runs away, so a failure shown for 3 seconds also blocks a retry for 3 seconds.
void BackupSyncManager::syncComplete(SyncState state, int seconds)
{
    syncState_.set(state);
    switch (state) {
    case SyncState::backupFail:
        showToast(translate(QStringLiteral("备份失败，请重试")));
        break;
    case SyncState::recoverFail:
        showToast(translate(QStringLiteral("恢复失败，请重试")));
        break;
    case SyncState::cancel:
        showToast(translate(QStringLiteral("操作已取消")));
        break;
    case SyncState::backupSuccess:
    case SyncState::recoverSuccess:
        showSuccessToast(syncStateText(state));
        break;
    default:
        break;
    }
    // If completion 4 runs for 3 seconds and completion 5 comes after one, the timer of 4 finds 5
    // here and leaves the newer state alone.
    const quint64 id = ++completionId_;
    TimerSource &timers = timers_ ? *timers_ : TimerSource::current();
    timers.start(std::chrono::seconds(seconds), this, [this, id] {
        // A later completion owns the state now.
        if (id == completionId_)
            syncState_.set(SyncState::none);
    });
}

// Returns at once when no share book sync is running, else waits up to 60 seconds and throws
// AppException if it is still not done. Only the end is awaited; how that sync turned out is not
// looked at.
QCoro::Task<> BackupSyncManager::waitForShareBookSync()
{
    const std::optional<QFuture<void>> running = ShareBookManager::instance().syncCompleter();
    if (!running)
        co_return;
    QFutureWatcher<void> watcher;
    watcher.setFuture(*running);
    if (!running->isFinished()) {
        auto finished = qCoro(&watcher, &QFutureWatcherBase::finished, std::chrono::seconds(60));
        co_await finished;
    }
    if (!watcher.isFinished()) {
        logInfo(QStringLiteral("wait share book sync timeout"), kCloudTag);
        throw AppException(QStringLiteral("共享账本同步超时，请稍后重试"));
    }
}

// --- upload ----------------------------------------------------------------------

QCoro::Task<std::optional<BackupBean>> BackupSyncManager::uploadBackup(QString dataHash)
{
    KVManager &kv = KVManager::instance();
    QString before = dataHash;
    QString file;
    qint64 billCount = 0;
    // The hash is read before and after the backup is made; only if both agree does the file
    // belong to that hash. With "a" before and "b" after, the file is deleted and the second
    // attempt starts from a fresh reading. A second mismatch gives up.
    for (int attempt = 1; attempt <= 2 && file.isEmpty(); ++attempt) {
        if (!before.isEmpty())
            co_await waitForDataHashSettled();
        else
            before = co_await readOrCreateDataHash();
        // Read again in each attempt, so the count sent to the server goes with the file that is
        // kept.
        billCount = BillController::instance().totalBillCount();
        const QString made = co_await backup();
        co_await waitForDataHashSettled();
        const QString after = kv.read(QLatin1String(KVManager::kDataHashKey)).value_or(QString());
        if (after == before) {
            file = made;
            break;
        }
        FileUtil::deleteFile(made);
        logInfo(QStringLiteral("uploadBackup: data changed during backup, retry %1, before=%2, after=%3")
                    .arg(attempt)
                    .arg(before, after),
                kCloudTag);
        // Empty makes the next attempt read the current hash instead of comparing with the
        // outdated one again.
        before.clear();
    }
    if (file.isEmpty())
        throw AppException(kDataUpdating);
    // The upload and its registration run to their end once begun.
    setLoadingCancel({});

    if (!QFileInfo(file).isFile())
        throw AppException(QStringLiteral("上传备份文件失败"));
    const qint64 size = QFileInfo(file).size();
    const std::optional<std::pair<QString, QString>> uploaded
        = co_await Apis::uploadBackup(file, QFileInfo(file).fileName());
    if (!uploaded)
        throw AppException(QStringLiteral("上传备份文件失败"));
    const auto &[fileKey, fileUrl] = *uploaded;

    try {
        // Stored before the request, so that the hash sent stays on record if the answer never
        // arrives. updateSyncInfo removes it.
        KeyValueStore::instance().write(QLatin1String(kPendingSyncHash), before.toStdString());
        // The hash sent is that of the data, not of the file; syncBackupDecided later compares it
        // with the record's fileMd5.
        const ResponseBean answer = co_await Apis::setBackup(fileKey, before, localUuid(), size, billCount);
        std::optional<BackupBean> result;
        if (answer.success() && !answer.data.is_null()) {
            if (!answer.data.is_object())
                throw TypeError(QStringLiteral("backup record is not an object"));
            result = BackupBean::fromJson(answer.data);
        }
        // The uploaded file may be deleted only when the server clearly refused. After a success
        // with incomplete data, or a request with an unknown outcome, the server may already refer
        // to it, and deleting it would leave a record without its file.
        if (!result || !result->isValid()) {
            if (answer.success()) {
                logInfo(QStringLiteral("uploadBackup: setBackup 成功但返回数据不完整，保留文件"), kCloudTag);
            } else if (answer.state == QLatin1String(ResponseBean::kExcept)) {
                logInfo(QStringLiteral("uploadBackup: setBackup 结果不确定，保留已上传文件等待后续对账"), kCloudTag);
            } else {
                co_await Apis::deleteImage(fileUrl);
                logInfo(QStringLiteral("uploadBackup: setBackup 明确失败(state:%1)，已删除未引用备份文件").arg(answer.state),
                        kCloudTag);
            }
        }
        co_return result;
    } catch (const std::exception &error) {
        // Whatever went wrong in the registration is logged here, and the caller gets the one
        // message below.
        logError(QStringLiteral("setBackup"), error);
    }
    throw AppException(QStringLiteral("设置备份信息失败"));
}

// --- synchronisation -------------------------------------------------------------

QCoro::Task<SyncState> BackupSyncManager::syncBackup(std::optional<BackupBean> backup)
{
    // Nothing is awaited between this check and the set below, so a second call on the same event
    // loop finds the state taken.
    if (syncState_.get() != SyncState::none) {
        showToast(translate(QStringLiteral("正在同步")));
        co_return SyncState::begin;
    }
    syncState_.set(SyncState::begin);
    try {
        // A record passed in by the caller skips the fetch and both checks below.
        if (!backup) {
            backup = co_await Apis::getBackupV1(1);
            if (!backup) {
                showToast(translate(QStringLiteral("获取备份信息失败")));
                syncComplete(SyncState::finish, 1);
                co_return SyncState::backupFail;
            }
            if (!backup->isValid()) {
                const std::optional<bool> go = co_await showConfirmDialog(
                    translate(QStringLiteral("同步失败")),
                    translate(QStringLiteral("服务器没有备份数据，请先手动备份到服务器，同步功能才能生效。")),
                    translate(QStringLiteral("立即前往")), translate(QStringLiteral("取消")));
                // An answer of no and a dialog closed without an answer both fail this comparison.
                if (go == true)
                    co_await openBackupSettings();
                syncComplete(SyncState::cancel, 1);
                co_return SyncState::backupFail;
            }
        }
        co_return co_await syncBackupDecided(*backup);
    } catch (const std::exception &error) {
        logError(QStringLiteral("sync"), error);
    }
    // None at this point means resetRunState was called while the run was under way; it then ends
    // quietly instead of with a failure toast.
    if (syncState_.get() == SyncState::none) {
        syncComplete(SyncState::finish, 1);
        co_return SyncState::finish;
    }
    syncComplete(SyncState::backupFail, 3);
    co_return SyncState::backupFail;
}

// Decides by two questions: has the server's backup changed since the last sync (times), and have
// the local data (hashes)? The returned state is for the caller and may differ from the one shown:
// several branches show finish or cancel but return backupFail.
QCoro::Task<SyncState> BackupSyncManager::syncBackupDecided(BackupBean backup)
{
    // Comes first so that the hash and the decision are not taken from data a share book sync is
    // still changing. Its timeout exception ends up in syncBackup.
    co_await waitForShareBookSync();
    const KeyValueStore &store = KeyValueStore::instance();
    const KeyValueStore::Json lastStored = store.read(QLatin1String(kLastSyncBackupTime));
    // A missing or non-integer value counts as never synced.
    const qint64 last = lastStored.is_number_integer() ? lastStored.get<qint64>() : 0;
    const qint64 server = millisOf(backup);
    const QString lastHash = store.readString(QLatin1String(kLastSyncHash));
    const QString serverHash = backup.fileMd5.value_or(QString());
    const QString uuid = localUuid();
    const QString serverUuid = backup.clientUuid.value_or(QString());

    // The server still holds the backup of the last sync, so only local changes matter: equal
    // hashes need nothing, different ones an upload.
    if (last == server) {
        const QString hash = co_await readOrCreateDataHash();
        if (hash == serverHash) {
            syncComplete(SyncState::finish, 1);
            co_return SyncState::none;
        }
        std::optional<BackupBean> uploaded;
        try {
            uploaded = co_await uploadBackup(hash);
        } catch (const std::exception &error) {
            logError(QStringLiteral("uploadBackup"), error);
        }
        // An exception and an unusable record end the same way: the sync information stays as it
        // was and the run is reported as failed.
        if (uploaded && uploaded->isValid()) {
            co_await updateSyncInfo(*uploaded);
            syncComplete(SyncState::backupSuccess, 2);
            co_return SyncState::backupSuccess;
        }
        syncComplete(SyncState::backupFail, 3);
        co_return SyncState::backupFail;
    }
    // The server has a newer backup, say last 1000 and server 2000. Whether it may replace the
    // local data depends on whether these changed since 1000.
    if (last > 0 && last < server) {
        const QString hash = co_await readOrCreateDataHash();
        if (lastHash == hash) {
            // The newer backup came from this device and the local data have not changed since the
            // last sync, so only the stored time and hash need to catch up.
            if (uuid == serverUuid) {
                co_await updateSyncInfo(backup);
                syncComplete(SyncState::finish, 1);
                co_return SyncState::none;
            }
            try {
                co_await restoreWithUrl(backup.url.value_or(QString()));
                // Runs only after the restore succeeded; after a failure the old stored time
                // remains and the next sync sees the newer backup again.
                co_await updateSyncInfo(backup);
            } catch (const std::exception &error) {
                logError(QStringLiteral("restoreWithUrl"), error);
                syncComplete(SyncState::recoverFail, 3);
                co_return SyncState::recoverFail;
            }
            syncComplete(SyncState::recoverSuccess, 2);
            co_return SyncState::recoverSuccess;
        }
        logInfo(QStringLiteral("lastSyncTime: %1, serverBackupTime: %2, localUUID: %3, serverUUID: %4")
                    .arg(last)
                    .arg(server)
                    .arg(uuid, serverUuid),
                kCloudTag);
        logInfo(QStringLiteral("同步-数据冲突 lastHASH:%1 | nowHASH:%2 | serverHASH:%3").arg(lastHash, hash, serverHash),
                kCloudTag);
        // Local data differ from the last sync but equal the server's, as after an upload that was
        // registered while its answer got lost. Taking over the record settles it without asking
        // the user.
        if (serverHash == hash) {
            logInfo(QStringLiteral("同步-服务端hash与本地一致，非真实冲突，更新同步信息"), kCloudTag);
            co_await updateSyncInfo(backup);
            syncComplete(SyncState::finish, 1);
            co_return SyncState::none;
        }
        const qint64 localBills = BillController::instance().totalBillCount();
        const QString text
            = translate(QStringLiteral("云端备份来自【%s】\n账单数量：%s\n备份时间：%s\n本机账单数量：%s\n\n"
                                       "云端备份和本机数据存在冲突，请确认数据后手动备份或恢复同步数据。"));
        QString message;
        const QStringList values
            = {backup.device(), QString::number(backup.billCount), backup.backDate(), QString::number(localBills)};
        // Fills the placeholders in one pass from left to right, so a "%s" inside a device name is
        // not taken for a placeholder. For "A%sB%sC" with x and y, the first is found at 1 and
        // from becomes 3, the second at 4 and from becomes 6, and the tail gives "AxByC".
        qsizetype from = 0;
        int next = 0;
        for (qsizetype at = text.indexOf(QStringLiteral("%s")); at >= 0; at = text.indexOf(QStringLiteral("%s"), from)) {
            message += text.mid(from, at - from) + values.value(next++);
            from = at + 2;
        }
        message += text.mid(from);
        const std::optional<bool> go = co_await showConfirmDialog(
            translate(QStringLiteral("提示")), message, translate(QStringLiteral("立即前往")),
            translate(QStringLiteral("取消")));
        if (go == true)
            co_await openBackupSettings();
        // In a real conflict neither side is overwritten; the choice is left to a manual backup or
        // restore.
        syncComplete(SyncState::cancel, 1);
        co_return SyncState::backupFail;
    }
    // This device has no recorded sync, so nothing tells which side is newer; the user has to
    // begin by hand.
    if (last == 0 && server > 0) {
        showToast(translate(QStringLiteral("请先手动同步数据")));
        syncComplete(SyncState::finish, 1);
        co_return SyncState::backupFail;
    }
    // Left over is mainly a stored time later than the server's, say 2000 against 1000. Nothing is
    // transferred and the sync information is kept.
    syncComplete(SyncState::finish, 1);
    co_return SyncState::backupFail;
}
