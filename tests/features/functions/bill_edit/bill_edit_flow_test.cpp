// The bill editor as a user meets it: opened from the main window the
// application builds, on a small database, and driven by keys and clicks
// alone. What lands in the database is read back through the bill engine.
#include "features/functions/bill_edit/bill_edit_page.h"

#include "app/app_navigator.h"
#include "app/app_pages.h"
#include "app/data_center.h"
#include "app/pimo_app.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/app_database.h"
#include "core/db/daos/cash_dao.h"
#include "core/db/daos/tag_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "features/app_routes.h"
#include "features/functions/bill_edit/bill_amount_remark_row.h"
#include "features/functions/bill_edit/bill_edit_controller.h"
#include "features/functions/bill_edit/bill_params_strip.h"
#include "features/functions/bill_edit/bill_transfer_view.h"
#include "features/functions/template_bill/template_bill_choose_sheet.h"
#include "features/functions/template_bill/template_bill_store.h"
#include "features/home/home_shell_controller.h"
#include "features/home/shell/home_title_bar.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/dialog_test_window.h"
#include "support/main_window_test.h"
#include "support/member_fixture.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "widgets/bill_card/bill_card_hooks.h"
#include "widgets/bill_edit_type_widget.h"
#include "widgets/bill_keyboard_widget.h"
#include "widgets/bill_param_rules.h"
#include "widgets/calendar_date_picker/date_picker_fluent_dialog.h"
#include "widgets/dialogs/number_dialog_widget.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/keypad_overlay.h"
#include "widgets/menu_item.h"
#include "widgets/number_input.h"
#include "widgets/sheet/bill_detail_actions.h"
#include "widgets/sheet/bill_detail_sheet.h"
#include "widgets/sheet/bill_members_sheet.h"
#include "widgets/sheet/cash_choose_list.h"
#include "widgets/sheet/contact_choose_sheet.h"
#include "widgets/sheet/group_az_list.h"
#include "widgets/sheet/merchant_choose_sheet.h"
#include "widgets/sheet/multi_members_choose.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSet>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QVariantAnimation>

#include <memory>

namespace {

// Category id that the transfer test expects on the fee bill stored beside a transfer.
constexpr qint64 kFeeTid = 505;

// Null while no widget of the application has the focus, so callers test the result before they
// send it a key or look into it.
QWidget *focused()
{
    return QApplication::focusWidget();
}

// One key on whatever holds the keyboard, and the turn of the event loop
// that a person's next key would wait for.
void hit(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The focus is looked up anew for every key, because the key before may have moved it or
    // destroyed the widget that held it.
    QTest::keyClick(focused(), key, modifiers);
    // This is one turn only: it handles what is already pending and waits for no animation or
    // background load. Where a result takes longer, the tests poll with processEventsUntil.
    QApplication::processEvents();
}

// The assertion ends this helper alone and not the test that called it; the test then runs on with
// a fatal failure recorded. Fatal gtest assertions also need a void function, hence the return
// type.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    ASSERT_NE(focused(), nullptr) << "no control holds the keyboard";
    hit(key, modifiers);
}

// Sends one key click per character, so "12.5+3" is six clicks. Characters pass through toLatin1,
// which limits the text to Latin-1; anything outside it would arrive as a zero character.
void typeKeys(const QString &keys)
{
    for (const QChar key : keys) {
        ASSERT_NE(focused(), nullptr);
        QTest::keyClick(focused(), key.toLatin1());
        QApplication::processEvents();
    }
}

// Fixture with two tags and two accounts on an open main window. The helpers fall into three
// groups: some write or read rows, some wait for a dialog to come or go, and some drive the open
// editor by keys. Tests reach the stored rows through the ids kept in the members at the end.
class BillEditFlow : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The rows go in before the main window opens, so its start-up load already finds them.
        // The order matters to the wait below, which expects both accounts in the manager.
        for (const char *name : {"旅行", "出差"})
            tags.append(DB::instance().database().dao<TagDao>().insertFn(TagBean(QString::fromUtf8(name))));
        // The names are part of the tests: the account chooser is searched for "bank", which must
        // match this second account and not the first, and the transfer cards are compared with
        // the full names.
        wallet = addAccount(QStringLiteral("Wallet"), 1);
        bank = addAccount(QStringLiteral("Bank"), 2);
        openMainWindow();
        if (HasFatalFailure())
            return;
        // The main window's start loads the accounts in the background.
        ASSERT_TRUE(processEventsUntil([] { return CashManager::instance().cashes().size() == 2; }));
        // Lets the rest of the start-up work run out, so that a late refresh does not fall into
        // the first steps of a test.
        drainEvents();
    }

    // Returns the id of the new row, which the tests later compare with a bill's cid and toCid.
    static qint64 addAccount(const QString &name, qint64 sort)
    {
        CashBean cash;
        cash.name = name;
        cash.sort = sort;
        return DB::instance().database().dao<CashDao>().insertCash(cash);
    }

    // Stores an expense paid from the wallet, dated now, and hands back what saveBill returns,
    // used by the tests as the bill's rid. The parameter hides the fixture's own tags member: it
    // is a comma-separated list of tag ids, such as "1,2", or nothing for an untagged bill.
    qint64 storeExpense(double amount, const std::optional<QString> &tags = std::nullopt) const
    {
        BillBean bill;
        // The kind of the bill: in these tests 2 marks an expense and 3 a transfer.
        bill.income = 2;
        bill.bid = 1;
        bill.tid = 1;
        bill.cid = wallet;
        bill.amount = amount;
        bill.tags = tags;
        bill.billTime = QDateTime::currentDateTime();
        return saveBill(bill);
    }

    // Reads the table itself with SQL, so a test sees what was really written and not what a
    // manager may hold in memory. The ascending order lets a test take the last entry as the bill
    // with the highest rid.
    static QList<qint64> storedRids()
    {
        QList<qint64> rids;
        // A value that does not read as an integer becomes -1 instead of being dropped, so the
        // list keeps one entry per row and the size checks stay true.
        for (const SqlRow &row :
             DB::instance().sql().rawQuery(QStringLiteral("SELECT rid FROM bill_record ORDER BY rid")))
            rids.append(row.at(0).integer() ? *row.at(0).integer() : -1);
        return rids;
    }

    // The one bill stored, as the engine reads it; none unless exactly one is.
    static std::optional<BillBean> onlyStoredBill()
    {
        // Zero bills and two bills both give an empty optional. Tests that store a bill of their
        // own beforehand therefore compare the rid lists instead.
        const QList<qint64> rids = storedRids();
        return rids.size() == 1 ? BillController::instance().billOf(rids.first()) : std::nullopt;
    }

    // Null when the main window has no dialog host, which callers treat as no dialog being open.
    ZyDialogRoute *topDialog() const
    {
        ZyDialogHost *host = ZyDialogHost::of(app.get(), false);
        return host ? host->top() : nullptr;
    }

    // The dialog on top once it showed a `View` and its opening motion is
    // over.
    template<class View> View *settledDialog() const
    {
        // Each poll writes the pointer afresh, so a wait that runs out leaves null and not a view
        // seen earlier. The content itself must be a View: one nested inside some other content
        // does not count.
        View *view = nullptr;
        processEventsUntil([&] {
            // A route counts only once it is settled. Keys or clicks sent during the opening
            // motion could miss widgets that are still moving.
            ZyDialogRoute *route = topDialog();
            view = route && route->isSettled() ? qobject_cast<View *>(route->content()) : nullptr;
            return view != nullptr;
        });
        return view;
    }

    // The editor once it stands with its keypad holding the keyboard.
    BillEditPage *waitForEditor()
    {
        // Every way of opening the editor ends here, from Ctrl+N, the record button or the detail
        // sheet, so each test starts typing from the same state.
        BillEditPage *page = settledDialog<BillEditPage>();
        if (!page)
            return nullptr;
        // The controller's own start-up task must end first; otherwise what it loads could
        // overwrite what a test has typed or chosen.
        awaitTask(page->ctl().settled());
        // The wait for the focus is not asserted here. A timeout still returns the page, and the
        // first test checks the focus for itself.
        processEventsUntil([page] { return page->keyboard()->hasFocus(); });
        return page;
    }

    BillEditPage *openNewBill()
    {
        // The shortcut goes to the widget with the focus, as a real key would, or to the main
        // window when nothing is focused, because QTest needs a widget to send to.
        QTest::keyClick(focused() ? focused() : app.get(), Qt::Key_N, Qt::ControlModifier);
        return waitForEditor();
    }

    // As a tap on the bill's row and then on "编辑" of its detail sheet do.
    BillEditPage *openStored(qint64 rid)
    {
        billCardHooks().openBillDetail(rid);
        BillDetailSheet *sheet = nullptr;
        // The sheet can be found before it is filled, so its action bar and its bill are awaited
        // as well. Clicking earlier would find no button to press.
        processEventsUntil([&] {
            sheet = app->findChild<BillDetailSheet *>();
            return sheet && sheet->actionBar() && sheet->bill();
        });
        if (!sheet || !sheet->actionBar())
            return nullptr;
        // The edit action is taken by position, as the first button shown, so a change in the
        // order of the detail sheet's actions changes what this opens.
        clickCentre(sheet->actionBar()->shownButtons().first());
        return waitForEditor();
    }

    // Waits for two separate ends. The controller leaves the registry as the dialog closes, while
    // the page lives on until its fade is over, and reopening between the two could pick up the
    // old page.
    void waitUntilEditorGone() const
    {
        processEventsUntil([this] {
            return !app->findChild<BillEditPage *>()
                && !PageControllerRegistry::instance().isRegistered<BillEditController>();
        });
    }

    // Tab (or Shift+Tab) until `target` holds the keyboard.
    static bool tabTo(const QWidget *target, bool forward = true)
    {
        // The limit of 60 steps ends the walk when the target is not in the tab chain, and the
        // loop also stops when the focus is lost. When the target already has the focus no key is
        // sent at all.
        for (int step = 0; step < 60 && focused() && focused() != target; ++step)
            hit(forward ? Qt::Key_Tab : Qt::Key_Backtab);
        return focused() == target;
    }

    // The strip belongs to the page, so the pointer must not outlive the editor it was taken from.
    static BillParamsStrip *strip(const BillEditPage &page) { return page.findChild<BillParamsStrip *>(); }

    // The first type of the grid, by keys (its first sub-type when it has
    // any), as a new bill needs one to be saved.
    static void chooseFirstType(BillEditPage &page)
    {
        // Page 0 of the type pages is the expense grid, the one a new bill opens on here.
        BillEditTypeWidget *grid = page.typeWidget(0);
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(tabTo(grid->canvas()));
        // Home marks the first entry whatever was marked before, which is why index 0 below names
        // the type that Enter acts on.
        press(Qt::Key_Home);
        const BillTypeBean first = grid->fatherTypes().at(0);
        press(Qt::Key_Return);
        // A type with sub-types is not chosen by the first Enter, which only opens their bubble.
        // The second Enter takes the entry marked there, so the bill may end up with a sub-type's
        // id and not that of `first`.
        if (!grid->sonTypes(first.tid.value_or(0)).isEmpty()) {
            ASSERT_TRUE(processEventsUntil([&] { return !grid->bubbleTids().isEmpty(); }));
            press(Qt::Key_Return);
        }
        // The choice reaches the bill through the event loop, so it is awaited. Going on earlier
        // could try to save a bill that has no type yet.
        ASSERT_TRUE(processEventsUntil([&] { return page.ctl().bill().get().tid.has_value(); }));
    }

    // The account row of the strip, its chooser searched for "bank" and the
    // match taken with Enter.
    void chooseBankByTyping(BillEditPage &page) const
    {
        BillParamsButton *cashButton = strip(page)->button(BillEditMenu::cash);
        ASSERT_NE(cashButton, nullptr);
        ASSERT_TRUE(tabTo(cashButton));
        press(Qt::Key_Return);
        // Typing has to wait for a line edit to hold the focus; until then the letters would go to
        // the editor behind the chooser.
        ASSERT_TRUE(processEventsUntil([&] { return focused() && qobject_cast<QLineEdit *>(focused()); }));
        // The search ignores case: "bank" in small letters finds the account stored as "Bank".
        typeKeys(QStringLiteral("bank"));
        press(Qt::Key_Return);
        // A fatal failure in here does not stop the calling test, so callers look at
        // HasFatalFailure afterwards.
        ASSERT_TRUE(processEventsUntil([&] { return page.ctl().bill().get().cid == bank; }));
    }

    // Empties the keypad's expression with Backspace.
    static void clearAmount(BillEditPage &page)
    {
        // Works from any control that passes Backspace on to the keypad, not only from the keypad
        // itself. Twelve presses are the limit, so an expression that does not shrink ends in the
        // check below and not in an endless loop.
        for (int step = 0; step < 12 && !page.ctl().keyboardController().express.isEmpty(); ++step)
            press(Qt::Key_Backspace);
        EXPECT_EQ(page.ctl().keyboardController().express, QString());
    }

    // Ids of the two tags in the order they were stored; a bill carrying both shows two chips in
    // the editor.
    QList<qint64> tags;
    // Both account ids are 0 until SetUp has stored the accounts.
    qint64 wallet = 0;
    qint64 bank = 0;
};

