/*
 * Carries out the actions of an account page: it opens the bill editor, corrects the balance,
 * switches the account's state, and edits or deletes the account. The coroutines work on the one
 * held account, and those that wait for a dialog or an editor check that the page still exists
 * before going on. A balance correction, a state change or an edit first renews the held account
 * and then reports through changed(), so the page's callback finds the new values. The bill editor
 * and the credit amount prompt can be replaced by installed functions, which must be set before
 * the action runs.
 */
#include "features/home/cash/cash_page_actions.h"

#include "app/data_center.h"
#include "common/confirm_dialog.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/cash_controller.h"
#include "core/controllers/cash_screens.h"
#include "core/db/app_database.h"
#include "core/db/beans/book_type_records.h"
#include "core/db/daos/cash_dao.h"
#include "core/db/db.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "features/home/cash/cash_edit_values.h"
#include "platform/key_value_store.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/record_presence_watch.h"
#include "widgets/sheet/credit_card_modify_amount_sheet.h"
#include "widgets/zy_pop_route.h"

#include <QTimer>

namespace {

constexpr qint64 kRepaymentTid = 498;

// The function-local static is built on first use, so an opener can be installed at any point of
// startup. It is returned by reference because the setter assigns through it; while it is empty it
// tests false and the built-in editor opens.
CashPageActions::BillEditorOpener &installedBillEditorOpener()
{
    static CashPageActions::BillEditorOpener opener;
    return opener;
}

CashPageActions::CreditAmountAsker &installedCreditAmountAsker()
{
    static CashPageActions::CreditAmountAsker asker;
    return asker;
}

// An installed opener replaces the editor page completely and is awaited in its place. pinCash is
// set only for the built-in page, since the opener's signature has no argument for it.
QCoro::Task<> openBillEditorFor(QWidget *context, BillBean bill, bool pinIncome)
{
    if (installedBillEditorOpener()) {
        co_await installedBillEditorOpener()(context, std::move(bill), pinIncome);
        co_return;
    }
    BillEditPageArgs args;
    args.bill = std::move(bill);
    args.pinCash = true;
    args.pinIncome = pinIncome;
    co_await BillEditPage::show(context, std::move(args));
}

} // namespace

CashPageActions::CashPageActions(QWidget *page, CashBean cash, std::function<void(bool reloadBills)> onChanged)
    : page_(page)
    , cash_(std::move(cash))
    , onChanged_(std::move(onChanged))
{
}

void CashPageActions::setBillEditorOpener(BillEditorOpener opener)
{
    installedBillEditorOpener() = std::move(opener);
}

void CashPageActions::setCreditAmountAsker(CreditAmountAsker asker)
{
    installedCreditAmountAsker() = std::move(asker);
}

// page_ is a QPointer and turns null when the widget is destroyed, so an action that finishes late
// does not call back into a dead page.
void CashPageActions::changed(bool reloadBills)
{
    if (page_ && onChanged_)
        onChanged_(reloadBills);
}

// The account is the receiving side of the transfer, hence toCid; cid is left unset here, unlike
// in newBill. An account with cid 7 and 120 due gives a transfer of 120 with toCid 7.
BillBean CashPageActions::repaymentBill(const CashBean &cash, double due)
{
    BillBean bill;
    bill.income = BillKind::transfer;
    bill.tid = kRepaymentTid;
    bill.toCid = cash.cid;
    bill.amount = due;
    bill.bid = cash.bid;
    bill.sBid = cash.sBid;
    return bill;
}

BillBean CashPageActions::newBill(const CashBean &cash, std::optional<qint64> bid)
{
    BillBean bill;
    bill.cid = cash.cid;
    bill.bid = bid;
    bill.sBid = cash.sBid;
    return bill;
}

// The account's own book wins. Without one, local multi-asset mode takes the first local book that
// has no owner accounts: if book 1 has owners and books 2 and 3 have none, the result is 2. In
// every other case the current local book is used.
std::optional<qint64> CashPageActions::newBillBook(const CashBean &cash)
{
    std::optional<qint64> book = cash.bid;
    if (CashManager::instance().isLocalMultiAssets() && !book) {
        for (const BillBookBean &candidate : BookManager::instance().localBooks()) {
            if (BookRecords::ownerCids(candidate).isEmpty()) {
                book = candidate.bid;
                break;
            }
        }
        if (!book)
            book = DataCenter::instance().currentLocalBook();
    }
    if (!book)
        book = DataCenter::instance().currentLocalBook();
    return book;
}

// Works on a copy, because setCash may replace the held account while the editor is open. With
// nothing due the toast only informs; the editor still opens with the computed amount.
QCoro::Task<> CashPageActions::goBill(bool repay)
{
    const CashBean cash = cash_;
    if (!repay) {
        co_await openBillEditorFor(page_, newBill(cash, newBillBook(cash)), false);
        co_return;
    }
    const CashManager &manager = CashManager::instance();
    const double total = manager.billAmount(cash.cid);
    const double current = cash.cid ? manager.getCurrentRepayAmount(*cash.cid) : 0.0;
    const CashEditValues::RepaymentDue due = CashEditValues::repaymentDue(cash, total, current);
    if (due.nothingDue)
        showToast(translate(QStringLiteral("当前无需还款")));
    co_await openBillEditorFor(page_, repaymentBill(cash, due.amount), true);
}

