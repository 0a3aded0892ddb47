// The item lists' batch actions and pages over a real database file and the
// fake server: delete asks with or without the bills box and deletes rows,
// then pictures; a failing batch keeps everything; move (to "" too),
// archive and restore, their failures; the selection overlay; the archived
// page's restore; the manager page's persisted view, tip and keyboard.
#include "features/functions/item/item_manager_controller.h"

#include "common/translation_service.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/app_database.h"
#include "core/db/beans/asset_log_bean.h"
#include "core/db/change_stream.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/daos/asset_log_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/http_controller.h"
#include "features/functions/item/asset_location_rows.h"
#include "features/functions/item/asset_location_sheet.h"
#include "features/functions/item/item_database_test.h"
#include "features/functions/item/item_detail_controller.h"
#include "features/functions/item/item_hide_page.h"
#include "features/functions/item/item_manager_page.h"
#include "features/functions/item/item_selection_overlay.h"
#include "features/functions/item/items_viewer.h"
#include "platform/key_value_store.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/image_load_state.h"
#include "widgets/image_loader.h"
#include "widgets/paged_view.h"
#include "widgets/tip_view.h"
#include "widgets/zy_gesture_detector.h"

#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/fake_image_store.h"
#include "support/fake_server.h"
#include "support/signed_in_user.h"
#include "support/theme_appearance.h"
#include "support/widget_actions.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace ItemBatchTests {

// Expected texts pass through the same translation as the shown ones, so the checks hold in
// whichever language is active. The argument must be a null-terminated UTF-16 literal.
QString tr(const char16_t *text)
{
    return translate(QString::fromUtf16(text));
}

// Each test drives the real controllers and widgets and then judges them by three traces: the rows
// left in the tables, the toast shown last, and the requests that reached the fake server.
class ItemBatchTest : public ItemDatabaseTest
{
protected:
    // The base class goes first because it prepares the database the rest relies on. User 9
    // matches the id given to the image store and the /9/ in the picture addresses below.
    void SetUp() override
    {
        ItemDatabaseTest::SetUp();
        HttpController::instance().setBaseUrl(server.baseUrl());
        signInForTest(9);
        window = std::make_unique<DialogTestWindow>(QSize(900, 800));
    }
    // The overlay is a singleton and may hold this window as its context, so it is hidden and
    // unbound before the window is destroyed. Controllers are taken out of the registry so that
    // the next test does not meet this one's state.
    void TearDown() override
    {
        ItemSelectionOverlay::instance().hide();
        ItemSelectionOverlay::instance().setContext(nullptr);
        window.reset();
        PageControllerRegistry::instance().remove<ItemManagerController>();
        PageControllerRegistry::instance().remove<ItemArchivedController>();
        signInForTest(0);
        ItemDatabaseTest::TearDown();
    }

    // The defaults give a live item of type 7 with quantity 1, without pictures or a linked bill.
    // Archived rows pass del = 1. The returned aid is what the batch actions take.
    static qint64 add(const QString &name, std::optional<QString> photos = std::nullopt,
                      std::optional<qint64> rid = std::nullopt, std::optional<qint64> del = std::nullopt,
                      qint64 type = 7)
    {
        AssetBean item;
        item.type = type;
        item.name = name;
        item.photos = photos;
        item.rid = rid;
        item.del = del;
        item.quantity = 1;
        return dbInstance().dao<AssetBeanDao>().insertFn(item);
    }
    // An absent value is bound as an explicit NULL, so a log without pictures or a bill differs
    // from one holding empty text.
    static void addLog(qint64 aid, std::optional<QString> photos, std::optional<qint64> rid = std::nullopt)
    {
        sql().execute(QStringLiteral("INSERT INTO asset_log (aid, type, quantity, photos, rid) VALUES (?1, 1, 1, ?2, ?3)"),
                      {aid, photos ? SqlValue(*photos) : SqlValue(std::nullopt),
                       rid ? SqlValue(*rid) : SqlValue(std::nullopt)});
    }
    // Table and condition are pasted in as text, and the default condition "1" holds for every
    // row. A missing result gives -1, so it can never pass for an expected count of zero.
    static qint64 count(const QString &table, const QString &where = QStringLiteral("1"))
    {
        return sql().rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE %2").arg(table, where)).first()
            .optInteger(QStringLiteral("n"))
            .value_or(-1);
    }
    // One entry is added per matching request, so the size of the list counts requests and not
    // pictures. The bodies are kept as raw text for searching.
    QStringList deletedPictures() const
    {
        QStringList urls;
        for (const FakeRequest &request : server.requests())
            if (request.path.contains(QStringLiteral("qcloud_batch_delete")))
                urls.append(QString::fromUtf8(request.body));
        return urls;
    }
    // Answers the confirmation on top: OK or cancel, ticking its box first when asked.
    void confirm(bool ok, bool tick = false)
    {
        // The dialog with a box is looked for first, and the plain one only if it is absent, so
        // callers need not know which was asked. A fatal assertion in here leaves only this
        // helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        if (auto *check = window->settledView<AlertCheckView>()) {
            if (tick)
                clickCentre(check->tickRow());
            // The cast gives both arms of the conditional a common widget type.
            clickCentre(ok ? static_cast<QWidget *>(check->okButton()) : check->cancelButton());
            return;
        }
        auto *alert = window->settledView<AlertDialogView>();
        ASSERT_NE(alert, nullptr);
        clickCentre(ok ? static_cast<QWidget *>(alert->okButton()) : alert->cancelButton());
    }
    // The trigger refuses the given event, such as DELETE or UPDATE, for every row of assets. Its
    // name is fixed, so drop it before calling this again, and do any setup writes of the same
    // kind beforehand.
    static void failOn(const QString &event)
    {
        sql().execute(QStringLiteral("CREATE TRIGGER item_batch_refusal BEFORE %1 ON assets BEGIN "
                                     "SELECT RAISE(ABORT, 'refused'); END")
                          .arg(event));
    }

    // The store is built with a reference to the server, so the server has to be declared first:
    // members are constructed in the order of their declaration.
    FakeServer server;
    FakeImageStore store {server, 9};
    std::unique_ptr<DialogTestWindow> window;
};

