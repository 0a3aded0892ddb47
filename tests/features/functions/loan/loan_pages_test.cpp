// The loan pages over a real database file: the detail page's figures,
// archive, book move and delete; the cards; the archived page; the list's
// tabs, statistics, archiving, reordering and keys; a saved repayment
// reaching the list.
#include "features/functions/contact/contact_edit_sheet.h"
#include "features/functions/contact/contact_manager_page.h"
#include "features/functions/contact/contact_page.h"
#include "features/functions/contact/contact_screens_install.h"
#include "features/functions/contact/group_edit_form.h"
#include "features/functions/loan/loan_card.h"
#include "features/functions/loan/loan_detail_page.h"
#include "features/functions/loan/loan_edit_page.h"
#include "features/functions/loan/loan_manager_page.h"
#include "features/functions/loan/loan_pages.h"
#include "features/functions/loan/loan_save.h"

#include "app/app_navigator.h"
#include "app/zy_context_extensions.h"
#include "common/toast.h"
#include "core/db/beans/side_ledger_computations.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/manual_timer_source.h"
#include "support/pull_down_menu_keys.h"
#include "support/recording_toasts.h"
#include "support/swipe_rows.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "support/theme_appearance.h"
#include "support/typed_number_entry.h"
#include "support/widget_actions.h"
#include "widgets/bill_card/bill_card_hooks.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/pin_code_field.h"
#include "widgets/sheet/contact_choose_sheet.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_sliding_control.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace {

// One fixed moment for the stored loans and bills, so date text can be compared with a literal:
// the settled card further down must read "2026-03-02".
const QDateTime kLoanDay(QDate(2026, 3, 2), QTime(9, 30));

// The managers, the toast presenter, the code source and the form services are shared by the whole
// process, so SetUp puts each into a known state and TearDown undoes the replacements. The helpers
// store loans and bills through the real managers and read the results back with plain SQL.
class LoanPagesTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first: the managers' init calls and the INSERT below need its
        // database.
        FreshDatabaseTest::SetUp();
        setToastPresenter(&toasts);
        // With the code fixed at 1234, the delete test can type 4321 as the wrong code and 1234 as
        // the right one.
        PinCodeConfirmDialog::setCodeSource([] { return 1234; });
        awaitTask(BookManager::instance().init());
        awaitTask(CommonGroupManager::instance().init());
        awaitTask(CashManager::instance().init());
        // This is the contact behind storeLoan's default name "3": a loan's name field holds the
        // contact's id as text, and the cards test expects 张三 back for it.
        sql().execute(QStringLiteral("INSERT INTO common_group (cmgid, type, name) VALUES (3, 2, '张三')"));
        // The list page remembers its tab and sort order in this store, and one test changes both.
        // Left in place, they would alter which loans a later test's page opens with, and in what
        // order.
        KeyValueStore::instance().remove(QString::fromLatin1(LoanManagerPage::kTabKey));
        KeyValueStore::instance().remove(QString::fromLatin1(LoanManagerPage::kSortKey));
        // One test replaces chooseBook in this shared object. The copy taken here is what TearDown
        // puts back.
        savedForms_ = BillFormServices::instance();
        drainEvents();
    }
    void TearDown() override
    {
        // Dialogs that are still closing are waited for first, while the toasts, the code source
        // and the database are all still in place.
        window.waitUntilClear();
        BillFormServices::instance() = savedForms_;
        PinCodeConfirmDialog::setCodeSource({});
        // The presenter points at a member of this fixture, so it has to be taken out before the
        // fixture is destroyed.
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }

    static SqlConnection &sql() { return DB::instance().sql(); }

    // Returns the bean that updateLoan hands back, because its lid is needed to attach bills. An
    // empty del is a live loan, 1 an archived one, and 2 a loan that neither list shows. The
    // amount is 100 for every loan, but the pages count the bills: a loan stored without any shows
    // 0.00 on its card.
    static LoanBean storeLoan(qint64 loanType, std::optional<qint64> del = std::nullopt, const QString &name = "3")
    {
        LoanBean loan;
        loan.name = name;
        loan.loanType = loanType;
        loan.amount = 100;
        loan.bid = 1;
        loan.date = kLoanDay;
        loan.del = del;
        return CashManager::instance().updateLoan(loan);
    }

    // Attaches a bill to the loan by writing the lid as text into extend3, so the loan must
    // already be stored: an empty lid must not be dereferenced. For loans of type 2 the tests use
    // 501 for principal, 509 for a repayment and 503 for interest; for type 1 the principal is
    // 502.
    static void storeBill(const LoanBean &loan, qint64 tid, double amount)
    {
        BillBean bill;
        bill.income = BillKind::loan;
        bill.tid = tid;
        bill.amount = amount;
        bill.bid = 1;
        bill.billTime = kLoanDay;
        bill.extend3 = QString::number(*loan.lid);
        BillController::instance().createOrUpdateBill(bill);
    }

    // The page in the test window, laid out and shown.
    template<class Page> Page *place(Page *page)
    {
        // setParent hides a widget, so the page has to be shown again afterwards. The qualified
        // QWidget::show is used even where the page class declares a show of its own.
        page->setParent(window.get());
        page->resize(window.get()->size());
        page->QWidget::show();
        QApplication::processEvents();
        return page;
    }

    // The shown view of that name: a rebuilt page leaves its old views
    // hidden until they are deleted.
    template<class View = QWidget> static View *shown(const QWidget *root, const QString &name)
    {
        // isVisibleTo asks whether the view would be visible if root were, so the answer doesn't
        // depend on root itself being on screen. The result is null when no view of that name is
        // showing.
        for (View *view : root->findChildren<View *>(name)) {
            if (view->isVisibleTo(root))
                return view;
        }
        return nullptr;
    }

    // A missing label gives an empty string, so a comparison with an expected figure fails instead
    // of dereferencing null.
    static QString labelText(const QWidget *root, const QString &name)
    {
        const auto *label = shown<QLabel>(root, name);
        return label ? label->text() : QString();
    }

    DialogTestWindow window {QSize(1000, 900)};
    RecordingToasts toasts;
    BillFormServices savedForms_;
};

