// The bill detail sheet's actions: taps on its rows (book, accounts, payer,
// merchant, contact, plan) and the buttons of its action bar.
#include "widgets/sheet/bill_detail_sheet.h"

#include "widgets/bill_photo_preview.h"
#include "widgets/sheet/bill_detail_actions.h"
#include "widgets/sheet/bill_relation_sheet.h"
#include "widgets/sheet/bill_split_edit_dialog.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/core_settings.h"
#include "core/db/beans/cash_dates.h"
#include "core/db/beans/installment_calculator.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_attribute_writes.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_image_mixin.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/share_book_manager.h"
#include "platform/key_value_store.h"
#include "widgets/book_cover.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/my_list_tile.h"
#include "widgets/sheet/bnpl_confirm_paid_dialog.h"

#include <cmath>

namespace {

// The choices after a plan was made from the bill: delete it, or keep it at 0.
QVariantList installmentQuestionItems()
{
    // Value 0 marks deletion and value 1 marks keeping the bill; onInstallmentBtn compares the
    // answer with 0, so these numbers and that test must change together.
    QVariantMap remove;
    remove.insert(QStringLiteral("title"), translate(QStringLiteral("删除")));
    remove.insert(QStringLiteral("value"), 0);
    remove.insert(QStringLiteral("color"), QColor::fromRgba(0xFFF44336));
    QVariantMap keep;
    keep.insert(QStringLiteral("title"), translate(QStringLiteral("保留(金额设为 0)")));
    keep.insert(QStringLiteral("value"), 1);
    return {remove, keep};
}

} // namespace

// Logs the error in full and then shows a toast. An AppException carries a message meant for the
// user, which is translated and shown; other exceptions get the general "保存失败", so their technical
// text stays in the log. It is static and touches no member, so a coroutine can call it without
// relying on the sheet.
void BillDetailSheet::reportFailure(const std::exception &error)
{
    logError(QStringLiteral("bill detail edit failed"), error);
    const auto *app = dynamic_cast<const AppException *>(&error);
    showToast(app ? translate(app->message()) : translate(QStringLiteral("保存失败")));
}

// Moves the bill to another book. A shared bill is turned away with a toast before the chooser
// opens. The new book's name is not put on screen here: the sheet follows the stored bill, so the
// write itself brings the change to the row.
QCoro::Task<> BillDetailSheet::onBookTap()
{
    if (!bill_ || !options_.operatorEnable)
        co_return;
    if (bill_->isShare()) {
        showToast(translate(QStringLiteral("共享账本的账单不支持切换账本")));
        co_return;
    }
    // The sheet can be destroyed while the chooser is open, and the coroutine would then resume
    // with a dangling `this`. The QPointer becomes null in that case, so it has to be tested
    // before bill_ or another member is read. The other edits here use the same pattern.
    const QPointer<BillDetailSheet> guard(this);
    const std::optional<BillBookBean> book = co_await BillDetailSheetServices::instance().chooseBook(
        this, BookManager::instance().bookOf(bill_->bid.value_or(0)));
    // bill_ is tested again because a new emission may have emptied it during the wait, for
    // example when the bill was deleted elsewhere. Choosing the book the bill is already in ends
    // here without a write or a toast: with bid 3, picking book 3 changes nothing.
    if (!guard || !bill_ || !book || !book->bid || book->bid == bill_->bid)
        co_return;
    try {
        BillAttributeWrites::moveToBook(*bill_, *book->bid);
        showToast(translateArgs(QStringLiteral("账单已转移至%s"), {book->name}));
    } catch (const std::exception &error) {
        reportFailure(error);
    }
}

