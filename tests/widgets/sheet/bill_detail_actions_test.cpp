// The action bar of the bill detail sheet and the linked-bill sections under
// its main card: which entries a bill offers, how the bar places them, what
// each entry opens or writes, and the sections of linked bills.
#include "widgets/sheet/bill_detail_actions.h"

#include "common/clock.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/beans/bill_operations.h"
#include "core/db/beans/loan_bean.h"
#include "core/db/daos/loan_dao.h"
#include "core/db/db.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/kv_manager.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/cash_fixture.h"
#include "support/dialog_test_window.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/menu_item.h"
#include "widgets/my_list_tile.h"
#include "widgets/pull_down_menu.h"
#include "widgets/sheet/bill_detail_sections.h"
#include "widgets/sheet/bill_detail_sheet.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

using Action = BillDetailAction;

// Builds a bill in memory only, nothing is stored. Its id is 10 in every case, so a test that
// links another bill to it gives that one an id of its own, such as 11 or 20.
BillBean actionBill(int income, std::optional<qint64> tid)
{
    BillBean bill;
    bill.rid = 10;
    bill.income = income;
    bill.tid = tid;
    bill.amount = 100;
    return bill;
}

// Goes through titleOf for each entry, so a comparison covers the choice of entries, their order
// and their wording at once. The bill is needed because one entry can read differently from bill
// to bill.
QStringList titlesOf(const QList<Action> &actions, const BillBean &bill)
{
    QStringList titles;
    for (const Action action : actions)
        titles.append(BillDetailActions::titleOf(action, bill));
    return titles;
}

} // namespace