TEST_F(ItemBatchTest, DeleteAsksPlainlyOrWithTheBillsBoxAndDeletesRowsBeforePictures)
{
    const qint64 plain = add(QStringLiteral("面包"));
    addLog(plain, std::nullopt);
    // An empty selection is turned down before any dialog, so this task can be awaited at once
    // without an answer.
    EXPECT_FALSE(awaitTask(ItemManagerController::deleteItems({})));
    EXPECT_EQ(toasts.messages.last(), tr(u"请选择要删除的物品"));

    // Declined: nothing goes.
    QCoro::Task<bool> declined = ItemManagerController::deleteItems({plain});
    // The task has already run up to its question and waits there. The click has to come before
    // the await, because awaiting first would leave the question with nobody to answer it.
    ASSERT_NO_FATAL_FAILURE(confirm(false));
    EXPECT_FALSE(awaitTask(std::move(declined)));
    EXPECT_EQ(toasts.messages.last(), tr(u"操作已取消"));
    EXPECT_EQ(count(QStringLiteral("assets")), 1);
    // The old dialog must be gone before the next action asks, or the next lookup could find the
    // wrong one.
    window->waitUntilClear();

    // No bills and no pictures: the plain dialog, no picture request.
    QCoro::Task<bool> deleting = ItemManagerController::deleteItems({plain});
    EXPECT_NE(window->settledView<AlertDialogView>(), nullptr);
    ASSERT_NO_FATAL_FAILURE(confirm(true));
    EXPECT_TRUE(awaitTask(std::move(deleting)));
    EXPECT_EQ(toasts.messages.last(), tr(u"删除成功"));
    EXPECT_EQ(count(QStringLiteral("assets")), 0);
    // Only the item was named, yet its log row is deleted with it.
    EXPECT_EQ(count(QStringLiteral("asset_log")), 0);
    EXPECT_TRUE(deletedPictures().isEmpty());
    window->waitUntilClear();

    // A linked bill (here only on a log) asks with the box; the pictures of
    // the items and of their logs go in one request after the rows.
    const qint64 linked = add(QStringLiteral("耳机"), QStringLiteral("https://img.example.com/9/item/a.jpg"));
    // The trailing comma leaves an empty last entry in the picture list, and the request must
    // still carry the real picture.
    const qint64 other = add(QStringLiteral("书"), QStringLiteral("https://img.example.com/9/item/b.jpg,"));
    // Neither item has an rid of its own, so the box can only come from this log's 777.
    addLog(linked, QStringLiteral("https://img.example.com/9/item/log.jpg"), 777);
    QCoro::Task<bool> withBox = ItemManagerController::deleteItems({linked, other});
    auto *check = window->settledView<AlertCheckView>();
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->isTicked());
    ASSERT_NO_FATAL_FAILURE(confirm(true, true));
    EXPECT_TRUE(awaitTask(std::move(withBox)));
    EXPECT_EQ(count(QStringLiteral("assets")), 0);
    const QStringList requests = deletedPictures();
    // Two items and one log bring three pictures, and all of them share a single request. The
    // names are searched for in the body, so their order does not matter.
    ASSERT_EQ(requests.size(), 1);
    for (const char *name : {"a.jpg", "b.jpg", "log.jpg"})
        EXPECT_TRUE(requests.first().contains(QLatin1String(name))) << name;
}

TEST_F(ItemBatchTest, AFailingBatchKeepsRowsAndPictures)
{
    const qint64 aid = add(QStringLiteral("耳机"), QStringLiteral("https://img.example.com/9/item/a.jpg"));
    addLog(aid, QStringLiteral("https://img.example.com/9/item/log.jpg"));
    // The refusal sits on assets alone, so deleting from asset_log would still be allowed by
    // itself. Nothing here has an rid, so the plain dialog asks.
    failOn(QStringLiteral("DELETE"));
    QCoro::Task<bool> deleting = ItemManagerController::deleteItems({aid});
    ASSERT_NO_FATAL_FAILURE(confirm(true));
    EXPECT_FALSE(awaitTask(std::move(deleting)));
    EXPECT_EQ(toasts.messages.last(), tr(u"删除失败"));
    EXPECT_EQ(count(QStringLiteral("assets")), 1);
    EXPECT_EQ(count(QStringLiteral("asset_log")), 1) << "the logs went in the same batch";
    EXPECT_TRUE(deletedPictures().isEmpty()) << "pictures of items still there stay";
}

