#include "widgets/sheet/bill_members_sheet.h"

#include "core/managers/member_manager.h"
#include "support/dialog_test_window.h"
#include "support/test_database.h"
#include "widgets/member_tile.h"
#include "widgets/sheet/chooser_grid.h"
#include "widgets/sheet/chooser_pages.h"
#include "widgets/zy_sliding_control.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

namespace {

class BillMembersSheetTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(MemberManager::instance().init());
        for (const QString &name : {QStringLiteral("Alice"), QStringLiteral("Bob"), QStringLiteral("Carol")}) {
            MemberBean member;
            member.name = name;
            mids.append(*MemberManager::instance().updateMember(member).mid);
        }
        MemberManager::instance().reload();
    }
    void TearDown() override
    {
        ChooserPages::setMemberManagerOpener({});
        FreshDatabaseTest::TearDown();
    }

    QList<qint64> mids;
};

TEST_F(BillMembersSheetTest, OneMemberOpensTheSingleSheetWithTheRoundedAmount)
{
    DialogTestWindow window;
    QCoro::Task<std::optional<BillMembers>> picked = BillMembersSheet::show(
        window.get(), std::nullopt, false, 10.456, BillMembers::fromMember(mids[0], 10.456));
    ZyDialogRoute *route = window.settledTop();
    ASSERT_NE(route, nullptr);
    auto *view = route->findChild<BillMembersSheetView *>();
    ASSERT_NE(view, nullptr) << "a split of one member is no multi-member split";
    EXPECT_EQ(route->findChild<MultiMembersChoose *>(), nullptr);
    EXPECT_DOUBLE_EQ(view->total(), 10.46);
    EXPECT_NE(view->multiButton(), nullptr);
    ASSERT_NE(view->grid(), nullptr);
    ASSERT_TRUE(processEventsUntil([view] { return view->grid()->hasFocus(); }));
    // "不选择" comes first: one member of id 0 holding the whole amount.
    QTest::keyClick(view->grid(), Qt::Key_Home);
    QTest::keyClick(view->grid(), Qt::Key_Return);
    const std::optional<BillMembers> result = awaitTask(std::move(picked));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->calcType, 2);
    ASSERT_EQ(result->members.size(), 1);
    EXPECT_EQ(result->members.first().mid, 0);
    EXPECT_DOUBLE_EQ(result->members.first().amount, 10.46);
    EXPECT_DOUBLE_EQ(result->total, 10.46);
    window.waitUntilClear();

    // Transfers pick one member only; closing keeps the caller's split.
    QCoro::Task<std::optional<BillMembers>> transfer = BillMembersSheet::show(window.get(), std::nullopt, true, 5);
    route = window.settledTop();
    ASSERT_NE(route, nullptr);
    view = route->findChild<BillMembersSheetView *>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->multiButton(), nullptr);
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(transfer)), std::nullopt);
    window.waitUntilClear();
}

TEST_F(BillMembersSheetTest, SeveralMembersOpenTheEditorOnACopy)
{
    DialogTestWindow window;
    const BillMembers given = BillMembers::fromMembers({mids[0], mids[1]}, 8);
    QCoro::Task<std::optional<BillMembers>> edited
        = BillMembersSheet::show(window.get(), std::nullopt, false, 10.456, given);
    ZyDialogRoute *route = window.settledTop();
    ASSERT_NE(route, nullptr);
    auto *editor = route->findChild<MultiMembersChoose *>();
    ASSERT_NE(editor, nullptr) << "straight to the editor";
    EXPECT_DOUBLE_EQ(editor->members().total, 10.46);
    EXPECT_EQ(editor->tabs()->value().toInt(), 1);

    // By fixed amounts: Alice fixed at 4, Bob takes the rest.
    editor->setCalcType(2);
    editor->setValue(mids[0], 4);
    ASSERT_EQ(editor->members().members.size(), 2);
    EXPECT_DOUBLE_EQ(editor->members().members[0].amount, 4);
    EXPECT_DOUBLE_EQ(editor->members().members[1].amount, 6.46);
    ASSERT_NE(editor->fieldOf(mids[1]), nullptr);
    EXPECT_EQ(editor->fieldOf(mids[1])->text(), QStringLiteral("6.46"));
    // Ticking Carol spreads the unfixed rest over Bob and her.
    editor->setTicked(mids[2], true);
    ASSERT_EQ(editor->members().members.size(), 3);
    EXPECT_DOUBLE_EQ(editor->members().sumAmount(), 10.46);
    clickCentre(editor->confirmButton());
    const std::optional<BillMembers> result = awaitTask(std::move(edited));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->calcType, 2);
    EXPECT_EQ(result->members.size(), 3);
    EXPECT_DOUBLE_EQ(given.total, 8) << "the caller's split is left as it was";
    window.waitUntilClear();
}

TEST_F(BillMembersSheetTest, CancellingMemberSharingGivesNoMemberAtAll)
{
    DialogTestWindow window;
    QCoro::Task<std::optional<BillMembers>> edited = MultiMembersChoose::show(
        window.get(), BillMembers::fromMembers({mids[0], mids[1]}, 20), std::nullopt);
    ZyDialogRoute *route = window.settledTop();
    ASSERT_NE(route, nullptr);
    auto *editor = route->findChild<MultiMembersChoose *>();
    ASSERT_NE(editor, nullptr);
    clickCentre(editor->cancelSharingButton());
    const std::optional<BillMembers> result = awaitTask(std::move(edited));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->calcType, 1);
    EXPECT_DOUBLE_EQ(result->total, 0);
    ASSERT_EQ(result->members.size(), 1);
    EXPECT_EQ(result->members.first().mid, 0);
    window.waitUntilClear();
}

