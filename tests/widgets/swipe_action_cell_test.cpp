/*
 * Drives one swipe cell with synthetic mouse, key and context menu events, then checks which
 * callbacks ran and where the content and the buttons ended up. The fixture hands the cell
 * callbacks that append a word to one shared list, so a tap, an action and no reaction at all can
 * be told apart by reading that list. The tests open the row by different gestures, close it with
 * a click and compare its geometry with that of the closed row.
 */
#include "widgets/swipe_action_cell.h"

#include "support/click_sound_recorder.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QTest>

namespace {

// A row with a delete and an edit action, shown in a window of its own.
class SwipeRow : public ::testing::Test
{
protected:
    SwipeRow()
        : cell(new QLabel(QStringLiteral("¥15.00")),
               {{AppIcon::deleteOutline, Qt::red, QStringLiteral("删除"),
                 [this] { ran.append(QStringLiteral("delete")); }},
                {AppIcon::edit, Qt::blue, QStringLiteral("编辑"), [this] { ran.append(QStringLiteral("edit")); }}},
               [this] { ran.append(QStringLiteral("tap")); }, {})
    {
        cell.resize(320, 72);
        cell.show();
        QApplication::setActiveWindow(&cell);
        QApplication::processEvents();
    }

    // In the cell's own coordinates, as the QTest calls expect: with the 320 by 72 cell this is
    // (280, 36).
    QPoint amountSpot() const { return QPoint(cell.width() - 40, cell.height() / 2); }

    ClickSoundRecorder sounds;
    QStringList ran;
    // Declared after `ran`, so it is built later and destroyed first; its callbacks append to
    // `ran` and must not outlive it.
    SwipeActionCell cell;
};

TEST_F(SwipeRow, AClickOnlyTapsTheRowAndASecondClickNeverLandsOnAnAction)
{
    // Where the delete button would slide out, over the amount.
    for (int click = 0; click < 2; ++click) {
        QTest::mouseClick(&cell, Qt::LeftButton, {}, amountSpot());
        EXPECT_FALSE(cell.actionsShown()) << click;
    }
    // A press and release a few pixels apart is a click too.
    QTest::mousePress(&cell, Qt::LeftButton, {}, amountSpot());
    QTest::mouseRelease(&cell, Qt::LeftButton, {}, amountSpot() + QPoint(1, 1));
    EXPECT_FALSE(cell.actionsShown());
    // Two taps from the loop and one from the separate press and release, with no action in
    // between.
    EXPECT_EQ(ran, QStringList(3, QStringLiteral("tap")));
}

TEST_F(SwipeRow, ADragRightClickOrMenuKeySlidesTheActionsOut)
{
    struct Case
    {
        const char *name;
        std::function<void()> open;
        bool keyboardOnFirst;
    };
    const Case cases[] = {
        {"drag to the left",
         [this] {
             QTest::mousePress(&cell, Qt::LeftButton, {}, amountSpot());
             QTest::mouseMove(&cell, amountSpot() - QPoint(SwipeActionCell::kSwipeDistance + 2, 0));
             QTest::mouseRelease(&cell, Qt::LeftButton, {},
                                 amountSpot() - QPoint(SwipeActionCell::kSwipeDistance + 2, 0));
         },
         false},
        {"right click",
         [this] {
             QTest::mouseClick(&cell, Qt::RightButton, {}, amountSpot());
             // QTest's click delivers only the press and the release to the widget, so the menu
             // event a platform sends for a right click is sent by hand.
             QContextMenuEvent menu(QContextMenuEvent::Mouse, amountSpot(), cell.mapToGlobal(amountSpot()));
             QApplication::sendEvent(&cell, &menu);
         },
         false},
        {"menu key",
         [this] {
             cell.setFocus(Qt::MouseFocusReason);
             QTest::keyClick(&cell, Qt::Key_Menu);
         },
         true},
    };
    // Taken before a case runs: the open row is held against it for its left edge, and the closed
    // row for its whole geometry.
    const QRect closed = cell.content()->geometry();
    for (const Case &test : cases) {
        ran.clear();
        // Each case starts from a closed row and an empty list, whatever the case before it left
        // behind.
        cell.setActionsShown(false);
        test.open();
        EXPECT_TRUE(cell.actionsShown()) << test.name;
        // The row's end gives way: the amount there sits beside the buttons,
        // never under them.
        EXPECT_EQ(cell.content()->x(), closed.x()) << test.name;
        EXPECT_LE(cell.content()->geometry().right(), cell.actionButtons().first()->geometry().left()) << test.name;
        for (const QAbstractButton *button : cell.actionButtons())
            EXPECT_TRUE(cell.rect().contains(button->geometry())) << test.name;
        EXPECT_TRUE(ran.isEmpty()) << test.name << ": opening taps nothing";
        // Only the menu key moves the keyboard onto the first button; a drag or a right click
        // leaves it elsewhere.
        EXPECT_EQ(cell.actionButtons().first()->hasFocus(), test.keyboardOnFirst) << test.name;
        // A click on the open row closes it and taps nothing.
        QTest::mouseClick(&cell, Qt::LeftButton, {}, QPoint(20, cell.height() / 2));
        EXPECT_FALSE(cell.actionsShown()) << test.name;
        EXPECT_TRUE(ran.isEmpty()) << test.name;
        EXPECT_EQ(cell.content()->geometry(), closed) << test.name << ": the row came back in place";
    }
    // Opened, the delete button does its work.
    QTest::keyClick(&cell, Qt::Key_Menu);
    // The last case left `ran` empty, so the exact list below also shows that the action ran once
    // and no tap came with it.
    QTest::mouseClick(cell.actionButtons().first(), Qt::LeftButton);
    EXPECT_EQ(ran, QStringList {QStringLiteral("delete")});
    EXPECT_FALSE(cell.actionsShown());
}

} // namespace
