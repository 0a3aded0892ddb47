/*
 * Calls the utility service for two jobs: reading invoice data and cutting out a picture. Both
 * first need a configured host and give up early without one. Invoice reading goes through
 * HttpController and yields a record or none, showing refusals itself. The cut-out runs on its own
 * network client, gathers the answer under a size limit, writes it to a private cache file and
 * reports the outcome in an envelope without showing anything.
 */
#include "core/http/apis_util.h"

#include "common/bounded_json.h"
#include "common/http_fetch.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/private_files.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/e_invoice_ocr_result.h"
#include "core/controllers/user_controller.h"
#include "core/http/http_controller.h"
#include "core/http/response_bean.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>

#include <QCoro/QCoroNetworkReply>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

ResponseBean cutoutError(const QString &message)
{
    return ResponseBean {QStringLiteral("error"), message, nullptr};
}

bool isEmptyText(const std::optional<QString> &text)
{
    // A missing field and one sent as "" count the same when deciding whether an invoice was read.
    return !text || text->isEmpty();
}

} // namespace

QCoro::Task<std::optional<EInvoiceOcrResult>> ApisUtil::ocrInvoiceInfo(std::shared_ptr<HttpCancelToken> cancelToken,
                                                                       QString filePath, QStringList texts)
{
    const QString path = filePath.trimmed();
    const bool hasPath = !path.isEmpty();
    // Checked before the host lookup, so a call with nothing to read ends silently.
    if (!hasPath && texts.isEmpty())
        co_return std::nullopt;
    HttpController &http = HttpController::instance();
    const QString host = http.utilHost();
    if (host.isEmpty()) {
        logInfo(QStringLiteral("no utility host configured"), QStringLiteral("ocrInvoiceInfo"));
        co_return std::nullopt;
    }
    Json params = Json::object();
    // The type follows the path even when text lines are sent instead of the file: "scan.PDF"
    // gives "pdf", while lines without a path give "image".
    params["ocr_type"] = hasPath && path.toLower().endsWith(QLatin1String(".pdf")) ? "pdf" : "image";
    // The parameter is moved into the options on the next line, so this second reference is what
    // lets the code ask after the wait whether the run was cancelled.
    const std::shared_ptr<HttpCancelToken> token = cancelToken;
    RequestOptions options {.checkAuth = true, .cancelToken = std::move(cancelToken)};
    // Text lines take precedence: when there are some, neither the file nor its name is sent.
    if (hasPath && texts.isEmpty()) {
        // The base name only: the folders of a local path name the user and
        // the disk's layout; the file itself travels as the upload.
        params["file_path"] = QFileInfo(path).fileName().toStdString();
        options.file = path;
    }
    // "ocr_texts" is sent in either case, as an empty array when the file is uploaded.
    Json lines = Json::array();
    for (const QString &line : texts)
        lines.push_back(line.toStdString());
    params["ocr_texts"] = std::move(lines);
    options.params = std::move(params);
    const ResponseBean answer = co_await http.request(host + QStringLiteral("ai/ocr_invoice/"), std::move(options));
    if (!answer.success()) {
        // A run the user abandoned is no failure to report.
        if (!token || !token->isCancelled())
            showLongToast(answer.shownMessage());
        co_return std::nullopt;
    }
    if (!answer.data.is_object())
        co_return std::nullopt;
    try {
        EInvoiceOcrResult result = EInvoiceOcrResult::fromJson(answer.data);
        // An "ok" answer in which these seven fields are all missing or empty counts as nothing
        // read. One of them, such as the total alone, is enough to return the record.
        if (isEmptyText(result.sellerName) && isEmptyText(result.sellerTaxNo) && isEmptyText(result.buyerName)
            && isEmptyText(result.buyerTaxNo) && isEmptyText(result.invoiceNo) && !result.invoiceTime
            && !result.amountTotal)
            co_return std::nullopt;
        co_return result;
    } catch (const std::exception &error) {
        logError(QStringLiteral("ocrInvoiceInfo"), error);
    }
    co_return std::nullopt;
}

QString ApisUtil::cutoutContentType(const QString &fileName)
{
    // The text after the last dot decides, in any letter case: "a.b.PNG" gives "image/png". Names
    // without a dot and unknown extensions fall back to "image/jpeg".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (extension == QLatin1String("png") || extension == QLatin1String("webp") || extension == QLatin1String("gif"))
        return QStringLiteral("image/") + extension;
    return QStringLiteral("image/jpeg");
}

