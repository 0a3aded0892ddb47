#include "widgets/sheet/chooser_grid.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>

namespace {

QList<ChooserGrid::Item> items(const QStringList &names, const QStringList &sections = {})
{
    QList<ChooserGrid::Item> list;
    for (int i = 0; i < names.size(); ++i)
        list.append({names[i], sections.value(i)});
    return list;
}

TEST(ChooserGrid, ColumnsAndCellsFollowTheWidth)
{
    ChooserGridLayout layout;
    layout.minCellWidth = 80;
    layout.crossSpacing = 4;
    layout.padding = QMargins(8, 0, 8, 0);
    layout.aspectRatio = 0.8;
    ChooserGrid grid(items({QStringLiteral("a")}), layout, {}, {});
    const struct
    {
        double width;
        int columns;
        double cellWidth;
    } cases[] = {{400, 4, 93}, {100, 1, 84}, {30, 1, 14}, {188, 2, 84}};
    for (const auto &c : cases) {
        EXPECT_EQ(grid.columnsFor(c.width), c.columns) << c.width;
        EXPECT_DOUBLE_EQ(grid.cellWidthFor(c.width), c.cellWidth) << c.width;
        EXPECT_DOUBLE_EQ(grid.cellHeightFor(c.width), c.cellWidth / 0.8) << c.width;
    }
    layout.fixedColumns = 3;
    ChooserGrid fixed(items({QStringLiteral("a")}), layout, {}, {});
    EXPECT_EQ(fixed.columnsFor(100), 3);
}

TEST(ChooserGrid, SectionsStartRowsUnderTheirHeaders)
{
    ChooserGridLayout layout;
    layout.minCellWidth = 100;
    layout.cellHeight = 30;
    layout.mainSpacing = 10;
    layout.sectionHeaderHeight = 20;
    ChooserGrid grid(items({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")},
                           {QString(), QString(), QStringLiteral("G"), QStringLiteral("G")}),
                     layout, {}, {});
    grid.resize(300, 200);
    EXPECT_EQ(grid.itemRect(1), QRectF(100, 0, 100, 30));
    // A new section: after the row (30 + 10), under its 20-high header.
    EXPECT_EQ(grid.itemRect(2), QRectF(0, 60, 100, 30));
    EXPECT_EQ(grid.itemRect(3), QRectF(100, 60, 100, 30));
    EXPECT_EQ(grid.heightForWidth(300), 90);
}

TEST(ChooserGrid, TypingFiltersAndTheKeysPick)
{
    QList<int> picked;
    ChooserGrid grid(items({QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("Taxi")}), {}, {},
                     [&picked](int index) { picked.append(index); });
    grid.resize(300, 200);
    grid.show();
    // Composed text filters as typed text does.
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("午"));
    QApplication::sendEvent(&grid, &composed);
    EXPECT_EQ(grid.filterText(), QStringLiteral("午"));
    EXPECT_EQ(grid.visibleItems(), QList<int> {1});
    EXPECT_EQ(grid.focusedItem(), 1) << "the first match takes the focus";
    QTest::keyClick(&grid, Qt::Key_Backspace);
    EXPECT_TRUE(grid.filterText().isEmpty());
    QTest::keyClicks(&grid, QStringLiteral("TA"));
    EXPECT_EQ(grid.visibleItems(), QList<int> {2}) << "case does not matter";
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(picked, QList<int> {2});
    // Picking a hidden item does nothing.
    grid.pick(0);
    EXPECT_EQ(picked, QList<int> {2});

    // Escape clears the text first; with nothing typed it is left to the
    // dialog.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&grid, &escape);
    EXPECT_TRUE(escape.isAccepted());
    EXPECT_TRUE(grid.filterText().isEmpty());
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&grid, &again);
    EXPECT_FALSE(again.isAccepted());

    // Without Enter picking, Space still picks and Enter goes on.
    grid.setEnterPicks(false);
    grid.setFocusedItem(0);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&grid, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(picked, (QList<int> {2, 0}));
}

} // namespace