TEST_F(ItemBatchTest, MoveAsksThenWritesOneBatchAndFailuresWriteNothing)
{
    const qint64 a = add(QStringLiteral("A"));
    const qint64 b = add(QStringLiteral("B"));
    // The two items start in different places, so the number of distinct places tells the outcome:
    // 2 while they are untouched, 1 once both are in the same place.
    sql().execute(QStringLiteral("UPDATE assets SET location = ?1 WHERE aid = ?2"), {QStringLiteral("家/卧室"), a});
    sql().execute(QStringLiteral("UPDATE assets SET location = ?1 WHERE aid = ?2"), {QStringLiteral("书房"), b});
    // COUNT(DISTINCT ...) skips NULL, so an item that lost its location would lower the count and
    // not pass as a place of its own.
    const auto distinctPlaces = [] {
        return sql().rawQuery(QStringLiteral("SELECT COUNT(DISTINCT location) AS n FROM assets")).first()
            .optInteger(QStringLiteral("n"))
            .value_or(-1);
    };
    EXPECT_FALSE(awaitTask(ItemManagerController::moveItems(window->get(), {})));
    EXPECT_EQ(toasts.messages.last(), tr(u"请选择要移动位置的物品"));

    // Nothing picked: the sheet answers nothing, the move is cancelled.
    QCoro::Task<bool> dismissed = ItemManagerController::moveItems(window->get(), {a, b});
    auto *sheet = window->settledView<AssetLocationSheet>();
    ASSERT_NE(sheet, nullptr);
    // Confirming without a pick ends the move before the second question, so there is no dialog to
    // answer here.
    clickCentre(sheet->confirmButton());
    EXPECT_FALSE(awaitTask(std::move(dismissed)));
    EXPECT_EQ(toasts.messages.last(), tr(u"操作已取消"));
    EXPECT_EQ(distinctPlaces(), 2);
    window->waitUntilClear();

    // A picked place: both rows move there together.
    QCoro::Task<bool> moving = ItemManagerController::moveItems(window->get(), {a, b});
    sheet = window->settledView<AssetLocationSheet>();
    ASSERT_NE(sheet, nullptr);
    // first() on an empty list is not allowed, so the offered rows are checked before the click.
    ASSERT_FALSE(sheet->panel()->rowButtons().isEmpty());
    clickCentre(sheet->panel()->rowButtons().first());
    // Events queued by the pick are handled before the sheet is confirmed.
    QCoreApplication::processEvents();
    clickCentre(sheet->confirmButton());
    // A move asks twice: the sheet picks the place, then a dialog confirms it. The write starts
    // only after both.
    ASSERT_NO_FATAL_FAILURE(confirm(true));
    EXPECT_TRUE(awaitTask(std::move(moving)));
    EXPECT_EQ(toasts.messages.last(), tr(u"移动成功"));
    EXPECT_EQ(distinctPlaces(), 1);
    window->waitUntilClear();

    // A failing write: "操作失败", nothing written.
    sql().execute(QStringLiteral("UPDATE assets SET location = ?1 WHERE aid = ?2"), {QStringLiteral("书房"), b});
    // The refusal comes after the line that puts b back in its own place, since the trigger would
    // refuse that update too. With two places again, a count of 2 at the end shows that nothing
    // moved.
    failOn(QStringLiteral("UPDATE"));
    QCoro::Task<bool> failing = ItemManagerController::moveItems(window->get(), {a, b});
    sheet = window->settledView<AssetLocationSheet>();
    ASSERT_NE(sheet, nullptr);
    clickCentre(sheet->panel()->rowButtons().first());
    QCoreApplication::processEvents();
    clickCentre(sheet->confirmButton());
    ASSERT_NO_FATAL_FAILURE(confirm(true));
    EXPECT_FALSE(awaitTask(std::move(failing)));
    EXPECT_EQ(toasts.messages.last(), tr(u"操作失败"));
    EXPECT_EQ(distinctPlaces(), 2);
}

TEST_F(ItemBatchTest, ArchiveAndRestoreAndTheirFailures)
{
    const qint64 a = add(QStringLiteral("A"));
    const qint64 b = add(QStringLiteral("B"));
    // The flag gives the direction: true archives, false restores. The message for an empty
    // selection follows it, here asking for items to take out of the archive.
    EXPECT_FALSE(awaitTask(ItemManagerController::archiveItems({}, false)));
    EXPECT_EQ(toasts.messages.last(), tr(u"请选择要取消归档的物品"));

    QCoro::Task<bool> archiving = ItemManagerController::archiveItems({a, b}, true);
    ASSERT_NO_FATAL_FAILURE(confirm(true));
    EXPECT_TRUE(awaitTask(std::move(archiving)));
    EXPECT_EQ(toasts.messages.last(), tr(u"归档成功"));
    EXPECT_EQ(count(QStringLiteral("assets"), QStringLiteral("del = 1")), 2);
    window->waitUntilClear();

    // Only a is restored. The other item stays archived so that the failing restore below has a
    // row to work on.
    QCoro::Task<bool> restoring = ItemManagerController::archiveItems({a}, false);
    ASSERT_NO_FATAL_FAILURE(confirm(true));
    EXPECT_TRUE(awaitTask(std::move(restoring)));
    // A restored row has NULL in del, not 0, so the count looks for exactly that.
    EXPECT_EQ(count(QStringLiteral("assets"), QStringLiteral("del IS NULL")), 1);
    window->waitUntilClear();

    failOn(QStringLiteral("UPDATE"));
    QCoro::Task<bool> failing = ItemManagerController::archiveItems({b}, false);
    ASSERT_NO_FATAL_FAILURE(confirm(true));
    EXPECT_FALSE(awaitTask(std::move(failing)));
    EXPECT_EQ(toasts.messages.last(), tr(u"操作失败"));
    // The refused restore leaves b with its archive mark, the only such row left.
    EXPECT_EQ(count(QStringLiteral("assets"), QStringLiteral("del = 1")), 1);
}

