// The dialog that hands the bills of a deleted account over: the targets it
// offers, the typed-code confirmation without target, and the writes.
#include "widgets/dialogs/move_cash_bills_dialog.h"

#include "support/dialog_test_window.h"

#include "core/controllers/cash_screens.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "support/bill_fixture.h"
#include "support/cash_fixture.h"
#include "support/recording_toasts.h"
#include "widgets/count_down_button.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/pin_code_field.h"
#include "widgets/sheet/cash_choose_list.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_gesture_detector.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

// Shared scene: account 1 is the one being deleted, account 2 shares its currency and account 3
// holds dollars. Two bills touch account 1 from different sides, one through cid and one through
// toCid, so a test can tell whether both links are rewritten.
class MoveCashBillsDialogTest : public CashPassTest
{
protected:
    void SetUp() override
    {
        CashPassTest::SetUp();
        setToastPresenter(&toasts);
        setBaseCurrency(QStringLiteral("CNY"), true);
        addAccount(account(1, 100));
        addAccount(account(2, 0));
        CashBean dollars = account(3, 0);
        dollars.currency = QStringLiteral("USD");
        addAccount(dollars);
        // Paid from account 1, so its cid is 1 until the dialog hands it over.
        spent = saveBill(bill(1, 2, 1, 30));
        // A transfer of 10 from account 2 into account 1. Moving it to account 2 leaves both ends
        // on the same account.
        BillBean move = transfer(2, 1, 10);
        moved = saveBill(move);
        startManager();
    }
    void TearDown() override
    {
        // Closing routes may still use the code source and the presenter, so they have to be gone
        // before either is reset. The presenter points at a member of this fixture and must not
        // outlive it.
        window.waitUntilClear();
        PinCodeConfirmDialog::setCodeSource({});
        setToastPresenter(nullptr);
        CashPassTest::TearDown();
    }

    // Starts the dialog for account 1 and waits until it is on screen. The returned task yields
    // the answer and has to be kept until awaited; dialog stays null if no such view settled,
    // hence the assertion after each call.
    QCoro::Task<std::optional<bool>> open()
    {
        QCoro::Task<std::optional<bool>> shown = MoveCashBillsDialog::show(manager().cashOf(1));
        dialog = window.settledView<MoveCashBillsDialog>();
        return shown;
    }
    void clickMigrate() const { QTest::mouseClick(dialog->migrateButton(), Qt::LeftButton); }
    // Reads the bill back through the controller, so checks see what was written and not the copy
    // saved in SetUp. The id must exist, as the result is dereferenced unchecked.
    static BillBean stored(qint64 rid) { return *BillController::instance().billOf(rid); }

    RecordingToasts toasts;
    DialogTestWindow window;
    MoveCashBillsDialog *dialog = nullptr;
    qint64 spent = 0;
    qint64 moved = 0;
};

TEST_F(MoveCashBillsDialogTest, OnlyAccountsOfTheSameCurrencyAreOfferedAndSaidSo)
{
    QCoro::Task<std::optional<bool>> shown = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->hasOtherCurrencyAccounts());
    EXPECT_FALSE(dialog->currencyNote()->isHidden());
    EXPECT_TRUE(dialog->currencyNote()->text().contains(QStringLiteral("CNY")));
    EXPECT_EQ(dialog->targetName()->text(), QStringLiteral("迁入账户"));

    QTest::mouseClick(dialog->targetArea(), Qt::LeftButton);
    auto *chooser = window.settledView<CashChoosePanel>();
    ASSERT_NE(chooser, nullptr);
    // Neither the account itself nor the dollar account.
    EXPECT_EQ(idsOf(chooser->list()->pickable()), QList<qint64> {2});
    ASSERT_TRUE(chooser->list()->pickCurrent());
    // The pick reaches the dialog through the event loop, so the target is polled for and not read
    // at once.
    ASSERT_TRUE(processEventsUntil([this] { return dialog->target().get().has_value(); }));
    EXPECT_EQ(dialog->targetName()->text(), QStringLiteral("a2"));

    // Reopening and dismissing the chooser forgets the target.
    QTest::mouseClick(dialog->targetArea(), Qt::LeftButton);
    ASSERT_NE(window.settledView<CashChoosePanel>(), nullptr);
    window.pressEscape();
    ASSERT_TRUE(processEventsUntil([this] { return !dialog->target().get().has_value(); }));
    EXPECT_EQ(dialog->targetName()->text(), QStringLiteral("迁入账户"));
    // One route left means the chooser is gone; only then is the next Escape sure to reach the
    // dialog itself.
    ASSERT_TRUE(processEventsUntil([this] { return window.routes().size() == 1; }));
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
    EXPECT_TRUE(manager().cashOfOrNull(1).has_value());
}

