/*
 * Turns a picture or PDF into a stored invoice, and uploads, downloads and zips invoice
 * attachments. Reading runs from text lines through local extraction to the recognition service;
 * the local values are handed on with the service's answer, or stand alone when there is none.
 * Creating an invoice checks merchant, number and file first, then uploads, and inserts the row
 * last. Most failures end in an empty result, often with a toast, so callers must test what they
 * get; zipFilesForShare throws instead.
 */
#include "core/managers/invoice_helper.h"

#include "common/app_folders.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/zip_archive.h"
#include "common/http_fetch.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/http/apis_util.h"
#include "core/http/image_apis.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/invoice_recognition.h"
#include "platform/pdf_text_extractor.h"
#include "platform/platform_registry.h"
#include "platform/text_recognizer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QFileInfo>

namespace {

// Without a token the run cannot be cancelled. The test is repeated after each wait in
// parseLocalFile, since the user may cancel while the coroutine is suspended.
bool invoiceRunCancelled(const std::shared_ptr<HttpCancelToken> &token)
{
    return token && token->isCancelled();
}

// What an attachment uploads as: a PDF's own bytes (none past the size the
// text reader takes), a picture compressed to fit 1080 by 1080 in `format`.
std::optional<QByteArray> attachmentBytes(const QString &localPath, bool pdf, std::optional<CompressFormat> format)
{
    if (!pdf)
        return FileUtil::compressImageWithFile(localPath, QSizeF(1080, 1080), format);
    QFile file(localPath);
    // The size is checked before the file is read, so an oversized PDF is never loaded into
    // memory. Too large and unreadable both give none, which callers report as one failure.
    if (QFileInfo(localPath).size() <= PdfTextExtractor::kMaxBytes && file.open(QIODevice::ReadOnly))
        return file.readAll();
    return std::nullopt;
}

} // namespace

// Any failure gives an empty list, the same answer as for a PDF without text; an exception is
// logged as well. Callers therefore cannot tell a broken file from a scanned one.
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
        // The text is folded before it is split into lines, so the extraction of amount and
        // numbers works on the folded characters.
        co_return InvoiceRecognition::ocrLinesFromPlainText(InvoiceRecognition::foldRadicals(text));
    } catch (const std::exception &error) {
        logError(QStringLiteral("extractPdfText"), error);
    }
    co_return QStringList {};
}

QCoro::Task<QStringList> InvoiceHelper::pictureLines(QString filePath)
{
    // A platform without a usable recognizer is no error here: the empty list makes parseLocalFile
    // show its toast that nothing was recognized.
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

// Reads only the text and asks no service. It shows no toast, so telling the user about an empty
// list is up to the caller.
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
    // A picture without text ends here. A PDF without text goes on, because the service then gets
    // the file itself and may still read it.
    if (lines.isEmpty() && !pdf) {
        showToast(translate(QStringLiteral("未识别到内容")));
        co_return std::nullopt;
    }
    // Extracted before the service is asked, since the values are needed either way: beside its
    // answer, or as the only result when it gives none.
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
    // Has to come before the answer is looked at: a cancelled request without an answer would
    // otherwise be taken for a failed service and fill in local values or show a toast.
    if (invoiceRunCancelled(cancelToken))
        co_return std::nullopt;
    if (server)
        co_return InvoiceRecognition::parsedFromServer(*server, amount, number, taxNumber, defaultDate);
    // What was read from the file stays, for the user to check, rather than
    // dropping the file with it (offline, or the service failed).
    const bool readSomething = amount || number || taxNumber;
    // Only a PDF fails when nothing was read. A picture that reached this point had text lines, so
    // it returns a result even with amount, number and tax number all empty, but without the toast
    // about filled-in values.
    if (pdf && !readSomething) {
        showToast(translate(QStringLiteral("识别发票信息失败")));
        co_return std::nullopt;
    }
    InvoiceOcrParsed local = InvoiceRecognition::parsedFromLocal(amount, number, taxNumber, defaultDate);
    local.readLocallyOnly = true;
    if (readSomething)
        showToast(translate(QStringLiteral("识别服务不可用，已填入从文件读取的内容，请核对")));
    co_return local;
}

// An absent or blank number is available, so several invoices may go without one. When an invoice
// is edited, its own key is passed as the exception, otherwise its unchanged number would be found
// and refused as taken.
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

