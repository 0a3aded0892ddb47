// What the accounts overview works out before it draws: the statistics of
// the current book, the three card figures under the counting switches, the
// blocks and their grid, the groups and the stored collapse state.
#include "features/home/cash_overview/cash_overview_model.h"

#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "support/cash_fixture.h"
#include "support/dictionary_builders.h"

#include <gtest/gtest.h>

namespace {

using DictionaryBuilders::makeBook;
using DictionaryBuilders::makeCash;

// Checks the calculations behind the accounts overview without building a page. Most inputs are
// beans and statistics made by hand and passed straight to functions of CashOverviewModel and
// CashOverviewFigures. The choice of statistics also depends on what the book and cash managers
// hold, so that test fills the managers first and checks isMultiAssets() before it trusts the
// outcome. The recognisable posAmount given here tells which statistics were chosen.
CashStatistics withPositive(double posAmount)
{
    CashStatistics statistics;
    statistics.posAmount = posAmount;
    return statistics;
}

class CashOverviewModelTest : public CashPassTest
{
protected:
    void TearDown() override
    {
        // The book manager is a singleton that outlives the test, so its list is emptied for the
        // tests that follow.
        BookManager::instance().setBookListForTest({});
        CashPassTest::TearDown();
    }
};

TEST_F(CashOverviewModelTest, TheBookDecidesWhichStatisticsShow)
{
    // Two local books, a shared one and accounts bound to book 2: the
    // accounts belong to books.
    BookManager::instance().setBookListForTest(
        {makeBook(1), makeBook(2), makeBook(3, QStringLiteral("s")), makeBook(4)});
    manager().setCashes({makeCash(1, 2), makeCash(2)});
    manager().statistics().set(withPositive(999));
    // Key 0 of this map holds the unbound accounts, while book id 0 in the cases below asks for
    // all books. The two zeros must not be mixed up: id 0 gives 999, and no id at all gives the 10
    // stored under key 0.
    manager().bookStatistics().set({{0, withPositive(10)}, {2, withPositive(20)}});
    // The cases need this state. Without it the overall figure answers for a book as well, as the
    // end of this test shows.
    ASSERT_TRUE(manager().isMultiAssets());

    const struct
    {
        std::optional<qint64> bookId;
        double posAmount;
    } cases[] = {
        {0, 999}, // all books
        {std::nullopt, 10}, // no book: the unbound accounts
        {2, 20}, // its own entry
        {3, 0}, // a shared book without entry: nothing
        {4, 10}, // a local book without accounts: the unbound ones
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(CashOverviewModel::chooseStatistics(c.bookId).posAmount, c.posAmount)
            << "book " << c.bookId.value_or(-1);

    // One book without bound accounts: everything is the overall figure.
    BookManager::instance().setBookListForTest({makeBook(1)});
    manager().setCashes({makeCash(1), makeCash(2)});
    ASSERT_FALSE(manager().isMultiAssets());
    // Book 2 was given 20 above, but as long as accounts do not belong to books its entry is not
    // consulted.
    EXPECT_DOUBLE_EQ(CashOverviewModel::chooseStatistics(2).posAmount, 999);
}

TEST_F(CashOverviewModelTest, FiguresFollowTheCountingSwitches)
{
    CashStatistics s;
    s.posAmount = 1000;
    // Debts go in as positive amounts. Together with the instalments and the pay-later sum they
    // make 100 + 50 + 25 = 175, which stays in the debts whatever the switches say, so the net
    // figure starts at 1000 - 175 = 825.
    s.negAmount = 100;
    s.installmentAmount = 50;
    s.bnplAmount = 25;
    s.loanIn = 200;
    s.loanOut = 300;
    s.unreimbursed = 40;
    s.goldAmount = 60;
    s.fixedDeposit = 500;
    const struct
    {
        // In the order loans, reimbursement, gold, fixed deposits. Loans touch both sides: 300
        // lent joins the assets and 200 borrowed the debts, so the net gains 100. With everything
        // on that makes 1900 - 375 = 1525.
        CashCountingSwitches counting;
        double net, assets, debts;
    } cases[] = {
        {{true, true, true, true}, 825 + 100 + 40 + 60 + 500, 1000 + 300 + 40 + 60 + 500, 175 + 200},
        {{false, true, true, true}, 825 + 40 + 60 + 500, 1000 + 40 + 60 + 500, 175},
        {{true, false, true, true}, 825 + 100 + 60 + 500, 1000 + 300 + 60 + 500, 375},
        {{true, true, false, true}, 825 + 100 + 40 + 500, 1000 + 300 + 40 + 500, 375},
        {{true, true, true, false}, 825 + 100 + 40 + 60, 1000 + 300 + 40 + 60, 375},
        {{false, false, false, false}, 825, 1000, 175},
    };
    for (const auto &c : cases) {
        const CashOverviewFigures figures = CashOverviewFigures::of(s, c.counting);
        EXPECT_DOUBLE_EQ(figures.netAssets, c.net);
        EXPECT_DOUBLE_EQ(figures.totalAssets, c.assets);
        EXPECT_DOUBLE_EQ(figures.totalDebts, c.debts);
        // The net figure is always assets less debts.
        EXPECT_DOUBLE_EQ(figures.netAssets, figures.totalAssets - figures.totalDebts);
    }
}

TEST_F(CashOverviewModelTest, BlocksFollowTheirSwitchesAndSharedBooksKeepOnlyGold)
{
    using B = CashQuickBlock;
    // Default switches have every block on. The second argument says whether the book is shared.
    EXPECT_EQ(CashOverviewModel::shownBlocks({}, false), (QList<B> {B::loan, B::reimburse, B::gold, B::fixedDeposit}));
    EXPECT_EQ(CashOverviewModel::shownBlocks({}, true), (QList<B> {B::gold}));
    EXPECT_EQ(CashOverviewModel::shownBlocks({false, true, false, true}, false),
              (QList<B> {B::reimburse, B::fixedDeposit}));
    // Gold is the one block a shared book keeps, so with gold off nothing remains although the
    // other three are on.
    EXPECT_TRUE(CashOverviewModel::shownBlocks({true, true, false, true}, true).isEmpty());
}

TEST_F(CashOverviewModelTest, BlocksFillTheGridAndALoneOneSpansTheWidth)
{
    const struct
    {
        int count;
        double width;
        // Both are 0 for a lone block, which lies outside the grid.
        int columns; // of the grid
        int rows;
        // True for a single block, not for the odd last one of a larger count: that one keeps the
        // width of a cell.
        bool lone;
    } cases[] = {
        {1, 300, 0, 0, true},  {1, 1600, 0, 0, true}, {2, 300, 2, 1, false}, {2, 1600, 2, 1, false},
        {3, 300, 2, 2, false}, {3, 400, 2, 2, false}, {3, 600, 3, 1, false}, {3, 1600, 3, 1, false},
        {4, 300, 2, 2, false}, {4, 599, 3, 2, false}, {4, 600, 4, 1, false}, {4, 1600, 4, 1, false},
        {2, 100, 1, 2, false},
    };
    for (const auto &c : cases) {
        const CashQuickBlockPlacement placement = CashOverviewModel::placeBlocks(c.count, c.width);
        // An ASSERT, because the code below takes the last cell and indexes the others.
        ASSERT_EQ(placement.cells.size(), c.count) << c.count << " at " << c.width;
        const int inGrid = c.lone ? c.count - 1 : c.count;
        if (c.lone) {
            const QRectF last = placement.cells.last();
            EXPECT_DOUBLE_EQ(last.width(), c.width);
            EXPECT_DOUBLE_EQ(last.height(), 60);
            EXPECT_DOUBLE_EQ(last.left(), 0);
        }
        // Distinct left edges count the columns and distinct tops the rows. The values are
        // compared exactly, so cells of one column must share the very same left edge.
        QSet<double> lefts;
        QSet<double> tops;
        for (int index = 0; index < inGrid; ++index) {
            const QRectF cell = placement.cells[index];
            lefts.insert(cell.left());
            tops.insert(cell.top());
            EXPECT_DOUBLE_EQ(cell.height(), 60);
            // The tolerance allows for rounding when the width is divided among the columns.
            EXPECT_LE(cell.right(), c.width + 1e-9);
        }
        EXPECT_EQ(lefts.size(), std::min(c.columns, inGrid)) << c.count << " at " << c.width;
        EXPECT_EQ(tops.size(), c.rows) << c.count << " at " << c.width;
        const int allRows = c.rows + (c.lone ? 1 : 0);
        // Rows are 60 high with gaps of 8 between them and none outside: one row takes 60, two
        // take 2 * 60 + 8 = 128.
        EXPECT_DOUBLE_EQ(placement.height, allRows * 60 + (allRows - 1) * 8);
    }
    // The third of three blocks at 400 sits alone in the second row at cell width.
    const CashQuickBlockPlacement three = CashOverviewModel::placeBlocks(3, 400);
    EXPECT_DOUBLE_EQ(three.cells[2].width(), three.cells[0].width());
    // One row and one gap down: 60 + 8.
    EXPECT_DOUBLE_EQ(three.cells[2].top(), 68);
    EXPECT_TRUE(CashOverviewModel::placeBlocks(0, 400).cells.isEmpty());
}

TEST_F(CashOverviewModelTest, HiddenAmountsMaskEveryBlockValueButTheGoldPrice)
{
    CashStatistics s;
    s.loanIn = 5;
    s.goldQuantity = 1.23456;
    s.fixedDepositUpcoming = 2;
    for (const CashQuickBlock block :
         {CashQuickBlock::loan, CashQuickBlock::reimburse, CashQuickBlock::gold, CashQuickBlock::fixedDeposit}) {
        for (const CashQuickBlockRow &row : CashOverviewModel::blockRows(block, s, 500, false))
            EXPECT_EQ(row.value == QStringLiteral("＊＊＊＊"), !row.isPrice) << row.label.toStdString();
    }
    const QList<CashQuickBlockRow> gold = CashOverviewModel::blockRows(CashQuickBlock::gold, s, 500, true);
    ASSERT_EQ(gold.size(), 2);
    EXPECT_TRUE(gold[0].value.contains(QStringLiteral("500")));
    // Quantities are rounded to four decimals, so 1.23456 reads 1.2346.
    EXPECT_EQ(gold[1].value, QStringLiteral("1.2346"));
    // The upcoming deposits are a count and are written without decimals.
    EXPECT_EQ(CashOverviewModel::blockRows(CashQuickBlock::fixedDeposit, s, 0, true).at(1).value, QStringLiteral("2"));
}

TEST_F(CashOverviewModelTest, GroupsTakeTheirAccountsAndTheDefaultGroupTheRest)
{
    CashGroupBean cards;
    cards.cgid = 7;
    cards.name = QStringLiteral("cards");
    CashGroupBean empty;
    empty.cgid = 8;
    empty.name = QStringLiteral("empty");
    manager().setCashGroups({cards, empty});
    CashBean grouped = makeCash(1);
    grouped.ctid = 7;
    CashBean loose = makeCash(2);
    CashBean lostGroup = makeCash(3);
    lostGroup.ctid = 99; // a deleted group counts as none
    CashBean hidden = makeCash(4);
    // Put aside, so it is left out of the sections unless the caller asks for such accounts with
    // the third argument.
    hidden.state = 2;
    const QList<CashBean> cashes {grouped, loose, lostGroup, hidden};

    const QList<CashGroupBean> groups = CashOverviewModel::withDefaultGroup(manager().cashGroups(), cashes);
    // The default group, which has no id, is put in front of the two stored ones.
    ASSERT_EQ(groups.size(), 3);
    EXPECT_FALSE(groups[0].cgid.has_value());
    const QList<CashGroupSection> sections = CashOverviewModel::groupSections(groups, cashes);
    // Group 8 has no accounts and gets no section. Account 3 names a group that is not in the list
    // and falls to the default group beside account 2.
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(idsOf(sections[0].cashes), (QList<qint64> {2, 3}));
    EXPECT_EQ(idsOf(sections[1].cashes), (QList<qint64> {1}));
    // The hidden page lists put-aside accounts in the default group too.
    EXPECT_EQ(idsOf(CashOverviewModel::groupSections(groups, cashes, true)[0].cashes), (QList<qint64> {2, 3, 4}));
}

TEST_F(CashOverviewModelTest, StoredCollapseStateReadsEveryPieceAndWritesBack)
{
    EXPECT_EQ(CashOverviewModel::parseCollapsedGroups(QStringLiteral("3,12")), (QSet<qint64> {3, 12}));
    EXPECT_EQ(CashOverviewModel::parseCollapsedGroups(QString()), (QSet<qint64> {0}));
    // A piece that is not a number reads as 0, and so does the empty one after the last comma.
    // Both fall together in the set.
    EXPECT_EQ(CashOverviewModel::parseCollapsedGroups(QStringLiteral("5,x,")), (QSet<qint64> {5, 0}));
    // Joined in numeric order, which a set does not have by itself. Sorted as text, 12 would come
    // before 3.
    EXPECT_EQ(CashOverviewModel::joinCollapsedGroups({12, 3}), QStringLiteral("3,12"));
    const QSet<qint64> ids {4, 9, 21};
    EXPECT_EQ(CashOverviewModel::parseCollapsedGroups(CashOverviewModel::joinCollapsedGroups(ids)), ids);
}

} // namespace