TEST_F(ItemBatchTest, TheOverlaySelectsAllAndKeepsItsBarUntilAnActionSucceeds)
{
    ItemSelectionOverlay &overlay = ItemSelectionOverlay::instance();
    // The overlay is shared by the whole process, so the test first clears whatever context it may
    // hold.
    overlay.setContext(nullptr);
    EXPECT_FALSE(overlay.show(false)) << "Context not bound";
    EXPECT_FALSE(overlay.isShowing.get());

    // With an empty list to start from, "全选" never reads as all selected.
    overlay.setContext(window->get());
    ASSERT_TRUE(overlay.show(false));
    // Zero chosen out of zero must not count as all, neither at the start nor after a toggle.
    EXPECT_FALSE(overlay.isAllSelected());
    overlay.toggleAll();
    EXPECT_FALSE(overlay.isAllSelected());
    overlay.hide();

    const qint64 a = add(QStringLiteral("A"));
    const qint64 b = add(QStringLiteral("B"));
    // The selection and the full list are set before the bars are shown. One of two items is
    // chosen, so the text offers to select all; toggling then adds b, and toggling again clears
    // both.
    overlay.selectedIds.set({a});
    overlay.allIds = {a, b};
    ASSERT_TRUE(overlay.show(true));
    auto *allText = overlay.topBar()->findChild<QLabel *>(QStringLiteral("ItemSelectionAllText"));
    ASSERT_NE(allText, nullptr);
    EXPECT_EQ(allText->text(), tr(u"全选"));
    overlay.toggleAll();
    EXPECT_EQ(overlay.selectedIds.get(), (QList<qint64> {a, b}));
    EXPECT_EQ(allText->text(), tr(u"取消全选"));
    overlay.toggleAll();
    EXPECT_TRUE(overlay.selectedIds.get().isEmpty());
    // From here on b alone is selected, and the later checks look for exactly this list.
    overlay.toggle(b);
    auto *first = overlay.bottomBar()->findChild<QPushButton *>(QStringLiteral("ItemSelectionArchive"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), tr(u"取消归档")) << "shown for archived items";

    // Cancelled: the bar comes back, the selection stays.
    QCoro::Task<bool> cancelled = overlay.runArchive();
    // The bottom bar leaves as soon as the action starts and stays away while the question is
    // open. The task is suspended at this point.
    EXPECT_TRUE(overlay.isBottomBarOut());
    ASSERT_NO_FATAL_FAILURE(confirm(false));
    EXPECT_FALSE(awaitTask(std::move(cancelled)));
    EXPECT_FALSE(overlay.isBottomBarOut());
    EXPECT_EQ(overlay.selectedIds.get(), (QList<qint64> {b}));
    window->waitUntilClear();

    // Escape during an action's question leaves the selection alone.
    QCoro::Task<bool> asked = overlay.runArchive();
    ASSERT_NE(window->settledView<AlertDialogView>(), nullptr);
    // The key goes to whatever holds the focus, as a real key press would, with the window as
    // fallback because a null target would crash.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window->get(), Qt::Key_Escape);
    EXPECT_TRUE(overlay.isShowing.get());
    // The question is still open after Escape and is answered here with its cancel button.
    ASSERT_NO_FATAL_FAILURE(confirm(false));
    EXPECT_FALSE(awaitTask(std::move(asked)));
    window->waitUntilClear();

    QCoro::Task<bool> done = overlay.runArchive();
    ASSERT_NO_FATAL_FAILURE(confirm(true));
    EXPECT_TRUE(awaitTask(std::move(done)));
    // Success is what ends the selection: the bars close and the chosen ids are emptied. A
    // cancelled action does neither.
    EXPECT_FALSE(overlay.isShowing.get());
    EXPECT_TRUE(overlay.selectedIds.get().isEmpty());

    // Escape over the page closes the bars.
    overlay.selectedIds.set({a});
    ASSERT_TRUE(overlay.show(false));
    QTest::keyClick(window->get(), Qt::Key_Escape);
    EXPECT_FALSE(overlay.isShowing.get());
}

TEST_F(ItemBatchTest, TheArchivedPageRestoresBySwipeAndAFailedRestoreComesBack)
{
    add(QStringLiteral("旧书"), std::nullopt, std::nullopt, 1, 8);
    add(QStringLiteral("旧药"), std::nullopt, std::nullopt, 1, 6);
    ItemArchivedPageInputs inputs;
    // The page is opened on the book group by its translated name, so its cards show one item
    // although two are archived.
    inputs.assetTypeName = tr(u"书籍");
    inputs.viewType = 1;
    auto page = std::make_unique<ItemArchivedPage>(inputs, false, window->get());
    page->resize(800, 700);
    page->show();
    ItemArchivedController &controller = page->controller();
    // Two kinds give three groups, because a group for all items is added when there is more than
    // one kind. Groups and cards arrive through the event loop, so each is waited for.
    ASSERT_TRUE(processEventsUntil([&] { return controller.groups.get().size() == 3; }));
    ASSERT_TRUE(processEventsUntil([&] { return page->viewer() && page->viewer()->cards(); }));
    ItemCardsView *cards = page->viewer()->cards();
    ASSERT_EQ(cards->items().size(), 1);

    // The menu key uncovers the restore action; a failing write brings the row back.
    failOn(QStringLiteral("UPDATE"));
    cards->setFocus();
    cards->setFocusedIndex(0);
    QTest::keyClick(cards, Qt::Key_Menu);
    EXPECT_EQ(cards->swipedIndex(), 0);
    // The first key only uncovers the action; this one runs it. Without an uncovered row, Return
    // would not mean restore.
    QTest::keyClick(cards, Qt::Key_Return);
    EXPECT_EQ(toasts.messages.last(), tr(u"操作失败"));
    ASSERT_TRUE(processEventsUntil([&] { return page->viewer()->cards() && page->viewer()->cards()->items().size() == 1; }));
    // The refusal is dropped so that the same steps can now succeed. The name must match the one
    // used in failOn().
    sql().execute(QStringLiteral("DROP TRIGGER item_batch_refusal"));

    // The cards are fetched again from the viewer, since the earlier pointer may belong to a view
    // that has been replaced, and focus and index are set anew.
    cards = page->viewer()->cards();
    cards->setFocus();
    cards->setFocusedIndex(0);
    QTest::keyClick(cards, Qt::Key_Menu);
    QTest::keyClick(cards, Qt::Key_Return);
    // The group is gone: all archived items show, no tab is marked.
    ASSERT_TRUE(processEventsUntil([&] { return controller.groups.get().size() == 1; }));
    EXPECT_EQ(count(QStringLiteral("assets"), QStringLiteral("del IS NULL")), 1);
    // The page had been opened on the book group, which no longer exists. The current group then
    // falls back to one of type 0.
    EXPECT_EQ(controller.currentGroupData().type, 0);
    ASSERT_TRUE(processEventsUntil([&] { return page->tabs().size() == 1; }));
    EXPECT_FALSE(page->tabs().first()->property("current").toBool());
    // Destroying the page must also take its controller out of the registry, or the next page
    // would start from old state.
    page.reset();
    EXPECT_EQ(PageControllerRegistry::instance().find<ItemArchivedController>(), nullptr);
}

