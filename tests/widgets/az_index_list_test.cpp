// The A-Z list's pinned letter header, its letter keys and the actions
// behind its rows.
#include "widgets/az_index_list.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

namespace {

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
    list.verticalScrollBar()->setValue(int(list.rowRect(8).top()));
    EXPECT_EQ(list.stickyLetter(), QStringLiteral("A")) << "inside the A rows";

    list.setFocus();
    QTest::keyClick(&list, Qt::Key_K);
    EXPECT_EQ(list.items().at(list.focusedRow()).letter, QStringLiteral("K"));
    EXPECT_EQ(list.stickyLetter(), QStringLiteral("K"));
    QTest::keyClick(&list, Qt::Key_Z);
    EXPECT_EQ(list.items().at(list.focusedRow()).letter, QStringLiteral("K")) << "a letter without rows does nothing";
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(tapped, QList<int> {list.focusedRow()});

    // The row's action runs from its button.
    const int row = list.focusedRow();
    list.showActionsOf(row);
    const QList<QRectF> buttons = list.actionRects(row);
    ASSERT_EQ(buttons.size(), 1);
    QTest::mouseMove(list.viewport(), buttons.first().center().toPoint());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, buttons.first().center().toPoint());
    EXPECT_EQ(pressed, QStringList {list.items().at(row).title});
    EXPECT_EQ(tapped.size(), 1) << "pressing an action is no tap on the row";
}

} // namespace
