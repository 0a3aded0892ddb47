// The backup screens: the backup page of the settings, the typed
// confirmation before the cloud backup is overwritten, the reminder, and the
// three WebDAV views.
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "common/backup_prompts.h"
#include "core/managers/webdav_manager.h"
#include "features/settings/backup_page.h"
#include "widgets/dialogs/backup_dialogs.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/webdav/webdav_pages.h"

#include <QApplication>

namespace {

// One set of values serves both the stored configuration and the connection dialog, so the backup
// page and the dialog show the same server.
WebdavConfig sampleWebdav()
{
    WebdavConfig config;
    config.host = QStringLiteral("https://dav.example.com/remote.php/dav/files/me/");
    config.username = QStringLiteral("me");
    config.password = QStringLiteral("app-password");
    // This comes to 259200, written as a product so that the factor 3 stays readable.
    config.duration = 3 * 86400;
    config.filenum = 5;
    config.saveImage = true;
    config.quality = 1;
    return config;
}

const GalleryRegistration backupPageSample(QStringLiteral("backup"), QStringLiteral("Backup page"), [] {
    openGalleryDatabase();
    // Saved before the page is constructed, so the page finds a configured server from the start.
    // It also makes the sample independent of the WebDAV views, which leave the stored
    // configuration empty.
    WebDavManager::instance().saveConfig(sampleWebdav());
    auto *shown = new BackupPage;
    shown->setMinimumHeight(1000);
    return galleryFixedWidth(shown, 420);
});

const GalleryRegistration backupSheetSample(QStringLiteral("backup"), QStringLiteral("Backup confirmation and reminder"), [] {
    openGalleryDatabase();
    return galleryRow(
        {{QStringLiteral("automatic backup over another computer's"), galleryWindowWith([](QWidget *) {
              // The request names another computer and its time and bill count, which gives the
              // sheet a full text to wrap. The last text but two is the sentence the user has to
              // confirm.
              BackupConfirmRequest request {QStringLiteral("自动备份"),
                                            QStringLiteral("服务器云备份数据来自【 Office PC 】，本次自动备份会覆盖现有的云备份数据。"),
                                            QStringLiteral("我确认将本机数据备份到服务器"), QStringLiteral("Office PC"),
                                            QStringLiteral("2024-05-01 10:30"), 312};
              // The sheet is given no window, so it has to be opened from inside this callback.
              // Its task goes to leaveOpen because nobody answers the dialog in a picture.
              leaveOpen(AutoBackConfirmSheet::show(request));
              for (int turn = 0; turn < 4; ++turn)
                  QApplication::processEvents();
          })},
         {QStringLiteral("backup reminder"), galleryWindowWith([](QWidget *) {
              // Also shown without a window argument. The message holds a blank line and a long
              // paragraph, to test wrapping beside the check box text.
              leaveOpen(showAlertCheckDialog(
                  QStringLiteral("数据备份提醒"),
                  QStringLiteral("您已经很久没有备份数据了。\n\n记账数据只保存在您的手机里，如果手机丢失、损坏或卸载App，"
                                 "数据可能会丢失。建议定期备份或打开自动备份开关，保护您的记账数据。"),
                  QStringLiteral("知道了，不再提醒"), QStringLiteral("前往备份")));
          })}});
});

const GalleryRegistration webdavViewsSample(QStringLiteral("backup"), QStringLiteral("WebDAV views"), [] {
    openGalleryDatabase();
    // The configuration is shared by the whole program, so it is put back here whichever sample
    // ran before.
    WebDavManager::instance().saveConfig(sampleWebdav());
    return galleryRow(
        {{QStringLiteral("connection"),
          galleryWindowWith([](QWidget *window) { leaveOpen(WebdavConfigDialog::show(window, sampleWebdav())); })},
         {QStringLiteral("advanced settings"), galleryWindowWith([](QWidget *window) { WebdavSettingPage::show(window); })},
         {QStringLiteral("file list, none found"), galleryWindowWith([](QWidget *window) {
              // Dropping the stored configuration first leaves the file list no server to ask, so
              // it shows its empty form without network traffic. This entry comes last in the row,
              // after the two views that are built with the sample configuration in place.
              WebDavManager::instance().saveConfig(std::nullopt);
              leaveOpen(WebdavChooseFile::show(window));
              for (int turn = 0; turn < 4; ++turn)
                  QApplication::processEvents();
          })}});
});

} // namespace
