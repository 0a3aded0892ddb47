#pragma once

#include "core/beans/invoice_ocr_parsed.h"

#include <QString>

#include <QCoro/QCoroTask>

class QWidget;

// A PDF opened with the application or dropped on its window: the
// recognition dialog in its PDF mode, then either an issued invoice saved at
// once with its lines handed to the bill recognition, or the editor on the
// recognised invoice (nothing saved until the user saves there).
namespace InvoiceExternalImport {

QCoro::Task<> runExternalPdfImport(QWidget *context, QString path);
// The two branches after the dialog.
QCoro::Task<> pdfImportThenAiBill(QWidget *context, InvoiceOcrSheetResult result, QString path);
QCoro::Task<> openInvoiceEditFromPdfOcr(QWidget *context, InvoiceOcrSheetResult result);

} // namespace InvoiceExternalImport
