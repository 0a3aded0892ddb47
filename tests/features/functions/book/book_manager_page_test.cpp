// The book manager and the archived books: the tabs and their lists, the
// grid's columns, the cards following bill saves, reordering, deleting
// (personal books here, shared ones through the server's hooks), and the
// refusals with a single book.
#include "features/functions/book/book_manager_page.h"

#include "core/controllers/user_controller.h"
#include "core/http/http_controller.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/book_totals.h"
#include "features/functions/book/all_book_setting_page.h"
#include "features/functions/book/book_edit_page.h"
#include "features/functions/book/book_hide_page.h"
#include "features/functions/book/book_share_hooks.h"
#include "features/functions/reimburse/refund_page.h"
#include "support/dialog_test_window.h"
#include "support/signed_in_user.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "support/widget_actions.h"
#include "widgets/book_cover.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/pin_code_field.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/response_layouts/responsive_layout_scope.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_tap_surface.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include <functional>

namespace BookManagerPageTests {

class BookManagerPageTest : public FreshDatabaseTest
{
protected:
    // The base fixture comes first because the managers load from the database it prepares. The
    // fixed code 1234 is what typeCode() enters, so the two have to change together.
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(BillTypeManager::instance().init());
        awaitTask(BookManager::instance().init());
        setToastPresenter(&toasts);
        PinCodeConfirmDialog::setCodeSource([] { return 1234; });
    }
    // The window is cleared while the hooks and the toast recorder are still in place. The hooks
    // may hold lambdas that refer to locals of a finished test, and the presenter points at a
    // member of this fixture, so both are dropped before the next test can reach them.
    void TearDown() override
    {
        window.waitUntilClear();
        bookShareHooks() = BookShareHooks();
        PinCodeConfirmDialog::setCodeSource({});
        signInForTest(0);
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }

    // Goes through BookManager rather than SQL, so the cache and the listeners learn of the book
    // too. A value for sBid makes it a shared book and del = 1 an archived one. The owner is user
    // 7 throughout, which the dissolve-or-leave test relies on. Draining before returning keeps
    // the save's events from landing in the middle of a later step.
    static qint64 storeBook(const QString &name, std::optional<QString> sBid = std::nullopt,
                            std::optional<qint64> del = std::nullopt, std::optional<qint64> sort = std::nullopt)
    {
        BillBookBean book;
        book.name = name;
        book.sBid = std::move(sBid);
        book.del = del;
        book.sort = sort;
        book.ownerUser = 7;
        const qint64 bid = *BookManager::instance().updateBillBook(book).bid;
        drainEvents();
        return bid;
    }

    // The test window is the parent and so owns the page; callers hold a plain pointer and do not
    // delete it. The default width of 420 gives a single column.
    BookManagerPage *page(int width = 420)
    {
        auto *made = new BookManagerPage(window.get());
        made->resize(width, 760);
        made->show();
        QApplication::processEvents();
        return made;
    }

    // Needs a bid that is listed in the open tab, since the cell is used without a null check. The
    // result is null when the cell holds something other than a book card.
    static BookCardInList *cardOf(BookManagerPage *manager, qint64 bid)
    {
        return qobject_cast<BookCardInList *>(manager->cellOf(bid)->content());
    }

    // Reads the bid property of the cells in display order, so a comparison with a list of ids
    // checks both which books are shown and their order.
    static QList<qint64> bidsOf(const QList<SwipeActionCell *> &cells)
    {
        QList<qint64> bids;
        for (SwipeActionCell *cell : cells)
            bids.append(cell->property("bid").toLongLong());
        return bids;
    }

    // Keys go to whichever widget has the focus, so the code field has to own it before typing
    // starts; otherwise the digits would land elsewhere and the dialog would keep waiting. The
    // caller must already have started the action that opens the dialog.
    void typeCode()
    {
        auto *dialog = window.settledView<PinCodeConfirmDialog>();
        ASSERT_NE(dialog, nullptr);
        processEventsUntil([dialog] { return dialog->field()->hasFocus(); });
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1234"));
    }

    // Wider than the 1600 list of the grid test, which leaves room for the page's own margins.
    DialogTestWindow window {QSize(1700, 900)};
    RecordingToasts toasts;
};

