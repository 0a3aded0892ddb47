// The shopping screens on a seeded database: the editor's opening rules and
// save, the quantity sheet's input rules, the template sheet's pictures
// deleted only after the entry's save, the entries view's sections and
// flags, the pager sliding between lists, and the selection hosted by the
// page.
#include "core/db/sql_connection.h"
#include "features/functions/shopping/shoping_quantity_sheet.h"
#include "features/functions/shopping/shopping_bill_template_sheet.h"
#include "features/functions/shopping/shopping_controller.h"
#include "features/functions/shopping/shopping_edit_controller.h"
#include "features/functions/shopping/shopping_edit_sheet.h"
#include "features/functions/shopping/shopping_entry_list.h"
#include "features/functions/shopping/shopping_group_controller.h"
#include "features/functions/shopping/shopping_group_manager_page.h"
#include "features/functions/shopping/shopping_manager_page.h"
#include "features/functions/shopping/shopping_selection_overlay.h"
#include "features/functions/shopping/shopping_viewer.h"

#include "core/db/app_database.h"
#include "core/db/beans/shopping_records.h"
#include "core/db/daos/shopping_bean_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_image_mixin.h"
#include "core/managers/common_group_manager.h"
#include "platform/key_value_store.h"
#include "support/bill_fixture.h"
#include "support/dialog_test_window.h"
#include "support/fake_responsive_dialogs.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/number_input.h"
#include "widgets/paged_view.h"
#include "widgets/sheet/group_az_list.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QWheelEvent>

namespace ShoppingPagesTests {

// Every test here starts from a fresh database with the picture services faked: uploads answer at
// once and deletions are only recorded. What a test changes in process-wide state (the stored
// keys, the default services, the toast presenter, the selection overlay) has to be undone in
// TearDown, or the next test starts from it.
class ShoppingPagesTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first and the base tear-down last, so the fixture's own steps on
        // the group manager, the store and the overlay all fall inside the base's set-up.
        FreshDatabaseTest::SetUp();
        awaitTask(CommonGroupManager::instance().init());
        // The key-value store outlives a test. A tab id left here would steer the editor's choice
        // of list, and a left done flag would fold a section, so both keys are removed before and
        // after each test.
        KeyValueStore::instance().remove(QString::fromLatin1(ShoppingController::kGroupIdKey));
        KeyValueStore::instance().remove(QString::fromLatin1(ShoppingViewer::kDoneExpandKey));
        setToastPresenter(&toasts);
        // defaultServices() hands out a reference to shared state, so the original is copied here
        // before it is overwritten and assigned back in TearDown.
        savedServices = BillImageMixin::defaultServices();
        BillImageMixin::Services services;
        // The fake upload finishes without suspending and keeps only the last path segment, so a
        // file /tmp/a.png is stored as a.png under the test host, one result per item in the same
        // order.
        services.upload = [](QList<MultiUploadInfo> items, bool) -> QCoro::Task<std::optional<QStringList>> {
            QStringList stored;
            for (const MultiUploadInfo &item : items)
                stored.append(QStringLiteral("https://img.test/") + item.file.section(u'/', -1));
            co_return stored;
        };
        services.savesToWebDav = [](std::optional<qint64>) { return false; };
        // The lambda holds the fixture's address, so these services must not stay installed after
        // the fixture is gone; TearDown puts the saved ones back.
        services.deleteImages = [this](QStringList references) { deleted.append(references); };
        BillImageMixin::defaultServices() = services;
    }
    void TearDown() override
    {
        // The overlay is a single shared instance, so a test that stops halfway through a
        // selection would leave it showing. Its hiding is awaited before waiting for the window to
        // clear.
        awaitTask(ShoppingSelectionOverlay::instance().hide());
        window.waitUntilClear();
        BillImageMixin::defaultServices() = savedServices;
        KeyValueStore::instance().remove(QString::fromLatin1(ShoppingController::kGroupIdKey));
        KeyValueStore::instance().remove(QString::fromLatin1(ShoppingViewer::kDoneExpandKey));
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }

    // Goes through the group manager, so the list is known to groupOf() as well as stored. An
    // archived list is the same record with del set to 1; an active one leaves del unset. The
    // events are drained so that listeners have caught up before the id is used.
    static qint64 addList(const QString &name, bool archived = false)
    {
        CommonGroupBean group;
        group.type = 3;
        group.name = name;
        if (archived)
            group.del = 1;
        const qint64 id = *CommonGroupManager::instance().updateGroup(group).cmgid;
        drainEvents();
        return id;
    }
    // Writes through the DAO and skips the edit controller, so none of the editor's opening rules
    // touch the entry: its cmgid is stored as the caller set it. The bean is a copy, so the caller
    // gets the new id only through the return value.
    static qint64 addEntry(ShoppingBean entry)
    {
        const qint64 sid = dbInstance().dao<ShoppingBeanDao>().insertFn(entry);
        drainEvents();
        return sid;
    }
    // An open entry has no state at all rather than 0, and a done one has 1. The tests rely on
    // this when they check state.has_value() to see that an entry was left open.
    static ShoppingBean entryNamed(const QString &name, std::optional<double> price = std::nullopt,
                                   std::optional<double> quantity = std::nullopt, bool done = false)
    {
        ShoppingBean entry;
        entry.name = name;
        entry.price = price;
        entry.quantity = quantity;
        if (done)
            entry.state = 1;
        return entry;
    }

    DialogTestWindow window;
    // The global presenter holds this member's address, which is why TearDown sets the presenter
    // to null before the fixture is destroyed.
    RecordingToasts toasts;
    BillImageMixin::Services savedServices;
    // References passed to the fake deleteImages, in call order. Calls append, so a test with
    // several rounds has to clear it between them.
    QStringList deleted;
};

