// The settings pane as a real X server shows it inside the main window, light
// and dark: every entry of the list reached through the main window's entry,
// a bookkeeping function, and the export dialog and contact page opened from
// it. What the screen holds where the pane lies must be what it paints; each
// picture is kept under build/tests/screen for a person to look at.
#include "screen/screen_grab.h"

#include "app/pimo_app.h"
#include "features/home/home_shell_controller.h"
#include "features/settings/account/bind_mobile_mail_dialog.h"
#include "features/settings/account/forget_password_page.h"
#include "features/settings/account/init_password_dialog.h"
#include "features/settings/account/reset_password_page.h"
#include "features/settings/account/set_username_page.h"
#include "features/settings/account/user_profile_page.h"
#include "features/settings/contact_us_page.h"
#include "features/settings/export_manager_page.h"
#include "features/settings/setting_page.h"
#include "support/await_task.h"
#include "support/fake_account_service.h"
#include "support/main_window_test.h"
#include "support/profile_server.h"
#include "support/scoped_static_site.h"
#include "support/test_environment.h"
#include "widgets/contact_us_hook.h"
#include "widgets/dialogs/zy_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTest>

namespace {

// Fixture that takes the light or dark flag as its parameter and compares through
// shownDifferenceOf. It stores no data itself; each test prepares what its pages need.
class SettingScreenTest : public MainWindowTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The comparison reads pixels back from an X server, so any other platform plugin is
        // skipped. The macro returns from here, which leaves the profile untouched.
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X display (PIMO_TEST_PLATFORM=xcb, see scripts/test.sh)";
        // Set before a test opens the window, so that the window comes up in the wanted appearance
        // and no switch has to be waited for.
        useDarkProfile(GetParam());
    }

    // Sends Escape to the widget that has the focus, as a real key press would go, or to the main
    // window when nothing has it, since keyClick needs a widget.
    void escapeShown()
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : app.get(), Qt::Key_Escape);
        drainEvents();
    }

    // The suffix keeps the two runs apart: "backup" becomes "settings-backup-light" or
    // "settings-backup-dark", so neither overwrites the other's picture.
    QString pictureName(const QString &what) const
    {
        return QStringLiteral("settings-") + what + (GetParam() ? QStringLiteral("-dark") : QStringLiteral("-light"));
    }

    // A null view ends only this helper, not the calling test, so the remaining pages are still
    // checked.
    void expectShown(QWidget *view, const QString &what)
    {
        ASSERT_NE(view, nullptr) << what.toStdString();
        const double differing = shownDifferenceOf(app.get(), view, pictureName(what));
        // Needed beside the upper bound: a view that never showed yields -1, which would pass the
        // check for less than 0.02.
        EXPECT_GE(differing, 0) << what.toStdString() << ": not shown";
        // Up to 2 in 100 pixels may differ: a share of 0.013 passes and 0.05 fails.
        EXPECT_LT(differing, 0.02) << what.toStdString();
    }
};