// Gaps of 10 are taken off before the width is shared out: 900 gives (900 - 10) / 2 = 445 and 1600
// gives (1600 - 30) / 4 = 392.5. The pairs 899/900 and 1159/1160 pin the widths at which a column
// is added, and 2400 shows that the count stays at four while the cards go on growing.
TEST(BookManagerPageLayout, ColumnsAndCardWidthsFollowTheListWidth)
{
    const struct
    {
        double width;
        int columns;
        double cardWidth;
    } cases[] = {
        {420, 1, 420},  {899, 1, 899},    {900, 2, 445},    {1159, 2, 574.5},
        {1160, 3, 380}, {1600, 4, 392.5}, {2400, 4, 592.5},
    };
    for (const auto &shape : cases) {
        EXPECT_EQ(BookManagerPage::columnsFor(shape.width), shape.columns) << shape.width;
        EXPECT_DOUBLE_EQ(BookManagerPage::cardWidthFor(shape.width), shape.cardWidth) << shape.width;
    }
}

TEST_F(BookManagerPageTest, TheCardsStandInTheGridTheListWidthGives)
{
    // Four stored books and the system book, bid 1, make the five cells expected below.
    for (int index = 0; index < 4; ++index)
        storeBook(QStringLiteral("Book %1").arg(index));
    BookManagerPage *manager = page();
    // The page around the list (margins, a scroll bar when one shows).
    auto resizeListTo = [manager](int width) {
        // The page is widened or narrowed by what the list still lacks. A resize can make a scroll
        // bar come or go and so shift the list again, hence the repeated tries; the limit of four
        // keeps a layout that never settles from looping forever.
        for (int attempt = 0; attempt < 4 && manager->listArea()->width() != width; ++attempt) {
            manager->resize(manager->width() + width - manager->listArea()->width(), 760);
            drainEvents();
        }
        return manager->listArea()->width() == width;
    };
    // Positions are whole pixels while the card width is fractional. At 1600 a step is 392.5 + 10
    // = 402.5, so the cards start at 0, 402.5, 805 and 1207.5, seen as 0, 403, 805 and 1208. The
    // width is therefore compared with a tolerance of 1.
    const struct
    {
        int listWidth;
        QList<int> lefts;
        int cardWidth;
    } cases[] = {
        {899, {0, 0, 0, 0, 0}, 899},
        {900, {0, 455, 0, 455, 0}, 445},
        {1600, {0, 403, 805, 1208, 0}, 392},
    };
    for (const auto &shape : cases) {
        ASSERT_TRUE(resizeListTo(shape.listWidth)) << shape.listWidth;
        const QList<SwipeActionCell *> cells = manager->cells();
        ASSERT_EQ(cells.size(), 5);
        for (int index = 0; index < cells.size(); ++index) {
            EXPECT_EQ(cells.at(index)->x(), shape.lefts.at(index)) << shape.listWidth << " card " << index;
            EXPECT_NEAR(cells.at(index)->width(), shape.cardWidth, 1) << shape.listWidth << " card " << index;
        }
        EXPECT_EQ(cells.first()->y(), 8) << "8 above the first row";
        // A left edge of 0 starts a row, so counting the zeros gives the rows: five at 899, three
        // at 900, two at 1600. The last cell then sits at 8 plus one card height and a gap of 10
        // for every row above it.
        const int rows = shape.lefts.count(0);
        EXPECT_EQ(cells.last()->y(), 8 + (rows - 1) * (cells.first()->height() + 10)) << shape.listWidth;
    }
}

