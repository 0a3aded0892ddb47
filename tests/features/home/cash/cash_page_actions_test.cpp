// The account page's actions on a seeded database: the explanations that
// come until confirmed once, the state toasts, the repayment due and the
// balance correction read back.
#include "features/home/cash/cash_page_actions.h"

#include "common/clock.h"
#include "common/confirm_dialog.h"
#include "core/db/app_database.h"
#include "core/db/daos/cash_dao.h"
#include "core/db/db.h"
#include "core/managers/cash_manager.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/cash_fixture.h"
#include "support/local_times.h"
#include "support/recording_toasts.h"
#include "widgets/dialogs/number_dialog.h"

#include <gtest/gtest.h>

namespace {

// Reads the row from the database and not from the manager, so the cases see what was really
// stored. An unknown cid fails the test and gives an empty bean.
CashBean storedCashRow(qint64 cid)
{
    for (const CashBean &cash : dbInstance().dao<CashDao>().findAllCash()) {
        if (cash.cid == cid)
            return cash;
    }
    ADD_FAILURE() << "no account " << cid;
    return {};
}

// Replaces the confirm dialog and the bill editor by recorders, so an action runs to its end
// without a window and the cases check what it asked, opened and stored.
class CashPageActionsTest : public CashPassTest
{
protected:
    void SetUp() override
    {
        CashPassTest::SetUp();
        setToastPresenter(&toasts);
        setConfirmDialogPresenter([this](const QString &title, const QString &, const QString &,
                                         const QString &) -> QCoro::Task<std::optional<bool>> {
            questions.append(title);
            // Answers are used up in order; a question without one counts as dismissed.
            std::optional<bool> answer = answers.isEmpty() ? std::nullopt : answers.takeFirst();
            co_return answer;
        });
        // Ends at once without saving, so the recorded bill is exactly what the editor would have
        // started with.
        CashPageActions::setBillEditorOpener([this](QWidget *, BillBean bill, bool pinIncome) -> QCoro::Task<> {
            editorBills.append(bill);
            editorPinsIncome.append(pinIncome);
            co_return;
        });
        // A confirmed explanation is remembered in the key-value store, which could outlast a
        // case; without this the first step might not be asked.
        for (const char *key : {CashPageActions::kArchiveTipKey, CashPageActions::kHideTipKey})
            KeyValueStore::instance().remove(QString::fromLatin1(key));
    }
    void TearDown() override
    {
        // The openers and presenters capture this fixture, so they are taken back while it still
        // exists.
        CashPageActions::setBillEditorOpener({});
        setNumberDialogPresenter({});
        setConfirmDialogPresenter({});
        setToastPresenter(nullptr);
        CashPassTest::TearDown();
    }

