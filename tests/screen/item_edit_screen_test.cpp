// The item editor, its validity dialog and custom field sheet, the stock-log
// and use-record sheets and the item detail page, as a real X server shows
// them over the main window, light and dark. Each picture is kept under
// build/tests/screen.
#include "screen/appearance_screen_test.h"

#include "core/controllers/page_controller_registry.h"
#include "core/db/app_database.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/daos/asset_log_dao.h"
#include "core/db/db.h"
#include "features/functions/item/asset_custom_field_sheet.h"
#include "features/functions/item/asset_log_sheet.h"
#include "features/functions/item/item_detail_controller.h"
#include "features/functions/item/item_detail_page.h"
#include "features/functions/item/item_edit_controller.h"
#include "features/functions/item/item_edit_page.h"
#include "features/functions/item/validity_period_dialog.h"
#include "widgets/response_layouts/responsive_dialog_opener.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

// Seeds one item with a cost log and a use log, then opens the item screens one after another over
// the main window and hands each to expectPageShown under its own picture name. SetUp leaves the
// stored item in the fixture, and the test body passes it to the editor, the sheets and the detail
// page. The test does not await the coroutine tasks; it drives each screen from outside and closes
// it with Escape before the next one opens. The suite runs once with false and once with true, for
// light and dark.
class ItemEditScreenTest : public AppearanceScreenTest
{
protected:
    void SetUp() override
    {
        AppearanceScreenTest::SetUp();
        // GTEST_SKIP leaves just the function it is used in, so a skip in the base SetUp still
        // returns here and has to be checked before the database is touched.
        if (IsSkipped())
            return;
        installResponsiveDialogOpener();
        AssetBean phone;
        phone.type = 2;
        phone.name = QStringLiteral("降噪耳机");
        phone.quantity = 1;
        phone.totalCost = 1299;
        phone.date = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
        phone.createTime = phone.date;
        // This field holds the end of the item's validity, not an edit time: the test passes it
        // after createTime as the second date of the ValidPeriod.
        phone.updateTime = QDateTime(QDate(2027, 3, 1), QTime(0, 0));
        phone.channel = QStringLiteral("京东");
        phone.location = QStringLiteral("书房/抽屉");
        phone.remark = QStringLiteral("出差常用");
        AssetExtra values;
        values.setPeriod(QStringLiteral("3,1"));
        values.setAvgMode(2);
        values.setQuickUseMode(0);
        values.setTargetMode(3);
        values.setTargetAmount(5);
        values.setCustomFields({{"品牌", "声悦"}, {"颜色", "黑"}});
        phone.setExtraInfo(values);
        // The item goes in before its logs because both log rows need the id that insertFn
        // returns.
        phone.aid = dbInstance().dao<AssetBeanDao>().insertFn(phone);
        AssetLog bought;
        bought.aid = *phone.aid;
        bought.type = 1;
        bought.reason = QStringLiteral("维修");
        bought.amount = 120;
        bought.cost = true;
        bought.date = QDateTime(QDate(2026, 6, 2), QTime(15, 30));
        bought.remark = QStringLiteral("换了耳垫");
        dbInstance().dao<AssetLogDao>().insertFn(bought);
        AssetLog use;
        use.aid = *phone.aid;
        use.type = 2;
        use.quantity = 1.0;
        use.date = QDateTime(QDate(2026, 7, 1), QTime(8, 0));
        dbInstance().dao<AssetLogDao>().insertFn(use);
        ItemDetailController::updateAsset(phone);
        // The item is read back after the logs and updateAsset, so the screens get the stored row
        // and not the hand-filled bean.
        item = *dbInstance().dao<AssetBeanDao>().assetOf(*phone.aid);
    }

    void TearDown() override
    {
        // The opener was installed in SetUp and is cleared here, so it does not carry over into
        // the next test.
        setResponsiveDialogOpener({});
        AppearanceScreenTest::TearDown();
    }

    // A null widget is accepted, so a screen that did not appear is reported by expectPageShown
    // and does not end in a key press on nothing. Draining the events lets the close finish before
    // the next screen opens.
    void closeWithEscape(QWidget *shown)
    {
        if (shown)
            QTest::keyClick(shown, Qt::Key_Escape);
        drainEvents();
    }

    // Set at the end of SetUp and left default when the test is skipped, in which case the body
    // that dereferences its aid does not run.
    AssetBean item;
};

