// The item editor's and the detail page's rows and figures as they are
// built from a record: the rows per type, the figures with their signs,
// colours and conditions, the header and the add button by tab.
#include "features/functions/item/item_detail_page.h"

#include "app/data_center.h"
#include "common/clock.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/daos/asset_log_dao.h"
#include "core/db/db.h"
#include "features/functions/item/item_database_test.h"
#include "features/functions/item/item_detail_controller.h"
#include "features/functions/item/item_edit_controller.h"
#include "features/functions/item/item_edit_page.h"
#include "support/keyboard_flow.h"
#include "support/typed_number_entry.h"
#include "support/widget_actions.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/record_presence_watch.h"
#include "widgets/response_layouts/responsive_dialog_opener.h"
#include "widgets/zy_sliding_control.h"

#include "widgets/zy_number_input.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The fixed "now" of these tests, 20 March 2026 at 10:00. stored() dates items relative to it, so
// a test that checks a day count must also install a ScopedFixedClock with this value before it
// builds the page.
const QDateTime kPageNow(QDate(2026, 3, 20), QTime(10, 0));

// Adds record building and figure lookup to the database fixture. Tests save a record through
// stored(), build a page from the returned bean and read the rows back as text, so they check what
// the page shows and not how it is laid out.
class ItemPagesTest : public ItemDatabaseTest
{
protected:
    void TearDown() override
    {
        // The registry is one instance shared by the whole process, so an editor controller left
        // in it could be picked up by a later test. It goes before the base class takes down its
        // own part.
        PageControllerRegistry::instance().remove<ItemEditController>();
        ItemDatabaseTest::TearDown();
    }
    // Saves a record and returns it with its new id, so callers may dereference aid. The defaults
    // are set before shape runs, which lets a test override any of them, such as type 5 in place
    // of 7. flushExtra() must follow shape, because shape may have changed the extra values, and
    // must precede the insert so that they are saved with the row.
    static AssetBean stored(const std::function<void(AssetBean &)> &shape)
    {
        AssetBean item;
        item.type = 7;
        item.name = QStringLiteral("酸奶");
        item.quantity = 1;
        item.date = kPageNow.addDays(-2);
        shape(item);
        item.flushExtra();
        item.aid = dbInstance().dao<AssetBeanDao>().insertFn(item);
        return item;
    }
    static QString figure(const ItemDetailPage &page, const QString &label)
    {
        for (const auto &[name, value] : page.figures())
            if (name == label)
                return value;
        return QStringLiteral("<none>");
    }
    static QStringList labels(const ItemDetailPage &page)
    {
        QStringList names;
        for (const auto &[name, value] : page.figures())
            names << name;
        return names;
    }
};

