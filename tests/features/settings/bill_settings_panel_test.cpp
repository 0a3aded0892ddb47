// The bill part of the settings: the page of the main window's entry, the
// shares of the width, and the editor flag that another entry clears.
#include "features/settings/bill_settings_panel.h"

#include "features/settings/bill_default_params_page.h"
#include "features/settings/bill_setting_edit_menu_page.h"
#include "features/settings/bill_setting_page.h"
#include "support/await_task.h"
#include "support/settings_database_test.h"
#include "support/shell_route.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

namespace {

using BillSettingsPanelTest = SettingsDatabaseTest;

TEST_F(BillSettingsPanelTest, FollowsTheMainWindowsEntryAndAnotherEntryClosesTheEditorShare)
{
    ShellRoute route;
    HomeShellController &shell = route.controller();
    // Set before the panel exists, so its first page comes from the entry already chosen and not
    // from a change of it.
    shell.currentSettingEntry.set(SettingEntry::billDefaults);
    BillSettingsPanel panel;
    EXPECT_NE(qobject_cast<BillDefaultParamsPage *>(panel.page()), nullptr);

    awaitTask(shell.changeSettingEntry(SettingEntry::billMore));
    ASSERT_NE(qobject_cast<BillSettingPage *>(panel.page()), nullptr);
    EXPECT_EQ(panel.shares(), std::make_pair(2, 3));
    // Set by hand without opening an editor: the shares follow the shell's flag, not the state of
    // the page.
    shell.personalizationEditorOpen.set(true);
    EXPECT_EQ(panel.shares(), std::make_pair(1, 2)) << "the editor beside the list takes more room";

    panel.chooseEntry(SettingEntry::billOptions);
    // The swap may come later than the call, so the wait ends on the type of the new page. The
    // flag was true until now; if it stayed so, the new entry would keep the 1:2 shares meant for
    // the editor.
    ASSERT_TRUE(processEventsUntil([&] { return qobject_cast<BillSettingEditMenuPage *>(panel.page()) != nullptr; }));
    EXPECT_EQ(shell.currentSettingEntry.get(), SettingEntry::billOptions);
    EXPECT_FALSE(shell.personalizationEditorOpen.get());
    EXPECT_EQ(panel.shares(), std::make_pair(2, 3));

    shell.currentSettingEntry.set(SettingEntry::contact);
    EXPECT_EQ(panel.shownEntry(), SettingEntry::billMore) << "entries without a page here show More";
}

} // namespace
