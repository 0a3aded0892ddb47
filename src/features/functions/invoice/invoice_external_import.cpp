/*
 * Takes a PDF through the recognition dialog, then either saves an invoice and passes its text
 * lines to bill recognition, or opens the editor on an unsaved invoice. runExternalPdfImport()
 * picks the way from a flag in the dialog's result. These coroutines can outlast the widget they
 * were given, so those that need it after a wait hold it in a QPointer. A step that yields nothing
 * ends the run early, in some cases with a toast.
 */
#include "features/functions/invoice/invoice_external_import.h"

#include "common/clock.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/accessibility_controller.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/invoice_helper.h"
#include "core/managers/invoice_recognition.h"
#include "features/desktop/external_file_import.h"
#include "features/functions/invoice/invoice_edit_page.h"
#include "features/functions/invoice/invoice_file_ocr_dialog.h"

#include <QPointer>
#include <QWidget>

QCoro::Task<> InvoiceExternalImport::runExternalPdfImport(QWidget *context, QString path)
{
    if (!context)
        co_return;
    QPointer<QWidget> guard(context);
    InvoiceFileOcrDialog::Inputs inputs;
    inputs.defaultDate = Clock::now();
    inputs.initialFilePath = path;
    inputs.pdfExternalImport = true;
    const std::optional<InvoiceOcrSheetResult> result = co_await InvoiceFileOcrDialog::show(context, inputs);
    // No result means the dialog ended without a confirmation; a null guard means the widget went
    // away during the wait.
    if (!result || !guard)
        co_return;
    if (result->recognizeBill)
        co_await pdfImportThenAiBill(guard, *result, path);
    else
        co_await openInvoiceEditFromPdfOcr(guard, *result);
}

QCoro::Task<> InvoiceExternalImport::pdfImportThenAiBill(QWidget *context, InvoiceOcrSheetResult result, QString path)
{
    QPointer<QWidget> guard(context);
    // The invoice is saved before the text is looked for, so it stays saved when no lines are
    // found or the widget is gone.
    const std::optional<InvoiceBean> saved = co_await InvoiceHelper::createIssuedInvoiceFromOcrResult(result);
    if (!saved || !saved->invId)
        co_return;
    // Lines the dialog already read are reused; the PDF is read again only when they are absent or
    // empty.
    QStringList lines = result.textLines.value_or(QStringList());
    if (lines.isEmpty())
        lines = co_await InvoiceHelper::textLinesForAiParse(path);
    if (lines.isEmpty()) {
        showToast(translate(QStringLiteral("未能从 PDF 提取文字，已保存发票，无法继续识别账单")));
        co_return;
    }
    showToast(translate(QStringLiteral("发票创建成功，开始识别账单")));
    if (!guard)
        co_return;
    // The lines go to the bill recognition; a PDF is no bill picture.
    co_await AccessibilityController::instance().onTextOrImageRecognized(lines, QString(),
                                                                         ExternalFileImport::presenterFor(guard));
}

QCoro::Task<> InvoiceExternalImport::openInvoiceEditFromPdfOcr(QWidget *context, InvoiceOcrSheetResult result)
{
    // A blank name stops here, before a merchant group would be made for it.
    const QString name = result.parsed.merchantName.value_or(QString()).trimmed();
    if (name.isEmpty()) {
        showToast(translate(QStringLiteral("未识别到商家，无法创建发票")));
        co_return;
    }
    const std::optional<CommonGroupBean> merchant = CommonGroupManager::instance().findOrCreateGroup(name);
    if (!merchant || !merchant->cmgid) {
        showToast(translate(QStringLiteral("创建商家失败")));
        co_return;
    }
    InvoiceBean invoice;
    invoice.merchantId = merchant->cmgid;
    invoice.invoiceTime = result.parsed.invoiceTime;
    invoice.status = 0;
    invoice.createTime = Clock::now();
    InvoiceRecognition::mergeParsedIntoInvoice(invoice, result.parsed, result.filePath);
    co_await InvoiceEditPage::show(context, std::move(invoice), std::nullopt, {result.filePath});
}
