// The bill list page as a user meets it in the main window the application
// builds: sorted from its menu, a bill opened and changed in the editor and
// saved, all by keys alone; the list follows the saved bill.
#include "features/functions/bill/bill_list_page.h"

#include "app/app_navigator.h"
#include "app/app_pages.h"
#include "app/pimo_app.h"
#include "core/controllers/page_controller_registry.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_repository.h"
#include "features/app_routes.h"
#include "features/functions/bill/bill_list_menu_entry.h"
#include "features/functions/bill_edit/bill_amount_remark_row.h"
#include "features/functions/bill_edit/bill_edit_controller.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "features/home/home_shell_controller.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/main_window_test.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/bill_keyboard_widget.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/menu_item.h"
#include "widgets/sheet/bill_detail_actions.h"
#include "widgets/sheet/bill_detail_sheet.h"
#include "widgets/zy_icon_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>

namespace BillListPageFlowTests {

// Null while no widget of the application has the keyboard, which can be the case for a moment
// after a dialog or menu closes. The tests therefore wait for a focus before they send keys.
QWidget *focused()
{
    return QApplication::focusWidget();
}

// Keys go to whatever holds the focus, so a control that failed to take it shows up as a failed
// step. A fatal assertion inside a helper leaves only the helper; the test itself goes on to its
// next check.
void key(Qt::Key pressed)
{
    ASSERT_NE(focused(), nullptr) << "no control holds the keyboard";
    QTest::keyClick(focused(), pressed);
    QApplication::processEvents();
}

// Three expenses are in the database before the main window opens, so no test has to wait for the
// list to hear of them.
class BillListPageFlow : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The amount doubles as the age in minutes: 30 was thirty minutes ago and 10 ten minutes
        // ago, so newest first reads 10, 20, 30. The ids keep the order of storing, which makes
        // rids.at(1) the bill of 20.
        for (const double amount : {30.0, 20.0, 10.0})
            rids.append(storeExpense(amount, QDateTime::currentDateTime().addSecs(-int(amount) * 60)));
        openMainWindow();
        drainEvents();
    }

    // The book id 1 has to match the filter in openPage(), or the list would stay empty.
    static qint64 storeExpense(double amount, const QDateTime &time)
    {
        BillBean bill;
        bill.income = 2;
        bill.bid = 1;
        bill.tid = 1;
        bill.amount = amount;
        bill.billTime = time;
        return saveBill(bill);
    }

    // Looked up afresh on each call, because the top route changes as the sheet and the editor
    // open and close. Null without a host or without an open dialog.
    ZyDialogRoute *topDialog() const
    {
        ZyDialogHost *host = ZyDialogHost::of(app.get(), false);
        return host ? host->top() : nullptr;
    }

    // Opens the page as the tag manager does: a dialog without a header.
    BillListPage *openPage(BillListPageOptions pageOptions = {})
    {
        BillQueryFilter filter;
        filter.bids = {1};
        auto *page = new BillListPage(filter, std::move(pageOptions));
        ZyDialogOptions options;
        options.showHeader = false;
        // The task is not awaited: the test has to go on while the dialog is still open.
        QCoro::Task<std::optional<QVariant>> shown = showZyDialog(app.get(), page, options);
        Q_UNUSED(shown);
        processEventsUntil([&] { return topDialog() && topDialog()->isSettled(); });
        // The three rows are the bills of SetUp(). A wait that runs out is not reported here, so
        // the callers check what they need. They also hold the page in a QPointer, since it is
        // destroyed with its dialog.
        processEventsUntil([page] { return page->listView()->billModel()->rowCount() == 3; });
        return page;
    }

    // Reads the model's rows in their shown order, so a comparison checks the sorting as well as
    // the content.
    static QList<double> amounts(const BillListPage &page)
    {
        QList<double> shown;
        for (const BillBean &bill : page.listView()->billModel()->bills())
            shown.append(bill.amount.value_or(0));
        return shown;
    }

    // Walks forward only and gives up after 40 steps or when the focus is lost, so a control
    // outside the Tab chain fails the test instead of hanging it.
    static bool tabTo(const QWidget *target)
    {
        for (int step = 0; step < 40 && focused() && focused() != target; ++step) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            QApplication::processEvents();
        }
        return focused() == target;
    }

    QList<qint64> rids;
};