TEST_F(BookManagerPageTest, TheTabsListTheirBooksAndTheArchivedLinkShowsWhileOneIsArchived)
{
    // The sort values set the expected order within a tab: Old trip (0) comes before Trip (1),
    // although it was stored later. The archived personal book takes 2, so it returns behind
    // Second once it is unarchived.
    const qint64 second = storeBook(QStringLiteral("Second"), std::nullopt, std::nullopt, 1);
    const qint64 archived = storeBook(QStringLiteral("Archived"), std::nullopt, 1, 2);
    const qint64 trip = storeBook(QStringLiteral("Trip"), QStringLiteral("sb-trip"), std::nullopt, 1);
    const qint64 oldTrip = storeBook(QStringLiteral("Old trip"), QStringLiteral("sb-old"), 1, 0);
    BookManagerPage *manager = page();
    EXPECT_FALSE(manager->sharedTab());
    EXPECT_EQ(bidsOf(manager->cells()), (QList<qint64> {1, second}));
    ASSERT_NE(manager->archivedLink(), nullptr);
    EXPECT_FALSE(manager->joinButton()->isVisibleTo(manager));

    manager->setSharedTab(true);
    EXPECT_EQ(bidsOf(manager->cells()), (QList<qint64> {oldTrip, trip})) << "archived shared books stay listed";
    EXPECT_EQ(manager->archivedLink(), nullptr);
    EXPECT_TRUE(processEventsUntil([manager] { return manager->joinButton()->isVisibleTo(manager); }));

    // Unarchiving the last archived books empties the archive and drops the link.
    auto *archive = new BookHidePage({}, window.get());
    archive->show();
    // The archive mixes both kinds: one personal and one shared book, while the manager keeps them
    // on separate tabs.
    EXPECT_EQ(archive->books().size(), 2);
    archive->onUnarchive(BookManager::instance().bookOf(archived));
    archive->onUnarchive(BookManager::instance().bookOf(oldTrip));
    ASSERT_TRUE(processEventsUntil([&] { return archive->emptyView() != nullptr; }));
    EXPECT_TRUE(archive->cells().isEmpty());
    // The manager has stayed open during the unarchiving, so this also checks that it followed
    // changes made from another page.
    manager->setSharedTab(false);
    EXPECT_EQ(manager->archivedLink(), nullptr);
    EXPECT_EQ(bidsOf(manager->cells()), (QList<qint64> {1, second, archived}));
}

// The toasts are compared as one ordered list: delete, reorder, then the two menu entries in menu
// order. Adding or moving a menu entry changes this expectation.
TEST_F(BookManagerPageTest, WithOnlyTheSystemBookEveryActionSaysWhyNot)
{
    storeBook(QStringLiteral("Archived"), std::nullopt, 1);
    BookManagerPage *manager = page();
    ASSERT_EQ(manager->cells().size(), 1);
    awaitTask(manager->onDelete(BookManager::instance().bookOf(1)));
    awaitTask(manager->onReorder());
    // The menu's entries; an archived personal book does not count.
    for (QWidget *entry : manager->menuEntries()) {
        auto *item = qobject_cast<PullDownMenuCustomItem *>(entry);
        ASSERT_NE(item, nullptr);
        item->options().onTap();
        delete entry;
    }
    EXPECT_EQ(toasts.messages,
              (QStringList {QStringLiteral("系统账本不可删除"), QStringLiteral("只有一个账本，无需排序"),
                            QStringLiteral("目前只有一个账本，无需迁移账单"),
                            QStringLiteral("总账本只在多个账本时才生效，当前无需设置")}));
    EXPECT_TRUE(BookManager::instance().bookOfOrNull(1).has_value());

    // A shared book, even an archived one, makes a second book.
    toasts.messages.clear();
    storeBook(QStringLiteral("Old trip"), QStringLiteral("sb-old"), 1);
    // The coroutine runs up to its first suspension when called and stays pending while the
    // settings page is open. Awaiting it here would block, since the page has to be found and sent
    // back first.
    QCoro::Task<> settings = manager->onAllBookSetting();
    AllBookSettingPage *settingsPage = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        settingsPage = window.get()->findChild<AllBookSettingPage *>();
        return settingsPage != nullptr;
    }));
    EXPECT_TRUE(toasts.messages.isEmpty());
    // Going back lets the pending settings task finish. Awaiting both leaves no coroutine running
    // into the teardown.
    awaitTask(settingsPage->onBack());
    awaitTask(std::move(settings));
}