// Each row books principal (501) and repayments (509) and checks that the stamp, ring, buttons and
// menu agree on whether the loan is settled. A loan with nothing owed counts as settled, even with
// no bills at all, while 0.0000001 still owed keeps it open although the ring already reads 100%.
// With 300 borrowed and 100 repaid the ring ends in 33.3%.
TEST_F(LoanPagesTest, TheDetailFiguresFollowTheLoansBills)
{
    const struct
    {
        const char *name;
        QList<std::pair<qint64, double>> bills;
        bool settled;
        // Compared only when the ring is shown, so the settled rows leave it empty.
        const char *percent;
    } cases[] = {
        {"no principal bill", {}, true, ""},
        {"overpaid", {{501, 100}, {509, 130}}, true, ""},
        {"0.0000001 open", {{501, 100.0000001}, {509, 100}}, false, "100%"},
        {"a third repaid", {{501, 300}, {509, 100}}, false, "33.3%"},
        {"half repaid", {{501, 300}, {509, 150}}, false, "50%"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        // A new loan for each row has its own lid, so the bills of earlier rows don't enter its
        // figures.
        const LoanBean loan = storeLoan(2);
        for (const auto &[tid, amount] : test.bills)
            storeBill(loan, tid, amount);
        auto *page = place(new LoanDetailPage(loan));
        EXPECT_EQ(page->finish(), test.settled);
        EXPECT_EQ(shown(page, QStringLiteral("LoanDetailStamp")) != nullptr, test.settled);
        QWidget *ring = shown(page, QStringLiteral("LoanDetailRing"));
        EXPECT_EQ(ring != nullptr, !test.settled);
        if (ring)
            EXPECT_TRUE(ring->accessibleName().endsWith(QString::fromLatin1(test.percent)));
        EXPECT_EQ(page->hasPayButton(), !test.settled);
        EXPECT_EQ(page->menuTexts().contains(QStringLiteral("编辑")), !test.settled);
        // The bar must exist in both states. A settled loan only loses the cancel button from it.
        auto *bar = shown<ZyBottomActions>(page, QStringLiteral("LoanDetailBottomBar"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->cancelButton() != nullptr, !test.settled);
        delete page;
    }
}

// The loan's bills on its detail page: a row per bill, abutting; the
// keyboard walks and opens them, a click opens the row under it, assistive
// tools read each bill, and a bill booked elsewhere joins the open list.
TEST_F(LoanPagesTest, TheDetailBillsAnswerTheKeyboardAndClicksAndFollowNewBills)
{
    const LoanBean loan = storeLoan(2);
    storeBill(loan, 501, 300);
    storeBill(loan, 509, 100);
    QList<qint64> opened;
    // The hooks are global and the replacement captures a local list by reference, so the saved
    // ones must be back before this test returns.
    const auto savedHooks = billCardHooks();
    billCardHooks().openBillDetail = [&opened](qint64 rid) { opened.append(rid); };
    auto *page = place(new LoanDetailPage(loan));
    auto *list = shown<LoanBillList>(page, QStringLiteral("LoanDetailBills"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_GT(list->rowRect(0).height(), 0);
    // QRect::bottom() is the last row of pixels inside the rectangle, hence the + 1: a row
    // covering 0 to 59 has bottom 59 and its neighbour starts at 60.
    EXPECT_EQ(list->rowRect(1).top(), list->rowRect(0).bottom() + 1);
    // Both bills carry the same time, so the expected ids are read from the list's own order
    // instead of assuming which was placed first.
    const qint64 first = *list->bills().at(0).rid;
    const qint64 second = *list->bills().at(1).rid;

    // Focus alone must make the first row current. Return then opens row 0, Down and Space open
    // row 1, and Home and Enter open row 0 again, which gives first, second, first.
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Enter);
    EXPECT_EQ(opened, (QList<qint64> {first, second, first}));
    opened.clear();
    // The click goes to the viewport because that is the widget the rows are drawn in and rowRect
    // is measured in.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->rowRect(1).center());
    EXPECT_EQ(opened, (QList<qint64> {second}));
    EXPECT_EQ(list->currentRow(), 1);

    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->childCount(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_FALSE(face->child(row)->text(QAccessible::Name).isEmpty());
        EXPECT_FALSE(face->child(row)->text(QAccessible::Description).isEmpty());
    }

    storeBill(loan, 509, 50);
    // The list is looked up anew on every pass, since the page may replace it when the bill
    // arrives and the earlier pointer would then refer to a hidden or deleted view.
    ASSERT_TRUE(processEventsUntil([&] {
        list = shown<LoanBillList>(page, QStringLiteral("LoanDetailBills"));
        return list && list->count() == 3;
    }));
    EXPECT_EQ(list->rowRect(2).top(), list->rowRect(1).bottom() + 1);
    billCardHooks() = savedHooks;
    delete page;
}

// The title bar's "…" menu from the keyboard: Tab reaches its button, Space
// opens the loan's entries (the delete one in red), and Down then Space runs
// the archive entry.
TEST_F(LoanPagesTest, TheDetailMenuOpensFromTheKeyboardAndRunsTheChosenEntry)
{
    const LoanBean loan = storeLoan(2);
    storeBill(loan, 501, 100);
    auto *page = place(new LoanDetailPage(loan));
    // The helper needs the page, the menu button and the window, and hands back the open menu, or
    // null if none came up.
    PullDownMenu *menu
        = PullDownMenuKeys::open(page, page->findChild<QWidget *>(QStringLiteral("LoanDetailMenu")), window.get());
    ASSERT_NE(menu, nullptr);
    // The order matters as well as the names: the archive entry is second, which is why a single
    // Down reaches it.
    EXPECT_EQ(PullDownMenuKeys::entryNames(menu),
              (QStringList {QStringLiteral("LoanDetailEdit"), QStringLiteral("LoanDetailArchive"),
                            QStringLiteral("LoanDetailDelete")}));
    EXPECT_EQ(menu->cardRect().width(), 220);
    EXPECT_EQ(PullDownMenuKeys::textColour(menu, QStringLiteral("LoanDetailDelete")), QColor(0xF4, 0x43, 0x36));
    ASSERT_TRUE(PullDownMenuKeys::run(menu, QStringLiteral("LoanDetailArchive")));
    // The entry starts an asynchronous write, so the row is polled. While del is still NULL the
    // optional is empty and compares unequal to 1, which keeps the wait going.
    EXPECT_TRUE(processEventsUntil([] {
        return sql().rawQuery(QStringLiteral("SELECT del FROM loan")).first().optInteger(QStringLiteral("del")) == 1;
    }));
    EXPECT_TRUE(page->menuTexts().contains(QStringLiteral("取消归档")));
}

TEST_F(LoanPagesTest, ArchivingFromTheDetailPageKeepsItOpenAndDeletingAsksTheCode)
{
    const LoanBean loan = storeLoan(2);
    storeBill(loan, 501, 100);
    // An interest bill is added beside the principal because deleting the loan treats it
    // differently, as the last check shows.
    storeBill(loan, 503, 5);
    auto *page = place(new LoanDetailPage(loan));
    EXPECT_EQ(page->title(), QStringLiteral("借入详情"));
    // onArchive is a toggle: this call sets del to 1, and the second one below clears it again.
    awaitTask(page->onArchive());
    EXPECT_EQ(sql().rawQuery(QStringLiteral("SELECT del FROM loan")).first().optInteger(QStringLiteral("del")), 1);
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("LoanDetailArchivedTag"))->isVisibleTo(page));
    EXPECT_TRUE(page->menuTexts().contains(QStringLiteral("取消归档")));
    EXPECT_FALSE(page->hasBottomBar());
    // Every bar of that name is checked, not just the first found, since a rebuilt page can still
    // hold its earlier, hidden one.
    for (const QWidget *bar : page->findChildren<QWidget *>(QStringLiteral("LoanDetailBottomBar")))
        EXPECT_FALSE(bar->isVisibleTo(page));
    awaitTask(page->onArchive());
    // The assertion tests the optional itself, so it passes only for NULL. A stored 0 would be a
    // value and fail.
    EXPECT_FALSE(sql().rawQuery(QStringLiteral("SELECT del FROM loan")).first().optInteger(QStringLiteral("del")));
    EXPECT_TRUE(page->hasBottomBar());

    // A wrong code shows the dialog's error and deletes nothing; the right one deletes.
    QCoro::Task<bool> deleting = page->onDel();
    // The deletion is suspended on this dialog, so it can't be awaited yet: the test has to answer
    // the dialog first and await the task afterwards.
    auto *dialog = window.settledView<PinCodeConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    // The digits are sent to whichever widget has the focus, so typing has to wait until the code
    // field has taken it.
    processEventsUntil([dialog] { return dialog->field()->hasFocus(); });
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4321"));
    EXPECT_FALSE(dialog->errorText().isEmpty());
    EXPECT_EQ(sql().rawQuery(QStringLiteral("SELECT lid FROM loan")).size(), 1);
    // The four wrong digits are cleared so that the next four stand alone as the code.
    dialog->field()->setText(QString());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1234"));
    // No button is pressed: entering the last correct digit is enough to finish the dialog, and
    // the task then reports true.
    EXPECT_TRUE(awaitTask(std::move(deleting)));
    EXPECT_TRUE(sql().rawQuery(QStringLiteral("SELECT lid FROM loan")).isEmpty());
    // The interest bill stays as an ordinary bill.
    EXPECT_EQ(sql().rawQuery(QStringLiteral("SELECT rid FROM bill_record WHERE tid = 503 AND extend3 IS NULL")).size(),
              1);
    delete page;
}

TEST_F(LoanPagesTest, MovingTheLoanAsksFirstAndTakesItsBills)
{
    sql().execute(QStringLiteral("INSERT INTO bill_book (bid, name) VALUES (2, 'Trip')"));
    // The book was inserted behind the manager's back, so init runs again to load it. bookOf(2) in
    // the stub below depends on that.
    awaitTask(BookManager::instance().init());
    const LoanBean loan = storeLoan(1);
    storeBill(loan, 502, 100);
    // Stands in for the book chooser and answers with book 2 at once, so the only dialog left for
    // the test to handle is the confirmation.
    BillFormServices::instance().chooseBook = [](QWidget *, ChooseType, std::optional<BillBookBean>)
        -> QCoro::Task<std::optional<BillBookBean>> { co_return BookManager::instance().bookOf(2); };
    auto *page = place(new LoanDetailPage(loan));

    QCoro::Task<> declined = page->onMoveBook();
    auto *alert = window.settledView<AlertDialogView>();
    ASSERT_NE(alert, nullptr);
    clickCentre(alert->cancelButton());
    awaitTask(std::move(declined));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("操作已取消")));
    EXPECT_EQ(sql().rawQuery(QStringLiteral("SELECT bid FROM loan")).first().optInteger(QStringLiteral("bid")), 1);

    // The declined alert must be gone before the second attempt, otherwise the lookup below could
    // find the old one.
    window.waitUntilClear();
    QCoro::Task<> moving = page->onMoveBook();
    alert = window.settledView<AlertDialogView>();
    ASSERT_NE(alert, nullptr);
    clickCentre(alert->okButton());
    awaitTask(std::move(moving));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("借款已转移至Trip")));
    // A bill carries its own bid, so moving the loan has to rewrite the bill rows too.
    EXPECT_EQ(sql().rawQuery(QStringLiteral("SELECT bid FROM bill_record")).first().optInteger(QStringLiteral("bid")), 2);
    delete page;
}

