// The shopping screens as a real X server shows them inside the main
// window, light and dark: the list page as a list and as four quadrants with
// a selection, the entry editor with a linked bill, the quantity and template
// sheets, the list manager, the archived lists and the page of one list.
// Each picture is kept under build/tests/screen for a person to look at.
#include "screen/appearance_screen_test.h"

#include "core/beans/shopping_group.h"
#include "core/db/app_database.h"
#include "core/db/beans/shopping_records.h"
#include "core/db/daos/shopping_bean_dao.h"
#include "core/db/db.h"
#include "core/managers/bill_image_mixin.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/shopping/shoping_quantity_sheet.h"
#include "features/functions/shopping/shopping_bill_template_sheet.h"
#include "features/functions/shopping/shopping_controller.h"
#include "features/functions/shopping/shopping_edit_sheet.h"
#include "features/functions/shopping/shopping_entry_list.h"
#include "features/functions/shopping/shopping_group_manager_page.h"
#include "features/functions/shopping/shopping_manager_page.h"
#include "features/functions/shopping/shopping_selection_overlay.h"
#include "features/functions/shopping/shopping_viewer.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

// Stores three shopping lists and five entries straight through the manager and the dao, then has
// one test walk through the shopping pages and sheets over that data. SetUp fills weekly_ and
// linked_, and the test uses them to pick the list to show and the entry to open. The test opens a
// page or sheet, waits until its data has arrived, hands it to expectPageShown and closes it
// before going on to the next. Only the list page and the list manager stay open beneath others.
// The seeding has to come before the main window opens, and the counts the test waits for follow
// from it.
class ShoppingScreenTest : public AppearanceScreenTest
{
protected:
    void SetUp() override
    {
        AppearanceScreenTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // seeding below would still run.
        if (IsSkipped())
            return;
        // Both keys are cleared before the run as well as after it, so a list or view type left in
        // the store by another test cannot influence what the page opens with.
        KeyValueStore::instance().remove(QString::fromLatin1(ShoppingController::kGroupIdKey));
        KeyValueStore::instance().remove(QString::fromLatin1(ShoppingController::kViewTypeKey));
        awaitTask(CommonGroupManager::instance().init());
        // The test counts on exactly these lists: two with del left alone, which the manager
        // shows, and one archived, which the archive page shows.
        weekly_ = addList(QStringLiteral("周末采购"));
        addList(QStringLiteral("搬家"));
        addList(QStringLiteral("去年年货"), true);

        BillBean bill;
        bill.bid = 1;
        bill.amount = 36;
        bill.billTime = QDateTime::currentDateTime().addDays(-1);
        bill.remark = QStringLiteral("牛奶");
        // The bill is saved before the entries because its id goes into the rid of the finished
        // one. Its amount fits that entry: 12 a piece times 3 makes 36.
        const qint64 booked = saveBill(bill);
        // The five rows are chosen for variety: high takes the values 0 to 3, one row is done, and
        // 抽纸 has neither price nor quantity.
        const struct
        {
            const char *name;
            double price;
            double quantity;
            qint64 high;
            bool done;
        } entries[] = {
            {"牛奶", 12, 3, 3, true}, {"鸡蛋", 18.5, 1, 3, false}, {"洗衣液", 39.9, 2, 2, false},
            {"抽纸", 0, 0, 1, false}, {"苹果", 6.8, 2, 0, false},
        };
        for (const auto &row : entries) {
            ShoppingBean entry;
            entry.cmgid = weekly_;
            entry.name = QString::fromUtf8(row.name);
            // A zero in the table means "not given": the field is then left unset instead of being
            // stored as 0. For 抽纸 this holds for both price and quantity.
            if (row.price > 0)
                entry.price = row.price;
            if (row.quantity > 0)
                entry.quantity = row.quantity;
            entry.high = row.high;
            if (row.done) {
                entry.state = 1;
                entry.rid = booked;
            }
            // The new id is written back into the bean before the copy into linked_, so linked_
            // can stand for the stored row.
            entry.sid = dbInstance().dao<ShoppingBeanDao>().insertFn(entry);
            if (row.done)
                linked_ = entry;
        }
        drainEvents();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp skipped, hence the check. The overlay is a
        // singleton, so if an assertion ends the test during the selection, this keeps it from
        // staying up for the next run.
        if (!IsSkipped())
            awaitTask(ShoppingSelectionOverlay::instance().hide());
        KeyValueStore::instance().remove(QString::fromLatin1(ShoppingController::kGroupIdKey));
        KeyValueStore::instance().remove(QString::fromLatin1(ShoppingController::kViewTypeKey));
        AppearanceScreenTest::TearDown();
    }

    // Returns the id the manager hands back with the stored group, which the entries need as their
    // cmgid. The caller must have awaited the manager's init first, as SetUp does.
    static qint64 addList(const QString &name, bool archived = false)
    {
        CommonGroupBean group;
        group.type = 3;
        group.name = name;
        if (archived)
            group.del = 1;
        return *CommonGroupManager::instance().updateGroup(group).cmgid;
    }

