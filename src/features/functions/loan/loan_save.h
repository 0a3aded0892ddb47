#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/loan_bean.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The writes of the loan pages, apart from their forms: every rate is asked
// for first, then the rows go in one transaction, so a failure leaves
// nothing half-written. Refusals come back as their text; failures raise
// (AppException with the text to show, else any error: "操作失败").
namespace LoanSave {

// ---- the loan editor ----

struct LoanInput
{
    // The form's copy, with its remark and photos already set.
    LoanBean loan;
    // Whether the loan was new when the page opened.
    bool isNew = true;
    // The amount, currencies and rate the form holds.
    BillBean working;
    // The calendar event the loan had when the page opened.
    std::optional<QString> eventId;
};

// The first refusal of the editor, in its order; clears the repayment date
// of `loan` when that one is refused. Fills an empty loan date and takes the
// amount from the working bill.
std::optional<QString> refusal(LoanBean &loan, const BillBean &working);

// Writes the reminder, then the loan row with its opening bill. A new loan
// gets one; an edited one rewrites its first opening bill only, and none
// when it lost it. A new calendar event goes again when the write fails.
QCoro::Task<LoanBean> saveLoan(LoanInput input);

// ---- repayments ----

struct PaymentInput
{
    LoanBean loan;
    // The form's repayment bill: a copy of the edited one or a new one.
    BillBean bill;
    // The bill as it was stored, when editing.
    std::optional<BillBean> edited;
    double interest = 0;
    // The currency of the page's account (none without one).
    std::optional<QString> accountCurrency;
};

struct PaymentResult
{
    double repayment = 0;
    double interest = 0;
    bool settled = false;
    std::optional<qint64> repaymentRid;
    std::optional<qint64> interestRid;
};

// "请选择账本", "请输入金额或利息收入", or none.
std::optional<QString> paymentRefusal(const BillBean &bill, double interest);
// What the loan still owes in the bill's currency, the edited bill's own
// amount counted back.
double owedFor(const PaymentInput &input);
// Splits the payment, then writes the interest bill (linked to the
// repayment through a relation group, so an edit updates or removes that one
// instead of adding another) and the repayment bill in one transaction.
QCoro::Task<PaymentResult> savePayment(PaymentInput input);

// The interest bill linked to a stored repayment, if any.
std::optional<BillBean> linkedInterestBill(const BillBean &repayment, qint64 loanType);

// ---- principal additions ----

// "请选择账本", "请输入金额或利息收入", or none.
std::optional<QString> additionRefusal(const BillBean &bill);
QCoro::Task<BillBean> saveAddition(BillBean bill, std::optional<QString> accountCurrency);

} // namespace LoanSave