TEST_F(BillEditFlow, AnExpenseIsRecordedWithTheKeyboardAlone)
{
    // The editor deletes itself when it closes. A QPointer turns null at that moment, so the test
    // can ask whether the page is gone without touching freed memory.
    QPointer<BillEditPage> page = openNewBill();
    ASSERT_NE(page, nullptr) << "Ctrl+N opens the editor";
    EXPECT_TRUE(page->keyboard()->hasFocus()) << "the keypad takes the keys at once";

    // The type: Tab into the grid, walk it with the arrows, Enter picks; a
    // type with sub-types opens their bubble, where Enter picks again.
    BillEditTypeWidget *grid = page->typeWidget(0);
    ASSERT_TRUE(tabTo(grid->canvas()));
    press(Qt::Key_Home);
    press(Qt::Key_Right);
    // Home and then Right stand on index 1, so the expected type is read from the same place in
    // the grid's own list.
    const BillTypeBean second = grid->fatherTypes().at(1);
    const QList<BillTypeBean> subs = grid->sonTypes(second.tid.value_or(0));
    press(Qt::Key_Return);
    qint64 chosenTid = second.tid.value_or(0);
    if (!subs.isEmpty()) {
        ASSERT_TRUE(processEventsUntil([&] { return !grid->bubbleTids().isEmpty(); }));
        press(Qt::Key_Home);
        press(Qt::Key_Right);
        press(Qt::Key_Return);
        // Home and Right mark the second sub-type. When there is just one, Right has nowhere to
        // go, and value(1, first) falls back to that single entry in the same way.
        chosenTid = subs.value(1, subs.first()).tid.value_or(0);
        EXPECT_TRUE(grid->bubbleTids().isEmpty());
        // Without this the next Tab would start from wherever the bubble left the focus, not from
        // the grid.
        EXPECT_EQ(focused(), grid->canvas()) << "the keyboard comes back to the grid";
    }
    ASSERT_TRUE(processEventsUntil([&] { return page->ctl().bill().get().tid == chosenTid; }));

    // The account, from the strip's account row: its chooser filters by
    // what is typed and Enter takes the match.
    BillParamsButton *cashButton = strip(*page)->button(BillEditMenu::cash);
    ASSERT_NE(cashButton, nullptr);
    ASSERT_TRUE(tabTo(cashButton));
    press(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return focused() && qobject_cast<QLineEdit *>(focused()); }))
        << "the chooser's search field takes the keys";
    typeKeys(QStringLiteral("bank"));
    press(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return page->ctl().bill().get().cid == bank; }));
    // The label is checked as well as the bill, since the two could drift apart: the user reads
    // the one, and the other is what gets saved.
    EXPECT_EQ(cashButton->label(), QStringLiteral("Bank"));

    // The amount on the keypad, and Enter saves and closes.
    ASSERT_TRUE(processEventsUntil([&] { return focused() && page->isAncestorOf(focused()); }));
    // Back to the keypad before typing, since the account row had the focus last and Enter there
    // would open the chooser again.
    ASSERT_TRUE(tabTo(page->keyboard()));
    typeKeys(QStringLiteral("12.5+3"));
    // The row shows the sum already worked out, 12.5 + 3 = 15.50 with two decimals, while the
    // keypad still holds the expression as typed.
    EXPECT_EQ(page->amountRow()->amountText(), QStringLiteral("15.50"));
    press(Qt::Key_Return);
    waitUntilEditorGone();
    EXPECT_TRUE(page.isNull());

    const std::optional<BillBean> saved = onlyStoredBill();
    ASSERT_TRUE(saved);
    // Comparing with a filled optional fails both on a wrong value and on no value, so no separate
    // has_value check is needed.
    EXPECT_EQ(saved->amount, std::optional<double>(15.5));
    EXPECT_EQ(saved->income, std::optional<qint64>(2));
    EXPECT_EQ(saved->tid, std::optional<qint64>(chosenTid));
    EXPECT_EQ(saved->cid, std::optional<qint64>(bank));
    EXPECT_EQ(saved->bid, std::optional<qint64>(1));
}

