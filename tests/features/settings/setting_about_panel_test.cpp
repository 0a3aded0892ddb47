/*
 * Clicks through the about panel in a test window, with a fake server answering the version list
 * and the update check replaced by a coroutine whose result the test picks. The first test opens
 * the history page, closes it, then opens the update dialog; the second finds that the version row
 * opens nothing when the check ends with false. Both wait for the check to have a state before
 * they click the version row. The website row is tested on fresh panels, since it depends on a
 * setting and not on the check.
 */
#include "features/settings/setting_about_panel.h"

#include "core/http/http_controller.h"
#include "features/settings/app_update_dialog.h"
#include "features/settings/app_version_history_page.h"
#include "support/dialog_test_window.h"
#include "support/fake_server.h"
#include "support/scoped_static_site.h"
#include "widgets/my_list_tile.h"

#include <QPushButton>

#include <gtest/gtest.h>

TEST(SettingAboutPanel, TheVersionRowOpensTheUpdateDialogAndTheHistoryRowTheServersVersions)
{
    FakeServer server;
    // The base URL has to point at the fake server before the history row is clicked, as that
    // click leads to the request counted below.
    HttpController::instance().setBaseUrl(server.baseUrl());
    // Two results are fewer than the page size of 20, so the list ends with page 1 and the footer
    // can say that there is no more.
    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/common/app_versions"), QStringLiteral("ok"),
                         nlohmann::ordered_json {{"results", nlohmann::ordered_json::array({
                                                                 {{"version_name", "2.0"}, {"version_code", 200}},
                                                                 {{"version_name", "1.0"}, {"version_code", 100}},
                                                             })}});
    DialogTestWindow window;
    VersionMenuCheck check;
    check.start([]() -> QCoro::Task<bool> { co_return true; });
    auto *panel = new SettingAboutPanel(&check, window.get());
    panel->resize(400, 400);
    panel->show();

    clickCentre(panel->historyTile());
    auto *history = window.settledView<AppVersionHistoryPage>();
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return history->versions().size() == 2; }));
    EXPECT_EQ(history->footerText(), QStringLiteral("没有更多了"));
    const FakeRequest request = server.requestsTo(QStringLiteral("/common/app_versions")).first();
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("page_size")), QStringLiteral("20"));
    QTest::keyClick(history, Qt::Key_Escape);
    // The history view must be gone before the version row is clicked, or it would still lie over
    // the panel.
    window.waitUntilClear();

    ASSERT_TRUE(processEventsUntil([&] { return check.state().has_value(); }));
    clickCentre(panel->versionTile());
    auto *dialog = window.settledView<AppUpdateDialog>();
    ASSERT_NE(dialog, nullptr);
    // Escape never closes the update dialog.
    QTest::keyClick(dialog, Qt::Key_Escape);
    drainEvents();
    // The same pointer shows that the first dialog is still there, not a second one opened in its
    // place.
    EXPECT_EQ(window.settledView<AppUpdateDialog>(), dialog);
    // The primary button is looked up only once the phase has left checking.
    ASSERT_TRUE(processEventsUntil([&] { return dialog->phase() != UpdatePhase::checking; }));
    ASSERT_TRUE(dialog->primaryButton());
    dialog->primaryButton()->click();
    window.waitUntilClear();
}

TEST(SettingAboutPanel, WithoutANewerVersionTheVersionRowOpensNothingAndTheWebsiteRowNeedsHttps)
{
    DialogTestWindow window;
    VersionMenuCheck check;
    check.start([]() -> QCoro::Task<bool> { co_return false; });
    auto *panel = new SettingAboutPanel(&check, window.get());
    panel->show();
    ASSERT_TRUE(processEventsUntil([&] { return check.state().has_value(); }));
    clickCentre(panel->versionTile());
    drainEvents();
    EXPECT_EQ(window.top(), nullptr);
    EXPECT_EQ(panel->websiteTile(), nullptr) << "no website setting, no row";

    const struct
    {
        const char *setting;
        bool shown;
    } cases[] = {{"https://pimo.example/", true}, {"http://pimo.example/", false}, {"https://", false},
                 {"file:///etc/passwd", false}, {"javascript:alert(1)", false}};
    for (const auto &c : cases) {
        // The setting is in place before the panel is built, so the row is judged on a panel that
        // started out with it.
        ScopedAppSetting site("website_url", QString::fromLatin1(c.setting));
        EXPECT_EQ(SettingAboutPanel::websiteUrl().has_value(), c.shown) << c.setting;
        SettingAboutPanel shown(&check);
        EXPECT_EQ(shown.websiteTile() != nullptr, c.shown) << c.setting;
    }
}
