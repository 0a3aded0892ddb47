/*
 * Connects the invoice screens to the rest of the program by filling in hooks that other features
 * call. Those features hold only a function, so they can open an invoice, import a PDF or embed
 * the link panel without including the invoice pages. Nothing is opened here; the function has to
 * run before the first of these hooks is used.
 */
#include "features/functions/invoice/invoice_routes.h"

#include "app/app_navigator.h"
#include "features/desktop/external_file_import.h"
#include "features/functions/bill_edit/bill_edit_parts_services.h"
#include "features/functions/invoice/invoice_detail_sheet.h"
#include "features/functions/invoice/invoice_edit_page.h"
#include "features/functions/invoice/invoice_external_import.h"
#include "features/functions/invoice/invoice_link_sheet.h"
#include "features/functions/invoice/invoice_manager_page.h"
#include "features/functions/merchant/merchant_detail_page.h"
#include "features/functions/reimburse/reimburse_group_detail_page.h"
#include "features/home/more/overview_more.h"
#include "common/translation_service.h"
#include "widgets/dialogs/zy_dialog.h"

void installInvoicePages()
{
    // The builder makes a new page for each call and ignores both arguments, so the page starts
    // without a parent.
    MorePages::setPageBuilder(MoreEntry::invoiceManager,
                              [](QWidget *, const QVariant &) -> QWidget * { return new InvoiceManagerPage; });
    // A new invoice in the titled dialog, a stored one in its details: the
    // same from a merchant's page and from a reimbursement project's.
    const auto openInvoice = [](QWidget *context, InvoiceBean invoice) -> QCoro::Task<> {
        if (!invoice.invId) {
            co_await InvoiceEditPage::show(context, std::move(invoice), translate(QStringLiteral("新建发票")));
            co_return;
        }
        // The sheet is shown without the dialog's own header, unlike the edit page above, which is
        // given a title.
        ZyDialogOptions options;
        options.showHeader = false;
        options.constraintsType = ZyDialogConstraintsType::fixed400x70;
        co_await showZyDialog(context, new InvoiceDetailSheet(std::move(invoice)), options);
    };
    // Both hooks get a copy of the same lambda. It captures nothing, which matters for a
    // coroutine: captures live in the lambda object and not in the suspended coroutine.
    MerchantPageHooks::instance().openInvoice = openInvoice;
    ReimburseInvoiceOpeners::instance().openInvoice = openInvoice;
    // The detail sheet's "报销分组" row opens the project's page.
    InvoiceDetailSheet::reimburseGroupOpener() = [](QWidget *context, qint64 cmgid) -> QCoro::Task<> {
        co_await openReimburseGroupPage(context, cmgid);
    };
    // No page asks for this import, so the global navigator stands in as its context. The path is
    // taken by value to last through the wait.
    ExternalFileImport::hooks().importPdfInvoice = [](QString path) -> QCoro::Task<> {
        co_await InvoiceExternalImport::runExternalPdfImport(AppNavigator::global(), std::move(path));
    };
    // An ordinary function, not a coroutine: it returns the panel at once, and the choice comes
    // back later through `onResult`.
    BillEditPartsServices::instance().invoiceLinkPanel
        = [](const BillBean &bill, std::optional<InvoiceBean> linked,
             std::function<void(std::optional<InvoiceBean>)> onResult) -> QWidget * {
        return new InvoiceLinkSheetPanel(bill, std::move(linked), std::move(onResult));
    };
}