TEST_F(BillEditFlow, EnterOnTheAmountSavesWithThePendingSumWorkedOut)
{
    QPointer<BillEditPage> page = openNewBill();
    ASSERT_NE(page, nullptr);
    chooseFirstType(*page);
    ASSERT_TRUE(tabTo(page->keyboard()));
    // The sum is left pending on purpose: no key works it out before the save, so 9.5 in the
    // database can only come from the save itself.
    typeKeys(QStringLiteral("7+2.5"));
    // Tab brings the keyboard to the amount, whose Space opens the currency:
    // Enter there saves, as on the keypad.
    ASSERT_TRUE(tabTo(page->amountRow()->amountLine()));
    press(Qt::Key_Return);
    waitUntilEditorGone();
    EXPECT_TRUE(page.isNull());
    const std::optional<BillBean> saved = onlyStoredBill();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->amount, std::optional<double>(9.5));
}

TEST_F(BillEditFlow, AfterASaveTheKeyboardIsBackWhereItWas)
{
    // The record button of the title bar opens the editor by Enter.
    QWidget *record = nullptr;
    // The title bar is recognised by the class name in its meta-object, and only after that match
    // is the static_cast valid. Hidden widgets are passed over, because a hidden button could not
    // take the focus.
    for (QWidget *widget : app->findChildren<QWidget *>()) {
        if (widget->isVisible() && widget->metaObject()->className() == QByteArrayLiteral("HomeTitleBar"))
            record = static_cast<HomeTitleBar *>(widget)->recordButton();
    }
    ASSERT_NE(record, nullptr);
    // The focus is put on the button first, because the test is about its return: after the save
    // the keyboard must be on this same button.
    record->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(processEventsUntil([record] { return record->hasFocus(); }));
    press(Qt::Key_Return);
    QPointer<BillEditPage> page = waitForEditor();
    ASSERT_NE(page, nullptr);
    chooseFirstType(*page);
    ASSERT_TRUE(tabTo(page->keyboard()));
    typeKeys(QStringLiteral("5"));
    press(Qt::Key_Return);
    waitUntilEditorGone();
    ASSERT_TRUE(onlyStoredBill());
    // The button belongs to the main window, not to the editor, so the pointer is still good here.
    // The return of the focus is awaited because it may come after the page has been destroyed.
    EXPECT_TRUE(processEventsUntil([record] { return record->hasFocus(); }))
        << "the keyboard is at "
        << (focused() ? focused()->metaObject()->className() : "nothing");
}

TEST_F(BillEditFlow, ATransferWithAFeeStoresTheTransferAndItsLinkedFeeBill)
{
    QPointer<BillEditPage> page = openNewBill();
    ASSERT_NE(page, nullptr);

    // The kind switch: Tab to it, Right twice to "转账".
    ASSERT_TRUE(tabTo(page->kindSwitch()));
    // Each Right moves the switch by one kind, from expense past the middle one to the transfer.
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    // Three things have to agree: the kind in the bill, the index of the page and the end of the
    // tab motion. The current widget read next is the transfer view only once the page has
    // changed.
    ASSERT_TRUE(processEventsUntil([&] {
        return page->ctl().bill().get().income == std::optional<qint64>(3) && page->typePages()->currentIndex() == 2
            && !page->tabController().indexIsChanging();
    }));
    auto *transfer = qobject_cast<BillTransferView *>(page->typePages()->currentWidget());
    ASSERT_NE(transfer, nullptr);

    // Each card opens the account chooser on Enter.
    const auto chooseOn = [&](BillTransferCashCard *card, const QString &name) {
        ASSERT_TRUE(tabTo(card));
        press(Qt::Key_Return);
        // The chooser has to be settled on top before the focus is examined.
        ASSERT_NE(settledDialog<CashChoosePanel>(), nullptr);
        ASSERT_TRUE(processEventsUntil([] { return qobject_cast<QLineEdit *>(focused()) != nullptr; }));
        typeKeys(name);
        press(Qt::Key_Return);
        ASSERT_TRUE(processEventsUntil([&] { return card->cash() && card->cash()->name == name; }));
        // The editor must be the settled top dialog again before the next Tab, or the second card
        // would be looked for while the chooser is still closing.
        ASSERT_NE(settledDialog<BillEditPage>(), nullptr);
    };
    chooseOn(transfer->outCard(), QStringLiteral("Wallet"));
    chooseOn(transfer->inCard(), QStringLiteral("Bank"));

    ASSERT_TRUE(processEventsUntil([&] { return focused() && page->isAncestorOf(focused()); }));
    ASSERT_TRUE(tabTo(page->keyboard()));
    typeKeys(QStringLiteral("100"));

    // The fee, on the strip's fee row: its number pad takes the typed fee.
    BillParamsButton *feeButton = strip(*page)->button(BillEditMenu::shouxufei);
    ASSERT_NE(feeButton, nullptr) << "a transfer has the fee row";
    ASSERT_TRUE(tabTo(feeButton));
    press(Qt::Key_Return);
    NumberDialogWidget *pad = nullptr;
    // The pad must be visible and hold the focus itself or in a child. Typed too early, the 2
    // would land on the editor's keypad and turn 100 into 1002.
    ASSERT_TRUE(processEventsUntil([&] {
        pad = app->findChild<NumberDialogWidget *>();
        return pad && pad->isVisible() && focused() && (focused() == pad || pad->isAncestorOf(focused()));
    }));
    typeKeys(QStringLiteral("2"));
    press(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return page->ctl().feeAmount().get() == 2.0; }));
    // The keyboard comes back to the fee row with its ring, as Tab left it.
    ASSERT_TRUE(processEventsUntil([&] { return focused() == feeButton && !app->findChild<NumberDialogWidget *>(); }));
    drainEvents();
    // A picture of the row just after the pad closed, to be compared with one taken after a real
    // Tab and Shift+Tab. Equal pictures mean that the focus came back with its ring.
    const QImage returned = feeButton->grab().toImage();
    press(Qt::Key_Tab);
    press(Qt::Key_Backtab);
    ASSERT_EQ(focused(), feeButton);
    EXPECT_EQ(feeButton->grab().toImage(), returned);
    // The counter-check: with the focus elsewhere the picture must differ. Otherwise two equal
    // pictures could simply both lack the ring.
    page->keyboard()->setFocus(Qt::OtherFocusReason);
    EXPECT_NE(feeButton->grab().toImage(), returned) << "the ring was there";
    ASSERT_TRUE(processEventsUntil([&] { return transfer->feeRow()->isVisible(); }));
    // The card shows what leaves the account, 100 + 2 = 102, although the transfer is stored below
    // with an amount of 100 and the fee as its own bill of 2. The incoming side gets the bare 100.
    EXPECT_EQ(transfer->outCard()->amountText(), QStringLiteral("-102.00")) << "the fee leaves the outgoing account";
    EXPECT_EQ(transfer->inCard()->amountText(), QStringLiteral("+100.00"));

    ASSERT_TRUE(processEventsUntil([&] { return focused() && page->isAncestorOf(focused()); }));
    ASSERT_TRUE(tabTo(page->keyboard()));
    // Key_Enter is the Enter of a number pad, while the other tests send Key_Return; both must
    // save.
    press(Qt::Key_Enter);
    waitUntilEditorGone();

    const QList<qint64> rids = storedRids();
    ASSERT_EQ(rids.size(), 2) << "the transfer and its fee bill";
    std::optional<BillBean> moved;
    std::optional<BillBean> fee;
    // The two bills are told apart by their kind and not by their rid, so the test does not depend
    // on which is written first. If both were of one kind, the other optional would stay empty and
    // an assertion below would fail.
    for (const qint64 rid : rids) {
        const std::optional<BillBean> bill = BillController::instance().billOf(rid);
        ASSERT_TRUE(bill);
        (bill->income == std::optional<qint64>(3) ? moved : fee) = bill;
    }
    ASSERT_TRUE(moved);
    ASSERT_TRUE(fee);
    EXPECT_EQ(moved->amount, std::optional<double>(100));
    EXPECT_EQ(moved->cid, std::optional<qint64>(wallet));
    EXPECT_EQ(moved->toCid, std::optional<qint64>(bank));
    EXPECT_EQ(fee->income, std::optional<qint64>(2));
    EXPECT_EQ(fee->tid, std::optional<qint64>(kFeeTid));
    EXPECT_EQ(fee->amount, std::optional<double>(2));
    // The fee is charged to the account the money leaves, not to the one it goes to.
    EXPECT_EQ(fee->cid, std::optional<qint64>(wallet));
    // Each bill names the other by its rid as decimal text: with rids 1 and 2, the transfer's
    // extend1 would be "2" and the fee's "1".
    EXPECT_EQ(moved->extend1, std::optional<QString>(QString::number(*fee->rid)));
    EXPECT_EQ(fee->extend1, std::optional<QString>(QString::number(*moved->rid)));
}