// Shared books start at 0, 1 and 5, so the gap shows whether a move renumbers the tab or merely
// swaps two values. The personal books A and B use overlapping numbers, which makes a renumbering
// that leaks across the tabs visible.
TEST_F(BookManagerPageTest, CtrlArrowsReorderTheShownTabOnly)
{
    const qint64 a = storeBook(QStringLiteral("A"), std::nullopt, std::nullopt, 1);
    const qint64 b = storeBook(QStringLiteral("B"), std::nullopt, std::nullopt, 2);
    const qint64 s1 = storeBook(QStringLiteral("S1"), QStringLiteral("sb-1"), std::nullopt, 0);
    const qint64 s2 = storeBook(QStringLiteral("S2"), QStringLiteral("sb-2"), std::nullopt, 1);
    const qint64 s3 = storeBook(QStringLiteral("S3"), QStringLiteral("sb-3"), std::nullopt, 5);
    BookManagerPage *manager = page();
    manager->setSharedTab(true);
    ASSERT_EQ(bidsOf(manager->cells()), (QList<qint64> {s1, s2, s3}));
    manager->cellOf(s3)->setFocus();
    // The cell is looked up by bid for every key press instead of being kept in a variable, so the
    // test does not depend on a cell widget outliving a reorder.
    QTest::keyClick(manager->cellOf(s3), Qt::Key_Up, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return bidsOf(manager->cells()) == QList<qint64> {s1, s3, s2}; }));
    // Asks the window for its focus widget rather than the application, so the check does not
    // depend on the test window being the active one.
    EXPECT_EQ(manager->window()->focusWidget(), manager->cellOf(s3)) << "the keyboard stays on the moved book";
    QTest::keyClick(manager->cellOf(s3), Qt::Key_Up, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return bidsOf(manager->cells()) == QList<qint64> {s3, s1, s2}; }));
    // At the top it stays.
    QTest::keyClick(manager->cellOf(s3), Qt::Key_Left, Qt::ControlModifier);
    // No change is expected, so there is no condition to wait for; draining gives a wrong move the
    // chance to show up before the order is compared.
    drainEvents();
    EXPECT_EQ(bidsOf(manager->cells()), (QList<qint64> {s3, s1, s2}));

    BookManager &books = BookManager::instance();
    // Two moves have turned 0, 1, 5 into a dense 0, 1, 2 in display order, S3 going from 5 to 0.
    // bookOf() reads the manager's copy and getBookFromDB() the stored row, so both sides of the
    // save are covered.
    EXPECT_EQ(books.bookOf(s3).sort, 0);
    EXPECT_EQ(books.bookOf(s1).sort, 1);
    EXPECT_EQ(books.bookOf(s2).sort, 2);
    EXPECT_EQ(books.getBookFromDB(s2)->sort, 2) << "stored";
    EXPECT_FALSE(books.bookOf(1).sort.value_or(0)) << "the personal tab keeps its numbers";
    EXPECT_EQ(books.bookOf(a).sort, 1);
    EXPECT_EQ(books.bookOf(b).sort, 2);
}

TEST_F(BookManagerPageTest, CardsCountTheBillsSavedInTheirBook)
{
    const qint64 trip = storeBook(QStringLiteral("Trip"));
    BookManagerPage *manager = page();
    // The same card pointer is read again after the save, so the card must refresh in place rather
    // than be replaced by a new one.
    auto *card = qobject_cast<BookCardInList *>(manager->cellOf(trip)->content());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->count(), 0);
    BillBean bill;
    bill.bid = trip;
    // An income of 2 marks an expense, which the card adds to its payout; the bill further down
    // uses 1 and lands in the income figure.
    bill.income = 2;
    bill.tid = 1;
    bill.amount = 12.5;
    bill.billTime = QDateTime(QDate(2026, 5, 4), QTime(9, 0));
    BillController::instance().createOrUpdateBill(bill);
    ASSERT_TRUE(processEventsUntil([&] { return card->count() == 1; }));
    EXPECT_DOUBLE_EQ(card->payout(), 12.5);
    auto *system = qobject_cast<BookCardInList *>(manager->cellOf(1)->content());
    EXPECT_EQ(system->count(), 0) << "the other book's card counts only its own bills";

    // One grouped query feeds the whole list: every card reads what a card
    // reading its book alone reads.
    BillBean earned;
    earned.bid = 1;
    earned.income = 1;
    earned.tid = 1;
    earned.amount = 40;
    earned.billTime = QDateTime(QDate(2026, 5, 5), QTime(9, 0));
    BillController::instance().createOrUpdateBill(earned);
    ASSERT_TRUE(processEventsUntil([&] { return system->count() == 1; }));
    EXPECT_DOUBLE_EQ(system->income(), 40);
    // A save its bill event names is followed without reading every bill.
    ASSERT_NE(system->feed(), nullptr);
    // The feed must have applied the change from the bill event. A full read would show the same
    // figures, so this flag is what tells the two ways apart.
    EXPECT_FALSE(system->feed()->keeper().lastReadAll());
    for (SwipeActionCell *cell : manager->cells()) {
        const auto *shown = qobject_cast<BookCardInList *>(cell->content());
        ASSERT_NE(shown, nullptr);
        // Built without the list and its feed, from the book alone, as an independent second
        // reading. The drain lets it load before it is compared.
        const BookCardInList alone(shown->book());
        drainEvents();
        EXPECT_EQ(alone.count(), shown->count()) << shown->book().name.toStdString();
        EXPECT_DOUBLE_EQ(alone.income(), shown->income());
        EXPECT_DOUBLE_EQ(alone.payout(), shown->payout());
    }
}