// Changes the account the money comes from. The checks before the chooser decide whether it may
// open; the ones after it run on the bill of the latest emission, which can differ from the one
// that was tapped.
QCoro::Task<> BillDetailSheet::onFromCashTap()
{
    if (!bill_ || !options_.operatorEnable)
        co_return;
    // An installment bill's account is changed in its plan, so the tap ends with a hint to go
    // there. Transfers are exempt from this rule.
    if (bill_->insId && bill_->income != BillKind::transfer) {
        showToast(translate(QStringLiteral("分期账单不能修改账户，请在分期中修改")));
        co_return;
    }
    CashChooseSheet::Inputs inputs;
    inputs.localOnly = !bill_->isShare();
    inputs.mustChoose = bill_->income == BillKind::loan;
    inputs.bid = bill_->bid.value_or(0);
    // The title is taken before the wait, so the closing toast names the row the user tapped even
    // if the bill has changed since.
    const QString title = translate(cashTitle(*bill_));
    const QPointer<BillDetailSheet> guard(this);
    const std::optional<CashBean> cash = co_await BillDetailSheetServices::instance().chooseCash(this, inputs);
    if (!guard || !bill_ || !cash || !cash->cid)
        co_return;
    // The edit goes into a copy. If the write throws, bill_ still equals the stored row and the
    // sheet keeps showing the truth.
    BillBean bill = *bill_;
    // For a transfer from account 5 to account 8, picking 8 as the source is refused, since both
    // ends would be the same account. onToCashTap has the mirrored test.
    if (bill.income == BillKind::transfer && cash->cid == bill.toCid) {
        showToast(translate(QStringLiteral("转入转出不能为同一个账户")));
        co_return;
    }
    // The amounts were paid in the payment currency; another account's
    // currency would leave them in the wrong one.
    if (bill.cid && BillAttributeWrites::cashCurrencyCode(*cash) != bill.payCodeOrBaseCode()) {
        showToast(translate(QStringLiteral("币种不同，请通过编辑修改账户")));
        co_return;
    }
    bill.cid = cash->cid;
    try {
        BillController::instance().createOrUpdateBill(bill);
        showToast(translateArgs(QStringLiteral("%s已更改"), {title}));
    } catch (const std::exception &error) {
        reportFailure(error);
    }
}

// The counterpart of onFromCashTap for the receiving account, toCid. It differs in two ways:
// picking the current account ends silently, and the currency is compared with the bill's own code
// and not with the payment code.
QCoro::Task<> BillDetailSheet::onToCashTap()
{
    if (!bill_ || !options_.operatorEnable)
        co_return;
    CashChooseSheet::Inputs inputs;
    inputs.localOnly = !bill_->isShare();
    inputs.mustChoose = bill_->income == BillKind::loan;
    // A shared bill names its book to the chooser; for a private bill the chooser gets 0.
    inputs.bid = bill_->isShare() ? bill_->bid.value_or(0) : 0;
    const QString title
        = translate(bill_->income == BillKind::transfer ? QStringLiteral("转入账户") : QStringLiteral("账户"));
    const QPointer<BillDetailSheet> guard(this);
    const std::optional<CashBean> cash = co_await BillDetailSheetServices::instance().chooseCash(this, inputs);
    if (!guard || !bill_ || !cash || !cash->cid || cash->cid == bill_->toCid)
        co_return;
    BillBean bill = *bill_;
    if (bill.income == BillKind::transfer && cash->cid == bill.cid) {
        showToast(translate(QStringLiteral("转入转出不能为同一个账户")));
        co_return;
    }
    // The received side is kept in the bill's currency.
    if (bill.toCid && BillAttributeWrites::cashCurrencyCode(*cash) != bill.currencyCodeOrBaseCode()) {
        showToast(translate(QStringLiteral("币种不同，请通过编辑修改账户")));
        co_return;
    }
    bill.toCid = cash->cid;
    try {
        BillController::instance().createOrUpdateBill(bill);
        showToast(translateArgs(QStringLiteral("%s已更改"), {title}));
    } catch (const std::exception &error) {
        reportFailure(error);
    }
}

// Called by the member tile that buildToMember creates, after the user changed the members in
// place. There is no wait in between, so no guard is needed. An empty optional is stored as given.
void BillDetailSheet::onMembersChanged(std::optional<BillMembers> members)
{
    if (!bill_ || !options_.operatorEnable)
        return;
    BillBean bill = *bill_;
    bill.members = std::move(members);
    try {
        BillAttributeWrites::saveMembers(bill);
        showToast(translateArgs(QStringLiteral("%s已更改"), {translate(QStringLiteral("成员"))}));
    } catch (const std::exception &error) {
        reportFailure(error);
    }
}