TEST_F(BillEditFlow, EscapeOnAChangedStoredBillAsksAndOnlyAYesSaves)
{
    const qint64 rid = storeExpense(25);
    // The declined round must come first: it leaves 25 in the database, and the second round then
    // changes it to 40. The other way round, the declined round would find 40 and its check for 25
    // would fail.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "declined");
        QPointer<BillEditPage> page = openStored(rid);
        ASSERT_NE(page, nullptr);
        // The editor of a stored bill opens with that bill's amount on the keypad, so it is
        // emptied first; otherwise the new digits would be added to the old ones.
        clearAmount(*page);
        typeKeys(QStringLiteral("40"));
        press(Qt::Key_Escape);
        auto *question = settledDialog<AlertDialogView>();
        ASSERT_NE(question, nullptr) << "a changed stored bill asks before it closes";
        const QStringList texts = labelTexts(question);
        EXPECT_TRUE(texts.contains(QStringLiteral("修改"))) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("是否保存修改的内容？"))) << texts.join(u'|').toStdString();
        // The cast gives both branches of the conditional one common type, as the two buttons are
        // reached through different accessors.
        clickCentre(save ? static_cast<QWidget *>(question->okButton()) : question->cancelButton());
        waitUntilEditorGone();
        EXPECT_TRUE(page.isNull());
        EXPECT_EQ(BillController::instance().billOf(rid)->amount, std::optional<double>(save ? 40 : 25));
    }
    // The same single rid after both rounds shows that saving updates the stored bill and does not
    // add a second one.
    EXPECT_EQ(storedRids(), QList<qint64> {rid});
}

TEST_F(BillEditFlow, AnEditorFadingOutHearsNoReloadAndANewOneBuildsItsOwnController)
{
    QPointer<BillEditPage> page = openNewBill();
    ASSERT_NE(page, nullptr);
    // Taken while the editor is on top, because topDialog would later give the second editor's
    // route.
    ZyDialogRoute *route = topDialog();
    ASSERT_EQ(route->content(), page.data());
    const BillEditController *first = &page->ctl();
    // A new bill with nothing typed closes at once.
    press(Qt::Key_Escape);
    ASSERT_TRUE(route->isClosing());
    // Held in its closing motion, as a busy window holds it, while the call
    // that opened it ends and its frame goes.
    auto *motion = route->findChild<QVariantAnimation *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(motion, nullptr);
    // Pausing holds the dialog half closed for as long as the test needs, which a running fade
    // would not do reliably. The page then stays alive while its controller is already gone.
    motion->pause();
    drainEvents();
    ASSERT_FALSE(page.isNull()) << "the editor is still fading out";

    // A sync answer reloads the books and the categories meanwhile.
    BookManager::instance().observableBooks().refresh();
    BillTypeManager::instance().observableTypes().refresh();
    drainEvents();
    EXPECT_FALSE(PageControllerRegistry::instance().isRegistered<BillEditController>())
        << "the controller left with its dialog";

    // Ctrl+N during the fade opens a fresh editor, not the closing one's.
    QPointer<BillEditPage> second = openNewBill();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second.data(), page.data());
    // The new page must not share the controller of the closing one, which ends with the first
    // dialog.
    EXPECT_NE(&second->ctl(), first);
    // The first editor may finish only now, so that its clean-up runs while the second controller
    // is registered. This is the order in which it could remove the wrong one.
    motion->resume();
    ASSERT_TRUE(processEventsUntil([&] { return page.isNull(); }));
    EXPECT_TRUE(PageControllerRegistry::instance().isRegistered<BillEditController>())
        << "the first editor's end leaves the second's controller";
    EXPECT_EQ(PageControllerRegistry::instance().find<BillEditController>(), &second->ctl());
    press(Qt::Key_Escape);
    waitUntilEditorGone();
    EXPECT_TRUE(second.isNull());
}

TEST_F(BillEditFlow, EscapeAsksOnlyWhenANewBillHasATypedAmountOrRemark)
{
    // Nothing typed: gone at once, no question.
    QPointer<BillEditPage> page = openNewBill();
    ASSERT_NE(page, nullptr);
    press(Qt::Key_Escape);
    waitUntilEditorGone();
    EXPECT_TRUE(page.isNull());

    // A typed amount: asked; "取消" keeps the editor and the amount, the
    // confirmation leaves without a bill.
    page = openNewBill();
    // The same QPointer is used for each editor in turn, and it is reassigned only after the page
    // before has been seen to go.
    ASSERT_NE(page, nullptr);
    typeKeys(QStringLiteral("36"));
    press(Qt::Key_Escape);
    auto *question = settledDialog<AlertDialogView>();
    ASSERT_NE(question, nullptr) << "a typed amount is not thrown away without a word";
    EXPECT_TRUE(labelTexts(question).contains(QStringLiteral("有未保存的修改，确定要退出吗？")));
    clickCentre(question->cancelButton());
    // Comparing with the same page rules out that the editor was closed and another one opened in
    // its place.
    ASSERT_TRUE(processEventsUntil([&] { return settledDialog<BillEditPage>() == page.data(); }));
    EXPECT_EQ(page->ctl().keyboardController().express, QStringLiteral("36"));
    // The question has gone (its closing motion ended) and the keys are the
    // editor's again.
    ASSERT_TRUE(processEventsUntil([&] { return !app->findChild<AlertDialogView *>(); }));
    ASSERT_TRUE(processEventsUntil([&] { return focused() && page->isAncestorOf(focused()); }));
    press(Qt::Key_Escape);
    question = settledDialog<AlertDialogView>();
    ASSERT_NE(question, nullptr);
    // On this question OK means leaving without a bill, unlike the question of a stored bill,
    // where OK saves.
    clickCentre(question->okButton());
    waitUntilEditorGone();
    EXPECT_TRUE(page.isNull());

    // A typed remark alone asks as well.
    page = openNewBill();
    ASSERT_NE(page, nullptr);
    // The remark field needs a real click to take the letters, because the keyboard starts on the
    // keypad.
    clickCentre(page->remarkField());
    ASSERT_TRUE(processEventsUntil([&] { return focused() == page->remarkField(); }));
    typeKeys(QStringLiteral("taxi"));
    press(Qt::Key_Escape);
    question = settledDialog<AlertDialogView>();
    ASSERT_NE(question, nullptr) << "a typed remark is not thrown away without a word";
    clickCentre(question->okButton());
    waitUntilEditorGone();
    // One check at the end covers the three ways out above, since none of them may write a row.
    EXPECT_TRUE(storedRids().isEmpty());
}

TEST_F(BillEditFlow, DigitsTypedAfterAClickAnywhereOnTheEditorReachTheAmount)
{
    QPointer<BillEditPage> page = openNewBill();
    ASSERT_NE(page, nullptr);
    // Finds a part of the page by its object name and gives null when there is none, so these
    // names have to match the ones set in the editor.
    const auto at = [&](const char *name) { return page->findChild<QWidget *>(QLatin1String(name)); };
    const struct
    {
        const char *what;
        QWidget *widget;
        // In the coordinates of the widget beside it, not in those of the page.
        QPoint point;
    } clicks[] = {
        {"the page's own margin", page.data(), QPoint(2, page->height() - 2)},
        {"the type pane's margin", at("billTypePane"), QPoint(1, 1)},
        {"the input pane's margin", at("billInputPane"), QPoint(at("billInputPane")->width() / 2, 2)},
        {"the title bar", at("billEditTitleBar"), QPoint(2, 2)},
        {"the kind switch", page->kindSwitch(), page->kindSwitch()->rect().center()},
        {"the amount", page->amountRow()->amountLine(), page->amountRow()->amountLine()->rect().center()},
    };
    // Grows by one digit per click, so after the third click "111" is expected. A lost or doubled
    // digit fails at the click that caused it, which the trace names.
    QString typed;
    for (const auto &click : clicks) {
        SCOPED_TRACE(click.what);
        ASSERT_NE(click.widget, nullptr);
        QTest::mouseClick(click.widget, Qt::LeftButton, {}, click.point);
        QApplication::processEvents();
        // A click on the kind switch may move the kind; the digits do not care.
        typeKeys(QStringLiteral("1"));
        typed += QLatin1Char('1');
        EXPECT_EQ(page->ctl().keyboardController().express, typed);
    }
}

