#pragma once

#include "core/beans/invoice_ocr_parsed.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QStringList>

#include <memory>
#include <optional>

class HttpCancelToken;

// Invoice recognition of local files: text lines of a PDF (its text layer, read
// on a worker thread) or of a picture (the text recogniser), the local patterns
// over them, and the server's invoice recognition, which wins wherever it
// gives a value.
class InvoiceHelper
{
public:
    // The file's text lines; empty when it has none or on any failure.
    static QCoro::Task<QStringList> textLinesForAiParse(QString filePath);
    // The recognised fields; none when nothing was recognised, the run was
    // cancelled (nothing shown then) or it failed (said in a toast).
    static QCoro::Task<std::optional<InvoiceOcrParsed>>
    parseLocalFile(QString filePath, std::shared_ptr<HttpCancelToken> cancelToken, QDateTime defaultDate);
    // A blank number is available; otherwise none of the live invoices may
    // carry it, but the one of `exceptInvId`.
    static bool ensureInvoiceNumberAvailable(const std::optional<QString> &number,
                                             std::optional<qint64> exceptInvId = std::nullopt);

private:
    static QCoro::Task<QStringList> pdfLines(QString filePath);
    static QCoro::Task<QStringList> pictureLines(QString filePath);
};
