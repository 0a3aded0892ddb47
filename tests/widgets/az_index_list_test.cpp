// The A-Z list's pinned letter header, its letter keys and the actions
// behind its rows; the keyboard, the pointer and assistive tools on its
// rows, and new titles patching their rows; the same for the contacts'
// and merchants' list.
#include "widgets/az_index_list.h"
#include "widgets/sheet/group_az_list.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Gives each letter perLetter rows titled by letter and index: items(3, {"B", "A"}) yields B0, B1,
// B2, A0, A1, A2, in the order given and not sorted. Pressing a row's action appends its title to
// *pressed, so that list must outlive the items.
QList<AzIndexItem> items(int perLetter, const QStringList &letters, QStringList *pressed)
{
    QList<AzIndexItem> made;
    for (const QString &letter : letters) {
        for (int index = 0; index < perLetter; ++index) {
            AzIndexItem item;
            item.letter = letter;
            item.title = letter + QString::number(index);
            SwipeCellAction action;
            action.label = QStringLiteral("archive");
            // The closure keeps its own copy of the title, so it still names the right row once
            // this loop's item is gone.
            const QString title = item.title;
            action.onPress = [pressed, title] { pressed->append(title); };
            item.actions = {action};
            made.append(item);
        }
    }
    return made;
}

TEST(AzIndexList, TheLetterAtTheTopStaysPinnedAndLetterKeysJump)
{
    QStringList pressed;
    QList<int> tapped;
    AzIndexList list([&tapped](int index) { tapped.append(index); });
    list.resize(320, 300);
    list.setItems(items(6, {"#", "A", "K"}, &pressed));
    list.show();
    drainEvents();
    EXPECT_EQ(list.stickyLetter(), QStringLiteral("#"));
    // With six rows to a letter, rows 0 to 5 are #, 6 to 11 are A and 12 to 17 are K, so row 8 is
    // the third A row. rowRect counts from the top of the content, which lets its top serve as the
    // scroll value.
    list.verticalScrollBar()->setValue(int(list.rowRect(8).top()));
    EXPECT_EQ(list.stickyLetter(), QStringLiteral("A")) << "inside the A rows";

    list.setFocus();
    QTest::keyClick(&list, Qt::Key_K);
    EXPECT_EQ(list.items().at(list.focusedRow()).letter, QStringLiteral("K"));
    EXPECT_EQ(list.stickyLetter(), QStringLiteral("K"));
    // No item is filed under Z, so the row reached with K has to stay the focused one.
    QTest::keyClick(&list, Qt::Key_Z);
    EXPECT_EQ(list.items().at(list.focusedRow()).letter, QStringLiteral("K")) << "a letter without rows does nothing";
    QTest::keyClick(&list, Qt::Key_Return);
    // The callback gets the row's index in the list's own filed order, the same one focusedRow and
    // items() use.
    EXPECT_EQ(tapped, QList<int> {list.focusedRow()});

    // The row's action runs from its button.
    const int row = list.focusedRow();
    list.showActionsOf(row);
    // These rectangles are already in viewport coordinates: the list is scrolled down to K here,
    // and the click below uses them without taking off the scroll value.
    const QList<QRectF> buttons = list.actionRects(row);
    ASSERT_EQ(buttons.size(), 1);
    QTest::mouseMove(list.viewport(), buttons.first().center().toPoint());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, buttons.first().center().toPoint());
    EXPECT_EQ(pressed, QStringList {list.items().at(row).title});
    // The single entry is the Return key's tap from before; the button press must not add a second
    // one.
    EXPECT_EQ(tapped.size(), 1) << "pressing an action is no tap on the row";
}