TEST_F(BillEditFlow, ChoosingATypeKeepsTheChosenAccount)
{
    // The type's newest bill was paid from the wallet: the book's default
    // account for that type, which the user's own choice beats.
    QPointer<BillEditPage> page = openNewBill();
    ASSERT_NE(page, nullptr);
    // This first editor serves only to learn the second type of the grid. Nothing is typed into
    // it, so Escape closes it without a question.
    BillEditTypeWidget *grid = page->typeWidget(0);
    const BillTypeBean second = grid->fatherTypes().at(1);
    press(Qt::Key_Escape);
    waitUntilEditorGone();
    BillBean earlier;
    earlier.income = 2;
    earlier.bid = 1;
    earlier.tid = second.tid;
    earlier.cid = wallet;
    earlier.amount = 3;
    // Dated a day back, so that it is already in the past when the new bill is made.
    earlier.billTime = QDateTime::currentDateTime().addDays(-1);
    const qint64 earlierRid = saveBill(earlier);

    // The earlier bill has to be stored before this editor opens, so that it can count as the
    // type's newest bill when the type is chosen.
    page = openNewBill();
    ASSERT_NE(page, nullptr);
    BillParamsButton *cashButton = strip(*page)->button(BillEditMenu::cash);
    // The account comes before the type here: only in this order can the type's default account
    // overwrite the user's choice.
    chooseBankByTyping(*page);
    if (HasFatalFailure())
        return;

    // Fetched again because the grid of the first editor was destroyed together with its page.
    grid = page->typeWidget(0);
    ASSERT_TRUE(tabTo(grid->canvas()));
    press(Qt::Key_Home);
    press(Qt::Key_Right);
    press(Qt::Key_Return);
    if (!grid->sonTypes(second.tid.value_or(0)).isEmpty()) {
        ASSERT_TRUE(processEventsUntil([&] { return !grid->bubbleTids().isEmpty(); }));
        press(Qt::Key_Return);
    }
    ASSERT_TRUE(processEventsUntil([&] { return page->ctl().bill().get().tid.has_value(); }));
    // Work started by choosing the type may end later. Both waits give a late default account the
    // chance to arrive, so the checks below do not pass merely by being early.
    awaitTask(page->ctl().settled());
    drainEvents();
    EXPECT_EQ(page->ctl().bill().get().cid, std::optional<qint64>(bank));
    EXPECT_EQ(cashButton->label(), QStringLiteral("Bank")) << "the chip shows the account the bill is saved with";

    ASSERT_TRUE(tabTo(page->keyboard()));
    typeKeys(QStringLiteral("8"));
    press(Qt::Key_Return);
    waitUntilEditorGone();
    QList<qint64> rids = storedRids();
    // Leaves just the bill saved through the editor, whatever order the rids come in.
    rids.removeOne(earlierRid);
    ASSERT_EQ(rids.size(), 1);
    EXPECT_EQ(BillController::instance().billOf(rids.first())->cid, std::optional<qint64>(bank));
}

TEST_F(BillEditFlow, ACategoryAddedToTheBookWhileTheEditorIsOpenShowsAtOnce)
{
    // The book lists its own categories, as a shared book does.
    BillBookBean book = BookManager::instance().bookOf(1);
    QStringList listed;
    for (const BillTypeBean &type : book.payoutTypesOrAll())
        listed.append(QString::number(type.tid.value_or(0)));
    // The list is kept as text, the ids joined by commas, for example "1,2,3".
    book.types = listed.join(QLatin1Char(','));
    BookManager::instance().updateBillBooks({book});
    drainEvents();

    QPointer<BillEditPage> page = openNewBill();
    ASSERT_NE(page, nullptr);
    // Asks the grid again on each call, so the wait at the end sees the list change while the
    // editor stays open.
    const auto names = [&] {
        QStringList shown;
        for (const BillTypeBean &type : page->typeWidget(0)->fatherTypes())
            shown.append(type.name.value_or(QString()));
        return shown;
    };
    // Makes sure that the name is not there beforehand; otherwise the wait below would pass
    // without any update.
    ASSERT_FALSE(names().contains(QStringLiteral("Ferry")));

    // What the settings tile's category page stores: the category, then the
    // book's list with it.
    BillTypeBean added;
    added.name = QStringLiteral("Ferry");
    added.icon = QStringLiteral("qita");
    added.income = 2;
    // The category goes first because its id exists only after this call, and the book's list
    // needs that id.
    const qint64 tid = BillTypeManager::instance().updateType(added);
    ASSERT_GT(tid, 0);
    // Read again, so that the id is added to the list as it now stands.
    book = BookManager::instance().bookOf(1);
    // The list is known to be set, as the start of the test stored it, so it may be dereferenced.
    // With "1,2" and a new id of 9 the result is "1,2,9".
    book.types = *book.types + QLatin1Char(',') + QString::number(tid);
    BookManager::instance().updateBillBooks({book});
    EXPECT_TRUE(processEventsUntil([&] { return names().contains(QStringLiteral("Ferry")); }))
        << "the new category shows without reopening the editor";
}

TEST_F(BillEditFlow, TheDeleteKeyOfAStoredBillAsksAndRemovesIt)
{
    // A second bill that must survive: it shows that the delete takes the open bill and nothing
    // else.
    const qint64 kept = storeExpense(8);
    const qint64 rid = storeExpense(25);
    QPointer<BillEditPage> page = openStored(rid);
    ASSERT_NE(page, nullptr);
    // Keys are looked up by a code character, not by what they show. The label is checked next, as
    // this is the key that reads as delete on a stored bill.
    ZyTextButton *deleteKey = page->keyboard()->key(u'A');
    ASSERT_NE(deleteKey, nullptr);
    EXPECT_TRUE(labelTexts(deleteKey).contains(QStringLiteral("删除")));
    clickCentre(deleteKey);
    auto *question = settledDialog<AlertDialogView>();
    ASSERT_NE(question, nullptr);
    const QStringList texts = labelTexts(question);
    EXPECT_TRUE(texts.contains(QStringLiteral("删除"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("确定要删除该账单吗？"))) << texts.join(u'|').toStdString();
    clickCentre(question->okButton());
    waitUntilEditorGone();
    EXPECT_TRUE(page.isNull());
    // Asked of the engine here and of the table below, so the bill must be gone from both.
    EXPECT_FALSE(BillController::instance().billOf(rid));
    EXPECT_EQ(storedRids(), QList<qint64> {kept});
}

TEST_F(BillEditFlow, TheTimeIsTypedIntoItsPopUpAndSavedWithTheBill)
{
    QPointer<BillEditPage> page = openNewBill();
    ASSERT_NE(page, nullptr);
    // The window shows its toasts itself; these are kept.
    setToastPresenter(&toasts);
    // A new bill already carries a time, so the optional can be read at once.
    const QDateTime before = *page->ctl().bill().get().billTime;
    BillParamsButton *pill = strip(*page)->button(BillEditMenu::time);
    ASSERT_NE(pill, nullptr);

    // Opens the pop-up from the pill with Enter; its field takes the keys.
    const auto openPanel = [&]() -> QPointer<DatePickerFluentDialog> {
        EXPECT_TRUE(tabTo(pill));
        press(Qt::Key_Return);
        QPointer<DatePickerFluentDialog> panel;
        processEventsUntil([&] {
            panel = app->findChild<DatePickerFluentDialog *>();
            return panel && focused() && panel->isAncestorOf(focused());
        });
        return panel;
    };
    // The field already holds a time, so all of it is selected and removed first; typed digits
    // would otherwise mix with the old text.
    const auto typeOver = [](const QString &digits) {
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Backspace);
        typeKeys(digits);
    };

    // A click on the pill opens it for typing as well.
    clickCentre(pill);
    QPointer<DatePickerFluentDialog> panel;
    ASSERT_TRUE(processEventsUntil([&] {
        panel = app->findChild<DatePickerFluentDialog *>();
        return panel && focused() && panel->isAncestorOf(focused());
    })) << "a click opens the pop-up with its field holding the keyboard";
    press(Qt::Key_Escape);
    ASSERT_TRUE(processEventsUntil([&] { return panel.isNull(); }));

    // Escape closes the pop-up and keeps the time, and the editor stays.
    panel = openPanel();
    ASSERT_NE(panel, nullptr) << "Enter on the time pill opens the date-time pop-up";
    // Valid digits for the first of January 1999, typed but not confirmed. Because they could be
    // accepted, the unchanged time below shows that Escape threw them away.
    typeOver(QStringLiteral("199901010000"));
    press(Qt::Key_Escape);
    ASSERT_TRUE(processEventsUntil([&] { return panel.isNull(); }));
    EXPECT_EQ(page->ctl().bill().get().billTime, std::optional<QDateTime>(before));
    ASSERT_FALSE(page.isNull()) << "Escape closed the pop-up only";

    // A text that is no time toasts and leaves the pop-up open.
    panel = openPanel();
    ASSERT_NE(panel, nullptr);
    // The 30th of February 2024: the right number of digits for a date, but a day that does not
    // exist even in a leap year.
    typeOver(QStringLiteral("20240230"));
    press(Qt::Key_Return);
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("请输入正确的时间格式")))
        << toasts.messages.join(u'|').toStdString();
    EXPECT_FALSE(panel.isNull());

    // Typed digits and Enter set the time; the keypad's Enter saves it.
    typeOver(QStringLiteral("202405071230"));
    press(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return panel.isNull(); }));
    const QDateTime typed(QDate(2024, 5, 7), QTime(12, 30));
    EXPECT_EQ(page->ctl().bill().get().billTime, std::optional<QDateTime>(typed));
    // The expected label comes from the same rule and the same setting that the strip should use,
    // so the test does not fix one date format.
    EXPECT_EQ(pill->label(),
              BillParamRules::timeLabel(page->ctl().bill().get(),
                                        DataCenter::instance().profile().get().bill_setting.billTime));
    ASSERT_TRUE(processEventsUntil([&] { return focused() && page->isAncestorOf(focused()); }));
    BillEditTypeWidget *grid = page->typeWidget(0);
    ASSERT_TRUE(tabTo(grid->canvas()));
    press(Qt::Key_Home);
    press(Qt::Key_Return);
    if (!grid->bubbleTids().isEmpty())
        press(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return page->ctl().bill().get().tid.value_or(0) > 0; }));
    ASSERT_TRUE(tabTo(page->keyboard()));
    typeKeys(QStringLiteral("8"));
    press(Qt::Key_Return);
    waitUntilEditorGone();
    const QList<qint64> rids = storedRids();
    ASSERT_EQ(rids.size(), 1) << toasts.messages.join(u'|').toStdString();
    // The typed time has no seconds, so the stored value equals the one built above only if the
    // save adds none.
    EXPECT_EQ(BillController::instance().billOf(rids.first())->billTime, std::optional<QDateTime>(typed));
}