// Builds three editors straight from beans, without saving them: a new food item, a new coupon
// with extras set, and a book that already has an id. Each lives in its own block, so it is
// destroyed before the next one is built and before the window that is its parent.
TEST_F(ItemPagesTest, TheEditorShowsTheRowsOfTheType)
{
    DialogTestWindow window;
    {
        ItemEditPage food(ItemEditController::newItem(7, std::nullopt), {}, true, {}, window.get());
        const QStringList rows = food.rowTitles();
        for (const char *title :
             {"价格", "数量", "购入日期", "购入渠道", "物品分类", "存储位置", "关联账单", "均值计算", "目标成本",
              "快速使用", "生产日期", "有效日期", "营养成分", "烹饪方法", "存储要求"})
            EXPECT_TRUE(rows.contains(QString::fromUtf8(title))) << title;
        EXPECT_EQ(food.rowValue(QStringLiteral("营养成分")), QStringLiteral("选填"));
        // The deduction row depends on the quick-use mode: a new food item lacks it, while the
        // coupon below sets mode 1 and gets it with "1件".
        EXPECT_FALSE(rows.contains(QStringLiteral("快速使用扣减数量")));
        EXPECT_TRUE(food.dragHint()->isHidden());
    }
    {
        AssetBean coupon = ItemEditController::newItem(5, std::nullopt);
        // The period holds two numbers. With "2,3" the row title reads "有效期3月", so the second is
        // the count and the first selects months as the unit.
        coupon.extraInfo()->setPeriod(QStringLiteral("2,3"));
        coupon.extraInfo()->setQuickUseMode(1);
        coupon.extraInfo()->setAvgMode(2);
        coupon.extraInfo()->setTargetMode(3);
        coupon.flushExtra();
        ItemEditPage page(coupon, {}, true, {}, window.get());
        const QStringList rows = page.rowTitles();
        EXPECT_FALSE(rows.contains(QStringLiteral("存储位置")));
        EXPECT_TRUE(rows.contains(QStringLiteral("有效日期（有效期3月）")));
        EXPECT_EQ(page.rowValue(QStringLiteral("快速使用扣减数量")), QStringLiteral("1件"));
        EXPECT_TRUE(rows.contains(QStringLiteral("目标次均")));
        EXPECT_EQ(page.rowValue(QStringLiteral("目标成本")), QStringLiteral("次均"));
        // Leaving the per-use average drops the per-use target.
        page.controller()->changeExtra([](AssetExtra &values) {
            // The callback makes both changes itself, so the check after it shows that the row is
            // read again after changeExtra(), going from "次均" to "不设置". It does not show that the
            // controller drops the target by its own rule.
            values.setAvgMode(1);
            if (values.targetMode() == 3)
                values.setTargetMode(0);
        });
        EXPECT_EQ(page.rowValue(QStringLiteral("目标成本")), QStringLiteral("不设置"));
    }
    {
        AssetBean book = ItemEditController::newItem(8, std::nullopt);
        // An id is what makes this an existing item for the editor; no row is saved under it. The
        // preset rows such as "作者" therefore stay away.
        book.aid = 3;
        book.photos = QStringLiteral("https://img.example/a.jpg");
        ItemEditPage page(book, {}, true, {}, window.get());
        EXPECT_FALSE(page.rowTitles().contains(QStringLiteral("生产日期")));
        EXPECT_FALSE(page.rowTitles().contains(QStringLiteral("作者"))) << "presets only for new items";
        EXPECT_TRUE(page.dragHint()->isHidden()) << "one photo cannot be reordered";
        EXPECT_TRUE(page.photoGrid()->hasAddTile());
        EXPECT_FALSE(page.photoGrid()->offersCutout(0)) << "a stored picture is not cut out";
    }
}

// Runs the whole path from keypad to database: a click on the row, typed digits, the confirm
// button, then a read of the saved row.
TEST_F(ItemPagesTest, TypedPriceAndQuantityReplaceTheStoredOnes)
{
    // Each opens on the stored figure selected: 25 typed as 18 is 18, not
    // 2518, and a quantity of 2 typed as 3 is 3.
    const AssetBean item = stored([](AssetBean &record) {
        record.totalCost = 25;
        record.quantity = 2;
    });
    DialogTestWindow window;
    auto *editor = new ItemEditPage(item, {}, true, {});
    // The editor is created without a parent, and the layout gives it to the window. Events are
    // drained next so that it has its place and size before a click is aimed at one of its rows.
    window.get()->layout()->addWidget(editor);
    drainEvents();
    clickInside(editor->rowNamed(QStringLiteral("价格")));
    retypeInNumberKeypad(QStringLiteral("25"), QStringLiteral("18"));
    // The keypad has to be gone before the next click, which would otherwise land on it and not on
    // the quantity field.
    window.waitUntilClear();
    auto *quantity = editor->rowNamed(QStringLiteral("数量"))->findChild<ZyNumberInput *>();
    ASSERT_NE(quantity, nullptr);
    clickInside(quantity);
    retypeInNumberKeypad(QStringLiteral("2"), QStringLiteral("3"));
    window.waitUntilClear();
    clickInside(editor->findChild<QWidget *>(QStringLiteral("ItemEditConfirm")));
    // Saving finishes some time after the click, so the row is polled until the cost is 18. The
    // quantity is then read without a further wait, which expects one write to carry both values.
    ASSERT_TRUE(
        processEventsUntil([&] { return dbInstance().dao<AssetBeanDao>().assetOf(*item.aid)->totalCost == 18; }));
    EXPECT_DOUBLE_EQ(dbInstance().dao<AssetBeanDao>().assetOf(*item.aid)->quantity, 3);
    window.waitUntilClear();
    delete editor;
}

