/*
 * Checks the bill type picker in its default style and in styles 1 and 2, partly through static
 * calls for columns, panel position and labels, partly through a live widget. sampleTypes() fills
 * both the options and BillTypeManager, and Grid puts the widget into a shown window, so a size is
 * laid out before anything is tapped or measured. Choices come back through onChanged into
 * Grid::reported, which the tests read as an ordered log. The type manager, the database and the
 * type page opener are shared by the whole process, so the tests that open the database or set the
 * opener undo that themselves.
 */
#include "widgets/bill_edit_type_widget.h"

#include "core/db/db.h"
#include "core/managers/bill_type_manager.h"
#include "support/test_database.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Icon and income are the same for all beans, so the tests differ in id, name and parent alone.
// Leaving out father makes a top-level type.
BillTypeBean type(qint64 tid, const QString &name, std::optional<qint64> father = std::nullopt)
{
    BillTypeBean bean;
    bean.tid = tid;
    bean.name = name;
    bean.fatherTid = father;
    bean.icon = QStringLiteral("qita");
    bean.income = 2;
    return bean;
}

// Parents 3 (四个子), 10 and 20, sub-types of 3 and of 20; 99 is a sub-type
// whose parent is not among the types.
QList<BillTypeBean> sampleTypes()
{
    // The order counts: the top-level entries come out as 3, 10, 20, 99, and the panel index and
    // fatherTypes() checks rely on those positions.
    return {type(3, QStringLiteral("餐饮")),    type(31, QStringLiteral("早餐"), 3),
            type(32, QStringLiteral("午餐"), 3), type(33, QStringLiteral("下午茶点"), 3),
            type(10, QStringLiteral("美妆")),    type(20, QStringLiteral("交通")),
            type(21, QStringLiteral("地铁"), 20), type(99, QStringLiteral("孤儿"), 77)};
}

// Keeps the widget, its window and the log of its choices together. The onChanged callback
// captures this, so a Grid has to stay where it was constructed; after a move the callback would
// still write into the old object.
struct Grid
{
    explicit Grid(BillEditTypeOptions options, int width = 420)
    {
        BillTypeManager::instance().setTypesForTest(sampleTypes());
        // A null choice is logged as 0, which no sample type uses as its id.
        options.onChanged = [this](std::optional<qint64> tid) { reported.append(tid.value_or(0)); };
        window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        // The window is the parent and deletes the widget, so grid is a plain pointer that is
        // valid as long as window lives.
        grid = new BillEditTypeWidget(std::move(options), window.get());
        column->addWidget(grid);
        window->resize(width, 600);
        window->show();
        // Runs the events queued by show() and resize(), so the layout has given the grid its
        // width before a test uses it.
        QApplication::processEvents();
    }

    QList<qint64> reported;
    std::unique_ptr<QWidget> window;
    BillEditTypeWidget *grid = nullptr;
};

// The column count is the width divided by 70, rounded down but at least 5, and the cell is the
// width divided by that count, rounded down. For 500 this is 7 columns of 71; for 300 the division
// gives 4, the minimum makes it 5, and the cells shrink to 60.
TEST(BillEditTypeWidget, NormalColumnsForWidthsFrom400To1600)
{
    const struct
    {
        double width;
        int columns;
        int cell;
    } cases[] = {
        {300, 5, 60},   {400, 5, 80},    {420, 6, 70},    {500, 7, 71},    {700, 10, 70},   {735, 10, 73},
        {800, 11, 72},  {1000, 14, 71},  {1200, 17, 70},  {1237, 17, 72},  {1400, 20, 70},  {1600, 22, 72},
    };
    for (const auto &c : cases) {
        const BillEditTypeWidget::Columns columns = BillEditTypeWidget::normalColumns(c.width);
        EXPECT_EQ(columns.count, c.columns) << c.width;
        EXPECT_EQ(columns.cellWidth, c.cell) << c.width;
        // The inline look keeps 10 of the width for its margins.
        const BillEditTypeWidget::Columns inner = BillEditTypeWidget::inlineColumns(c.width);
        EXPECT_EQ(inner.count, std::max(5, int((c.width - 10) / 70))) << c.width;
        EXPECT_LE(inner.count * inner.cellWidth, c.width - 10);
    }
    // Starts at 400 because the minimum of 5 columns squeezes cells below 70 on widths under 350,
    // where the first check would fail.
    for (int width = 400; width <= 1600; width += 50) {
        const BillEditTypeWidget::Columns columns = BillEditTypeWidget::normalColumns(width);
        EXPECT_GE(columns.cellWidth, 70);
        EXPECT_LE(columns.count * columns.cellWidth, width);
        EXPECT_GT((columns.count + 1) * columns.cellWidth, width) << "no room for another column";
    }
}