// Every control of the editor that takes the keyboard, as Tab should walk
// it: the title's kind switch, the type grid (or the transfer cards), the
// tag chips, the remark and the amount, the strip in its order, the keypad
// and the close button.
QList<QWidget *> expectedWalk(BillEditPage &page)
{
    // Built by hand from the page's accessors and not from Qt's focus chain, so that it can serve
    // as an independent expectation. It has to be built again whenever the kind changes.
    QList<QWidget *> walk {page.kindSwitch()};
    if (auto *transfer = qobject_cast<BillTransferView *>(page.typePages()->currentWidget()))
        walk << transfer->outCard() << transfer->swapButton() << transfer->inCard();
    else
        walk << page.typeWidget(page.typePages()->currentIndex())->canvas();
    walk << page.tagChips() << page.remarkField() << page.amountRow()->amountLine();
    // Rows of the strip that are hidden for the current kind do not count as stops.
    for (QWidget *stop : page.findChild<BillParamsStrip *>()->tabStops()) {
        if (stop->isVisible())
            walk << stop;
    }
    walk << page.keyboard() << page.closeButton();
    return walk;
}

// What in the page would take Tab at all, in no order.
QSet<QWidget *> tabStopsIn(BillEditPage &page)
{
    // A widget with a focus proxy is left out, because it hands the focus on and never holds it
    // itself. The rest must be visible, enabled and willing to take Tab, which are the conditions
    // for Tab to stop there.
    QSet<QWidget *> stops;
    for (QWidget *widget : page.findChildren<QWidget *>()) {
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)
            && !widget->focusProxy())
            stops.insert(widget);
    }
    return stops;
}

// Notes where the focus lands after each key and ends when it is back at `start`, which is then
// the last entry; `start` is not noted at the beginning. The step limit ends a walk that never
// returns.
QList<QWidget *> walkFrom(QWidget *start, bool forward, int steps)
{
    QList<QWidget *> walked;
    for (int step = 0; step < steps && focused(); ++step) {
        hit(forward ? Qt::Key_Tab : Qt::Key_Backtab);
        walked << focused();
        if (focused() == start)
            break;
    }
    return walked;
}

TEST_F(BillEditFlow, TabWalksEveryControlOnceInReadingOrderAndShiftTabWalksBack)
{
    // The tag ids are joined by a comma, which gives the editor the two chips that the next check
    // counts.
    const qint64 rid = storeExpense(25, QStringLiteral("%1,%2").arg(tags.at(0)).arg(tags.at(1)));
    QPointer<BillEditPage> page = openStored(rid);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->tagChips().size(), 2);

    // The two kinds are the indexes of the type pages: 0 has the grid, 2 the transfer cards.
    for (const int kind : {0, 2}) {
        SCOPED_TRACE(kind == 0 ? "expense" : "transfer");
        if (kind == 2) {
            ASSERT_TRUE(tabTo(page->kindSwitch()));
            press(Qt::Key_Right);
            press(Qt::Key_Right);
            ASSERT_TRUE(processEventsUntil(
                [&] { return page->typePages()->currentIndex() == 2 && !page->tabController().indexIsChanging(); }));
            drainEvents();
            // Both walks start at the keypad, so the focus is taken back there after the switch
            // has been used.
            ASSERT_TRUE(tabTo(page->keyboard()));
        }
        QWidget *start = page->keyboard();
        ASSERT_EQ(focused(), start);
        // Computed only after the kind has changed, since the stops differ between grid and cards.
        QList<QWidget *> walk = expectedWalk(*page);
        // From the keypad: the close button, then round to the keypad.
        QList<QWidget *> forward = walk.mid(walk.indexOf(start) + 1) + walk.mid(0, walk.indexOf(start) + 1);
        // Twice the expected length leaves room for stops that should not be there, so a walk that
        // is too long shows up as a difference and is not cut to the right size.
        EXPECT_EQ(walkFrom(start, true, 2 * int(walk.size())), forward);
        const QSet<QWidget *> walkedSet(walk.begin(), walk.end());
        // Compares sets, which the ordered walk alone does not replace: a control that would take
        // Tab but is never reached shows up only here.
        EXPECT_EQ(tabStopsIn(*page), walkedSet) << "nothing else takes Tab, nothing is left out";

        QList<QWidget *> backward;
        // Starts at size - 2 to pass over the keypad at the end of the forward walk. With stops A,
        // B, C and the keypad K, forward is A, B, C, K and backward becomes C, B, A, K.
        for (qsizetype index = forward.size() - 2; index >= 0; --index)
            backward << forward.at(index);
        backward << start;
        EXPECT_EQ(walkFrom(start, false, 2 * int(walk.size())), backward);
    }

    // A digit typed on the kind switch is the keypad's.
    ASSERT_TRUE(tabTo(page->kindSwitch()));
    // Pressed while the kind switch has the focus, so Backspace must reach the keypad from there
    // just as the digit after it does.
    clearAmount(*page);
    typeKeys(QStringLiteral("7"));
    EXPECT_EQ(page->ctl().keyboardController().express, QStringLiteral("7"));
}