QCoro::Task<> CashPageActions::onCashModifyAmount()
{
    const CashBean cash = cash_;
    std::optional<double> value;
    if (cash.isCredit) {
        // A card without a stored limit is asked about with a limit of 0.
        const double limit = cash.creditLimit.value_or(0.0);
        if (installedCreditAmountAsker())
            value = co_await installedCreditAmountAsker()(limit, cash.lockLimit);
        else
            value = co_await CreditCardModifyAmountSheet::show(limit, cash.lockLimit);
    } else {
        NumberDialogRequest request;
        request.title = translate(QStringLiteral("余额校正"));
        request.placeholder = translate(QStringLiteral("请输入实际账户余额"));
        value = co_await showNumberDialog(request);
    }
    // Nothing is corrected for an account that went while the amount was asked.
    if (!value || !page_ || !ensureRecordPresent(page_))
        co_return;
    CashController controller(cash.bid);
    const bool done = co_await controller.updateAmount(cash, *value);
    if (!done || !page_)
        co_return;
    // updateAmount worked on a copy: what the page shows is read again, as
    // written, before the account manager has caught up with the table.
    if (cash.cid) {
        // Without a matching row the held account stays as it was.
        for (const CashBean &stored : dbInstance().dao<CashDao>().findAllCash()) {
            if (stored.cid == cash.cid)
                cash_ = stored;
        }
    }
    changed(true);
}

// A zero timer fires once control is back in the event loop. With page_ as its context, Qt drops
// the call if the page is destroyed first.
void CashPageActions::onChangeCashState(std::optional<qint64> state)
{
    QTimer::singleShot(0, page_, [this, state, guard = page_] {
        if (guard)
            changeCashState(state);
    });
}

QCoro::Task<> CashPageActions::changeCashState(std::optional<qint64> state)
{
    // CashPage owns this object, so after the dialog the coroutine tests this local pointer, which
    // lives in its own frame, before it touches a member again.
    const QPointer<QWidget> guard = page_;
    KeyValueStore &store = KeyValueStore::instance();
    // An unset state counts as 0 in the comparisons below, yet it is stored as unset, not as 0.
    const qint64 newState = state.value_or(0);
    if (newState == 1 || newState == 2) {
        const QString key = QString::fromLatin1(newState == 1 ? kArchiveTipKey : kHideTipKey);
        // The explanation appears until it is confirmed once, separately for archiving and hiding.
        // The key is written only after a yes, so cancelling changes nothing and the next attempt
        // asks again.
        if (!store.hasData(key)) {
            const QString title = translate(newState == 1 ? QStringLiteral("归档账户") : QStringLiteral("隐藏账户"));
            QString message = newState == 1
                ? translate(
                    QStringLiteral("归档后该账户不显示在资产管理页面，也不能在记账时选择。归档后的账户可在“资产管理"
                                   "页面底部”点击查看“已归档账户”"))
                : translate(QStringLiteral("隐藏后账户不会显示在资产管理页面，但可以在记账时选择。")) + u'\n'
                    + translate(QStringLiteral("长按 “净资产的👀” 进入隐藏账户"));
            const QString ok = translate(QStringLiteral("确定"));
            const QString cancel = translate(QStringLiteral("取消"));
            const std::optional<bool> answer = co_await showConfirmDialog(title, message, ok, cancel);
            if (answer != true || !guard)
                co_return;
            store.write(key, true);
        }
    }
    if (!guard || !ensureRecordPresent(guard))
        co_return;
    // Must be read before cash_.state is overwritten, as the toast depends on the transition.
    // Going from 0 to 1 reports archiving and from 1 to 0 reports its undoing, while 2 to 0 passes
    // without a toast.
    const qint64 before = cash_.state.value_or(0);
    if (before != 1 && before != 2) {
        if (newState == 1)
            showToast(translate(QStringLiteral("已归档账户")));
        else if (newState == 2)
            showToast(translate(QStringLiteral("已隐藏账户")));
    } else if (before == 1 && newState == 0) {
        showToast(translate(QStringLiteral("已取消归档")));
    }
    cash_.state = state;
    cash_ = CashManager::instance().updateCash(cash_);
    // The page archived or hid the account itself: it still shows it.
    if (RecordPresenceWatch *watch = RecordPresenceWatch::of(guard))
        watch->retake();
    changed(false);
}

// With no editor installed, or when it returns nothing, the account is taken from the manager
// again, so changes made meanwhile are picked up. The page is told in both cases.
QCoro::Task<> CashPageActions::onCashEdit()
{
    const CashBean cash = cash_;
    std::optional<CashBean> edited;
    if (cashScreens().editCash)
        edited = co_await cashScreens().editCash(page_, cash, true);
    if (!page_)
        co_return;
    if (edited) {
        cash_ = *edited;
        // Saved through this page's own editor.
        if (RecordPresenceWatch *watch = RecordPresenceWatch::of(page_))
            watch->retake();
    } else if (cash.cid) {
        cash_ = CashManager::instance().cashOf(*cash.cid, cash_);
    }
    changed(false);
}

QCoro::Task<bool> CashPageActions::onCashDelete()
{
    CashController controller(cash_.bid);
    const bool deleted = co_await controller.deleteCash(page_, cash_);
    // Closes the page only after a successful deletion and only if it still exists; the result
    // reports the deletion either way.
    if (deleted && page_)
        zyPopRoute(page_);
    co_return deleted;
}