// Runs the opening rules as a table, then the name check and a full save. The table covers each
// source of a list: the entry's own id, the stored tab, or neither.
TEST_F(ShoppingPagesTest, TheEditorSettlesTheListAndSavesTheRemarkInTheTemplate)
{
    const qint64 list = addList(QStringLiteral("Groceries"));
    const qint64 archived = addList(QStringLiteral("Old"), true);
    KeyValueStore &store = KeyValueStore::instance();
    const QString key = QString::fromLatin1(ShoppingController::kGroupIdKey);
    struct Case
    {
        const char *name;
        // given is the entry's own list id and stored the remembered tab; expected is the entry's
        // list after init(), and keyKept tells whether the remembered tab is still in the store by
        // then.
        std::optional<qint64> given;
        std::optional<qint64> stored;
        std::optional<qint64> expected;
        bool keyKept;
    };
    // Id 0 is the all tab, not a list, so it settles to no list and the stored 0 is dropped. 987
    // belongs to no list in the fresh database and is cleared. An archived list still exists, so
    // it wins over the stored tab, which is left alone.
    const QList<Case> cases {
        {"from the all tab", 0, 0, std::nullopt, false},
        {"no list takes the stored tab", std::nullopt, list, list, true},
        {"no list and nothing stored", std::nullopt, std::nullopt, std::nullopt, false},
        {"a deleted list", 987, std::nullopt, std::nullopt, false},
        {"an archived list stays", archived, list, archived, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first so that each case depends on its own row only; a case without a stored
        // value must find no key, not the one from the case before.
        store.remove(key);
        if (c.stored)
            store.write(key, KeyValueStore::Json(*c.stored));
        ShoppingBean entry;
        entry.cmgid = c.given;
        ShoppingEditController controller(entry);
        controller.init();
        EXPECT_EQ(controller.entry.get().cmgid, c.expected);
        EXPECT_EQ(store.hasData(key), c.keyKept);
    }

    store.remove(key);
    ShoppingEditController controller(ShoppingBean {});
    controller.init();
    // An empty name is refused with a toast and the controller stays usable, so the same instance
    // is filled in and saved below.
    EXPECT_FALSE(controller.onSave());
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("请输入你要买的东西")));
    // A single space passes as a name and is stored untrimmed, so the check is for an empty text
    // and not for a blank one.
    controller.setName(QStringLiteral(" "));
    controller.setRemark(QStringLiteral("the big pack"));
    ASSERT_TRUE(controller.onSave());
    // The save puts the new id into the controller's entry, which is how the row is found again.
    // value(0) yields an empty bean when nothing was stored, so the name check would then fail
    // instead of the test crashing.
    const ShoppingBean stored = ShoppingController::entriesOf({*controller.entry.get().sid}).value(0);
    EXPECT_EQ(stored.name, QStringLiteral(" "));
    // The remark has no field of its own in this check: it is read from the bill template that
    // travels inside the entry.
    EXPECT_EQ(ShoppingRecords::templateBill(stored).remark, QStringLiteral("the big pack"));
    EXPECT_FALSE(stored.state.has_value());
}

