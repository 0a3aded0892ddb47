/*
 * Checks how the bill table looks and reacts by showing a real grid over a data source, sending it
 * mouse events and reading back the source's state or the drawn pixels. Tests that need a grid use
 * a helper that fills the source first and then attaches the grid; clicks on selection boxes end
 * in a callback that collects bill ids. Rows are screen positions while hover and sort order are
 * kept as bill indices, so the checks translate between the two. The theme is a shared instance,
 * so tests that turn it dark set it light again at their end.
 */
#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "features/home/statistics/account_cell_delegate.h"
#include "features/home/statistics/account_data_source.h"
#include "features/home/statistics/account_grid_view.h"
#include "statistics_fixture.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

namespace {

class AccountCellViews : public ::testing::Test
{
protected:
    void SetUp() override { StatisticsFixture::installCaches(); }

    // A shown grid over the fixture's bills.
    void showGrid(const QStringList &columns, bool batchMode = false)
    {
        source = std::make_unique<AccountDataSource>(QList<BillBean> {}, columns);
        source->setBatchMode(batchMode);
        // Ticks come back through this callback, so a test can count them without a page behind
        // the grid.
        source->setOnToggleRid([this](qint64 rid) { toggled.append(rid); });
        source->updateData(StatisticsFixture::bills(), keyword, {});
        grid = std::make_unique<AccountGridView>();
        grid->setSource(source.get());
        // Batch mode puts one extra column in front for the boxes, so a single requested column
        // gives columns 0 and 1 to size.
        for (int column = 0; column < columns.size() + (batchMode ? 1 : 0); ++column)
            grid->setColumnWidth(column, 160);
        grid->resize(900, 300);
        grid->show();
    }

    // The point is in viewport coordinates, so mouse events that use it must go to
    // grid->viewport(), not to the grid itself.
    QPoint centreOf(int row, int column) const { return grid->visualRect(source->index(row, column)).center(); }

