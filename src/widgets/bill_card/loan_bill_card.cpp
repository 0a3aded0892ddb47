/*
 * Shows a bill on a loan list with its amount net of combined parts and refunds, in one display
 * currency. displayCode() picks the currency, displayInCode() reads the matching amount from each
 * bill, and wAmount() adds these up.
 */
#include "widgets/bill_card/loan_bill_card.h"

#include "common/num_extension.h"

#include <cmath>

namespace {

NormalBillCardOptions rowOptions(const LoanBillCardOptions &loan)
{
    NormalBillCardOptions options;
    options.future = true;
    options.totalEnable = false;
    options.group = GroupUnit::day;
    options.groupEnable = true;
    options.showDay = true;
    options.bookEnable = true;
    options.cashEnable = true;
    options.amountExtEnable = false;
    options.dateEnable = false;
    options.showSplitFlag = true;
    options.dividerEnable = loan.dividerEnable;
    options.previousBill = loan.previousBill;
    options.nextBill = loan.nextBill;
    options.iconSize = loan.iconSize;
    options.showTypeFullname = loan.showTypeFullname;
    options.showWeek = loan.showWeek;
    options.style = loan.style;
    return options;
}

} // namespace

LoanBillCard::LoanBillCard(BillBean bill, LoanBillCardOptions options)
    : NormalBillCard(std::move(bill), rowOptions(options))
    , loanCurrencyCode_(options.loanCurrencyCode)
{
}

// A currency set by the list wins, then the bill's own. With neither, a missing or zero currency
// amount leads to the payment currency.
QString LoanBillCard::displayCode() const
{
    if (loanCurrencyCode_)
        return *loanCurrencyCode_;
    if (bill_.currencyCode)
        return bill_.currencyCodeOrBaseCode();
    if (!bill_.currencyAmount || *bill_.currencyAmount == 0)
        return bill_.payCodeOrBaseCode();
    return bill_.currencyCodeOrBaseCode();
}

// No rate is applied: the code selects one of the amounts the bill already stores. Where codes
// coincide the base amount wins, and an unmatched code falls back to it, so callers must use the
// returned code for the text.
std::pair<QString, double> LoanBillCard::displayInCode(const BillBean &bill, const QString &code)
{
    if (code == bill.baseCodeNotNull())
        return {code, bill.amount.value_or(0)};
    if (code == bill.currencyCodeOrBaseCode())
        return {code, ownAmount(bill)};
    if (code == bill.payCodeOrBaseCode())
        return {code, bill.payAmountOrAmount()};
    return {bill.baseCodeNotNull(), bill.amount.value_or(0)};
}

BillAmountView LoanBillCard::wAmount(bool horizontal) const
{
    if (!bill_.amountCountable)
        return BillAmountView::unreadable();
    if (showsDetailsButton())
        return NormalBillCard::wAmount(horizontal);
    const QString code = displayCode();
    const auto [usedCode, amount] = displayInCode(bill_, code);
    double value = amount;
    double gross = amount;
    // Refund and reimbursement bills show their own amount alone.
    if (bill_.tid != SystemTid::refund && bill_.tid != SystemTid::reimbursement) {
        for (const BillBean &part : combinesOf(bill_)) {
            const double partAmount = displayInCode(part, code).second;
            value += partAmount;
            gross += partAmount;
        }
        // Refunds lower the net value but not the gross: 100 with a part of 20 and a refund of 30
        // gives gross 120 and value 90.
        for (const BillBean &refund : bill_.refundBills)
            value -= displayInCode(refund, code).second;
    }
    // The sign is chosen from the signed net value, so the text below uses the absolute value to
    // avoid a second minus.
    const BillSign sign = billSignOf(bill_, value);
    BillAmountView view;
    view.value = value;
    view.sign = sign.sign;
    view.tone = sign.tone;
    view.valueText = NumExtension::numCurrencyWithCode(std::abs(value), usedCode);
    // The tolerance keeps floating-point residue from showing a gross equal to the value.
    if (std::abs(value - gross) > 0.000001)
        view.grossText = NumExtension::numCurrencyWithCode(gross, usedCode);
    return view;
}
