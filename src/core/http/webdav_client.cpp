#include "core/http/webdav_client.h"

#include "common/errors.h"
#include "common/file_logger.h"
#include "common/http_fetch.h"
#include "core/http/http_controller.h"
#include "core/http/webdav_exception.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringList>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

// The request traces are off unless QT_LOGGING_RULES turns on "pimo.webdav.debug".
Q_LOGGING_CATEGORY(lcWebdav, "pimo.webdav", QtInfoMsg)

const QString kWebdavLogTag = QStringLiteral("webdav");

// For the trace lines: an address typed with "user:password@" keeps them to itself.
QString traceableAddress(const QString &address)
{
    const QUrl url(address, QUrl::TolerantMode);
    return url.userInfo().isEmpty() ? address : url.toString(QUrl::RemoveUserInfo);
}

QString printedCodes(const QList<int> &codes)
{
    QStringList printed;
    for (const int code : codes)
        printed.append(QString::number(code));
    return QLatin1Char('[') + printed.join(QStringLiteral(", ")) + QLatin1Char(']');
}

WebDavException refusedStatus(const QByteArray &method, const QString &path, const QList<int> &accepted, int status)
{
    return WebDavException(QStringLiteral("operation failed method:%1 path:%2 exceptionCodes:%3 statusCode:%4")
                               .arg(QString::fromLatin1(method), path, printedCodes(accepted))
                               .arg(status),
                           status);
}

// The path of `url` with "." and ".." resolved, decoded, so that a request
// cannot leave the credentials' folder by spelling its path differently.
QString credentialPath(const QUrl &url)
{
    return url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyDecoded);
}

int portOrDefault(const QUrl &url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

// Errors of the connection itself rather than an HTTP status mapped to an
// error (Qt numbers those from 201 on).
bool isWebdavTransportError(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && int(error) < int(QNetworkReply::ContentAccessDenied);
}

} // namespace

WebdavClient::WebdavClient(QString baseUrl, QString user, QString password)
    : baseUrl_(std::move(baseUrl))
    , authorization_("Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64())
    , credentialScope_(QUrl(baseUrl_, QUrl::TolerantMode))
    , network_(std::make_unique<QNetworkAccessManager>())
    , sleeper_([](std::chrono::milliseconds delay) { return QCoro::sleepFor(delay); })
    , jitter_([] { return 0.75 + QRandomGenerator::global()->bounded(0.5); })
{
    // Redirect targets are judged by the operations themselves.
    network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

WebdavClient::~WebdavClient() = default;

QString WebdavClient::getUrl(const QString &path) const
{
    QString url = baseUrl_;
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    const QString folder = cwd_.startsWith(QLatin1Char('/')) ? cwd_.mid(1) : cwd_;
    if (!folder.isEmpty())
        url += QLatin1Char('/') + folder;
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    url += path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    qCDebug(lcWebdav).noquote() << "[webdav] getUrl: path=" + path + ", _baseUrl=" + traceableAddress(baseUrl_)
            + ", _cwd=" + cwd_ + ", result=" + traceableAddress(url);
    return url;
}

std::chrono::milliseconds WebdavClient::retryDelay(int failedAttempts, double factor)
{
    const double base = 200.0 * std::ldexp(1.0, std::clamp(failedAttempts, 0, 31));
    return std::chrono::milliseconds(qint64(std::min(base * factor, 30000.0)));
}

bool WebdavClient::carriesCredentials(const QUrl &url) const
{
    if (url.scheme() != credentialScope_.scheme() || url.host() != credentialScope_.host()
        || portOrDefault(url) != portOrDefault(credentialScope_))
        return false;
    QString scopePath = credentialPath(credentialScope_);
    if (!scopePath.endsWith(QLatin1Char('/')))
        scopePath += QLatin1Char('/');
    // The base folder itself, with or without its trailing "/", or anything under it.
    const QString path = credentialPath(url);
    return path.startsWith(scopePath) || path + QLatin1Char('/') == scopePath;
}

QNetworkRequest WebdavClient::requestFor(const QUrl &url, const QMap<QByteArray, QByteArray> &headers) const
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Restarted by every byte that moves: a slow transfer goes on, a silent one ends.
    request.setTransferTimeout(int(idleTimeout_.count()));
    request.setRawHeader("Connection", "keep-alive");
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key(), it.value());
    if (carriesCredentials(url))
        request.setRawHeader("Authorization", authorization_);
    return request;
}

