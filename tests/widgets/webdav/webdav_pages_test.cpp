// The WebDAV connection dialog, advanced settings and file chooser against
// the Apache mod_dav server of the tests.
#include "widgets/webdav/webdav_pages.h"

#include "common/confirm_dialog.h"
#include "common/toast.h"
#include "core/http/webdav_client.h"
#include "core/managers/kv_manager.h"
#include "support/dialog_test_window.h"
#include "support/settings_database_test.h"
#include "support/silent_server.h"
#include "support/webdav_test_server.h"
#include "support/widget_actions.h"
#include "widgets/my_list_tile.h"
#include "widgets/text_controller.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_text_field.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace webdav_pages_test {
namespace {

const QString kUser = QString::fromUtf8(WebdavTestServer::kUser);
const QString kPassword = QString::fromUtf8(WebdavTestServer::kPassword);

// Goes through the controller and then lets pending events run, so that the field has caught up
// before a test presses a button or starts the check.
void setText(ZyTextField *field, const QString &text)
{
    field->controller()->setText(text);
    QApplication::processEvents();
}

// Joins a settings database with the test server and replaces two process-wide hooks, the client
// factory and the confirm dialog. TearDown has to undo both, because the objects that hold them
// outlive the fixture.
class WebdavPagesTest : public WebdavServerSuite<SettingsDatabaseTest>
{
protected:
    void SetUp() override
    {
        SettingsDatabaseTest::SetUp();
        // A fatal failure here skips the test body, yet TearDown still runs, so TearDown does not
        // touch the server.
        ASSERT_TRUE(server) << startFailure;
        server->reset();
        WebDavManager::instance().setClientFactory([](const WebdavConfig &config) {
            auto client = std::make_unique<WebdavClient>(config.host, config.username, config.password);
            // Any pause the client takes through its sleeper ends at once, so the failing
            // connections in these tests cost no waiting time.
            client->setSleeper([](std::chrono::milliseconds) -> QCoro::Task<> { co_return; });
            return client;
        });
        // The presenter captures this fixture, so it must be gone before the fixture is destroyed.
        // It notes the question and replies with the answer field instead of opening a dialog.
        setConfirmDialogPresenter([this](const QString &, const QString &message, const QString &,
                                         const QString &) -> QCoro::Task<std::optional<bool>> {
            questions.append(message);
            co_return answer;
        });
    }
    void TearDown() override
    {
        // Open dialogs are drained first, while the hooks they may still use are in place.
        window.waitUntilClear();
        setConfirmDialogPresenter({});
        WebDavManager::instance().saveConfig(std::nullopt);
        // Removing the setting queues a write, which has to finish before the base class takes the
        // database down.
        awaitTask(KVManager::instance().waitForPendingWrites());
        WebDavManager::instance().setClientFactory({});
        SettingsDatabaseTest::TearDown();
    }

    // Sets the three connection values and leaves the others at their defaults, which the tests
    // count on when they expect no file limit or change one field.
    WebdavConfig configured() const
    {
        WebdavConfig config;
        config.host = server->baseUrl();
        config.username = kUser;
        config.password = kPassword;
        return config;
    }

    DialogTestWindow window;
    QStringList questions;
    // False means that a question is declined unless a test sets something else.
    std::optional<bool> answer = false;
};

TEST_F(WebdavPagesTest, ConnectionDialogTestsTheServerAndGivesBackFreshDefaults)
{
    // Empty without settings; a setting without root leaves that input empty.
    QCoro::Task<std::optional<WebdavConfig>> asked = WebdavConfigDialog::show(window.get(), std::nullopt);
    auto *dialog = window.settledView<WebdavConfigDialog>();
    ASSERT_NE(dialog, nullptr);
    for (ZyTextField *field : {dialog->hostField(), dialog->userField(), dialog->passwordField(), dialog->rootField()})
        EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(qobject_cast<QLineEdit *>(dialog->passwordField()->editor())->echoMode(), QLineEdit::Password);
    window.clickBarrier();
    QApplication::processEvents();
    // A click beside the dialog must not close it, since typed settings would be lost; the route
    // is still there.
    ASSERT_EQ(window.routes().size(), 1);
    clickCentre(dialog->cancelButton());
    EXPECT_EQ(awaitTask(std::move(asked)), std::nullopt);
    window.waitUntilClear();

    WebdavConfig given = configured();
    // These values differ from the defaults on purpose. After saving, the folder is kept while the
    // other four are back at their defaults, for example three days between backups becoming one.
    given.dir = QStringLiteral("我的备份");
    given.filenum = 5;
    given.autobackup = false;
    given.saveImage = true;
    given.duration = 3 * 86400;
    asked = WebdavConfigDialog::show(window.get(), given);
    dialog = window.settledView<WebdavConfigDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->rootField()->text(), QStringLiteral("我的备份"));

