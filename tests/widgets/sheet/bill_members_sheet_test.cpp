/*
 * Drives the member chooser from a tap to the bill split it returns, against a seeded database and
 * a test window. A test starts the dialog as a coroutine task, waits until the view on top has its
 * list, then clicks or presses Escape and awaits the task for the chosen split or nothing. The
 * members merge two feeds: a watched query that answers later, and the cache held by the
 * MemberManager singleton. The later tests follow the other ways in: the split dialog, an embedded
 * view with a callback, and a global opener that must be installed before use and taken out again.
 */
#include "widgets/sheet/bill_members_sheet.h"

#include "core/managers/member_manager.h"
#include "support/dialog_test_window.h"
#include "support/member_fixture.h"
#include "support/test_database.h"
#include "widgets/empty_view.h"
#include "widgets/member_tile.h"
#include "widgets/sheet/chooser_grid.h"
#include "widgets/sheet/multi_members_choose.h"
#include "widgets/zy_sliding_control.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

class BillMembersSheetTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(MemberManager::instance().init());
        // Sorted apart from their order of insertion.
        alice = storeMember(QStringLiteral("Alice"), 3);
        bob = storeMember(QStringLiteral("Bob"), 1);
        carol = storeMember(QStringLiteral("Carol"), 2);
        // Dave and Eve are the two that the plain local list leaves out: Dave is archived and Eve
        // belongs to the book "sb-1". The sort values still place them when a split or a selection
        // brings them in.
        archived = storeMember(QStringLiteral("Dave"), 4, 1);
        eve = storeMember(QStringLiteral("Eve"), 5, std::nullopt, QStringLiteral("sb-1"));
        // The rows went in after init(), so the manager's cache needs this reload to know them.
        // Cases that look a member up outside the streamed list depend on it.
        MemberManager::instance().reload();
    }

    static QList<qint64> midsOf(const QList<MemberBean> &members)
    {
        QList<qint64> mids;
        for (const MemberBean &member : members)
            mids.append(member.mid.value_or(-1));
        // A member without an id becomes -1 instead of being dropped, so it shows up as a mismatch
        // in the compared lists.
        return mids;
    }

    // The sheet in the dialog on top, once its list answered.
    static BillMembersSheetView *settledSheet(DialogTestWindow &window)
    {
        // A null view is handed back to the caller, which is why the tests assert on the result
        // before they touch it.
        auto *view = window.settledView<BillMembersSheetView>();
        if (view)
            processEventsUntil([view] { return view->hasStreamAnswered(); });
        return view;
    }

    // Turns the asynchronous member query into a plain list by running the event loop until the
    // first delivery. If no delivery comes before the wait ends, the result is an empty list,
    // which then fails the comparison in the caller.
    static QList<MemberBean> streamed(const std::optional<QString> &sBid)
    {
        std::unique_ptr<WatchedQuery<QList<MemberBean>>> stream = MultiMembersChoose::memberStream(sBid);
        std::optional<QList<MemberBean>> delivered;
        // Declared after the variable the listener writes to, so it is destroyed first and the
        // listener's context is gone before that variable is.
        QObject context;
        stream->listen(&context, [&delivered](const QList<MemberBean> &list) { delivered = list; });
        processEventsUntil([&delivered] { return delivered.has_value(); });
        return delivered.value_or(QList<MemberBean> {});
    }

    qint64 alice = 0;
    qint64 bob = 0;
    qint64 carol = 0;
    qint64 archived = 0;
    qint64 eve = 0;
};

TEST_F(BillMembersSheetTest, TheOfferedMembersComeFromFourSourcesBySort)
{
    struct Case
    {
        const char *name;
        std::optional<QString> sBid;
        QList<qint64> split;
        qint64 selectedMid;
        QList<qint64> offered;
    };
    // Each row gives the book, the mids in the split, the selected mid and the expected order.
    // With the split {archived, alice}, Alice is already in the list and is not repeated, while
    // Dave with sort 4 lands behind Alice with sort 3. With "sb-1" and Alice selected, the list
    // holds Eve with sort 5, so Alice goes in front of her.
    const QList<Case> cases {
        {"the local list by sort", std::nullopt, {}, 0, {bob, carol, alice}},
        {"an archived member of the split stays",
         std::nullopt,
         {archived, alice},
         archived,
         {bob, carol, alice, archived}},
        {"another book's member of the split is offered, its book is not",
         std::nullopt,
         {eve},
         eve,
         {bob, carol, alice, eve}},
        {"a shared book offers its own members", QStringLiteral("sb-1"), {}, 0, {eve}},
        {"the selected member joins a shared book's list", QStringLiteral("sb-1"), {}, alice, {alice, eve}},
        {"a member the cache lost is not offered", std::nullopt, {9999}, 9999, {bob, carol, alice}},
    };
    for (const Case &sample : cases) {
        SCOPED_TRACE(sample.name);
        const BillMembers split = BillMembers::fromMembers(sample.split, 10);
        EXPECT_EQ(midsOf(BillMembersSheetView::mergedChoiceMembers(streamed(sample.sBid), split, sample.sBid,
                                                                   sample.selectedMid)),
                  sample.offered);
    }
    // Without the list (before it answers) the cache alone serves.
    EXPECT_EQ(midsOf(BillMembersSheetView::mergedChoiceMembers({}, BillMembers {}, std::nullopt, 0)),
              (QList<qint64> {bob, carol, alice}));
}