// The open list follows each kind of save by reading only what it touched;
// afterwards every card shows what the statement over every bill gives and
// what a card reading its book alone shows.
TEST_F(BookManagerPageTest, AfterEachKindOfSaveTheOpenCardsShowWhatAFreshReadingShows)
{
    const qint64 trip = storeBook(QStringLiteral("Trip"));
    const qint64 home = storeBook(QStringLiteral("Home"));
    BookManagerPage *manager = page();
    const auto at = [](int day) { return QDateTime(QDate(2026, 5, day), QTime(9, 0)); };
    const auto bill = [](qint64 bid, qint64 income, qint64 tid, double amount, const QDateTime &time) {
        BillBean made;
        made.bid = bid;
        made.income = income;
        made.tid = tid;
        made.amount = amount;
        made.billTime = time;
        return made;
    };
    BillController &engine = BillController::instance();
    // Carried from step to step: the refund step fills it, the move step changes its book and the
    // last step deletes it. The table therefore has to run in order and as a whole.
    BillBean refunded;
    const struct
    {
        const char *save;
        std::function<void()> run;
    } saves[] = {
        {"a plain expense", [&] { engine.createOrUpdateBill(bill(trip, 2, 1, 12.34, at(4))); }},
        {"a transfer with its fee",
         [&] {
             // The transfer and its fee point at each other through extend1. A rid exists only
             // after a save, so the transfer is saved, then the fee with the transfer's rid, then
             // the transfer again with the fee's rid: three saves within one step.
             BillBean transfer = engine.createOrUpdateBill(bill(trip, 3, 497, 500, at(5)));
             BillBean fee = bill(trip, 2, 505, 1.5, at(5));
             fee.extend1 = QString::number(*transfer.rid);
             fee = engine.createOrUpdateBill(fee);
             transfer.extend1 = QString::number(*fee.rid);
             engine.createOrUpdateBill(transfer);
         }},
        {"a refund of part of an expense",
         [&] {
             refunded = engine.createOrUpdateBill(bill(trip, 2, 1, 90, at(6)));
             RefundPage::saveRefund(refunded, bill(trip, 1, 506, 30, at(7)));
             // Read back after the refund has been saved, so the next step edits the bill as it is
             // stored now and does not write an older copy over it.
             refunded = *engine.billOf(*refunded.rid);
         }},
        {"the refunded expense moved to another book",
         [&] {
             refunded.bid = home;
             refunded = engine.createOrUpdateBill(refunded);
         }},
        {"an income in the other book", [&] { engine.createOrUpdateBill(bill(home, 1, 3, 40.05, at(8))); }},
        {"the refunded expense deleted with its refund", [&] { engine.deleteBill(refunded); }},
    };
    for (const auto &save : saves) {
        SCOPED_TRACE(save.save);
        // The version is taken before the save, since a change that had already arrived would
        // otherwise be missed and the wait would time out. Trip's card serves even for saves in
        // Home, as its feed covers the whole list.
        const quint64 before = cardOf(manager, trip)->feed()->keeper().version();
        save.run();
        ASSERT_TRUE(processEventsUntil([&] { return cardOf(manager, trip)->feed()->keeper().version() != before; }));
        // A step may save several bills and the wait ends at the first version change; draining
        // lets the remaining events arrive before anything is compared.
        drainEvents();
        // Followed through the save's events, not by reading every bill again.
        EXPECT_FALSE(cardOf(manager, trip)->feed()->keeper().lastReadAll());
        const QHash<qint64, BookTotal> statement = BookTotals::statementTotals({});
        for (SwipeActionCell *cell : manager->cells()) {
            const auto *shown = qobject_cast<BookCardInList *>(cell->content());
            ASSERT_NE(shown, nullptr);
            SCOPED_TRACE(shown->book().name.toStdString());
            // value() yields a default BookTotal for a book without an entry, so a book with no
            // bills is still compared instead of skipped.
            const BookTotal expected = statement.value(*shown->book().bid);
            EXPECT_EQ(shown->count(), expected.count);
            // Totals patched step by step and totals summed in one go can differ in the last bits,
            // hence a tolerance instead of equality.
            EXPECT_NEAR(shown->income(), expected.income, 1e-9);
            EXPECT_NEAR(shown->payout(), expected.payout, 1e-9);
            const BookCardInList alone(shown->book());
            drainEvents();
            EXPECT_EQ(alone.count(), shown->count());
            EXPECT_NEAR(alone.income(), shown->income(), 1e-9);
            EXPECT_NEAR(alone.payout(), shown->payout(), 1e-9);
        }
    }
    // The figures worked by hand: the expense, the fee and the transfer;
    // then the income alone.
    EXPECT_EQ(cardOf(manager, trip)->count(), 3);
    // 12.34 for the expense and 1.5 for the fee. The transfer of 500 is counted as a bill but adds
    // nothing to the payout.
    EXPECT_NEAR(cardOf(manager, trip)->payout(), 13.84, 1e-9);
    // The refunded expense was moved here and then deleted; a count of 1 here and 3 in Trip shows
    // that its refund is left in neither book.
    EXPECT_EQ(cardOf(manager, home)->count(), 1);
    EXPECT_NEAR(cardOf(manager, home)->income(), 40.05, 1e-9);
}