    const struct
    {
        QString host;
        QString password;
        QString toast;
    } refused[] = {
        {QString(), kPassword, QStringLiteral("请输入配置项")},
        {server->baseUrl(), QString(), QStringLiteral("请输入配置项")},
        // Spaces pass the emptiness check and fail the test.
        {QStringLiteral("   "), kPassword, QStringLiteral("配置失败，请检查参数")},
        {server->baseUrl(), QStringLiteral("wrong"), QStringLiteral("配置失败，请检查参数")},
    };
    for (const auto &entry : refused) {
        // Both fields are written on each pass, because the pass before may have left a bad value
        // in either of them.
        setText(dialog->hostField(), entry.host);
        setText(dialog->passwordField(), entry.password);
        toasts.messages.clear();
        awaitTask(dialog->testAndSave());
        EXPECT_EQ(toasts.messages, QStringList {entry.toast}) << entry.host.toStdString();
        // A refused attempt leaves the dialog open for another try, so the same pointer serves all
        // passes.
        ASSERT_EQ(window.routes().size(), 1);
    }
    EXPECT_TRUE(questions.isEmpty());

    // A plain http address elsewhere carries the password in the clear: asked
    // first, and refused nothing is sent.
    setText(dialog->hostField(), QStringLiteral("http://192.0.2.1/dav/"));
    setText(dialog->passwordField(), kPassword);
    toasts.messages.clear();
    awaitTask(dialog->testAndSave());
    EXPECT_EQ(questions, QStringList {QStringLiteral("该地址未加密，密码和数据将以明文传输，确定继续吗？")});
    // Declining the question ends the attempt quietly: no connection is tried, so there is no
    // failure message either.
    EXPECT_TRUE(toasts.messages.isEmpty());
    // Neither the space in front nor the capital letters hide an unencrypted scheme.
    EXPECT_TRUE(WebdavConfigDialog::isCleartextAddress(QStringLiteral(" HTTP://dav.example/")));
    EXPECT_FALSE(WebdavConfigDialog::isCleartextAddress(QStringLiteral("https://dav.example/")));
    // The test server's own address is exempt, which is why the attempts above raised no question.
    EXPECT_FALSE(WebdavConfigDialog::isCleartextAddress(server->baseUrl()));

    // The padding has to be trimmed before the address is used and stored; the saved host below
    // equals the bare address.
    setText(dialog->hostField(), QStringLiteral("  ") + server->baseUrl() + QStringLiteral(" "));
    // This time the button is clicked, so its connection to the check is covered as well as the
    // check itself.
    clickCentre(dialog->saveButton());
    const std::optional<WebdavConfig> saved = awaitTask(std::move(asked));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->host, server->baseUrl());
    EXPECT_EQ(saved->username, kUser);
    EXPECT_EQ(saved->password, kPassword);
    EXPECT_EQ(saved->dir, QStringLiteral("我的备份"));
    EXPECT_EQ(saved->filenum, -1);
    EXPECT_EQ(saved->duration, 86400);
    EXPECT_TRUE(saved->autobackup);
    EXPECT_FALSE(saved->saveImage);
    EXPECT_EQ(saved->quality, 0);
    // The test made the root folder.
    EXPECT_TRUE(QDir(QDir(server->davFolder()).filePath(QStringLiteral("我的备份"))).exists());
}