// Changes who paid or received the money. The title follows the bill's kind with the same rule as
// buildPayer, so the chooser, the toast and the row use one name.
QCoro::Task<> BillDetailSheet::onPayerTap()
{
    if (!bill_ || !options_.operatorEnable)
        co_return;
    const QString title
        = translate(bill_->income == BillKind::expense ? QStringLiteral("付款人") : QStringLiteral("收款人"));
    const bool mustChoose = bill_->book().bookType == 1;
    const QPointer<BillDetailSheet> guard(this);
    const std::optional<MemberBean> member = co_await BillDetailSheetServices::instance().chooseMember(
        this, bill_->sBid, bill_->payerMid(), title, mustChoose);
    // A chosen member without a mid counts as 0, the value payerMid() has when there is no payer.
    // With payer 7, such a choice is a real change and saves 0; with payer 0 it equals the current
    // state and ends here.
    if (!guard || !bill_ || !member || member->mid.value_or(0) == bill_->payerMid())
        co_return;
    try {
        BillAttributeWrites::savePayer(*bill_, member->mid.value_or(0));
        // The sync is requested after savePayer returns, so a write that throws never asks for
        // one.
        if (bill_->isShare())
            ShareBookManager::instance().throttleSyncBill();
        showToast(translateArgs(QStringLiteral("%s已更改"), {title}));
    } catch (const std::exception &error) {
        reportFailure(error);
    }
}

// Changes or clears the merchant. Two empty-looking results must be kept apart: no bean at all
// means the chooser was dismissed and nothing happens, while a bean without a usable id means "no
// merchant" and clears the field.
QCoro::Task<> BillDetailSheet::onMerchantTap()
{
    if (!bill_ || !options_.operatorEnable)
        co_return;
    const QPointer<BillDetailSheet> guard(this);
    const std::optional<CommonGroupBean> merchant
        = co_await BillDetailSheetServices::instance().chooseMerchant(this, bill_->merchantId);
    if (!guard || !bill_ || !merchant)
        co_return;
    // Turns ids below 1 and a missing id into an empty optional: 12 stays 12, 0 becomes none. The
    // comparison that follows then treats "none chosen" and "none stored" as equal and skips the
    // write.
    const std::optional<qint64> chosen
        = merchant->cmgid.value_or(0) < 1 ? std::nullopt : std::optional<qint64>(merchant->cmgid);
    if (chosen == bill_->merchantId)
        co_return;
    BillBean bill = *bill_;
    bill.merchantId = chosen;
    try {
        BillController::instance().createOrUpdateBill(bill);
        showToast(translateArgs(QStringLiteral("%s已更改"), {translate(QStringLiteral("商家"))}));
    } catch (const std::exception &error) {
        reportFailure(error);
    }
}

// Works like onMerchantTap on the contact field: dismissal changes nothing, and a chosen bean with
// a missing id or one below 1 clears the contact. Once it is cleared, buildContact returns no row.
QCoro::Task<> BillDetailSheet::onContactTap()
{
    if (!bill_ || !options_.operatorEnable)
        co_return;
    const QPointer<BillDetailSheet> guard(this);
    const std::optional<CommonGroupBean> contact
        = co_await BillDetailSheetServices::instance().chooseContact(this, bill_->contact);
    if (!guard || !bill_ || !contact)
        co_return;
    const std::optional<qint64> chosen
        = contact->cmgid.value_or(0) < 1 ? std::nullopt : std::optional<qint64>(contact->cmgid);
    if (chosen == bill_->contact)
        co_return;
    BillBean bill = *bill_;
    bill.contact = chosen;
    try {
        BillController::instance().createOrUpdateBill(bill);
        showToast(translateArgs(QStringLiteral("%s已更改"), {translate(QStringLiteral("联系人"))}));
    } catch (const std::exception &error) {
        reportFailure(error);
    }
}

// Opens a page and changes nothing, so operatorEnable is not asked: the name also works on a
// read-only sheet.
void BillDetailSheet::onContactNameTap()
{
    if (bill_ && bill_->contact)
        BillDetailSheetServices::instance().contactPage(this, *bill_->contact);
}

void BillDetailSheet::onInstallmentTap()
{
    if (bill_ && bill_->insId)
        BillDetailSheetServices::instance().installmentDetailPage(this, *bill_->insId);
}