QCoro::Task<ResponseBean> ApisUtil::imageCutout(QString filePath)
{
    const QString host = HttpController::instance().utilHost();
    if (host.isEmpty())
        co_return cutoutError(QStringLiteral("图片处理失败: ") + QStringLiteral("no utility host"));
    // Just the part after the last slash is sent as the upload's name, so the local folders stay
    // out of the request.
    const QString fileName = filePath.section(QLatin1Char('/'), -1);
    auto *file = new QFile(filePath);
    if (!file->open(QIODevice::ReadOnly)) {
        const QString reason = file->errorString();
        delete file;
        co_return cutoutError(QStringLiteral("图片处理失败: ") + reason);
    }
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // The body device is read while the upload runs, so the file must outlive this setup. It
    // belongs to the form, and the form later to the reply, so deleting the reply frees all three.
    file->setParent(form);
    QHttpPart image;
    image.setHeader(QNetworkRequest::ContentDispositionHeader,
                    QStringLiteral("form-data; name=\"image\"; filename=\"%1\"").arg(fileName));
    image.setHeader(QNetworkRequest::ContentTypeHeader, cutoutContentType(fileName));
    image.setBodyDevice(file);
    form->append(image);

    QNetworkRequest request {QUrl(host + QStringLiteral("image/process_cutout/"))};
    // Redirects are not followed, so the picture and the bearer token go to the configured host
    // alone; a 3xx answer ends below as a status other than 200.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(kCutoutTimeoutMs);
    if (const std::optional<QString> token = UserController::instance().token(); token && !token->isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    // Its own client: no base address, no device block, no answer check.
    auto *network = new QNetworkAccessManager;
    QNetworkReply *reply = network->post(request, form);
    form->setParent(reply);
    // Both locals are captured by reference in the two handlers, which is why the handlers are
    // disconnected before this coroutine can return.
    QByteArray body;
    bool tooLarge = false;
    const QMetaObject::Connection announcing = QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        // Stops a large answer as soon as its headers announce it: the limit is 20 * 1024 * 1024 =
        // 20971520 bytes. A missing length reads as 0 and passes, leaving the check to the bytes
        // counted below.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxCutoutBytes && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    const QMetaObject::Connection reading = QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        body.append(reply->readAll());
        if (body.size() > kMaxCutoutBytes && !tooLarge) {
            // Set before abort(), because aborting emits further signals at once; the flag keeps
            // them from aborting again and marks the cause as size.
            tooLarge = true;
            reply->abort();
        }
    });
    if (!reply->isFinished())
        co_await reply;
    QObject::disconnect(announcing);
    QObject::disconnect(reading);
    // Picks up bytes still buffered after the last readyRead; the size is checked once more below
    // because of them.
    if (!tooLarge && reply->isOpen())
        body.append(reply->readAll());
    // Status, type and error are copied out before the reply is handed over for deletion.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    const QString transferError = reply->error() == QNetworkReply::NoError
        ? QString()
        : QStringLiteral("network error %1").arg(int(reply->error()));
    reply->deleteLater();
    network->deleteLater();

    // Size comes first, since an aborted reply also carries a network error that would hide the
    // real reason.
    if (tooLarge || body.size() > kMaxCutoutBytes)
        co_return cutoutError(QStringLiteral("图片处理失败: ") + QStringLiteral("answer too large"));
    // The status attribute reads as 0 when no HTTP answer arrived, for instance on a refused
    // connection.
    if (status == 0)
        co_return cutoutError(QStringLiteral("图片处理失败: ") + transferError);
    if (status != 200)
        co_return cutoutError(QStringLiteral("图片处理失败，状态码: ") + QString::number(status));
    // A 200 answer that is no picture is taken as the service's own JSON envelope and returned
    // with the state it carries. Text that cannot be parsed is quoted in the error message.
    if (!contentType.startsWith(QLatin1String("image/"))) {
        const QString text = QString::fromUtf8(body);
        try {
            const Json json = BoundedJson::parseOrdered(body.toStdString());
            co_return ResponseBean::fromJson(json);
        } catch (const std::exception &) {
            co_return cutoutError(QStringLiteral("服务器返回错误: ") + text);
        }
    }
    const QString path = FileUtil::generateCacheFilePath(QStringLiteral("webp"));
    QSaveFile output(path);
    // The permissions are set before the bytes are written, so the picture is never on disk with
    // wider access. QSaveFile puts the file in place at commit(), so a failed or short write
    // leaves no partial picture under the path.
    if (!output.open(QIODevice::WriteOnly) || !output.setPermissions(privateFilePermissions())
        || output.write(body) != body.size() || !output.commit())
        co_return cutoutError(QStringLiteral("图片处理失败: ") + output.errorString());
    co_return ResponseBean {QStringLiteral("ok"), QStringLiteral("图片处理成功"), Json(path.toStdString())};
}
