// The contact chooser's grid as a person reaches it with the keyboard and
// the mouse, as assistive tools read it, and as it follows a renamed contact
// or another current one.
#include "widgets/sheet/contact_choose_sheet.h"

#include "support/between_buttons.h"
#include "support/keyboard_flow.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

QList<Contact> contactGridViewEntries(int count)
{
    QList<Contact> entries;
    for (int i = 0; i < count; ++i) {
        CommonGroupBean group;
        group.cmgid = 10 + i;
        group.type = 2;
        group.name = QStringLiteral("联系人%1").arg(i);
        entries.append(Contact(group));
    }
    return entries;
}

// Nine contacts (five a line at 400) between two buttons, the fourth current.
class ContactGridViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid = new ContactGridView;
        grid->setEntries(contactGridViewEntries(9), 13);
        grid->onTap = [this](int index) { tapped.append(index); };
        form = std::make_unique<BetweenButtons>(grid, QSize(400, 420));
        ASSERT_TRUE(form->shown());
    }

    std::unique_ptr<BetweenButtons> form;
    ContactGridView *grid = nullptr;
    QList<int> tapped;
};

TEST_F(ContactGridViewTest, TheKeyboardWalksTheCellsChoosesAndLeaves)
{
    using namespace KeyboardFlow;
    ASSERT_EQ(grid->columns(), 5);
    ASSERT_TRUE(tabTo(grid));
    const QImage unmarked = grid->grab().toImage();
    key(Qt::Key_Right);
    EXPECT_EQ(grid->keyboardCell(), 0) << "the first arrow goes to the first cell";
    EXPECT_NE(grid->grab().toImage(), unmarked) << "the keyboard's cell is ringed";
    key(Qt::Key_Down);
    EXPECT_EQ(grid->keyboardCell(), 5);
    key(Qt::Key_Right);
    key(Qt::Key_Up);
    EXPECT_EQ(grid->keyboardCell(), 1);
    key(Qt::Key_Return);
    key(Qt::Key_End);
    EXPECT_EQ(grid->keyboardCell(), 8);
    key(Qt::Key_Space);
    key(Qt::Key_Home);
    EXPECT_EQ(grid->keyboardCell(), 0);
    EXPECT_EQ(tapped, (QList<int> {1, 8}));
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), form->after);
    EXPECT_EQ(grid->grab().toImage(), unmarked) << "no ring without the keyboard";
}

TEST_F(ContactGridViewTest, AClickChoosesTheCellUnderIt)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(7).center().toPoint());
    // Between the cells nothing is chosen.
    const QRectF first = grid->cellRect(0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(int(first.right()) + 4, int(first.center().y())));
    EXPECT_EQ(tapped, (QList<int> {7}));
    EXPECT_EQ(grid->keyboardCell(), 7);
}

TEST_F(ContactGridViewTest, AssistiveToolsReadEachContactAndChangesPatchTheirCells)
{
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->childCount(), 9);
    EXPECT_EQ(shown->child(4)->text(QAccessible::Name), QStringLiteral("联系人4"));

    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(grid->model(), &QAbstractItemModel::dataChanged);
    QList<Contact> entries = contactGridViewEntries(9);
    entries[6].group().name = QStringLiteral("小李");
    // Another current contact: the old and the new one are painted again.
    grid->setEntries(entries, 15);
    EXPECT_EQ(resets.size(), 0);
    QList<int> rows;
    for (const QList<QVariant> &change : std::as_const(changes))
        rows.append(change[0].value<QModelIndex>().row());
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (QList<int> {3, 5, 6}));
    EXPECT_TRUE(grid->isHighlighted(5));
    EXPECT_FALSE(grid->isHighlighted(3));
    EXPECT_EQ(shown->child(6)->text(QAccessible::Name), QStringLiteral("小李"));
    entries.removeLast();
    grid->setEntries(entries, 15);
    EXPECT_EQ(resets.size(), 1);
}

TEST(ContactGridViewScrollTest, ManyContactsScrollInTheirArea)
{
    QScrollArea area;
    area.setWidgetResizable(true);
    auto *grid = new ContactGridView;
    grid->setEntries(contactGridViewEntries(40), std::nullopt);
    area.setWidget(grid);
    area.resize(400, 320);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    EXPECT_GE(grid->height(), grid->cellRect(39).bottom()) << "the last contacts can be scrolled to";
    EXPECT_GT(area.verticalScrollBar()->maximum(), 0);
}

} // namespace