TEST_F(ItemBatchTest, ThePageKeepsItsViewTipAndAnswersTheKeyboard)
{
    // Items of two kinds give three tabs, the first for all of them. Moving to the next tab
    // therefore has somewhere to go.
    add(QStringLiteral("面包"));
    add(QStringLiteral("小说"), std::nullopt, std::nullopt, std::nullopt, 8);
    {
        // The page lives in its own block because its destruction is part of the test: the checks
        // after the block look at what it leaves behind.
        auto page = std::make_unique<ItemManagerPage>(window->get());
        page->resize(800, 700);
        page->show();
        ASSERT_TRUE(processEventsUntil([&] { return page->controller().groups.get().size() == 3; }));
        ASSERT_TRUE(processEventsUntil([&] { return page->tabs().size() == 3; }));
        page->controller().viewType.set(2);
        auto *tip = page->findChild<TipView *>();
        ASSERT_NE(tip, nullptr);
        ASSERT_NE(tip->closeControl(), nullptr);
        clickCentre(tip->closeControl());
        EXPECT_FALSE(tip->isShown());

        // Right moves to the next tab; the page follows it.
        page->tabs().first()->setFocus();
        QTest::keyClick(page->tabs().first(), Qt::Key_Right);
        ASSERT_TRUE(processEventsUntil([&] { return page->pages()->currentIndex() == 1; }));
        // The page index and the current group are separate values, and both have to follow the
        // key.
        EXPECT_EQ(page->controller().currentGroup.get(), page->controller().groups.get().at(1).key());

        // Space on a card starts the selection, Enter then toggles it.
        ItemsViewer *viewer = page->viewerAt(1);
        ASSERT_NE(viewer, nullptr);
        ASSERT_NE(viewer->cards(), nullptr);
        viewer->cards()->setFocus();
        // The card under the keyboard becomes the first selected id, so the overlay opens with one
        // item chosen.
        QTest::keyClick(viewer->cards(), Qt::Key_Space);
        EXPECT_TRUE(ItemSelectionOverlay::instance().isShowing.get());
        EXPECT_EQ(ItemSelectionOverlay::instance().selectedIds.get().size(), 1);
        EXPECT_FALSE(page->addButton()->isVisible()) << "no add button while selecting";
    }
    EXPECT_FALSE(ItemSelectionOverlay::instance().isShowing.get()) << "the page's end hides the overlay";
    EXPECT_EQ(PageControllerRegistry::instance().find<ItemManagerController>(), nullptr);

    // The first page and its controller are gone, so the view type and the closed tip can only
    // come from what was stored. No waiting is needed before reading them.
    auto again = std::make_unique<ItemManagerPage>(window->get());
    again->show();
    EXPECT_EQ(again->controller().viewType.get(), 2) << "网格 is kept";
    auto *tip = again->findChild<TipView *>();
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->isShown()) << "a closed tip stays closed";
}

TEST_F(ItemBatchTest, CardsPaintServedPhotosAndTheDefaultPictureForMissingOnes)
{
    // A generated 640 × 480 JPEG in pure red, and an address the server does not know.
    QImage red(640, 480, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    // The picture is encoded into memory and served from there, so the test needs no image file on
    // disk.
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "JPEG", 90));
    server.reply(QStringLiteral("GET"), QStringLiteral("/photos/red.jpg"), FakeResponse {200, jpeg, "image/jpeg"});
    // The loader is shared between tests, so it is emptied to make sure that both addresses are
    // really requested.
    ImageLoader::instance().clear();
    AssetBean shown;
    shown.aid = 1;
    shown.type = 7;
    shown.name = QStringLiteral("served");
    shown.photos = server.baseUrl() + QStringLiteral("/photos/red.jpg");
    // The copy keeps everything but the id, name and address, so the two cards differ only in
    // whether their photo can be fetched.
    AssetBean missing = shown;
    missing.aid = 2;
    missing.name = QStringLiteral("missing");
    missing.photos = server.baseUrl() + QStringLiteral("/photos/gone.jpg");

    ItemCardsView cards;
    cards.resize(300, 400);
    cards.setItems({shown, missing}, 1, false, false);
    (void)cards.grab();
    // The grab before this is thrown away; it paints the cards once so that they ask for their
    // photos. The served one must be loaded, while the unknown one only has to have stopped
    // loading, in whatever state that leaves it.
    ASSERT_TRUE(processEventsUntil([&] {
        return ImageLoader::instance().state(AppNetworkImageProvider::source(*shown.photos, 3)) == ImageLoadState::loaded
               && ImageLoader::instance().state(AppNetworkImageProvider::source(*missing.photos, 3))
                      != ImageLoadState::loading;
    }));
    // The second grab is the one that is measured, since both loads are settled by now.
    const QImage painted = cards.grab().toImage();
    // The picture sits 12 in from the card's corner, 60 points square.
    const auto centreOf = [&](int index) {
        // The sample is taken at the middle of the picture: 12 for the margin plus 30 for half its
        // side. On a card at (0, 0) that is the pixel (42, 42).
        const QRectF card = cards.cardRect(index);
        return painted.pixelColor(QPoint(int(card.left() + 12 + 30), int(card.top() + 12 + 30)));
    };
    const QColor served = centreOf(0);
    // JPEG does not keep colours exactly, so pure red is checked with limits and not with
    // equality.
    EXPECT_GT(served.red(), 200);
    EXPECT_LT(served.green(), 60);
    // The gap between red and green is compared because a pale picture has much red too: white
    // gives 255 - 255 = 0, while the served red gives nearly 255.
    EXPECT_LT(centreOf(1).red() - centreOf(1).green(), 100) << "the 404 shows the default picture, not red";
}

