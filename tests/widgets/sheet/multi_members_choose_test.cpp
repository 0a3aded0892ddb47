/*
 * Drives the split dialog as a person would, with taps on candidates, typed amounts, keypad keys
 * and tabs, and compares its rows, sums and final answer. `open` shows the dialog in a new window
 * and keeps its task in `result`; the helpers act on the editor it returns, and a test that needs
 * the answer awaits `result` once. The split in the editor is the shared state: each tap or key
 * changes it, and the shown texts, the balance and the confirm button are checked against it.
 * Calculation type 1 splits by shares, 2 by fixed amounts and 3 by percentages.
 */
#include "widgets/sheet/multi_members_choose.h"

#include "app/app_theme.h"
#include "core/managers/member_manager.h"
#include "support/dialog_test_window.h"
#include "support/member_fixture.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "widgets/empty_view.h"
#include "widgets/keypad_overlay.h"
#include "widgets/number_input.h"
#include "widgets/numeric_keyboard.h"
#include "widgets/sheet/chooser_pages.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

namespace {

// Holds the stored members, the recorded toasts and the one dialog under test. Its tests may leave
// the dialog open at their end, as `TearDown` destroys the window.
class MultiMembersChooseTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        // The presenter is a plain pointer to a field of this fixture, so `TearDown` has to reset
        // it before the fixture goes.
        setToastPresenter(&toasts);
        awaitTask(MemberManager::instance().init());
        // The rising sort value fixes the order Alice, Bob, Carol, on which the tests rely when
        // they take `mids[0]` as the first member. Dave comes last, archived, and is kept out of
        // `mids`, which holds the members on offer.
        qint64 sort = 1;
        for (const QString &name : {QStringLiteral("Alice"), QStringLiteral("Bob"), QStringLiteral("Carol")})
            mids.append(storeMember(name, sort++));
        archived = storeMember(QStringLiteral("Dave"), sort++, 1);
        MemberManager::instance().reload();
    }

    // The order matters. The openers go first because they refer to locals of the finished test;
    // then the window, with any dialog still open, while the toast presenter and the database are
    // there for it; the base class takes the database down last.
    void TearDown() override
    {
        ChooserPages::setMemberEditorOpener({});
        ChooserPages::setMemberBillSearchOpener({});
        ChooserPages::setMemberManagerOpener({});
        window.reset();
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }

    // The dialog on `split`, once its member list answered.
    MultiMembersChoose *open(BillMembers split, std::optional<QString> sBid = std::nullopt)
    {
        // This replaces the window and task of an earlier call, so a test that opens twice first
        // ends the first dialog, awaits its task and waits until the window is clear.
        window = std::make_unique<DialogTestWindow>(QSize(800, 900));
        result = MultiMembersChoose::show(window->get(), std::move(split), std::move(sBid));
        auto *editor = window->settledView<MultiMembersChoose>();
        // The member list arrives through the event loop after the dialog has settled; before that
        // there may be no candidates to tap. A null editor is passed on for the caller to assert.
        if (editor)
            processEventsUntil([editor] { return editor->hasStreamAnswered(); });
        return editor;
    }

    // A split with a type and a total but no members; those are added by tapping candidates.
    static BillMembers emptySplit(int calcType, double total)
    {
        BillMembers split;
        split.calcType = calcType;
        split.total = total;
        return split;
    }

    // Taps the cell with the same index as the member in the offered list. The list shrinks with
    // each member taken, so the index is searched anew on every call. A failed assertion leaves
    // this helper but not the calling test.
    static void tapCandidate(MultiMembersChoose *editor, qint64 mid)
    {
        MemberCandidatesView *view = editor->candidatesView();
        const QList<MemberBean> &offered = view->members();
        const auto at = std::find_if(offered.begin(), offered.end(),
                                     [mid](const MemberBean &member) { return member.mid == mid; });
        ASSERT_NE(at, offered.end()) << "member " << mid << " is no candidate";
        const QRectF cell = view->cellRect(int(at - offered.begin()));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center().toPoint());
        QApplication::processEvents();
    }

    // A click into the member's field, then the keys, as a person types them.
    static void typeInto(MultiMembersChoose *editor, qint64 mid, const QString &keys, int backspaces = 0)
    {
        // Backspaces come before the keys and take characters from the end: on "50", two of them
        // and the keys "60" leave "60". Without backspaces the keys are appended, and with an
        // empty text the call just focuses the field, which opens the keypad.
        NumberCustomInput *input = editor->inputOf(mid);
        ASSERT_NE(input, nullptr);
        QTest::mouseClick(input, Qt::LeftButton, {}, input->rect().center());
        ASSERT_TRUE(processEventsUntil([input] { return input->hasFocus(); }));
        for (int i = 0; i < backspaces; ++i)
            QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, keys);
        QApplication::processEvents();
    }

    static void clickTab(MultiMembersChoose *editor, int index)
    {
        ZySlidingControl *tabs = editor->tabs();
        // Aims at the middle of one of three equal tabs, at 1/6, 3/6 or 5/6 of the width: for a
        // width of 300 that is 50, 150 and 250.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(tabs->width() * (2 * index + 1) / 6, tabs->height() / 2));
        QApplication::processEvents();
    }

    // Answers -1 for a member that is not in the split, so that absence is not mistaken for an
    // amount of 0.
    static double amountOf(const MultiMembersChoose *editor, qint64 mid)
    {
        for (const BillMember &member : editor->members().members) {
            if (member.mid == mid)
                return member.amount;
        }
        return -1;
    }

    RecordingToasts toasts;
    QList<qint64> mids;
    qint64 archived = 0;
    std::unique_ptr<DialogTestWindow> window;
    // Empty until `open` has run. Awaiting moves the task out, so each opened dialog can be
    // awaited once.
    std::optional<QCoro::Task<std::optional<BillMembers>>> result;
};