// The open loan shows what is left, 100 - 40 = 60.00. The overpaid one, 100 against 140, counts as
// settled and shows its principal of 100.00 instead of a negative remainder. The one without bills
// is settled at 0.00.
TEST_F(LoanPagesTest, CardsShowOpenSettledUnloadedAndOverpaidLoansAndMissingContactsAndAccounts)
{
    const LoanBean open = storeLoan(2);
    storeBill(open, 501, 100);
    storeBill(open, 509, 40);
    const LoanBean overpaid = storeLoan(2);
    storeBill(overpaid, 501, 100);
    storeBill(overpaid, 509, 140);
    // "Bob" is not a contact id and account 99 doesn't exist, so both lookups must end in "?". The
    // account and the 2020 repayment date are set on the bean alone, which is enough because the
    // card is built from the bean it is given.
    LoanBean strange = storeLoan(1, std::nullopt, QStringLiteral("Bob"));
    strange.cid = 99;
    strange.backDate = QDateTime(QDate(2020, 1, 3), QTime(0, 0));
    const struct
    {
        const char *name;
        LoanBean loan;
        bool settled;
        const char *amount;
    } cases[] = {{"open", open, false, "60.00"}, {"overpaid", overpaid, true, "100.00"},
                 {"no loan bills", strange, true, "0.00"}};
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        LoanCard card(test.loan);
        EXPECT_EQ(card.isSettled(), test.settled);
        EXPECT_TRUE(card.amountText().contains(QString::fromLatin1(test.amount))) << card.amountText().toStdString();
    }
    LoanCard unknown(strange);
    EXPECT_EQ(unknown.contactName(), QStringLiteral("?"));
    EXPECT_EQ(unknown.cashName(), QStringLiteral("?"));
    // Settled: the loan date, not the overdue text.
    EXPECT_EQ(unknown.descText(), QStringLiteral("2026-03-02"));
    EXPECT_EQ(LoanCard(open).contactName(), QStringLiteral("张三"));
}

