// The backup screens as a real X server shows them inside the main window,
// light and dark: the backup page of the settings with a WebDAV drive, the
// connection dialog, the advanced settings, the file chooser listing the
// drive's backups, the typed confirmation before the cloud backup is
// overwritten and the backup reminder. What the screen holds where a view
// lies must be what the view paints; each picture is kept under
// build/tests/screen for a person to look at.
#include "screen/screen_grab.h"

#include "app/pimo_app.h"
#include "common/backup_prompts.h"
#include "core/http/webdav_client.h"
#include "core/managers/webdav_manager.h"
#include "features/home/home_shell_controller.h"
#include "features/settings/backup_page.h"
#include "support/await_task.h"
#include "support/main_window_test.h"
#include "support/test_environment.h"
#include "support/webdav_test_server.h"
#include "widgets/dialogs/backup_dialogs.h"
#include "widgets/webdav/webdav_pages.h"
#include "widgets/zy_cupertino_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScrollArea>
#include <QTest>

namespace {

// Runs the main window with a WebDAV test server, once light and once dark. The drive's settings
// go into WebDavManager and the backups onto the server, both before the window opens.
class BackupScreenTest : public WebdavServerSuite<MainWindowTest>, public ::testing::WithParamInterface<bool>
{
protected:
    // The display is checked before the server, so a run without X skips even when no server could
    // start. The server check must stand before reset(), since ASSERT leaves SetUp there and a
    // null server is not used.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X display (PIMO_TEST_PLATFORM=xcb, see scripts/test.sh)";
        ASSERT_TRUE(server) << startFailure;
        server->reset();
        useDarkProfile(GetParam());
    }
    void TearDown() override
    {
        // The manager is a single instance that outlives the case, so the drive is taken out of it
        // again. googletest runs TearDown after a skipped SetUp as well.
        WebDavManager::instance().saveConfig(std::nullopt);
        MainWindowTest::TearDown();
    }

    // In the dark run "page" becomes "backup-page-dark".
    QString pictureName(const QString &what) const
    {
        return QStringLiteral("backup-") + what + (GetParam() ? QStringLiteral("-dark") : QStringLiteral("-light"));
    }

    // The view shows on screen as it paints itself; the picture is kept.
    void expectShown(QWidget *view, const QString &what)
    {
        const double differing = shownDifferenceOf(app.get(), view, pictureName(what));
        // A negative result is reported as a view that was not shown. It needs its own check,
        // since it would pass the upper limit of 0.02.
        EXPECT_GE(differing, 0) << what.toStdString() << ": not shown";
        EXPECT_LT(differing, 0.02) << what.toStdString();
    }

    template<class View> View *waitFor() const { return visibleChild<View>(app.get()); }

    // Escape or a button closed the view: none of its kind shows any more.
    template<class View> void waitGone() const
    {
        // Waits for hiding, not for deletion: a closed view may stay a child of the window for a
        // while. With no child of that type the loop body does not run and the wait ends at once.
        EXPECT_TRUE(processEventsUntil([&] {
            for (View *view : app->findChildren<View *>()) {
                if (view->isVisible())
                    return false;
            }
            return true;
        }));
        drainEvents();
    }

    WebdavConfig drive() const
    {
        WebdavConfig config;
        config.host = server->baseUrl();
        // The account comes from the server class itself, so configuration and server agree.
        config.username = QString::fromUtf8(WebdavTestServer::kUser);
        config.password = QString::fromUtf8(WebdavTestServer::kPassword);
        config.saveImage = true;
        config.quality = 1;
        // The window's start would back up to the drive otherwise.
        config.autobackup = false;
        return config;
    }

    // Puts four backups on the drive with distinct file times, 2 to 5 March 2026 at 9:30. The
    // folder is made first, since WebDAV does not accept an upload into a missing one, and each
    // request is awaited before the next.
    void putBackups()
    {
        WebdavClient client(server->baseUrl(), QString::fromUtf8(WebdavTestServer::kUser),
                            QString::fromUtf8(WebdavTestServer::kPassword));
        awaitTask(client.mkdirs(QStringLiteral("栗朵记账")));
        const QDateTime base(QDate(2026, 3, 2), QTime(9, 30));
        for (int i = 0; i < 4; ++i) {
            const QString name = i == 3 ? QStringLiteral("20260305093000.zip.velnor")
                                        : QStringLiteral("auto_2026030%1093000.zip.velnor").arg(i + 2);
            awaitTask(client.upload(QByteArray("backup"), QStringLiteral("栗朵记账/") + name));
            // An upload leaves the file with the present time, so the wanted time is set
            // afterwards in the server's own folder. setFileTime needs the file to be open.
            QFile file(QDir(server->davFolder()).filePath(QStringLiteral("栗朵记账/") + name));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(base.addDays(i), QFileDevice::FileModificationTime));
        }
    }
};