// Confirms the pending pay-later payment in up to two questions, first the account and then the
// time, and writes once both are known. Leaving either question unanswered ends the method with
// nothing written.
QCoro::Task<> BillDetailSheet::onConfirmBnplPaid()
{
    if (!bill_ || !canShowConfirmBnplPaid(*bill_))
        co_return;
    const QPointer<BillDetailSheet> guard(this);
    std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(bill_->bnplPreCid);
    // The account remembered in bnplPreCid is used without asking. The chooser opens if that id is
    // missing or no longer leads to an account, and then an account must be picked because there
    // is no other source for it.
    if (!cash) {
        CashChooseSheet::Inputs inputs;
        inputs.localOnly = !bill_->isShare();
        inputs.mustChoose = true;
        inputs.bid = bill_->bid.value_or(0);
        cash = co_await BillDetailSheetServices::instance().chooseCash(this, inputs);
        // This check cannot wait until after the time dialog: opening that dialog already reads
        // bill_ and passes `this`.
        if (!guard || !bill_)
            co_return;
    }
    if (!cash || !cash->cid)
        co_return;
    // The dialog starts from the payment time already on the bill, or from the current time if
    // there is none.
    const std::optional<QDateTime> time = co_await BillDetailSheetServices::instance().confirmPaidTime(
        this, bill_->bnplPaidTime.value_or(Clock::now()));
    if (!guard || !bill_ || !time)
        co_return;
    try {
        BillAttributeWrites::confirmBnplPaid(*bill_, *cash, *time, coreSettings().currencyEnable());
        showToast(translate(QStringLiteral("操作成功")));
    } catch (const std::exception &error) {
        reportFailure(error);
    }
}

// Opens the bills that share this bill's book and type, sub-types included. A missing bid or tid
// is left out of the filter. Nothing is edited, so it also works while operations are off.
void BillDetailSheet::onTypeIconTap()
{
    if (!bill_)
        return;
    BillQueryFilter filter;
    if (bill_->bid)
        filter.bids = {*bill_->bid};
    if (bill_->tid)
        filter.tids = {*bill_->tid};
    filter.includeSubType = true;
    // Both sides are compared as optionals, so a bill without a tid gives false here.
    const bool showAll = bill_->tid == SystemTid::refund || bill_->tid == SystemTid::reimbursement;
    BillDetailSheetServices::instance().openBillList(this, std::move(filter), showAll);
}

// Maps an action bar entry to its method. The returned tasks are dropped on purpose-built ground:
// a QCoro task starts at once and its coroutine runs on after the task object is gone. That is
// also why the methods guard against the sheet's destruction themselves. longPress matters to the
// copy entry alone, where it becomes `now`.
void BillDetailSheet::runAction(BillDetailAction action, bool longPress)
{
    if (!bill_)
        return;
    if (BillDetailActions::needsOperatorEnable(action) && !options_.operatorEnable)
        return;
    switch (action) {
    case BillDetailAction::edit:
        onEditBtn();
        return;
    case BillDetailAction::confirmPaid:
        onConfirmBnplPaid();
        return;
    case BillDetailAction::remove:
        onDelBtn();
        return;
    case BillDetailAction::copy:
        onCopyBtn(longPress);
        return;
    case BillDetailAction::refund:
        onRefundBtn();
        return;
    case BillDetailAction::installment:
        onInstallmentBtn();
        return;
    case BillDetailAction::split:
        onSplitBtn();
        return;
    case BillDetailAction::splitDetails:
        onSplitDetails();
        return;
    case BillDetailAction::relate:
        onRelateBtn();
        return;
    }
}