TEST_F(MultiMembersChooseTest, ThreeMembersAddedOneByOneShareAHundred)
{
    struct Case
    {
        int calcType;
        QString text;
        bool percentSign;
    };
    // Both types give the same amounts but other field texts: a share count of 1, or 33.33 with a
    // percent sign.
    for (const Case &sample : {Case {1, QStringLiteral("1"), false}, Case {3, QStringLiteral("33.33"), true}}) {
        SCOPED_TRACE(sample.calcType);
        MultiMembersChoose *editor = open(emptySplit(sample.calcType, 100));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->tabs()->value().toInt(), sample.calcType);
        EXPECT_TRUE(editor->noMembersHint()->isVisible()) << "no member yet: the hint";
        for (const qint64 mid : mids)
            tapCandidate(editor, mid);
        EXPECT_FALSE(editor->noMembersHint()->isVisible());
        EXPECT_TRUE(editor->candidates().isEmpty()) << "every listed member is in the split";
        EXPECT_DOUBLE_EQ(amountOf(editor, mids[0]), 33.33);
        EXPECT_DOUBLE_EQ(amountOf(editor, mids[1]), 33.33);
        // A third of 100 is rounded to 33.33 and the last member takes what remains: 100 - 33.33 -
        // 33.33 = 33.34.
        EXPECT_DOUBLE_EQ(amountOf(editor, mids[2]), 33.34);
        for (const qint64 mid : mids) {
            // The percentage fields all read 33.33, the last member's too, although the amount
            // there is 33.34. The texts add up to 99.99 and confirm is still enabled, because the
            // amounts make up the whole total.
            EXPECT_EQ(editor->textOf(mid), sample.text);
            QLabel *percent = editor->inputOf(mid)->findChild<QLabel *>(QStringLiteral("MemberSplitPercent"));
            EXPECT_EQ(percent != nullptr, sample.percentSign);
            // The computed amount under the name.
            auto *amount = editor->rowOf(mid)->findChild<QLabel *>(QStringLiteral("MemberSplitAmount"));
            ASSERT_NE(amount, nullptr);
        }
        EXPECT_EQ(editor->rowOf(mids[2])->findChild<QLabel *>(QStringLiteral("MemberSplitAmount"))->text(),
                  QStringLiteral("33.34"));
        EXPECT_TRUE(editor->isConfirmEnabled());
        EXPECT_TRUE(editor->balanceLabel()->text().isEmpty());
        // The dialog is confirmed and gone before the next type opens its own.
        clickCentre(editor->confirmButton());
        const std::optional<BillMembers> done = awaitTask(std::move(*result));
        ASSERT_TRUE(done);
        EXPECT_EQ(done->calcType, sample.calcType);
        EXPECT_EQ(done->members.size(), 3);
        window->waitUntilClear();
    }
}

