#include "core/managers/invoice_helper.h"

#include "common/file_logger.h"
#include "common/http_fetch.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/http/apis_util.h"
#include "core/managers/invoice_recognition.h"
#include "platform/pdf_text_extractor.h"
#include "platform/platform_registry.h"
#include "platform/text_recognizer.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool invoiceRunCancelled(const std::shared_ptr<HttpCancelToken> &token)
{
    return token && token->isCancelled();
}

} // namespace

QCoro::Task<QStringList> InvoiceHelper::pdfLines(QString filePath)
{
    try {
        QFile file(filePath);
        if (!file.exists() || QFileInfo(filePath).size() > PdfTextExtractor::kMaxBytes
            || !file.open(QIODevice::ReadOnly))
            co_return QStringList {};
        QByteArray bytes = file.readAll();
        file.close();
        if (bytes.isEmpty())
            co_return QStringList {};
        const QString text = co_await PdfTextExtractor::extractTextInBackground(std::move(bytes));
        co_return InvoiceRecognition::ocrLinesFromPlainText(InvoiceRecognition::foldRadicals(text));
    } catch (const std::exception &error) {
        logError(QStringLiteral("extractPdfText"), error);
    }
    co_return QStringList {};
}

QCoro::Task<QStringList> InvoiceHelper::pictureLines(QString filePath)
{
    TextRecognizer *recognizer = PlatformRegistry::instance().find<TextRecognizer>();
    if (!recognizer || !recognizer->isAvailable())
        co_return QStringList {};
    try {
        const QStringList texts = co_await recognizer->recognizeText(filePath);
        co_return InvoiceRecognition::linesFromRecognizedTexts(texts);
    } catch (const std::exception &error) {
        logError(QStringLiteral("recognizeText"), error);
    }
    co_return QStringList {};
}

QCoro::Task<QStringList> InvoiceHelper::textLinesForAiParse(QString filePath)
{
    if (filePath.isEmpty())
        co_return QStringList {};
    if (InvoiceRecognition::isPdfPath(filePath))
        co_return co_await pdfLines(filePath);
    co_return co_await pictureLines(filePath);
}

QCoro::Task<std::optional<InvoiceOcrParsed>>
InvoiceHelper::parseLocalFile(QString filePath, std::shared_ptr<HttpCancelToken> cancelToken, QDateTime defaultDate)
{
    if (filePath.isEmpty())
        co_return std::nullopt;
    const bool pdf = InvoiceRecognition::isPdfPath(filePath);
    const QStringList lines = pdf ? co_await pdfLines(filePath) : co_await pictureLines(filePath);
    if (invoiceRunCancelled(cancelToken))
        co_return std::nullopt;
    if (lines.isEmpty() && !pdf) {
        showToast(translate(QStringLiteral("未识别到内容")));
        co_return std::nullopt;
    }
    std::optional<double> amount;
    std::optional<QString> number;
    std::optional<QString> taxNumber;
    if (!lines.isEmpty()) {
        const QString joined = InvoiceRecognition::joinedText(lines);
        amount = InvoiceRecognition::extractAmount(joined);
        number = InvoiceRecognition::extractInvoiceNumber(joined);
        taxNumber = InvoiceRecognition::extractTaxNumber(joined);
    }
    // With lines only the lines travel; without, the file itself.
    const std::optional<EInvoiceOcrResult> server = co_await ApisUtil::ocrInvoiceInfo(cancelToken, filePath, lines);
    if (invoiceRunCancelled(cancelToken))
        co_return std::nullopt;
    if (server)
        co_return InvoiceRecognition::parsedFromServer(*server, amount, number, taxNumber, defaultDate);
    if (pdf) {
        showToast(translate(QStringLiteral("识别发票信息失败")));
        co_return std::nullopt;
    }
    co_return InvoiceRecognition::parsedFromLocal(amount, number, taxNumber, defaultDate);
}

bool InvoiceHelper::ensureInvoiceNumberAvailable(const std::optional<QString> &number,
                                                 std::optional<qint64> exceptInvId)
{
    if (!number || number->trimmed().isEmpty())
        return true;
    const std::optional<InvoiceBean> found = dbInstance().dao<InvoiceDao>().findWithNumber(number->trimmed());
    if (!found)
        return true;
    return exceptInvId && found->invId == exceptInvId;
}