TEST_F(LoanPagesTest, TheArchivedPageListsOnlyDel1AndUnarchivingTheLastEmptiesIt)
{
    // One loan for each state of del: archived (1), marked 2, and live (empty). Only the first may
    // appear on the archived page.
    const LoanBean archived = storeLoan(2, 1);
    storeLoan(2, 2);
    storeLoan(2);
    drainEvents();
    auto *page = place(new LoanHidePage(2, 0));
    EXPECT_EQ(page->objectName(), QStringLiteral("loan_hide_2_0"));
    EXPECT_EQ(page->title(), QStringLiteral("已归档借入"));
    ASSERT_EQ(page->listed().size(), 1);
    EXPECT_EQ(page->listed().first().lid, archived.lid);
    EXPECT_EQ(page->cells().size(), 1);
    awaitTask(page->unarchive(page->listed().first()));
    // The page rebuilds after the write, so the empty view is waited for instead of being expected
    // as soon as the task ends.
    ASSERT_TRUE(processEventsUntil([page] { return page->emptyView() != nullptr; }));
    EXPECT_TRUE(page->cells().isEmpty());

    // Neither list shows the loan marked 2.
    auto *list = place(new LoanManagerPage(1));
    // The two are the loan that was live from the start and the one just unarchived.
    EXPECT_EQ(list->listed().size(), 2);
    for (const LoanBean &loan : list->listed())
        EXPECT_NE(loan.del, 2);
    delete list;
    delete page;
}

