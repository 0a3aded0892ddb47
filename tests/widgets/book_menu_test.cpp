/*
 * Drives the book menus from their data to the choice they report: the size of the pop-up grid,
 * opening and using it by mouse and keyboard, the menu that filters accounts and loans by book,
 * and the covers and tiles that show a book. The widgets take their books, accounts and loans from
 * the BookManager and CashManager singletons, so a test fills those before it builds a menu and
 * the fixture empties them afterwards. Pop-ups come and go through the event loop, so the tests
 * pump events until the grid is found by its object name, or is gone.
 */
#include "widgets/book_menu.h"

#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "support/dialog_test_window.h"
#include "support/theme_appearance.h"
#include "widgets/book_cover.h"
#include "widgets/popup_widget.h"
#include "widgets/sheet/chooser_grid.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>

namespace {

BillBookBean book(qint64 bid, const QString &name, std::optional<qint64> sort = std::nullopt)
{
    BillBookBean bean;
    bean.bid = bid;
    bean.name = name;
    bean.sort = sort;
    return bean;
}

// Ids and sort values run from 1 while grid positions run from 0, so the item at position 9 is the
// book with bid 10.
QList<BillBookBean> localBooks(int count)
{
    QList<BillBookBean> books;
    for (int i = 1; i <= count; ++i)
        books.append(book(i, QStringLiteral("Book%1").arg(i), i));
    return books;
}

LoanBean loanIn(std::optional<qint64> bid)
{
    LoanBean loan;
    loan.bid = bid;
    return loan;
}

// An empty bid stands for an account that lies in no book.
CashBean cashIn(qint64 cid, std::optional<qint64> bid, std::optional<QString> sBid = std::nullopt)
{
    CashBean cash;
    cash.cid = cid;
    cash.name = QStringLiteral("账户%1").arg(cid);
    cash.bid = bid;
    cash.sBid = sBid;
    return cash;
}

// Keeps empty ids in place, so the entry for items of no book can be compared by position too.
QList<std::optional<qint64>> bids(const QList<BillBookBean> &books)
{
    QList<std::optional<qint64>> ids;
    for (const BillBookBean &bean : books)
        ids.append(bean.bid);
    return ids;
}

// The grid of the shown book pop-up, once it is there.
ChooserGrid *shownMenuGrid(QWidget *window)
{
    ChooserGrid *grid = nullptr;
    // The wait may end without a grid; the result is then null, which is why callers assert on it
    // before use.
    processEventsUntil([&] {
        grid = window->findChild<ChooserGrid *>(QStringLiteral("BookMenuGrid"));
        return grid && grid->isVisible();
    });
    return grid;
}

class BookMenuTest : public ::testing::Test
{
protected:
    // The managers outlive the test, so lists left in them would show up in the menus of the next
    // one.
    void TearDown() override
    {
        CashManager::instance().setLoans({});
        CashManager::instance().setCashes({});
        BookManager::instance().setBookListForTest({});
    }
};

TEST_F(BookMenuTest, PopupSizeFollowsTheNumberOfBooks)
{
    using Geometry = BookMenuGrid::Geometry;
    const QSizeF window(1237, 800);
    const struct
    {
        int count;
        QSizeF window;
        // Read as columns, rows, width and height. A column takes 80, and the height is 100 per
        // row plus 20: ten books need four rows of three, so 240 by 420. Two books still count
        // three columns but are only 160 wide. Eleven books in a window of 1237 get 12 columns, of
        // which 11 are filled, so the width is 880.
        Geometry expected;
    } cases[] = {
        {0, window, {}},
        {1, window, {3, 1, 80, 120}},
        {2, window, {3, 1, 160, 120}},
        {10, window, {3, 4, 240, 420}},
        // 0.6 of a low window caps the height.
        {10, QSizeF(1237, 600), {3, 4, 240, 360}},
        // From eleven books on the columns fill the window, a column per 100.
        {11, window, {12, 1, 880, 120}},
        {30, QSizeF(850, 800), {8, 4, 640, 420}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BookMenuGrid::geometryFor(c.count, c.window), c.expected) << c.count;
}

TEST_F(BookMenuTest, MenuOpensTheCoverGridAndPicksWithTheKeyboard)
{
    BookManager::instance().setBookListForTest(localBooks(10));
    DialogTestWindow window(QSize(1237, 800));
    QList<BillBookBean> chosen;
    BookMenu::Options options;
    options.book = book(2, QStringLiteral("Book2"), 2);
    options.chooseType = ChooseType::local;
    options.onChoose = [&chosen](const BillBookBean &picked) { chosen.append(picked); };
    // The window is the parent and deletes the menu with it, so the raw pointer stays valid for
    // the whole test.
    auto *menu = new BookMenu(options, window.get());
    menu->move(200, 60);
    menu->show();
    QApplication::processEvents();
    EXPECT_NE(menu->findChild<BookCover *>(QStringLiteral("BookMenuCover")), nullptr);
    EXPECT_EQ(menu->button()->height(), 40);

    clickCentre(menu->button());
    ChooserGrid *grid = shownMenuGrid(window.get());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->items().size(), 10);
    EXPECT_EQ(grid->columnsFor(232), 3);
    auto *scroll = window.get()->findChild<QScrollArea *>(QStringLiteral("BookMenuScroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->size(), QSize(240, 420));
    // Focus arrives through the event loop after the grid is shown; keys sent before that would
    // test nothing about where typing goes.
    processEventsUntil([grid] { return grid->hasFocus(); });
    ASSERT_TRUE(grid->hasFocus()) << "typing reaches the grid at once";

    // Typing narrows the cells; Enter takes the first match.
    QTest::keyClicks(grid, QStringLiteral("k1"));
    // The typed text may match anywhere in the name: "k1" is found in Book1 and Book10. The
    // numbers are positions in the full list, not among the visible cells.
    EXPECT_EQ(grid->visibleItems(), (QList<int> {0, 9}));
    // Moves to the next visible cell, from 0 straight to 9, so Return then picks bid 10 rather
    // than the first match.
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(grid->focusedItem(), 9);
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().bid, std::optional<qint64>(10));
    // The grid is removed through the event loop, so its absence can't be checked right after the
    // key.
    processEventsUntil([&] { return !window.get()->findChild<ChooserGrid *>(QStringLiteral("BookMenuGrid")); });
    EXPECT_EQ(window.get()->findChild<ChooserGrid *>(QStringLiteral("BookMenuGrid")), nullptr)
        << "the pop-up closes before the choice is told";

    // Escape clears what was typed first, then closes the pop-up.
    clickCentre(menu->button());
    grid = shownMenuGrid(window.get());
    ASSERT_NE(grid, nullptr);
    processEventsUntil([grid] { return grid->hasFocus(); });
    // No name contains an x, so the filter hides every cell.
    QTest::keyClicks(grid, QStringLiteral("x"));
    EXPECT_TRUE(grid->visibleItems().isEmpty());
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(grid->visibleItems().size(), 10);
    EXPECT_EQ(grid->focusedItem(), 0);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->focusedItem(), 3) << "down moves a row of three";
    // Left steps back by position, so from the start of the second row it goes to the end of the
    // first.
    QTest::keyClick(grid, Qt::Key_Left);
    EXPECT_EQ(grid->focusedItem(), 2);
    // Nothing is typed any more, so this Escape closes the pop-up, and the choice count below
    // stays at 1.
    QTest::keyClick(grid, Qt::Key_Escape);
    processEventsUntil([&] { return !window.get()->findChild<ChooserGrid *>(QStringLiteral("BookMenuGrid")); });
    EXPECT_EQ(window.get()->findChild<ChooserGrid *>(QStringLiteral("BookMenuGrid")), nullptr);
    EXPECT_EQ(chosen.size(), 1);

    // No books: nothing opens.
    showBookMenu(window.get(), menu->button(), {}, options.onChoose, options.book);
    // Gives a pop-up the chance to appear, without which finding none would prove little.
    QApplication::processEvents();
    EXPECT_EQ(window.get()->findChild<ChooserGrid *>(QStringLiteral("BookMenuGrid")), nullptr);
}

// A named menu stays legible when the theme changes under it: after a switch
// it paints as one made in the new theme (the name and arrow kept the old
// title colour, dark on dark, before).
TEST_F(BookMenuTest, ANamedMenuRepaintsItsNameInTheThemeSwitchedTo)
{
    // The appearance is global; the guard restores the light one however the test is left.
    const auto scope = qScopeGuard([] { useDarkAppearance(false); });
    for (const bool toDark : {true, false}) {
        SCOPED_TRACE(toDark ? "light to dark" : "dark to light");
        useDarkAppearance(!toDark);
        DialogTestWindow window(QSize(600, 200));
        BookMenu::Options options;
        options.book = book(1, QStringLiteral("日常生活"), 1);
        options.showName = true;
        auto *switched = new BookMenu(options, window.get());
        switched->move(20, 60);
        switched->show();
        QApplication::processEvents();
        const QImage before = switched->grab().toImage();
        useDarkAppearance(toDark);
        // Built after the switch, it is the reference picture. It sits at x = 300 so that the two
        // menus don't start at the same place.
        auto *fresh = new BookMenu(options, window.get());
        fresh->move(300, 60);
        fresh->show();
        QApplication::processEvents();
        const QImage after = switched->grab().toImage();
        // Without this check the comparison below would also pass if the appearance had not
        // changed at all, since both menus would then look like the old theme.
        EXPECT_NE(after, before) << "the switch reached the menu";
        EXPECT_EQ(after, fresh->grab().toImage());
    }
}

TEST_F(BookMenuTest, CashBookMenuShowsOnlyWhenTheItemsLieInSeveralBooks)
{
    BookManager::instance().setBookListForTest(localBooks(2));
    CashManager &cashes = CashManager::instance();
    cashes.setLoans({loanIn(1), loanIn(1)});
    DialogTestWindow window;
    CashBookMenu::Options options;
    options.isLoan = true;
    auto *menu = new CashBookMenu(options, window.get());
    // Asks whether the menu would show if its window did, so it needs no show call and no event
    // loop.
    EXPECT_FALSE(menu->isVisibleTo(window.get())) << "all loans in one book";
    EXPECT_FALSE(CashBookMenu::isShownFor(true));

    cashes.setLoans({loanIn(1), loanIn(2)});
    // The same menu object changes state, with no rebuild and no events pumped in between.
    EXPECT_TRUE(menu->isVisibleTo(window.get())) << "the view follows the loan list";
    EXPECT_TRUE(CashBookMenu::isShownFor(true));

    // One local book alone never offers a choice.
    BookManager::instance().setBookListForTest(localBooks(1));
    // The loans still name books 1 and 2 here; the single local book alone decides it.
    EXPECT_FALSE(CashBookMenu::isShownFor(true));
}

TEST_F(BookMenuTest, CashBookMenuListsTheBooksOfTheItems)
{
    // Book 3 was deleted while accounts still carry it.
    BookManager::instance().setBookListForTest({book(1, QStringLiteral("日常"), 5), book(2, QStringLiteral("旅行"), 1)});
    CashManager &cashes = CashManager::instance();
    // Five accounts, yet three books to list: book 1 occurs twice, once with an sBid as well, and
    // the account of no book adds none.
    cashes.setCashes({cashIn(1, 1), cashIn(2, 3), cashIn(3, 2), cashIn(4, std::nullopt),
                      cashIn(5, 1, QStringLiteral("sb-1"))});
    const QList<BillBookBean> listed = CashBookMenu::bookList(false);
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[0].bid, std::optional<qint64>(3));
    EXPECT_EQ(listed[0].name, QStringLiteral("未知")) << "a placeholder, sorted as 0";
    // Ordered by the sort value and not by id: the missing book counts as 0, book 2 has 1 and book
    // 1 has 5.
    EXPECT_EQ(bids(listed).mid(1), (QList<std::optional<qint64>> {2, 1}));