TEST_F(ShoppingPagesTest, AFailedSaveKeepsTheEditorOpenWithItsInput)
{
    // The trigger makes the insert itself fail, so the input passes validation and only the write
    // goes wrong. A TEMP trigger exists only on the connection that made it, so it has to be
    // created on the database the DAO writes through.
    dbInstance().database().execute(QStringLiteral(
        "CREATE TEMP TRIGGER refuse_shopping BEFORE INSERT ON shopping BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The task is kept and not awaited here, because it finishes only when the sheet closes and
    // the test still has to drive that sheet.
    QCoro::Task<> editing = ShoppingEditSheet::show(window.get(), ShoppingBean {});
    auto *editor = window.settledView<ShoppingEditSheet>();
    ASSERT_NE(editor, nullptr);
    editor->nameField()->setPlainText(QStringLiteral("coffee beans"));
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    drainEvents();
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作失败"));
    // Comparing the pointer proves it is the same sheet that stayed, not a new one opened with the
    // old text.
    ASSERT_EQ(window.settledView<ShoppingEditSheet>(), editor) << "the editor stays";
    EXPECT_EQ(editor->nameField()->toPlainText(), QStringLiteral("coffee beans"));
    // The stored tab key is unset, so the entry would have been saved without a list; looking
    // there shows that the refused insert left no row.
    EXPECT_TRUE(ShoppingController::entriesOfGroup(std::nullopt).isEmpty());

    // Once the write goes through, the same input is saved and the sheet closes.
    dbInstance().database().execute(QStringLiteral("DROP TRIGGER refuse_shopping"));
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    window.waitUntilClear();
    // By now the sheet has closed, so the await only collects the finished task before the window
    // is torn down.
    awaitTask(std::move(editing));
    const QList<ShoppingBean> stored = ShoppingController::entriesOfGroup(std::nullopt);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().name, QStringLiteral("coffee beans"));
}

// Works on the sheet without a dialog route, so confirmSave() can be called again and again on one
// instance with different input.
TEST_F(ShoppingPagesTest, TheQuantitySheetKeepsOnePointAndReadsExpressions)
{
    // Takes the old text and then the proposed one. A second point makes it return the old text,
    // so 1.2 stays 1.2, while 5. is let through because the user may still be typing the decimals.
    EXPECT_EQ(ShopingQuantitySheet::formatEditUpdate(QStringLiteral("1.2"), QStringLiteral("1.2.3")),
              QStringLiteral("1.2"));
    EXPECT_EQ(ShopingQuantitySheet::formatEditUpdate(QStringLiteral("5"), QStringLiteral("5.")), QStringLiteral("5."));

    ShopingQuantitySheet sheet(entryNamed(QStringLiteral("tea")));
    sheet.resize(400, 500);
    // ShopingQuantitySheet has a show() of its own that takes a parent and an entry and hides the
    // inherited one, so the plain widget call must be qualified.
    sheet.QWidget::show();
    EXPECT_EQ(sheet.quantityNotifier.get(), QStringLiteral("1")) << "no quantity starts as 1";
    QLineEdit *price = sheet.priceField();
    price->setFocus();
    // Key by key the second point and the letter are refused.
    QTest::keyClicks(price, QStringLiteral("1.2.3a"));
    // After 1.2 the next point is dropped, the 3 is added to give 1.23, and the a is dropped. The
    // amount notifier follows the field to the same text.
    EXPECT_EQ(price->text(), QStringLiteral("1.23"));
    EXPECT_EQ(sheet.amountNotifier.get(), QStringLiteral("1.23"));

    struct Case
    {
        const char *quantity;
        std::optional<double> expected;
    };
    // The quantity is evaluated on save: 2+3 gives 5, a plus sign with nothing after it is ignored
    // so 4+ gives 4, and an empty text means no quantity rather than 0 or the initial 1.
    for (const Case &c : {Case {"2+3", 5.0}, Case {"4+", 4.0}, Case {"", std::nullopt}}) {
        SCOPED_TRACE(c.quantity);
        sheet.quantityNotifier.set(QString::fromUtf8(c.quantity));
        ASSERT_TRUE(sheet.confirmSave());
        EXPECT_EQ(sheet.shopping().quantity, c.expected);
        // The typed price has to survive every round, since only the quantity changes. The
        // fallback of -1 turns a missing price into a failed comparison.
        EXPECT_DOUBLE_EQ(sheet.shopping().price.value_or(-1), 1.23);
    }
    // Unlike the trailing plus above, a trailing multiplication sign is refused: the save returns
    // false and a toast asks for a correct quantity.
    sheet.quantityNotifier.set(QStringLiteral("2*"));
    EXPECT_FALSE(sheet.confirmSave());
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("请输入正确的数量")));
    price->clear();
    // QLineEdit::clear() emits textChanged but not textEdited, so the notifier is emptied by hand
    // and the result does not depend on which signal feeds it.
    sheet.amountNotifier.set(QString());
    sheet.quantityNotifier.set(QString());
    ASSERT_TRUE(sheet.confirmSave());
    EXPECT_FALSE(sheet.shopping().price.has_value());
    EXPECT_FALSE(sheet.shopping().quantity.has_value());
}

TEST_F(ShoppingPagesTest, TypedPriceAndQuantityReplaceTheStoredOnes)
{
    // ¥15 typed as 18 was kept as 1518, and a quantity of 1 typed as 2 as 12.
    QCoro::Task<std::optional<ShoppingBean>> editing
        = ShopingQuantitySheet::show(window.get(), entryNamed(QStringLiteral("tea"), 15, 1));
    auto *sheet = window.settledView<ShopingQuantitySheet>();
    ASSERT_NE(sheet, nullptr);
    QLineEdit *price = sheet->priceField();
    // The whole point is the selection: with 15 selected the keys 1 and 8 replace it, without it
    // they would be added behind it. The focus may arrive only after the sheet has settled, so
    // both are waited for before typing.
    ASSERT_TRUE(processEventsUntil([&] { return price->hasFocus() && price->hasSelectedText(); }));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("18"));
    EXPECT_EQ(price->text(), QStringLiteral("18"));
    auto *quantity = sheet->findChild<NumberCustomInput *>(QStringLiteral("ShoppingQuantityInput"));
    ASSERT_NE(quantity, nullptr);
    // A click on the number input has to select its text as well, so that typing 2 over the stored
    // 1 gives 2 and not 12.
    QTest::mouseClick(quantity, Qt::LeftButton, {}, quantity->rect().center());
    ASSERT_TRUE(quantity->isTextSelected());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
    // Return in the quantity input confirms the sheet, which finishes the pending task with the
    // edited entry.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return editing.isReady(); }));
    const std::optional<ShoppingBean> saved = awaitTask(std::move(editing));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->price, std::optional<double>(18));
    EXPECT_EQ(saved->quantity, std::optional<double>(2));
}