TEST_F(ItemBatchTest, AClickOnAnArchivedItemOpensItAndOnlyADragUncoversItsRestore)
{
    // These items exist only in memory. The cards view works from the list it is given, so nothing
    // needs to be stored.
    QList<AssetBean> items;
    for (int i = 1; i <= 3; ++i) {
        AssetBean item;
        item.aid = i;
        item.type = 4;
        item.name = QStringLiteral("item %1").arg(i);
        item.quantity = 1;
        items.append(item);
    }
    ItemCardsView cards;
    cards.resize(400, 600);
    cards.show();
    // The third argument is true here and false for the ordinary lists, and it goes with the
    // restore action these cards can uncover.
    cards.setItems(items, 1, true, false);
    ASSERT_FALSE(cards.isGrid());
    QStringList opened;
    QStringList restored;
    ItemCardsView::Callbacks callbacks;
    callbacks.onTap = [&opened](const AssetBean &item) { opened.append(item.name); };
    callbacks.onUnarchive = [&restored](const AssetBean &item) { restored.append(item.name); };
    cards.setCallbacks(callbacks);
    // Over the end of the card, where the restore action would be uncovered.
    for (int round = 0; round < 2; ++round) {
        // Every row is clicked in both rounds, so the second round also covers a click that
        // follows clicks on the other rows.
        for (int row = 0; row < 3; ++row) {
            const QRectF card = cards.cardRect(row);
            QTest::mouseClick(cards.viewport(), Qt::LeftButton, {}, QPoint(int(card.right()) - 20, int(card.center().y())));
            EXPECT_EQ(cards.swipedIndex(), -1) << row;
            // value() gives an empty name when the list is empty, so a click that opens nothing
            // fails the check, where last() would be invalid.
            EXPECT_EQ(opened.value(opened.size() - 1), items.at(row).name) << row;
        }
    }
    // Two rounds of three rows give six openings, one for each click.
    EXPECT_EQ(opened.size(), 6);
    for (int row = 0; row < 3; ++row) {
        const QRectF card = cards.cardRect(row);
        const QPoint from(int(card.right()) - 20, int(card.center().y()));
        // The pointer moves 40 to the left, far enough to count as a drag and not as a click.
        const QPoint to = from - QPoint(40, 0);
        QTest::mousePress(cards.viewport(), Qt::LeftButton, {}, from);
        // The move is built by hand to say that the left button is held: a move has no button of
        // its own, but lists the ones that are down.
        QMouseEvent drag(QEvent::MouseMove, QPointF(to), cards.mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         {});
        QApplication::sendEvent(cards.viewport(), &drag);
        QTest::mouseRelease(cards.viewport(), Qt::LeftButton, {}, to);
        EXPECT_EQ(cards.swipedIndex(), row);
        // A click on the uncovered card's body covers it again.
        QTest::mouseClick(cards.viewport(), Qt::LeftButton, {}, QPoint(int(card.left()) + 30, int(card.center().y())));
        EXPECT_EQ(cards.swipedIndex(), -1) << row;
    }
    // The total is unchanged from the clicks above, although three drags and three covering clicks
    // came after them.
    EXPECT_EQ(opened.size(), 6) << "neither a drag nor covering opens an item";
    // Uncovering an action does not run it, so no item may have been restored.
    EXPECT_TRUE(restored.isEmpty());
}

// Rows in two columns and tiles: the keys, a click, the pointer over one
// card, what assistive tools read, and a changed item patching its card.
TEST_F(ItemBatchTest, CardsWalkOpenAndNameTheirItemsAndAChangePatchesItsCard)
{
    // The quantity equals the item's number, so card 2 holds item 3 with quantity 3, which the
    // patch check at the end depends on.
    QList<AssetBean> items;
    for (int i = 1; i <= 13; ++i) {
        AssetBean item;
        item.aid = i;
        item.type = 4;
        item.name = QStringLiteral("item %1").arg(i);
        item.quantity = i;
        items.append(item);
    }
    for (const int viewType : {1, 2}) {
        SCOPED_TRACE(viewType);
        QWidget window;
        window.resize(720, 1400);
        auto *cards = new ItemCardsView(&window);
        // This button gives the focus somewhere to go when Tab leaves the cards. It lies below
        // them, so it covers none.
        auto *after = new QPushButton(QStringLiteral("after"), &window);
        after->move(0, 1350);
        QStringList opened;
        QStringList selected;
        ItemCardsView::Callbacks callbacks;
        callbacks.onTap = [&opened](const AssetBean &item) { opened.append(item.name); };
        callbacks.onLongTap = [&selected](const AssetBean &item) { selected.append(item.name); };
        cards->setCallbacks(callbacks);
        cards->setGeometry(0, 0, 700, 100);
        cards->setItems(items, viewType, false, false);
        window.show();
        window.activateWindow();
        // A widget has the focus only while its window is active, so the window is activated
        // before any key or focus check.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const int columns = cards->columns();
        // The steps below need at least two columns, so that Down differs from Right, and few
        // enough that one row down from card 1 still exists among the 13.
        ASSERT_GE(columns, 2);
        ASSERT_LT(columns, 7);
        // Each card's cell in the view's flow lies where the card is painted.
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ(cards->indexAt(cards->cardRect(i).center().toPoint()).row(), i);

        cards->setFocus(Qt::TabFocusReason);
        // The expected places follow from the column count. With three columns the walk is 12, 0,
        // 1, then 4 after Down, 3 after Left, 0 after Up and 1 after Tab.
        const struct
        {
            int key;
            int index;
        } steps[] = {{Qt::Key_End, 12},        {Qt::Key_Home, 0}, {Qt::Key_Right, 1}, {Qt::Key_Down, 1 + columns},
                     {Qt::Key_Left, columns}, {Qt::Key_Up, 0},   {Qt::Key_Tab, 1}};
        for (const auto &step : steps) {
            QTest::keyClick(cards, Qt::Key(step.key));
            EXPECT_EQ(cards->focusedIndex(), step.index) << step.key;
        }
        // The walk ended on card 1, which is item 2. Return opens it and Space selects it, each
        // through its own callback and only once.
        QTest::keyClick(cards, Qt::Key_Return);
        QTest::keyClick(cards, Qt::Key_Space);
        EXPECT_EQ(opened, QStringList {QStringLiteral("item 2")});
        EXPECT_EQ(selected, QStringList {QStringLiteral("item 2")});
        // Tab walks on to the last card, then leaves.
        cards->setFocusedIndex(12);
        QTest::keyClick(cards, Qt::Key_Tab);
        // Tab on the last card is not swallowed, so the keyboard cannot get stuck in the list.
        EXPECT_TRUE(after->hasFocus());

        // The name opened by Return is dropped so that the next check sees the click alone.
        opened.clear();
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->cardRect(4).center().toPoint());
        EXPECT_EQ(opened, QStringList {QStringLiteral("item 5")});
        // The move carries no button, so it is a hover and not a drag. It is sent to the viewport,
        // in whose coordinates the card rectangles are given.
        const auto hover = [&](int index) {
            const QPointF at = cards->cardRect(index).center();
            QMouseEvent move(QEvent::MouseMove, at, cards->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                             {});
            QApplication::sendEvent(cards->viewport(), &move);
        };
        hover(3);
        EXPECT_EQ(cards->hoveredRow(), 3);
        hover(5);
        // Only one card is hovered at a time: moving on to 5 replaces 3.
        EXPECT_EQ(cards->hoveredRow(), 5);

        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(cards);
        ASSERT_NE(list, nullptr);
        // Assistive tools see one child per item, including those outside the visible part of the
        // view.
        ASSERT_EQ(list->childCount(), 13);
        EXPECT_EQ(list->child(2)->text(QAccessible::Name), QStringLiteral("item 3"));

        // The same items with one changed: its card alone, no new rows.
        QSignalSpy changed(&cards->cards(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&cards->cards(), &QAbstractItemModel::modelReset);
        (void)cards->dataAt(2);
        // The line above reads card 2 before the change. If the view kept that result, the stock
        // below would still be 3 and not 2.
        QList<AssetBean> used = items;
        used[2].quantity = 2;
        used[2].name = QStringLiteral("used");
        // The same ids in the same order let the view patch the one changed row. A full reset
        // would lose what the other cards hold.
        cards->setItems(used, viewType, false, false);
        EXPECT_EQ(reset.size(), 0);
        ASSERT_EQ(changed.size(), 1) << "the other cards stay";
        EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 2);
        EXPECT_EQ(cards->dataAt(2).stock, 2) << "the card shows the changed row";
        EXPECT_EQ(list->child(2)->text(QAccessible::Name), QStringLiteral("used"));
        // Another set of items is laid out afresh.
        cards->setItems(items.mid(1), viewType, false, false);
        // Without the first item the list has 12 other positions, so the rows no longer line up
        // and a reset is right.
        EXPECT_EQ(reset.size(), 1);
    }
}