// Goes through the screens in one window; each view must be gone before the next opens, or it
// could still cover part of it. The tasks are kept in variables, and only the confirmation's is
// awaited, because the test itself closes the views.
TEST_P(BackupScreenTest, EveryBackupScreenShowsWhatItPaints)
{
    putBackups();
    WebDavManager::instance().saveConfig(drive());
    openMainWindow();
    QCoro::Task<> opening = HomeShellController::goToSettingEntry(SettingEntry::backup);
    BackupPage *page = waitFor<BackupPage>();
    expectShown(page, QStringLiteral("page"));
    ASSERT_NE(page, nullptr);

    QCoro::Task<std::optional<WebdavConfig>> connecting = WebdavConfigDialog::show(page, drive());
    WebdavConfigDialog *connection = waitFor<WebdavConfigDialog>();
    expectShown(connection, QStringLiteral("webdav-connection"));
    // The key goes to the child that has the focus, as a real key press would, or to the dialog
    // when no child has it.
    if (connection)
        QTest::keyClick(connection->focusWidget() ? connection->focusWidget() : connection, Qt::Key_Escape);
    waitGone<WebdavConfigDialog>();

    WebdavSettingPage::show(page);
    WebdavSettingPage *settings = waitFor<WebdavSettingPage>();
    expectShown(settings, QStringLiteral("webdav-settings"));
    if (settings)
        QTest::keyClick(settings->focusWidget() ? settings->focusWidget() : settings, Qt::Key_Escape);
    waitGone<WebdavSettingPage>();

    QCoro::Task<std::optional<WebdavFileInfo>> choosing = WebdavChooseFile::show(page);
    WebdavChooseFile *chooser = waitFor<WebdavChooseFile>();
    ASSERT_NE(chooser, nullptr);
    // The listing comes from the server, so the rows are counted and the picture is taken only
    // once it has loaded.
    ASSERT_TRUE(processEventsUntil([&] { return chooser->isLoaded(); }));
    EXPECT_EQ(chooser->rows().size(), 4);
    // The card is as tall as its header and rows, not as the window.
    const auto *list = chooser->findChild<QScrollArea *>(QStringLiteral("WebdavFileList"));
    ASSERT_NE(list, nullptr);
    // 240 pixels for four rows are 60 on average; the whole card must stay under 360, header
    // included.
    EXPECT_EQ(list->height(), 240);
    EXPECT_LT(chooser->height(), list->height() + 120);
    expectShown(chooser, QStringLiteral("webdav-files"));
    QTest::keyClick(chooser->focusWidget() ? chooser->focusWidget() : chooser, Qt::Key_Escape);
    waitGone<WebdavChooseFile>();

    BackupConfirmRequest request {QStringLiteral("自动备份"),
                                  QStringLiteral("服务器云备份数据来自【 Office PC 】，本次自动备份会覆盖现有的云备份数据。"),
                                  QStringLiteral("我确认将本机数据备份到服务器"), QStringLiteral("Office PC"),
                                  QStringLiteral("2026-03-01 10:30"), 312};
    QCoro::Task<bool> confirming = showBackupConfirmSheet(request);
    AutoBackConfirmSheet *sheet = waitFor<AutoBackConfirmSheet>();
    expectShown(sheet, QStringLiteral("confirm-sheet"));
    ASSERT_NE(sheet, nullptr);
    // Cancel answers the sheet, so the task started above can now be awaited and gives false.
    // Awaiting it before the click would wait for an answer that nothing gives.
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(awaitTask(std::move(confirming)));
    waitGone<AutoBackConfirmSheet>();

    QCoro::Task<QList<bool>> reminding = showAlertCheck(
        QStringLiteral("数据备份提醒"),
        QStringLiteral("您已经很久没有备份数据了。\n\n记账数据只保存在您的手机里，如果手机丢失、损坏或卸载App，"
                       "数据可能会丢失。建议定期备份或打开自动备份开关，保护您的记账数据。"),
        QStringLiteral("知道了，不再提醒"), QStringLiteral("前往备份"));
    drainEvents();
    // The reminder is not looked up by its type, so the whole window is compared instead of a
    // single view.
    const QImage reminder = grabShownWindow(app.get());
    keepPicture(reminder, pictureName(QStringLiteral("reminder")));
    const QImage painted = app->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_LT(differingShare(reminder, painted, deviceRect(reminder, app.get(), app->rect(), 12)), 0.02);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : app.get(), Qt::Key_Escape);
    drainEvents();
}

// The values become the name endings light and dark, as in
// EveryBackupScreenShowsWhatItPaints/dark.
INSTANTIATE_TEST_SUITE_P(Appearance, BackupScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

} // namespace