// Runs the same edit twice, once abandoned and once saved. A picture may be deleted only after the
// entry without it is written; otherwise a discarded edit would leave the stored entry pointing at
// a picture that is gone.
TEST_F(ShoppingPagesTest, APictureRemovedInTheTemplateIsDeletedOnlyOnceTheEntryIsSaved)
{
    ShoppingBean entry = entryNamed(QStringLiteral("frame"));
    BillBean templ;
    templ.photos = QStringLiteral("https://img.test/1.png,https://img.test/2.png");
    templ.remark = QStringLiteral("oak");
    ShoppingRecords::setTemplateBill(entry, templ);
    // addEntry() works on a copy, so the id is put back by hand; from here on the bean stands for
    // the row just written.
    entry.sid = addEntry(entry);

    // The discarded round comes first, while the stored row still names both pictures. Both rounds
    // start from the same local bean, which the controllers do not change.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "discarded");
        deleted.clear();
        // Held by pointer so that the test decides when the controller dies: its destruction is
        // part of what is checked, as abandoning the editor must not delete anything either.
        auto controller = std::make_unique<ShoppingEditController>(entry);
        controller->init();
        {
            // The sheet gets the controller's images and is destroyed at the end of this block
            // while the controller lives on. The check after it therefore covers both the sheet's
            // save and its destruction.
            ShoppingBillTemplateSheet sheet(ShoppingRecords::templateBill(controller->entry.get()),
                                            controller->images());
            // Drops the second picture by replacing the form's bill with an edited copy; the
            // remark is carried along untouched.
            BillBean edited = sheet.form().formBill.get();
            edited.photos = QStringLiteral("https://img.test/1.png");
            sheet.form().formBill.replace(edited);
            // The controller is the context object, so the connection ends with it and the lambda,
            // which refers to the local pointer, is not called after it is gone.
            QObject::connect(&sheet, &ShoppingBillTemplateSheet::saved, controller.get(),
                             [&controller](const BillBean &bill) { controller->setTemplate(bill); });
            EXPECT_TRUE(awaitTask(sheet.onSave()));
        }
        drainEvents();
        EXPECT_TRUE(deleted.isEmpty()) << "nothing deleted before the entry is written";
        const BillBean kept = ShoppingRecords::templateBill(controller->entry.get());
        EXPECT_EQ(kept.remark, QStringLiteral("oak")) << "the remark survives the sheet";
        EXPECT_EQ(kept.bid, 1) << "no book becomes book 1";
        if (save)
            ASSERT_TRUE(controller->onSave());
        controller.reset();
        drainEvents();
        // Comparing the whole list also catches a double deletion and the loss of the picture that
        // was kept. The check follows the controller's destruction in both rounds.
        EXPECT_EQ(deleted, save ? QStringList {QStringLiteral("https://img.test/2.png")} : QStringList {});
    }
}

// First checks when the estimate is shown, then the folding of the done section across two
// viewers, then the quadrants, and last the room for a linked bill's amount.
TEST_F(ShoppingPagesTest, TheListViewShowsItsSectionsAndKeepsTheDoneFlag)
{
    const qint64 list = addList(QStringLiteral("A"));
    struct Case
    {
        const char *name;
        QList<ShoppingBean> entries;
        bool estimateShown;
    };
    // The estimate appears only for a positive sum: 0 times 3 is 0 and a price of -2 is below it,
    // so both stay hidden. In the last case 2.5 times 2 gives 5, and the entry without a price
    // does not prevent the estimate.
    const QList<Case> cases {
        {"no price", {entryNamed(QStringLiteral("a"))}, false},
        {"zero", {entryNamed(QStringLiteral("a"), 0, 3)}, false},
        {"negative", {entryNamed(QStringLiteral("a"), -2)}, false},
        {"priced", {entryNamed(QStringLiteral("a"), 2.5, 2), entryNamed(QStringLiteral("b"))}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the table directly and keeps the list. No viewer is alive at this point, and the
        // next one reads the new rows when it is built.
        dbInstance().database().execute(QStringLiteral("DELETE FROM shopping"));
        for (ShoppingBean entry : c.entries) {
            entry.cmgid = list;
            addEntry(entry);
        }
        ShoppingViewer viewer(ShoppingGroup(*CommonGroupManager::instance().groupOf(list)), nullptr, 1, 1);
        drainEvents();
        EXPECT_EQ(!viewer.estimateText().isEmpty(), c.estimateShown) << viewer.estimateText().toStdString();
    }

    ShoppingBean done = entryNamed(QStringLiteral("done"), 1, 1, true);
    done.cmgid = list;
    addEntry(done);
    {
        ShoppingViewer viewer(ShoppingGroup(*CommonGroupManager::instance().groupOf(list)), nullptr, 1, 1);
        drainEvents();
        // The last case left two open entries, and the done one makes three. Folding the done
        // section below takes its entry out of the shown ones, which leaves two.
        EXPECT_EQ(viewer.shownEntries().size(), 3);
        viewer.doneExpandFlag.set(false);
        drainEvents();
        EXPECT_EQ(viewer.shownEntries().size(), 2);
    }
    // The viewer that changed the flag is already destroyed, so the new one can know it only from
    // the key-value store.
    ShoppingViewer again(ShoppingGroup(*CommonGroupManager::instance().groupOf(list)), nullptr, 1, 1);
    drainEvents();
    EXPECT_FALSE(again.doneExpandFlag.get()) << "kept over a restart";
    EXPECT_EQ(again.shownEntries().size(), 2);

    // Four quadrants: an entry without priority sits in the last one.
    ShoppingViewer quadrants(ShoppingGroup(*CommonGroupManager::instance().groupOf(list)), nullptr, 1, 2);
    drainEvents();
    QWidget *last = quadrants.findChild<QWidget *>(QStringLiteral("ShoppingQuadrant0"));
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(last->findChildren<ShoppingEntryListView *>().size(), 1);
    // None of the three entries has a priority, so all share this quadrant and its single list.
    // The done one is counted too, although the done flag is still off.
    EXPECT_EQ(last->findChild<ShoppingEntryListView *>()->count(), 3);
    EXPECT_TRUE(labelTexts(quadrants.findChild<QWidget *>(QStringLiteral("ShoppingQuadrant3")))
                    .contains(QStringLiteral("暂无待办事项")));

    // The amount of a linked bill is drawn bold: its place fits the bold
    // text, so no digit is cut at the left.
    BillBean bill;
    bill.amount = 12345.67;
    ShoppingBean linked = entryNamed(QStringLiteral("linked"), 1, 1, true);
    // The link needs a stored bill to take its amount from. The entry itself is never stored; it
    // is handed straight to the card's model.
    linked.rid = saveBill(bill);
    ShoppingEntryListView card(false);
    card.entryModel()->setEntries({linked});
    card.resize(360, 60);
    ASSERT_TRUE(card.entryModel()->priceTextAt(0).has_value());
    QFont bold = card.font();
    bold.setPixelSize(14);
    bold.setWeight(QFont::DemiBold);
    // The price area must be at least as wide as the same text measured in the semi-bold 14 pixel
    // font. Measuring with the regular weight would give too little room for a long amount such as
    // 12345.67.
    EXPECT_GE(card.priceRect(0).width(), QFontMetrics(bold).horizontalAdvance(*card.entryModel()->priceTextAt(0)));
}

// Follows one selection from the long tap to its end: the page's bars and button, the counted ids,
// and the entries' states, which must not change.
TEST_F(ShoppingPagesTest, TheSelectionOnThePageTogglesEntriesAndFinishingEndsIt)
{
    const qint64 a = addEntry(entryNamed(QStringLiteral("a")));
    const qint64 b = addEntry(entryNamed(QStringLiteral("b")));
    auto *page = new ShoppingManagerPage(window.get());
    page->resize(420, 700);
    page->show();
    drainEvents();
    // There is no list here and both entries are without one, so the default tab is the only tab.
    ASSERT_EQ(page->tabs().size(), 1);
    EXPECT_EQ(page->tabs().first()->accessibleName(), QStringLiteral("默认"));
    ShoppingViewer *viewer = page->currentViewer();
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(viewer->shownEntries().size(), 2);

    ShoppingEntryListView *cards = viewer->entryLists().at(0);
    // The handler is called directly, so the test does not have to hold a press for the long-tap
    // time. The tapped entry is the first one selected.
    viewer->onItemLongTap(cards, cards->entryAt(0));
    drainEvents();
    ShoppingSelectionOverlay &overlay = ShoppingSelectionOverlay::instance();
    ASSERT_TRUE(overlay.isVisibleFor(viewer));
    ASSERT_NE(page->selectionTopBar(), nullptr);
    EXPECT_FALSE(page->addButton()->isVisible());
    EXPECT_TRUE(labelTexts(page->selectionTopBar()).contains(QStringLiteral("选中 1 项")));

    // The check control toggles the selection, not the state.
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->checkRect(1).center());
    drainEvents();
    EXPECT_EQ(overlay.selectedIds.get().size(), 2);
    EXPECT_TRUE(labelTexts(page->selectionTopBar()).contains(QStringLiteral("选中 2 项")));
    EXPECT_FALSE(ShoppingController::entriesOf({b}).value(0).state.has_value());

    // "完成" ends the selection even when the question is then cancelled.
    ShoppingController::setBillEditorOpener(
        [](QWidget *, BillBean) -> QCoro::Task<std::optional<BillBean>> { co_return std::nullopt; });
    // The opener set above stands in for the bill editor and answers with no bill. It is a static
    // hook, so it is cleared again at the end of the test.
    QWidget *finish = page->selectionBottomBar()->findChild<QWidget *>(QStringLiteral("ShoppingSelectionFinish"));
    ASSERT_NE(finish, nullptr);
    clickCentre(finish);
    auto *alert = window.settledView<AlertDialogView>();
    ASSERT_NE(alert, nullptr);
    // Checked while the question is still open: the selection is already over before any answer is
    // given.
    EXPECT_FALSE(overlay.visible.get());
    clickCentre(alert->okButton());
    window.waitUntilClear();
    drainEvents();
    // The question was confirmed, but no bill came back, so the entry has to stay open.
    EXPECT_FALSE(ShoppingController::entriesOf({a}).value(0).state.has_value());
    ShoppingController::setBillEditorOpener({});
    // The page is deleted here although the window is its parent, so that it is gone before
    // TearDown hides the overlay and restores the services.
    delete page;
}