TEST(BillEditTypeWidget, InlinePanelGoesAfterTheChosenRow)
{
    // Index 7 in rows of 5 lies in the second row, which ends before index 10. The result is
    // capped at the number of entries: the row of index 11 would end at 15, but there are 12.
    EXPECT_EQ(BillEditTypeWidget::panelInsertIndex(7, 5, 12), 10);
    EXPECT_EQ(BillEditTypeWidget::panelInsertIndex(11, 5, 12), 12) << "appended after the last entry";
    EXPECT_EQ(BillEditTypeWidget::panelInsertIndex(0, 5, 3), 3);
    EXPECT_EQ(BillEditTypeWidget::panelInsertIndex(4, 5, 20), 5);

    // 400 wide: 384 for the entries, 6 fit a row.
    using Place = BillEditTypeWidget::PanelPlace;
    // The three values are the left edge, the width and the arrow's offset inside the panel. Two
    // entries of 60 plus 16 make 136, and 200 - 68 puts the left edge at 132.
    EXPECT_EQ(BillEditTypeWidget::panelPlace(400, 2, 200), (Place {132, 136, 68})) << "centred on the arrow";
    // Centring would start the panel at 30 - 68 = -38. The edge is held at 0 and the arrow moves
    // off centre instead, so it still points at 30.
    EXPECT_EQ(BillEditTypeWidget::panelPlace(400, 2, 30), (Place {0, 136, 30})) << "kept inside on the left";
    // The left edge stops at 400 - 136 = 264, which leaves the arrow at 390 - 264 = 126.
    EXPECT_EQ(BillEditTypeWidget::panelPlace(400, 2, 390), (Place {264, 136, 126})) << "and on the right";
    // A full panel spans the width less equal margins of (384 mod 60) / 2.
    EXPECT_EQ(BillEditTypeWidget::panelPlace(400, 9, 100), (Place {12, 376, 88}));

    BillEditTypeOptions options;
    options.types = sampleTypes();
    options.typeChooseStyle = 1;
    options.selectedTid = 21; // under 交通, the third top-level entry
    // The row of index 2 would end at 5, but with 4 entries the panel index is capped at 4.
    Grid grid(options, 420);
    // 410 for the entries: 5 a row; 交通 sits at index 2 of 4 entries.
    EXPECT_EQ(grid.grid->panelIndex(), std::optional<int>(4));
    options.selectedTid = 10; // no sub-types, no panel
    grid.grid->setOptions(options);
    EXPECT_EQ(grid.grid->panelIndex(), std::nullopt);
}

TEST(BillEditTypeWidget, ScaledLabelsAndTheSelectedSubTypeLabel)
{
    // Sizes scale by the second argument over 14, so 14 leaves them unchanged.
    EXPECT_EQ(BillEditTypeWidget::scaleFontSize(14, 14), 14);
    EXPECT_EQ(BillEditTypeWidget::scaleFontSize(12, 14), 12);
    EXPECT_EQ(BillEditTypeWidget::scaleFontSize(14, 16), 16);
    EXPECT_EQ(BillEditTypeWidget::scaleFontSize(12, 16), 14); // 13.7 rounds up
    EXPECT_EQ(BillEditTypeWidget::selectedSubLabel(QStringLiteral("餐饮"), QStringLiteral("早餐")),
              QStringList {QStringLiteral("餐饮·早餐")});
    EXPECT_EQ(BillEditTypeWidget::selectedSubLabel(QStringLiteral("日常用"), QStringLiteral("水费")),
              (QStringList {QStringLiteral("日常用"), QStringLiteral("水费")}));
}

TEST(BillEditTypeWidget, TopLevelEntriesKeepOrphansAndAddOwnEntries)
{
    // The recent entry depends on stored bills, so the test needs a database known to be empty.
    openFreshDatabase();
    BillEditTypeOptions options;
    options.types = sampleTypes();
    options.showCustom = true;
    Grid grid(options);
    QList<qint64> tids;
    for (const BillTypeBean &entry : grid.grid->fatherTypes())
        tids.append(entry.tid.value_or(0));
    EXPECT_EQ(tids, (QList<qint64> {3, 10, 20, 99, kSettingsTypeTid})) << "a sub-type without its parent stands alone";
    EXPECT_EQ(grid.grid->sonTypes(3).size(), 3);
    // No bills yet: the recent entry is missing even when asked for.
    options.showRecent = true;
    grid.grid->setOptions(options);
    EXPECT_TRUE(grid.grid->recentTypes().isEmpty());
    EXPECT_EQ(grid.grid->fatherTypes().first().tid, std::optional<qint64>(3));
    DB::instance().close();
}