// The amount 10.456 is rounded to 10.46 before it reaches the view, and the single entry of the
// result carries that whole sum. Choosing nobody is a real answer too: it returns a split whose
// one member has mid 0, unlike a dismissal, which returns nothing.
TEST_F(BillMembersSheetTest, ATapGivesTheWholeAmountToOneMemberOrToNobody)
{
    DialogTestWindow window;
    struct Case
    {
        int cell;
        qint64 mid;
    };
    for (const Case &sample : {Case {0, 0}, Case {1, bob}}) {
        SCOPED_TRACE(sample.mid);
        // The task is kept and not awaited yet: it finishes when the dialog does, and the click
        // that ends the dialog comes further down.
        QCoro::Task<std::optional<BillMembers>> picked
            = BillMembersSheet::show(window.get(), std::nullopt, false, 10.456);
        BillMembersSheetView *view = settledSheet(window);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->selectedMid(), 0) << "without members \"不选择\" is selected";
        EXPECT_DOUBLE_EQ(view->total(), 10.46);
        ASSERT_NE(view->grid(), nullptr);
        // Four entries are the "nobody" entry with mid 0 followed by Bob, Carol and Alice. That
        // makes cell 0 nobody and cell 1 Bob.
        ASSERT_EQ(view->listed().size(), 4);
        EXPECT_EQ(view->listed().first().mid, 0);
        QTest::mouseClick(view->grid()->viewport(), Qt::LeftButton, {},
                          view->grid()->itemRect(sample.cell).center().toPoint());
        const std::optional<BillMembers> result = awaitTask(std::move(picked));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->calcType, 2);
        ASSERT_EQ(result->members.size(), 1);
        EXPECT_EQ(result->members.first().mid, sample.mid);
        EXPECT_DOUBLE_EQ(result->members.first().amount, 10.46);
        EXPECT_DOUBLE_EQ(result->total, 10.46);
        // The next round looks for a view on top again, so the closed dialog has to be gone first.
        window.waitUntilClear();
    }
}

TEST_F(BillMembersSheetTest, TransfersAndEmptyListsOfferNoSplit)
{
    DialogTestWindow window;
    // The third argument marks a transfer. Carol is preselected from the split passed in, yet the
    // button to the split dialog is absent.
    QCoro::Task<std::optional<BillMembers>> transfer
        = BillMembersSheet::show(window.get(), std::nullopt, true, 5, BillMembers::fromMember(carol, 5));
    BillMembersSheetView *view = settledSheet(window);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->multiButton(), nullptr);
    EXPECT_EQ(view->selectedMid(), carol);
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(transfer)), std::nullopt);
    window.waitUntilClear();

    // No member in the list nor in the bill: only the way to add some.
    QCoro::Task<std::optional<BillMembers>> empty
        = BillMembersSheet::show(window.get(), QStringLiteral("sb-none"), false, 5);
    view = settledSheet(window);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->grid(), nullptr);
    EXPECT_EQ(view->multiButton(), nullptr);
    ASSERT_NE(view->emptyView(), nullptr);
    EXPECT_NE(view->emptyView()->findChild<QWidget *>(QStringLiteral("MemberChooseAdd")), nullptr);
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(empty)), std::nullopt);
    window.waitUntilClear();
}

TEST_F(BillMembersSheetTest, TheSplitButtonGoesOnToTheSplitDialog)
{
    DialogTestWindow window(QSize(800, 900));
    QCoro::Task<std::optional<BillMembers>> picked
        = BillMembersSheet::show(window.get(), std::nullopt, false, 30, BillMembers::fromMember(alice, 30));
    BillMembersSheetView *view = settledSheet(window);
    ASSERT_NE(view, nullptr);
    // Remembered so that the waits below can tell the split dialog's route from the sheet's own
    // route beneath it.
    ZyDialogRoute *sheetRoute = window.top();
    ASSERT_NE(view->multiButton(), nullptr);

    // Dismissed, the split dialog leaves the sheet as it was.
    clickCentre(view->multiButton());
    // Waiting for the new route to settle matters: Escape has to reach the split dialog and not
    // the sheet under it.
    ASSERT_TRUE(processEventsUntil([&] { return window.top() != sheetRoute && window.top()->isSettled(); }));
    window.pressEscape();
    ASSERT_TRUE(processEventsUntil([&] { return window.top() == sheetRoute; }));
    EXPECT_EQ(view->selectedMid(), alice);
    EXPECT_DOUBLE_EQ(view->members().members.first().amount, 30);

    clickCentre(view->multiButton());
    auto *editor = window.settledView<MultiMembersChoose>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(processEventsUntil([editor] { return editor->hasStreamAnswered(); }));
    EXPECT_DOUBLE_EQ(editor->members().total, 30);
    // Added after the editor's list has answered. The confirmation then ends the sheet's task as
    // well, and the two shares still add up to 30.
    editor->addMember(bob);
    clickCentre(editor->confirmButton());
    const std::optional<BillMembers> result = awaitTask(std::move(picked));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->members.size(), 2);
    EXPECT_DOUBLE_EQ(result->sumAmount(), 30);
    window.waitUntilClear();
}

