// The item screens that pick and rename storage locations and values, as a
// real X server shows them over the main window, light and dark: the
// location chooser (opened on an item's level and pick-only at the top),
// the typed location, the location manager, the value renamer and the
// channel filter's chooser. Each picture is kept under build/tests/screen.
#include "screen/appearance_screen_test.h"

#include "app/pimo_app.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "features/functions/item/asset_column_values_manage_dialog.h"
#include "features/functions/item/asset_location_manage_dialog.h"
#include "features/functions/item/asset_location_sheet.h"
#include "features/functions/item/item_manager_controller.h"
#include "widgets/sheet/option_choose_sheet.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

namespace {

// Fills the database with items whose locations and channels give the choosers something to list,
// then opens each location and value screen over the main window and hands it to expectPageShown.
// Most screens are opened by their own show function; the location manager is reached from the
// open chooser, and the channel filter through an ItemManagerController that the test registers
// itself. Each screen is closed with Escape before an unrelated one opens, since they share one
// window.
class ItemScreenTest : public AppearanceScreenTest
{
protected:
    void SetUp() override
    {
        AppearanceScreenTest::SetUp();
        // A skip in the base SetUp does not end this function, so it is checked before anything is
        // inserted.
        if (IsSkipped())
            return;
        // Slashes separate the levels. The paths are one to three levels deep, two of them share
        // 主卧/衣柜, and one has names long enough to strain the layout.
        const QStringList locations {QStringLiteral("主卧/衣柜/上层"), QStringLiteral("主卧/衣柜/下层"),
                                     QStringLiteral("主卧/床头柜"), QStringLiteral("厨房/吊柜"),
                                     QStringLiteral("一个名字非常非常长的储物间/第二排架子上靠墙的那个纸箱"),
                                     QStringLiteral("阳台")};
        const QStringList channels {QStringLiteral("京东"), QStringLiteral("超市"), QStringLiteral("淘宝")};
        int index = 0;
        for (const QString &location : locations) {
            AssetBean item;
            item.type = 7;
            item.name = QStringLiteral("物品%1").arg(index);
            item.location = location;
            // Indexes 0 to 5 modulo 3 give each channel to two items, so the filter meets repeated
            // values.
            item.channel = channels.at(index % channels.size());
            dbInstance().dao<AssetBeanDao>().insertFn(item);
            ++index;
        }
    }
    void TearDown() override
    {
        // The registry outlives the test, so the controller put there by the last step is taken
        // out before the base class cleans up.
        PageControllerRegistry::instance().remove<ItemManagerController>();
        AppearanceScreenTest::TearDown();
    }

    // Does nothing but drain events when the screen did not appear; its absence is reported by the
    // check before.
    void closeWithEscape(QWidget *shown)
    {
        if (shown)
            QTest::keyClick(shown, Qt::Key_Escape);
        drainEvents();
    }
};

TEST_P(ItemScreenTest, EveryLocationAndValueScreenShowsWhatItPaints)
{
    openMainWindow();
    QWidget *window = app.get();

    AssetLocationSheet::Options onLevel;
    onLevel.currentPath = QStringLiteral("主卧/衣柜/上层");
    QCoro::Task<std::optional<QString>> choosing = AssetLocationSheet::show(window, onLevel);
    AssetLocationSheet *chooser = waitForShown<AssetLocationSheet>();
    expectPageShown(chooser, QStringLiteral("item-location-chooser"));
    // expectPageShown does not stop the test, so this does, before the chooser is dereferenced.
    ASSERT_NE(chooser, nullptr);
    QCoro::Task<> managing = chooser->manage();
    expectPageShown(waitForShown<AssetLocationManageDialog>(), QStringLiteral("item-location-manager"));
    // The manager lies on top of the chooser that opened it, so it is closed first and the chooser
    // after it.
    closeWithEscape(waitForShown<AssetLocationManageDialog>());
    closeWithEscape(waitForShown<AssetLocationSheet>());

    // A fresh Options without a current path, so this sheet starts at the top and not on an item's
    // level.
    AssetLocationSheet::Options pickOnly;
    pickOnly.onlySelect = true;
    QCoro::Task<std::optional<QString>> picking = AssetLocationSheet::show(window, pickOnly);
    expectPageShown(waitForShown<AssetLocationSheet>(), QStringLiteral("item-location-pick-only"));
    closeWithEscape(waitForShown<AssetLocationSheet>());

    QCoro::Task<std::optional<QString>> typing = showCustomLocationDialog(window, QStringLiteral("主卧/衣柜/"));
    CustomLocationDialog *typed = waitForShown<CustomLocationDialog>();
    ASSERT_NE(typed, nullptr);
    // insert() types at the cursor and replaces a selection if there is one. The text has a slash
    // of its own, so it adds two levels at once.
    typed->field()->insert(QStringLiteral("抽屉/左"));
    expectPageShown(typed, QStringLiteral("item-custom-location"));
    closeWithEscape(typed);

    // The values to rename are passed in by the caller, here the same three channels the items
    // carry.
    QCoro::Task<std::optional<QMap<QString, QString>>> renaming = AssetColumnValuesManageDialog::show(
        window, OptionRenameColumn::channel, QStringLiteral("购入渠道"),
        {QStringLiteral("京东"), QStringLiteral("超市"), QStringLiteral("淘宝")});
    expectPageShown(waitForShown<AssetColumnValuesManageDialog>(), QStringLiteral("item-value-renamer"));
    closeWithEscape(waitForShown<AssetColumnValuesManageDialog>());

    // The registry takes ownership, and the reference stays good until TearDown removes the
    // controller. No item manager page is open here, so nothing else has created it.
    ItemManagerController &controller
        = PageControllerRegistry::instance().put(std::make_unique<ItemManagerController>());
    QCoro::Task<> filtering = controller.onFliterChannelTap(window);
    expectPageShown(waitForShown<OptionChooseSheet>(), QStringLiteral("item-channel-filter"));
    closeWithEscape(waitForShown<OptionChooseSheet>());
}

// Runs the whole test once per appearance, with the word returned here ending the test name.
INSTANTIATE_TEST_SUITE_P(Appearance, ItemScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

} // namespace
