#include "widgets/sheet/chooser_grid.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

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

// Six cells in rows of three between two line edits in an active window,
// each cell with a box of its own grey and its name in it.
struct ShownGrid
{
    ShownGrid()
    {
        ChooserGridLayout layout;
        layout.fixedColumns = 3;
        layout.cellHeight = 40;
        layout.mainSpacing = 8;
        layout.crossSpacing = 8;
        grid = new ChooserGrid(
            items({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                   QStringLiteral("e"), QStringLiteral("f")},
                  {QString(), QString(), QString(), QStringLiteral("G"), QStringLiteral("G"), QStringLiteral("G")}),
            layout,
            [this](QPainter &painter, const QRectF &cell, int index, ChooserGrid::CellState) {
                painter.fillRect(cell.adjusted(12, 12, -12, -12), QColor::fromHsv(0, 0, 120 + 20 * index));
                painter.setPen(Qt::black);
                painter.drawText(cell, Qt::AlignCenter, grid->items()[index].name);
            },
            [this](int index) { picked.append(index); });
        grid->setTakesFocusOnShow(false);
        auto *column = new QVBoxLayout(&window);
        column->addWidget(before);
        column->addWidget(grid);
        column->addWidget(after);
        window.resize(320, 240);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        before->setFocus(Qt::OtherFocusReason);
        drainEvents();
    }

    QPoint centreOf(int index) const { return grid->itemRect(index).center().toPoint(); }

    QWidget window;
    QLineEdit *before = new QLineEdit;
    QLineEdit *after = new QLineEdit;
    ChooserGrid *grid = nullptr;
    QList<int> picked;
};

TEST(ChooserGrid, TheKeysWalkTheCellsByTheirPlacesAndTabLeaves)
{
    ShownGrid shown;
    ChooserGrid *grid = shown.grid;
    QTest::keyClick(shown.before, Qt::Key_Tab);
    ASSERT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->focusedItem(), -1) << "the keyboard's cell waits for the first key";
    const struct
    {
        Qt::Key key;
        int cell;
    } moves[] = {{Qt::Key_Right, 0}, {Qt::Key_Right, 1}, {Qt::Key_Down, 4}, {Qt::Key_Down, 4},
                 {Qt::Key_Left, 3},  {Qt::Key_Left, 2},  {Qt::Key_Up, 2},   {Qt::Key_End, 5},
                 {Qt::Key_Right, 5}, {Qt::Key_Home, 0},  {Qt::Key_Left, 0}, {Qt::Key_Down, 3}};
    for (const auto &move : moves) {
        QKeyEvent press(QEvent::KeyPress, move.key, Qt::NoModifier);
        QApplication::sendEvent(grid, &press);
        EXPECT_TRUE(press.isAccepted()) << "an arrow at an edge does not scroll the page";
        EXPECT_EQ(grid->focusedItem(), move.cell) << QKeySequence(move.key).toString().toStdString();
    }
    QTest::keyClick(grid, Qt::Key_Enter);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(shown.picked, (QList<int> {3, 4}));

    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_TRUE(shown.after->hasFocus());
    QTest::keyClick(shown.after, Qt::Key_Backtab);
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->focusedItem(), 4) << "the keyboard's cell is kept across the visit";
}

TEST(ChooserGrid, AClickPicksTheCellUnderThePointerWhichAloneShowsTheHover)
{
    ShownGrid shown;
    ChooserGrid *grid = shown.grid;
    const QImage plain = grid->grab().toImage();
    QTest::mouseMove(grid->viewport(), shown.centreOf(4));
    drainEvents();
    EXPECT_EQ(grid->hoveredRow(), 4);
    const QImage hovered = grid->grab().toImage();
    const QRect cell = grid->itemRect(4).toAlignedRect();
    EXPECT_NE(hovered.copy(cell), plain.copy(cell)) << "the hovered cell looks as it did";
    for (const int other : {0, 1, 2, 3, 5}) {
        const QRect place = grid->itemRect(other).toAlignedRect();
        EXPECT_EQ(hovered.copy(place), plain.copy(place)) << other;
    }
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(grid->viewport(), &leave);
    drainEvents();
    EXPECT_EQ(grid->hoveredRow(), -1);
    EXPECT_EQ(grid->grab().toImage(), plain);

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, shown.centreOf(2));
    EXPECT_EQ(shown.picked, QList<int> {2});
    EXPECT_EQ(grid->focusedItem(), 2);
    // A press on one cell and a release on another picks neither; nor does
    // a click between the cells.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, shown.centreOf(0));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, shown.centreOf(1));
    const QRectF first = grid->itemRect(0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(int(first.right()) + 4, int(first.center().y())));
    EXPECT_EQ(shown.picked, QList<int> {2});
}

TEST(ChooserGrid, AssistiveToolsReadTheCellsAndAChangedItemRepaintsOnlyItsCell)
{
    ShownGrid shown;
    ChooserGrid *grid = shown.grid;
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->childCount(), 6);
    for (int index = 0; index < 6; ++index) {
        QAccessibleInterface *cell = face->child(index);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name), grid->items()[index].name);
        EXPECT_EQ(cell->text(QAccessible::Description), index < 3 ? QString() : QStringLiteral("G"));
        EXPECT_EQ(cell->rect(), grid->itemRect(index).toAlignedRect().translated(grid->mapToGlobal(QPoint(0, 0))))
            << index;
    }
    grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Right);
    ASSERT_NE(face->focusChild(), nullptr);
    EXPECT_EQ(face->focusChild()->text(QAccessible::Name), QStringLiteral("b"));

    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(grid->model(), &QAbstractItemModel::dataChanged);
    shown.before->setFocus(Qt::OtherFocusReason);
    drainEvents();
    const QImage was = grid->grab().toImage();
    grid->setItem(4, {QStringLiteral("E!"), QStringLiteral("G")});
    drainEvents();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(face->child(4)->text(QAccessible::Name), QStringLiteral("E!"));
    const QImage now = grid->grab().toImage();
    const QRect cell = grid->itemRect(4).toAlignedRect();
    EXPECT_NE(now.copy(cell), was.copy(cell));
    QImage rest = now;
    QImage restWas = was;
    QPainter(&rest).fillRect(cell, Qt::magenta);
    QPainter(&restWas).fillRect(cell, Qt::magenta);
    EXPECT_EQ(rest, restWas) << "only the changed cell looks different";
    // Typing filters by the new name.
    grid->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(grid, Qt::Key_Exclam);
    EXPECT_EQ(grid->visibleItems(), QList<int> {4});
}

} // namespace