TEST_F(MultiMembersChooseTest, FixedAmountsFollowTheOnesTypedAndTellWhatIsLeft)
{
    MultiMembersChoose *editor = open(emptySplit(2, 100));
    ASSERT_NE(editor, nullptr);
    tapCandidate(editor, mids[0]);
    tapCandidate(editor, mids[1]);
    EXPECT_EQ(editor->textOf(mids[0]), QStringLiteral("50"));
    EXPECT_EQ(editor->textOf(mids[1]), QStringLiteral("50"));
    EXPECT_EQ(editor->rowOf(mids[0])->findChild<QLabel *>(QStringLiteral("MemberSplitAmount")), nullptr)
        << "fixed amounts show no amount line";

    // The two backspaces clear the "50" that the even split of 100 put there. Bob has not been
    // typed into yet, so his amount is recalculated: 100 - 60 = 40.
    typeInto(editor, mids[0], QStringLiteral("60"), 2);
    EXPECT_EQ(editor->textOf(mids[0]), QStringLiteral("60"));
    EXPECT_EQ(editor->textOf(mids[1]), QStringLiteral("40")) << "the other member takes the rest";
    EXPECT_TRUE(editor->isConfirmEnabled());

    // Typed digits go after what the field shows; Backspace takes the last.
    typeInto(editor, mids[1], QStringLiteral("3"));
    EXPECT_EQ(editor->textOf(mids[1]), QStringLiteral("403"));
    // Besides checking the key, this brings the field back to two characters, which the two
    // backspaces in the cases below count on.
    QTest::keyClick(editor->inputOf(mids[1]), Qt::Key_Backspace);
    EXPECT_EQ(editor->textOf(mids[1]), QStringLiteral("40"));

    struct Case
    {
        QString typed;
        QString hint;
        QColor color;
    };
    // Both fields have been typed into by now, so neither makes up the difference: 60 + 30 leaves
    // 10 of the 100, and 60 + 50 goes 10 over it.
    for (const Case &sample : {Case {QStringLiteral("30"), QStringLiteral(" 剩余 10.00"), AppTheme::googleGreen()},
                               Case {QStringLiteral("50"), QStringLiteral(" 超出 10.00"), AppTheme::googleRed()}}) {
        SCOPED_TRACE(sample.typed.toStdString());
        typeInto(editor, mids[1], sample.typed, 2);
        EXPECT_EQ(editor->textOf(mids[1]), sample.typed);
        EXPECT_EQ(editor->textOf(mids[0]), QStringLiteral("60")) << "a field set by hand keeps its text";
        EXPECT_FALSE(editor->isConfirmEnabled());
        EXPECT_TRUE(editor->balanceLabel()->isVisible());
        EXPECT_EQ(editor->balanceLabel()->text(), sample.hint);
        EXPECT_EQ(editor->balanceLabel()->palette().color(QPalette::WindowText), sample.color);
    }
    EXPECT_EQ(editor->totalLabel()->text(), QStringLiteral("分摊总额:100.00"));
    // A disabled confirm closes nothing.
    clickCentre(editor->confirmButton());
    QApplication::processEvents();
    // The editor is still the content of the top route, so the click on the disabled button did
    // not end the dialog.
    EXPECT_EQ(window->top()->content(), editor);
}

TEST_F(MultiMembersChooseTest, TheKeypadEditsTheFocusedFieldAndWalksTheMembers)
{
    MultiMembersChoose *editor = open(emptySplit(2, 100));
    ASSERT_NE(editor, nullptr);
    for (const qint64 mid : mids)
        tapCandidate(editor, mid);
    KeypadOverlay *keypad = editor->keypadOverlay();
    EXPECT_FALSE(keypad->isOpen());
    // Typing nothing focuses Alice's field without changing it, so the three amounts still add up
    // to 100.
    typeInto(editor, mids[0], QString());
    ASSERT_TRUE(keypad->isOpen()) << "a focused field opens its keypad";
    ASSERT_NE(editor->keypadTitle(), nullptr);
    EXPECT_EQ(editor->keypadTitle()->text(), QStringLiteral("Alice"));
    EXPECT_EQ(editor->keypadRemain()->text(), QString()) << "nothing left while the split adds up";
    EXPECT_FALSE(keypad->previousButton()->isEnabled()) << "the first member has none before it";
    EXPECT_TRUE(keypad->nextButton()->isEnabled());

    auto *keys = keypad->findChild<NumericKeyboard *>();
    ASSERT_NE(keys, nullptr);
    ASSERT_NE(keys->key(u'.'), nullptr) << "amounts take a decimal point";
    EXPECT_EQ(editor->textOf(mids[0]), QStringLiteral("33.33"));
    // The C key takes one character at a time: 33.33 becomes 33.3, then 33., 33 and 3. The 5 that
    // follows makes 35, and the two untouched members share the other 65 as 32.5 each.
    for (int step = 0; step < 4; ++step)
        clickCentre(keys->key(u'C'));
    EXPECT_EQ(editor->textOf(mids[0]), QStringLiteral("3"));
    clickCentre(keys->key(u'5'));
    EXPECT_EQ(editor->textOf(mids[0]), QStringLiteral("35"));
    EXPECT_TRUE(editor->inputOf(mids[0])->hasFocus()) << "the keys leave the keyboard with the field";
    EXPECT_DOUBLE_EQ(amountOf(editor, mids[1]), 32.5);
    EXPECT_DOUBLE_EQ(amountOf(editor, mids[2]), 32.5);

    // Everybody set by hand: nothing is spread any more, so the rest shows.
    clickCentre(keypad->nextButton());
    ASSERT_TRUE(processEventsUntil([&] { return editor->inputOf(mids[1])->hasFocus(); }));
    EXPECT_EQ(editor->keypadTitle()->text(), QStringLiteral("Bob"));
    EXPECT_EQ(editor->textOf(mids[1]), QStringLiteral("32.50"));
    // The keyboard is looked up again after each move to another field, so the test does not
    // depend on the earlier pointer still being the one in use.
    keys = keypad->findChild<NumericKeyboard *>();
    // The extra zero leaves the value at 32.5 but counts as typing. From here Bob's amount is
    // fixed and is no longer recalculated when Carol's changes.
    clickCentre(keys->key(u'0'));
    EXPECT_EQ(editor->textOf(mids[1]), QStringLiteral("32.500"));
    clickCentre(keypad->nextButton());
    ASSERT_TRUE(processEventsUntil([&] { return editor->inputOf(mids[2])->hasFocus(); }));
    EXPECT_FALSE(keypad->nextButton()->isEnabled()) << "the last member has none after it";
    keys = keypad->findChild<NumericKeyboard *>();
    // Two characters off "32.50" leave "32.", which counts as 32. With all three typed, 35 + 32.5
    // + 32 = 99.5, so 0.50 of the 100 remains.
    clickCentre(keys->key(u'C'));
    clickCentre(keys->key(u'C'));
    EXPECT_EQ(editor->textOf(mids[2]), QStringLiteral("32."));
    EXPECT_EQ(editor->textOf(mids[1]), QStringLiteral("32.500")) << "what was typed stays";
    EXPECT_EQ(editor->keypadRemain()->text(), QStringLiteral("剩余：0.50"));

    clickCentre(keypad->doneButton());
    EXPECT_FALSE(keypad->isOpen());
    EXPECT_FALSE(editor->inputOf(mids[2])->hasFocus());

    // A press beside the panel closes it too, and so does Escape, which
    // leaves the dialog open.
    typeInto(editor, mids[0], QString());
    ASSERT_TRUE(keypad->isOpen());
    QTest::mouseClick(editor->totalLabel(), Qt::LeftButton);
    EXPECT_FALSE(keypad->isOpen());
    typeInto(editor, mids[0], QString());
    ASSERT_TRUE(keypad->isOpen());
    // The key goes to the field that has the focus. The open keypad uses it up, and the dialog,
    // which a later Escape could dismiss, stays.
    QTest::keyClick(editor->inputOf(mids[0]), Qt::Key_Escape);
    EXPECT_FALSE(keypad->isOpen());
    EXPECT_EQ(window->top()->content(), editor);
}

TEST_F(MultiMembersChooseTest, OpenedWithoutTotalTheAmountsMakeIt)
{
    // A total of 0 means that none was given. The dialog then takes the sum of the typed amounts
    // as the total, so there is no balance to show.
    MultiMembersChoose *editor = open(emptySplit(2, 0));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->totalWasZero());
    tapCandidate(editor, mids[0]);
    tapCandidate(editor, mids[1]);
    // One backspace removes the "0" that each field starts with when there is nothing to divide.
    typeInto(editor, mids[0], QStringLiteral("12"), 1);
    EXPECT_TRUE(editor->isConfirmEnabled());
    typeInto(editor, mids[1], QStringLiteral("8.5"), 1);
    // The total follows the fields: 12 + 8.5 = 20.5.
    EXPECT_DOUBLE_EQ(editor->members().total, 20.5);
    EXPECT_EQ(editor->totalLabel()->text(), QStringLiteral("分摊总额:20.50"));
    EXPECT_TRUE(editor->balanceLabel()->text().isEmpty());
    EXPECT_TRUE(editor->isConfirmEnabled());

    // Shares and percentages have nothing to share out.
    for (const int tab : {1, 2, 0}) {
        SCOPED_TRACE(tab);
        clickTab(editor, tab);
        // `tabOrder` translates the position of a tab into its calculation type, as the two
        // differ: tab 0 is type 2.
        EXPECT_EQ(editor->members().calcType, MultiMembersChoose::tabOrder().at(tab));
        // Changing the tab drops the total of 20.5 that the typed amounts had made and returns to
        // the 0 the dialog was opened with.
        EXPECT_DOUBLE_EQ(editor->members().total, 0);
        EXPECT_TRUE(editor->isConfirmEnabled());
        EXPECT_TRUE(editor->balanceLabel()->text().isEmpty());
    }
    // Back on amounts, every field was rewritten from the reset split.
    EXPECT_EQ(editor->textOf(mids[0]), QStringLiteral("0"));
    clickCentre(editor->confirmButton());
    const std::optional<BillMembers> done = awaitTask(std::move(*result));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->calcType, 2);
}

TEST_F(MultiMembersChooseTest, RemovingTheLastMemberLeavesTheWholeTotal)
{
    MultiMembersChoose *editor = open(BillMembers::fromMember(mids[0], 100));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->rowOf(mids[0]), nullptr);
    EXPECT_EQ(editor->textOf(mids[0]), QStringLiteral("100"));
    EXPECT_FALSE(editor->noMembersHint()->isVisible());
    clickCentre(editor->rowOf(mids[0])->findChild<ZyIconButton *>(QStringLiteral("MemberSplitRemove")));
    // The removal is awaited through the event loop before rows and candidates are read.
    ASSERT_TRUE(processEventsUntil([editor] { return editor->members().members.isEmpty(); }));
    EXPECT_EQ(editor->rowOf(mids[0]), nullptr);
    EXPECT_TRUE(editor->noMembersHint()->isVisible());
    EXPECT_EQ(editor->candidates().first().mid, mids[0]) << "a candidate again, in list order";
    // With nobody in the split none of the 100 is assigned, so the whole total is reported as left
    // and confirm stays off.
    EXPECT_FALSE(editor->isConfirmEnabled());
    EXPECT_EQ(editor->balanceLabel()->text(), QStringLiteral(" 剩余 100.00"));
}

TEST_F(MultiMembersChooseTest, TheShareStepperStopsAtOne)
{
    // Two members in a split by shares start with one share each, the lowest count, which is why
    // minus is disabled at once.
    MultiMembersChoose *editor = open(BillMembers::fromMembers({mids[0], mids[1]}, 100));
    ASSERT_NE(editor, nullptr);
    NumberCustomInput *input = editor->inputOf(mids[0]);
    ASSERT_NE(input->minusButton(), nullptr);
    EXPECT_FALSE(input->minusButton()->isEnabled());
    EXPECT_TRUE(input->plusButton()->isEnabled());
    ASSERT_NE(editor->keypadOverlay(), nullptr);
    for (int step = 0; step < 4; ++step)
        clickCentre(input->plusButton());
    EXPECT_EQ(editor->textOf(mids[0]), QStringLiteral("5"));
    // Five shares against one make six. A share of 100 / 6 is rounded to 16.67, five of them give
    // 83.35, and the last member takes the remaining 16.65 rather than 16.67, so that the sum
    // stays 100.
    EXPECT_DOUBLE_EQ(amountOf(editor, mids[0]), 83.35);
    EXPECT_DOUBLE_EQ(amountOf(editor, mids[1]), 16.65);
    EXPECT_TRUE(input->minusButton()->isEnabled());
    // Four clicks lead from 5 back to 1; the other two land on the disabled button and must change
    // nothing.
    for (int step = 0; step < 6; ++step)
        clickCentre(input->minusButton());
    EXPECT_EQ(editor->textOf(mids[0]), QStringLiteral("1"));
    EXPECT_FALSE(input->minusButton()->isEnabled());
    EXPECT_DOUBLE_EQ(amountOf(editor, mids[0]), 50);

    // Whole shares only: the keypad has no point.
    typeInto(editor, mids[1], QString());
    auto *keys = editor->keypadOverlay()->findChild<NumericKeyboard *>();
    ASSERT_NE(keys, nullptr);
    // `key` answers null for a key the keyboard does not have.
    EXPECT_EQ(keys->key(u'.'), nullptr);
}

TEST_F(MultiMembersChooseTest, AnArchivedMemberKeepsItsRowButIsNeverOffered)
{
    MultiMembersChoose *editor = open(BillMembers::fromMembers({archived, mids[0]}, 10));
    ASSERT_NE(editor, nullptr);
    QWidget *row = editor->rowOf(archived);
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row->findChild<QWidget *>(QStringLiteral("MemberArchivedBadge")), nullptr);
    EXPECT_EQ(editor->rowOf(mids[0])->findChild<QWidget *>(QStringLiteral("MemberArchivedBadge")), nullptr);
    clickCentre(row->findChild<ZyIconButton *>(QStringLiteral("MemberSplitRemove")));
    ASSERT_TRUE(processEventsUntil([editor] { return editor->members().members.size() == 1; }));
    for (const MemberBean &candidate : editor->candidates())
        EXPECT_NE(candidate.mid, archived);
    // Bob and Carol remain: Alice is still in the split, and Dave, though just removed from it, is
    // not offered again.
    EXPECT_EQ(editor->candidates().size(), 2);

    // A member the cache does not know has no row but keeps its share.
    BillMembers split = BillMembers::fromMembers({mids[0], 9999}, 10);
    window->pressEscape();
    EXPECT_EQ(awaitTask(std::move(*result)), std::nullopt) << "dismissed: no result";
    window->waitUntilClear();
    // Both members carry half of the 10. Without the half of the unknown id the sum would be 5
    // short and confirm would be off.
    editor = open(split);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->rowOf(9999), nullptr);
    EXPECT_TRUE(editor->isConfirmEnabled()) << "its share still counts in the sum";
}

TEST_F(MultiMembersChooseTest, CancellingSharingGivesTheMarkerWhateverWasTyped)
{
    MultiMembersChoose *editor = open(emptySplit(2, 100));
    ASSERT_NE(editor, nullptr);
    tapCandidate(editor, mids[0]);
    // The digit goes after the "100" that a single member gets, which makes 1007. That is over the
    // total, so confirm is off, yet sharing can still be cancelled.
    typeInto(editor, mids[0], QStringLiteral("7"));
    ASSERT_FALSE(editor->isConfirmEnabled());
    clickCentre(editor->cancelSharingButton());
    const std::optional<BillMembers> done = awaitTask(std::move(*result));
    ASSERT_TRUE(done);
    // Cancelling answers with a split of its own: type 1, total 0 and a single member with id 0
    // and no amount or share. A dismissed dialog gives no value at all, so the caller can tell the
    // two apart.
    EXPECT_EQ(done->calcType, 1);
    EXPECT_DOUBLE_EQ(done->total, 0);
    ASSERT_EQ(done->members.size(), 1);
    EXPECT_EQ(done->members.first().mid, 0);
    EXPECT_DOUBLE_EQ(done->members.first().amount, 0);
    EXPECT_DOUBLE_EQ(done->members.first().portion, 0);
}

