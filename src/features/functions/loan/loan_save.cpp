/*
 * Checks the loan forms and turns them into loan and bill rows. The refusal functions are
 * synchronous and the save functions do not repeat their checks, so a caller runs them first.
 * saveLoan and savePayment await the currency conversions, then open a transaction whose body
 * awaits nothing; saveAddition writes a single bill without one. The helper written() turns a
 * refused bill into an exception, which is how one bad row fails the whole save.
 */
#include "features/functions/loan/loan_save.h"

#include "common/clock.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "core/controllers/notification_helper.h"
#include "core/db/app_database.h"
#include "core/db/beans/bill_operations.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_relation_writes.h"
#include "core/managers/cash_manager.h"
#include "features/functions/loan/loan_figures.h"
#include "widgets/bill_form/bill_template_mixin.h"

#include <exception>

namespace LoanSave {

namespace {

SqlConnection &connection()
{
    return dbInstance().database();
}

// `currencyAmount` wins whenever it is set, even at zero: with `currencyAmount` 100 and `amount`
// 720 the result is 100. A bill with neither counts as 0.
double amountOf(const BillBean &bill)
{
    if (bill.currencyAmount)
        return *bill.currencyAmount;
    return bill.amount.value_or(0);
}

// A new bill comes back without id when the engine refused it.
BillBean written(const BillBean &bill)
{
    BillBean saved = BillController::instance().createOrUpdateBill(bill);
    // Inside a transaction the throw is what stops the rows beside this one from being kept;
    // returning the bill without an id would let them through.
    if (!saved.rid)
        throw AppException(QStringLiteral("操作失败"));
    return saved;
}

// Takes the principal bill with the smallest rid, whatever order the query returns: of 42, 17 and
// 30 it picks 17. The caller must have checked `loan.lid`, which is dereferenced here.
std::optional<BillBean> firstOpeningBill(const LoanBean &loan)
{
    BillQuery query;
    query.where.lids = {*loan.lid};
    query.where.tids = {LoanFigures::principalTid(loan.loanType)};
    const QList<BillBean> bills = BillController::instance().queryBills(query);
    std::optional<BillBean> first;
    for (const BillBean &bill : bills) {
        if (bill.rid && (!first || *bill.rid < *first->rid))
            first = bill;
    }
    return first;
}

} // namespace

// The first failing check decides the text. The amount and date set along the way stay in `loan`
// even when a later check refuses.
std::optional<QString> refusal(LoanBean &loan, const BillBean &working)
{
    bool parsed = false;
    // The name has to hold a contact's numeric id: "12" passes, while "abc", "0" and an empty name
    // are refused.
    const qint64 contact = loan.name.toLongLong(&parsed);
    if (!parsed || contact == 0)
        return QStringLiteral("请选择借款联系人");
    loan.amount = amountOf(working);
    // Written as a negation so that NaN is refused too; `<= 0` would let it pass.
    if (!(loan.amount > 0))
        return QStringLiteral("请正确填写总额度");
    if (!loan.bid)
        return QStringLiteral("请选择账本");
    // Must come before the next check, which dereferences the date.
    if (!loan.date)
        loan.date = Clock::now();
    // A repayment date equal to the loan date passes. An earlier one is cleared, so saving again
    // without choosing a new one goes through.
    if (loan.backDate && *loan.backDate < *loan.date) {
        loan.backDate.reset();
        return QStringLiteral("还款日期不能比借款日期早");
    }
    return std::nullopt;
}

QCoro::Task<LoanBean> saveLoan(LoanInput input)
{
    LoanBean loan = std::move(input.loan);
    CashManager &manager = CashManager::instance();
    const CashBean cash = manager.cashOf(loan.cid.value_or(0));
    // The account's currency counts only when the lookup returned an account with an id.
    const std::optional<QString> cashCurrency = cash.cid ? cash.currency : std::nullopt;
    const qint64 tid = LoanFigures::principalTid(loan.loanType);

    // The opening bill and its rate before anything is written: without a
    // rate nothing is stored.
    std::optional<BillBean> opening;
    // A new loan starts from a blank bill and a stored one from its first opening bill. When that
    // is missing, `opening` stays empty and the loan row is written alone.
    if (input.isNew) {
        BillBean bill;
        bill.income = BillKind::loan;
        bill.createTime = Clock::now();
        opening = bill;
    } else if (loan.lid) {
        opening = firstOpeningBill(loan);
    }
    if (opening) {
        opening->tid = tid;
        opening->cid = loan.cid;
        opening->bid = loan.bid.value_or(1);
        opening->billTime = loan.date;
        opening->amount = loan.amount;
        opening->photos = loan.photos;
        opening->remark = loan.remark;
        opening->currencyCode = input.working.currencyCode;
        // The pay currency chosen in the form goes before the account's own.
        const std::optional<QString> payCode = input.working.payCode ? input.working.payCode : cashCurrency;
        // If this fails, neither the calendar event nor a row has been touched yet.
        co_await BillOperations::setLoanAmount(*opening, payCode, loan.amount);
    }

    std::optional<QString> eventId = input.eventId;
    std::optional<QString> madeEvent;
    if (!loan.backDate) {
        loan.notify.reset();
        co_await NotificationHelper::deleteNotification(eventId);
        eventId.reset();
    } else {
        const QString title = translate(LoanFigures::reminderTitle(loan.loanType));
        madeEvent = co_await NotificationHelper::createOrUpdateNotification(LoanFigures::reminderBody(loan),
                                                                            *loan.backDate, loan.notify, eventId,
                                                                            std::nullopt, title);
        // The event comes before the transaction because its id is stored with the loan.
        if (loan.notify)
            loan.notify->notifyId = madeEvent;
    }

    LoanBean saved;
    // A catch block cannot contain co_await, so the exception is kept and the cleanup runs after
    // the block.
    std::exception_ptr failure;
    try {
        connection().transaction([&] {
            saved = manager.updateLoan(loan);
            if (!opening)
                return;
            // A new loan has no id until updateLoan returns, so the bill can be linked to it only
            // here. An edited bill keeps the link it has.
            if (input.isNew)
                opening->extend3 = QString::number(saved.lid.value_or(0));
            written(*opening);
        });
    } catch (...) {
        failure = std::current_exception();
    }
    // An event id equal to the incoming one belongs to the stored loan and stays: incoming A and
    // returned A deletes nothing, returned B deletes B.
    if (failure) {
        // The event was made for a loan that was never stored.
        if (madeEvent && madeEvent != input.eventId)
            co_await NotificationHelper::deleteNotification(madeEvent);
        std::rethrow_exception(failure);
    }
    co_return saved;
}

std::optional<QString> paymentRefusal(const BillBean &bill, double interest)
{
    if (!bill.bid)
        return QStringLiteral("请选择账本");
    // Either figure is enough: amount 0 with interest 50 is a payment of interest alone. Both at 0
    // are refused.
    if (!(amountOf(bill) > 0) && !(interest > 0))
        return QStringLiteral("请输入金额或利息收入");
    return std::nullopt;
}

double owedFor(const PaymentInput &input)
{
    const LoanStatistics statistics = CashManager::instance().queryLoanStatistics(input.loan);
    const QString code = input.bill.currencyCodeOrBaseCode();
    double owed = LoanFigures::convertLoanAmount(statistics.currency.value_or(code), code, statistics.remain());
    // The stored repayment has already lowered the remainder. With 300 left and a stored repayment
    // of 200 the limit is 500, so raising it to 450 is still all principal.
    if (input.edited) {
        const QString editedCode = input.edited->currencyCodeOrBaseCode();
        owed += LoanFigures::convertLoanAmount(editedCode.isEmpty() ? code : editedCode, code, amountOf(*input.edited));
    }
    return owed;
}

std::optional<BillBean> linkedInterestBill(const BillBean &repayment, qint64 loanType)
{
    if (!repayment.rid || !repayment.relationId || repayment.relationId->isEmpty())
        return std::nullopt;
    BillQuery query;
    query.where.relationId = repayment.relationId;
    for (const BillBean &bill : BillController::instance().queryBills(query)) {
        // A relation group can hold other bills, so the partner must also carry the interest tid
        // of this loan type and name the same loan in `extend3`.
        if (bill.rid != repayment.rid && bill.tid == LoanFigures::interestTid(loanType)
            && bill.extend3 == repayment.extend3)
            return bill;
    }
    return std::nullopt;
}

QCoro::Task<PaymentResult> savePayment(PaymentInput input)
{
    // `input` is a by-value parameter and lives in the coroutine frame, so this reference holds
    // across the awaits.
    const LoanBean &loan = input.loan;
    BillBean bill = input.bill;
    if (!bill.billTime)
        bill.billTime = Clock::now();
    const double owed = owedFor(input);
    const LoanFigures::RepaymentSplit split = LoanFigures::splitRepayment(amountOf(bill), input.interest, owed);
    PaymentResult result;
    result.repayment = split.repayment;
    result.interest = split.interest;
    // A payment of interest alone never reports the loan as settled.
    result.settled = split.settled && split.repayment > 0;

    // The edited repayment's stored partner, read before anything changes.
    std::optional<BillBean> interestBill = input.edited ? linkedInterestBill(*input.edited, loan.loanType)
                                                         : std::nullopt;
    const bool writesInterest = split.interest > 0;
    if (writesInterest) {
        // Starting from the stored partner keeps its rid, so the write updates that row; a blank
        // bill adds one.
        BillBean interest = interestBill ? *interestBill : BillBean();
        interest.tid = LoanFigures::interestTid(loan.loanType);
        interest.income = LoanFigures::interestKind(loan.loanType);
        interest.billTime = bill.billTime;
        interest.bid = bill.bid;
        interest.photos = bill.photos;
        interest.cid = bill.cid ? bill.cid : bill.toCid;
        interest.remark.reset();
        interest.extend3 = QString::number(loan.lid.value_or(0));
        interest.currencyCode = bill.currencyCode;
        interest.amount = split.interest;
        co_await BillOperations::setLoanAmount(interest, input.accountCurrency, split.interest);
        interestBill = interest;
    }
    const bool writesRepayment = split.repayment > 0;
    if (writesRepayment)
        co_await BillOperations::setLoanAmount(bill, input.accountCurrency, split.repayment);

    BillController &controller = BillController::instance();
    connection().transaction([&] {
        // The two bills of one payment share a relation group.
        std::optional<QString> relation = input.edited ? input.edited->relationId : std::nullopt;
        // A group is needed when two bills will exist: the repayment is written now or is already
        // stored. A new payment of interest alone gets none.
        if (writesInterest && (writesRepayment || input.edited)) {
            if (!relation || relation->isEmpty())
                relation = BillRelationWrites::newRelationId();
            interestBill->relationId = relation;
            bill.relationId = relation;
        }
        if (writesInterest) {
            result.interestRid = written(*interestBill).rid;
        } else if (interestBill && interestBill->rid) {
            // The edit left no interest. `interestBill` can be set here only through
            // `input.edited`, which is why that is dereferenced below.
            controller.deleteBill(*interestBill);
            // A group of the two alone is dissolved with it.
            if (std::optional<BillBean> stored = controller.billOf(input.edited->rid.value_or(0)))
                bill.relationId = stored->relationId;
        }
        if (writesRepayment) {
            result.repaymentRid = written(bill).rid;
        } else if (input.edited && input.edited->rid && bill.relationId != input.edited->relationId) {
            // The edited repayment keeps its amount and only joins the group.
            if (std::optional<BillBean> stored = controller.billOf(*input.edited->rid)) {
                // Only the relation changes on a freshly read row, so the form's other edits do
                // not reach it.
                stored->relationId = bill.relationId;
                written(*stored);
            }
        }
    });
    co_return result;
}

std::optional<QString> additionRefusal(const BillBean &bill)
{
    if (!bill.bid)
        return QStringLiteral("请选择账本");
    // Unlike a repayment, an addition has no interest to stand in for a missing amount.
    if (!(amountOf(bill) > 0))
        return QStringLiteral("请输入金额或利息收入");
    return std::nullopt;
}

QCoro::Task<BillBean> saveAddition(BillBean bill, std::optional<QString> accountCurrency)
{
    if (!bill.billTime)
        bill.billTime = Clock::now();
    // The conversion starts from the amount the bill itself holds, and a refusal in written()
    // reaches the caller as an exception.
    co_await BillOperations::setLoanAmount(bill, accountCurrency, amountOf(bill));
    co_return written(bill);
}

} // namespace LoanSave