TEST_F(BillMembersSheetTest, SeveralMembersOpenTheSplitDialogOnACopy)
{
    DialogTestWindow window(QSize(800, 900));
    const BillMembers given = BillMembers::fromMembers({alice, bob}, 8);
    // Two members in the split skip the chooser. The editor gets the newly given amount, rounded
    // to 10.46, in place of the old total of 8.
    QCoro::Task<std::optional<BillMembers>> edited
        = BillMembersSheet::show(window.get(), std::nullopt, false, 10.456, given);
    auto *editor = window.settledView<MultiMembersChoose>();
    ASSERT_NE(editor, nullptr) << "straight to the split dialog";
    EXPECT_DOUBLE_EQ(editor->members().total, 10.46);
    EXPECT_EQ(editor->tabs()->value().toInt(), 1);
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(edited)), std::nullopt);
    EXPECT_DOUBLE_EQ(given.total, 8) << "the caller's split is left as it was";
    window.waitUntilClear();
}

TEST_F(BillMembersSheetTest, AnEmbeddedSheetReportsInsteadOfClosing)
{
    DialogTestWindow window;
    QList<BillMembers> heard;
    auto *view = new BillMembersSheetView(
        BillMembers::fromMember(bob, 4), 4, false, std::nullopt, [&heard](BillMembers split) { heard.append(split); },
        window.get());
    view->resize(400, 400);
    view->show();
    // The grid exists once the list has arrived, so a tap before this point would have no cells to
    // refer to.
    ASSERT_TRUE(processEventsUntil([view] { return view->grid() != nullptr; }));
    // Index 0 is nobody, 1 is Bob and 2 is Carol.
    view->tap(2);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard.first().members.first().mid, carol);
    EXPECT_TRUE(view->isVisible()) << "the embedding pop-up decides when it closes";
}

TEST_F(BillMembersSheetTest, TheOpenerReportsTheSplitOrTheCancel)
{
    DialogTestWindow window(QSize(800, 900));
    QList<BillMembers> heard;
    int cancelled = 0;
    // Builds a fresh opener for each round. The widget is parented and shown by the caller, and
    // the dialog is expected after that.
    const auto opener = [&] {
        QWidget *view = BillMembersSheet::multiOpener(
            BillMembers::fromMembers({alice, bob}, 12), [&cancelled] { ++cancelled; },
            [&heard](BillMembers split) { heard.append(split); }, std::nullopt);
        view->setParent(window.get());
        view->show();
        return view;
    };

    opener();
    auto *editor = window.settledView<MultiMembersChoose>();
    ASSERT_NE(editor, nullptr);
    clickCentre(editor->cancelSharingButton());
    ASSERT_TRUE(processEventsUntil([&] { return heard.size() == 1; }));
    EXPECT_EQ(heard.first().members.first().mid, 0) << "the marker of no members";
    window.waitUntilClear();

    opener();
    ASSERT_NE(window.settledTop(), nullptr);
    window.pressEscape();
    ASSERT_TRUE(processEventsUntil([&] { return cancelled == 1; }));
    window.waitUntilClear();

    // A view gone before the dialog closed tells nobody.
    QWidget *hidden = opener();
    ASSERT_NE(window.settledTop(), nullptr);
    hidden->hide();
    window.pressEscape();
    window.waitUntilClear();
    // Gives a late report the chance to arrive, so that the unchanged counts below mean something.
    drainEvents();
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(heard.size(), 1);
}

TEST_F(BillMembersSheetTest, MemberRowsOpenTheChooserOnceInstalled)
{
    installBillMembersSheetOpener();
    DialogTestWindow window;
    MemberTile::Options options;
    options.members = BillMembers::fromMember(alice, 9);
    options.editable = true;
    std::optional<BillMembers> told;
    // The callback's argument may itself be empty, so a separate flag tells "called with no split"
    // from "not called".
    bool toldAny = false;
    options.onChanged = [&](std::optional<BillMembers> split) {
        told = split;
        toldAny = true;
    };
    auto *tile = new MemberTile(options, window.get());
    tile->show();
    QCoro::Task<> editing = tile->onEdit();
    BillMembersSheetView *view = settledSheet(window);
    ASSERT_NE(view, nullptr);
    view->tap(1);
    awaitTask(std::move(editing));
    ASSERT_TRUE(toldAny);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->members.first().mid, bob);
    // The opener is global state. Clearing it keeps it from reaching the tests that run
    // afterwards.
    setBillMembersSheetOpener({});
    window.waitUntilClear();
}

} // namespace