TEST_F(LoanPagesTest, TheListTabsCountsArchivesAndReorders)
{
    const LoanBean first = storeLoan(2);
    storeBill(first, 501, 100);
    storeBill(first, 509, 30);
    LoanBean due = storeLoan(2);
    // Yesterday by the real clock, so this loan is overdue on whatever day the test runs. The
    // other borrowed loan has no repayment date and can't be counted as overdue.
    due.backDate = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0));
    // One day after the first loan, which puts this one on top in the default order.
    due.date = kLoanDay.addDays(1);
    due = CashManager::instance().updateLoan(due);
    storeBill(due, 501, 50);
    // A lent loan, which must stay out of the borrowed tab's cards and sums and be the single card
    // of the other tab.
    const LoanBean lent = storeLoan(1);
    storeBill(lent, 502, 10);
    drainEvents();

    auto *page = place(new LoanManagerPage(1));
    EXPECT_EQ(page->loanType(), 2);
    ASSERT_EQ(page->cells().size(), 2);
    // Principal is 100 + 50 = 150 and 30 is repaid, so 120 remains and 30 / 150 gives 20.0%.
    EXPECT_EQ(labelText(page->statisticsCard(), QStringLiteral("LoanStatisticsTotal")), QStringLiteral("150.00"));
    EXPECT_EQ(labelText(page->statisticsCard(), QStringLiteral("LoanStatisticsRemain")), QStringLiteral("120.00"));
    EXPECT_EQ(labelText(page->statisticsCard(), QStringLiteral("LoanStatisticsPercent")), QStringLiteral("20.0%"));
    EXPECT_EQ(labelText(page->statisticsCard(), QStringLiteral("LoanStatisticsExpired")),
              QStringLiteral("有 1 笔借款已逾期，请及时处理"));
    // Newest loan date first by default.
    EXPECT_EQ(page->listed().first().lid, due.lid);

    // Right and Left switch the direction, which is remembered.
    QTest::keyClick(page, Qt::Key_Right);
    EXPECT_EQ(page->loanType(), 1);
    EXPECT_EQ(page->cells().size(), 1);
    EXPECT_EQ(KeyValueStore::instance().read(QString::fromLatin1(LoanManagerPage::kTabKey)).get<int>(), 1);
    QTest::keyClick(page, Qt::Key_Left);
    EXPECT_EQ(page->loanType(), 2);

    // A stored order outside 1..5 keeps the live order.
    page->onSort(9);
    EXPECT_EQ(page->listed().first().lid, due.lid);
    // Order 4 does put the other loan first, which shows that 9 was ignored and not that sorting
    // has no effect here.
    page->onSort(4);
    EXPECT_EQ(page->listed().first().lid, first.lid);

    // Reordering saves every position from 0.
    LoanManagerPage::saveOrder({page->listed().at(1), page->listed().at(0)});
    // saveOrder was given the pair swapped, so the loan that came second on the page must now hold
    // position 0 and the former first position 1.
    const QList<SqlRow> sorts = sql().rawQuery(QStringLiteral("SELECT lid, sort FROM loan WHERE loanType = 2 ORDER BY sort"));
    ASSERT_EQ(sorts.size(), 2);
    EXPECT_EQ(sorts.at(0).optInteger(QStringLiteral("sort")), 0);
    EXPECT_EQ(sorts.at(0).optInteger(QStringLiteral("lid")), due.lid);
    EXPECT_EQ(sorts.at(1).optInteger(QStringLiteral("sort")), 1);

    // Archiving both leaves the empty view with the archived link.
    awaitTask(page->archiveLoan(CashManager::instance().loanOf(*first.lid).value()));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("归档后的借款可在页面底部点击查看")));
    // The loan is read again by id, because the bean from the start of the test predates the
    // positions just saved.
    awaitTask(page->archiveLoan(CashManager::instance().loanOf(*due.lid).value()));
    ASSERT_TRUE(processEventsUntil([page] { return page->emptyView() != nullptr; }));
    EXPECT_NE(page->archivedLink(), nullptr);
    EXPECT_TRUE(labelTexts(page->archivedLink()).contains(QStringLiteral("查看已归档的借入 >")));
    delete page;
}