TEST_P(ItemEditScreenTest, EveryItemEditorAndTheDetailPageShowWhatTheyPaint)
{
    openMainWindow();
    QWidget *window = app.get();

    QWidget *pages = window;
    QCoro::Task<> adding = ItemEditPage::show(pages, 7, std::nullopt);
    expectPageShown(waitForShown<ItemEditPage>(), QStringLiteral("item-editor-new-food"));
    closeWithEscape(waitForShown<ItemEditPage>());

    // The editor is handed a copy, which leaves the fixture's item for the sheets and the detail
    // page below.
    QCoro::Task<std::optional<AssetBean>> editing = ItemEditPage::open(pages, item.copy(), {});
    expectPageShown(waitForShown<ItemEditPage>(), QStringLiteral("item-editor-digital"));
    closeWithEscape(waitForShown<ItemEditPage>());

    ValidPeriod period {item.createTime, item.updateTime, QStringLiteral("3,1")};
    QCoro::Task<std::optional<ValidPeriod>> relative = ValidityPeriodDialog::show(
        window, period, QStringLiteral("3,1"), QStringLiteral("保修日期"), QStringLiteral("保修期"));
    expectPageShown(waitForShown<ValidityPeriodDialog>(), QStringLiteral("item-validity-relative"));
    closeWithEscape(waitForShown<ValidityPeriodDialog>());
    // An empty period with a different mode string brings up the dialog's other form, kept as its
    // own picture.
    QCoro::Task<std::optional<ValidPeriod>> specific = ValidityPeriodDialog::show(
        window, ValidPeriod {}, QStringLiteral("2,3"), QStringLiteral("有效日期"), QStringLiteral("有效期"));
    expectPageShown(waitForShown<ValidityPeriodDialog>(), QStringLiteral("item-validity-specific"));
    closeWithEscape(waitForShown<ValidityPeriodDialog>());

    QCoro::Task<std::optional<QPair<QString, QString>>> field
        = AssetCustomFieldSheet::show(window, QString(), QString());
    expectPageShown(waitForShown<AssetCustomFieldSheet>(), QStringLiteral("item-custom-field"));
    closeWithEscape(waitForShown<AssetCustomFieldSheet>());

    // This log is not inserted; it is just the sheet's starting value, a sale of one piece written
    // as quantity -1.
    AssetLog stock;
    stock.aid = *item.aid;
    stock.type = 1;
    stock.reason = QStringLiteral("卖出");
    stock.quantity = -1.0;
    stock.billIncome = 1;
    QCoro::Task<> logging = AssetLogSheet::show(window, item, stock, {});
    expectPageShown(waitForShown<AssetLogSheet>(), QStringLiteral("item-log-editor-transaction"));
    closeWithEscape(waitForShown<AssetLogSheet>());
    // The same log is reused with billIncome cleared, which gives the plain form; aid, type and
    // quantity carry over.
    stock.billIncome.reset();
    stock.reason = QStringLiteral("赠送");
    QCoro::Task<> plain = AssetLogSheet::show(window, item, stock, {});
    expectPageShown(waitForShown<AssetLogSheet>(), QStringLiteral("item-log-editor-plain"));
    closeWithEscape(waitForShown<AssetLogSheet>());

    QCoro::Task<> using_ = AssetUseLogSheet::show(window, item, std::nullopt);
    expectPageShown(waitForShown<AssetUseLogSheet>(), QStringLiteral("item-use-sheet"));
    closeWithEscape(waitForShown<AssetUseLogSheet>());

    QCoro::Task<> detail = ItemDetailPage::show(pages, item);
    ItemDetailPage *page = waitForShown<ItemDetailPage>();
    // The steps below call methods on the page directly, so the test has to stop here if it did
    // not open.
    ASSERT_NE(page, nullptr);
    // The page can be visible before its rows are loaded, so the picture waits until the current
    // tab has at least two.
    processEventsUntil([&] { return page->tabRows().size() >= 2; });
    expectPageShown(page, QStringLiteral("item-detail-log"));
    page->setTab(1);
    drainEvents();
    expectPageShown(page, QStringLiteral("item-detail-uses"));
    page->setTab(2);
    drainEvents();
    expectPageShown(page, QStringLiteral("item-detail-other"));
    // Archiving changes the same open page, still on tab 2. It follows the tab pictures, so those
    // show the item before it is archived.
    page->controller()->onToggleArchiveTap();
    drainEvents();
    expectPageShown(page, QStringLiteral("item-detail-archived"));
    closeWithEscape(page);
}

// gtest appends the returned word to the test name, giving names that end in /light and /dark.
INSTANTIATE_TEST_SUITE_P(Appearance, ItemEditScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

} // namespace
