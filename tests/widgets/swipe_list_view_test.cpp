/*
 * Exercises a list view whose rows slide open, using three fixed rows named a, b and c. Overrides
 * in the view turn taps and actions into strings such as "open b" or "edit b" in a list owned by
 * the fixture, so the tests can check what ran, on which row and in which order. Mouse events go
 * to the viewport and key events to the view itself. Positions are worked out from the row
 * rectangles and the button constants of the swipe cell.
 */
#include "widgets/swipe_list_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTest>

namespace {

// Rows of 60 points, each with a delete and an edit action behind it.
class ThreeRows : public SwipeListView
{
public:
    explicit ThreeRows(QStringList *ran)
        : ran_(ran)
    {
        setModel(new QStringListModel({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, this));
        setItemDelegate(new RowDelegate(this));
    }

    // The lambdas copy the pointer and the row's name, not a reference to a local, so an action
    // can run after this call has returned and still names the row it was made for.
    QList<SwipeCellAction> actionsAt(int row) const override
    {
        QStringList *ran = ran_;
        const QString name = model()->index(row, 0).data().toString();
        return {{AppIcon::deleteOutline, Qt::red, QStringLiteral("删除"),
                 [ran, name] { ran->append(QStringLiteral("delete ") + name); }},
                {AppIcon::edit, Qt::blue, QStringLiteral("编辑"),
                 [ran, name] { ran->append(QStringLiteral("edit ") + name); }}};
    }
    void open(int row) override { ran_->append(QStringLiteral("open ") + model()->index(row, 0).data().toString()); }

protected:
    // Takes no notice of the width it is given, as the rows have a fixed height. The 60 has to
    // agree with the delegate's size hint: three rows make 180, the height the fixture gives the
    // list.
    int rowsHeight(int) const override { return 60 * count(); }

private:
    class RowDelegate : public QStyledItemDelegate
    {
    public:
        using QStyledItemDelegate::QStyledItemDelegate;
        QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {300, 60}; }
    };

    QStringList *ran_;
};

class SwipeList : public ::testing::Test
{
protected:
    // The wait's result is kept instead of asserted, since gtest's ASSERT macros return from the
    // function and cannot be used in a constructor. The keyboard test asserts it before it relies
    // on focus.
    SwipeList()
        : list(&ran)
    {
        list.resize(320, 180);
        list.show();
        list.activateWindow();
        active = QTest::qWaitForWindowActive(&list);
    }

    // Drags `row` to the left by more than a swipe.
    void swipe(int row)
    {
        const QPoint from(200, list.rowRect(row).center().y());
        const QPoint to = from - QPoint(SwipeActionCell::kSwipeDistance + 4, 0);
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, from);
        // A move changes no button, so the button is NoButton, while the held left button goes in
        // the buttons argument. That is what marks this as a drag and not as hovering.
        QMouseEvent drag(QEvent::MouseMove, QPointF(to), list.viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(list.viewport(), &drag);
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, to);
    }
    // The middle of action `index` of an open `row` (two buttons at its end).
    QPoint buttonAt(int row, int index) const
    {
        // QRect::right() is the last column inside the rectangle, so 1 is added to get the edge.
        // From there button 1 ends one gap in, as its factor is 0; button 0 ends a further button
        // and gap to the left. Half a button back from that end is the middle.
        const QRect shown = list.rowRect(row);
        const int right = shown.right() + 1 - SwipeActionCell::kButtonGap
            - (1 - index) * (SwipeActionCell::kButtonSize + SwipeActionCell::kButtonGap);
        return QPoint(right - SwipeActionCell::kButtonSize / 2, shown.center().y());
    }

    QStringList ran;
    // Holds a pointer to `ran`, which is declared before it and so is still alive while the list
    // is destroyed.
    ThreeRows list;
    bool active = false;
};

TEST_F(SwipeList, ADragOpensOneRowWhichClosesOnAnotherRowOrAClickBesideItsButtons)
{
    swipe(0);
    EXPECT_TRUE(list.actionsShown(0));
    EXPECT_GT(list.slideOf(0), 0) << "the content gives way for the buttons";
    EXPECT_FALSE(list.actionsShown(1));
    // The pointer moving on to another row closes the open one.
    QTest::mouseMove(list.viewport(), list.rowRect(1).center());
    EXPECT_FALSE(list.actionsShown(0));

    swipe(2);
    ASSERT_TRUE(list.actionsShown(2));
    // At x 20 the click is on the open row but far from the buttons at its end, so it closes the
    // row and is not passed on as a tap.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, list.rowRect(2).center().y()));
    EXPECT_FALSE(list.actionsShown(2));
    EXPECT_TRUE(ran.isEmpty()) << "neither the drag nor the closing click taps: " << ran.join(u',').toStdString();
}

TEST_F(SwipeList, AnOpenRowsButtonRunsItsActionOnceAndClosesTheRow)
{
    swipe(1);
    ASSERT_TRUE(list.actionsShown(1));
    // Moving within the open row keeps it open, unlike a move onto another row; otherwise the
    // click would tap the row instead of running the edit action.
    QTest::mouseMove(list.viewport(), buttonAt(1, 1));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, buttonAt(1, 1));
    EXPECT_EQ(ran, (QStringList {QStringLiteral("edit b")}));
    EXPECT_FALSE(list.actionsShown(1));
    // Closed, the same spot is the row's own: a click taps it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, buttonAt(1, 1));
    EXPECT_EQ(ran, (QStringList {QStringLiteral("edit b"), QStringLiteral("open b")}));
}

TEST_F(SwipeList, KeysOpenDeleteAndWalkTheButtons)
{
    ASSERT_TRUE(active);
    // The window's activation gave the list the keyboard; Tab brings it back.
    list.clearFocus();
    // Qt sends no focus event to a widget that already has the keyboard, which is why it is
    // cleared first. The Tab reason tells the list how the keyboard came.
    list.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list.hasFocus());
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_TRUE(list.actionsShown(0)) << "the keyboard on a row shows its actions";
    // Down goes from row 0 to row 1, so Return opens b and Delete runs b's delete action. Two Tabs
    // then reach action 1, and Space runs it as "edit b".
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Return);
    QTest::keyClick(&list, Qt::Key_Delete);
    QTest::keyClick(&list, Qt::Key_Tab);
    QTest::keyClick(&list, Qt::Key_Tab);
    EXPECT_EQ(list.focusedAction(), 1);
    QTest::keyClick(&list, Qt::Key_Space);
    QTest::keyClick(&list, Qt::Key_End);
    EXPECT_EQ(list.focusedAction(), -1) << "moving the row puts the keyboard on the row itself";
    // End went to the last row with no action focused, so the same key that ran an action before
    // now opens c.
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(ran,
              (QStringList {QStringLiteral("open b"), QStringLiteral("delete b"), QStringLiteral("edit b"),
                            QStringLiteral("open c")}));
}

} // namespace