// Picks the editor that fits the bill, testing from the most special case to the ordinary one:
// loan movements, installment periods, system types, split bills, then the plain editor. The order
// matters because a bill can match several tests; an installment bill that is also split, for
// example, goes to the installment template.
QCoro::Task<> BillDetailSheet::onEditBtn()
{
    if (!options_.operatorEnable || !bill_)
        co_return;
    // A copy is taken because bill_ is replaced whenever the stored bill emits, which can happen
    // during the waits below. The whole method then works on one consistent bill.
    const BillBean bill = *bill_;
    BillDetailSheetServices &services = BillDetailSheetServices::instance();
    const QPointer<BillDetailSheet> guard(this);
    const qint64 tid = bill.tid.value_or(0);
    if (tid == SystemTid::borrowed || tid == SystemTid::lent) {
        co_await services.loanAddPage(this, bill, options_.level);
        co_return;
    }
    if (tid == SystemTid::collected || tid == SystemTid::repaid) {
        co_await services.loanPayPage(this, bill, options_.level);
        co_return;
    }
    // The first element of insPeriod is the period's own number. With {3, 12} the title reads "第 3
    // 期", while buildInstallment takes the second element and shows 12 periods in total. An empty
    // list has no number to show and falls through to the later tests.
    if (bill.insId && bill.insPeriod && !bill.insPeriod->isEmpty()) {
        const QString title = translateArgs(QStringLiteral("第 %s 期"), {QString::number(bill.insPeriod->first())});
        // The template sheet hands back an edited bill without storing it, so the write is done
        // here. The last branch differs: the ordinary editor saves by itself and reports only its
        // outcome.
        const std::optional<BillBean> edited = co_await services.installmentBillTemplate(this, bill, title);
        if (!guard || !edited)
            co_return;
        try {
            BillAttributeWrites::saveWithLinks(*edited);
        } catch (const std::exception &error) {
            reportFailure(error);
        }
        co_return;
    }
    const bool systemType = !BillDetailActions::isOrdinaryType(bill) && bill.tid.has_value();
    // Types 498, 510 and 511 skip the system branch even when isOrdinaryType rejects them. They go
    // on to the split test and, if they are not split, to the ordinary editor.
    const bool followsSplit = tid == 498 || tid == 510 || tid == 511;
    if (systemType && !followsSplit) {
        if (tid == SystemTid::fee || tid == SystemTid::refund || tid == SystemTid::reimbursement) {
            // These three types belong to another bill and are edited through it, so without an
            // origin there is nothing to open. A fee opens the editor on the origin itself; a
            // refund or reimbursement opens the refund page on the origin with this bill as the
            // entry to edit.
            const std::optional<BillBean> origin = bill.originBill();
            if (!origin)
                co_return;
            if (tid == SystemTid::fee)
                co_await services.editBill(this, *origin, false);
            else
                co_await services.refundPage(this, *origin, bill, options_.level);
            co_return;
        }
        co_await editSystemBill(bill);
        co_return;
    }
    if (bill.splitted.value_or(false)) {
        // A split bill without splitFrom is the parent, so it is passed both as the bill that was
        // split and as the bill being edited. A part has to load its parent first.
        if (!bill.splitFrom) {
            co_await services.splitEditDialog(this, bill, bill, options_.level);
            co_return;
        }
        // loadSplitRelation fills in splitParent on the object it is called on, and `bill` is
        // const, hence the second copy. The parent may no longer exist, which the next test
        // reports to the user.
        BillBean part = bill;
        part.loadSplitRelation();
        if (!part.splitParent) {
            showToast(translate(QStringLiteral("父账单不存在")));
            co_return;
        }
        co_await services.splitEditDialog(this, *part.splitParent, part, options_.level);
        co_return;
    }
    const BillDetailEditOutcome outcome = co_await services.editBill(this, bill, false);
    // After a plain save the sheet stays open, as it follows the stored bill and shows the new
    // values. After a deletion it has nothing left to show and closes.
    if (guard && outcome.deleted)
        closeSheet();
}

// Edits a system bill in its own sheet, uploads the pictures, then saves. The upload comes first
// so that the stored bill carries the references uploadImages returns. The member section is
// offered for every kind except transfers.
QCoro::Task<> BillDetailSheet::editSystemBill(BillBean bill)
{
    const QPointer<BillDetailSheet> guard(this);
    std::optional<BillBean> edited
        = co_await BillDetailSheetServices::instance().editSystemBill(this, bill, bill.income != BillKind::transfer);
    if (!guard || !edited)
        co_return;
    // Only pictures picked in that sheet are uploaded; references the bill
    // already carried stay as they are.
    BillImageMixin images;
    try {
        // The pictures the bill had before the edit, or none when it had no pictures. They are
        // read from `bill`, not from `edited`, whose list already contains the user's changes.
        const std::optional<QStringList> earlier
            = bill.photoUrls().isEmpty() ? std::nullopt : std::optional<QStringList>(bill.photoUrls());
        edited->photos = co_await images.uploadImages(edited->photoUrls(), earlier, edited->bid);
    } catch (const std::exception &error) {
        if (guard)
            reportFailure(error);
        co_return;
    }
    // A sheet closed during the upload ends the edit here, before anything is written to the bill.
    if (!guard)
        co_return;
    try {
        BillAttributeWrites::saveWithLinks(*edited);
        // Reached once saveWithLinks has returned; if the write throws, control goes to the
        // handler and this call is skipped.
        images.onRecordSaved();
    } catch (const std::exception &error) {
        reportFailure(error);
    }
}