TEST(AzIndexList, TheRowsTakeTheKeysThePointerAndAssistiveToolsAndPatchInPlace)
{
    QStringList pressed;
    QList<int> tapped;
    // The layout hands both widgets to the window, which deletes them. The lists that their
    // callbacks write to are declared earlier and so outlive them.
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *list = new AzIndexList([&tapped](int index) { tapped.append(index); });
    auto *after = new QLineEdit;
    column->addWidget(list);
    column->addWidget(after);
    window.resize(320, 400);
    // The letters go in as B, A on purpose: the list sorts them, so rows 0 to 2 become A0 to A2
    // and rows 3 to 5 become B0 to B2. Row numbers below mean this filed order.
    list->setItems(items(3, {"B", "A"}, &pressed));
    window.show();
    drainEvents();
    ASSERT_EQ(list->items().first().letter, QStringLiteral("A")) << "filed by letter";

    // The arrows walk the rows, Home and End reach the ends and the view
    // scrolls to the row; Enter and Space tap it; Tab leaves the list.
    list->setFocus(Qt::TabFocusReason);
    // Each move starts from the row the one before it reached, so the order of the entries
    // matters. The first Down gives 1 because this list already has row 0 focused.
    const struct
    {
        Qt::Key key;
        int row;
    } moves[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}, {Qt::Key_End, 5}, {Qt::Key_Home, 0}};
    for (const auto &move : moves) {
        QTest::keyClick(list, move.key);
        EXPECT_EQ(list->focusedRow(), move.row) << QKeySequence(move.key).toString().toStdString();
    }
    // The table ended on Home, so End is pressed again to bring the last row into view before its
    // place is measured.
    QTest::keyClick(list, Qt::Key_End);
    const QRectF last = list->rowRect(5).translated(0, -list->verticalScrollBar()->value());
    EXPECT_LE(last.bottom(), list->viewport()->height()) << "the last row is scrolled into view";
    QTest::keyClick(list, Qt::Key_Space);
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Enter);
    // Space tapped row 5 after End, and the keypad's Enter tapped row 0 after Home.
    EXPECT_EQ(tapped, (QList<int> {5, 0}));
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());

    // The pointer over a row hovers it alone, and a click taps that row.
    const auto moveTo = [list](const QPointF &at) {
        // The event is built by hand and sent straight to the viewport with no button down, so
        // hovering does not hang on where the real cursor is.
        QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
    };
    // Turns a row's content rectangle into viewport coordinates. The scroll value is read at each
    // call, so the result stays right after the list has scrolled.
    const auto shown
        = [list](int row) { return list->rowRect(row).translated(0, -list->verticalScrollBar()->value()); };
    moveTo(shown(1).center());
    EXPECT_EQ(list->hoveredRow(), 1);
    moveTo(shown(0).center());
    EXPECT_EQ(list->hoveredRow(), 0);
    // Half a header's height above the first row's top lies in the middle of the A header.
    moveTo(QPointF(shown(0).left() + 20, shown(0).top() - AzIndexList::kHeaderHeight / 2.0));
    EXPECT_EQ(list->hoveredRow(), -1) << "a letter header is no row";
    // The keyboard's taps are dropped so that the next check sees the click alone.
    tapped.clear();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, shown(1).toRect().center() - QPoint(60, 0));
    EXPECT_EQ(tapped, QList<int> {1});
    // A click moves the keyboard's row too; the patch below must leave it at 1.
    EXPECT_EQ(list->focusedRow(), 1);

    // What assistive tools see: a row per item, named by its title.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->childCount(), 6);
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(face->child(row)->text(QAccessible::Name), list->items().at(row).title);
    // Row 3 is the first B row, after the three A rows, and its description has to open with its
    // letter.
    EXPECT_TRUE(face->child(3)->text(QAccessible::Description).startsWith(QStringLiteral("B")));

    // New items filed as before patch the changed row alone: the keyboard's
    // row and the scroll stay.
    list->verticalScrollBar()->setValue(20);
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(list->model(), &QAbstractItemModel::dataChanged);
    // Given as A, B this time, the items file into the same rows as before, and index 4 here is
    // also filed row 4, the former B1. The action callbacks are new objects in every item, yet
    // they must not count as changes: one title differs, so one row is reported.
    QList<AzIndexItem> renamed = items(3, {"A", "B"}, &pressed);
    renamed[4].title = QStringLiteral("B renamed");
    list->setItems(renamed);
    EXPECT_EQ(resets.size(), 0);
    ASSERT_EQ(changed.size(), 1);
    // The signal's first argument is the top left index of the changed range.
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 4);
    EXPECT_EQ(face->child(4)->text(QAccessible::Name), QStringLiteral("B renamed"));
    EXPECT_EQ(list->focusedRow(), 1);
    EXPECT_EQ(list->verticalScrollBar()->value(), 20);
    // Other letters file the rows anew.
    list->setItems(items(2, {"C"}, &pressed));
    // The spy has been counting since before the patch, so this one reset belongs to the new
    // letters.
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(face->childCount(), 2);
    // Row 1 would still exist among the two new rows; the focus goes back to 0 all the same,
    // because refiling starts over.
    EXPECT_EQ(list->focusedRow(), 0);
}