TEST_F(ItemBatchTest, AQuickUseShowsOnItsCardWhereTheListWasScrolledTo)
{
    // Thirty items make the list taller than the view. The rows are completed with SQL before the
    // page is built, so the page reads them in their final form.
    for (int i = 0; i < 30; ++i) {
        const qint64 aid = add(QStringLiteral("物品%1").arg(i));
        // The numbers tie each value to its place whatever the order in the text: ?1 is the quick
        // use setting, ?2 the sort and ?3 the aid. One quick use takes a step of 1 from the 5 in
        // stock.
        sql().execute(QStringLiteral("UPDATE assets SET quantity = 5, totalCost = 10, sort = ?2, extra = ?1 WHERE aid = ?3"),
                      {QStringLiteral(R"({"quick_use_mode":1,"quick_use_step":1})"), qint64(i), aid});
    }
    auto page = std::make_unique<ItemManagerPage>(window->get());
    page->resize(500, 600);
    page->show();
    ASSERT_TRUE(processEventsUntil([&] { return page->controller().assets.get().size() == 30; }));
    // The controller has its rows before the viewer has built cards for them, so the two are
    // waited for separately.
    ASSERT_TRUE(processEventsUntil([&] {
        ItemsViewer *viewer = page->viewerAt(page->pages()->currentIndex());
        return viewer && viewer->cards() && viewer->cards()->items().size() == 30;
    }));
    ItemsViewer *viewer = page->viewerAt(page->pages()->currentIndex());
    QScrollBar *bar = viewer->scrollArea()->verticalScrollBar();
    // A scroll bar clamps its value to its maximum, so 600 can be set only once the layout has
    // made the range larger than that.
    ASSERT_TRUE(processEventsUntil([&] { return bar->maximum() > 600; }));
    bar->setValue(600);
    // The guarded pointer becomes null if the view is destroyed, so the comparison further down
    // cannot be fooled by a new view at the old address.
    QPointer<ItemCardsView> before = viewer->cards();
    // This copy shares its data with the view's list. Once the view takes a new list the two no
    // longer share, which signals the update even before any value is compared.
    const QList<AssetBean> shownBefore = before->items();
    QPointer<QWidget> filterBar = viewer->findChild<QWidget *>(QStringLiteral("ItemsViewerFilterBar"));
    ASSERT_TRUE(filterBar);
    const AssetBean used = before->items().at(10);
    EXPECT_EQ(before->dataAt(10).stock, 5);

    ItemDetailController::quickUseAddOne(used);
    ASSERT_TRUE(processEventsUntil([&] { return viewer->cards() && !viewer->cards()->items().isSharedWith(shownBefore); }));
    QCoreApplication::processEvents();
    ItemCardsView *after = viewer->cards();
    EXPECT_EQ(after, before.data()) << "the painted view takes the new rows in place";
    EXPECT_TRUE(filterBar) << "the filter bar stays as built";
    // The item is looked up by its aid because its place in the list may have changed with the
    // use.
    int index = -1;
    for (int i = 0; i < after->items().size(); ++i)
        if (after->items().at(i).aid == used.aid)
            index = i;
    ASSERT_GE(index, 0);
    // The stock went from 5 to 4 by the single step, without the test handing the new rows to the
    // view.
    EXPECT_EQ(after->dataAt(index).stock, 4) << "the card shows the use";
    // Any other card will do for comparison: the first one, or the second when the used item is
    // itself the first.
    EXPECT_EQ(after->dataAt(index == 0 ? 1 : 0).stock, 5) << "the other cards stay";
    EXPECT_EQ(viewer->countLine()->text(), translateArgs(QStringLiteral("共 %s 件"), {QStringLiteral("30")}));
    EXPECT_TRUE(processEventsUntil([&] { return bar->value() == 600; })) << "the list stays where it was: " << bar->value();
}