// Opens the editor on a fresh copy. `now` is true after a long press and is passed on to copyOf.
// There is no operatorEnable test here; runAction applies needsOperatorEnable before calling.
QCoro::Task<> BillDetailSheet::onCopyBtn(bool now)
{
    if (!bill_)
        co_return;
    const QPointer<BillDetailSheet> guard(this);
    const BillDetailEditOutcome outcome
        = co_await BillDetailSheetServices::instance().editBill(this, BillDetailActions::copyOf(*bill_, now), true);
    // Unlike onEditBtn, a save closes the sheet as well: the saved bill is the copy, while this
    // sheet still shows the original. Dismissing the editor leaves the sheet open.
    if (guard && (outcome.saved || outcome.deleted))
        closeSheet();
}

// Asks first, then deletes the bill as it was when the question was put, so the answer applies to
// the bill the user saw even if bill_ has changed since.
QCoro::Task<> BillDetailSheet::onDelBtn()
{
    if (!options_.operatorEnable || !bill_)
        co_return;
    const BillBean bill = *bill_;
    const QPointer<BillDetailSheet> guard(this);
    // A combined payment goes whole: the question says how many bills.
    QString question = translate(BillDetailActions::deleteQuestion(bill));
    // If ridsToDelete returns three ids for this bill, the question names 3 bills, so the user
    // knows that the other parts go with it.
    if (bill.combine && !bill.combine->isEmpty())
        question = translateArgs(QStringLiteral("该账单属于组合付款，将一并删除全部（%s）笔账单，确定要删除吗？"),
                                 {QString::number(BillController::instance().ridsToDelete({bill}).size())});
    const std::optional<bool> confirmed = co_await showAlertDialog(translate(QStringLiteral("删除")), question);
    // The comparison with true covers two answers at once: an explicit no, and an empty optional
    // from a dismissed dialog.
    if (!guard || confirmed != true)
        co_return;
    const bool deleted = co_await BillController::instance().deleteShareBillOrLocal(bill);
    if (guard && deleted)
        closeSheet();
}

// The empty optional asks the page for a new refund; onEditBtn opens the same page with an
// existing one.
QCoro::Task<> BillDetailSheet::onRefundBtn()
{
    if (!options_.operatorEnable || !bill_)
        co_return;
    co_await BillDetailSheetServices::instance().refundPage(this, *bill_, std::nullopt, options_.level);
}

// Creates an installment plan from the bill and then settles what happens to the bill itself,
// because the plan and the original would otherwise both carry the amount. The plan already exists
// when the question appears, so dismissing it undoes nothing: the bill simply stays as it is.
QCoro::Task<> BillDetailSheet::onInstallmentBtn()
{
    if (!options_.operatorEnable || !bill_)
        co_return;
    const BillBean bill = *bill_;
    const QPointer<BillDetailSheet> guard(this);
    const bool created = co_await BillDetailSheetServices::instance().installmentEditPage(
        this, InstallmentCalculator::fromBill(bill), bill);
    if (!guard || !created)
        co_return;
    ActionSheetDialogOptions sheet;
    sheet.cancel = translate(QStringLiteral("不处理"));
    const std::optional<QVariant> answer = co_await showActionSheetDialog(
        this, translate(QStringLiteral("分期已创建，如何处理当前账单？")), installmentQuestionItems(), sheet);
    if (!guard || !answer)
        co_return;
    if (answer->toInt() == 0) {
        if (co_await BillController::instance().deleteShareBillOrLocal(bill); guard)
            closeSheet();
        co_return;
    }
    try {
        // The amount is set to 0 on a copy, which leaves the captured bill intact, and the copy is
        // written through the same call that onMembersChanged uses.
        BillBean kept = bill;
        kept.setAmount(0);
        BillAttributeWrites::saveMembers(kept);
    } catch (const std::exception &error) {
        reportFailure(error);
    }
}

// Opens the same split sheet as onSplitDetails. The difference is the operatorEnable test: this
// entry is for splitting, the other for looking at the parts, which a read-only sheet also allows.
QCoro::Task<> BillDetailSheet::onSplitBtn()
{
    if (!options_.operatorEnable || !bill_)
        co_return;
    co_await BillDetailSheetServices::instance().splitSheet(this, *bill_, options_.level);
}

QCoro::Task<> BillDetailSheet::onSplitDetails()
{
    if (!bill_)
        co_return;
    co_await BillDetailSheetServices::instance().splitSheet(this, *bill_, options_.level);
}

QCoro::Task<> BillDetailSheet::onRelateBtn()
{
    if (!bill_)
        co_return;
    co_await BillDetailSheetServices::instance().relationSheet(this, *bill_);
}