TEST_F(BookManagerPageTest, DeletingABookAsksTheCodeAndClosesThePagesBesideTheList)
{
    const qint64 trip = storeBook(QStringLiteral("Trip"));
    ResponsiveLayoutScopeOptions options;
    options.maxColumns = 3;
    // Guarded pointers, because the scope creates and destroys the manager and the editor itself.
    // They turn null when a page goes, which is also how the closing of the editor is observed.
    QPointer<BookManagerPage> manager;
    options.roots.append([&manager](QWidget *context) {
        manager = new BookManagerPage(context);
        return manager.data();
    });
    ResponsiveLayoutScope scope(std::move(options), window.get());
    // Wide enough, with up to three columns allowed, for the editor to stand beside the list
    // instead of replacing it.
    scope.resize(1600, 800);
    scope.show();
    ASSERT_TRUE(processEventsUntil([&] { return manager && manager->cellOf(trip); }));
    // Enter opens the book beside the list.
    manager->cellOf(trip)->setFocus();
    QTest::keyClick(manager->cellOf(trip), Qt::Key_Return);
    QPointer<BookEditPage> editor;
    ASSERT_TRUE(processEventsUntil([&] {
        editor = scope.findChild<BookEditPage *>();
        return editor != nullptr;
    }));
    EXPECT_EQ(editor->opening()->bid, trip);

    // A cancelled code keeps the book and its page.
    QCoro::Task<> kept = manager->onDelete(BookManager::instance().bookOf(trip));
    auto *dialog = window.settledView<PinCodeConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    clickCentre(dialog->cancelButton());
    awaitTask(std::move(kept));
    EXPECT_TRUE(BookManager::instance().bookOfOrNull(trip).has_value());
    EXPECT_FALSE(editor.isNull());

    QCoro::Task<> deleting = manager->onDelete(BookManager::instance().bookOf(trip));
    typeCode();
    awaitTask(std::move(deleting));
    // A personal book is removed here without the server. The row is gone when the task ends,
    // while the editor and the cell follow through events and are waited for.
    EXPECT_FALSE(BookManager::instance().getBookFromDB(trip).has_value());
    ASSERT_TRUE(processEventsUntil([&] { return editor.isNull(); })) << "the deleted book's page closed";
    ASSERT_TRUE(processEventsUntil([&] { return manager->cellOf(trip) == nullptr; }));
}

