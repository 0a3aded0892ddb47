// The update dialog and the version history as a real X server shows them
// over the main window, light and dark: the dialog offering a version with
// its notes, downloading, ready to open, failed and up to date, and the
// history with the running build marked. What the screen holds where a view
// lies must be what it paints; each picture is kept under build/tests/screen
// for a person to look at.
#include "screen/appearance_screen_test.h"

#include "app/data_center.h"
#include "app/pimo_app.h"
#include "app/version_check.h"
#include "core/beans/app_config.h"
#include "core/http/http_controller.h"
#include "features/settings/app_update_dialog.h"
#include "features/settings/app_version_history_page.h"
#include "features/settings/setting_about_panel.h"
#include "support/await_task.h"
#include "support/fake_server.h"
#include "widgets/dialogs/zy_dialog.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QPointer>
#include <QPushButton>

#include <nlohmann/json.hpp>

namespace {
using Json = nlohmann::ordered_json;

class UpdateScreenTest : public AppearanceScreenTest
{
protected:
    void SetUp() override
    {
        AppearanceScreenTest::SetUp();
        if (IsSkipped())
            return;
        savedBaseUrl_ = HttpController::instance().baseUrl();
        HttpController::instance().setBaseUrl(server_.baseUrl());
        DataCenter::instance().versionCheck().setConfigFetcher(
            [this]() -> QCoro::Task<std::optional<AppConfig>> { co_return config_; });
        AppUpdateDialog::setExitFunction([](int) {});
    }

    void TearDown() override
    {
        if (!IsSkipped()) {
            AppUpdateDialog::setExitFunction({});
            VersionCheck &check = DataCenter::instance().versionCheck();
            config_.reset();
            awaitTask(check.checkVersion(true));
            check.setConfigFetcher({});
            HttpController::instance().setBaseUrl(savedBaseUrl_);
        }
        AppearanceScreenTest::TearDown();
    }

    void offer(const QString &path, const QByteArray &digestOf)
    {
        const QString digest
            = QString::fromLatin1(QCryptographicHash::hash(digestOf, QCryptographicHash::Sha256).toHex());
        config_ = AppConfig::fromJson(
            Json {{"version",
                   {{"version_name", "2.4.0"},
                    {"version_code", 99999},
                    {"download_url", (server_.baseUrl() + path).toStdString()},
                    {"sha256", digest.toStdString()},
                    {"logs",
                     Json::array({{{"version_name", "2.4.0"}, {"upgrade_log", "主题市场与主题分享\n纪念日与大日子"}},
                                  {{"version_name", "2.3.0"}, {"upgrade_log", "备份恢复更稳定"}}})}}}});
    }

    // Opens the dialog over the main window and waits for its check to end.
    AppUpdateDialog *openDialog()
    {
        QCoro::Task<> showing = showAppUpdateDialog(app.get());
        Q_UNUSED(showing);
        AppUpdateDialog *dialog = waitForShown<AppUpdateDialog>();
        EXPECT_NE(dialog, nullptr);
        if (dialog)
            EXPECT_TRUE(processEventsUntil([&] { return dialog->phase() != UpdatePhase::checking; }));
        return dialog;
    }

    FakeServer server_;
    QString savedBaseUrl_;
    std::optional<AppConfig> config_;
};

TEST_P(UpdateScreenTest, TheDialogsPhasesAndTheHistoryShowWhatTheyPaint)
{
    openMainWindow();
    const QByteArray body(64 * 1024, 'u');
    server_.holdAnswers(QStringLiteral("GET"), QStringLiteral("/held.deb"), [body](const FakeRequest &) {
        return FakeResponse {200, body, "application/octet-stream"};
    });
    server_.reply(QStringLiteral("GET"), QStringLiteral("/ready.deb"),
                  FakeResponse {200, body, "application/octet-stream"});

    // Offered with its notes, then downloading (the answer held back).
    offer(QStringLiteral("/held.deb"), body);
    QPointer<AppUpdateDialog> dialog = openDialog();
    ASSERT_TRUE(dialog.data());
    ASSERT_EQ(dialog->phase(), UpdatePhase::available);
    expectPageShown(dialog, QStringLiteral("update-available"));
    dialog->rightButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return server_.heldCount() == 1; }));
    EXPECT_EQ(dialog->phase(), UpdatePhase::downloading);
    expectPageShown(dialog, QStringLiteral("update-downloading"));
    // Cancelled, it offers the version again; "暂不更新" closes it.
    dialog->leftButton()->click();
    server_.releaseHeld();
    ASSERT_EQ(dialog->phase(), UpdatePhase::available);
    dialog->leftButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !dialog || !dialog->isVisible(); }));

    // Downloaded and checked, ready to be opened; then a digest that does
    // not match, which ends in the error phase.
    const auto downloadUntil = [&](const QByteArray &digestOf, UpdatePhase phase, const QString &picture) {
        offer(QStringLiteral("/ready.deb"), digestOf);
        QPointer<AppUpdateDialog> shown = openDialog();
        ASSERT_TRUE(shown.data());
        shown->rightButton()->click();
        ASSERT_TRUE(processEventsUntil([&] { return shown->phase() == phase; }));
        expectPageShown(shown, picture);
        closeZyDialog(shown);
        ASSERT_TRUE(processEventsUntil([&] { return !shown || !shown->isVisible(); }));
    };
    downloadUntil(body, UpdatePhase::downloaded, QStringLiteral("update-downloaded"));
    downloadUntil(QByteArrayLiteral("something else"), UpdatePhase::error, QStringLiteral("update-error"));

    // Nothing newer.
    config_.reset();
    dialog = openDialog();
    ASSERT_TRUE(dialog.data());
    EXPECT_EQ(dialog->phase(), UpdatePhase::noUpdate);
    expectPageShown(dialog, QStringLiteral("update-none"));
    dialog->primaryButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !dialog || !dialog->isVisible(); }));

    // The history: a newer release, the running build and older ones.
    Json results = Json::array();
    for (int i = 0; i < 6; ++i) {
        results.push_back({{"version_name", "2." + std::to_string(4 - i) + ".0"},
                           {"version_code", 99999 + 1 - i},
                           {"release_time", 1760000000 - i * 2600000},
                           {"release_notes", "- 改进 " + std::to_string(i) + "\n- 修复若干已知问题"}});
    }
    server_.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/common/app_versions"), QStringLiteral("ok"),
                          Json {{"results", results}});
    QCoro::Task<> history = SettingAboutPanel::showVersionHistory(app.get());
    auto *page = waitForShown<AppVersionHistoryPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return page->versions().size() == 6; }));
    expectPageShown(page, QStringLiteral("version-history"));
    closeWithEscape(page);
    awaitTask(std::move(history));
}

INSTANTIATE_TEST_SUITE_P(Appearance, UpdateScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

} // namespace