// One pass through the whole page, each stage starting from the focus the last one left behind.
// The waits between the keys matter: a key sent before a menu or dialog has taken the focus would
// reach the wrong control.
TEST_F(BillListPageFlow, SortOpenEditAndSaveByKeyboardAlone)
{
    QPointer<BillListPage> page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(amounts(*page), (QList<double> {10, 20, 30})) << "newest first";
    ASSERT_TRUE(processEventsUntil([] { return focused() != nullptr; }));

    // The sort menu: Tab to its button, Enter opens it, the arrows walk it.
    ASSERT_TRUE(tabTo(page->sortMenuButton()));
    key(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return page->openMenu() != nullptr; }));
    // Walks by object name instead of a fixed number of steps, so the test does not depend on
    // where the menu's focus starts. Ten steps bound the walk.
    for (int step = 0; step < 10 && !(focused() && focused()->objectName() == QStringLiteral("billListOrder3")); ++step)
        key(Qt::Key_Down);
    // The cast gives null both for no focus and for some other widget, so the next assertion
    // covers a walk that never found the entry.
    auto *amountFirst = qobject_cast<BillListMenuEntry *>(focused());
    ASSERT_NE(amountFirst, nullptr);
    EXPECT_EQ(amountFirst->options().title, QStringLiteral("金额从大到小"));
    key(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return amounts(*page) == QList<double>({30, 20, 10}); }));
    EXPECT_EQ(page->state().order(), OrderType::AmountDesc);
    EXPECT_FALSE(page->listView()->billModel()->cardAt(0)->showsMonthHeader()) << "amount orders have no headers";
    // Down would still belong to the menu while it is open, so its closing is waited for before
    // the rows are entered.
    ASSERT_TRUE(processEventsUntil([&] { return page->openMenu() == nullptr; }));

    // Down goes into the rows; a second Down stands on the bill of 20, Enter
    // opens it.
    ASSERT_TRUE(processEventsUntil([] { return focused() != nullptr; }));
    key(Qt::Key_Down);
    EXPECT_EQ(focused(), page->listView());
    EXPECT_EQ(page->listView()->keyboardRow(), 0);
    key(Qt::Key_Down);
    // In the order 30, 20, 10 the second row is the bill of 20, which is rids.at(1) below.
    EXPECT_EQ(page->listView()->keyboardRow(), 1);
    key(Qt::Key_Return);
    // It opens in its detail sheet; Tab reaches "编辑" and Enter opens the editor.
    BillDetailSheet *sheet = nullptr;
    // The sheet may sit inside the route's content or be that content. findChild() looks only at
    // descendants, so the second case needs the cast. The action bar is waited for too, because
    // its buttons are read next.
    ASSERT_TRUE(processEventsUntil([&] {
        ZyDialogRoute *route = topDialog();
        sheet = route && route->isSettled() ? route->content()->findChild<BillDetailSheet *>() : nullptr;
        if (!sheet && route && route->isSettled())
            sheet = qobject_cast<BillDetailSheet *>(route->content());
        return sheet != nullptr && sheet->actionBar() != nullptr;
    }));
    EXPECT_EQ(sheet->rid(), rids.at(1));
    // The button is taken by its place, not its label; the editor opening below shows it was the
    // right one.
    QWidget *edit = sheet->actionBar()->shownButtons().first();
    ASSERT_TRUE(processEventsUntil([] { return focused() != nullptr; }));
    ASSERT_TRUE(tabTo(edit));
    key(Qt::Key_Return);
    BillEditPage *editor = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        ZyDialogRoute *route = topDialog();
        editor = route && route->isSettled() ? qobject_cast<BillEditPage *>(route->content()) : nullptr;
        return editor != nullptr;
    }));
    // The bill's id is read from the controller only after its loading has settled and the keypad
    // has the focus, or the digits below would go elsewhere.
    awaitTask(editor->ctl().settled());
    ASSERT_TRUE(processEventsUntil([&] { return editor->keyboard()->hasFocus(); }));
    EXPECT_EQ(editor->ctl().bill().get().rid, rids.at(1));

    // A new amount on the keypad, and Enter saves.
    for (int step = 0; step < 12 && !editor->ctl().keyboardController().express.isEmpty(); ++step)
        key(Qt::Key_Backspace);
    // The old amount has been erased key by key until the expression is empty, so the digits make
    // 45 and are not appended to 20. They are sent as characters, while key() takes key codes.
    for (const char digit : {'4', '5'}) {
        QTest::keyClick(focused(), digit);
        QApplication::processEvents();
    }
    EXPECT_EQ(editor->amountRow()->amountText(), QStringLiteral("45.00"));
    key(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return !app->findChild<BillEditPage *>(); }));
    // The sheet stays on the saved bill until Escape closes it.
    ASSERT_TRUE(processEventsUntil([&] { return app->findChild<BillDetailSheet *>() != nullptr; }));
    ASSERT_TRUE(processEventsUntil([&] { return focused() != nullptr; })) << "no focus after the editor closed";
    // This Escape closes the sheet alone; the list page beneath must survive it, as the checks
    // that follow still use the page.
    key(Qt::Key_Escape);
    ASSERT_TRUE(processEventsUntil([&] { return !app->findChild<BillDetailSheet *>(); }));

    // The saved bill moves to the top of the amount order at once, and the
    // keyboard's row goes with it.
    ASSERT_TRUE(processEventsUntil([&] { return amounts(*page) == QList<double>({45, 30, 10}); }));
    // The bill went from 20 to 45, so it passes 30 and moves from row 1 to row 0, and the
    // keyboard's row must follow the bill and not stay at its old number.
    EXPECT_EQ(page->listView()->billModel()->bills().first().rid, rids.at(1));
    EXPECT_EQ(page->listView()->keyboardRow(), 0);
    // 45 + 30 + 10 = 85, so the total has dropped the old 20.
    ASSERT_TRUE(processEventsUntil([&] { return page->state().summary.get().payout == 85; }));

    // Escape leaves the page and closes its dialog.
    ASSERT_TRUE(processEventsUntil([&] { return focused() && page->isAncestorOf(focused()); }));
    key(Qt::Key_Escape);
    // The QPointer turns null only when the page is destroyed, so this tells a closed dialog from
    // a merely hidden one.
    ASSERT_TRUE(processEventsUntil([&] { return page.isNull(); }));
}