    // Id of the list that receives all five entries; the test switches the page to it.
    qint64 weekly_ = 0;
    // Copy of the one finished entry, with its own id and the bill's id filled in. The editor, the
    // quantity sheet and the template sheet are all opened on it.
    ShoppingBean linked_;
};

TEST_P(ShoppingScreenTest, EveryShoppingScreenShowsWhatItPaints)
{
    openMainWindow();
    ASSERT_TRUE(openMoreRailEntry(QStringLiteral("rail.shoppingList")));
    auto *page = waitForShown<ShoppingManagerPage>();
    ASSERT_NE(page, nullptr);
    // The page can be on screen before its tabs are filled, so the switch to the weekly list waits
    // for them.
    ASSERT_TRUE(processEventsUntil([&] { return page->tabs().size() == 3; }));
    page->controller().switchPage(weekly_, false);
    // The viewer is looked up on each turn because it may still be null. Five entries are stored
    // and one is done, so "at least 4" is met whether or not the done one is among those shown.
    ASSERT_TRUE(processEventsUntil([&] {
        ShoppingViewer *viewer = page->currentViewer();
        return viewer && viewer->shownEntries().size() >= 4;
    }));
    expectPageShown(page, QStringLiteral("shopping-list"));

    // Type 2 gives the four quadrants, type 1 the plain list that is restored further down.
    page->controller().onChangeViewType(2);
    ASSERT_TRUE(processEventsUntil([&] {
        ShoppingViewer *viewer = page->currentViewer();
        return viewer && viewer->shownEntries().size() >= 4;
    }));
    ShoppingViewer *viewer = page->currentViewer();
    // The selection is started by calling the long-tap handler directly, without simulating a held
    // mouse button. The wait above guarantees that there is a first entry to pass.
    viewer->onItemLongTap(viewer->entryLists().at(0), viewer->shownEntries().at(0));
    ASSERT_TRUE(processEventsUntil([] { return ShoppingSelectionOverlay::instance().visible.get(); }));
    drainEvents();
    expectPageShown(page, QStringLiteral("shopping-quadrants-selecting"));
    // The selection has to be gone before the next steps, or it would still be active while the
    // editor and the sheets are pictured.
    awaitTask(ShoppingSelectionOverlay::instance().hide());
    page->controller().onChangeViewType(1);
    drainEvents();

    // The task is kept, not awaited: the test itself has to picture the editor and close it, which
    // it could not do while waiting here.
    QCoro::Task<> editing = ShoppingEditSheet::show(page, linked_);
    auto *editor = waitForShown<ShoppingEditSheet>();
    ASSERT_NE(editor, nullptr);
    drainEvents();
    expectPageShown(editor, QStringLiteral("shopping-editor-linked-bill"));
    closeWithEscape(editor);

    QCoro::Task<std::optional<ShoppingBean>> quantity = ShopingQuantitySheet::show(page, linked_);
    auto *quantitySheet = waitForShown<ShopingQuantitySheet>();
    ASSERT_NE(quantitySheet, nullptr);
    expectPageShown(quantitySheet, QStringLiteral("shopping-quantity-sheet"));
    closeWithEscape(quantitySheet);

    // Declared ahead of the task that is started with it, so it is destroyed after that task.
    BillImageMixin images;
    QCoro::Task<std::optional<BillBean>> templating
        = ShoppingBillTemplateSheet::show(page, ShoppingRecords::templateBill(linked_), images);
    auto *templateSheet = waitForShown<ShoppingBillTemplateSheet>();
    ASSERT_NE(templateSheet, nullptr);
    expectPageShown(templateSheet, QStringLiteral("shopping-template-sheet"));
    closeWithEscape(templateSheet);

    QCoro::Task<> managing = ShoppingGroupManagerPage::open(page);
    auto *manager = waitForShown<ShoppingGroupManagerPage>();
    ASSERT_NE(manager, nullptr);
    // Two rows, since the archived list does not count here; it is the single row awaited on the
    // archive page below.
    ASSERT_TRUE(processEventsUntil([&] { return manager->shown().size() == 2; }));
    expectPageShown(manager, QStringLiteral("shopping-manager"));

    QCoro::Task<> archived = manager->openArchived();
    auto *archive = waitForShown<ShoppingArchivedGroupPage>();
    ASSERT_NE(archive, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return archive->shown().size() == 1; }));
    expectPageShown(archive, QStringLiteral("shopping-archived-lists"));
    closeWithEscape(archive);

    // The manager was covered by the archive page, so it is waited for again before one of its
    // lists is opened.
    manager = waitForShown<ShoppingGroupManagerPage>();
    ASSERT_NE(manager, nullptr);
    QCoro::Task<> one = manager->openGroup(manager->shown().first());
    auto *single = waitForShown<ShoppingGroupDetailPage>();
    ASSERT_NE(single, nullptr);
    drainEvents();
    expectPageShown(single, QStringLiteral("shopping-one-list"));
    closeWithEscape(single);
}

// Runs the test twice, with false named "light" and true named "dark" in the test's name.
INSTANTIATE_TEST_SUITE_P(Appearance, ShoppingScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

} // namespace
