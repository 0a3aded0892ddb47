/*
 * Exercises MemberTile as a plain row and as an expandable panel, along with its share and amount
 * texts, its hover paint and its editing. An edit runs from the tile through the sheet opener
 * installed by setBillMembersSheetOpener and comes back through onChanged. FakeMembersSheet takes
 * the opener's place for as long as it lives, recording requests and giving a prepared answer. The
 * opener and the member list are shared by the whole process, so the helpers that set them also
 * clear them.
 */
#include "app/app_theme.h"
#include "app/data_center.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/record_equality.h"
#include "core/managers/member_manager.h"
#include "support/await_task.h"
#include "support/test_environment.h"
#include "widgets/expandable_controller.h"
#include "widgets/member_tile.h"
#include "widgets/multi_image.h"
#include "widgets/my_list_tile.h"
#include "widgets/zy_card.h"
#include "widgets/zy_gesture_detector.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// The total is 90 and each amount 30 however many shares are given; only the ids and portions vary
// between cases.
BillMembers splitOf(int calcType, const QList<std::pair<qint64, double>> &shares)
{
    BillMembers split;
    split.calcType = calcType;
    split.total = 90;
    for (const auto &[mid, portion] : shares)
        split.members.append(BillMember {.mid = mid, .amount = 30, .portion = portion});
    return split;
}

// Stands in for the member chooser: records what it was asked and answers
// with a prepared split.
class FakeMembersSheet
{
public:
    explicit FakeMembersSheet(std::optional<BillMembers> answer)
        : answer_(std::move(answer))
    {
        // The opener captures this object, so the sheet must stay in place and alive while a tile
        // may ask. Its body never suspends, so no unfinished request is left when the destructor
        // removes it.
        setBillMembersSheetOpener([this](BillMembersSheetRequest request) -> QCoro::Task<std::optional<BillMembers>> {
            requests.append(request);
            // Returned as a copy, so the same answer serves repeated requests.
            co_return answer_;
        });
    }
    // Leaves no opener behind, which the case without a chooser relies on.
    ~FakeMembersSheet() { setBillMembersSheetOpener({}); }

    QList<BillMembersSheetRequest> requests;

private:
    std::optional<BillMembers> answer_;
};

// Puts members 1 and 2 into the shared manager, the ids the splits refer to, and empties it after
// each case so that no names carry over.
class MemberTileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MemberBean first;
        first.mid = 1;
        first.name = QStringLiteral("小明");
        MemberBean second;
        second.mid = 2;
        second.name = QStringLiteral("小红");
        MemberManager::instance().setMembers({first, second});
    }
    void TearDown() override { MemberManager::instance().setMembers({}); }
};

TEST_F(MemberTileTest, OneMemberOrNoExpansionIsAPlainRowWithTheArrowOnlyWhenEditable)
{
    struct Case
    {
        const char *name;
        BillMembers members;
        bool expandable;
        bool editable;
    };
    // Either condition alone keeps the row plain: a single member in an expandable tile, or two
    // members in one that is not. The third entry varies only the editing.
    const Case cases[] = {
        {"one member in an expandable row", splitOf(2, {{1, 0}}), true, true},
        {"two members, not expandable", splitOf(2, {{1, 0}, {2, 0}}), false, true},
        {"read only", splitOf(2, {{1, 0}}), true, false},
    };
    for (const Case &c : cases) {
        MemberTile tile({.members = c.members, .expandable = c.expandable, .editable = c.editable});
        EXPECT_FALSE(tile.isPanel()) << c.name;
        ASSERT_NE(tile.listTile(), nullptr) << c.name;
        EXPECT_EQ(tile.header(), nullptr) << c.name;
        const MyListTile::Options &row = tile.listTile()->options();
        EXPECT_EQ(row.title, QStringLiteral("成员")) << c.name;
        EXPECT_EQ(row.padding, QMargins(10, 0, 10, 0)) << c.name;
        EXPECT_EQ(row.showArrow, c.editable) << c.name;
        // A read-only row must have no tap handler at all, not merely lack the arrow.
        EXPECT_EQ(bool(row.onTap), c.editable) << c.name;
        ASSERT_NE(qobject_cast<MultiImage *>(row.trailing), nullptr) << c.name;
        EXPECT_DOUBLE_EQ(static_cast<MultiImage *>(row.trailing)->options().size, MemberTile::kAvatarSize);
    }
}

