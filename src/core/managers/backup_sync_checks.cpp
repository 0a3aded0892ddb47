// The cloud backup's checks that run without the user asking: at start and
// on window focus, the automatic backup, the reminder to back up, and the
// restore offer for an installation without bills.
#include "core/managers/backup_sync_manager.h"

#include "common/backup_prompts.h"
#include "common/clock.h"
#include "common/confirm_dialog.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/http/cloud_backup_apis.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/webdav_manager.h"
#include "platform/key_value_store.h"

namespace {

const QString kChecksTag = QStringLiteral("backup_sync");
constexpr qint64 kAutoBackupSpacingMs = 86400000;
constexpr qint64 kDayMs = 86400000;

// Title and button text are translated here, but `content` must arrive translated, since a caller
// may already have put a device name into it.
BackupConfirmRequest confirmRequest(const BackupBean &backup, const QString &title, const QString &content,
                                    const QString &confirmText)
{
    return BackupConfirmRequest {translate(title), content, translate(confirmText), backup.device(), backup.backDate(),
                                 backup.billCount};
}

} // namespace

QCoro::Task<> BackupSyncManager::checkBackup()
{
    const Switches on = switches();
    if (!UserController::instance().logined()) {
        if (on.autoBackup)
            showToast(translate(QStringLiteral("当前未登录，自动备份未执行")));
        else
            co_await noticeBackupIfNeed();
        co_return;
    }
    if (syncState_.get() != SyncState::none)
        co_return;
    const std::optional<BackupBean> backup = co_await Apis::getBackupV1(2);
    // The state is tested again because another sync or backup may have begun while this coroutine
    // waited for the server.
    if (!backup || syncState_.get() != SyncState::none)
        co_return;
    KeyValueStore &store = KeyValueStore::instance();
    if (backup->isValid()) {
        // Settled before the steps below, which depend on the stored sync values.
        const QString pending = store.readString(QLatin1String(kPendingSyncHash));
        if (!pending.isEmpty() && backup->fileMd5 && pending == *backup->fileMd5) {
            // The earlier upload did reach the server after all.
            co_await updateSyncInfo(*backup);
            logInfo(QStringLiteral("pendingHash: ") + pending, kChecksTag);
        }
        // Without this stored time nothing is synced or backed up automatically, even with the
        // switches on: the user may be offered a restore and is told to act by hand.
        if (store.hasData(QLatin1String(kLastSyncBackupTime))) {
            if (on.autoSync)
                co_await syncBackup(*backup);
            co_await autoBackupIfNeed(*backup);
            co_return;
        }
        const KeyValueStore::Json tipped = store.read(QLatin1String(kTipRecover));
        // Only a stored true holds the offer back; a missing value or one of another type lets it
        // through.
        if (!(tipped.is_boolean() && tipped.get<bool>()))
            co_await confirmRestoreIfNeed(*backup);
        if (on.autoBackup)
            showLongToast(translate(QStringLiteral("自动备份未执行，请确认数据后手动备份")));
        else if (on.autoSync)
            showLongToast(translate(QStringLiteral("自动同步未执行，请确认数据后手动同步数据")));
        co_return;
    }
    if (on.autoBackup)
        showToast(translate(QStringLiteral("自动备份未执行，请在【备份与恢复】手动备份数据")));
    else
        co_await noticeBackupIfNeed();
}