QCoro::Task<WebdavClient::Answer> WebdavClient::sendOnce(const QByteArray &method, const QString &path,
                                                         const QList<int> &accepted, const SendOptions &options)
{
    const QString address = path.startsWith(QLatin1String("http")) ? path : getUrl(path);
    const QUrl url(address, QUrl::TolerantMode);
    qCDebug(lcWebdav).noquote() << "[webdav] http send with method:" + QString::fromLatin1(method) + " path:" + path
            + " url:" + traceableAddress(address);
    // The network access would read local files and resources too.
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw NetworkError(QStringLiteral("not a web address: %1").arg(traceableAddress(address)).toStdString());
    const QNetworkRequest request = requestFor(url, options.headers);
    throwIfWebdavCancelled();

    Answer answer;
    if (!options.downloadPath.isEmpty()) {
        const HttpAnswer downloaded = co_await downloadToFile(request, options.downloadPath, {}, -1, cancel_);
        if (!downloaded.hasAnswer())
            throw NetworkError(downloaded.errorString.toStdString());
        if (!accepted.contains(downloaded.status))
            throw refusedStatus(method, path, accepted, downloaded.status);
        if (!downloaded.errorString.isEmpty())
            throw NetworkError(downloaded.errorString.toStdString());
        answer.status = downloaded.status;
        co_return answer;
    }

    QNetworkReply *reply = nullptr;
    if (!options.uploadPath.isEmpty()) {
        // A file goes up as it is read, a fresh reading for every attempt:
        // a backup of any size never sits in memory whole.
        auto body = std::make_unique<QFile>(options.uploadPath);
        if (!body->open(QIODevice::ReadOnly))
            throw ArgumentError(QStringLiteral("cannot read %1: %2").arg(options.uploadPath, body->errorString()));
        reply = network_->sendCustomRequest(request, method, body.get());
        body.release()->setParent(reply);
    } else {
        reply = network_->sendCustomRequest(request, method, options.data);
    }
    if (cancel_)
        cancel_->attach(reply);
    bool tooLarge = false;
    auto take = [&] {
        if (tooLarge || !reply->isOpen())
            return;
        const QByteArray chunk = reply->readAll();
        if (options.maxBodyBytes == 0)
            return;
        if (answer.body.size() + chunk.size() > options.maxBodyBytes) {
            tooLarge = true;
            answer.body.clear();
            reply->abort();
            return;
        }
        answer.body += chunk;
    };
    const QMetaObject::Connection reading = QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    if (!reply->isFinished())
        co_await reply;
    // The handler points into this frame; the reply outlives it until deleted.
    QObject::disconnect(reading);
    take();
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.location = reply->rawHeader("Location");
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorString = reply->errorString();
    // This runs inside the reply's finished signal: delete it afterwards.
    reply->deleteLater();

    throwIfWebdavCancelled();
    if (tooLarge)
        throw FormatError(QStringLiteral("the WebDAV answer to %1 %2 is larger than %3 bytes")
                              .arg(QString::fromLatin1(method), path)
                              .arg(options.maxBodyBytes));
    if (answer.status == 0 || isWebdavTransportError(error))
        throw NetworkError(errorString.toStdString());
    if (!accepted.contains(answer.status))
        throw refusedStatus(method, path, accepted, answer.status);
    co_return answer;
}

QCoro::Task<WebdavClient::Answer> WebdavClient::send(QByteArray method, QString path, QList<int> accepted,
                                                     SendOptions options)
{
    for (int attempt = 1;; ++attempt) {
        try {
            co_return co_await sendOnce(method, path, accepted, options);
        } catch (const WebDavException &error) {
            // Credentials the server refused are refused again: the user is
            // told at once instead of after seconds of pauses.
            if (attempt >= options.maxAttempts || error.statusCode() == 401)
                throw;
        }
        co_await sleeper_(retryDelay(attempt, jitter_()));
    }
}

