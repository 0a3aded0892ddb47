// "返回首页" of the apply dialog in the main window: the dialog closes and the
// shell shows the overview again.
#include "features/functions/theme_share/theme_share_apply_controller.h"
#include "features/functions/theme_share/theme_share_apply_dialog.h"

#include "app/pimo_app.h"
#include "features/home/app_page.h"
#include "features/home/home_shell_controller.h"
#include "support/await_task.h"
#include "support/main_window_test.h"
#include "support/test_environment.h"
#include "widgets/dialogs/zy_dialog_route.h"

#include <gtest/gtest.h>

namespace {

class ThemeShareApplyHomeTest : public MainWindowTest
{
};

TEST_F(ThemeShareApplyHomeTest, BackHomeClosesTheDialogAndShowsTheOverview)
{
    openMainWindow();
    HomeShellController *shell = HomeShellController::find();
    ASSERT_NE(shell, nullptr);
    // Leaves the overview first; otherwise the last check would hold even if backHome() did not
    // switch the page.
    shell->changeTab(Shell::AppPage::statistics);
    ASSERT_TRUE(processEventsUntil([shell] { return shell->currentPage.get() == Shell::AppPage::statistics; }));

    ThemeShareBean theme;
    theme.layout = QList<HomeCardBean> {};
    // The task ends when the dialog closes, so it is kept here and awaited after backHome().
    // Awaiting it at once would block the test.
    QCoro::Task<> shown = ThemeShareApplyDialog::show(theme, app.get());
    ZyDialogHost *host = nullptr;
    // The host may not exist yet and is not created by this lookup, so the wait checks for null
    // before it asks whether the dialog has settled.
    ASSERT_TRUE(processEventsUntil([&] {
        host = ZyDialogHost::of(app.get(), false);
        return host && host->top() && host->top()->isSettled();
    }));
    auto *dialog = qobject_cast<ThemeShareApplyDialog *>(host->top()->content());
    ASSERT_NE(dialog, nullptr);
    // Sets the final step code by hand, so the button text changes without a theme being applied.
    dialog->controller().progress.set(ThemeShareApplyController::kDone);
    EXPECT_EQ(dialog->rightText(), QStringLiteral("返回首页"));
    dialog->backHome();
    awaitTask(std::move(shown));
    EXPECT_TRUE(processEventsUntil([shell] { return shell->currentPage.get() == Shell::AppPage::overview; }));
}

} // namespace