TEST_F(MoveCashBillsDialogTest, MigratingMovesTheBillsAndDeletesTheAccount)
{
    QCoro::Task<std::optional<bool>> shown = open();
    ASSERT_NE(dialog, nullptr);
    // Sets the target directly, without the chooser, which has its own test above.
    dialog->target().set(manager().cashOf(2));
    clickMigrate();
    EXPECT_EQ(awaitTask(std::move(shown)), std::optional<bool>(true));
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("操作成功")});
    EXPECT_EQ(stored(spent).cid, 2);
    EXPECT_EQ(stored(moved).toCid, 2);
    drainEvents();
    // The bills are checked right after the answer, but the manager's accounts and balances only
    // after a pass has run.
    ASSERT_TRUE(runPass());
    EXPECT_FALSE(manager().cashOfOrNull(1).has_value());
    // Account 2 starts at 0 and takes over the spending of 30. The transfer now leaves and enters
    // the same account, 10 out and 10 in, so the result is 0 - 30 - 10 + 10 = -30.
    EXPECT_DOUBLE_EQ(manager().cashOf(2).balance(), -30);
}

TEST_F(MoveCashBillsDialogTest, WithoutATargetTheTypedCodeIsAskedFirst)
{
    // Fixes the code that is otherwise supplied elsewhere, so that the test knows what to type.
    PinCodeConfirmDialog::setCodeSource([] { return 1234; });
    QCoro::Task<std::optional<bool>> shown = open();
    ASSERT_NE(dialog, nullptr);
    clickMigrate();
    auto *confirm = window.settledView<PinCodeConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
    // The cancelled confirmation has to close and the dialog has to stop being busy before the
    // second click on migrate can count.
    ASSERT_TRUE(processEventsUntil([this] { return window.routes().size() == 1 && !dialog->isBusy(); }));
    // Declined: the dialog stays and nothing moved.
    EXPECT_EQ(stored(spent).cid, 1);

    clickMigrate();
    confirm = window.settledView<PinCodeConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    // Typing the last digit is enough to confirm; no button is pressed afterwards.
    QTest::keyClicks(confirm->field(), QStringLiteral("1234"));
    EXPECT_EQ(awaitTask(std::move(shown)), std::optional<bool>(true));
    // With no target the bills survive the account but lose their link to it, on the paying and on
    // the receiving side.
    EXPECT_FALSE(stored(spent).cid);
    EXPECT_FALSE(stored(moved).toCid);
}

TEST_F(MoveCashBillsDialogTest, AFailedWriteKeepsTheDialogAndEveryBill)
{
    // Makes SQLite abort the deletion of any account while bill updates still work. The bills
    // keeping account 1 therefore shows that the handover and the deletion succeed or fail
    // together.
    sql().execute(
        QStringLiteral("CREATE TRIGGER keep_cash BEFORE DELETE ON cash BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    QCoro::Task<std::optional<bool>> shown = open();
    ASSERT_NE(dialog, nullptr);
    dialog->target().set(manager().cashOf(2));
    clickMigrate();
    // Checked without spinning the event loop, so the failure has to be reported within the click
    // itself.
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("操作失败")});
    ASSERT_EQ(window.routes().size(), 1);
    EXPECT_EQ(stored(spent).cid, 1);
    EXPECT_EQ(stored(moved).toCid, 1);
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
}

TEST_F(MoveCashBillsDialogTest, TheAccountControllerOpensItForAnAccountWithBills)
{
    // Fills the moveCashBills hook in the global cash screens, which the test then calls in place
    // of the dialog's own show.
    installMoveCashBillsDialog();
    ASSERT_TRUE(cashScreens().moveCashBills);
    QCoro::Task<std::optional<bool>> shown = cashScreens().moveCashBills(manager().cashOf(1));
    ASSERT_NE(window.settledView<MoveCashBillsDialog>(), nullptr);
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
    // The hooks are global, so they are emptied again to keep them from leaking into later tests.
    setCashScreens({});
}

} // namespace