TEST_F(BookManagerPageTest, SharedBooksAreDissolvedByTheirCreatorAndLeftByMembersThroughTheServer)
{
    const qint64 trip = storeBook(QStringLiteral("Trip"), QStringLiteral("sb-trip"), 1);
    QStringList calls;
    bool serverAgrees = false;
    // The hook takes the book by value because the coroutine frame keeps its own copy, while the
    // captured locals stay references, so the flag and the call list are shared with the test
    // body.
    bookShareHooks().dissolveBook = [&](QWidget *, BillBookBean book) -> QCoro::Task<bool> {
        calls.append(QStringLiteral("dissolve ") + book.name);
        co_return serverAgrees;
    };
    bookShareHooks().leaveBook = [&](QWidget *, BillBookBean book) -> QCoro::Task<bool> {
        calls.append(QStringLiteral("leave ") + book.name);
        co_return serverAgrees;
    };
    bookShareHooks().openEditPage = [&](QWidget *, std::optional<BillBookBean> book) -> QCoro::Task<> {
        calls.append(QStringLiteral("open ") + (book ? book->name : QStringLiteral("new")));
        co_return;
    };
    BookManagerPage *manager = page();
    // The book's owner is 7, so user 8 is a member and leaves, while user 7 created it and
    // dissolves it. No code is typed in either case: the shared route hands over to the hook.
    // Since serverAgrees stays false, both calls are refusals.
    signInForTest(8);
    awaitTask(manager->onDelete(BookManager::instance().bookOf(trip)));
    signInForTest(7);
    awaitTask(manager->onDelete(BookManager::instance().bookOf(trip)));
    EXPECT_EQ(calls, (QStringList {QStringLiteral("leave Trip"), QStringLiteral("dissolve Trip")}));
    EXPECT_TRUE(BookManager::instance().getBookFromDB(trip).has_value()) << "a refusal deletes nothing here";

    // The archive routes a shared book the same way, never deleting it only here.
    calls.clear();
    BookHidePage archive;
    // User 7 is still signed in, so the archive's delete is expected to ask for a dissolve.
    awaitTask(archive.onDelete(BookManager::instance().bookOf(trip)));
    awaitTask(archive.openBook(BookManager::instance().bookOf(trip)));
    manager->setSharedTab(true);
    awaitTask(manager->openBook(BookManager::instance().bookOf(trip)));
    // Adding on the shared tab passes no book to the edit hook, which the stub records as "open
    // new".
    awaitTask(manager->onAddTap(true));
    EXPECT_EQ(calls,
              (QStringList {QStringLiteral("dissolve Trip"), QStringLiteral("open Trip"), QStringLiteral("open Trip"),
                            QStringLiteral("open new")}));
    EXPECT_TRUE(BookManager::instance().getBookFromDB(trip).has_value());

    // Without the shared-book screens the actions say so.
    bookShareHooks() = BookShareHooks();
    toasts.messages.clear();
    awaitTask(manager->onDelete(BookManager::instance().bookOf(trip)));
    awaitTask(manager->onJoinBook());
    EXPECT_EQ(toasts.messages, (QStringList(2, QStringLiteral("该功能暂未开放"))));
    EXPECT_TRUE(BookManager::instance().getBookFromDB(trip).has_value());
}

TEST_F(BookManagerPageTest, AJoinedBookStartsAPulledRefresh)
{
    bool joined = false;
    // The flag is captured by reference, so one stub can first report a cancelled join and later a
    // successful one.
    bookShareHooks().joinWithCode = [&](QWidget *) -> QCoro::Task<bool> { co_return joined; };
    BookManagerPage *manager = page();
    // The refresh on start is waited for first and is not counted as a pulled one; otherwise it
    // could be mistaken for the one that a join starts.
    ASSERT_TRUE(processEventsUntil([&] { return manager->refreshes() == 1; })) << "a refresh on start";
    EXPECT_EQ(manager->pulledRefreshes(), 0);
    manager->setSharedTab(true);
    awaitTask(manager->onJoinBook());
    // A refresh started by mistake would arrive late, so events are drained before the count is
    // expected to be still zero.
    drainEvents();
    EXPECT_EQ(manager->pulledRefreshes(), 0) << "nothing joined, nothing refreshed";
    joined = true;
    awaitTask(manager->onJoinBook());
    ASSERT_TRUE(processEventsUntil([&] { return manager->pulledRefreshes() == 1; }));
}

} // namespace BookManagerPageTests
