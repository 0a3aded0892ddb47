// The split dialog's candidates as a person reaches them with the keyboard
// and the mouse, as assistive tools read them, and as they follow a renamed
// member.
#include "widgets/sheet/multi_members_choose.h"

#include "support/between_buttons.h"
#include "support/keyboard_flow.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

QList<MemberBean> memberCandidatesViewMembers(int count)
{
    QList<MemberBean> members;
    for (int i = 0; i < count; ++i) {
        MemberBean member;
        member.mid = 100 + i;
        member.name = QStringLiteral("成员%1").arg(i);
        members.append(member);
    }
    return members;
}

// Seven candidates in a strip narrower than they are, between two buttons.
class MemberCandidatesViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view = new MemberCandidatesView;
        view->setMembers(memberCandidatesViewMembers(7));
        QObject::connect(view, &MemberCandidatesView::memberTapped, [this](qint64 mid) { tapped.append(mid); });
        QObject::connect(view, &MemberCandidatesView::addTapped, [this] { tapped.append(0); });
        form = std::make_unique<BetweenButtons>(view, QSize(340, 200));
        ASSERT_TRUE(form->shown());
    }

    std::unique_ptr<BetweenButtons> form;
    MemberCandidatesView *view = nullptr;
    QList<qint64> tapped;
};

TEST_F(MemberCandidatesViewTest, TheKeyboardWalksTheStripTapsAndLeaves)
{
    using namespace KeyboardFlow;
    ASSERT_TRUE(tabTo(view));
    const QImage unmarked = view->grab().toImage();
    // The first arrow goes to the first cell.
    key(Qt::Key_Right);
    EXPECT_EQ(view->currentRow(), 0);
    key(Qt::Key_Right);
    EXPECT_EQ(view->currentRow(), 1);
    EXPECT_NE(view->grab().toImage(), unmarked) << "the keyboard's cell is ringed";
    key(Qt::Key_Return);
    // End reaches the add tile off the strip's end, which turns to show it.
    key(Qt::Key_End);
    EXPECT_EQ(view->currentRow(), view->addTileIndex());
    const QRectF tile = view->cellRect(view->addTileIndex());
    EXPECT_GE(tile.left(), 0);
    EXPECT_LE(tile.right(), view->width());
    key(Qt::Key_Space);
    key(Qt::Key_Home);
    EXPECT_GE(view->cellRect(0).left(), 0) << "and back";
    EXPECT_EQ(tapped, (QList<qint64> {101, 0}));
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), form->after);
}

TEST_F(MemberCandidatesViewTest, AClickTapsTheCellUnderItAndHoverWashesItAlone)
{
    const QRect second = view->cellRect(2).toAlignedRect();
    const QRect third = view->cellRect(3).toAlignedRect();
    const QImage still = view->grab().toImage();
    QTest::mouseMove(view->viewport(), second.center());
    QApplication::processEvents();
    const QImage hovered = view->grab().toImage();
    EXPECT_NE(hovered.copy(second), still.copy(second));
    EXPECT_EQ(hovered.copy(third), still.copy(third));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, third.center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(third.center().x(), 1));
    EXPECT_EQ(tapped, (QList<qint64> {103})) << "a press beside the cells taps none";

    // Expanded, every cell shows and a tap on the add tile asks for a member.
    view->setExpanded(true);
    QApplication::processEvents();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(view->addTileIndex()).center().toPoint());
    EXPECT_EQ(tapped, (QList<qint64> {103, 0}));
}

TEST_F(MemberCandidatesViewTest, AssistiveToolsReadEachCandidateAndARenamePatchesItsCell)
{
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->childCount(), 8);
    EXPECT_EQ(shown->child(0)->text(QAccessible::Name), QStringLiteral("成员0"));
    EXPECT_EQ(shown->child(7)->text(QAccessible::Name), QStringLiteral("添加"));

    QSignalSpy resets(view->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(view->model(), &QAbstractItemModel::dataChanged);
    QList<MemberBean> members = memberCandidatesViewMembers(7);
    members[1].name = QStringLiteral("小王");
    view->setMembers(members);
    EXPECT_EQ(resets.size(), 0);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(shown->child(1)->text(QAccessible::Name), QStringLiteral("小王"));
    // A member leaving the candidates makes the cells anew.
    members.removeFirst();
    view->setMembers(members);
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(view->cellCount(), 7);
}

} // namespace