// Calls show() directly with a page in the main window. The closing and the tab change are waited
// for one by one, since neither has to be done when show() returns.
TEST_F(BillListPageFlow, ShowClosesTheDialogOnTopAndHandsTheFilterToTheStatisticsTab)
{
    QPointer<BillListPage> page = openPage();
    ASSERT_NE(page, nullptr);
    HomeShellController *shell = HomeShellController::find();
    ASSERT_NE(shell, nullptr);
    BillQueryFilter filter;
    filter.bids = {1};
    filter.keyword = QStringLiteral("lunch");
    BillListPage::show(page, filter);
    ASSERT_TRUE(processEventsUntil([&] { return page.isNull(); })) << "the root navigator's top dialog went";
    ASSERT_TRUE(processEventsUntil([&] { return shell->currentPage.get() == Shell::AppPage::statistics; }));
    // Without a home shell show() tells the user by a toast, so an empty list means the jump took
    // its normal path.
    EXPECT_TRUE(toasts.messages.isEmpty());
}

// The same jump as above, reached through the page's own search button and by keyboard.
TEST_F(BillListPageFlow, TheSearchButtonOfATagListMovesTheQueryToStatisticsAndClosesTheList)
{
    BillListPageOptions options;
    options.title = QStringLiteral("food");
    // The toolbar's action callback stays empty, as this test runs no tag action.
    options.tagToolbar = BillListTagToolbarConfig {QStringLiteral("food"), {}};
    QPointer<BillListPage> page = openPage(options);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->searchButton(), nullptr);
    ASSERT_TRUE(processEventsUntil([] { return focused() != nullptr; }));
    ASSERT_TRUE(tabTo(page->searchButton()));
    key(Qt::Key_Space);
    HomeShellController *shell = HomeShellController::find();
    ASSERT_NE(shell, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return shell->currentPage.get() == Shell::AppPage::statistics; }));
    ASSERT_TRUE(processEventsUntil([&] { return page.isNull(); })) << "a tag list's host closes after the jump";
}

} // namespace BillListPageFlowTests
