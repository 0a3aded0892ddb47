/*
 * Checks which books a chooser lists for a given kind and exclusion list, and what its dialogs
 * answer when a book is picked, reset, closed or escaped. The tests fill the shared BookManager
 * with three books, and the fixture empties it again after each test. Dialog tests start a show
 * task, wait for the route to settle, act on its widgets, and only then await the task for its
 * answer. Each dialog must be gone before the next one opens on the same window.
 */
#include "widgets/sheet/book_choose_sheet.h"

#include "core/managers/book_manager.h"
#include "features/functions/book/book_choose_sheet.h"
#include "support/dialog_test_window.h"
#include "widgets/empty_view.h"
#include "widgets/sheet/chooser_grid.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

BillBookBean book(qint64 bid, const QString &name, std::optional<QString> sBid = std::nullopt)
{
    BillBookBean bean;
    bean.bid = bid;
    bean.name = name;
    // The sort value follows the bid, so books made with rising bids also have rising sort values.
    bean.sort = bid;
    bean.sBid = sBid;
    return bean;
}

void cacheBooks()
{
    // Only book 3 carries an sBid. That is what puts it in the share list and keeps it out of the
    // local one.
    BookManager::instance().setBookListForTest({book(1, QStringLiteral("Daily")), book(2, QStringLiteral("Travel")),
                                                book(3, QStringLiteral("Home"), QStringLiteral("sb-3"))});
}

class BookChooseSheetTest : public ::testing::Test
{
protected:
    // BookManager is a singleton, so books left in it would reach whichever test runs next.
    void TearDown() override { BookManager::instance().setBookListForTest({}); }
};

TEST_F(BookChooseSheetTest, ListsTheKindLessTheExcludedBooks)
{
    cacheBooks();
    const struct
    {
        ChooseType type;
        QList<qint64> exclude;
        QList<qint64> expected;
    } cases[] = {
        {ChooseType::local, {}, {1, 2}},
        {ChooseType::local, {1}, {2}},
        {ChooseType::share, {}, {3}},
        {ChooseType::all, {2}, {1, 3}},
        {ChooseType::special, {}, {1, 3}},
        {ChooseType::local, {1, 2}, {}},
    };
    for (const auto &c : cases) {
        BookChooseView::Options options;
        options.chooseType = c.type;
        options.excludeBids = c.exclude;
        BookChooseView view(options);
        QList<qint64> listed;
        for (const BillBookBean &bean : view.books())
            listed.append(bean.bid.value_or(-1));
        EXPECT_EQ(listed, c.expected) << int(c.type);
        // Grid and empty view exclude each other: excluding 1 and 2 from the local books leaves
        // nothing, so the grid is null and the empty view exists.
        EXPECT_EQ(view.grid() == nullptr, c.expected.isEmpty());
        EXPECT_EQ(view.emptyView() != nullptr, c.expected.isEmpty());
        if (view.emptyView()) {
            EXPECT_EQ(view.emptyView()->height(), int(BookChooseView::kEmptyHeight));
        }
    }
}

TEST_F(BookChooseSheetTest, PicksWithTheKeyboardAndGivesNoneOnResetOrClose)
{
    cacheBooks();
    DialogTestWindow window(QSize(900, 800));
    // The task starts running at the call and is kept unawaited, because it finishes only once the
    // dialog has an answer.
    QCoro::Task<std::optional<BillBookBean>> picked
        = BookChooseSheet::show(window.get(), ChooseType::all, book(1, QStringLiteral("Daily")));
    ZyDialogRoute *route = window.settledTop();
    ASSERT_NE(route, nullptr);
    auto *grid = route->findChild<ChooserGrid *>(QStringLiteral("BookChooseGrid"));
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(processEventsUntil([grid] { return grid->hasFocus(); })) << "the grid takes the keys at once";
    EXPECT_EQ(route->findChild<QWidget *>(QStringLiteral("BookChooseReset")), nullptr);
    QTest::keyClicks(grid, QStringLiteral("ho"));
    // Visible items are positions, not bids: "ho" leaves position 2, which is Home with bid 3.
    EXPECT_EQ(grid->visibleItems(), QList<int> {2});
    QTest::keyClick(grid, Qt::Key_Enter);
    const std::optional<BillBookBean> result = awaitTask(std::move(picked));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->bid, std::optional<qint64>(3));
    window.waitUntilClear();

    // The last argument asks for the reset button, which the first dialog lacked. Reset answers
    // nullopt, the same as closing.
    QCoro::Task<std::optional<BillBookBean>> reset
        = BookChooseSheet::show(window.get(), ChooseType::local, std::nullopt, {}, true);
    route = window.settledTop();
    ASSERT_NE(route, nullptr);
    clickCentre(route->findChild<QWidget *>(QStringLiteral("BookChooseReset")));
    EXPECT_EQ(awaitTask(std::move(reset)), std::nullopt);
    window.waitUntilClear();

    QCoro::Task<std::optional<BillBookBean>> closed = BookChooseSheet::show(window.get(), ChooseType::local);
    route = window.settledTop();
    ASSERT_NE(route, nullptr);
    clickCentre(route->findChild<QWidget *>(QStringLiteral("ZyDialogCloseButton")));
    EXPECT_EQ(awaitTask(std::move(closed)), std::nullopt);
    window.waitUntilClear();

    // Every book excluded: the empty view, and Escape closes.
    QCoro::Task<std::optional<BillBookBean>> empty
        = BookChooseSheet::show(window.get(), ChooseType::local, std::nullopt, {1, 2});
    route = window.settledTop();
    ASSERT_NE(route, nullptr);
    EXPECT_NE(route->findChild<EmptyView *>(), nullptr);
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(empty)), std::nullopt);
    window.waitUntilClear();
}

TEST_F(BookChooseSheetTest, FeatureChooserClosesWithTheTappedBook)
{
    cacheBooks();
    DialogTestWindow window(QSize(900, 800));
    QCoro::Task<std::optional<BillBookBean>> picked
        = BookFeature::BookChooseSheet::show(window.get(), ChooseType::share, std::nullopt);
    ZyDialogRoute *route = window.settledTop();
    ASSERT_NE(route, nullptr);
    auto *view = route->findChild<BookChooseView *>();
    ASSERT_NE(view, nullptr);
    EXPECT_GE(view->height(), int(BookFeature::BookChooseSheet::kMinHeight));
    ASSERT_NE(view->grid(), nullptr);
    ASSERT_EQ(view->grid()->items().size(), 1);
    // The click goes to the viewport, since that is the widget of a scroll area that receives
    // mouse events.
    const QRectF cell = view->grid()->itemRect(0);
    QTest::mouseClick(view->grid()->viewport(), Qt::LeftButton, {}, cell.center().toPoint());
    const std::optional<BillBookBean> result = awaitTask(std::move(picked));
    ASSERT_TRUE(result);
    // Comparing the sBid shows that the whole bean comes back, not just its bid.
    EXPECT_EQ(result->sBid, std::optional<QString>(QStringLiteral("sb-3")));
    window.waitUntilClear();
}

} // namespace