void WebdavClient::throwIfWebdavCancelled() const
{
    if (cancel_ && cancel_->isCancelled())
        throw NetworkError(std::string("cancelled"));
}

QCoro::Task<QList<WebdavFileInfo>> WebdavClient::ls(QString path)
{
    for (int redirects = 0;; ++redirects) {
        SendOptions options;
        options.headers.insert("Depth", "1");
        options.maxBodyBytes = kMaxListingBytes;
        const Answer answer = co_await send("PROPFIND", path, {207, 301}, options);
        if (answer.status == 301) {
            if (redirects == kMaxListRedirects)
                throw WebDavException(QStringLiteral("too many redirects method:PROPFIND path:%1").arg(path), 301);
            path = answer.location.isEmpty() ? QStringLiteral("/") : QString::fromUtf8(answer.location);
            continue;
        }
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(answer.body);
        if (utf8.hasError())
            throw FormatError(QStringLiteral("the WebDAV listing of %1 is not UTF-8").arg(path));
        co_return treeFromWebDavXml(text);
    }
}

QCoro::Task<> WebdavClient::upload(QByteArray data, QString remotePath)
{
    SendOptions options;
    options.data = std::move(data);
    co_await send("PUT", remotePath, {200, 201, 204}, options);
}

QCoro::Task<> WebdavClient::uploadFile(QString localPath, QString remotePath)
{
    if (!QFileInfo(localPath).isFile())
        throw ArgumentError(QStringLiteral("cannot read %1: no such file").arg(localPath));
    SendOptions options;
    options.uploadPath = localPath;
    co_await send("PUT", remotePath, {200, 201, 204}, options);
}

QCoro::Task<> WebdavClient::download(QString remotePath, QString localPath)
{
    SendOptions options;
    options.downloadPath = localPath;
    co_await send("GET", remotePath, {200}, options);
}

QCoro::Task<QByteArray> WebdavClient::downloadBytes(QString remotePath, int maxAttempts)
{
    SendOptions options;
    options.maxAttempts = maxAttempts;
    options.maxBodyBytes = kMaxDownloadBytes;
    const Answer answer = co_await send("GET", remotePath, {200}, options);
    co_return answer.body;
}

QCoro::Task<> WebdavClient::remove(QString remotePath)
{
    co_await send("DELETE", remotePath, {204}, {});
}

QCoro::Task<> WebdavClient::mkdir(QString remotePath)
{
    co_await send("MKCOL", remotePath, {201, 301, 405}, {});
}

QCoro::Task<> WebdavClient::mkdirs(QString remotePath)
{
    QString path = remotePath.trimmed();
    if (path.isEmpty())
        co_return;
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/')))
        path.append(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        co_return;

    struct RestoreFolder
    {
        QString &cwd;
        const QString saved;
        ~RestoreFolder() { cwd = saved; }
    } restore {cwd_, cwd_};
    const auto folderOf = [&parts](qsizetype count) {
        return count == 0 ? QStringLiteral("/")
                          : QStringLiteral("/%1/").arg(parts.mid(0, count).join(QLatin1Char('/')));
    };
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        cwd_ = folderOf(i);
        logInfo(QStringLiteral("mkdirs creating: %1/ with _cwd: %2").arg(part, cwd_), kWebdavLogTag);
        try {
            co_await mkdir(part + QLatin1Char('/'));
            logInfo(QStringLiteral("mkdirs created: %1/").arg(part), kWebdavLogTag);
        } catch (const WebDavException &error) {
            if (error.statusCode() == 409) {
                logInfo(QStringLiteral("mkdirs conflict: %1 (409), parent may not exist").arg(part), kWebdavLogTag);
                throw;
            }
            logInfo(QStringLiteral("mkdirs error: %1 (%2)").arg(part).arg(error.statusCode()), kWebdavLogTag);
        } catch (const std::exception &error) {
            logInfo(QStringLiteral("mkdirs unexpected error: %1 - %2").arg(part, errorText(error)), kWebdavLogTag);
            throw;
        }
        cwd_ = folderOf(i + 1);
    }
}