TEST_F(MemberTileTest, TwoMembersOpenIntoOneLineEachFromTheHeaderOrTheController)
{
    // Declared before the tile, which holds a pointer to it, and so destroyed after it.
    ExpandableController controller;
    MemberTile tile(
        {.members = splitOf(3, {{1, 0.5}, {2, 0.5}}), .expandable = true, .editable = true, .controller = &controller});
    tile.resize(360, 200);
    tile.show();
    ASSERT_TRUE(tile.isPanel());
    ASSERT_NE(tile.header(), nullptr);
    ASSERT_NE(tile.editButton(), nullptr);
    EXPECT_EQ(tile.editButton()->size(), QSize(32, 32));
    EXPECT_GE(tile.header()->sizeHint().height(), MemberTile::kHeaderHeight);
    EXPECT_FALSE(tile.isExpanded());
    EXPECT_FALSE(tile.memberLines()->isVisible());
    // Taken while closed, as the base for checking that opening makes the tile ask for more
    // height.
    const int closedHeight = tile.sizeHint().height();

    QTest::mouseClick(tile.header(), Qt::LeftButton, {}, QPoint(20, tile.header()->height() / 2));
    EXPECT_TRUE(controller.isExpanded());
    EXPECT_TRUE(tile.memberLines()->isVisible());
    EXPECT_GT(tile.sizeHint().height(), closedHeight);
    // Two member lines with one divider, 1 high, between them.
    const QList<QWidget *> parts = tile.memberLines()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[1]->height(), 1);

    // Closed from outside this time: the click must have moved the controller, and the controller
    // must now move the tile. Space then opens it again through the header.
    controller.setExpanded(false);
    EXPECT_FALSE(tile.memberLines()->isVisible());
    QTest::keyClick(tile.header(), Qt::Key_Space);
    EXPECT_TRUE(controller.isExpanded());
}

TEST_F(MemberTileTest, TheHeaderShowsWhenThePointerIsOverIt)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *tile = new MemberTile({.members = splitOf(2, {{1, 0}, {2, 0}}), .expandable = true});
    column->addWidget(tile);
    // Where the pointer starts, away from the row.
    auto *below = new QWidget;
    below->setFixedHeight(60);
    column->addWidget(below);
    window.resize(360, 140);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The pointer may already lie over the row when the window appears, so it is moved away first;
    // otherwise the resting colour could be the hovered one.
    QTest::mouseMove(window.windowHandle(), below->mapTo(&window, below->rect().center()));
    ASSERT_TRUE(processEventsUntil([&] { return !tile->header()->isHovered(); }));
    // Lets pending repaints finish before the picture is taken.
    drainEvents();
    // One spot serves both pictures, so the only difference between them is the pointer. It is in
    // the tile's coordinates and has to be mapped to the window for the move.
    const QPoint blank(120, tile->header()->height() / 2);
    const QColor rest = tile->grab().toImage().pixelColor(blank);
    EXPECT_EQ(rest, ZyCard::themeAt(tile).cardFill);
    QTest::mouseMove(window.windowHandle(), tile->mapTo(&window, blank));
    ASSERT_TRUE(processEventsUntil([&] { return tile->header()->isHovered(); }));
    drainEvents();
    EXPECT_NE(tile->grab().toImage().pixelColor(blank), rest);
}

