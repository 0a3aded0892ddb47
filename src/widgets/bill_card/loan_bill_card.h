#pragma once

#include "widgets/bill_card/normal_bill_card.h"

#include <utility>

struct LoanBillCardOptions
{
    bool dividerEnable = true;
    // The currency the loan page shows the loan's figures in.
    std::optional<QString> loanCurrencyCode;
    std::optional<BillBean> previousBill;
    std::optional<BillBean> nextBill;
    double iconSize = 24;
    bool showTypeFullname = true;
    bool showWeek = false;
    int style = 0;
};

// The row of a loan's detail page: the amount written in the loan's currency.
class LoanBillCard : public NormalBillCard
{
public:
    LoanBillCard(BillBean bill, LoanBillCardOptions options);

    BillRowKind kind() const override { return BillRowKind::loan; }
    bool usesRowNumStyle() const override { return false; }
    BillAmountView wAmount(bool horizontal = true) const override;

    // The currency the row writes in.
    QString displayCode() const;
    // A bill's amount in `code` where the bill holds one in it, else its base
    // amount: the code used and the amount.
    static std::pair<QString, double> displayInCode(const BillBean &bill, const QString &code);

private:
    std::optional<QString> loanCurrencyCode_;
};