TEST(BillDetailActionsTest, EntriesFollowKindTypeBookInstallmentSplitAndCombinedPayment)
{
    struct Case
    {
        const char *name;
        // A factory, not a finished bill: the bean is built inside the loop, under the
        // SCOPED_TRACE that names the case.
        std::function<BillBean()> make;
        bool canConfirm = false;
        QStringList titles;
    };
    // Returns a closure that holds copies of the kind, the type and the change, because it runs
    // long after this call has returned.
    const auto with = [](int income, std::optional<qint64> tid, std::function<void(BillBean &)> change = {}) {
        return [=] {
            BillBean bill = actionBill(income, tid);
            // Cases without a change leave the function empty, and calling an empty std::function
            // throws.
            if (change)
                change(bill);
            return bill;
        };
    };
    // The lists are compared in order. A case with canConfirm set expects "确认支付" directly after
    // "编辑", and the rest of the list follows from the bill: the same expense with insId 3 loses
    // delete, copy, refund and installment but keeps split and relate.
    const QList<Case> cases {
        {"ordinary expense",
         with(BillKind::expense, 1),
         false,
         {"编辑", "删除", "复制", "退款", "分期", "拆分", "关联"}},
        {"pending pay-later expense",
         with(BillKind::expense, 1),
         true,
         {"编辑", "确认支付", "删除", "复制", "退款", "分期", "拆分", "关联"}},
        {"installment period bill",
         with(BillKind::expense, 1, [](BillBean &b) { b.insId = 3; }),
         true,
         {"编辑", "确认支付", "拆分", "关联"}},
        {"split installment period bill",
         with(BillKind::expense, 1,
              [](BillBean &b) {
                  b.insId = 3;
                  // Splitting does not remove the split entry, it renames it: "拆分" becomes "拆分详情"
                  // at the same place.
                  b.splitted = true;
              }),
         false,
         {"编辑", "拆分详情", "关联"}},
        {"installment repayment transfer",
         with(BillKind::transfer, 498, [](BillBean &b) { b.insId = 3; }),
         false,
         {"编辑", "删除"}},
        {"transfer", with(BillKind::transfer, 497), false, {"编辑", "删除", "复制", "拆分"}},
        {"combined transfer",
         with(BillKind::transfer, 497, [](BillBean &b) { b.combine = QStringLiteral("10,11"); }),
         false,
         {"编辑", "删除", "复制"}},
        {"shared-book expense",
         with(BillKind::expense, 1, [](BillBean &b) { b.sBid = QStringLiteral("s1"); }),
         true,
         {"编辑", "确认支付", "删除", "复制"}},
        {"fee bill", with(BillKind::expense, SystemTid::fee), false, {"编辑", "删除", "关联"}},
        {"refund bill", with(BillKind::income, SystemTid::refund), false, {"编辑", "删除", "关联"}},
        {"loan movement", with(BillKind::loan, SystemTid::borrowed), false, {"编辑", "删除"}},
        {"split parent",
         with(BillKind::expense, 1, [](BillBean &b) { b.splitted = true; }),
         false,
         {"编辑", "退款", "拆分详情", "关联"}},
        {"settlement", with(BillKind::auxiliary, SystemTid::bookSettlement), false, {"编辑", "删除"}},
        {"kind 5 installment bill of an ordinary type",
         with(BillKind::auxiliary, 1, [](BillBean &b) { b.insId = 4; }),
         false,
         {"编辑", "拆分"}},
        {"reimbursable expense with a reimbursement",
         with(BillKind::expense, 1,
              [](BillBean &b) {
                  b.canReimbursement = true;
                  // extend2 names the linked bill by id and refundBills carries the bill itself,
                  // so the child below takes id 20 to match. With canReimbursement set the entry
                  // then reads "再报销" where a plain expense has "退款".
                  b.extend2 = QStringLiteral("20");
                  BillBean child = actionBill(BillKind::income, SystemTid::reimbursement);
                  child.rid = 20;
                  b.refundBills = {child};
              }),
         false,
         {"编辑", "删除", "复制", "再报销", "分期", "拆分", "关联"}},
        {"related expense",
         with(BillKind::expense, 1, [](BillBean &b) { b.relationId = QStringLiteral("g1"); }),
         false,
         {"编辑", "删除", "复制", "退款", "分期", "拆分", "查看关联"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BillBean bill = c.make();
        // The last argument is the installment setting. It stays on for the whole table, so a
        // missing "分期" comes from the bill and not from the setting.
        EXPECT_EQ(titlesOf(BillDetailActions::actionsOf(bill, c.canConfirm, true), bill), c.titles);
    }

    // The installment entry follows its setting.
    const BillBean expense = actionBill(BillKind::expense, 1);
    EXPECT_FALSE(BillDetailActions::actionsOf(expense, false, false).contains(Action::installment));
}

// One bill is changed step by step through the four titles. canReimbursement picks between refund
// and reimbursement wording, and a filled extend2 adds the "再": 退款, 再退款, 再报销, 报销.
TEST(BillDetailActionsTest, RefundTitlesAndDeleteQuestions)
{
    BillBean bill = actionBill(BillKind::expense, 1);
    EXPECT_EQ(BillDetailActions::titleOf(Action::refund, bill), QStringLiteral("退款"));
    BillBean refund = actionBill(BillKind::income, SystemTid::refund);
    refund.rid = 11;
    bill.extend2 = QStringLiteral("11");
    bill.refundBills = {refund};
    EXPECT_EQ(BillDetailActions::titleOf(Action::refund, bill), QStringLiteral("再退款"));
    bill.canReimbursement = true;
    EXPECT_EQ(BillDetailActions::titleOf(Action::refund, bill), QStringLiteral("再报销"));
    // refundBills still holds bill 11 here, yet the title falls back to its first-time form. The
    // linked bills alone do not make it a repeat.
    bill.extend2.reset();
    EXPECT_EQ(BillDetailActions::titleOf(Action::refund, bill), QStringLiteral("报销"));

    const QList<std::pair<qint64, QString>> questions {
        {SystemTid::fee, QStringLiteral("确定要删除该手续费账单吗？")},
        {SystemTid::refund, QStringLiteral("确定要删除该退款记录吗？")},
        {SystemTid::reimbursement, QStringLiteral("确定要删除该报销记录吗？")},
        {1, QStringLiteral("确定要删除该账单吗？")},
    };
    // All four bills are expenses, even those with the refund and reimbursement types, so the
    // question has to follow the type id and not the kind.
    for (const auto &[tid, question] : questions)
        EXPECT_EQ(BillDetailActions::deleteQuestion(actionBill(BillKind::expense, tid)), question) << tid;
}

TEST(BillDetailActionsTest, BarKeepsWhatFitsAndPutsTheRestBehindMore)
{
    // kept counts entries shown directly and leaves out the "更多" button; hidden is the rest, so
    // kept + hidden = count. menuWidth is 0 when nothing is hidden.
    struct Case
    {
        double width;
        int count;
        int kept;
        int hidden;
        double itemWidth;
        bool centred;
        double menuWidth;
    };
    // In the first row 7 entries do not fit 300, so the width is shared by 3 entries and "更多": 300
    // / 4 = 75. The menu is three items wide plus gaps of 8: 3 * 75 + 5 * 8 = 265. With 700 for 3
    // entries an item stops at 100 and the row is centred, as 300 of 700 is used. With 250 the
    // three share everything, 83.3 each. In the 200 row three slots would get only 66.7 each.
    const QList<Case> cases {
        {300, 7, 3, 4, 75, false, 3 * 75 + 5 * 8},
        {700, 3, 3, 0, 100, true, 0},
        {250, 3, 3, 0, 250.0 / 3, false, 0},
        // One slot: everything behind "更多", which takes the whole width.
        {130, 3, 0, 3, 130, false, 3 * 130 + 4 * 8},
        // A narrow slot still gives the menu entries 70.
        {200, 5, 2, 3, 70, false, 3 * 70 + 4 * 8},
        {400, 1, 1, 0, 100, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 wide, %2 entries").arg(c.width).arg(c.count).toStdString());
        const BillDetailBarLayout layout = BillDetailBarLayout::of(c.width, c.count);
        EXPECT_EQ(layout.kept, c.kept);
        EXPECT_EQ(layout.hidden, c.hidden);
        // 250.0 / 3 has no exact binary value, so widths are compared with the small tolerance of
        // EXPECT_DOUBLE_EQ.
        EXPECT_DOUBLE_EQ(layout.itemWidth, c.itemWidth);
        EXPECT_EQ(layout.centred, c.centred);
        EXPECT_DOUBLE_EQ(layout.moreMenuWidth, c.menuWidth);
    }
}

TEST(BillDetailActionsTest, CopyIsANewUnpaidBillOfItsOwn)
{
    // Every field the copy must drop gets a value first; a field left empty here would pass even
    // if copyOf carried it over.
    BillBean paid = actionBill(BillKind::expense, 1);
    paid.sRid = QStringLiteral("srv");
    paid.extend1 = QStringLiteral("3");
    paid.extend2 = QStringLiteral("[4]");
    paid.extend3 = QStringLiteral("5");
    paid.rbid = 6;
    paid.refundAmount = 20;
    paid.photos = QStringLiteral("[\"https://example.org/a.png\"]");
    paid.creator = 7;
    paid.updator = 8;
    paid.createTime = QDateTime(QDate(2024, 1, 2), QTime(8, 0));
    paid.relationId = QStringLiteral("group");
    paid.remark = QStringLiteral("午饭");
    paid.tags = QStringLiteral("[1,2]");
    paid.cid = 9;
    // State 2 with an account and a paid time is the paid form. The copy must go back to state 1,
    // with account 9 moved from cid to bnplPreCid and the paid time gone.
    paid.payState = 2;
    paid.bnplPaidTime = QDateTime(QDate(2024, 1, 5), QTime(9, 0));
    paid.billTime = QDateTime(QDate(2024, 1, 3), QTime(12, 0));

    const BillBean copy = BillDetailActions::copyOf(paid, false);
    // The optional ids and strings are tested for presence, not for content: a copy that kept an
    // id of 0 or an empty text would fail as well.
    EXPECT_FALSE(copy.rid || copy.sRid || copy.extend1 || copy.extend2 || copy.extend3 || copy.rbid || copy.refundAmount
                 || copy.photos || copy.updator || copy.creator || copy.createTime || copy.relationId);
    EXPECT_EQ(copy.unsync, 1);
    EXPECT_EQ(copy.remark, paid.remark);
    EXPECT_EQ(copy.tags, paid.tags);
    EXPECT_EQ(copy.amount, paid.amount);
    EXPECT_EQ(copy.billTime, paid.billTime);
    // Paid from account 9: the copy waits to be paid from it.
    EXPECT_EQ(copy.payState, 1);
    EXPECT_FALSE(copy.cid);
    EXPECT_EQ(copy.bnplPreCid, 9);
    EXPECT_FALSE(copy.bnplPaidTime);

    // Read before the call, so the time in the copy can only be equal or later. Equal must pass,
    // since two readings of the clock may not differ.
    const QDateTime before = Clock::now();
    const BillBean now = BillDetailActions::copyOf(paid, true);
    EXPECT_GE(*now.billTime, before);
    // The counterpart without a payState: the account stays in cid and no state appears. The move
    // to bnplPreCid belongs to pay-later bills only.
    BillBean plain = actionBill(BillKind::expense, 1);
    plain.cid = 9;
    EXPECT_EQ(BillDetailActions::copyOf(plain, false).cid, 9);
    EXPECT_FALSE(BillDetailActions::copyOf(plain, false).payState);
}

// Runs real sheets on stored bills but swaps the services they open things with for recorders. A
// test calls a sheet method, then reads edits, opened, listFilters and closed to see what was
// asked for.
class BillDetailActionsSheetTest : public CashPassTest
{
protected:
    void SetUp() override
    {
        CashPassTest::SetUp();
        setToastPresenter(&toasts);
        setBaseCurrency(QStringLiteral("CNY"), true);
        addAccount(account(1, 500));
        addAccount(account(2, 800));
        startManager();
        // A copy of the whole service table, which has to be taken before the assignments below
        // overwrite the shared instance. TearDown puts it back.
        saved = BillDetailSheetServices::instance();
        BillDetailSheetServices &services = BillDetailSheetServices::instance();
        // Stands in for the editor: it notes the bill and the copy flag, then answers at once with
        // editOutcome. A test sets that field before the call to play a save or a delete.
        services.editBill = [this](QWidget *, BillBean bill, bool copy) -> QCoro::Task<BillDetailEditOutcome> {
            edits.append({bill, copy});
            co_return editOutcome;
        };
        services.splitSheet = [this](QWidget *, BillBean bill, std::optional<int>) -> QCoro::Task<> {
            opened.append(QStringLiteral("split %1").arg(bill.rid.value_or(0)));
            co_return;
        };
        services.relationSheet = [this](QWidget *, BillBean bill) -> QCoro::Task<> {
            opened.append(QStringLiteral("relations %1").arg(bill.rid.value_or(0)));
            co_return;
        };
        services.refundPage
            = [this](QWidget *, BillBean origin, std::optional<BillBean> refund, std::optional<int>) -> QCoro::Task<> {
            // Writes the origin's id and then the refund's, with 0 for the second when the page is
            // opened without a refund.
            opened.append(QStringLiteral("refund %1 %2").arg(origin.rid.value_or(0)).arg(refund ? *refund->rid : 0));
            co_return;
        };
        services.openBillList = [this](QWidget *, BillQueryFilter filter, bool showAll) {
            listFilters.append({filter, showAll});
        };
    }
    void TearDown() override
    {
        // The recorders capture this fixture, so they must be out of the shared instance before
        // the fixture is destroyed. The same goes for the toast presenter, which points to a
        // member.
        BillDetailSheetServices::instance() = saved;
        window.waitUntilClear();
        setToastPresenter(nullptr);
        CashPassTest::TearDown();
    }

    // Returns a shown sheet once its bill has loaded. The result of the wait is not checked, so a
    // bill that never arrives gives a sheet whose bill() is empty. The options are taken by value,
    // and adding the closer does not touch the caller's.
    std::unique_ptr<BillDetailSheet> open(qint64 rid, BillDetailSheet::Options options = {})
    {
        options.hostPopupCloser = [this] { ++closed; };
        // The sheet has both a Qt parent and a unique_ptr. That works because the pointer goes
        // first: a child that is deleted takes itself out of its parent, and the window does not
        // delete it again.
        auto sheet = std::make_unique<BillDetailSheet>(rid, options, window.get());
        sheet->resize(400, 700);
        // The qualified call picks QWidget's show, whatever BillDetailSheet declares under that
        // name.
        sheet->QWidget::show();
        processEventsUntil([&] { return sheet->bill().has_value(); });
        return sheet;
    }

    static QStringList barTitles(const BillDetailSheet &sheet)
    {
        QStringList titles;
        // A read-only sheet has no bar; it yields an empty list and not a null access.
        if (!sheet.actionBar())
            return titles;
        for (const BillDetailMenuEntry &entry : sheet.actionBar()->entries())
            titles.append(entry.title);
        return titles;
    }

    // A transfer of 50 from account 1 to 2 and its fee of 2, linked both ways.
    static std::pair<qint64, qint64> saveTransferWithFee()
    {
        // The transfer is saved first because the fee needs its id, and the fee's id is only known
        // after its own save. The second link therefore takes an update of the transfer.
        const qint64 transferRid = saveBill(transfer(1, 2, 50));
        BillBean fee = bill(1, BillKind::expense, SystemTid::fee, 2);
        fee.extend1 = QString::number(transferRid);
        const qint64 feeRid = saveBill(fee);
        // Starts from the stored bill, which carries its id and its other fields, so the write
        // below updates the transfer and only adds the link.
        BillBean withFee = *BillController::instance().billOf(transferRid);
        withFee.extend1 = QString::number(feeRid);
        BillController::instance().createOrUpdateBill(withFee);
        return {transferRid, feeRid};
    }

    // Answers the delete question of `task` and waits for it to end.
    void answerDelete(QCoro::Task<> task, bool agree)
    {
        bool ended = false;
        // The lambda captures nothing and gets the task and the flag as parameters. Parameters
        // live in the coroutine frame, while captures would be gone with the temporary lambda at
        // the first suspension.
        auto watch = [](QCoro::Task<> inner, bool &done) -> QCoro::Task<> {
            co_await std::move(inner);
            done = true;
        }(std::move(task), ended);
        ASSERT_TRUE(processEventsUntil(
            [&] { return window.top() && qobject_cast<AlertDialogView *>(window.top()->content()); }));
        auto *view = window.settledView<AlertDialogView>();
        ASSERT_TRUE(view);
        // Read before the click, as the dialog closes on it.
        question = view->findChild<QLabel *>(QStringLiteral("DialogMessage"))->text();
        // The cast gives both arms of the conditional a common type, since the two buttons need
        // not share one.
        clickCentre(agree ? static_cast<QWidget *>(view->okButton()) : view->cancelButton());
        awaitTask(std::move(watch));
        EXPECT_TRUE(ended);
    }

    RecordingToasts toasts;
    BillDetailSheetServices saved;
    DialogTestWindow window;
    // Each call to the editor: the bill it was given and whether it was opened as a copy.
    QList<std::pair<BillBean, bool>> edits;
    BillDetailEditOutcome editOutcome;
    QStringList opened;
    QList<std::pair<BillQueryFilter, bool>> listFilters;
    // Set by answerDelete. That helper has to return void for its ASSERT_TRUE lines, so the text
    // of the question comes back through this field.
    QString question;
    // How often a sheet asked its host to close it, counted over all sheets of the test.
    int closed = 0;
};

TEST_F(BillDetailActionsSheetTest, BarFollowsTheStoredBillAndHidesWhenReadOnly)
{
    const qint64 rid = saveBill(bill(1, BillKind::expense, 1, 100));
    auto sheet = open(rid);
    EXPECT_EQ(barTitles(*sheet), QStringList({"编辑", "删除", "复制", "退款", "分期", "拆分", "关联"}));
    // A refund recorded elsewhere turns "退款" into "再退款".
    BillBean refund = bill(1, BillKind::income, SystemTid::refund, 30);
    refund.extend1 = QString::number(rid);
    const qint64 refundRid = saveBill(refund);
    BillBean origin = *BillController::instance().billOf(rid);
    origin.extend2 = QString::number(refundRid);
    // The sheet stays open over this write, so the new title must come from the sheet following
    // the store and not from a fresh load.
    BillController::instance().createOrUpdateBill(origin);
    processEventsUntil([&] { return barTitles(*sheet).contains(QStringLiteral("再退款")); });
    EXPECT_TRUE(barTitles(*sheet).contains(QStringLiteral("再退款")));

    // Only a sheet opened after the write is checked for the setting.
    KVManager::instance().write(QStringLiteral("kv_quick_installment_entry"), false);
    auto without = open(rid);
    EXPECT_FALSE(barTitles(*without).contains(QStringLiteral("分期")));

    BillDetailSheet::Options readOnly;
    readOnly.operatorEnable = false;
    auto inert = open(rid, readOnly);
    EXPECT_FALSE(inert->actionBar());
    EXPECT_FALSE(inert->findChild<BillDetailActionBar *>());
    // The editing entries do nothing then; the relation sheet still opens.
    inert->runAction(BillDetailAction::edit);
    inert->runAction(BillDetailAction::relate);
    // The edit was requested before the relation sheet. Once the latter is recorded, an empty
    // edits list shows that the edit was dropped.
    processEventsUntil([&] { return !opened.isEmpty(); });
    EXPECT_TRUE(edits.isEmpty());
    EXPECT_EQ(opened, QStringList({QStringLiteral("relations %1").arg(rid)}));
}

// The links run through extend1: the fee names its transfer and the refund its origin. The expense
// itself has no extend2 here, so the refund's own link must be enough to find it. Where open is
// called inside awaitTask, the temporary sheet lives until the full expression ends, and so
// outlasts its task.
TEST_F(BillDetailActionsSheetTest, EditOpensTheOwnerOfTheBillAndClosesAfterADelete)
{
    const auto [transferRid, feeRid] = saveTransferWithFee();
    const qint64 expenseRid = saveBill(bill(1, BillKind::expense, 1, 80));
    BillBean refund = bill(1, BillKind::income, SystemTid::refund, 30);
    refund.extend1 = QString::number(expenseRid);
    const qint64 refundRid = saveBill(refund);

    // A fee bill is edited with the transfer that carries it.
    awaitTask(open(feeRid)->onEditBtn());
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits.first().first.rid, transferRid);
    EXPECT_FALSE(edits.first().second);
    // A refund opens the refund page of its origin on itself.
    awaitTask(open(refundRid)->onEditBtn());
    EXPECT_EQ(opened, QStringList({QStringLiteral("refund %1 %2").arg(expenseRid).arg(refundRid)}));

    // An ordinary bill opens the editor; deleted there, the sheet leaves.
    auto sheet = open(expenseRid);
    awaitTask(sheet->onEditBtn());
    EXPECT_EQ(closed, 0);
    // The first edit came back with a default outcome and left the sheet open; only this flag
    // differs in the second.
    editOutcome.deleted = true;
    awaitTask(sheet->onEditBtn());
    EXPECT_EQ(closed, 1);
    // One edit for the transfer behind the fee and two for the expense. The refund went to its own
    // page and adds none.
    EXPECT_EQ(edits.size(), 3);
}

TEST_F(BillDetailActionsSheetTest, CopyOpensTheEditorOnACopyAndClosesOnceSaved)
{
    BillBean expense = bill(1, BillKind::expense, 1, 80);
    expense.remark = QStringLiteral("咖啡");
    const qint64 rid = saveBill(expense);
    auto sheet = open(rid);
    awaitTask(sheet->onCopyBtn(false));
    ASSERT_EQ(edits.size(), 1);
    EXPECT_TRUE(edits.first().second);
    EXPECT_FALSE(edits.first().first.rid);
    EXPECT_EQ(edits.first().first.remark, QStringLiteral("咖啡"));
    // Copied without holding, the bill keeps the time of the stored original.
    EXPECT_EQ(edits.first().first.billTime, BillController::instance().billOf(rid)->billTime);
    EXPECT_EQ(closed, 0);
    // The first round ended with nothing saved and the sheet stayed. With a saved bill in the
    // outcome the next one must close it.
    editOutcome.saved = expense;
    // Held, the copy is for now.
    const QDateTime before = Clock::now();
    awaitTask(sheet->onCopyBtn(true));
    EXPECT_GE(*edits.last().first.billTime, before);
    EXPECT_EQ(closed, 1);
}

TEST_F(BillDetailActionsSheetTest, DeleteAsksByTypeAndDeletesOnlyWhenConfirmed)
{
    const qint64 rid = saveBill(bill(1, BillKind::expense, 1, 80));
    auto sheet = open(rid);
    // Declined first and confirmed next on the same sheet, so a refusal must leave both the bill
    // and the sheet usable.
    answerDelete(sheet->onDelBtn(), false);
    EXPECT_EQ(question, translate(QStringLiteral("确定要删除该账单吗？")));
    EXPECT_TRUE(BillController::instance().billOf(rid));
    EXPECT_EQ(closed, 0);
    answerDelete(sheet->onDelBtn(), true);
    EXPECT_FALSE(BillController::instance().billOf(rid));
    EXPECT_EQ(closed, 1);
}

TEST_F(BillDetailActionsSheetTest, TypeIconOpensTheTypesBillsOfTheBook)
{
    const qint64 rid = saveBill(bill(1, BillKind::expense, 1, 80));
    auto sheet = open(rid);
    auto *icon = sheet->findChild<QWidget *>(QStringLiteral("BillDetailTypeIcon"));
    ASSERT_TRUE(icon);
    clickCentre(icon);
    ASSERT_EQ(listFilters.size(), 1);
    EXPECT_EQ(listFilters.first().first.tids, QList<qint64>({1}));
    EXPECT_EQ(listFilters.first().first.bids, QList<qint64>({1}));
    EXPECT_TRUE(listFilters.first().first.includeSubType);
    // Neither end of the range is set: the list is not limited to the time of the bill.
    EXPECT_FALSE(listFilters.first().first.range.start || listFilters.first().first.range.end);
    EXPECT_FALSE(listFilters.first().second);
    // By keyboard too.
    icon->setFocus();
    QTest::keyClick(icon, Qt::Key_Return);
    EXPECT_EQ(listFilters.size(), 2);
}

TEST_F(BillDetailActionsSheetTest, MoreMenuOpensTheHiddenEntriesAndRunsThemAfterClosing)
{
    const qint64 rid = saveBill(bill(1, BillKind::expense, 1, 80));
    auto sheet = open(rid);
    // At 300 this is the first row of the layout table: seven entries, three kept and four behind
    // "更多".
    sheet->resize(300, 700);
    BillDetailActionBar *bar = sheet->actionBar();
    ASSERT_TRUE(bar);
    processEventsUntil([&] { return bar->width() <= 300; });
    // The wait only ensures 300 or less, and the sheet may leave its bar less room. Setting the
    // width directly makes the expected split exact.
    bar->resize(300, bar->height());
    EXPECT_EQ(bar->barLayout().kept, 3);
    EXPECT_EQ(bar->barLayout().hidden, 4);
    // Three kept entries and the "更多" button, which comes last.
    ASSERT_EQ(bar->shownButtons().size(), 4);
    EXPECT_EQ(bar->shownButtons().last(), bar->moreButton());
    bar->openMoreMenu();
    ASSERT_TRUE(processEventsUntil([&] { return bar->moreMenu() != nullptr; }));
    QList<MenuItem *> hidden = bar->moreMenu()->findChildren<MenuItem *>();
    QStringList titles;
    for (MenuItem *item : hidden)
        titles.append(item->title());
    // The menu takes over the tail of the bar in the same order: "编辑", "删除" and "复制" stay outside,
    // the last four move in.
    EXPECT_EQ(titles,
              QStringList({translate(QStringLiteral("退款")), translate(QStringLiteral("分期")),
                           translate(QStringLiteral("拆分")), translate(QStringLiteral("关联"))}));
    clickCentre(hidden.last());
    processEventsUntil([&] { return !opened.isEmpty(); });
    EXPECT_EQ(opened, QStringList({QStringLiteral("relations %1").arg(rid)}));
    // Both a menu that is already gone and one still on its way out count as closed.
    EXPECT_TRUE(processEventsUntil([&] { return !bar->moreMenu() || bar->moreMenu()->isClosing(); }));
}

TEST_F(BillDetailActionsSheetTest, SectionsShowFeesRefundsInTheBillCurrencyAndRelations)
{
    seedRates(QStringLiteral("CNY"), {{QStringLiteral("USD"), 0.5}});
    const auto [transferRid, feeRid] = saveTransferWithFee();

    const qint64 expenseRid = saveBill(bill(1, BillKind::expense, 1, 100));
    BillBean cny = bill(1, BillKind::income, SystemTid::refund, 30);
    cny.extend1 = QString::number(expenseRid);
    const qint64 cnyRid = saveBill(cny);
    // 5 dollars are 10 yuan at 0.5 dollars a yuan.
    BillBean usd = bill(1, BillKind::income, SystemTid::refund, 10);
    usd.currencyCode = QStringLiteral("USD");
    usd.currencyAmount = 5;
    usd.extend1 = QString::number(expenseRid);
    const qint64 usdRid = saveBill(usd);
    BillBean origin = *BillController::instance().billOf(expenseRid);
    // Several refunds are linked as ids joined by a comma.
    origin.extend2 = QStringLiteral("%1,%2").arg(cnyRid).arg(usdRid);
    BillController::instance().createOrUpdateBill(origin);
    // These two bills are tied only by the same relationId; neither names the other's id.
    BillBean grouped = bill(1, BillKind::expense, 1, 100);
    grouped.relationId = QStringLiteral("g1");
    const qint64 groupedRid = saveBill(grouped);
    BillBean related = bill(1, BillKind::income, 2, 40);
    related.relationId = QStringLiteral("g1");
    saveBill(related);

    {
        auto sheet = open(transferRid);
        auto *feeRow = sheet->findChild<MyListTile *>(QStringLiteral("BillDetailFeeSectionTile"));
        ASSERT_TRUE(feeRow);
        EXPECT_TRUE(feeRow->options().onTap);
        BillDetailSheet::Options readOnly;
        readOnly.operatorEnable = false;
        auto inert = open(transferRid, readOnly);
        // The fee row is still shown when read-only, but without a tap handler.
        EXPECT_FALSE(inert->findChild<MyListTile *>(QStringLiteral("BillDetailFeeSectionTile"))->options().onTap);
    }
    {
        auto sheet = open(feeRid);
        EXPECT_TRUE(sheet->findChild<QWidget *>(QStringLiteral("BillDetailTransferSection")));
    }
    {
        auto sheet = open(expenseRid);
        auto *summary = sheet->findChild<QLabel *>(QStringLiteral("BillDetailRefundSummary"));
        ASSERT_TRUE(summary);
        // 30 yuan and 10 yuan make 40.00. Adding the 5 of the dollar refund as it stands would
        // give 35.00.
        EXPECT_TRUE(summary->text().endsWith(QStringLiteral("40.00"))) << summary->text().toStdString();
        EXPECT_EQ(sheet->findChildren<QWidget *>(QStringLiteral("BillDetailRefundLine")).size(), 2);
        EXPECT_FALSE(sheet->findChild<QLabel *>(QStringLiteral("BillDetailRelationCount")));
    }
    {
        auto sheet = open(groupedRid);
        auto *count = sheet->findChild<QLabel *>(QStringLiteral("BillDetailRelationCount"));
        ASSERT_TRUE(count);
        // The count includes the opened bill itself: the expense of 100 and the income of 40.
        EXPECT_EQ(count->text(), QStringLiteral("共2条"));
        // 100 out, 40 in: the group is 60 out.
        auto *total = sheet->findChild<QLabel *>(QStringLiteral("BillDetailRelationTotal"));
        EXPECT_TRUE(total->text().startsWith(QLatin1Char('-')));
        EXPECT_TRUE(total->text().endsWith(QStringLiteral("60.00"))) << total->text().toStdString();
    }
    {
        auto sheet = open(cnyRid);
        EXPECT_TRUE(sheet->findChild<QWidget *>(QStringLiteral("BillDetailOriginSection")));
        // Seen from the refund, the link shows the origin, not a list of refunds.
        EXPECT_FALSE(sheet->findChild<QWidget *>(QStringLiteral("BillDetailRefundSection")));
    }
}

TEST_F(BillDetailActionsSheetTest, LoanSectionNamesTheCounterpartyAndOpensTheLoanAlsoReadOnly)
{
    awaitTask(CommonGroupManager::instance().init());
    CommonGroupBean contact;
    contact.name = QStringLiteral("老王");
    contact.type = 2;
    // The returned bean replaces the local one because it carries the cmgid that is dereferenced
    // below.
    contact = CommonGroupManager::instance().updateGroup(contact);
    ASSERT_TRUE(processEventsUntil([&] { return CommonGroupManager::instance().groupOf(contact.cmgid).has_value(); }));
    LoanBean loan;
    // The loan's name holds the contact's id as text. The section has to look the contact up to
    // show "老王".
    loan.name = QString::number(*contact.cmgid);
    loan.loanType = 2;
    loan.amount = 300;
    const qint64 lid = DB::instance().database().dao<LoanDao>().insertFn(loan);
    const qint64 rid = saveBill(loanBill(lid, SystemTid::borrowed, 300));
    QList<qint64> loans;
    // The list is captured by reference and declared before the sheet, so it outlives the sheet
    // that calls this.
    BillDetailSheetServices::instance().loanDetailPage
        = [&loans](QWidget *, qint64 opened, std::optional<int>) { loans.append(opened); };
    BillDetailSheet::Options readOnly;
    readOnly.operatorEnable = false;
    auto sheet = open(rid, readOnly);
    // open only waits for the bill, so the loan section gets a wait of its own.
    ASSERT_TRUE(
        processEventsUntil([&] { return sheet->findChild<QWidget *>(QStringLiteral("BillDetailLoanSection")); }));
    auto *line = sheet->findChild<MyListTile *>(QStringLiteral("BillDetailLoanLineTile"));
    ASSERT_TRUE(line);
    auto *title = qobject_cast<QLabel *>(line->options().titleWidget);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), translateArgs(QStringLiteral("出借人：%s"), {QStringLiteral("老王")}));
    // Called directly on a read-only sheet: unlike the fee row, the loan line keeps its handler
    // there.
    line->options().onTap();
    EXPECT_EQ(loans, QList<qint64>({lid}));
}
