#pragma once

#include "core/db/beans/bill_bean.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

// The loan pages that add to a loan and repay it. Loans are not kept yet:
// each page says so and changes nothing. Their amount rows are the bill
// form's (BillFormHost::loanAdd, loanEdit and loanPay).
class LoanAddPage
{
public:
    static QCoro::Task<> show(QWidget *context, BillBean bill, std::optional<int> level = std::nullopt);
};

class LoanPayPage
{
public:
    static QCoro::Task<> show(QWidget *context, BillBean bill, std::optional<int> level = std::nullopt);

    // The interest bill follows the repayment: its book, its account (the
    // target account when it has none), its currencies and its rate.
    static void syncInterestCurrency(BillBean &interest, const BillBean &repayment);
};
