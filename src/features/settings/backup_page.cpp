#include "features/settings/backup_page.h"

#include "app/app_lock.h"
#include "app/data_center.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/backup_sync_manager.h"
#include "platform/file_selector.h"
#include "platform/platform_registry.h"
#include "widgets/my_list_tile.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/zy_card.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QVBoxLayout>

namespace {

QList<FileTypeFilter> backupFilters()
{
    return {FileTypeFilter {translate(QStringLiteral("备份文件")), {QStringLiteral("velnor"), QStringLiteral("db")}}};
}

// A system dialog in front: the application lock waits until it is gone.
QCoro::Task<std::optional<QString>> askForFile(bool saving, FileDialogOptions options)
{
    FileSelector *selector = PlatformRegistry::instance().find<FileSelector>();
    if (!selector)
        co_return std::nullopt;
    AppLock &lock = DataCenter::instance().lock();
    lock.securePause();
    std::optional<QString> chosen;
    try {
        chosen = saving ? co_await selector->saveFileLocation(std::move(options))
                        : co_await selector->openFile(std::move(options));
    } catch (const std::exception &error) {
        logError(QStringLiteral("backup file dialog"), error);
    }
    lock.secureUnpause();
    co_return chosen;
}

} // namespace

BackupPage::BackupPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("backupPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    const auto tile = [this](const QString &title, std::function<QCoro::Task<>()> action) {
        MyListTileOptions options;
        options.title = title;
        options.showArrow = true;
        options.onTap = [action = std::move(action)] {
            QCoro::Task<> running = action();
            Q_UNUSED(running);
        };
        auto *row = new MyListTile(options, this);
        row->setAccessibleName(title);
        return row;
    };
    export_ = tile(translate(QStringLiteral("导出备份文件")), [this] { return exportBackupFile(); });
    export_->setObjectName(QStringLiteral("backupExportFile"));
    restore_ = tile(translate(QStringLiteral("从备份文件恢复")), [this] { return restoreFromFile(); });
    restore_->setObjectName(QStringLiteral("backupRestoreFile"));
    column->addWidget(SettingSheetRows::card({export_, restore_}));
    column->addStretch(1);
}

QCoro::Task<> BackupPage::exportBackupFile()
{
    FileDialogOptions options;
    options.title = translate(QStringLiteral("导出备份文件"));
    options.filters = backupFilters();
    options.suggestedName = QStringLiteral("pimo_%1.zip.velnor")
                                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
    const std::optional<QString> target = co_await askForFile(true, std::move(options));
    if (!target)
        co_return;
    QString failure;
    showLoading(translate(QStringLiteral("正在备份数据")));
    try {
        const QString made = co_await BackupSyncManager::instance().backup();
        // The chosen file is replaced only by a whole backup.
        const QString partial = *target + QStringLiteral(".part");
        QFile::remove(partial);
        const bool copied = QFile::copy(made, partial);
        FileUtil::deleteFile(made);
        if (!copied || (QFileInfo::exists(*target) && !QFile::remove(*target)) || !QFile::rename(partial, *target)) {
            QFile::remove(partial);
            throw AppException(QStringLiteral("备份失败，请重试"));
        }
    } catch (const AppException &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        logError(QStringLiteral("exportBackupFile"), error);
        failure = QStringLiteral("备份失败，请重试");
    }
    hideLoading();
    if (failure.isEmpty())
        showSuccessToast(translate(QStringLiteral("备份文件已导出")));
    else
        showToast(translate(failure));
}

QCoro::Task<> BackupPage::restoreFromFile()
{
    FileDialogOptions options;
    options.title = translate(QStringLiteral("从备份文件恢复"));
    options.filters = backupFilters();
    const std::optional<QString> chosen = co_await askForFile(false, std::move(options));
    if (!chosen)
        co_return;
    co_await BackupSyncManager::instance().restoreWithConfirm(*chosen);
}
