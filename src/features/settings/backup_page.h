#pragma once

#include "core/beans/profile/profile_bean.h"
#include "core/db/beans/shopping_records.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class MyListTile;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ZyCupertinoButton;
class ZyCupertinoSwitch;

// "备份与恢复" in the settings panel: the cloud backup on the server (its
// switches, backing up and restoring by hand, the state of the server's
// backup), backup files ("导出备份文件" asks where to put a new backup file,
// "从备份文件恢复" restores a chosen one behind the typed confirmation) and
// the WebDAV store (its connection, advanced settings, backing up to it and
// restoring from it). Long work runs behind the loading overlay.
class BackupPage : public QWidget
{
    Q_OBJECT
public:
    // Whether each section is open, kept on the device (absent: open).
    static constexpr const char *kServerExpandKey = "backup_page_server_expand";
    static constexpr const char *kFileExpandKey = "backup_page_file_expand";
    static constexpr const char *kWebdavExpandKey = "backup_page_webdav_expand";
    // How long after the restore's toast every list is told to reload.
    static constexpr int kRestoreEventDelayMs = 200;

    explicit BackupPage(QWidget *parent = nullptr);

    MyListTile *exportTile() const { return export_; }
    MyListTile *restoreTile() const { return restore_; }
    ZyCupertinoSwitch *autoBackupSwitch() const { return autoBackup_; }
    ZyCupertinoSwitch *pullSyncSwitch() const { return pullSync_; }
    ZyCupertinoSwitch *autoSyncSwitch() const { return autoSync_; }
    ZyCupertinoButton *toServerButton() const { return toServer_; }
    ZyCupertinoButton *fromServerButton() const { return fromServer_; }
    QLabel *statusLine() const { return status_; }
    QPushButton *deleteCloudButton() const { return deleteCloud_; }
    MyListTile *autoSyncTile() const { return autoSyncTile_; }
    MyListTile *webdavConfigTile() const { return webdavConfig_; }
    MyListTile *webdavSettingTile() const { return webdavSetting_; }
    MyListTile *webdavBackupTile() const { return webdavBackup_; }
    MyListTile *webdavRestoreTile() const { return webdavRestore_; }

    const std::optional<BackupBean> &serverBackup() const { return backup_; }
    bool isLoaded() const { return loaded_; }
    // The status line's text for a server record.
    static QString statusText(const std::optional<BackupBean> &backup);

    QCoro::Task<> loadServerBackup();
    // Asks once whether WebDAV settings a restore brought in, which name
    // another server, are to be used.
    QCoro::Task<> askAboutHeldWebdav();
    QCoro::Task<> exportBackupFile();
    QCoro::Task<> restoreFromFile();
    // True when the server took a new backup.
    QCoro::Task<bool> onExportToServer();
    QCoro::Task<> onImportFromServer();
    QCoro::Task<> setAutoBackup(bool on);
    QCoro::Task<> setAutoSync(bool on);
    QCoro::Task<> setPullSync(bool on);
    QCoro::Task<> editWebdavConfig();
    QCoro::Task<> deleteWebdavConfig();
    QCoro::Task<> onWebdavExportBackup();
    QCoro::Task<> onWebdavImportTap();
    QCoro::Task<> deleteServerBackup();
    QCoro::Task<> showAutoSyncHelp();
    void openWebdavTutorial();
    // The explanation's Markdown source text (one translation key).
    static QString autoSyncHelpText();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> changeSwitch(bool backUpFirst, std::function<void(ProfileBean &)> apply, bool tip);
    void refresh();
    QWidget *cloudCard();
    QWidget *fileCard();
    QWidget *webdavCard();
    void rebuildWebdavRows();

    std::optional<BackupBean> backup_;
    bool uploading_ = false;
    bool loaded_ = false;
    bool asked_ = false;
    MyListTile *export_ = nullptr;
    MyListTile *restore_ = nullptr;
    ZyCupertinoSwitch *autoBackup_ = nullptr;
    ZyCupertinoSwitch *pullSync_ = nullptr;
    ZyCupertinoSwitch *autoSync_ = nullptr;
    ZyCupertinoButton *toServer_ = nullptr;
    ZyCupertinoButton *fromServer_ = nullptr;
    QLabel *status_ = nullptr;
    QPushButton *deleteCloud_ = nullptr;
    MyListTile *autoSyncTile_ = nullptr;
    QVBoxLayout *webdavRows_ = nullptr;
    QPointer<QWidget> webdavBody_;
    MyListTile *webdavConfig_ = nullptr;
    MyListTile *webdavSetting_ = nullptr;
    MyListTile *webdavBackup_ = nullptr;
    MyListTile *webdavRestore_ = nullptr;
};