TEST_F(LoanPagesTest, ASavedRepaymentReachesItsCardAndTheStatisticsCard)
{
    const LoanBean loan = storeLoan(2);
    storeBill(loan, 501, 100);
    drainEvents();
    auto *page = place(new LoanManagerPage(1));
    // The figure before the repayment is checked first, so that 75.00 later is known to be a
    // change: 100 - 25.
    EXPECT_EQ(labelText(page->statisticsCard(), QStringLiteral("LoanStatisticsRemain")), QStringLiteral("100.00"));

    LoanSave::PaymentInput input;
    input.loan = loan;
    input.bill.income = BillKind::loan;
    input.bill.tid = 509;
    input.bill.amount = 25;
    input.bill.bid = 1;
    input.bill.extend3 = QString::number(*loan.lid);
    // The accounts' debounced recomputation never runs here: the page
    // follows the bill writes themselves.
    ManualTimerSource timers;
    // Installed before the save, so that timers started during it belong to the manual source and
    // don't fire on their own.
    TimerSource::setCurrent(&timers);
    awaitTask(LoanSave::savePayment(input));
    // statisticsCard can be null while the page rebuilds, so it is tested before its label is
    // read.
    const bool shown = processEventsUntil([&] {
        return page->statisticsCard()
            && labelText(page->statisticsCard(), QStringLiteral("LoanStatisticsRemain")) == QStringLiteral("75.00");
    });
    // What waited on these timers runs before they go.
    timers.advance(60'000);
    // The source is a local object, so the global pointer to it must be cleared before the
    // function ends. That is also why the wait's result is kept and asserted only afterwards: a
    // failing ASSERT returns at once and would skip this line.
    TimerSource::setCurrent(nullptr);
    ASSERT_TRUE(shown);
    const auto cells = page->cells();
    ASSERT_EQ(cells.size(), 1);
    EXPECT_EQ(labelText(cells.first(), QStringLiteral("LoanCardAmount")), QStringLiteral("75.00"));
    delete page;
}

TEST_F(LoanPagesTest, ALongListPaintsItsFirstCardsAndARepaymentKeepsTheOtherCards)
{
    QList<LoanBean> loans;
    for (int i = 0; i < 30; ++i) {
        loans.append(storeLoan(2));
        storeBill(loans.last(), 501, 100);
    }
    drainEvents();
    // The page is built without place(), which would run the event loop and let more cards appear
    // before the first count.
    auto *page = new LoanManagerPage(1);
    page->resize(440, 600);
    // Before any pass of the event loop: the cards the window shows.
    const qsizetype first = page->findChildren<LoanCard *>().size();
    // Some but not all of the 30 cards must exist already: the first ones are made at once, and
    // the rest follow while isBuilding() is true.
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 30);
    EXPECT_TRUE(page->isBuilding());
    place(page);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isBuilding(); }));
    const QList<SwipeActionCell *> cells = page->cells();
    ASSERT_EQ(cells.size(), 30);

    // Every card stays; the repaid one shows its new figure.
    QList<QPointer<SwipeActionCell>> kept;
    for (SwipeActionCell *cell : cells)
        kept.append(cell);
    storeBill(loans.first(), 509, 40);
    // Thirty loans of 100 make 3,000, and the repayment of 40 leaves 2,960.00. Waiting for that
    // total means the update has reached the page before the cells are examined.
    ASSERT_TRUE(processEventsUntil([&] {
        return labelText(page->statisticsCard(), QStringLiteral("LoanStatisticsRemain")) == QStringLiteral("2,960.00");
    }));
    // A QPointer turns null when its cell is deleted, so a list that had been rebuilt would fail
    // here even if it looked the same.
    for (const QPointer<SwipeActionCell> &cell : kept)
        EXPECT_TRUE(cell && cell->isVisibleTo(page));
    // The card's object name ends in the loan's lid, which finds the repaid loan's card wherever
    // it stands in the list.
    const auto *card = page->findChild<LoanCard *>(QStringLiteral("LoanCard_%1").arg(*loans.first().lid));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->amountText(), QStringLiteral("60.00"));
    delete page;
}

TEST_F(LoanPagesTest, KeysReachTheCardsOpenTheDetailAndAskBeforeDeleting)
{
    const LoanBean loan = storeLoan(2);
    storeBill(loan, 501, 100);
    drainEvents();
    // No global navigator is set, and the detail page is then looked for among the test window's
    // own routes.
    AppNavigator::setGlobal(nullptr);
    auto *page = place(new LoanManagerPage(1));
    ASSERT_EQ(page->cells().size(), 1);
    SwipeActionCell *cell = page->cells().first();
    cell->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(cell->hasFocus());
    QTest::keyClick(cell, Qt::Key_Return);
    auto *detail = window.settledView<LoanDetailPage>();
    // The detail page may be the content of the route or sit deeper inside it, so both places are
    // tried.
    if (!detail && window.settledTop())
        detail = window.settledTop()->findChild<LoanDetailPage *>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->loan().lid, loan.lid);
    QTest::keyClick(detail, Qt::Key_Escape);
    window.waitUntilClear();

    // The cell is fetched again, since the list may have changed its cells while the detail page
    // was open.
    cell = page->cells().first();
    cell->setFocus(Qt::TabFocusReason);
    // Delete must only bring up the code dialog. Cancelling it has to leave the loan row in place.
    QTest::keyClick(cell, Qt::Key_Delete);
    auto *dialog = window.settledView<PinCodeConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    clickCentre(dialog->cancelButton());
    window.waitUntilClear();
    EXPECT_EQ(sql().rawQuery(QStringLiteral("SELECT lid FROM loan")).size(), 1);
    delete page;
}