    QString keyword;
    QList<qint64> toggled;
    // Declared before the grid, so the grid, which holds a plain pointer to it, is destroyed
    // first.
    std::unique_ptr<AccountDataSource> source;
    std::unique_ptr<AccountGridView> grid;
};

TEST_F(AccountCellViews, RemarkShowsOneLineAndMarksEveryOccurrence)
{
    QFont font;
    font.setPixelSize(12);
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    struct Case
    {
        const char *name;
        QString text;
        // Each span is a start and a length packed into a point: QPoint(6, 4) marks the second
        // word of "taxi, Taxi", characters 6 to 9.
        QList<QPoint> spans;
        double width;
        QString shown;
        QList<QPoint> bold;
    };
    const QString twoLines = QStringLiteral("Taxi home\nand back");
    // The narrow widths are measured from the font instead of written as numbers, so the cut falls
    // at the same letter whatever font is installed. Marked letters are measured in bold because
    // bold text is wider, and the extra 0.5 absorbs rounding. In "abc taxi driver" there is room
    // for "abc ta" and the ellipsis, so the span (4, 4) shrinks to (4, 2).
    const QList<Case> cases = {
        {"several lines keep the first, cut",
         twoLines,
         {QPoint(0, 4)},
         500,
         QStringLiteral("Taxi home…"),
         {QPoint(0, 4)}},
        {"several lines without a keyword", twoLines, {}, 500, QStringLiteral("Taxi home…"), {}},
        {"both occurrences bold",
         QStringLiteral("taxi, Taxi"),
         {QPoint(0, 4), QPoint(6, 4)},
         500,
         QStringLiteral("taxi, Taxi"),
         {QPoint(0, 4), QPoint(6, 4)}},
        {"spans cut with the text",
         QStringLiteral("abc taxi driver"),
         {QPoint(4, 4)},
         QFontMetricsF(font).horizontalAdvance(QStringLiteral("abc …"))
             + QFontMetricsF(bold).horizontalAdvance(QStringLiteral("ta")) + 0.5,
         QStringLiteral("abc ta…"),
         {QPoint(4, 2)}},
        {"leading blanks stay, so the marks stay on the keyword",
         QStringLiteral("  abc taxi driver"),
         {QPoint(6, 4)},
         QFontMetricsF(font).horizontalAdvance(QStringLiteral("  abc …"))
             + QFontMetricsF(bold).horizontalAdvance(QStringLiteral("ta")) + 0.5,
         QStringLiteral("  abc ta…"),
         {QPoint(6, 2)}},
        {"blanks before the ellipsis go",
         QStringLiteral("abc   taxi"),
         {},
         QFontMetricsF(font).horizontalAdvance(QStringLiteral("abc  …")) + 0.5,
         QStringLiteral("abc…"),
         {}},
    };
    for (const Case &c : cases) {
        const AccountCellDelegate::Line line = AccountCellDelegate::fitLine(c.text, c.spans, font, c.width);
        EXPECT_EQ(line.text, c.shown) << c.name;
        EXPECT_EQ(line.boldSpans, c.bold) << c.name;
    }
    // The tooltip holds the whole remark, escaped, within 360 units.
    const QString tip = AccountCellDelegate::remarkTooltip(QStringLiteral("<b>Taxi</b>\nhome"));
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;b&gt;Taxi&lt;/b&gt;<br/>home")));
    EXPECT_TRUE(tip.contains(QStringLiteral("font-size:14px")));
    // 400 letters on one line are far wider than the limit, which forces the fixed width into the
    // markup.
    const QString longTip = AccountCellDelegate::remarkTooltip(QString(400, QLatin1Char('x')));
    EXPECT_TRUE(longTip.contains(QStringLiteral("width=\"360\"")));
}

TEST_F(AccountCellViews, HoverFollowsThePointerAcrossCellsAndRows)
{
    showGrid({QStringLiteral("time"), QStringLiteral("amount"), QStringLiteral("remark")});
    QTest::mouseMove(grid->viewport(), centreOf(0, 0));
    EXPECT_EQ(source->hoveredRowIndex(), source->billIndexAtRow(0));
    // From one cell of the row to the next: left, then entered; still hovered.
    QTest::mouseMove(grid->viewport(), centreOf(0, 1));
    EXPECT_EQ(source->hoveredRowIndex(), source->billIndexAtRow(0));
    // Column 2 is not under the pointer, yet it takes the hover fill: the highlight belongs to the
    // row, not to the cell.
    EXPECT_EQ(source->data(source->index(0, 2), Qt::BackgroundRole).value<QColor>(),
              source->rowFill(source->billIndexAtRow(0)));
    EXPECT_NE(source->rowFill(source->billIndexAtRow(0)), source->rowFill(source->billIndexAtRow(1)));
    QTest::mouseMove(grid->viewport(), centreOf(2, 1));
    EXPECT_EQ(source->hoveredRowIndex(), source->billIndexAtRow(2));

    // Someone else took the hover: leaving the old cell leaves it alone.
    source->setHoveredRowIndex(4);
    // The event is sent directly, so the pointer's real position plays no part. The grid last
    // hovered row 2, and the hover now names index 4, so the grid must not clear it.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(grid.get(), &leave);
    EXPECT_EQ(source->hoveredRowIndex(), 4);
    // Moving over row 1 makes the hover the grid's own again, so the same leave event now clears
    // it.
    QTest::mouseMove(grid->viewport(), centreOf(1, 1));
    QCoreApplication::sendEvent(grid.get(), &leave);
    EXPECT_FALSE(source->hoveredRowIndex().has_value());
}

TEST_F(AccountCellViews, SelectionBoxesToggleThroughTheOwner)
{
    showGrid({QStringLiteral("amount")}, true);
    StatisticsFixture::saveScreenshot(*grid, QStringLiteral("statistics_batch"));
    EXPECT_EQ(source->effectiveColumnIds().first(), AccountDataSource::batchSelectColumn);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centreOf(1, 0));
    // The click reports the rid of the bill in row 1, read here through the same row mapping the
    // grid uses.
    EXPECT_EQ(toggled, (QList<qint64> {source->billAtEffectiveDataRowIndex(1)->rid.value()}));
    // Off the box the click ticks nothing.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centreOf(1, 0) + QPoint(30, 0));
    EXPECT_EQ(toggled.size(), 1);

    // A bill without a rid has nothing to report, so a click in the middle of its box must not
    // reach the callback; the count stays at 1.
    BillBean noId = StatisticsFixture::bills().first();
    noId.rid.reset();
    source->updateData({noId}, QString(), {});
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centreOf(0, 0));
    EXPECT_EQ(toggled.size(), 1);
}

TEST_F(AccountCellViews, SortingByHeaderTapsCyclesAndSkipsPlainColumns)
{
    showGrid({QStringLiteral("remark"), QStringLiteral("amount")});
    // The fixture's five bills in the order they were given, written as bill indices.
    const QList<int> unsorted = {0, 1, 2, 3, 4};
    const auto order = [this] {
        QList<int> rows;
        for (int row = 0; row < source->rowCount(); ++row)
            rows.append(source->billIndexAtRow(row));
        return rows;
    };
    // Remark is not a sortable column, so the tap changes neither the rows nor the stored sort
    // state.
    grid->tapHeader(0);
    EXPECT_EQ(order(), unsorted);
    EXPECT_FALSE(grid->sortState().has_value());
    grid->tapHeader(1);
    // The largest expense first, the largest other bill last.
    EXPECT_EQ(order().first(), 3);
    EXPECT_EQ(order().last(), 1);
    // The taps run ascending, descending, unsorted. Bill 3 leads after the first tap, bill 1 after
    // the second, and the third brings back the incoming order.
    grid->tapHeader(1);
    EXPECT_EQ(grid->sortState()->second, Qt::DescendingOrder);
    EXPECT_EQ(order().first(), 1);
    grid->tapHeader(1);
    EXPECT_EQ(order(), unsorted);
}