TEST_F(ItemPagesTest, TheBillLinkRowOffersTheLinkedBillAndUnlinksIt)
{
    // The test creates no bill with id 41. A filled rid alone is enough for the sheet to offer
    // "查看账单".
    const AssetBean item = stored([](AssetBean &record) { record.rid = 41; });
    DialogTestWindow window;
    auto *editor = new ItemEditPage(item, {}, true, {});
    window.get()->layout()->addWidget(editor);
    drainEvents();
    // Joins the label texts of each button into one title, keeping the order of the buttons. The
    // comparisons below thus check the order as well as the choices, which is what makes
    // itemButtons().last() the unlink button.
    const auto choices = [](const ActionSheetView &sheet) {
        QStringList titles;
        for (ZyTextButton *button : sheet.itemButtons())
            titles << labelTexts(button).join(QString());
        return titles;
    };
    clickInside(editor->rowNamed(QStringLiteral("关联账单")));
    auto *sheet = window.settledView<ActionSheetView>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(choices(*sheet),
              (QStringList {QStringLiteral("查看账单"), QStringLiteral("新建账单"), QStringLiteral("选择已有账单"),
                            QStringLiteral("取消关联")}));
    clickCentre(sheet->itemButtons().last());
    // Looks at the item held by the editor's controller, not at the database: nothing has been
    // confirmed at this point.
    ASSERT_TRUE(processEventsUntil([&] { return !editor->controller()->item.get().rid.has_value(); }));
    window.waitUntilClear();

    // Without a bill there is nothing to look at.
    clickInside(editor->rowNamed(QStringLiteral("关联账单")));
    // The first sheet has been dismissed, so its pointer must not be used again and the new sheet
    // is fetched.
    sheet = window.settledView<ActionSheetView>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(choices(*sheet),
              (QStringList {QStringLiteral("新建账单"), QStringLiteral("选择已有账单"), QStringLiteral("取消关联")}));
    clickCentre(sheet->itemButtons().last());
    window.waitUntilClear();
    delete editor;
}

// Three saved items cover the cases: a plain one with no cost, an archived coupon that earned more
// than it cost, and a food item with a place and quick use.
TEST_F(ItemPagesTest, TheDetailFiguresFollowTheItem)
{
    ScopedFixedClock clock(kPageNow);
    DialogTestWindow window;
    {
        ItemDetailPage page(stored([](AssetBean &) {}), true, {}, window.get());
        EXPECT_TRUE(figure(page, QStringLiteral("总花费")).contains(QLatin1String("0")));
        EXPECT_EQ(page.figureColor(QStringLiteral("总花费")), DataCenter::instance().downColor());
        EXPECT_FALSE(labels(page).contains(QStringLiteral("均价"))) << "bought once, one piece";
        // The day of purchase counts too: bought on the 18th and seen on the 20th gives 18, 19 and
        // 20, so 3 days and not 2.
        EXPECT_EQ(figure(page, QStringLiteral("已陪伴")), QStringLiteral("3 天"));
        EXPECT_TRUE(labels(page).contains(QStringLiteral("日均成本")));
    }
    {
        ItemDetailPage page(stored([](AssetBean &item) {
                                item.type = 5;
                                item.totalCost = 100;
                                // The net cost is 100 - 150 = -50. A negative cost is shown as a
                                // profit, so the label becomes "总盈利", the figure is +50 and the
                                // colour is the up colour. The unit price of -25 is that -50 over
                                // 2 pieces, and it turns into "盈利均价" in the same way.
                                item.adjustCost = -150;
                                item.quantity = 2;
                                item.unitPrice = -25;
                                item.location = QStringLiteral("钱包");
                                item.del = 1;
                                item.extraInfo()->setQuickUseMode(0);
                                // Averages per use, but the item has no uses yet, so there is
                                // nothing to divide by: "已使用" reads "0 次" and "次均成本" is left out.
                                item.extraInfo()->setAvgMode(2);
                            }),
                            true, {}, window.get());
        EXPECT_TRUE(figure(page, QStringLiteral("总盈利")).startsWith(QLatin1Char('+')));
        EXPECT_TRUE(figure(page, QStringLiteral("总盈利")).contains(QLatin1String("50")));
        EXPECT_EQ(page.figureColor(QStringLiteral("总盈利")), DataCenter::instance().upColor());
        EXPECT_TRUE(figure(page, QStringLiteral("盈利均价")).startsWith(QLatin1Char('+')));
        EXPECT_EQ(figure(page, QStringLiteral("已使用")), QStringLiteral("0 次"));
        EXPECT_FALSE(labels(page).contains(QStringLiteral("次均成本")));
        EXPECT_EQ(page.headerSubtitle(), QStringLiteral("优惠券")) << "a coupon never shows its place";
        EXPECT_TRUE(page.showsArchivedBadge());
        EXPECT_FALSE(page.showsQuickUse());
        // The add button follows the tab: tab 2 hides it and tab 1 brings it back. The last check
        // reads tab 1, whose empty list shows a single placeholder row.
        page.setTab(2);
        EXPECT_TRUE(page.addButton()->isHidden());
        page.setTab(1);
        EXPECT_FALSE(page.addButton()->isHidden());
        EXPECT_EQ(page.tabRows(), QStringList {QStringLiteral("还没有使用记录~")});
    }
    {
        ItemDetailPage page(stored([](AssetBean &item) {
                                item.location = QStringLiteral("冰箱/上层");
                                item.extraInfo()->setQuickUseMode(1);
                            }),
                            true, {}, window.get());
        EXPECT_EQ(page.headerSubtitle(), QStringLiteral("食品 · 冰箱/上层"));
        EXPECT_TRUE(page.showsQuickUse());
        // The creation entry: no "+" on its quantity, and no buttons.
        ASSERT_EQ(page.tabRows().size(), 1);
        EXPECT_TRUE(page.tabRows().first().startsWith(QStringLiteral("创建")));
        EXPECT_FALSE(page.tabRows().first().contains(QLatin1Char('+')));
    }
}

} // namespace

