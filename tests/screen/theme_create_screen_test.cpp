// Composing a theme as a real X server shows it inside the main window,
// light and dark: the resource edit page reached through the theme pages'
// table, its book list open, the type chooser, and the create page with its
// previews. Each picture is kept under build/tests/screen for a person to
// look at.
#include "screen/appearance_screen_test.h"

#include "app/data_center.h"
#include "app/pimo_app.h"
#include "features/functions/theme_share/theme_share_create_page.h"
#include "features/functions/theme_share/theme_share_pages.h"
#include "features/functions/theme_share/theme_share_resource_edit_page.h"
#include "features/functions/theme_share/theme_share_type_choose_sheet.h"
#include "support/test_environment.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/expandable_controller.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ThemeCreateScreenTest : public AppearanceScreenTest
{
protected:
    void waitForSettledDialog()
    {
        processEventsUntil([this] {
            ZyDialogHost *host = ZyDialogHost::of(app.get(), false);
            return host && host->top() && host->top()->isSettled();
        });
        drainEvents();
    }
};

} // namespace

TEST_P(ThemeCreateScreenTest, EditPageChooserAndCreatePageShowWhatTheyPaint)
{
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.bill_setting.showHotmap = 1;
    profile.bill_setting.billStyle = 3;
    DataCenter::instance().profile().set(profile);
    openMainWindow();
    app->resize(1200, 860);
    drainEvents();
    if (!themeSharePages().resourceEdit)
        installThemeShareCreatePages();

    QCoro::Task<std::optional<bool>> editing = themeSharePages().resourceEdit(app.get(), false);
    ThemeShareResourceEditPage *edit = waitForShown<ThemeShareResourceEditPage>();
    ASSERT_NE(edit, nullptr);
    waitForSettledDialog();
    expectPageShown(edit, QStringLiteral("theme-create-edit"));
    edit->bookSection()->setExpanded(true);
    drainEvents();
    expectPageShown(edit, QStringLiteral("theme-create-edit-books"));
    edit->bookSection()->setExpanded(false);

    QCoro::Task<> choosing = edit->chooseTypes();
    ThemeShareTypeChooseSheet *sheet = waitForShown<ThemeShareTypeChooseSheet>();
    ASSERT_NE(sheet, nullptr);
    waitForSettledDialog();
    expectPageShown(sheet, QStringLiteral("theme-create-type-sheet"));
    closeWithEscape(sheet);

    QCoro::Task<> creating = edit->next();
    ThemeShareCreatePage *create = waitForShown<ThemeShareCreatePage>();
    ASSERT_NE(create, nullptr);
    waitForSettledDialog();
    EXPECT_EQ(create->slides().size(), 3);
    expectPageShown(create, QStringLiteral("theme-create-page"));
    closeWithEscape(create);
    closeWithEscape(edit);
}

INSTANTIATE_TEST_SUITE_P(Appearance, ThemeCreateScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });
