// The account groups page on a seeded database: what it lists, what its
// drags and keys store, and where its taps lead.
#include "features/home/cash/cash_group_manager_page.h"

#include "common/action_sheet_dialog.h"
#include "core/controllers/cash_controller.h"
#include "core/controllers/cash_screens.h"
#include "core/db/sql_connection.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "support/cash_fixture.h"
#include "support/dictionary_builders.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "widgets/cash_card_in_list.h"
#include "widgets/dialogs/reorder_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace {

// Runs the real page on the database while the dialogs it leads to are replaced by recorders. The
// cases store their rows first, then call startManager() and open(), so the page finds the groups
// and accounts already loaded.
class CashGroupManagerPageTest : public CashPassTest
{
protected:
    void SetUp() override
    {
        CashPassTest::SetUp();
        // Only the groups and accounts each case makes.
        sql().execute(QStringLiteral("DELETE FROM cash_group"));
        // Accounts go as well as groups, since one account without a group is enough to make the
        // default entry appear.
        sql().execute(QStringLiteral("DELETE FROM cash"));
        setToastPresenter(&toasts);
        // Records the title and answers with nullopt, as if the sheet were dismissed, so a tap is
        // seen without any action being carried out.
        setActionSheetPresenter(
            [this](const QString &title, const QList<ActionSheetItem> &) -> QCoro::Task<std::optional<int>> {
                sheets.append(title);
                co_return std::nullopt;
            });
        CashScreens screens;
        // Returns whatever the case has put into enteredGroup; while that is unset, the form
        // counts as cancelled.
        screens.editGroup = [this](QObject *, std::optional<CashGroupBean>,
                                   std::optional<BillBookBean>) -> QCoro::Task<std::optional<CashGroupBean>> {
            std::optional<CashGroupBean> entered = enteredGroup;
            co_return entered;
        };
        screens.editCash
            = [this](QObject *context, std::optional<CashBean>, bool asPage) -> QCoro::Task<std::optional<CashBean>> {
            // Keeps the context and the asPage flag so a case can check who opened the editor and
            // in which form; the nullopt means nothing was created.
            editorContexts.append(context);
            editorAsPage.append(asPage);
            co_return std::nullopt;
        };
        setCashScreens(screens);
    }
    void TearDown() override
    {
        // The page goes first, while the hooks it may call still exist. Those hooks capture this
        // fixture and therefore have to be cleared before it is destroyed.
        page_.reset();
        setCashScreens({});
        setActionSheetPresenter({});
        setToastPresenter(nullptr);
        CashPassTest::TearDown();
    }

    // Stores an account of the given group at the given place. A state of 0 leaves the field as
    // account() made it, so only hidden or archived accounts need the last argument.
    static qint64 accountIn(qint64 cid, const CashGroupBean &group, qint64 sort, qint64 state = 0)
    {
        CashBean cash = account(cid, 10);
        // A group without a cgid gives 0.
        cash.ctid = group.cgid.value_or(0);
        cash.sort = sort;
        if (state != 0)
            cash.state = state;
        return addAccount(cash);
    }

    // Builds a fresh page and replaces the one before it, so pointers from an earlier open() are
    // dead afterwards. The expand states are shared with the new page, the controller is new.
    CashGroupManagerPage *open(std::optional<qint64> bookId = qint64(1))
    {
        page_ = std::make_unique<CashGroupManagerPage>(states, std::make_shared<CashController>(bookId));
        page_->resize(420, 760);
        page_->show();
        page_->activateWindow();
        // The cases ask for QApplication::focusWidget(), which needs an active window; without it
        // the key events would have no target.
        QApplication::setActiveWindow(page_.get());
        QApplication::processEvents();
        return page_.get();
    }
    QStringList shownNames() const
    {
        QStringList names;
        for (const CashGroupBean &group : page_->groups())
            names.append(group.name);
        return names;
    }
    // Waits until the page shows `names` in this order.
    bool showsGroups(const QStringList &names) const
    {
        // Polls, because the page may follow a change only after further events have run.
        return processEventsUntil([&] { return shownNames() == names; });
    }

    // Held by the fixture and not by the page, so a second open() sees what was expanded in the
    // first.
    std::shared_ptr<CashGroupExpandStates> states = std::make_shared<CashGroupExpandStates>();
    RecordingToasts toasts;
    QStringList sheets;
    std::optional<CashGroupBean> enteredGroup;
    QList<QObject *> editorContexts;
    QList<bool> editorAsPage;
    // Declared last and so destroyed first, ahead of the states and recorders it works with.
    std::unique_ptr<CashGroupManagerPage> page_;
};

TEST_F(CashGroupManagerPageTest, ABookWithoutGroupsShowsTheEmptyCard)
{
    startManager();
    CashGroupManagerPage *page = open();
    // With neither groups nor accounts the default entry is missing too; it is listed only when an
    // account has no group.
    EXPECT_TRUE(page->groups().isEmpty());
    ASSERT_NE(page->emptyCard(), nullptr);
    ASSERT_NE(page->emptyCard()->findChild<EmptyView *>(), nullptr);
    EXPECT_EQ(page->emptyCard()->findChild<EmptyView *>()->titleText(), QStringLiteral("没有找到资产分组~"));
    EXPECT_EQ(page->groupList(), nullptr);
    EXPECT_FALSE(page->hiddenLink()->isVisibleTo(page));
}

TEST_F(CashGroupManagerPageTest, GroupsListTheirShownAccountsCollapsedAtFirst)
{
    const CashGroupBean bank = storedGroup(QStringLiteral("银行"), 1);
    const CashGroupBean web = storedGroup(QStringLiteral("网络"), 2);
    accountIn(1, bank, 0);
    // Hidden, and therefore also the reason why the link to the hidden accounts shows up below.
    accountIn(2, bank, 1, CashCardInList::kHiddenState);
    accountIn(3, bank, 2, CashCardInList::kArchivedState);
    accountIn(4, web, 0);
    accountIn(5, web, 1);
    addAccount(account(6, 10)); // no group
    startManager();
    CashGroupManagerPage *page = open();
    EXPECT_EQ(page->title()->text(), QStringLiteral("%1 · 账户").arg(BookManager::instance().bookOf(1).name));
    // The default entry comes from account 6. The bank is at index 1 and the web group at 2, which
    // the checks below rely on.
    ASSERT_EQ(shownNames(), (QStringList {"默认分组", "银行", "网络"}));
    EXPECT_EQ(page->groupNameButton(0), nullptr) << "the default entry has no actions";
    ASSERT_NE(page->groupNameButton(1), nullptr);
    EXPECT_TRUE(page->hiddenLink()->isVisibleTo(page));
    for (qsizetype index = 0; index < 3; ++index) {
        // cashRows() holds the rows on screen and is empty while collapsed, whereas cashesAt()
        // gives the accounts of the group in either state.
        EXPECT_TRUE(page->cashRows(index).isEmpty()) << index << " starts collapsed";
        EXPECT_FALSE(states->at(page->groups().at(index).cgid));
    }
    EXPECT_EQ(idsOf(page->cashesAt(1)), QList<qint64> {1}) << "hidden and archived accounts are not listed";

    // Expanded: the group of one shown account has no handle, the other one
    // a list to drag in; the states outlive the page.
    clickCentre(page->groupHeader(1));
    clickCentre(page->groupHeader(2));
    ASSERT_EQ(page->cashRows(1).size(), 1);
    // One shown account leaves nothing to reorder, so no drag list is built even though the group
    // holds three accounts.
    EXPECT_EQ(page->cashList(1), nullptr);
    ASSERT_EQ(page->cashRows(2).size(), 2);
    ASSERT_NE(page->cashList(2), nullptr);
    EXPECT_EQ(page->cashList(2)->count(), 2);
    // Replaces the page, so the local pointer is no longer valid and the checks go through page_.
    open();
    EXPECT_EQ(page_->cashRows(1).size(), 1) << "still expanded";
    EXPECT_TRUE(page_->cashRows(0).isEmpty());
}

TEST_F(CashGroupManagerPageTest, DraggingGroupsRenumbersThemWithoutStoringTheDefaultEntry)
{
    // Sorts 5 and 7 are neither adjacent nor start at 0, so the 0 and 1 read back later prove a
    // renumbering and not just a kept order.
    const CashGroupBean bank = storedGroup(QStringLiteral("银行"), 5);
    const CashGroupBean web = storedGroup(QStringLiteral("网络"), 7);
    addAccount(account(1, 10));
    startManager();
    CashGroupManagerPage *page = open();
    ASSERT_EQ(shownNames(), (QStringList {"默认分组", "银行", "网络"}));

    // The default entry dragged past the end: it holds the last place.
    ReorderListView *list = page->groupList();
    ASSERT_NE(list, nullptr);
    // Grabs the first row just below its top edge; the drop 40 pixels under the list has to count
    // as the last place.
    list->beginDrag(list->row(0), list->row(0)->y() + 2);
    list->dragTo(list->height() + 40);
    list->endDrag();
    ASSERT_TRUE(showsGroups({"银行", "网络", "默认分组"}));
    // Ordered by cgid, so the values read as bank, then web: 0 and 1.
    EXPECT_EQ(integers(QStringLiteral("SELECT sort FROM cash_group ORDER BY cgid")), (QList<qint64> {0, 1}));
    // The default entry takes part in the drag but has no row of its own, so there must still be
    // two.
    EXPECT_EQ(integers(QStringLiteral("SELECT COUNT(*) FROM cash_group")), QList<qint64> {2});

    // From the keyboard: Ctrl+Down on a group's header moves it one place
    // and the keyboard stays with it.
    page->groupHeader(0)->setFocus(Qt::TabFocusReason);
    // Sent to the focused widget, so the header must really have taken the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
    ASSERT_TRUE(showsGroups({"网络", "银行", "默认分组"}));
    // The bank moved from 0 to 1 and the web group from 1 to 0, again read in cgid order.
    EXPECT_EQ(integers(QStringLiteral("SELECT sort FROM cash_group ORDER BY cgid")), (QList<qint64> {1, 0}));
    // The bank's header is now at index 1, and the focus has to be there for a second key press to
    // move the same group on.
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == page->groupHeader(1); }));
}

TEST_F(CashGroupManagerPageTest, DraggingAnAccountByKeyboardStoresTheListedOrder)
{
    const CashGroupBean bank = storedGroup(QStringLiteral("银行"), 1);
    accountIn(1, bank, 0);
    // Sits between two listed accounts with sort 1, so a renumbering that counted it would show in
    // the stored values.
    accountIn(2, bank, 1, CashCardInList::kHiddenState);
    accountIn(3, bank, 2);
    accountIn(4, bank, 3);
    startManager();
    (*states)[bank.cgid] = true;
    CashGroupManagerPage *page = open();
    // Index 0 is the bank here, because no account is without a group.
    ASSERT_EQ(page->cashRows(0).size(), 3);
    page->cashRows(0).first()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return idsOf(page->cashesAt(0)) == QList<qint64> {3, 1, 4}; }));
    // The listed order 3, 1, 4 becomes 0, 1, 2. Read by cid that is 1 for account 1, the untouched
    // 1 for the hidden account 2, 0 for 3 and 2 for 4; accounts 1 and 2 may share a value.
    EXPECT_EQ(integers(QStringLiteral("SELECT sort FROM cash ORDER BY cid")), (QList<qint64> {1, 1, 0, 2}))
        << "the hidden account keeps its place";
    // Waits for the focus to return to account 1's row, since the next keys go to whatever holds
    // it; it can be null in between.
    ASSERT_TRUE(processEventsUntil([&] {
        return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == "CashGroupCash_1";
    }));
    // Up past the top changes nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ControlModifier);
    // The first Up already brought account 1 back to the top, so this one has nowhere to go.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return idsOf(page->cashesAt(0)) == QList<qint64> {1, 3, 4}; }));
}

TEST_F(CashGroupManagerPageTest, TapsOpenTheActionsAndTheFootAddsAndCreates)
{
    const CashGroupBean bank = storedGroup(QStringLiteral("银行"), 1);
    accountIn(1, bank, 0);
    startManager();
    (*states)[bank.cgid] = true;
    CashGroupManagerPage *page = open();

    // By keyboard: Space on the name, Enter on the account row.
    ASSERT_NE(page->groupNameButton(0), nullptr);
    page->groupNameButton(0)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page->groupNameButton(0), Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([&] { return sheets.size() == 1; }));
    // The recorded title tells which sheet came up: the group's name alone here, group and account
    // name for the row below.
    EXPECT_EQ(sheets.first(), QStringLiteral("银行"));
    ASSERT_EQ(page->cashRows(0).size(), 1);
    page->cashRows(0).first()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page->cashRows(0).first(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return sheets.size() == 2; }));
    EXPECT_EQ(sheets.last(), QStringLiteral("银行 · a1"));

    enteredGroup = CashGroupBean {};
    enteredGroup->name = QStringLiteral("投资");
    ZyBottomActions *foot = page->bottomActions();
    EXPECT_EQ(foot->cancelButton()->findChild<QLabel *>()->text(), QStringLiteral("添加分组"));
    // The bar's cancel button is the one that adds a group here, and its confirm button creates an
    // account.
    clickCentre(foot->cancelButton());
    ASSERT_TRUE(showsGroups({"银行", "投资"})) << "a stored group appears without a reload";

    EXPECT_EQ(foot->confirmButton()->findChild<QLabel *>()->text(), QStringLiteral("创建账户"));
    clickCentre(foot->confirmButton());
    ASSERT_TRUE(processEventsUntil([&] { return editorAsPage.size() == 1; }));
    EXPECT_TRUE(editorAsPage.first()) << "through the responsive opener";
    // The page itself has to be the context, not the button that was clicked.
    EXPECT_EQ(editorContexts.first(), page);
}

TEST_F(CashGroupManagerPageTest, ASharedBookCreatesSharedAccountsAndHasNoHiddenLink)
{
    // Book 3 carries an sBid, which makes it the shared one; book 1 stays a plain book beside it.
    BookManager::instance().setBookListForTest(
        {DictionaryBuilders::makeBook(1), DictionaryBuilders::makeBook(3, QStringLiteral("S3"))});
    CashBean hidden = account(1, 10, 3);
    hidden.sBid = QStringLiteral("S3");
    // There is a hidden account in this very book, so the missing link below is due to the book
    // being shared and not to a lack of hidden accounts.
    hidden.state = CashCardInList::kHiddenState;
    addAccount(hidden);
    startManager();
    // Opened on book 3, as the controller takes the book to show from this argument.
    CashGroupManagerPage *page = open(3);
    EXPECT_EQ(page->bottomActions()->confirmButton()->findChild<QLabel *>()->text(), QStringLiteral("创建共享账户"));
    EXPECT_FALSE(page->hiddenLink()->isVisibleTo(page));
}

} // namespace