TEST_F(BillEditFlow, TheTypeGridAndTheKeypadShowWhereTheKeyboardIs)
{
    QPointer<BillEditPage> page = openNewBill();
    ASSERT_NE(page, nullptr);
    QWidget *canvas = page->typeWidget(0)->canvas();
    // Pictures taken before any Tab, without a ring on either widget, to compare the later ones
    // with.
    const QImage grid = canvas->grab().toImage();
    const QImage keypad = page->keyboard()->grab().toImage();
    // Given by the editor at its start, the keypad shows no ring.
    ASSERT_TRUE(tabTo(canvas));
    drainEvents();
    EXPECT_NE(canvas->grab().toImage(), grid) << "the grid rings its marked entry";
    const QImage ringed = canvas->grab().toImage();
    press(Qt::Key_Right);
    drainEvents();
    EXPECT_NE(canvas->grab().toImage(), ringed) << "the ring follows the arrows";
    ASSERT_TRUE(tabTo(page->keyboard()));
    drainEvents();
    // The grid has to look exactly as at the start, so moving the mark must leave no trace once
    // the focus is gone.
    EXPECT_EQ(canvas->grab().toImage(), grid) << "no ring without the focus";
    EXPECT_NE(page->keyboard()->grab().toImage(), keypad) << "Tab brings a ring round the keypad";

    // Down marks the entry under the marked one; Escape in its sub-type
    // bubble keeps that entry itself.
    BillEditTypeWidget *types = page->typeWidget(0);
    // The number of columns depends on the width of the canvas, so it is asked for and not
    // assumed. With five columns, for instance, the entry under index 1 is index 6.
    const int columns = BillEditTypeWidget::normalColumns(canvas->width()).count;
    // There must be an entry below the second one, or Down would have nothing to mark and at()
    // would run past the end.
    ASSERT_GT(types->fatherTypes().size(), 1 + columns);
    const BillTypeBean below = types->fatherTypes().at(1 + columns);
    // The type must not be chosen already; otherwise the wait at the end would succeed without the
    // keys doing anything.
    ASSERT_NE(page->ctl().bill().get().tid, below.tid);
    // Goes backwards with Shift+Tab, since the keypad has the focus and the grid lies before it.
    ASSERT_TRUE(tabTo(canvas, false));
    press(Qt::Key_Home);
    press(Qt::Key_Right);
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    if (!types->sonTypes(below.tid.value_or(0)).isEmpty()) {
        ASSERT_FALSE(types->bubbleTids().isEmpty());
        // Enter in the bubble would take a sub-type; Escape leaves it with the parent type, which
        // is what the bill must hold afterwards.
        press(Qt::Key_Escape);
        EXPECT_TRUE(types->bubbleTids().isEmpty());
    }
    EXPECT_TRUE(processEventsUntil([&] { return page->ctl().bill().get().tid == below.tid; }));
    EXPECT_EQ(focused(), canvas);
    EXPECT_FALSE(page.isNull()) << "Escape closed the bubble, not the editor";
}

TEST_F(BillEditFlow, AFixedSplitChosenBeforeAnyAmountIsSavedWithItsTotal)
{
    const QList<qint64> mids {storeMember(QStringLiteral("Alice"), 1), storeMember(QStringLiteral("Bob"), 2)};
    // The members are written straight to the database, so the manager has to read them again
    // before the chooser can offer them.
    MemberManager::instance().reload();
    QPointer<BillEditPage> page = openNewBill();
    ASSERT_NE(page, nullptr);
    ASSERT_DOUBLE_EQ(page->ctl().amount().get(), 0) << "no amount typed yet";
    BillEditTypeWidget *grid = page->typeWidget(0);
    ASSERT_TRUE(tabTo(grid->canvas()));
    press(Qt::Key_Home);
    // Read before Enter, to know whether a bubble is to be expected.
    const bool hasSubTypes = !grid->sonTypes(grid->fatherTypes().first().tid.value_or(0)).isEmpty();
    press(Qt::Key_Return);
    if (hasSubTypes) {
        ASSERT_TRUE(processEventsUntil([&] { return !grid->bubbleTids().isEmpty(); }));
        press(Qt::Key_Return);
    }
    ASSERT_TRUE(processEventsUntil([&] { return page->ctl().bill().get().tid.has_value(); }));

    // The member row opens the chooser, which goes on to the split dialog.
    BillParamsButton *membersButton = strip(*page)->button(BillEditMenu::member);
    ASSERT_NE(membersButton, nullptr);
    ASSERT_TRUE(tabTo(membersButton));
    press(Qt::Key_Return);
    auto *sheet = settledDialog<BillMembersSheetView>();
    ASSERT_NE(sheet, nullptr);
    // The sheet may be settled before its content is built, so the button is awaited separately.
    ASSERT_TRUE(processEventsUntil([sheet] { return sheet->multiButton() != nullptr; }));
    clickCentre(sheet->multiButton());
    auto *split = settledDialog<MultiMembersChoose>();
    ASSERT_NE(split, nullptr);
    // Both members must be listed before the first cell is clicked, or the click could hit an
    // empty view.
    ASSERT_TRUE(processEventsUntil([split] { return split->candidatesView()->members().size() == 2; }));
    ASSERT_TRUE(split->totalWasZero());

    // By fixed amounts, each member typed: the amounts make the total.
    ZySlidingControl *tabs = split->tabs();
    // A click at one sixth of the width falls on the tab for fixed amounts; the next line confirms
    // it through calcType 2.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(tabs->width() / 6, tabs->height() / 2));
    ASSERT_EQ(split->members().calcType, 2);
    MemberCandidatesView *candidates = split->candidatesView();
    // Both taps go to cell 0. The member picked first no longer stands there, so the second tap
    // takes the other one and two end up chosen.
    for (int tap = 0; tap < 2; ++tap) {
        QTest::mouseClick(candidates->viewport(), Qt::LeftButton, {}, candidates->cellRect(0).center().toPoint());
        QApplication::processEvents();
    }
    ASSERT_EQ(split->members().members.size(), 2);
    // A click into the first field opens its keypad, whose arrow walks on.
    NumberCustomInput *first = split->inputOf(mids[0]);
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
    ASSERT_TRUE(processEventsUntil([first] { return first->hasFocus(); }));
    // Removes what the field starts with, so that the typed digits are the whole amount.
    press(Qt::Key_Backspace);
    typeKeys(QStringLiteral("12"));
    clickCentre(split->keypadOverlay()->nextButton());
    ASSERT_TRUE(processEventsUntil([&] { return split->inputOf(mids[1])->hasFocus(); }));
    press(Qt::Key_Backspace);
    typeKeys(QStringLiteral("8.5"));
    // 12 + 8.5 = 20.5: the total is derived from the members here, as no amount was typed before
    // the split.
    EXPECT_DOUBLE_EQ(split->members().total, 20.5);
    clickCentre(split->confirmButton());
    ASSERT_NE(settledDialog<BillEditPage>(), nullptr);
    // The split reaches the bill only after the dialog has confirmed it, so the amount row is read
    // after this wait.
    ASSERT_TRUE(processEventsUntil([&] { return page->ctl().bill().get().members.has_value(); }));
    EXPECT_EQ(page->amountRow()->amountText(), QStringLiteral("20.50")) << "the keypad shows the split's total";

    ASSERT_TRUE(processEventsUntil([&] { return focused() && page->isAncestorOf(focused()); }));
    setToastPresenter(&toasts);
    ASSERT_TRUE(tabTo(page->keyboard()));
    // Saved without touching the keypad's digits, so the stored amount must be the one the split
    // brought along.
    press(Qt::Key_Return);
    waitUntilEditorGone();
    const QList<qint64> rids = storedRids();
    ASSERT_EQ(rids.size(), 1) << toasts.messages.join(QLatin1Char('|')).toStdString();
    const std::optional<BillBean> saved = BillController::instance().billOf(rids.first());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->amount, std::optional<double>(20.5));
    ASSERT_TRUE(saved->members);
    EXPECT_EQ(saved->members->calcType, 2);
    EXPECT_DOUBLE_EQ(saved->members->total, 20.5);
    ASSERT_EQ(saved->members->members.size(), 2);
    // The members are stored in the order they were picked, so Alice with 12 comes first and Bob
    // with 8.5 second.
    EXPECT_EQ(saved->members->members[0].mid, mids[0]);
    EXPECT_DOUBLE_EQ(saved->members->members[0].amount, 12);
    EXPECT_DOUBLE_EQ(saved->members->members[1].amount, 8.5);
}

} // namespace