TEST_F(ItemBatchTest, AnEmptyPageNamesWhatIsMissingInPlainText)
{
    // The tables hold no items here, so the page ends up with its empty view and there are no
    // cards to wait for.
    auto page = std::make_unique<ItemManagerPage>(window->get());
    page->resize(800, 700);
    page->show();
    ASSERT_TRUE(processEventsUntil([&] { return page->findChild<EmptyView *>() != nullptr; }));
    const QString title = page->findChild<EmptyView *>()->options().title;
    // Only the start of the title is fixed, as the rest names what is missing. A backtick or a
    // leftover %s would mean that the text was shown before it was filled in.
    EXPECT_TRUE(title.startsWith(QStringLiteral("还没有"))) << title.toStdString();
    EXPECT_FALSE(title.contains(u'`')) << title.toStdString();
    EXPECT_FALSE(title.contains(QStringLiteral("%s"))) << title.toStdString();
}

// The archive page on the ledgers' frame: Left and Right walk the group
// tabs, Escape leaves its dialog, a theme switch leaves it as a page built
// in the new theme shows, and a row deleted elsewhere leaves the grid and,
// with its group's last item, the tabs.
TEST_F(ItemBatchTest, TheArchivedPageAnswersKeysThemeAndADeleteElsewhere)
{
    // One item is of type 8 and two are of type 6, so the groups lose their items at different
    // times in the deletes at the end.
    add(QStringLiteral("旧书"), std::nullopt, std::nullopt, 1, 8);
    const qint64 medicine = add(QStringLiteral("旧药"), std::nullopt, std::nullopt, 1, 6);
    add(QStringLiteral("旧票"), std::nullopt, std::nullopt, 1, 6);
    // The page is opened twice by the same steps, so that a switched page and a freshly built one
    // can be compared pixel by pixel.
    const auto open = [this] {
        auto *page = new ItemArchivedPage(ItemArchivedPageInputs {}, true);
        ZyDialogOptions dialog;
        dialog.showHeader = false;
        // The dialog's answer is of no interest here, so its task is not awaited; the page is
        // driven directly while the dialog stands.
        QCoro::Task<std::optional<QVariant>> shown = showZyDialog(window->get(), page, dialog);
        Q_UNUSED(shown);
        // EXPECT is used because ASSERT returns without a value, which a lambda that returns the
        // page cannot do.
        EXPECT_TRUE(processEventsUntil([&] { return window->settledTop() && page->tabs().size() == 3; }));
        EXPECT_TRUE(processEventsUntil([&] { return page->viewer() && page->viewer()->cards(); }));
        return page;
    };
    ItemArchivedPage *page = open();
    ItemArchivedController &controller = page->controller();
    ASSERT_EQ(page->viewer()->cards()->items().size(), 3);

    // The groups are copied before the keys are pressed, so that each later key is compared with a
    // fixed order.
    const QList<ItemGroup> groups = controller.groups.get();
    QTest::keyClick(page, Qt::Key_Right);
    // The second tab may hold one item or two, depending on the order of the groups. What matters
    // is that it no longer shows all three.
    ASSERT_TRUE(processEventsUntil([&] { return page->viewer()->cards()->items().size() != 3; }));
    EXPECT_EQ(controller.currentGroup.get(), groups.at(1).key());
    EXPECT_TRUE(page->tabs().at(1)->property("current").toBool());
    QTest::keyClick(page, Qt::Key_Right);
    QTest::keyClick(page, Qt::Key_Right);
    // Two presses from the second tab would lead past the end, but the walk stops at the third and
    // does not wrap.
    EXPECT_EQ(controller.currentGroup.get(), groups.at(2).key()) << "the last tab holds";
    QTest::keyClick(page, Qt::Key_Left);
    QTest::keyClick(page, Qt::Key_Left);
    ASSERT_TRUE(processEventsUntil([&] { return page->viewer()->cards()->items().size() == 3; }));

    // The switched page paints as one built in the dark theme.
    useDarkAppearance(true);
    drainEvents();
    // The picture has to be taken before Escape, since the dialog and its page go away with it.
    const QImage switched = page->grab().toImage();
    QTest::keyClick(page, Qt::Key_Escape);
    ASSERT_TRUE(processEventsUntil([&] { return window->routes().isEmpty(); })) << "Escape leaves the dialog";
    window->waitUntilClear();
    // The next page must build its own controller and not take over this one. The reference taken
    // above must not be used from here on.
    PageControllerRegistry::instance().remove<ItemArchivedController>();
    page = open();
    drainEvents();
    // Inside the dialog's rounded corners, which show what lies behind it.
    const QRect inside = switched.rect().adjusted(0, 8, 0, -8);
    // Both pages show the first tab with the same three items, so any difference comes from a
    // colour that the switch missed.
    EXPECT_EQ(switched.copy(inside), page->grab().toImage().copy(inside));
    // The appearance is shared, so it is switched back for the tests that follow.
    useDarkAppearance(false);

    // Deleted elsewhere while the page stands: the grid and tabs follow the table.
    const auto deleteElsewhere = [](const QString &where, const SqlValue &value) {
        // The row is removed by plain SQL, without the page's controller taking part. The page
        // learns of it from the announcement on the next line, which therefore has to come after
        // the delete.
        dbInstance().database().execute(QStringLiteral("DELETE FROM assets WHERE ") + where, {value});
        dbInstance().changeListener().announce(QStringLiteral("assets"));
    };
    deleteElsewhere(QStringLiteral("aid = ?1"), medicine);
    ASSERT_TRUE(processEventsUntil([&] { return page->viewer()->cards()->items().size() == 2; }));
    // The other item of the same type is still there, so its group and the tab for all remain.
    EXPECT_EQ(page->tabs().size(), 3);
    // This takes the last item of type 6. Its group goes, and the tab for all goes too, since a
    // single group needs none.
    deleteElsewhere(QStringLiteral("name = ?1"), QStringLiteral("旧票"));
    ASSERT_TRUE(processEventsUntil([&] { return page->tabs().size() == 1; })) << "one group left: no 全部 tab";
    EXPECT_EQ(page->viewer()->cards()->items().size(), 1);
}

} // namespace ItemBatchTests