// The backup is taken by value so that the coroutine owns its copy across every suspension.
QCoro::Task<> BackupSyncManager::autoBackupIfNeed(BackupBean backup)
{
    if (!switches().autoBackup || autoBackupDeclined_)
        co_return;
    const KeyValueStore::Json lastLocal = KeyValueStore::instance().read(QLatin1String(kLastSyncLocalTime));
    // A missing or non-integer time counts as 0, which lies far more than a day back, so the
    // backup is not held up. A last time 20 hours ago gives 72000000, below the spacing, and ends
    // the check.
    const qint64 last = lastLocal.is_number_integer() ? lastLocal.get<qint64>() : 0;
    if (Clock::nowMSecsSinceEpoch() - last < kAutoBackupSpacingMs)
        co_return;
    QString hash = KVManager::instance().read(QLatin1String(KVManager::kDataHashKey)).value_or(QString());
    // Equal hashes mean the server already holds this data. An empty local hash cannot match, as
    // the server's must be non-empty; it is computed further down, just before the upload.
    if (backup.fileMd5 && !backup.fileMd5->isEmpty() && *backup.fileMd5 == hash)
        co_return;
    // A backup that names no client compares as an empty string, so unless the local id is empty
    // too, the user is asked before it is overwritten.
    if (backup.clientUuid.value_or(QString()) != localUuid()) {
        const QString device
            = backup.deviceName && !backup.deviceName->isEmpty() ? *backup.deviceName : translate(QStringLiteral("其他设备"));
        const bool confirmed = co_await showBackupConfirmSheet(confirmRequest(
            backup, QStringLiteral("自动备份"),
            translate(QStringLiteral("服务器云备份数据来自【 %s 】，本次自动备份会覆盖现有的云备份数据。"))
                .replace(QStringLiteral("%s"), device),
            QStringLiteral("我确认将本机数据备份到服务器")));
        if (!confirmed) {
            // Remembered in this object, so later checks stop at the top instead of asking again.
            autoBackupDeclined_ = true;
            logInfo(QStringLiteral("用户取消本次备份"), kChecksTag);
            co_return;
        }
    }
    // Set only after the confirmation, so a declined backup leaves the state alone. While it is
    // not `none`, checkBackup stops early; each return below therefore comes after a syncComplete.
    syncState_.set(SyncState::backuping);
    bool failed = false;
    std::optional<BackupBean> uploaded;
    try {
        if (hash.isEmpty())
            hash = co_await KVManager::instance().resetDataHash();
        uploaded = co_await uploadBackup(hash);
    } catch (const std::exception &error) {
        logError(QStringLiteral("uploadBackup"), error);
        failed = true;
    }
    if (failed) {
        syncComplete(SyncState::backupFail, 3);
        showToast(translate(QStringLiteral("自动备份失败")));
        co_return;
    }
    // An upload that ends without an exception but brings no url still counts as failed, and the
    // sync info stays as it was.
    if (uploaded && uploaded->url && !uploaded->url->isEmpty()) {
        co_await updateSyncInfo(*uploaded);
        syncComplete(SyncState::backupSuccess, 2);
        showSuccessToast(translate(QStringLiteral("已自动备份")));
        logInfo(QStringLiteral("自动备份完成"), kChecksTag);
        co_return;
    }
    showToast(translate(QStringLiteral("自动备份失败。")));
    syncComplete(SyncState::backupFail, 3);
}