TEST(BillEditTypeWidget, NormalStyleBubblePicksASubTypeOrTheParent)
{
    BillEditTypeOptions options;
    options.types = sampleTypes();
    options.selectedTid = 0;
    Grid grid(options);
    grid.grid->tapCell(10);
    EXPECT_EQ(grid.reported, QList<qint64> {10}) << "a type without sub-types is picked at once";

    // A type with sub-types is not reported on the tap itself; the choice waits until an entry or
    // the barrier is tapped.
    grid.grid->tapCell(3);
    EXPECT_EQ(grid.grid->bubbleTids(), (QList<qint64> {31, 32, 33}));
    grid.grid->tapBubbleEntry(32);
    EXPECT_EQ(grid.reported, (QList<qint64> {10, 32}));
    EXPECT_TRUE(grid.grid->bubbleTids().isEmpty());

    grid.grid->tapCell(3);
    grid.grid->tapBubbleBarrier();
    EXPECT_EQ(grid.reported, (QList<qint64> {10, 32, 3})) << "tapping outside picks the parent itself";

    // A click on the barrier itself does the same.
    grid.grid->tapCell(20);
    ASSERT_EQ(grid.grid->bubbleTids(), QList<qint64> {21});
    // childAt() finds the topmost child near the bottom left corner, away from the first rows of
    // cells, and the window takes the click if there is none. The point (5, 5) is in the
    // coordinates of the widget that was found.
    QTest::mouseClick(grid.window.get()->childAt(5, 590) ? grid.window->childAt(5, 590) : grid.window.get(),
                      Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_EQ(grid.reported.last(), 20);

    // Resizing the window closes the bubble and reports nothing.
    grid.grid->tapCell(3);
    ASSERT_FALSE(grid.grid->bubbleTids().isEmpty());
    grid.window->resize(500, 600);
    QApplication::processEvents();
    EXPECT_TRUE(grid.grid->bubbleTids().isEmpty());
    // The four reports are 10, 32, 3 and 20; a resize that picked the parent would add a fifth.
    EXPECT_EQ(grid.reported.size(), 4);
}

TEST(BillEditTypeWidget, SelectionFollowsTheSelectedTypeOrItsParent)
{
    BillEditTypeOptions options;
    options.types = sampleTypes();
    options.selectedTid = 31;
    Grid normal(options);
    ASSERT_TRUE(normal.grid->cellRect(3)); // the parent's cell stands for its sub-type
    options.typeChooseStyle = 2;
    // Each Grid takes the options by value and installs its own log, so one options object can be
    // changed and reused.
    Grid flow(options);
    // Every card lists its sub-types as chips; a chip tap picks it.
    ASSERT_TRUE(flow.grid->cellRect(32));
    flow.grid->tapCell(32);
    flow.grid->tapCell(10);
    EXPECT_EQ(flow.reported, (QList<qint64> {32, 10}));
    // A selection that names no cached type selects nothing and breaks nothing.
    options.selectedTid = 4242;
    options.typeChooseStyle = 1;
    Grid stray(options);
    EXPECT_EQ(stray.grid->panelIndex(), std::nullopt);
}

TEST(BillEditTypeWidget, SettingsEntryOpensThePageForTheBook)
{
    BillBookBean local;
    local.bid = 1;
    BillBookBean subset = local;
    subset.types = QStringLiteral("3,10");
    BillBookBean shared = subset;
    shared.sBid = QStringLiteral("s-1");
    using Page = BillTypePageRequest::Page;
    // Without a book, or with a book that has no type list, all types open. A type list leads to
    // the book's page, and a shared id wins over the list, since shared carries both.
    EXPECT_EQ(BillEditTypeWidget::typePageRequest(std::nullopt, 2).page, Page::allTypes);
    EXPECT_EQ(BillEditTypeWidget::typePageRequest(local, 2).page, Page::allTypes);
    EXPECT_EQ(BillEditTypeWidget::typePageRequest(subset, 1).page, Page::bookTypes);
    EXPECT_EQ(BillEditTypeWidget::typePageRequest(shared, 2).page, Page::shareBook);

    QList<BillTypePageRequest> opened;
    BillEditTypeWidget::setTypePageOpener([&](QWidget *, BillTypePageRequest request) { opened.append(request); });
    BillEditTypeOptions options;
    options.types = sampleTypes();
    options.showCustom = true;
    options.book = subset;
    options.income = 2;
    Grid grid(options);
    grid.grid->tapCell(kSettingsTypeTid);
    // The opener is static and captures opened by reference. It is removed before the ASSERT
    // lines, which can leave the test early and would otherwise keep a dangling reference
    // installed.
    BillEditTypeWidget::setTypePageOpener({});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().page, Page::bookTypes);
    ASSERT_TRUE(opened.first().book);
    EXPECT_EQ(opened.first().book->types, subset.types);
    EXPECT_EQ(opened.first().income, 2);
    // The settings entry opens a page and must not count as a choice of type.
    EXPECT_TRUE(grid.reported.isEmpty());
}

} // namespace