    // The pop-up: all, other books (an account has none), the books less
    // the one that no longer exists.
    const QList<BillBookBean> entries = CashBookMenu::popupEntries(false);
    // Here bid 0 means all books and an empty bid means the items of no book, so the two must not
    // be mixed up when the choice is read.
    EXPECT_EQ(bids(entries), (QList<std::optional<qint64>> {0, std::nullopt, 2, 1}));
    EXPECT_EQ(entries[0].name, QStringLiteral("全部"));
    EXPECT_EQ(entries[1].name, QStringLiteral("其他账本"));
    // Four entries take two rows of three columns: 240 by 2 * 100 + 20. Two entries take one row,
    // 160 by 120.
    EXPECT_EQ(CashBookMenu::popupSize(int(entries.size())), QSizeF(240, 220));
    EXPECT_EQ(CashBookMenu::popupSize(2), QSizeF(160, 120));

    EXPECT_EQ(CashBookMenu::buttonBook(0, false).name, QStringLiteral("全部"));
    EXPECT_EQ(CashBookMenu::buttonBook(2, false).name, QStringLiteral("旅行"));
    EXPECT_EQ(CashBookMenu::buttonBook(9, false).name, QStringLiteral("其他")) << "no listed item lies in book 9";
    EXPECT_EQ(CashBookMenu::buttonBook(std::nullopt, false).name, QStringLiteral("其他"));
    EXPECT_FALSE(CashBookMenu::buttonBook(std::nullopt, false).bid);