TEST_F(LoanPagesTest, AClickOnACardOpensItsDetailAndOnlyADragSlidesItsActionsOut)
{
    // Three borrowed loans with one bill each, to give the shared swipe check several rows to work
    // on.
    for (const qint64 kind : {2, 2, 2})
        storeBill(storeLoan(kind), 501, 40);
    drainEvents();
    AppNavigator::setGlobal(nullptr);
    auto *page = place(new LoanManagerPage(1));
    // The first callback fetches the cells anew whenever it is called. The second one reports
    // whether a detail page opened and also closes it, so the window is clear again before the
    // check goes on.
    checkSwipeRowsTapOnClickAndOpenOnDrag([page] { return page->cells(); },
                                          [this] {
                                              ZyDialogRoute *opened = window.settledTop();
                                              // Worked out before Escape is pressed, because
                                              // closing the route may delete the page being looked
                                              // for.
                                              const bool detail = opened
                                                  && (qobject_cast<LoanDetailPage *>(opened->content())
                                                      || opened->findChild<LoanDetailPage *>());
                                              if (opened)
                                                  window.pressEscape();
                                              window.waitUntilClear();
                                              return detail;
                                          });
    delete page;
}

TEST_F(LoanPagesTest, ATypedAmountReachesTheStoredLoan)
{
    // The amount row's keypad starts empty; what is typed is the amount,
    // typed again it replaces the first.
    AppNavigator::setGlobal(nullptr);
    LoanBean loan;
    loan.loanType = 1;
    loan.bid = 1;
    auto *page = place(new LoanEditPage(loan));
    // The contact is set directly. Without one the editor refuses the loan before it gets to the
    // amount.
    page->setContactId(3);
    // A row rebuilt after a value came back shows once the page's layout has
    // run, which a loaded machine may take a few turns of the event loop for.
    const auto shownSoon = [page](const char *name) {
        QWidget *view = nullptr;
        // The lookup is repeated inside the wait and keeps its last result, so the helper returns
        // null when the view never shows.
        processEventsUntil([&] { return (view = shown(page, QString::fromLatin1(name))) != nullptr; });
        return view;
    };
    // The row is looked up again for the second amount, because it may have been rebuilt when the
    // first one came back.
    for (const char *typed : {"120", "250"}) {
        QWidget *amount = shownSoon("BillFormAmount");
        ASSERT_NE(amount, nullptr);
        clickInside(amount);
        retypeInNumberKeypad(QString(), QString::fromLatin1(typed));
        window.waitUntilClear();
    }
    QWidget *amount = shownSoon("BillFormAmount");
    ASSERT_NE(amount, nullptr);
    EXPECT_TRUE(labelTexts(amount).join(u' ').contains(QStringLiteral("250")));
    QWidget *confirm = shownSoon("LoanEditConfirm");
    ASSERT_NE(confirm, nullptr);
    clickInside(confirm);
    // Saving is asynchronous, so the row is waited for. A refusal would appear as a toast, and the
    // collected toasts are therefore printed if the wait fails.
    ASSERT_TRUE(processEventsUntil([] { return !sql().rawQuery(QStringLiteral("SELECT lid FROM loan")).isEmpty(); }))
        << toasts.messages.join(u'|').toStdString();
    const QList<SqlRow> rows = sql().rawQuery(QStringLiteral("SELECT amount FROM loan"));
    // A single row holding 250 shows that the second amount replaced the first and that the
    // confirm button stored the loan once.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows.first().real(QStringLiteral("amount")), 250);
    window.waitUntilClear();
    delete page;
}