namespace {

// Opens both pages through their static show() and checks that each controller is registered while
// its page is open and gone once Escape has closed it. The returned tasks are kept but not
// awaited, so the test polls the event loop for the page to appear and to vanish.
TEST_F(ItemPagesTest, TheEditorAndTheDetailPageOpenOverTheWindowAndClose)
{
    // The program's own dialog, as the application opens pages without a
    // navigator around them.
    installResponsiveDialogOpener();
    DialogTestWindow window;
    QCoro::Task<> adding = ItemEditPage::show(window.get(), 7, std::nullopt);
    ItemEditPage *editor = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        editor = window.get()->findChild<ItemEditPage *>();
        return editor && editor->isVisible();
    }));
    EXPECT_EQ(editor->controller()->item.get().type, 7);
    // The tag is copied while the editor exists, because the pointer is no longer valid after
    // Escape and the registry is asked again by then.
    const QString editorTag = editor->controllerTag();
    EXPECT_NE(PageControllerRegistry::instance().find<ItemEditController>(editorTag), nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_TRUE(processEventsUntil([&] { return !window.get()->findChild<ItemEditPage *>(); }));
    EXPECT_EQ(PageControllerRegistry::instance().find<ItemEditController>(editorTag), nullptr);

    const AssetBean item = stored([](AssetBean &) {});
    QCoro::Task<> showing = ItemDetailPage::show(window.get(), item);
    ItemDetailPage *page = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        page = window.get()->findChild<ItemDetailPage *>();
        return page && page->isVisible();
    }));
    const QString tag = page->controllerTag();
    EXPECT_EQ(tag, QStringLiteral("item_detail_") + QString::number(*item.aid));
    EXPECT_NE(PageControllerRegistry::instance().find<ItemDetailController>(tag), nullptr);
    // Left and Right switch the focused tabs, within their three.
    page->tabs()->setFocus();
    ASSERT_TRUE(page->tabs()->hasFocus());
    // From tab 0, Right leads to 1 and then 2, a third Right stays at 2, and Left returns to 1.
    // The keys go to whichever widget has the focus at that moment, so the focus must survive each
    // switch.
    for (const auto &[key, expected] :
         {std::pair {Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Right, 2}, {Qt::Key_Left, 1}}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(page->controller()->tabIndex.get(), expected);
    }
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_TRUE(processEventsUntil([&] { return !window.get()->findChild<ItemDetailPage *>(); }));
    EXPECT_EQ(PageControllerRegistry::instance().find<ItemDetailController>(tag), nullptr);
    // The opener is a global setting, so it is cleared again for the tests that follow.
    setResponsiveDialogOpener({});
}