    // Without accounts of no book, no "其他账本".
    cashes.setCashes({cashIn(1, 1), cashIn(3, 2)});
    // With no account left that lacks a book, its entry goes and the remaining ones keep their
    // order.
    EXPECT_EQ(bids(CashBookMenu::popupEntries(false)), (QList<std::optional<qint64>> {0, 2, 1}));
}

TEST_F(BookMenuTest, CashBookMenuPopupMarksTheFilterAndTellsTheEntry)
{
    BookManager::instance().setBookListForTest({book(1, QStringLiteral("日常"), 1), book(2, QStringLiteral("旅行"), 2)});
    CashManager::instance().setCashes({cashIn(1, 1), cashIn(2, 2), cashIn(3, std::nullopt)});
    DialogTestWindow window(QSize(1000, 800));
    QList<BillBookBean> chosen;
    CashBookMenu::Options options;
    options.bid = std::nullopt;
    options.onChoose = [&chosen](const BillBookBean &entry) { chosen.append(entry); };
    auto *menu = new CashBookMenu(options, window.get());
    menu->move(300, 40);
    ASSERT_TRUE(menu->isVisibleTo(window.get()));
    menu->show();
    QApplication::processEvents();
    clickCentre(menu->button());
    ChooserGrid *grid = shownMenuGrid(window.get());
    ASSERT_NE(grid, nullptr);
    // All, other books and the two real books, so position 1 is the entry for items of no book.
    ASSERT_EQ(grid->items().size(), 4);
    auto *scroll = window.get()->findChild<QScrollArea *>(QStringLiteral("BookMenuScroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->size(), QSize(240, 220));
    // Picks "其他账本": the page then filters the items of no book.
    grid->pick(1);
    // The choice is told within the pick call itself, as no events are pumped before this check.
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_FALSE(chosen.first().bid);
    EXPECT_EQ(chosen.first().name, QStringLiteral("其他账本"));
}

TEST_F(BookMenuTest, BookForTileIsAsWideAsItsContent)
{
    BookForTile tile(book(1, QStringLiteral("日常生活")));
    const QSize hint = tile.sizeHint();
    // Compared with the cover and gap alone, so the surplus must come from the name; no exact
    // width is asked for because that depends on the font.
    EXPECT_GT(hint.width(), int(BookForTile::kCoverWidth + BookForTile::kGap));
    EXPECT_GE(hint.height(), int(BookForTile::kCoverHeight));
    BookForTile longer(book(1, QStringLiteral("日常生活和旅行")));
    EXPECT_GT(longer.sizeHint().width(), hint.width());
}

TEST_F(BookMenuTest, CoverPictureFallsBackToTheDefaultCover)
{
    // One bean is changed step by step. The asset path stays set to the end, so the web picture
    // has to win over it.
    BillBookBean plain = book(1, QStringLiteral("日常"));
    EXPECT_FALSE(BookCover::coverSource(plain));
    plain.assetIcon = QStringLiteral("assets/images/daily.jpg");
    EXPECT_FALSE(BookCover::coverSource(plain)) << "the default picture is the tinted cover";
    // A bare path comes from data and is never opened.
    plain.customIcon = QStringLiteral("/etc/passwd");
    EXPECT_FALSE(BookCover::coverSource(plain));
    plain.customIcon = QStringLiteral("https://img.example.com/cover.png");
    const std::optional<ImageSource> web = BookCover::coverSource(plain);
    ASSERT_TRUE(web);
    EXPECT_EQ(web->kind, ImageSource::Kind::network);
}

} // namespace