TEST_P(SettingScreenTest, EveryEntryShowsWhatItPaints)
{
    // The deployment's contact settings, so the contact page has its rows.
    ScopedAppSettings settings({{"backup_file_password", AppSettings::instance().backupFilePassword()},
                                {"contact_email", QStringLiteral("help@pimo.example")},
                                {"redbook_profile_url", QStringLiteral("https://redbook.example/u/pimo")},
                                {"website_url", QStringLiteral("https://pimo.example/")}});
    // Opened after the settings object, which stays in place until the test ends.
    openMainWindow();
    const std::pair<SettingEntry, const char *> entries[] = {
        {SettingEntry::backup, "backup"},   {SettingEntry::exportBills, "export"}, {SettingEntry::security, "security"},
        {SettingEntry::other, "other"},     {SettingEntry::contact, "contact"},    {SettingEntry::about, "about"},
        {SettingEntry::billMore, "more"},
    };
    // Declared outside the loop, because the function, export and contact steps go on with the
    // page of the last round.
    SettingPage *page = nullptr;
    for (const auto &item : entries) {
        const SettingEntry entry = item.first;
        const char *name = item.second;
        QCoro::Task<> opening = HomeShellController::goToSettingEntry(entry);
        // Going to an entry ends by itself, so this task can be awaited at once, unlike that of a
        // dialog, which is still open when it is looked at.
        awaitTask(std::move(opening));
        page = visibleChild<SettingPage>(app.get());
        ASSERT_NE(page, nullptr);
        // From the second round on a settings page is already visible, so the lookup can return
        // before the entry has changed. This wait keeps the picture from showing the previous
        // entry.
        ASSERT_TRUE(processEventsUntil([&] { return page->selectedEntry() == entry; }));
        drainEvents();
        expectShown(page, QString::fromLatin1(name));
    }
    page->tapFunc(FuncInfo::def_params);
    drainEvents();
    expectShown(page, QStringLiteral("function"));

    QCoro::Task<> exporting = ExportManagerPage::showExportSheet(page);
    auto *body = visibleChild<ExportBillDialogBody>(app.get());
    expectShown(body, QStringLiteral("export-dialog"));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : app.get(), Qt::Key_Escape);
    // Awaited only after Escape, since the task is expected to end once the dialog has closed.
    awaitTask(std::move(exporting));

    openContactUsPage(page);
    auto *contact = visibleChild<ContactUsPage>(app.get());
    expectShown(contact, QStringLiteral("contact-dialog"));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : app.get(), Qt::Key_Escape);
    // There is no task to await for the contact page, so the closing is left to the event loop.
    drainEvents();
}

TEST_P(SettingScreenTest, TheAccountPagesShowWhatTheyPaint)
{
    openMainWindow();
    ProfileServer profile;
    // Built on the profile server's own server, so it must come after it; being destroyed in
    // reverse order, it also goes first.
    FakeAccountService accounts {profile.server};
    // Set before the dialog opens, because the wait below ends when this very number has reached
    // the page.
    accounts.account.mobile = QStringLiteral("13800001234");

    QCoro::Task<> showing = UserProfilePage::showDialog(app.get());
    auto *page = visibleChild<UserProfilePage>(app.get());
    ASSERT_NE(page, nullptr);
    // The page is built again when the bindings arrive.
    EXPECT_TRUE(processEventsUntil([&] { return page->bindings().get().mobile == accounts.account.mobile; }));
    drainEvents();
    expectShown(page, QStringLiteral("account-profile"));
    escapeShown();

    QCoro::Task<bool> binding = BindMobileMailDialog::show(app.get(), 1);
    expectShown(visibleChild<BindMobileMailDialog>(app.get()), QStringLiteral("account-bind-mobile"));
    escapeShown();
    // The same class as the dialog before, told apart only by the argument. visibleChild takes
    // whichever is visible, so the first has to be closed by now.
    QCoro::Task<bool> mailing = BindMobileMailDialog::show(app.get(), 2);
    expectShown(visibleChild<BindMobileMailDialog>(app.get()), QStringLiteral("account-bind-mail"));
    escapeShown();

    ZyDialogOptions titled;
    titled.title = QStringLiteral("修改密码");
    QCoro::Task<std::optional<QVariant>> resetting = showZyDialog(app.get(), new ResetPasswordPage(true), titled);
    expectShown(visibleChild<ResetPasswordPage>(app.get()), QStringLiteral("account-reset-password"));
    escapeShown();

    QCoro::Task<> forgetting = ForgetPasswordPage::show(app.get());
    expectShown(visibleChild<ForgetPasswordPage>(app.get()), QStringLiteral("account-forget-password"));
    escapeShown();

    // Takes no parent, yet it is looked up below the main window, so it has to open inside that
    // window to be found.
    QCoro::Task<> initialising = InitPasswordDialog::show();
    expectShown(visibleChild<InitPasswordDialog>(app.get()), QStringLiteral("account-initial-password"));
    escapeShown();

    QCoro::Task<std::optional<UserBindInfo>> naming = SetUsernamePage::show(app.get(), QString(), false);
    expectShown(visibleChild<SetUsernamePage>(app.get()), QStringLiteral("account-user-name"));
    escapeShown();
}

// Both tests run once per value, light first, which makes four runs.
INSTANTIATE_TEST_SUITE_P(Appearance, SettingScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

} // namespace
