#pragma once

#include "support/test_environment.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/swipe_list_view.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include <functional>

// Presses `surface` at `from`, drags to the left past the swipe distance and
// releases: the actions of the row under it slide out.
inline void swipeLeftFrom(QWidget *surface, QPoint from)
{
    const QPoint to = from - QPoint(SwipeActionCell::kSwipeDistance + 6, 0);
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    QTest::mouseMove(surface, to);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
}

// The same over `row` of a painted list, near its end.
inline void swipeListRow(SwipeListView *list, int row)
{
    const QRect place = list->rowRect(row);
    swipeLeftFrom(list->viewport(), QPoint(place.right() - 30, place.center().y()));
}

// The same over a row that is a cell of its own.
inline void swipeCellRow(SwipeActionCell *cell)
{
    swipeLeftFrom(cell, QPoint(cell->width() - 30, cell->height() / 2));
}

// What a person does to the rows of a list whose actions lie behind them.
// Each row is clicked over its amount at the end, where the delete button
// would slide out: only the row's own tap may follow, which `tapped` checks
// and undoes (closing what it opened). Then each row is dragged to the left,
// which slides its actions out. `cells` reads the rows afresh each time, as a
// list may rebuild them.
inline void checkSwipeRowsTapOnClickAndOpenOnDrag(const std::function<QList<SwipeActionCell *>()> &cells,
                                                  const std::function<bool()> &tapped)
{
    const qsizetype count = cells().size();
    ASSERT_GT(count, 0);
    for (qsizetype row = 0; row < count; ++row) {
        QPointer<SwipeActionCell> cell = cells().value(row);
        ASSERT_NE(cell, nullptr) << row;
        const QPoint amount(cell->width() - 30, cell->height() / 2);
        QTest::mouseClick(cell, Qt::LeftButton, {}, amount);
        if (cell)
            EXPECT_FALSE(cell->actionsShown()) << "row " << row << ": a click slid the actions out";
        EXPECT_TRUE(tapped()) << "row " << row << ": the click did not open the row";
    }
    for (qsizetype row = 0; row < count; ++row) {
        SwipeActionCell *cell = cells().value(row);
        ASSERT_NE(cell, nullptr) << row;
        swipeCellRow(cell);
        EXPECT_TRUE(cell->actionsShown()) << "row " << row << ": a drag left the actions hidden";
        cell->setActionsShown(false);
    }
}