QCoro::Task<> BackupSyncManager::noticeBackupIfNeed()
{
    // The flag spans the wait for the dialog, so a second check, for example on window focus, does
    // not open another one.
    if (noticeShowing_)
        co_return;
    const std::optional<WebdavConfig> &webDav = WebDavManager::instance().config();
    if (webDav && webDav->autobackup)
        co_return;
    KeyValueStore &store = KeyValueStore::instance();
    const qint64 now = Clock::nowMSecsSinceEpoch();
    if (!store.hasData(QLatin1String(kNoticeKey))) {
        const std::optional<BillBookBean> book = BookManager::instance().getBookFromDB(1);
        const std::optional<QDateTime> created = book ? book->createTime : std::nullopt;
        const qint64 days = created ? (now - created->toMSecsSinceEpoch()) / kDayMs : 0;
        // A missing book or creation time gives 0 days and no reminder. Division drops the
        // fraction, so 10 days and 23 hours is still quiet and day 11 is not. A creation time more
        // than 10 days ahead of the clock also passes and brings the reminder.
        if (days >= -10 && days <= 10)
            co_return;
    } else {
        const KeyValueStore::Json stored = store.read(QLatin1String(kNoticeKey));
        if (!stored.is_number_integer())
            co_return; // true: never again; anything else is not understood
        // Here 10 full days are enough, unlike the limit for the first reminder.
        if ((now - stored.get<qint64>()) / kDayMs < 10)
            co_return;
    }
    noticeShowing_ = true;
    QList<bool> answer {false, false};
    try {
        answer = co_await showAlertCheck(
            translate(QStringLiteral("数据备份提醒")),
            translate(QStringLiteral("您已经很久没有备份数据了。\n\n记账数据只保存在您的手机里，如果手机丢失、损坏或卸载App，"
                                     "数据可能会丢失。建议定期备份或打开自动备份开关，保护您的记账数据。")),
            translate(QStringLiteral("知道了，不再提醒")), translate(QStringLiteral("前往备份")));
    } catch (const std::exception &error) {
        logError(QStringLiteral("backup notice"), error);
        // Must be cleared on this path too, or the reminder would stay blocked for this object.
        // Nothing is stored, so a later check may ask again.
        noticeShowing_ = false;
        co_return;
    }
    // Entry 1 is the "do not remind again" box, entry 0 the button that leads to the settings;
    // value() gives false for an entry that is missing. The answer is stored before the settings
    // open, so it holds whatever happens there.
    if (answer.value(1))
        store.write(QLatin1String(kNoticeKey), true);
    else
        store.write(QLatin1String(kNoticeKey), now);
    if (answer.value(0))
        co_await openBackupSettings();
    noticeShowing_ = false;
}

QCoro::Task<> BackupSyncManager::confirmRestoreIfNeed(std::optional<BackupBean> backup)
{
    if (!backup)
        backup = co_await Apis::getBackupV1(3);
    // A single local bill is enough to drop the offer, since a restore overwrites the local data.
    if (!backup || !backup->isValid() || BillController::instance().totalBillCount() >= 1)
        co_return;
    // Written before the sheet opens, so checkBackup does not repeat the offer even if the
    // application ends while the question is on screen. This method does not read the mark itself.
    KeyValueStore::instance().write(QLatin1String(kTipRecover), true);
    const bool confirmed = co_await showBackupConfirmSheet(
        confirmRequest(*backup, QStringLiteral("从服务器恢复"),
                       translate(QStringLiteral("发现服务器有备份数据，是否需要进行恢复？恢复后本地的数据会被覆盖！")),
                       QStringLiteral("我确认需要恢复服务器数据")));
    if (!confirmed) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return;
    }
    bool failed = false;
    LoadingGuard loading(translate(QStringLiteral("正在恢复数据")));
    offerCancel();
    try {
        // The order matters: when the restore throws, updateSyncInfo is skipped and the backup is
        // not recorded as synced.
        co_await restoreWithUrl(backup->url.value_or(QString()));
        co_await updateSyncInfo(*backup);
    } catch (const std::exception &error) {
        logError(QStringLiteral("confirmRestoreIfNeed"), error);
        failed = true;
    }
    loading.hide();
    // The failure is handled outside the catch block because C++ does not allow co_await inside a
    // handler, and the dialog below needs it.
    if (!failed) {
        showSuccessToast(translate(QStringLiteral("数据已恢复")));
        co_return;
    }
    const std::optional<bool> go
        = co_await showConfirmDialog(translate(QStringLiteral("恢复失败")),
                                     translate(QStringLiteral("云端数据恢复失败，请前往备份恢复页面重新尝试恢复。")),
                                     translate(QStringLiteral("立即前往")), translate(QStringLiteral("取消")));
    // A dialog closed without an answer gives an empty optional, which compares unequal to true
    // and so counts as no.
    if (go == true)
        co_await openBackupSettings();
}