// The page on the shared detail frame in a real window: Tab reaches the
// title bar's "归档" and Space archives; an edit elsewhere reaches the
// figures and a delete elsewhere ends the page's record.
TEST_F(ItemPagesTest, TheDetailPageAnswersTheKeyboardAndFollowsItsItemWrittenElsewhere)
{
    ScopedFixedClock clock(kPageNow);
    const AssetBean item = stored([](AssetBean &item) { item.totalCost = 100; });
    DialogTestWindow window;
    auto *page = new ItemDetailPage(item, true, {});
    window.get()->layout()->addWidget(page);
    drainEvents();
    QWidget *archive = nullptr;
    // Several title bar actions share this object name, so the right one is found by its
    // accessible name, translated in the same way as the label it is compared with.
    for (QWidget *action : page->findChildren<QWidget *>(QStringLiteral("ItemDetailAction")))
        if (action->accessibleName() == translate(QStringLiteral("归档")))
            archive = action;
    ASSERT_NE(archive, nullptr);
    page->window()->activateWindow();
    // Keyboard focus moves only within an active window, so the Tab steps wait for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page->window()));
    page->setFocus();
    ASSERT_TRUE(KeyboardFlow::tabTo(archive));
    KeyboardFlow::key(Qt::Key_Space);
    const AssetBeanDao &dao = dbInstance().dao<AssetBeanDao>();
    EXPECT_TRUE(processEventsUntil([&] { return dao.assetOf(*item.aid)->del == 1 && page->showsArchivedBadge(); }));

    // Read again after archiving, so the row carries del = 1. Writing back the older item would
    // bring its unarchived state with it.
    AssetBean row = *dao.assetOf(*item.aid);
    row.totalCost = 250;
    dao.updateFn(row);
    EXPECT_TRUE(
        processEventsUntil([&] { return figure(*page, QStringLiteral("总花费")).contains(QLatin1String("250")); }));

    // Deleted elsewhere, the page's record is gone and the page leaves.
    bool gone = false;
    // Connected before the delete, so the signal cannot be missed.
    QObject::connect(RecordPresenceWatch::of(page), &RecordPresenceWatch::gone, [&gone] { gone = true; });
    dao.deleteFn(row);
    EXPECT_TRUE(processEventsUntil([&] { return gone; }));
}

// An item with many logs: the first rows at once, the rest as the list is
// scrolled to its end, each row once and newest first.
TEST_F(ItemPagesTest, ALongLogListBuildsItsRowsAsItScrolls)
{
    const AssetBean item = stored([](AssetBean &) {});
    const AssetLogDao &logs = dbInstance().dao<AssetLogDao>();
    for (int i = 0; i < 150; ++i) {
        AssetLog log;
        log.aid = *item.aid;
        log.type = 1;
        log.reason = QStringLiteral("买入");
        log.remark = QStringLiteral("第%1次").arg(i);
        log.quantity = 1.0;
        // Each log is one minute later than the one before, starting at 10:00 the previous day.
        // Number 149 falls at 12:29 and is the newest, so it must be the first row, while the
        // creation entry comes last.
        log.date = kPageNow.addDays(-1).addSecs(60LL * i);
        logs.insertFn(log);
    }
    DialogTestWindow window;
    ItemDetailPage page(item, true, {}, window.get());
    page.resize(420, 700);
    // The page has a static show() of its own that hides the widget's, so the base class is named
    // to show this instance.
    page.QWidget::show();
    drainEvents();
    const qsizetype first = page.tabRows().size();
    EXPECT_GE(first, 10);
    EXPECT_LT(first, 151) << "not every row is built before the page shows";
    EXPECT_TRUE(page.tabRows().first().contains(QStringLiteral("第149次")));
    auto *scroll = page.findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    // Each jump to the end lets the page add more rows, which moves the end further down. The
    // limit of 100 rounds stops the loop if the list no longer grows, and the size check after it
    // then fails.
    for (int round = 0; round < 100 && page.tabRows().size() < 151; ++round) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        drainEvents();
    }
    const QStringList rows = page.tabRows();
    ASSERT_EQ(rows.size(), 151) << "every log and the creation entry";
    EXPECT_TRUE(rows.last().startsWith(QStringLiteral("创建")));
    // The text "第0次" matches only log 0, since "第10次" has another digit before the zero. One match
    // means the oldest log was neither lost nor built twice.
    EXPECT_EQ(rows.filter(QStringLiteral("第0次")).size(), 1);
    // Another tab and back starts from the first rows again.
    page.setTab(1);
    page.setTab(0);
    drainEvents();
    EXPECT_LT(page.tabRows().size(), 151);
}

} // namespace