TEST_F(ShoppingPagesTest, TheKeyboardWalksTabsAndEntriesOpensThemAndEndsASelection)
{
    const qint64 list = addList(QStringLiteral("A"));
    ShoppingBean first = entryNamed(QStringLiteral("first"));
    first.cmgid = list;
    first.high = 3;
    addEntry(first);
    ShoppingBean second = entryNamed(QStringLiteral("second"));
    second.cmgid = list;
    addEntry(second);
    // An entry without a list adds the default tab, so the tabs are all, default and A, and the
    // list sits at index 2.
    addEntry(entryNamed(QStringLiteral("loose")));
    auto *page = new ShoppingManagerPage(window.get());
    page->resize(420, 700);
    page->show();
    drainEvents();
    ASSERT_EQ(page->tabs().size(), 3);
    page->tabs().at(0)->setFocus();
    // Each arrow key goes to the widget that has the focus at that moment, because the focus moves
    // from tab to tab. Return on the focused tab then switches the list and stores it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    ASSERT_EQ(QApplication::focusWidget(), page->tabs().at(2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    drainEvents();
    EXPECT_EQ(page->controller().currentGroupId.get(), list);
    EXPECT_EQ(KeyValueStore::instance().read(QString::fromLatin1(ShoppingController::kGroupIdKey)),
              KeyValueStore::Json(list));

    ShoppingViewer *viewer = page->currentViewer();
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(viewer->shownEntries().size(), 2);
    ShoppingEntryListView *cards = viewer->entryLists().at(0);
    cards->setFocus();
    cards->setCurrentRow(0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), cards);
    // Down moves the row within the same widget, so the focus stays on the list while the current
    // row goes from 0 to 1.
    ASSERT_EQ(cards->currentRow(), 1);
    EXPECT_EQ(cards->entryAt(1).name, QStringLiteral("second"));

    // Enter opens the editor; Escape closes it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    auto *editor = window.settledView<ShoppingEditSheet>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->nameField()->toPlainText(), QStringLiteral("second"));
    window.pressEscape();
    window.waitUntilClear();

    // A selection ends with Escape.
    cards = viewer->entryLists().at(0);
    // The list was just taken from the viewer again, so the test does not depend on the earlier
    // widget having outlived the editor.
    viewer->onItemLongTap(cards, cards->entryAt(0));
    drainEvents();
    ASSERT_TRUE(ShoppingSelectionOverlay::instance().isVisibleFor(viewer));
    cards->setFocus();
    cards->setCurrentRow(0);
    // Row 0 is the entry the long tap selected, so toggling it leaves the selection empty. Outside
    // a selection the same key would press the check control instead.
    QTest::keyClick(cards, Qt::Key_Space);
    EXPECT_TRUE(ShoppingSelectionOverlay::instance().selectedIds.get().isEmpty()) << "Space toggles while selecting";
    QTest::keyClick(cards, Qt::Key_Escape);
    processEventsUntil([] { return !ShoppingSelectionOverlay::instance().visible.get(); });
    EXPECT_FALSE(ShoppingSelectionOverlay::instance().visible.get());
    delete page;
}

