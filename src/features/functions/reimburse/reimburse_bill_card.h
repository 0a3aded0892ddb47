#pragma once

#include "widgets/bill_card/normal_bill_card.h"

#include <QCoro/QCoroTask>

// The bill row of a project's page: combined parts draw nothing, the amount
// is the bill's own with its sign (money back and refunds not taken off),
// the date always shows, and a batch of money-back bills reads "[合并报销]"
// and opens the combined reimbursement sheet.
class ReimburseBillCard : public NormalBillCard
{
public:
    ReimburseBillCard(BillBean bill, std::optional<BillBean> next, std::optional<BillBean> previous,
                      NormalBillCardOptions options = {});

    BillAmountView wAmount(bool horizontal = true) const override;
    BillSubTitle wSubTitle(const BillSubTitleOptions &options) const override;
    BillCashText wCash() const override;

    // A merged money-back head opens the combined sheet, anything else the
    // row's usual place.
    static QCoro::Task<> onCardTap(BillBean bill);
    // The row options of the project page's list: no totals, grouped by day.
    static NormalBillCardOptions rowOptions();
};