TEST_F(WebdavPagesTest, AdvancedSettingsShowTheirRowsByTheSwitchesAndStoreEachChange)
{
    WebdavConfig config = configured();
    config.duration = 3 * 86400;
    WebDavManager::instance().saveConfig(config);
    // The index is the number of days less one: 3 × 86400 seconds are three days, entry 2 of a
    // list that starts at one day.
    EXPECT_EQ(WebdavSettingPage::intervalIndex(config), 2);
    EXPECT_EQ(WebdavSettingPage::limitIndex(config), 0);
    // This changes the local copy alone. The page built below reads the setting saved above, so it
    // still shows no limit.
    config.filenum = 3;
    EXPECT_EQ(WebdavSettingPage::limitIndex(config), 3);
    EXPECT_EQ(WebdavSettingPage::intervalEntries().size(), 7);
    EXPECT_EQ(WebdavSettingPage::intervalEntries().first(), QStringLiteral("1天"));
    // Entry 0 stands for no limit, so from there on an index equals its number of files, as entry
    // 3 shows.
    EXPECT_EQ(WebdavSettingPage::limitEntries().size(), 30);
    EXPECT_EQ(WebdavSettingPage::limitEntries().at(3), QStringLiteral("3"));

    WebdavSettingPage page;
    page.resize(460, 600);
    page.QWidget::show();
    // The page gives null for a row that the switches leave out, so pointers are checked before
    // use and fetched again after a change.
    ASSERT_NE(page.intervalRow(), nullptr);
    EXPECT_EQ(page.intervalRow()->options().title, QStringLiteral("每隔 3 天"));
    ASSERT_NE(page.limitRow(), nullptr);
    EXPECT_TRUE(labelTexts(page.limitRow()).contains(QStringLiteral("不限制")));
    EXPECT_EQ(page.qualityRow(), nullptr);

    clickCentre(page.autoBackupSwitch());
    // The rows change while events are processed, so the test polls instead of looking right after
    // the click.
    ASSERT_TRUE(processEventsUntil([&] { return page.intervalRow() == nullptr; }));
    // Interval and limit both belong to automatic backup and leave together with it.
    EXPECT_EQ(page.limitRow(), nullptr);
    EXPECT_FALSE(WebDavManager::instance().config()->autobackup);
    clickCentre(page.saveImageSwitch());
    ASSERT_TRUE(processEventsUntil([&] { return page.qualityRow() != nullptr; }));
    EXPECT_TRUE(WebDavManager::instance().config()->saveImage);
    EXPECT_TRUE(labelTexts(page.qualityRow()).contains(QStringLiteral("原图")));
    // Stored, not only shown: the stored row reads back the same.
    awaitTask(KVManager::instance().waitForPendingWrites());
    const std::optional<QString> stored = KVManager::instance().read(QStringLiteral("kStorageWebDavConfig"));
    ASSERT_TRUE(stored);
    const std::optional<WebdavConfig> read
        = WebdavConfig::fromJson(nlohmann::ordered_json::parse(stored->toStdString()));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->saveImage);
    EXPECT_FALSE(read->autobackup);
}