QCoro::Task<std::optional<InvoiceBean>> InvoiceHelper::createIssuedInvoiceFromOcrResult(InvoiceOcrSheetResult result)
{
    const QString path = result.filePath.trimmed();
    if (path.isEmpty())
        co_return std::nullopt;
    // The reference stays valid across the wait because the result was passed by value and lives
    // in the coroutine's frame.
    const InvoiceOcrParsed &parsed = result.parsed;
    co_return co_await createIssuedInvoiceFromLocalFile(parsed.amount, path, parsed.invoiceTime,
                                                        parsed.merchantName.value_or(QString()).trimmed(),
                                                        parsed.number, std::nullopt, parsed.taxNumber);
}

QCoro::Task<std::optional<InvoiceBean>>
InvoiceHelper::createIssuedInvoiceFromLocalFile(std::optional<double> amount, QString localPath,
                                                std::optional<QDateTime> invoiceTime, QString merchantName,
                                                std::optional<QString> number, std::optional<qint64> rgId,
                                                std::optional<QString> taxNumber)
{
    const QString merchant = merchantName.trimmed();
    if (merchant.isEmpty()) {
        showToast(translate(QStringLiteral("未识别到商家，无法创建发票")));
        co_return std::nullopt;
    }
    // The checks for merchant and number come before findOrCreateGroup, so a refused invoice does
    // not leave a new merchant group behind.
    if (!ensureInvoiceNumberAvailable(number)) {
        showToast(translate(QStringLiteral("该发票号已存在")));
        co_return std::nullopt;
    }
    // Blank text is stored as none, in line with ensureInvoiceNumberAvailable, which treats a
    // blank number as no number.
    const auto blankAsNone = [](const std::optional<QString> &text) -> std::optional<QString> {
        if (!text || text->trimmed().isEmpty())
            return std::nullopt;
        return text->trimmed();
    };
    const std::optional<QString> cleanNumber = blankAsNone(number);
    const std::optional<QString> cleanTax = blankAsNone(taxNumber);
    const std::optional<CommonGroupBean> group = CommonGroupManager::instance().findOrCreateGroup(merchant);
    if (!group || !group->cmgid) {
        showToast(translate(QStringLiteral("创建商家失败")));
        co_return std::nullopt;
    }
    if (!QFileInfo(localPath).isFile()) {
        showToast(translate(QStringLiteral("附件文件不存在")));
        co_return std::nullopt;
    }
    // The guard is hidden before each toast and on each way out, so that no message appears while
    // the loading display is still up.
    LoadingGuard loading;
    try {
        const bool pdf = InvoiceRecognition::isPdfPath(localPath);
        const std::optional<QByteArray> bytes = attachmentBytes(localPath, pdf, CompressFormat::jpeg);
        if (!bytes || bytes->isEmpty()) {
            loading.hide();
            showToast(translate(QStringLiteral("附件处理失败")));
            co_return std::nullopt;
        }
        // The extension has to match what attachmentBytes produced: a PDF keeps its own bytes and
        // names its content type, while a picture was compressed to JPEG above.
        const QString url = pdf ? co_await Apis::uploadImage(*bytes, QStringLiteral("invoice"), QStringLiteral("pdf"),
                                                             QStringLiteral("application/pdf"))
                                : co_await Apis::uploadImage(*bytes, QStringLiteral("invoice"), QStringLiteral("jpeg"));
        if (url.isEmpty()) {
            loading.hide();
            showToast(translate(QStringLiteral("附件上传失败")));
            co_return std::nullopt;
        }
        // Built only once the upload has returned an address, so a failed upload leaves no row
        // without its attachment.
        InvoiceBean invoice;
        invoice.rgId = rgId;
        invoice.merchantId = group->cmgid;
        invoice.taxNumber = cleanTax;
        invoice.number = cleanNumber;
        invoice.amount = amount;
        invoice.invoiceTime = invoiceTime;
        invoice.status = 1;
        invoice.createTime = QDateTime::currentDateTime();
        invoice.setFileUrls({url});
        // The new key goes into the returned invoice, so the caller can update or link it without
        // reading it back.
        invoice.invId = dbInstance().dao<InvoiceDao>().insertInvoice(invoice);
        loading.hide();
        co_return invoice;
    } catch (const std::exception &error) {
        logError(QStringLiteral("createIssuedInvoiceFromLocalFile"), error);
    }
    loading.hide();
    showToast(translate(QStringLiteral("创建发票失败")));
    co_return std::nullopt;
}

// Looks at the prefix alone; whether the address can be parsed is decided in downloadToTemp.
bool InvoiceHelper::isRemoteAttachmentUrl(const QString &entry)
{
    const QString trimmed = entry.trimmed();
    return trimmed.startsWith(QStringLiteral("http://")) || trimmed.startsWith(QStringLiteral("https://"));
}

