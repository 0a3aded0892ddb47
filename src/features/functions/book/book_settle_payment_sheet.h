#pragma once

#include "core/db/beans/bill_bean.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class SettlePlanCard;

// The plan stored in one settlement bill, read only: who pays whom. It
// works on the frozen member rows of the bill alone, never on live bills.
class BookSettlePaymentSheet : public QWidget
{
    Q_OBJECT
public:
    explicit BookSettlePaymentSheet(BillBean settlement, QWidget *parent = nullptr);

    // Opens the sheet (400 wide, at most 85 % of the window high) and
    // returns at once.
    static void show(QWidget *context, const BillBean &settlement);

    const BillBean &settlement() const { return settlement_; }
    // None when the bill holds no settlement rows.
    SettlePlanCard *planCard() const { return plan_.data(); }
    QWidget *emptyNote() const { return empty_; }
    QWidget *shareButton() const { return share_; }

    QCoro::Task<> onShare();

private:
    BillBean settlement_;
    QPointer<SettlePlanCard> plan_;
    QWidget *empty_ = nullptr;
    QWidget *share_ = nullptr;
};