// Goes through the ways to reach a card on one page: keys across both sections, the accessibility
// tree, hover and click, then a rename that patches one row, and last the presses while selecting.
TEST_F(ShoppingPagesTest, TheCardsAreRowsTheKeysThePointerAndAssistiveToolsReach)
{
    const qint64 list = addList(QStringLiteral("A"));
    // A quantity of 2 is set only together with a price, so bread at 1.5 comes to 3.00, the amount
    // looked for in its description below.
    const auto add = [list](const char *name, std::optional<double> price, bool done) {
        ShoppingBean entry
            = entryNamed(QString::fromUtf8(name), price, price ? std::optional<double>(2) : std::nullopt, done);
        entry.cmgid = list;
        return addEntry(entry);
    };
    const qint64 bread = add("bread", 1.5, false);
    const qint64 milk = add("milk", std::nullopt, false);
    add("salt", std::nullopt, false);
    add("eggs", std::nullopt, true);
    auto *page = new ShoppingManagerPage(window.get());
    page->resize(420, 700);
    page->show();
    drainEvents();
    page->controller().switchPage(list, false);
    // Switching the list builds the new page over several event rounds. Two entry lists mean that
    // both the open and the done section are there.
    ASSERT_TRUE(processEventsUntil([&] {
        return page->currentViewer() && page->currentViewer()->entryLists().size() == 2
            && page->currentViewer()->isVisible();
    }));
    ShoppingViewer *viewer = page->currentViewer();
    ShoppingEntryListView *todo = viewer->entryLists().at(0);
    ShoppingEntryListView *done = viewer->entryLists().at(1);
    ASSERT_EQ(todo->count(), 3);
    ASSERT_EQ(done->count(), 1);
    // The names are read from the rows rather than assumed, so the later checks do not depend on
    // how the entries are sorted.
    const QString first = todo->entryAt(0).name;
    const QString last = todo->entryAt(2).name;

    // The arrows walk the rows and on into the next section; Home and End
    // reach the ends of a section; Tab leaves the list.
    todo->setFocus(Qt::TabFocusReason);
    todo->setCurrentRow(0);
    QTest::keyClick(todo, Qt::Key_End);
    EXPECT_EQ(todo->currentRow(), 2);
    QTest::keyClick(todo, Qt::Key_Down);
    EXPECT_TRUE(done->hasFocus());
    EXPECT_EQ(done->currentRow(), 0);
    // Space presses the check control of the card the keyboard is on: a
    // done entry asks before it goes back to the list.
    QTest::keyClick(done, Qt::Key_Space);
    // The question must name the entry it is about. Cancelling it leaves the stored state at 1.
    auto *question = window.settledView<AlertDialogView>();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(labelTexts(question).join(u' ').contains(QStringLiteral("eggs")));
    clickCentre(question->cancelButton());
    window.waitUntilClear();
    EXPECT_EQ(ShoppingController::entriesOf({done->entryAt(0).sid.value_or(0)}).value(0).state, 1);
    // The dialog had the focus, so it is given back before Up is pressed. Crossing upwards lands
    // on the last row of the section above, the mirror of Down.
    done->setFocus(Qt::TabFocusReason);
    QTest::keyClick(done, Qt::Key_Up);
    EXPECT_TRUE(todo->hasFocus());
    EXPECT_EQ(todo->currentRow(), 2);
    QTest::keyClick(todo, Qt::Key_Home);
    EXPECT_EQ(todo->currentRow(), 0);
    QTest::keyClick(todo, Qt::Key_Up);
    EXPECT_TRUE(todo->hasFocus()) << "nothing above the first card";
    QTest::keyClick(todo, Qt::Key_Tab);
    EXPECT_FALSE(todo->hasFocus());

    // What assistive tools see: a row per entry, named by the entry and
    // described by its price; a done entry says so.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(todo);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->childCount(), 3);
    EXPECT_EQ(face->child(0)->text(QAccessible::Name), first);
    EXPECT_EQ(face->child(2)->text(QAccessible::Name), last);
    // The row is looked up by id because its position depends on the sorting; a negative row would
    // mean the entry is not in this list.
    const int breadRow = todo->rowOf(bread);
    ASSERT_GE(breadRow, 0);
    EXPECT_TRUE(face->child(breadRow)->text(QAccessible::Description).contains(QStringLiteral("3.00")))
        << face->child(breadRow)->text(QAccessible::Description).toStdString();
    QAccessibleInterface *doneFace = QAccessible::queryAccessibleInterface(done);
    ASSERT_NE(doneFace, nullptr);
    EXPECT_TRUE(doneFace->child(0)->text(QAccessible::Description).contains(QStringLiteral("已完成")));

    // The pointer over a card hovers that card alone.
    const auto moveTo = [](ShoppingEntryListView *over, const QPoint &at) {
        // The move is sent straight to the viewport, so the hover does not depend on where the
        // real cursor is.
        QMouseEvent move(QEvent::MouseMove, at, over->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(over->viewport(), &move);
    };
    moveTo(todo, todo->cardRect(1).center());
    EXPECT_EQ(todo->hoveredRow(), 1);
    moveTo(todo, todo->cardRect(2).center());
    EXPECT_EQ(todo->hoveredRow(), 2);
    EXPECT_EQ(done->hoveredRow(), -1);

    // A click on a card opens that card's entry.
    QTest::mouseClick(todo->viewport(), Qt::LeftButton, {}, todo->cardRect(2).center());
    auto *editor = window.settledView<ShoppingEditSheet>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->nameField()->toPlainText(), last);
    window.pressEscape();
    window.waitUntilClear();

    // A renamed entry patches its row: the same list, no reset.
    QSignalSpy resets(todo->model(), &QAbstractItemModel::modelReset);
    // Both spies are set up before the write. One dataChanged and no reset means the row was
    // patched in place, which keeps the list widget, its focus and its scroll position out of the
    // change.
    QSignalSpy changed(todo->model(), &QAbstractItemModel::dataChanged);
    const int milkRow = todo->rowOf(milk);
    ASSERT_GE(milkRow, 0);
    ShoppingBean renamed = ShoppingController::entriesOf({milk}).value(0);
    renamed.name = QStringLiteral("oat milk");
    // Written through the DAO and not the editor, so the page can learn of the new name only from
    // the change in the database.
    dbInstance().dao<ShoppingBeanDao>().updateFn(renamed);
    ASSERT_TRUE(processEventsUntil([&] { return todo->entryAt(milkRow).name == QStringLiteral("oat milk"); }));
    EXPECT_EQ(viewer->entryLists().at(0), todo);
    EXPECT_EQ(resets.size(), 0);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), milkRow);
    EXPECT_EQ(face->child(milkRow)->text(QAccessible::Name), QStringLiteral("oat milk"));

    // While selecting, a press on a card toggles it; one in the gap between
    // two cards is off the cards and ends the selection.
    viewer->onItemLongTap(todo, todo->entryAt(0));
    ASSERT_TRUE(processEventsUntil([] { return ShoppingSelectionOverlay::instance().visible.get(); }));
    QTest::mouseClick(todo->viewport(), Qt::LeftButton, {}, todo->cardRect(1).center());
    // The long tap selected row 0, and the press on row 1 makes two.
    EXPECT_EQ(ShoppingSelectionOverlay::instance().selectedIds.get().size(), 2);
    // The point lies 4 pixels below the card in row 1. rowAt() still answers 1 there, so a press
    // has to be tested against the card's rectangle; going by the row alone would toggle the entry
    // instead of ending the selection.
    const QPoint gap((todo->cardRect(1).left() + todo->cardRect(1).right()) / 2, todo->cardRect(1).bottom() + 4);
    ASSERT_EQ(todo->rowAt(gap), 1) << "the gap lies in the row above it";
    QTest::mouseClick(todo->viewport(), Qt::LeftButton, {}, gap);
    EXPECT_TRUE(processEventsUntil([] { return !ShoppingSelectionOverlay::instance().visible.get(); }));
    delete page;
}

} // namespace ShoppingPagesTests