TEST(GroupAzList, TheRowsTakeTheKeysThePointerAndAssistiveToolsAndPatchInPlace)
{
    const auto rowsOf = [](const QStringList &titles) {
        QList<GroupAzRow> rows;
        for (const QString &title : titles) {
            GroupAzRow row;
            // The id is the row's position plus one, so a second call with as many titles yields
            // the same ids. The patch check further down rests on that: its rows count as the same
            // records under new titles.
            row.id = rows.size() + 1;
            row.letter = title.left(1);
            row.title = title;
            rows.append(row);
        }
        return rows;
    };
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *list = new GroupAzList;
    auto *after = new QLineEdit;
    column->addWidget(list);
    column->addWidget(after);
    window.resize(360, 300);
    QList<int> tapped;
    QList<int> deleted;
    list->onTap = [&tapped](int row) { tapped.append(row); };
    // The second argument is ignored, since this list is given one action.
    list->onAction = [&deleted](int row, int) { deleted.append(row); };
    GroupAzAction remove;
    remove.color = QColor(0xF4, 0x43, 0x36);
    remove.label = QStringLiteral("delete");
    list->setActions({remove});
    // Row 1 alone gets a second line; an empty string stands for none.
    list->subtitleOf = [](int row) { return row == 1 ? QStringLiteral("second line") : QString(); };
    list->setRows(rowsOf({QStringLiteral("Ann"), QStringLiteral("Amy"), QStringLiteral("Bob"), QStringLiteral("Cal"),
                          QStringLiteral("Cy")}));
    window.show();
    drainEvents();
    EXPECT_EQ(list->subtitle(1), QStringLiteral("second line")) << "asked when painted";

    // No row is the keyboard's until an arrow is pressed; the arrows, Home
    // and End move it and the view follows; Enter and Space tap, Delete
    // runs the action; Tab leaves the list.
    list->setFocus(Qt::TabFocusReason);
    // AzIndexList starts with row 0 focused, while this list starts with no row at all, so the
    // first Down in the table leads to 0 and not to 1.
    EXPECT_EQ(list->keyboardRow(), -1);
    const struct
    {
        Qt::Key key;
        int row;
    } moves[] = {{Qt::Key_Down, 0}, {Qt::Key_Down, 1}, {Qt::Key_Up, 0}, {Qt::Key_End, 4}, {Qt::Key_Home, 0}};
    for (const auto &move : moves) {
        QTest::keyClick(list, move.key);
        EXPECT_EQ(list->keyboardRow(), move.row) << QKeySequence(move.key).toString().toStdString();
    }
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_LE(list->rowRect(4).bottom() - list->verticalScrollBar()->value(), list->viewport()->height());
    QTest::keyClick(list, Qt::Key_Space);
    // Delete has to come before Home: it runs the action on the keyboard's row, still 4 here,
    // whereas the Return after Home taps row 0.
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(tapped, (QList<int> {4, 0}));
    EXPECT_EQ(deleted, QList<int> {4});
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());

    // The pointer hovers one row, whose action buttons show; the avatar of
    // the row below keeps its look while they do; a click taps the row.
    list->verticalScrollBar()->setValue(0);
    drainEvents();
    const auto shown
        = [list](int row) { return list->rowRect(row).translated(0, -list->verticalScrollBar()->value()); };
    // Moving the right edge by 70 minus the width leaves a strip 70 wide at the row's left end,
    // where the avatar is: for a width of 300 the edge moves by -230.
    const QRect belowAvatar = shown(1).toRect().adjusted(0, 0, -shown(1).toRect().width() + 70, 0);
    // Taken before the pointer enters a row, this is the look that the strip must match exactly
    // while row 0 is hovered.
    const QImage plain = list->viewport()->grab(belowAvatar).toImage();
    const auto moveTo = [list](const QPointF &at) {
        QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
    };
    moveTo(shown(0).center());
    EXPECT_EQ(list->hoveredRow(), 0);
    EXPECT_EQ(list->viewport()->grab(belowAvatar).toImage(), plain);
    moveTo(shown(1).center());
    EXPECT_EQ(list->hoveredRow(), 1);
    moveTo(shown(0).center());
    tapped.clear();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(80, int(shown(2).center().y())));
    EXPECT_EQ(tapped, QList<int> {2});
    // The tap makes row 2 the keyboard's row, which the patch below has to preserve.
    EXPECT_EQ(list->keyboardRow(), 2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->actionRect(0, 0).center().toPoint());
    // The 4 came from the Delete key and the 0 from this click on row 0's button.
    EXPECT_EQ(deleted, (QList<int> {4, 0}));

    // What assistive tools see: a row per record, named by its title.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->childCount(), 5);
    EXPECT_EQ(face->child(3)->text(QAccessible::Name), QStringLiteral("Cal"));

    // The same records renamed patch their rows; new records file anew.
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(list->model(), &QAbstractItemModel::dataChanged);
    QList<GroupAzRow> renamed = rowsOf({QStringLiteral("Ann"), QStringLiteral("Amy"), QStringLiteral("Bob"),
                                        QStringLiteral("Cal"), QStringLiteral("Cy")});
    renamed[3].title = QStringLiteral("Carl");
    // Two fields of one row change, and still a single dataChanged is expected for it.
    renamed[3].ticked = true;
    list->setRows(renamed);
    EXPECT_EQ(resets.size(), 0);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 3);
    EXPECT_EQ(face->child(3)->text(QAccessible::Name), QStringLiteral("Carl"));
    // Still the row clicked earlier: neither the press on row 0's button nor the patch moved it.
    EXPECT_EQ(list->keyboardRow(), 2);
    list->setRows(rowsOf({QStringLiteral("Dee")}));
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(face->childCount(), 1);
    // The keyboard's row was 2, and with a single row left it is pulled back to 0.
    EXPECT_EQ(list->keyboardRow(), 0) << "kept within the rows";
}

} // namespace
