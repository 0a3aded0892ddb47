/*
 * Adapts the normal bill card for lists grouped by day: the constructor and rowOptions() force the
 * same grouping options, and the w... overrides supply the row's texts. Both wCash and onCardTap
 * recognise a merged money-back head by its tid together with a non-empty combinesOf, so those two
 * tests must stay in step.
 */
#include "features/functions/reimburse/reimburse_bill_card.h"

#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/cash_dates.h"
#include "core/managers/kv_manager.h"
#include "features/functions/reimburse/commbine_reimburse_sheet.h"
#include "widgets/bill_card/bill_card_hooks.h"

namespace {

constexpr qint64 kMoneyBackBillTid = SystemTid::reimbursement;
const QString kReimburseArrow = QStringLiteral(" -> ");

} // namespace

ReimburseBillCard::ReimburseBillCard(BillBean bill, std::optional<BillBean> next, std::optional<BillBean> previous,
                                     NormalBillCardOptions options)
    : NormalBillCard(std::move(bill), [&] {
        // This lambda runs while the base class's arguments are being built, so it may use only
        // the constructor's parameters, never a member.
        options.nextBill = std::move(next);
        options.previousBill = std::move(previous);
        options.totalEnable = false;
        options.groupEnable = true;
        options.group = GroupUnit::day;
        // A caller's own onTap wins; the default is filled in only when none was given.
        if (!options.onTap) {
            options.onTap = [](const BillBean &tapped) {
                // The task is not awaited: the coroutine runs on after the handle is dropped, and
                // its by-value parameter keeps the bill alive across suspension.
                QCoro::Task<> opening = onCardTap(tapped);
                Q_UNUSED(opening);
            };
        }
        return options;
    }())
{
}

NormalBillCardOptions ReimburseBillCard::rowOptions()
{
    NormalBillCardOptions options = NormalBillCardOptions::fromProfile();
    options.totalEnable = false;
    options.groupEnable = true;
    options.group = GroupUnit::day;
    return options;
}

BillAmountView ReimburseBillCard::wAmount(bool) const
{
    if (!bill_.amountCountable)
        return BillAmountView::unreadable();
    BillAmountView view;
    const double value = ownAmount(bill_);
    // Any kind other than income gets the minus sign and the expense tone.
    const bool income = bill_.income == BillKind::income;
    view.value = value;
    view.sign = income ? QStringLiteral("+") : QStringLiteral("-");
    view.tone = income ? BillTone::income : BillTone::expense;
    // The sign travels separately in view.sign, so the text takes the absolute value: an expense
    // of 25 or -25 gives "-" and the text for 25.
    view.valueText = NumExtension::numCurrencyWithCode(std::abs(value), bill_.currencyCodeOrBaseCode());
    return view;
}

BillSubTitle ReimburseBillCard::wSubTitle(const BillSubTitleOptions &options) const
{
    BillSubTitleOptions withDate = options;
    withDate.date = true;
    return NormalBillCard::wSubTitle(withDate);
}

BillCashText ReimburseBillCard::wCash() const
{
    BillCashText result;
    // Combined bills are tested first, so a combined loan shows the label rather than its contact
    // and account.
    if (!combinesOf(bill_).isEmpty()) {
        if (bill_.tid == kMoneyBackBillTid)
            result.text = translate(QStringLiteral("[合并报销]"));
        else
            result.text = translate(bill_.income == BillKind::expense ? QStringLiteral("[组合付款]")
                                                                      : QStringLiteral("[组合收款]"));
        return result;
    }
    if (bill_.loan) {
        const QString contact = loanContactName();
        const QString account = bill_.cash ? CashDates::nameForBillCard(*bill_.cash) : QString();
        // For these three tids contact A and account B read "A -> B"; other loans read "B -> A".
        // Without an account its side stays empty but the arrow remains.
        const bool contactFirst = bill_.tid == SystemTid::borrowed || bill_.tid == SystemTid::interestReceived
            || bill_.tid == SystemTid::collected;
        result.text = contactFirst ? contact + kReimburseArrow + account : account + kReimburseArrow + contact;
        return result;
    }
    result.text = bill_.cash ? CashDates::nameForBillCard(*bill_.cash) : QString();
    if (bill_.toCash) {
        result.text += kReimburseArrow + CashDates::nameForBillCard(*bill_.toCash);
        return result;
    }
    // The card's own setting overrides the stored one. Only plain single-account rows get here, so
    // the other kinds never carry an icon.
    const bool iconFlag = base_.showCashIcon.value_or(KVManager::instance().billCardShowCashIcon().get());
    if (iconFlag && bill_.cash)
        result.icon = *bill_.cash;
    return result;
}

QCoro::Task<> ReimburseBillCard::onCardTap(BillBean bill)
{
    if (bill.tid == kMoneyBackBillTid && !combinesOf(bill).isEmpty()) {
        // The bill is moved only inside this branch, which returns, so the ordinary path below
        // still has it whole.
        CommbineReimburseSheet::show(std::move(bill));
        co_return;
    }
    co_await BillCardTap::onCardTap(std::move(bill));
}