namespace ShoppingPagesTests {

// Checks that the pager, the tabs, the current list and the stored key move together, whether the
// change comes from a tap or from a scroll, and that a selection holds all of them still.
TEST_F(ShoppingPagesTest, ATabTapSlidesToItsListAndASidewaysScrollMovesToTheNextUnlessSelecting)
{
    const qint64 a = addList(QStringLiteral("A"));
    const qint64 b = addList(QStringLiteral("B"));
    ShoppingBean bread = entryNamed(QStringLiteral("bread"));
    bread.cmgid = a;
    addEntry(bread);
    auto *page = new ShoppingManagerPage(window.get());
    page->resize(420, 700);
    page->show();
    drainEvents();
    // No entry is without a list here, so there is no default tab; A is at index 1 and B at index
    // 2.
    ASSERT_EQ(page->tabs().size(), 3) << "全部, A, B";
    PagedView *pager = page->pager();
    ASSERT_EQ(pager->count(), 3);

    // A tap slides: just after it the new page is still on its way in.
    QTest::mouseClick(page->tabs().at(2), Qt::LeftButton);
    // Only one round of events is processed, so that the slide is caught midway. The index and the
    // current list have changed by then, while the page still has to arrive at x 0.
    QCoreApplication::processEvents();
    EXPECT_EQ(pager->currentIndex(), 2);
    EXPECT_EQ(page->controller().currentGroupId.get(), b);
    QWidget *shown = pager->pages().at(2);
    EXPECT_GT(shown->x(), 0) << "sliding in from the right";
    // Waits up to ten times the slide's length, which leaves room for a slow machine without
    // fixing the exact duration.
    ASSERT_TRUE(
        processEventsUntil([&] { return shown->x() == 0; }, std::chrono::milliseconds(PagedView::kSlideMs * 10)));
    EXPECT_FALSE(pager->pages().at(0)->isVisible()) << "pages far from the view stay hidden";

    // A two-finger sideways scroll settles on the neighbour, which becomes
    // the current list and is stored.
    const QPoint at = pager->rect().center();
    // A positive sideways delta leads to the page before, from index 2 to 1, and a negative one to
    // the page after. The event has no scroll phase, so a single one has to be enough to settle.
    QWheelEvent wheel(at, pager->mapToGlobal(at), QPoint(200, 0), QPoint(200, 0), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pager, &wheel);
    EXPECT_EQ(pager->currentIndex(), 1);
    EXPECT_EQ(page->controller().currentGroupId.get(), a);
    EXPECT_EQ(KeyValueStore::instance().read(QString::fromLatin1(ShoppingController::kGroupIdKey)),
              KeyValueStore::Json(a));
    // The tab bar follows the pager, so the tab is waited for and read from the page anew each
    // time.
    ASSERT_TRUE(processEventsUntil([&] { return page->tabs().size() == 3 && page->tabs().at(1)->isCurrent(); }));

    // While a selection shows, as the tabs refuse a tap, the pager refuses a
    // swipe; after it, swiping works again.
    ShoppingViewer *viewer = page->currentViewer();
    ASSERT_TRUE(processEventsUntil([&] { return viewer->shownEntries().size() == 1; }));
    viewer->onItemLongTap(viewer->entryLists().at(0), viewer->shownEntries().at(0));
    ASSERT_TRUE(processEventsUntil([] { return ShoppingSelectionOverlay::instance().visible.get(); }));
    QWheelEvent onward(at, pager->mapToGlobal(at), QPoint(-200, 0), QPoint(-200, 0), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
    // From index 1 this scroll would lead to B, so an unchanged index shows it was refused.
    QCoreApplication::sendEvent(pager, &onward);
    EXPECT_EQ(pager->currentIndex(), 1);
    awaitTask(ShoppingSelectionOverlay::instance().hide());
    drainEvents();
    QWheelEvent again(at, pager->mapToGlobal(at), QPoint(-200, 0), QPoint(-200, 0), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // The same delta now goes through, which shows that the selection and not the event itself
    // stopped the one before.
    QCoreApplication::sendEvent(pager, &again);
    EXPECT_EQ(pager->currentIndex(), 2);
    EXPECT_EQ(page->controller().currentGroupId.get(), b);
    delete page;
}

// Follows a list through a rename, its return from the archive and its deletion while the page is
// open, and checks that the view type chosen there stays on the page.
TEST_F(ShoppingPagesTest, TheDetailPageFollowsItsListAndKeepsItsChoicesInMemory)
{
    const qint64 list = addList(QStringLiteral("Old"), true);
    // Written before the page is built, because the page takes its starting view type from the
    // store.
    KeyValueStore::instance().write(QString::fromLatin1(ShoppingController::kViewTypeKey), KeyValueStore::Json(2));
    auto *page = new ShoppingGroupDetailPage(ShoppingGroup(*CommonGroupManager::instance().groupOf(list)), false, {},
                                             window.get());
    page->resize(420, 700);
    page->show();
    drainEvents();
    EXPECT_EQ(page->titleText(), QStringLiteral("Old"));
    EXPECT_TRUE(page->showsArchivedBadge());
    EXPECT_EQ(page->controller().viewType.get(), 2) << "starts from the stored choice";
    page->controller().viewType.set(1);
    EXPECT_EQ(KeyValueStore::instance().read(QString::fromLatin1(ShoppingController::kViewTypeKey)),
              KeyValueStore::Json(2))
        << "not written back";

    CommonGroupBean renamed = *CommonGroupManager::instance().groupOf(list);
    renamed.name = QStringLiteral("New");
    // Clearing del takes the list out of the archive, so one update has to change the title and
    // remove the badge.
    renamed.del.reset();
    CommonGroupManager::instance().updateGroup(renamed);
    drainEvents();
    EXPECT_EQ(page->titleText(), QStringLiteral("New"));
    EXPECT_FALSE(page->showsArchivedBadge());
    CommonGroupManager::instance().deleteGroup(renamed);
    drainEvents();
    EXPECT_TRUE(page->titleText().isEmpty()) << "the page stays, its title empties";
    delete page;
    // The fixture does not clear this key, so the test that writes it removes it itself.
    KeyValueStore::instance().remove(QString::fromLatin1(ShoppingController::kViewTypeKey));
}

TEST_F(ShoppingPagesTest, AListOpenedFromTheArchiveInADialogPutsItsMenuIntoTheDialogsTitleBar)
{
    // The fake takes over opening dialogs, so the list opened from the archive is found through it
    // and not in the test window.
    FakeResponsiveDialogs dialogs;
    addList(QStringLiteral("Old"), true);
    auto *archived = new ShoppingArchivedGroupPage(false, {}, window.get());
    archived->resize(420, 700);
    archived->show();
    drainEvents();
    ASSERT_EQ(archived->shown().size(), 1);
    archived->list()->onTap(0);
    drainEvents();
    std::shared_ptr<FakeResponsiveDialogs::Dialog> shown = dialogs.last();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->options.title, QStringLiteral("Old")) << "the dialog's title is the list's name";
    auto *detail = shown->window->findChild<ShoppingGroupDetailPage *>();
    ASSERT_NE(detail, nullptr);
    // The fake's window is shown by hand and the events are drained before the toolbar is read, so
    // the page inside has had its chance to hand over its menu button.
    shown->window->show();
    drainEvents();
    ASSERT_NE(shown->options.toolbarActionsNotifier, nullptr);
    EXPECT_EQ(shown->options.toolbarActionsNotifier->get(), QList<QWidget *> {detail->menuButton()});
    EXPECT_EQ(detail->titleText(), QStringLiteral("Old")) << "the live name is still followed";
    // The dialog is dismissed and the events are drained while the archive page that opened it
    // still exists; only then is that page deleted.
    dialogs.dismiss(shown);
    drainEvents();
    delete archived;
}

} // namespace ShoppingPagesTests