bool InvoiceHelper::hasInvoiceIdentity(const InvoiceBean &invoice)
{
    return invoice.taxNumber && !invoice.taxNumber->trimmed().isEmpty() && invoice.number
           && !invoice.number->trimmed().isEmpty();
}

QCoro::Task<std::optional<QString>> InvoiceHelper::uploadInvoiceFile(QString localPath)
{
    // No loading display is raised here: uploadPendingLocalAttachments keeps one up over all its
    // files, and other callers have to bring their own.
    if (!QFileInfo(localPath).isFile()) {
        showToast(translate(QStringLiteral("附件文件不存在")));
        co_return std::nullopt;
    }
    try {
        const bool pdf = InvoiceRecognition::isPdfPath(localPath);
        const std::optional<QByteArray> bytes = attachmentBytes(localPath, pdf, std::nullopt);
        if (!bytes || bytes->isEmpty()) {
            showToast(translate(QStringLiteral("附件处理失败")));
            co_return std::nullopt;
        }
        const QString url = pdf ? co_await Apis::uploadImage(*bytes, QStringLiteral("invoice"), QStringLiteral("pdf"),
                                                             QStringLiteral("application/pdf"))
                                : co_await Apis::uploadImage(*bytes, QStringLiteral("invoice"), QStringLiteral("webp"));
        // An empty address falls through to the same toast as a caught exception, so a returned
        // value is never empty.
        if (!url.isEmpty())
            co_return url;
    } catch (const std::exception &error) {
        logError(QStringLiteral("uploadInvoiceFile"), error);
    }
    showToast(translate(QStringLiteral("附件上传失败")));
    co_return std::nullopt;
}

// The invoice is taken by reference and written after the waits, so the caller must keep it alive
// until the task ends. It is changed only when every upload has worked; on failure it still names
// the local paths. Storing the changed invoice is left to the caller.
QCoro::Task<bool> InvoiceHelper::uploadPendingLocalAttachments(InvoiceBean &invoice, QStringList pickedLocalPaths)
{
    const QStringList entries = invoice.fileUrls();
    if (entries.isEmpty())
        co_return true;
    LoadingGuard loading;
    QStringList uploaded;
    try {
        for (const QString &entry : entries) {
            // Only paths the user picked are uploaded. Remote addresses and local paths that are
            // not among the picked ones stay in the list as they are, in their old position.
            if (isRemoteAttachmentUrl(entry) || !pickedLocalPaths.contains(entry)) {
                uploaded.append(entry);
                continue;
            }
            const std::optional<QString> url = co_await uploadInvoiceFile(entry);
            if (!url || url->isEmpty()) {
                loading.hide();
                co_return false;
            }
            uploaded.append(*url);
        }
    } catch (...) {
        // Hides the loading display before the exception goes on to the caller, who still has to
        // handle it.
        loading.hide();
        throw;
    }
    uploaded.removeAll(QString());
    invoice.setFileUrls(uploaded);
    loading.hide();
    co_return true;
}

QCoro::Task<PrepareShareFilesResult> InvoiceHelper::prepareShareFiles(QList<InvoiceBean> invoices)
{
    PrepareShareFilesResult result;
    // Address to local file, so an attachment named by two invoices is downloaded once. The file's
    // existence is checked again on each hit, because temporary files can disappear during the
    // run.
    QMap<QString, QString> downloaded;
    for (const InvoiceBean &invoice : invoices) {
        for (const QString &raw : invoice.fileUrls()) {
            const QString entry = raw.trimmed();
            // Local entries are passed over without counting as failed, so the result covers
            // remote attachments only.
            if (entry.isEmpty() || !isRemoteAttachmentUrl(entry))
                continue;
            const auto known = downloaded.constFind(entry);
            if (known != downloaded.constEnd() && QFileInfo::exists(*known)) {
                if (!result.localPaths.contains(*known))
                    result.localPaths.append(*known);
                continue;
            }
            // A failed address is not kept in the map: a later invoice that names it tries again,
            // while the failure list holds it once.
            const std::optional<QString> path = co_await downloadToTemp(entry);
            if (path) {
                downloaded.insert(entry, *path);
                if (!result.localPaths.contains(*path))
                    result.localPaths.append(*path);
            } else if (!result.failedUrls.contains(entry)) {
                result.failedUrls.append(entry);
            }
        }
    }
    co_return result;
}