TEST_F(LoanPagesTest, ALenderAddedFromTheChooserIsChosenAndTheChooserCloses)
{
    // A lender added through the chooser's manager opened that contact's
    // page and left the loan without one.
    installContactMerchantScreens();
    AppNavigator::setGlobal(nullptr);
    LoanBean loan;
    loan.loanType = 1;
    loan.bid = 1;
    auto *page = place(new LoanEditPage(loan));
    // From here the screens stack up: the chooser opens the manager, and the manager opens the
    // editor. Each must be settled before the next button on it is clicked.
    clickCentre(shown(page, QStringLiteral("LoanEditContact")));
    auto *chooser = window.settledView<ContactChooseSheet>();
    ASSERT_NE(chooser, nullptr);
    clickCentre(chooser->managerButton());
    auto *manager = window.settledView<ContactManagerPage>();
    ASSERT_NE(manager, nullptr);
    clickCentre(manager->findChild<QWidget *>(QStringLiteral("ContactManagerAddAction")));
    auto *editor = window.settledView<ContactEditSheet>();
    ASSERT_NE(editor, nullptr);
    // The click gives the name field the focus, which is where the typed keys are sent.
    clickCentre(editor->form()->nameField());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Li Si"));
    clickCentre(editor->form()->saveButton());
    // Saving the contact has to close all three screens by itself. No Escape is sent, so this wait
    // and the empty route list below depend on it.
    window.waitUntilClear();

    EXPECT_TRUE(window.routes().isEmpty());
    EXPECT_TRUE(window.get()->findChildren<ContactPage *>().isEmpty());
    const std::optional<CommonGroupBean> lender = CommonGroupManager::instance().groupOf(Loans::cmgid(page->loan()));
    ASSERT_TRUE(lender.has_value());
    EXPECT_EQ(lender->name, QStringLiteral("Li Si"));
    EXPECT_TRUE(labelTexts(shown(page, QStringLiteral("LoanEditContact"))).contains(QStringLiteral("Li Si")));

    // Closed without adding, the manager leaves the chooser to choose.
    clickCentre(shown(page, QStringLiteral("LoanEditContact")));
    chooser = window.settledView<ContactChooseSheet>();
    ASSERT_NE(chooser, nullptr);
    clickCentre(chooser->managerButton());
    ASSERT_NE(window.settledView<ContactManagerPage>(), nullptr);
    window.pressEscape();
    // The pointer is compared, not just the type: the chooser underneath must be the one opened
    // before, not a new one.
    EXPECT_EQ(window.settledView<ContactChooseSheet>(), chooser);
    window.pressEscape();
    window.waitUntilClear();
    // Leaving the chooser without picking anyone must keep the lender chosen earlier.
    EXPECT_EQ(CommonGroupManager::instance().groupOf(Loans::cmgid(page->loan()))->name, QStringLiteral("Li Si"));
    delete page;
}

} // namespace

namespace {

// The detail page's fitted column and its bottom bar from the keyboard, the
// theme switched under it, and a repayment booked elsewhere while it is open.
TEST_F(LoanPagesTest, TheDetailBarAnswersTheKeyboardFollowsTheThemeAndARepaymentBookedElsewhere)
{
    useDarkAppearance(false);
    const LoanBean loan = storeLoan(2);
    storeBill(loan, 501, 300);
    storeBill(loan, 509, 100);
    auto *page = place(new LoanDetailPage(loan));
    window.get()->activateWindow();
    // Tab moves the focus only inside an active window, so the keyboard steps below depend on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QWidget *ring = shown(page, QStringLiteral("LoanDetailRing"));
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->accessibleName().endsWith(QStringLiteral("33.3%")));

    // The archived tag's outline is drawn in the theme's faint ink of the moment.
    auto *tag = page->findChild<QLabel *>(QStringLiteral("LoanDetailArchivedTag"));
    // The loan isn't archived, so its tag is hidden. It is found with findChild because shown()
    // would skip it.
    ASSERT_NE(tag, nullptr);
    // HexArgb keeps the alpha in the text, so two inks that differ only in opacity still give
    // different strings.
    const QString lightFaint = ZyContextExtensions::color38(tag).name(QColor::HexArgb);
    EXPECT_TRUE(tag->styleSheet().contains(lightFaint));
    useDarkAppearance(true);
    const QString darkFaint = ZyContextExtensions::color38(tag).name(QColor::HexArgb);
    // If both themes gave the same ink, the wait below would succeed without the tag having been
    // restyled.
    ASSERT_NE(darkFaint, lightFaint);
    EXPECT_TRUE(processEventsUntil([&] { return tag->styleSheet().contains(darkFaint); }));
    useDarkAppearance(false);

    // Booked elsewhere, a repayment reaches the open page's ring.
    storeBill(loan, 509, 50);
    // Repayments are now 100 + 50 of 300, hence 50%. The ring is looked up on each pass because
    // the page may have replaced it.
    EXPECT_TRUE(processEventsUntil([&] {
        QWidget *now = shown(page, QStringLiteral("LoanDetailRing"));
        return now && now->accessibleName().endsWith(QStringLiteral("50%"));
    }));

    // Tab reaches the bottom bar under the scrolling column; Space opens the
    // addition page.
    auto *bar = shown<ZyBottomActions>(page, QStringLiteral("LoanDetailBottomBar"));
    ASSERT_NE(bar, nullptr);
    // The bar must lie outside the scroll area, or it would move away with the column.
    EXPECT_FALSE(page->findChild<QScrollArea *>()->isAncestorOf(bar));
    QWidget *add = bar->confirmButton();
    page->setFocus(Qt::OtherFocusReason);
    // Sixty steps bound the search, so a focus chain that never reaches the button ends in a
    // failed assertion and not in an endless loop.
    for (int step = 0; step < 60 && QApplication::focusWidget() != add; ++step)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), add);
    QTest::keyClick(add, Qt::Key_Space);
    // The search covers all widgets of the application, so it makes no difference which window or
    // route holds the addition page.
    EXPECT_TRUE(processEventsUntil([] {
        for (QWidget *widget : QApplication::allWidgets())
            if (qobject_cast<LoanBillPage *>(widget) && widget->isVisible())
                return true;
        return false;
    }));
    window.pressEscape();
    window.waitUntilClear();
    delete page;
}

} // namespace
