#pragma once

#include "common/date_time_utils.h"
#include "widgets/bill_card/normal_bill_card.h"

#include <functional>

// What the account page hands each of its rows.
struct CashBillCardOptions
{
    CashBean cash;
    // The row's cycle is folded: only its cycle header shows.
    bool collapsed = false;
    SQLIncomeBean dayTotal;
    SQLIncomeBean total;
    std::optional<BillRowDecoration> decoration = BillRowDecoration {};
    double iconSize = 24;
    bool isStatementCycle = false;
    // 1 for calendar months, else the account's statement-day code.
    int startDay = 1;
    // A tap on the cycle header, given the row's bill.
    std::function<void(const BillBean &)> onMonthTap;
    std::optional<BillBean> previousBill;
    std::optional<BillBean> nextBill;
    bool showTypeFullname = true;
    bool showWeek = false;
};

// The row of the account page: amounts as that account sees them, the
// running balance after each bill (the bill's `balance`, set by the page),
// statement-cycle groups with foldable cycle headers and the page's own day
// and cycle totals, and money times in place of bill times.
class CashBillCard : public NormalBillCard
{
public:
    CashBillCard(BillBean bill, CashBillCardOptions options);

    BillRowKind kind() const override { return BillRowKind::cash; }
    const CashBillCardOptions &cashOptions() const { return cash_; }

    std::optional<QDateTime> groupTime(const BillBean &bill) const override;
    bool isMonthStart() const override;
    bool isMonthEnd() const override;
    std::optional<QDateTime> headerTime() const override { return bill_.effectiveCashTime(); }

    QString typeName() const override;
    QString date() const override;
    BillSubTitle wSubTitle(const BillSubTitleOptions &options) const override;
    BillAmountView wAmount(bool horizontal = true) const override;
    std::optional<AmountExt> wAmountExt() const override;
    BillDayColumn wDay() const override;
    BillTone amountColor() const override;
    bool totalIsZero(double value) const override;
    QString dayHeaderText() const override;
    CornerRadii corners() const override;
    bool isLastRow() const override { return isMonthEnd(); }
    std::optional<SQLIncomeBean> presetDayTotals() const override { return cash_.dayTotal; }

    // Whether money leaves the page's account with this bill (a transfer out).
    bool leavesAccount() const;
    // The cycle of the row's money time (the epoch start without one).
    DateRange cycle() const;
    // The cycle header: year and month of the cycle's end, its date span, the
    // cycle totals and whether the "not yet billed" ribbon shows.
    QString cycleTitle() const;
    QString cycleSpan() const;
    QList<BillTotalsPiece> cycleTotals() const;
    bool showsUnbilledRibbon() const;

private:
    CashBillCardOptions cash_;
};

// Whether two money times fall into one cycle of `startDay` (1: calendar
// months; else statement cycles of that start-day code).
bool sameStatementCycle(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b, int startDay);