TEST_F(WebdavPagesTest, ChooserListsTheBackupsNewestFirstAndGivesTheTappedOne)
{
    WebDavManager::instance().saveConfig(configured());
    QCoro::Task<std::optional<WebdavFileInfo>> chosen = WebdavChooseFile::show(window.get());
    auto *chooser = window.settledView<WebdavChooseFile>();
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return chooser->isLoaded(); }));
    EXPECT_TRUE(chooser->emptyView()->isVisible());
    EXPECT_TRUE(chooser->rows().isEmpty());
    // The empty view can be tapped too: it closes the chooser without a file, as no row could.
    clickCentre(chooser->emptyView());
    EXPECT_EQ(awaitTask(std::move(chosen)), std::nullopt);
    window.waitUntilClear();

    WebdavClient client(server->baseUrl(), kUser, kPassword);
    awaitTask(client.mkdirs(QStringLiteral("栗朵记账")));
    // File i is dated i days after this moment, so the last one, auto_11, is 19 days old and all
    // twelve lie in the past.
    const QDateTime base = QDateTime::currentDateTime().addDays(-30);
    for (int i = 0; i < 12; ++i) {
        // The number is padded to two digits, giving auto_07 for 7, so the names sort in the same
        // order as the dates.
        const QString name = QStringLiteral("auto_%1.zip.velnor").arg(i, 2, 10, QLatin1Char('0'));
        awaitTask(client.upload(QByteArray("backup"), QStringLiteral("栗朵记账/") + name));
        QFile file(QDir(server->davFolder()).filePath(QStringLiteral("栗朵记账/") + name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The uploads happen within moments of each other, so the dates are set on the server's
        // own files to give the sort a clear order. Qt needs the file open for this.
        ASSERT_TRUE(file.setFileTime(base.addDays(i), QFileDevice::FileModificationTime));
    }
    chosen = WebdavChooseFile::show(window.get());
    chooser = window.settledView<WebdavChooseFile>();
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return chooser->isLoaded(); }));
    ASSERT_EQ(chooser->rows().size(), 12);
    EXPECT_FALSE(chooser->emptyView()->isVisible());
    EXPECT_EQ(chooser->files().first().name(), QStringLiteral("auto_11.zip.velnor"));
    EXPECT_EQ(chooser->files().last().name(), QStringLiteral("auto_00.zip.velnor"));
    EXPECT_TRUE(labelTexts(chooser->rows().at(1)).contains(QStringLiteral("auto_10.zip.velnor")));
    // The second row is tapped, because a chooser that just returned its first file would
    // otherwise pass.
    clickCentre(chooser->rows().at(1));
    const std::optional<WebdavFileInfo> file = awaitTask(std::move(chosen));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->name(), QStringLiteral("auto_10.zip.velnor"));

    // The two calls cover both clock halves: the hour is padded to 09 in the morning and stays on
    // the 24-hour clock as 21 in the evening, with the date arranged by the given locale.
    EXPECT_EQ(WebdavChooseFile::formatTime(QDateTime(QDate(2024, 5, 1), QTime(9, 5, 7)), QStringLiteral("en_US")),
              QStringLiteral("May 1, 2024 Wed 09:05:07"));
    EXPECT_EQ(WebdavChooseFile::formatTime(QDateTime(QDate(2024, 5, 1), QTime(21, 5, 7)), QStringLiteral("zh_CN")),
              QStringLiteral("2024年5月1日 周三 21:05:07"));
}

TEST_F(WebdavPagesTest, ChooserListingShowsTheOverlayWhoseCancelEndsItAsAnEmptyList)
{
    SilentServer silent;
    ASSERT_TRUE(silent.isListening());
    WebdavConfig config = configured();
    config.host = silent.baseUrl();
    WebDavManager::instance().saveConfig(config);
    QCoro::Task<std::optional<WebdavFileInfo>> chosen = WebdavChooseFile::show(window.get());
    // The listing waits on a server that never answers, behind the overlay.
    ASSERT_TRUE(processEventsUntil([&] { return silent.hasReceived() && isLoadingCancellable(); }));
    auto *chooser = window.settledView<WebdavChooseFile>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_FALSE(chooser->isLoaded());
    // Cancelling has to finish the listing as well as hide the overlay; the chooser then counts as
    // loaded, with no rows.
    cancelLoading();
    ASSERT_TRUE(processEventsUntil([&] { return chooser->isLoaded(); }));
    EXPECT_TRUE(chooser->emptyView()->isVisible());
    EXPECT_TRUE(chooser->rows().isEmpty());
    EXPECT_FALSE(isLoadingCancellable());
    // The chooser is left the same way as for a folder without backups, so a cancelled listing
    // does not trap the user.
    clickCentre(chooser->emptyView());
    EXPECT_EQ(awaitTask(std::move(chosen)), std::nullopt);
}

} // namespace
} // namespace webdav_pages_test
