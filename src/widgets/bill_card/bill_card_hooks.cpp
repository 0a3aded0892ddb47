/*
 * Decides what a tap on a bill row opens and hands over to a callback from one shared
 * `BillCardHooks`. `onCardTap` tests the special kinds in a fixed order, repairing or deleting
 * broken bills on the way, and reaches the bill detail only when none applies. The details pill
 * goes through the same path except for settlement markers. A callback that is empty costs a log
 * line, nothing more.
 */
#include "widgets/bill_card/bill_card_hooks.h"

#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/beans/installment_bean.h"
#include "core/db/beans/json_kinds.h"
#include "core/managers/bill_controller.h"
#include "widgets/dialogs/standard_dialogs.h"

namespace {

void notInstalled(const char *what)
{
    logInfo(QStringLiteral("no %1 installed; the tap opens nothing").arg(QLatin1String(what)),
            QStringLiteral("BillCard"));
}

// Asks before a broken bill is deleted; true when the user agreed.
QCoro::Task<bool> confirmDelete(QString problem)
{
    AlertDialogOptions options;
    options.okText = translate(QStringLiteral("删除"));
    // Closing the dialog without an answer gives no value, which counts as a refusal.
    const std::optional<bool> answer = co_await showAlertDialog(translate(QStringLiteral("提示")), problem, options);
    co_return answer.value_or(false);
}

} // namespace

BillCardHooks &billCardHooks()
{
    // Built on the first call and handed out by reference, so a callback assigned here is seen by
    // every later tap.
    static BillCardHooks hooks;
    return hooks;
}

namespace BillCardTap {

// Takes the bill by value because the coroutine may outlive the caller's row while a dialog is
// open.
QCoro::Task<> onCardTap(BillBean bill)
{
    if (!bill.rid)
        co_return;
    const BillCardHooks &hooks = billCardHooks();
    if (bill.income == BillKind::auxiliary && bill.tid == SystemTid::bookSettlement) {
        if (hooks.showBookSettlePaymentSheet)
            hooks.showBookSettlePaymentSheet(bill);
        else
            notInstalled("settlement plan sheet");
        co_return;
    }
    if (bill.income == BillKind::auxiliary && bill.insId) {
        // An empty snapshot means the installment is gone, so there is no detail page to open.
        if (!RecycleController::instance().snapshotInstallmentOf(*bill.insId)) {
            const bool agreed = co_await confirmDelete(translate(QStringLiteral("分期不存在，是否删除该账单？")));
            if (!agreed)
                co_return;
            const bool deleted = co_await BillController::instance().deleteShareBillOrLocal(bill);
            if (deleted)
                showToast(translate(QStringLiteral("分期不存在，已删除该账单")));
            co_return;
        }
        if (hooks.openInstallmentDetail)
            hooks.openInstallmentDetail(*bill.insId);
        else
            notInstalled("installment detail page");
        co_return;
    }
    if (bill.income == BillKind::auxiliary)
        co_return;

    // `target` is the bill to open; `bill` stays the tapped one, which the checks below still
    // examine.
    BillBean target = bill;
    if (bill.isSubCombineBill()) {
        const std::optional<BillBean> parent = BillController::instance().billOf(JsonKinds::idOf(*bill.combine));
        if (!parent) {
            bill.combine.reset();
            BillController::instance().createOrUpdateBill(bill);
            co_await showTipDialog(translate(QStringLiteral("提示")),
                                   translate(QStringLiteral("该组合付款账单数据错误，已将账单设置为普通账单")),
                                   TipDialogOptions {});
            co_return;
        }
        target = *parent;
    }
    // Only a first period of 0 is taken as broken: a list starting with 0 asks for deletion, one
    // starting with 1 goes on to the detail.
    if (bill.insId && bill.insPeriod && !bill.insPeriod->isEmpty() && bill.insPeriod->first() == 0) {
        const bool agreed = co_await confirmDelete(translate(QStringLiteral("该分期账单数据错误，是否删除该账单？")));
        if (!agreed)
            co_return;
        const bool deleted = co_await BillController::instance().deleteShareBillOrLocal(bill);
        if (deleted)
            co_await showTipDialog(translate(QStringLiteral("提示")),
                                   translate(QStringLiteral("该分期账单数据错误，已删除")), TipDialogOptions {});
        co_return;
    }
    if (hooks.openBillDetail)
        hooks.openBillDetail(*target.rid);
    else
        notInstalled("bill detail sheet");
}

// Unlike the row's tap, a settlement marker leads to the full page here, with book id 0 when the
// bill has none.
QCoro::Task<> onDetailsButtonTap(BillBean bill)
{
    if (bill.tid == SystemTid::bookSettlement) {
        if (billCardHooks().openBookSettlePage)
            billCardHooks().openBookSettlePage(bill.bid.value_or(0), bill);
        else
            notInstalled("settlement page");
        co_return;
    }
    co_await onCardTap(std::move(bill));
}

void onDayHeaderTap(const std::optional<QDateTime> &billTime)
{
    if (!billTime)
        return;
    if (billCardHooks().openBillEditor)
        billCardHooks().openBillEditor(*billTime);
    else
        notInstalled("bill editor");
}

} // namespace BillCardTap