QCoro::Task<std::optional<QString>> InvoiceHelper::downloadToTemp(QString url)
{
    try {
        const QUrl address(url.trimmed());
        // Tested on the parsed address, so other schemes such as file are refused before a request
        // is made.
        const QString scheme = address.scheme().toLower();
        if (!address.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
            co_return std::nullopt;
        // The extension comes from the address and becomes part of a file name, so only 1 to 5
        // letters or digits are taken: "/a/b.pdf" gives "pdf", while "/a/b" and "/a/b.x-y" both
        // give "bin".
        static const QRegularExpression plainExtension(QStringLiteral("^[A-Za-z0-9]{1,5}$"));
        QString extension = QFileInfo(address.path()).suffix();
        if (!plainExtension.match(extension).hasMatch())
            extension = QStringLiteral("bin");
        const QString path = FileUtil::generateCacheFilePath(extension);
        const HttpAnswer answer = co_await downloadToFile(QNetworkRequest(address), path);
        // An answer without an error is not enough: the path is returned only when the file is
        // really there.
        if (answer.errorString.isEmpty() && QFileInfo::exists(path))
            co_return path;
    } catch (const std::exception &error) {
        logError(QStringLiteral("downloadToTemp"), error);
    }
    co_return std::nullopt;
}

QString InvoiceHelper::uniqueEntryName(const QString &path, const QSet<QString> &taken)
{
    QString name = QFileInfo(path).fileName();
    // The name becomes both a file in the working folder and an entry in the archive, so
    // separators are taken out. A path ending in ".." shrinks to "." here and is then named
    // "attachment".
    name.remove(QLatin1Char('/'));
    name.remove(QLatin1Char('\\'));
    name.replace(QStringLiteral(".."), QStringLiteral("."));
    if (name.isEmpty() || name == QStringLiteral("."))
        name = QStringLiteral("attachment");
    if (!taken.contains(name))
        return name;
    // Only a dot after the first character starts an extension: a second "invoice.pdf" becomes
    // "invoice (2).pdf", while a second ".pdf" becomes ".pdf (2)".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int number = 2;; ++number) {
        const QString candidate = stem + QStringLiteral(" (%1)").arg(number) + extension;
        if (!taken.contains(candidate))
            return candidate;
    }
}

QString InvoiceHelper::zipFilesForShare(const QStringList &localPaths, const QString &folderPrefix,
                                        const QString &zipName)
{
    const QString temporary = appTemporaryPath();
    // The time in milliseconds separates the working folders of different runs.
    const QString folder = temporary + QLatin1Char('/') + folderPrefix + QLatin1Char('_')
                           + QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString attachments = folder + QStringLiteral("/attachments");
    if (!QDir().mkpath(attachments))
        throw AppException(QStringLiteral("没有可压缩的发票附件"));
    try {
        QList<ZipArchive::Entry> entries;
        QSet<QString> taken;
        for (const QString &path : localPaths) {
            // Missing files are left out silently; the call fails only when not one file remains.
            if (!QFileInfo(path).isFile())
                continue;
            const QString name = uniqueEntryName(path, taken);
            // QFile::copy does not overwrite, so two attachments of the same name would fail here
            // without uniqueEntryName.
            if (!QFile::copy(path, attachments + QLatin1Char('/') + name))
                throw AppException(QStringLiteral("附件处理失败"));
            taken.insert(name);
        }
        if (taken.isEmpty())
            throw AppException(QStringLiteral("没有可压缩的发票附件"));
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            QFile reader(file);
            if (!reader.open(QIODevice::ReadOnly))
                throw AppException(QStringLiteral("附件处理失败"));
            // Names are relative to the working folder, so entries read "attachments/invoice.pdf"
            // and no device path gets into the archive. All contents are held in memory until the
            // archive is packed.
            entries.append({QDir(folder).relativeFilePath(file), reader.readAll()});
        }
        const QByteArray archive = ZipArchive::packMany(entries);
        // Only the last part of the given name is used, which puts the archive directly into the
        // temporary folder, beside the working folder and not in it. It therefore outlives the
        // clean-up below.
        const QString zipPath = temporary + QLatin1Char('/') + QFileInfo(zipName).fileName();
        // QSaveFile puts the file under its final name only at commit, so a failed write leaves no
        // half archive there.
        QSaveFile out(zipPath);
        if (!out.open(QIODevice::WriteOnly) || out.write(archive) != archive.size() || !out.commit())
            throw AppException(QStringLiteral("附件处理失败"));
        FileUtil::delDir(folder, true);
        return zipPath;
    } catch (...) {
        // The copies are removed on failure too, then the caller gets the original exception.
        FileUtil::delDir(folder, true);
        throw;
    }
}