    RecordingToasts toasts;
    QStringList questions;
    QList<std::optional<bool>> answers;
    QList<BillBean> editorBills;
    QList<bool> editorPinsIncome;
    QWidget page;
    int changes = 0;
};

TEST_F(CashPageActionsTest, ExplanationsComeUntilConfirmedOnceAndTheToastsFollowTheOldState)
{
    addAccount(account(1, 100));
    startManager();
    // The callback runs after each stored change, which the count at the end relies on.
    CashPageActions actions(&page, manager().cashOf(1), [this](bool) { ++changes; });
    // The steps build on each other: each one starts from the state the one before has stored, so
    // their order matters. An unset state means back to normal and is stored as 0.
    const struct
    {
        const char *name;
        std::optional<qint64> state;
        std::optional<bool> answer;
        QStringList questions;
        QStringList toasts;
        qint64 stored;
    } steps[] = {
        {"archive, explanation refused", 1, false, {"归档账户"}, {}, 0},
        {"archive, explanation confirmed", 1, true, {"归档账户"}, {"已归档账户"}, 1},
        {"unarchive", std::nullopt, std::nullopt, {}, {"已取消归档"}, 0},
        {"archive again: no explanation", 1, std::nullopt, {}, {"已归档账户"}, 1},
        {"unarchive", std::nullopt, std::nullopt, {}, {"已取消归档"}, 0},
        {"hide has its own explanation", 2, true, {"隐藏账户"}, {"已隐藏账户"}, 2},
        {"unhide says nothing", std::nullopt, std::nullopt, {}, {}, 0},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        questions.clear();
        toasts.messages.clear();
        // Replaces leftovers too, so an answer that was not asked for cannot slip into the next
        // step.
        answers = {step.answer};
        awaitTask(actions.changeCashState(step.state));
        EXPECT_EQ(questions, step.questions);
        EXPECT_EQ(toasts.messages, step.toasts);
        // An absent state reads as 0, the same as a normal account.
        EXPECT_EQ(storedCashRow(1).state.value_or(0), step.stored);
    }
    EXPECT_TRUE(KeyValueStore::instance().readBool(QString::fromLatin1(CashPageActions::kArchiveTipKey)));
    // Seven steps less the refused one, which stores nothing and must not call back.
    EXPECT_EQ(changes, 6) << "every stored change rebuilds the page";
}

TEST_F(CashPageActionsTest, ARepaymentCarriesTheDebtOfIssuedStatementsOnly)
{
    // With today on the 20th and statement day 10, last month's bill is on an issued statement and
    // the one of the 15th is still in the running cycle. The clock is fixed because the split
    // depends on today.
    ScopedFixedClock clock(at(2026, 5, 20));
    // Amount and limit are both 1000, so the card starts without debt.
    CashBean card = account(1, 1000);
    card.isCredit = true;
    card.creditLimit = 1000;
    card.outDay = 10;
    addAccount(card);
    BillBean earlier = bill(1, 2, 1, 300);
    earlier.billTime = at(2026, 4, 25);
    saveBill(earlier);
    BillBean current = bill(1, 2, 1, 200);
    current.billTime = at(2026, 5, 15);
    saveBill(current);
    startManager();
    CashPageActions actions(&page, manager().cashOf(1), {});
    awaitTask(actions.goBill(true));
    ASSERT_EQ(editorBills.size(), 1);
    EXPECT_EQ(editorBills[0].income, BillKind::transfer);
    EXPECT_EQ(editorBills[0].tid, 498);
    EXPECT_EQ(editorBills[0].toCid, 1);
    // Left open, as the account that pays is for the user to choose.
    EXPECT_FALSE(editorBills[0].cid.has_value());
    // Only the 300 of the issued statement, not the 500 spent in all. An unset amount becomes -1
    // and fails.
    EXPECT_NEAR(editorBills[0].amount.value_or(-1), 300, 1e-9);
    EXPECT_TRUE(editorPinsIncome[0]);
    EXPECT_TRUE(toasts.messages.isEmpty());

    // With the old statement repaid, the current spending is not due yet.
    BillBean repaid = transfer(2, 1, 300);
    // The same tid that goBill(true) gives its own bill, so this one counts as a repayment.
    repaid.tid = 498;
    // Lies after the statement day, within the running cycle. The total is now -300 - 200 + 300 =
    // -200, which is just the current spending.
    repaid.billTime = at(2026, 5, 12);
    addAccount(account(2, 5000));
    saveBill(repaid);
    // Account and bill were added after the manager had started, so it has to run again before its
    // figures include them.
    ASSERT_TRUE(runPass());
    // The actions work on their own copy of the account, which would otherwise still show the old
    // debt.
    actions.setCash(manager().cashOf(1));
    awaitTask(actions.goBill(true));
    ASSERT_EQ(editorBills.size(), 2);
    // The editor opens even with nothing due; the amount is 0 and a toast says so.
    EXPECT_EQ(editorBills[1].amount, 0);
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("当前无需还款")});

    // A new bill is in the account, for the account's book.
    awaitTask(actions.goBill(false));
    ASSERT_EQ(editorBills.size(), 3);
    // The other way round from a repayment: the account is the source, there is no target and the
    // kind is not pinned.
    EXPECT_EQ(editorBills[2].cid, 1);
    EXPECT_FALSE(editorBills[2].toCid.has_value());
    EXPECT_FALSE(editorPinsIncome[2]);
}

TEST_F(CashPageActionsTest, TheCorrectionReadsTheAccountAgain)
{
    addAccount(account(1, 100));
    startManager();
    bool reloaded = false;
    // Stores the flag itself, so a callback that does not ask for the bills to be reloaded would
    // leave it false.
    CashPageActions actions(&page, manager().cashOf(1), [&reloaded](bool reloadBills) { reloaded = reloadBills; });
    // Answers the number dialog with the new balance of 150; the title check makes sure it is the
    // correction that asks.
    setNumberDialogPresenter([](NumberDialogRequest request) -> QCoro::Task<std::optional<double>> {
        EXPECT_EQ(request.title, QStringLiteral("余额校正"));
        co_return 150.0;
    });
    answers = {false}; // no difference bill: the opening value takes it
    awaitTask(actions.onCashModifyAmount());
    EXPECT_TRUE(reloaded);
    EXPECT_EQ(actions.cash().amount, 150) << "the page shows the stored account, not its old copy";
    // Without any bills the balance is the opening value, so the stored amount has to be 150
    // itself.
    EXPECT_EQ(storedCashRow(1).amount, 150);
}

} // namespace
