#pragma once

#include "core/beans/invoice_ocr_parsed.h"
#include "core/db/beans/invoice_bean.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

class HttpCancelToken;

// The local files made from invoice attachments for sharing, and the
// addresses whose download failed, each distinct in the order first met.
struct PrepareShareFilesResult
{
    QStringList localPaths;
    QStringList failedUrls;
};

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

    // Uploads the file and inserts an issued invoice of the merchant of that
    // name (found, restored or created); none after a failure toast.
    static QCoro::Task<std::optional<InvoiceBean>>
    createIssuedInvoiceFromLocalFile(std::optional<double> amount, QString localPath, std::optional<QDateTime> invoiceTime,
                                     QString merchantName, std::optional<QString> number, std::optional<qint64> rgId,
                                     std::optional<QString> taxNumber);
    static QCoro::Task<std::optional<InvoiceBean>> createIssuedInvoiceFromOcrResult(InvoiceOcrSheetResult result);

    // --- attachments ---

    static constexpr int kMaxAttachments = 3;
    static constexpr qint64 kMaxPdfBytes = 1'048'576;

    // Trimmed, it starts with "http://" or "https://".
    static bool isRemoteAttachmentUrl(const QString &entry);
    // Both the number and the tax id are present after trimming.
    static bool hasInvoiceIdentity(const InvoiceBean &invoice);
    // Uploads one local file under the tag "invoice" (a PDF as it is, a
    // picture recompressed); none after a failure toast.
    static QCoro::Task<std::optional<QString>> uploadInvoiceFile(QString localPath);
    // Uploads the local entries the user picked in this edit and puts their
    // addresses in their places; other local entries (of stored rows) are
    // neither opened nor sent and stay as they are. The first failure ends
    // the run with `files` unchanged.
    static QCoro::Task<bool> uploadPendingLocalAttachments(InvoiceBean &invoice, QStringList pickedLocalPaths);
    // Downloads every remote attachment once into the temporary folder.
    // Local entries of stored rows are not shared.
    static QCoro::Task<PrepareShareFilesResult> prepareShareFiles(QList<InvoiceBean> invoices);
    // An http(s) address into a new temporary file; none on any failure.
    static QCoro::Task<std::optional<QString>> downloadToTemp(QString url);
    // The zip in the temporary folder with the existing files under
    // "attachments/", same base names numbered " (2)", " (3)". Throws
    // AppException "没有可压缩的发票附件" when none exists; its working
    // folder is removed in every case.
    static QString zipFilesForShare(const QStringList &localPaths, const QString &folderPrefix,
                                    const QString &zipName);
    // The base name an entry gets: separators and ".." taken out, and a
    // number before the extension when `taken` already holds the name.
    static QString uniqueEntryName(const QString &path, const QSet<QString> &taken);

private:
    static QCoro::Task<QStringList> pdfLines(QString filePath);
    static QCoro::Task<QStringList> pictureLines(QString filePath);
};