TEST_F(AccountCellViews, HeaderStripAndScrollBarsTakeTheTheme)
{
    for (const bool dark : {false, true}) {
        AppTheme::instance().setSystemDark(dark);
        AppTheme::instance().refreshThemeForAppSettingMode();
        showGrid({QStringLiteral("amount")});
        grid->resize(500, 200);
        // With the grid at 500 by 200 this is x = 460 at half the header's height: under a section
        // when the column is 1000 wide, beyond it when the column is 160.
        const QPoint pastColumns(grid->width() - 40, AccountGridView::kHeaderHeight / 2);
        const QPoint groove(grid->width() - 30, grid->height() - 5);
        // A column wider than the grid is what brings up the horizontal scroll bar whose groove is
        // sampled.
        grid->setColumnWidth(0, 1000);
        // Pending layout and paint events must run before the grab, or the picture could still
        // show the old column width.
        drainEvents();
        const QImage wide = grid->grab().toImage();
        ASSERT_TRUE(grid->horizontalScrollBar()->isVisible());
        // The scroll bar's groove is the table's background, not a light default.
        EXPECT_EQ(wide.pixelColor(groove), ZyContextExtensions::backgroundColor()) << dark;
        // Past the last column the header keeps the fill of its sections.
        grid->setColumnWidth(0, 160);
        drainEvents();
        EXPECT_EQ(grid->grab().toImage().pixelColor(pastColumns), wide.pixelColor(pastColumns)) << dark;
    }
    // The loop ends in the dark theme, so it is undone here for the tests that follow.
    AppTheme::instance().setSystemDark(false);
    AppTheme::instance().refreshThemeForAppSettingMode();
}

TEST_F(AccountCellViews, DarkThemeAndEmptyTableStayReadable)
{
    AppTheme::instance().setSystemDark(true);
    AppTheme::instance().refreshThemeForAppSettingMode();
    showGrid({QStringLiteral("time"), QStringLiteral("account"), QStringLiteral("member"), QStringLiteral("tag"),
              QStringLiteral("other"), QStringLiteral("amount")});
    StatisticsFixture::saveScreenshot(*grid, QStringLiteral("statistics_dark"));
    // White at alpha 222 of 255, so the text is slightly softened against the dark background.
    EXPECT_EQ(AccountDataSource::cellPrimaryText(), QColor(255, 255, 255, 222));
    source->updateData({}, QString(), {});
    StatisticsFixture::saveScreenshot(*grid, QStringLiteral("statistics_empty"));
    EXPECT_EQ(source->rowCount(), 0);
    AppTheme::instance().setSystemDark(false);
    AppTheme::instance().refreshThemeForAppSettingMode();
}

} // namespace

namespace {

// These tests build a bare source without a grid, so they install the caches themselves.
TEST(AccountCellMembers, UnknownMemberShowsTheBarePlaceholder)
{
    StatisticsFixture::installCaches();
    BillBean bill = StatisticsFixture::bills().first();
    bill.members->members.first().mid = 404;
    AccountDataSource source({}, {QStringLiteral("member")});
    // The keyword equals the placeholder on purpose: the cell shows "/", but a placeholder is not
    // bill content, so it must neither count as a match nor be highlighted.
    source.updateData({bill}, QStringLiteral("/"), {});
    EXPECT_EQ(source.data(source.index(0, 0)).toString(), QStringLiteral("/"));
    EXPECT_FALSE(source.data(source.index(0, 0), AccountDataSource::KeywordMatchedRole).toBool());
    EXPECT_TRUE(source.data(source.index(0, 0), AccountDataSource::HighlightSpansRole).toList().isEmpty());
}

TEST(AccountCellChips, TagWithoutColourTakesTheTint)
{
    StatisticsFixture::installCaches();
    // Only the first bill is kept. It carries two tags, the first with a colour of its own and the
    // second without, so the second chip falls back to the theme's tint.
    AccountDataSource source(StatisticsFixture::bills().mid(0, 1), {QStringLiteral("tag")});
    const QVariantList chips = source.data(source.index(0, 0), AccountDataSource::TagChipsRole).toList();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips.at(0).toMap().value(QStringLiteral("color")).value<QColor>(), QColor(0xFF2196F3));
    EXPECT_EQ(chips.at(1).toMap().value(QStringLiteral("color")).value<QColor>(), AppTheme::instance().tintColor());
}

} // namespace