// A quick-record template picked in the editor's "模板" pop-up records its
// bill through the editor's own save and closes the editor; when the save
// does not go through (a zero amount the user declines to record), the
// editor stays open and nothing is written. Keys alone from Ctrl+N.
TEST_F(BillEditFlow, AQuickRecordTemplatePickedByKeyRecordsItsBillOrStaysOpenWhenRefused)
{
    // One round of the test: the template's name and amount, and whether a bill is expected in the
    // end.
    struct Case
    {
        const char *name;
        double amount;
        bool recorded;
    };
    for (const Case &c : {Case{"Lunch", 12.5, true}, Case{"Nothing", 0, false}}) {
        SCOPED_TRACE(c.name);
        // Clears the template of the round before, so that the first tile in the chooser is the
        // one stored below.
        DB::instance().sql().execute(QStringLiteral("DELETE FROM template_bill"));
        TemplateBillBean quick;
        quick.name = QString::fromUtf8(c.name);
        // Makes it a quick-record template: picking it is expected to save the bill straight away
        // and not just to fill in the editor.
        quick.immediately = true;
        quick.bill.income = 2;
        quick.bill.bid = 1;
        quick.bill.tid = 1;
        quick.bill.cid = wallet;
        quick.bill.amount = c.amount;
        TemplateBillStore::save(quick);
        // Taken in each round because the first one leaves a bill behind: the second starts with
        // one row and must also end with one.
        const QList<qint64> before = storedRids();
        toasts.messages.clear();

        QPointer<BillEditPage> page = openNewBill();
        ASSERT_NE(page, nullptr);
        BillParamsButton *fav = strip(*page)->button(BillEditMenu::fav);
        ASSERT_NE(fav, nullptr) << "the strip shows the template row";
        ASSERT_TRUE(tabTo(fav));
        press(Qt::Key_Return);
        TemplateBillChooseSheet *chooser = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            chooser = app->findChild<TemplateBillChooseSheet *>();
            return chooser && chooser->isVisible() && !chooser->tiles().isEmpty();
        }));
        QWidget *tile = chooser->tiles().first();
        // The predicate sends the keys itself: every poll that does not find the tile focused
        // presses Tab once more. The wait's time limit takes the place of a step count.
        ASSERT_TRUE(processEventsUntil([&] {
            if (focused() != tile)
                hit(Qt::Key_Tab);
            return focused() == tile;
        })) << "Tab reaches the template";
        press(Qt::Key_Space);

        if (c.recorded) {
            waitUntilEditorGone();
            EXPECT_FALSE(page) << "the editor closes once the bill is saved";
            const QList<qint64> rids = storedRids();
            ASSERT_EQ(rids.size(), before.size() + 1) << toasts.messages.join(u'|').toStdString();
            // The highest rid is the newest row here, since the rows come sorted by rid.
            const std::optional<BillBean> saved = BillController::instance().billOf(rids.last());
            ASSERT_TRUE(saved);
            EXPECT_EQ(saved->amount, std::optional<double>(12.5));
            EXPECT_EQ(saved->cid, std::optional<qint64>(wallet));
        } else {
            // The question about a zero amount is a different view from the one asked on leaving,
            // so the wait is for this type.
            auto *question = settledDialog<AlertCheckView>();
            ASSERT_NE(question, nullptr) << "a zero amount asks before it is recorded";
            ASSERT_TRUE(tabTo(question->cancelButton()));
            press(Qt::Key_Space);
            QPointer<AlertCheckView> asked(question);
            ASSERT_TRUE(processEventsUntil([&] { return asked.isNull(); }));
            // Gives a wrongly continued save or close the chance to happen before the two checks
            // that neither did.
            drainEvents();
            EXPECT_TRUE(page) << "a declined save keeps the editor open";
            EXPECT_EQ(storedRids(), before);
        }
    }
}

// The contact and merchant rows of the strip, by keys alone: each opens its
// chooser, the keyboard walks to an entry and takes it, and the bill is
// saved with both.
TEST_F(BillEditFlow, TheContactAndMerchantPillsChooseByKeyAndTheBillSavesWithThem)
{
    // The profile is changed as a copy and set back before the editor opens, so the strip is built
    // with these three rows from the start.
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.bill_setting.editMenu = {BillEditMenu::cash, BillEditMenu::contact, BillEditMenu::merchant};
    DataCenter::instance().profile().set(profile);
    // Stores one entry of the given type, 2 for a contact and 4 for a merchant in this test, and
    // returns its id, or 0 when none was given.
    const auto group = [](qint64 type, const QString &name) {
        CommonGroupBean row;
        row.type = type;
        row.name = name;
        return CommonGroupManager::instance().updateGroup(row).cmgid.value_or(0);
    };
    const qint64 anna = group(2, QStringLiteral("Anna"));
    const qint64 bakery = group(4, QStringLiteral("Bakery"));
    // A second merchant, so that the search below has something to leave out.
    group(4, QStringLiteral("Cafe"));
    // The manager's list has to hold both merchants before the editor is opened; otherwise the
    // chooser could be built from an incomplete list.
    ASSERT_TRUE(processEventsUntil([] { return CommonGroupManager::instance().activeMerchants().size() == 2; }));

    QPointer<BillEditPage> page = openNewBill();
    ASSERT_NE(page, nullptr);
    setToastPresenter(&toasts);

    // The type and the account first, as every expense needs them.
    BillEditTypeWidget *grid = page->typeWidget(0);
    ASSERT_TRUE(tabTo(grid->canvas()));
    press(Qt::Key_Home);
    const BillTypeBean first = grid->fatherTypes().at(0);
    const bool hasSubs = !grid->sonTypes(first.tid.value_or(0)).isEmpty();
    press(Qt::Key_Return);
    if (hasSubs) {
        ASSERT_TRUE(processEventsUntil([&] { return !grid->bubbleTids().isEmpty(); }));
        // Home marks the first sub-type explicitly, whatever the bubble marks when it opens.
        press(Qt::Key_Home);
        press(Qt::Key_Return);
    }
    ASSERT_TRUE(processEventsUntil([&] { return page->ctl().bill().get().tid.value_or(0) > 0; }));
    chooseBankByTyping(*page);
    if (HasFatalFailure())
        return;

    // The contact: the grid offers "不指定" first; Right twice stands on
    // the contact and Enter takes it.
    BillParamsButton *contactPill = strip(*page)->button(BillEditMenu::contact);
    ASSERT_NE(contactPill, nullptr) << "the strip shows the contact row";
    ASSERT_TRUE(tabTo(contactPill));
    press(Qt::Key_Return);
    ContactChooseSheet *contacts = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        contacts = app->findChild<ContactChooseSheet *>();
        return contacts && contacts->isVisible() && contacts->grid()->isVisible();
    }));
    ASSERT_TRUE(tabTo(contacts->grid())) << "Tab reaches the grid";
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    const int cell = contacts->grid()->keyboardCell();
    // The range is checked first, because at() must not be called with a cell that is outside the
    // entries.
    ASSERT_TRUE(cell >= 0 && cell < contacts->entries().size());
    // Checked before Enter, so a wrong step of the arrows is told apart from a choice that does
    // not reach the bill.
    ASSERT_EQ(contacts->entries().at(cell).group().cmgid, std::optional<qint64>(anna));
    press(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return page->ctl().bill().get().contact == std::optional<qint64>(anna); }));

    // The merchant: typing narrows the list, Down leaves the field, Tab
    // reaches the list, Down stands on the match and Enter takes it.
    ASSERT_TRUE(processEventsUntil([&] { return focused() && page->isAncestorOf(focused()); }));
    BillParamsButton *merchantPill = strip(*page)->button(BillEditMenu::merchant);
    ASSERT_NE(merchantPill, nullptr) << "the strip shows the merchant row";
    ASSERT_TRUE(tabTo(merchantPill));
    press(Qt::Key_Return);
    MerchantChooseSheet *merchants = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        merchants = app->findChild<MerchantChooseSheet *>();
        return merchants && merchants->isVisible();
    }));
    ASSERT_TRUE(tabTo(merchants->searchField())) << "Tab reaches the search field";
    typeKeys(QStringLiteral("bak"));
    // "bak" fits Bakery and not Cafe, so of the two merchants one row is left and Down can only
    // stand on the right one.
    ASSERT_EQ(merchants->list()->rows().size(), 1);
    press(Qt::Key_Down);
    ASSERT_TRUE(tabTo(merchants->list())) << "Tab reaches the list";
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_TRUE(
        processEventsUntil([&] { return page->ctl().bill().get().merchantId == std::optional<qint64>(bakery); }));

    // The amount, and Enter saves.
    ASSERT_TRUE(processEventsUntil([&] { return focused() && page->isAncestorOf(focused()); }));
    ASSERT_TRUE(tabTo(page->keyboard()));
    typeKeys(QStringLiteral("8"));
    EXPECT_EQ(page->amountRow()->amountText(), QStringLiteral("8.00"));
    // The contact and the merchant were chosen in pop-ups of their own; this save shows that both
    // were kept in the bill through all the steps between.
    press(Qt::Key_Return);
    waitUntilEditorGone();
    const QList<qint64> rids = storedRids();
    ASSERT_EQ(rids.size(), 1) << toasts.messages.join(u'|').toStdString();
    const std::optional<BillBean> saved = BillController::instance().billOf(rids.first());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->contact, std::optional<qint64>(anna));
    EXPECT_EQ(saved->merchantId, std::optional<qint64>(bakery));
    EXPECT_EQ(saved->amount, std::optional<double>(8));
}