TEST_F(MemberTileTest, ShareTextsFollowTheSplitKind)
{
    struct Case
    {
        int calcType;
        double portion;
        QString text;
    };
    // Kind 3 shows the portion as a percentage with at most two decimals, so 0.66667 becomes 66.67
    // and 0.5 just 50. Kind 1 shows whole shares and cuts the rest off, so 1.5 becomes 1. Kind 2
    // shows no text.
    const Case cases[] = {
        {3, 0.33333, QStringLiteral("[ 33.33% ]  ")}, {3, 0.66667, QStringLiteral("[ 66.67% ]  ")},
        {3, 0.5, QStringLiteral("[ 50% ]  ")},        {1, 1.5, QStringLiteral("[ 1份 ]  ")},
        {1, 2, QStringLiteral("[ 2份 ]  ")},          {2, 3, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MemberTile::shareText(c.calcType, c.portion), c.text) << c.calcType << " " << c.portion;
}

TEST_F(MemberTileTest, ExpenseAmountsShowNegatedInTheExpenseColour)
{
    EXPECT_TRUE(MemberTile::amountText(12.5, BillKind::expense).startsWith(u'-'));
    EXPECT_FALSE(MemberTile::amountText(12.5, BillKind::income).startsWith(u'-'));
    // Negating an expense of -12.5 gives 12.5, so a refund reads exactly like an income of that
    // size.
    EXPECT_EQ(MemberTile::amountText(12.5, BillKind::income), MemberTile::amountText(-12.5, BillKind::expense));
    EXPECT_EQ(MemberTile::amountColor(BillKind::expense), DataCenter::instance().downColor());
    EXPECT_EQ(MemberTile::amountColor(BillKind::income), DataCenter::instance().upColor());
    // A transfer is neither gain nor loss and takes the ordinary text colour.
    EXPECT_EQ(MemberTile::amountColor(BillKind::transfer), AppTheme::instance().installed().onSurface);
}

TEST_F(MemberTileTest, EditingAsksTheChooserAndReportsItsSplit)
{
    // Differs from the current split in kind and members, so the report can only match if it comes
    // from the chooser's answer.
    BillMembers chosen = splitOf(1, {{2, 1}});
    FakeMembersSheet sheet(chosen);
    QList<std::optional<BillMembers>> reported;
    const BillMembers current = splitOf(2, {{1, 0}, {2, 0}});
    MemberTile tile({.members = current,
                     .income = BillKind::transfer,
                     .onChanged = [&](std::optional<BillMembers> split) { reported.append(split); },
                     .expandable = true,
                     .sBid = QStringLiteral("book-7"),
                     .editable = true});
    tile.resize(360, 60);
    tile.show();

    // The glyph opens the chooser and does not open the panel.
    QTest::mouseClick(tile.editButton(), Qt::LeftButton, {}, QPoint(16, 16));
    // The click only starts the edit, so events are run until its result is reported.
    ASSERT_TRUE(processEventsUntil([&] { return !reported.isEmpty(); }));
    EXPECT_FALSE(tile.isExpanded());
    ASSERT_EQ(sheet.requests.size(), 1);
    const BillMembersSheetRequest &request = sheet.requests.first();
    EXPECT_EQ(request.sBid, QStringLiteral("book-7"));
    // The tile was built with the transfer kind, and its request asks for a single member.
    EXPECT_TRUE(request.singleOnly);
    EXPECT_DOUBLE_EQ(request.total, current.total);
    EXPECT_EQ(request.members, current);
    EXPECT_EQ(reported.first(), chosen);
}

TEST_F(MemberTileTest, ChoosingNoMemberReportsNothingAndClosingChangesNothing)
{
    QList<std::optional<BillMembers>> reported;
    // Each call builds a new sheet and tile but appends to the same `reported`. The result is how
    // often the chooser was opened, which tells a refused edit from one that opened it and
    // reported nothing.
    const auto editedWith = [&](std::optional<BillMembers> answer, bool editable = true) {
        FakeMembersSheet sheet(std::move(answer));
        MemberTile tile({.members = splitOf(2, {{1, 0}}),
                         .onChanged = [&](std::optional<BillMembers> split) { reported.append(split); },
                         .editable = editable});
        // Calls onEdit() directly and waits for it, so the sheet is still installed when the
        // answer comes.
        awaitTask(tile.onEdit());
        return sheet.requests.size();
    };

    // Member id 0 stands for nobody: the owner is told std::nullopt, not a split holding that id.
    EXPECT_EQ(editedWith(splitOf(2, {{0, 0}})), 1);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.first(), std::nullopt);
    // Choosing the split the tile already has is still reported.
    EXPECT_EQ(editedWith(splitOf(2, {{1, 0}})), 1);
    EXPECT_EQ(reported.size(), 2);

    reported.clear();
    // A closed chooser and a split without members are both dropped, unlike the id 0 above, which
    // is reported.
    editedWith(std::nullopt);
    editedWith(BillMembers {});
    EXPECT_TRUE(reported.isEmpty());
    // A tile that is not editable must not even open the chooser, although onEdit() is called
    // directly.
    EXPECT_EQ(editedWith(splitOf(2, {{1, 0}}), false), 0);
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(MemberTileTest, WithoutAChooserEditingOnlyLogs)
{
    int reported = 0;
    MemberTile tile({.members = splitOf(2, {{1, 0}}),
                     .onChanged = [&](std::optional<BillMembers>) { ++reported; },
                     .editable = true});
    // No sheet is installed here, so the edit must finish by itself without calling onChanged.
    awaitTask(tile.onEdit());
    EXPECT_EQ(reported, 0);
}

} // namespace
