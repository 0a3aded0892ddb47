/*
 * Plugs the loan pages into three shared registries: the More page builders, the bill detail
 * sheet's services and the contact page's hooks. Each gets a callback that builds or opens a page
 * only when it is invoked, so this has to run before the first of those entries is used.
 */
#include "features/functions/loan/loan_routes.h"

#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/cash_manager.h"
#include "features/functions/contact/contact_page.h"
#include "features/functions/loan/loan_detail_page.h"
#include "features/functions/loan/loan_edit_page.h"
#include "features/functions/loan/loan_manager_page.h"
#include "features/functions/loan/loan_pages.h"
#include "features/home/more/overview_more.h"
#include "widgets/sheet/bill_detail_sheet.h"

void installLoanPages()
{
    MorePages::setPageBuilder(MoreEntry::loan, [](QWidget *, const QVariant &payload) -> QWidget * {
        return new LoanManagerPage(MorePages::bookOfPayload(payload));
    });
    BillDetailSheetServices &services = BillDetailSheetServices::instance();
    services.loanAddPage = &LoanAddPage::show;
    services.loanPayPage = &LoanPayPage::show;
    // The sheet hands over just a loan id, so the loan is looked up at the moment of opening; an
    // id without a loan ends in a toast, not a page.
    services.loanDetailPage = [](QWidget *context, qint64 lid, std::optional<int>) {
        const std::optional<LoanBean> loan = CashManager::instance().loanOf(lid);
        if (!loan) {
            logInfo(QStringLiteral("loan %1 not found").arg(lid), QStringLiteral("Loan"));
            showToast(translate(QStringLiteral("操作失败")));
            return;
        }
        // This callback returns nothing and cannot wait: the task runs on by itself and its bool
        // is dropped.
        QCoro::Task<bool> opening = LoanDetailPage::pushOrShow(context, *loan);
        Q_UNUSED(opening);
    };
    ContactPageHooks &contact = ContactPageHooks::instance();
    contact.openLoanDetail = [](QWidget *context, LoanBean loan, bool fromContact) -> QCoro::Task<> {
        co_await LoanDetailPage::pushOrShow(context, std::move(loan), fromContact);
    };
    contact.openLoanEditor = [](QWidget *context, LoanBean loan) -> QCoro::Task<> {
        co_await LoanEditPage::pushOrShow(context, std::move(loan));
    };
}