TEST_F(MultiMembersChooseTest, TheAddTileTheSearchAndTheCardArrow)
{
    int edits = 0;
    ChooserPages::setMemberEditorOpener([&edits](QWidget *, std::optional<MemberBean> member, bool) -> QCoro::Task<> {
        EXPECT_FALSE(member) << "the add tile creates a member";
        ++edits;
        co_return;
    });
    QList<std::optional<QString>> searches;
    // Both openers refer to locals of this test, which is why `TearDown` clears them.
    ChooserPages::setMemberBillSearchOpener([&searches](const std::optional<QString> &sBid) { searches.append(sBid); });
    const qint64 shared = storeMember(QStringLiteral("Eve"), 1, std::nullopt, QStringLiteral("sb-1"));

    struct Case
    {
        std::optional<QString> sBid;
        QList<qint64> offered;
        int edits;
        QStringList toasts;
        bool managerButton;
    };
    // The edit count runs on over both cases. It stays at 1 in the second because the add tile of
    // a shared book shows a toast instead of opening the editor; the toast list can be compared
    // whole because the first case adds nothing to it.
    const QList<Case> cases {
        {std::nullopt, mids, 1, {}, true},
        {QStringLiteral("sb-1"), {shared}, 1, {QStringLiteral("请在共享账本设置中添加新成员")}, false},
    };
    for (const Case &sample : cases) {
        SCOPED_TRACE(sample.sBid.value_or(QStringLiteral("local")).toStdString());
        MultiMembersChoose *editor = open(emptySplit(1, 10), sample.sBid);
        ASSERT_NE(editor, nullptr);
        QList<qint64> offered;
        for (const MemberBean &member : editor->candidates())
            offered.append(member.mid.value_or(0));
        EXPECT_EQ(offered, sample.offered);
        EXPECT_EQ(window->top()->findChild<QWidget *>(QStringLiteral("MemberManagerButton")) != nullptr,
                  sample.managerButton);
        MemberCandidatesView *view = editor->candidatesView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->cellRect(view->addTileIndex()).center().toPoint());
        // All pending events are worked off first, so that an editor opened late in the shared
        // book would still be counted.
        drainEvents();
        EXPECT_EQ(edits, sample.edits);
        EXPECT_EQ(toasts.messages, sample.toasts);
        clickCentre(editor->searchButton());
        // The search gets the book id the dialog was opened with, or no value for local members.
        EXPECT_EQ(searches.last(), sample.sBid);
        EXPECT_EQ(window->top()->content(), editor) << "the dialog stays open";
        window->pressEscape();
        awaitTask(std::move(*result));
        window->waitUntilClear();
    }

    // The members card opens into a grid of 64-wide cells, its arrow turning.
    MultiMembersChoose *editor = open(emptySplit(1, 10));
    ASSERT_NE(editor, nullptr);
    MemberCandidatesView *view = editor->candidatesView();
    EXPECT_EQ(view->height(), MemberCandidatesView::kStripHeight);
    EXPECT_EQ(view->columns(), view->cellCount()) << "collapsed: one strip";
    clickCentre(editor->findChild<QWidget *>(QStringLiteral("MultiMembersToggle")));
    EXPECT_TRUE(editor->isExpanded());
    // The arrow turns over time, so the test waits for the full turn before it measures the grid.
    ASSERT_TRUE(processEventsUntil([editor] { return editor->arrowTurn() == 1; }));
    // Cells 64 wide with gaps of 8 need 72 each, less the gap after the last one. Adding 8 to the
    // width makes up for that: 352 gives 360 / 72 = 5 columns, 351 gives 4.
    EXPECT_EQ(view->columns(), (view->width() + 8) / 72);
    EXPECT_GE(view->cellRect(1).left() - view->cellRect(0).right(), 8);
}

TEST_F(MultiMembersChooseTest, WithoutMembersItOffersToAddSome)
{
    MultiMembersChoose *editor = open(emptySplit(1, 10), QStringLiteral("sb-empty"));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->emptyView(), nullptr);
    EXPECT_TRUE(editor->emptyView()->isVisible());
    EXPECT_NE(editor->emptyView()->findChild<ZyTextButton *>(QStringLiteral("MemberChooseAdd")), nullptr);
    // The list follows the table: a member of the book brings the form.
    storeMember(QStringLiteral("Eve"), 1, std::nullopt, QStringLiteral("sb-empty"));
    // No reload is called here: the new member has to reach the open dialog through its own list,
    // which needs the event loop to run.
    ASSERT_TRUE(processEventsUntil([editor] { return !editor->streamMembers().isEmpty(); }));
    EXPECT_FALSE(editor->emptyView()->isVisible());
    EXPECT_EQ(editor->candidates().size(), 1);
}

} // namespace