TEST_F(BillMembersSheetTest, SingleSheetHandsOverToTheEditor)
{
    int managers = 0;
    ChooserPages::setMemberManagerOpener([&managers](QWidget *) -> QCoro::Task<> {
        ++managers;
        co_return;
    });
    DialogTestWindow window;
    QCoro::Task<std::optional<BillMembers>> picked = BillMembersSheet::show(window.get(), std::nullopt, false, 30);
    ZyDialogRoute *route = window.settledTop();
    ASSERT_NE(route, nullptr);
    auto *view = route->findChild<BillMembersSheetView *>();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->managerButton(), nullptr) << "local members can be managed";
    clickCentre(view->multiButton());
    ZyDialogRoute *editorRoute = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        editorRoute = window.top();
        return editorRoute && editorRoute != route && editorRoute->isSettled();
    }));
    auto *editor = editorRoute->findChild<MultiMembersChoose *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_DOUBLE_EQ(editor->members().total, 30);
    editor->setTicked(mids[0], true);
    editor->setTicked(mids[1], true);
    ASSERT_TRUE(processEventsUntil([editor] { return editor->members().members.size() == 2; }));
    editor->confirm();
    const std::optional<BillMembers> result = awaitTask(std::move(picked));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->members.size(), 2);
    EXPECT_DOUBLE_EQ(result->members[0].amount, 15);
    window.waitUntilClear();

    // A shared book's members have no manager here.
    QCoro::Task<std::optional<BillMembers>> shared
        = BillMembersSheet::show(window.get(), QStringLiteral("sb-1"), false, 30);
    route = window.settledTop();
    ASSERT_NE(route, nullptr);
    view = route->findChild<BillMembersSheetView *>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->managerButton(), nullptr);
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(shared)), std::nullopt);
    window.waitUntilClear();
    EXPECT_EQ(managers, 0);
}

TEST_F(BillMembersSheetTest, MultiOpenerReportsThroughItsActions)
{
    DialogTestWindow window;
    std::optional<BillMembers> heard;
    int cancelled = 0;
    QWidget *opener = BillMembersSheet::multiOpener(
        BillMembers::fromMembers({mids[0], mids[1]}, 12), [&cancelled] { ++cancelled; },
        [&heard](BillMembers split) { heard = split; }, std::nullopt);
    opener->setParent(window.get());
    opener->show();
    ZyDialogRoute *route = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        route = window.top();
        return route && route->isSettled();
    }));
    auto *editor = route->findChild<MultiMembersChoose *>();
    ASSERT_NE(editor, nullptr);
    editor->confirm();
    ASSERT_TRUE(processEventsUntil([&] { return heard.has_value(); }));
    EXPECT_EQ(heard->members.size(), 2);
    window.waitUntilClear();

    QWidget *second = BillMembersSheet::multiOpener(
        BillMembers::fromMembers({mids[0], mids[1]}, 12), [&cancelled] { ++cancelled; },
        [&heard](BillMembers split) { heard = split; }, std::nullopt);
    second->setParent(window.get());
    second->show();
    ASSERT_NE(window.settledTop(), nullptr);
    window.pressEscape();
    ASSERT_TRUE(processEventsUntil([&] { return cancelled == 1; }));
    window.waitUntilClear();

    // A view gone before the editor closed tells nobody.
    QWidget *third = BillMembersSheet::multiOpener(
        BillMembers::fromMembers({mids[0], mids[1]}, 12), [&cancelled] { ++cancelled; },
        [&heard](BillMembers split) { heard = split; }, std::nullopt);
    third->setParent(window.get());
    third->show();
    ASSERT_NE(window.settledTop(), nullptr);
    third->hide();
    window.pressEscape();
    window.waitUntilClear();
    drainEvents();
    EXPECT_EQ(cancelled, 1);
}

TEST_F(BillMembersSheetTest, MemberRowsOpenTheChooserOnceInstalled)
{
    installBillMembersSheetOpener();
    DialogTestWindow window;
    MemberTile::Options options;
    options.members = BillMembers::fromMember(mids[0], 9);
    options.editable = true;
    std::optional<BillMembers> told;
    bool toldAny = false;
    options.onChanged = [&](std::optional<BillMembers> split) {
        told = split;
        toldAny = true;
    };
    auto *tile = new MemberTile(options, window.get());
    tile->show();
    QCoro::Task<> editing = tile->onEdit();
    ZyDialogRoute *route = window.settledTop();
    ASSERT_NE(route, nullptr);
    auto *view = route->findChild<BillMembersSheetView *>();
    ASSERT_NE(view, nullptr);
    view->tap(2);
    awaitTask(std::move(editing));
    ASSERT_TRUE(toldAny);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->members.first().mid, mids[1]);
    setBillMembersSheetOpener({});
    window.waitUntilClear();
}

} // namespace
