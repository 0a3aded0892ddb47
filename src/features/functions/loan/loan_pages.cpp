#include "features/functions/loan/loan_pages.h"

#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"

namespace {

void loanPageNotAvailable(const QString &page, const BillBean &bill)
{
    logInfo(QStringLiteral("%1 asked for bill %2; loans are not available yet").arg(page).arg(bill.rid.value_or(0)),
            QStringLiteral("Loan"));
    showToast(translate(QStringLiteral("该功能即将推出")));
}

} // namespace

QCoro::Task<> LoanAddPage::show(QWidget *, BillBean bill, std::optional<int>)
{
    loanPageNotAvailable(QStringLiteral("loan page"), bill);
    co_return;
}

QCoro::Task<> LoanPayPage::show(QWidget *, BillBean bill, std::optional<int>)
{
    loanPageNotAvailable(QStringLiteral("loan repayment page"), bill);
    co_return;
}

void LoanPayPage::syncInterestCurrency(BillBean &interest, const BillBean &repayment)
{
    interest.bid = repayment.bid;
    interest.cid = repayment.cid ? repayment.cid : repayment.toCid;
    interest.currencyCode = repayment.currencyCode;
    interest.payCode = repayment.payCode;
    interest.exchangerate = repayment.exchangerate;
}
