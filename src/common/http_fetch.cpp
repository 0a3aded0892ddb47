#include "common/http_fetch.h"

#include "common/private_files.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>

#include <memory>
#include <optional>
#include <utility>

#include <QCoro/QCoroNetworkReply>

void HttpCancelToken::cancel()
{
    cancelled_ = true;
    const QList<QPointer<QNetworkReply>> running = std::exchange(replies_, {});
    for (const QPointer<QNetworkReply> &reply : running) {
        if (reply && reply->isRunning())
            reply->abort();
    }
}

void HttpCancelToken::attach(QNetworkReply *reply)
{
    replies_.removeAll(nullptr);
    replies_.append(reply);
    if (cancelled_)
        reply->abort();
}

namespace {

// Waits for the whole answer of a sent request.
QCoro::Task<HttpAnswer> answerOf(QNetworkReply *reply, std::shared_ptr<HttpCancelToken> cancel)
{
    HttpAnswer answer;
    if (cancel)
        cancel->attach(reply);
    if (!reply->isFinished())
        co_await reply;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError)
        answer.errorString = reply->errorString();
    answer.body = reply->readAll();
    // This runs inside the reply's finished signal: delete it afterwards.
    reply->deleteLater();
    co_return answer;
}

// The length of the body as the server declared it, when the bytes read are
// the bytes sent (not unpacked from a Content-Encoding on the way).
std::optional<qint64> declaredBodyLength(const QNetworkReply *reply)
{
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return std::nullopt;
    bool ok = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    if (!ok || length < 0)
        return std::nullopt;
    return length;
}

} // namespace

QCoro::Task<HttpAnswer> sendHttpRequest(QNetworkAccessManager *network, QNetworkRequest request, QByteArray verb,
                                        QByteArray body, std::shared_ptr<HttpCancelToken> cancel)
{
    if (cancel && cancel->isCancelled()) {
        HttpAnswer answer;
        answer.errorString = QStringLiteral("cancelled");
        co_return answer;
    }
    co_return co_await answerOf(network->sendCustomRequest(request, verb, body), cancel);
}

QCoro::Task<HttpAnswer> fetchOnce(QNetworkRequest request, QByteArray verb, QByteArray body)
{
    auto *network = new QNetworkAccessManager;
    const HttpAnswer answer = co_await sendHttpRequest(network, request, verb, body);
    network->deleteLater();
    co_return answer;
}

QCoro::Task<HttpAnswer> fetchOnceWithFile(QNetworkRequest request, QByteArray verb, QString bodyPath)
{
    auto body = std::make_unique<QFile>(bodyPath);
    if (!body->open(QIODevice::ReadOnly)) {
        HttpAnswer answer;
        answer.errorString = QStringLiteral("cannot read %1: %2").arg(bodyPath, body->errorString());
        co_return answer;
    }
    auto *network = new QNetworkAccessManager;
    QNetworkReply *reply = network->sendCustomRequest(request, verb, body.get());
    body.release()->setParent(reply);
    const HttpAnswer answer = co_await answerOf(reply, nullptr);
    network->deleteLater();
    co_return answer;
}

QCoro::Task<HttpAnswer> downloadToFile(QNetworkRequest request, QString path,
                                       std::function<void(qint64 received, qint64 total)> progress,
                                       qint64 maxBytes, std::shared_ptr<HttpCancelToken> cancel)
{
    HttpAnswer answer;
    if (cancel && cancel->isCancelled()) {
        answer.errorString = QStringLiteral("cancelled");
        co_return answer;
    }
    // The network access would also read local files and resources.
    const QUrl address = request.url();
    const QString scheme = address.scheme();
    if ((scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) || address.host().isEmpty()) {
        answer.errorString = QStringLiteral("not a web address: %1").arg(address.toDisplayString());
        co_return answer;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(privateFilePermissions())) {
        answer.errorString = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        co_return answer;
    }
    auto *network = new QNetworkAccessManager;
    QNetworkReply *reply = network->get(request);
    if (cancel)
        cancel->attach(reply);
    bool writeFailed = false;
    bool tooLarge = false;
    const QMetaObject::Connection reading = QObject::connect(reply, &QNetworkReply::readyRead, reply, [&, reply] {
        const QByteArray chunk = reply->readAll();
        if (writeFailed || tooLarge)
            return;
        if (maxBytes >= 0 && file.pos() + chunk.size() > maxBytes) {
            tooLarge = true;
            reply->abort();
            return;
        }
        if (file.write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
        }
    });
    QMetaObject::Connection reporting;
    if (progress)
        reporting = QObject::connect(reply, &QNetworkReply::downloadProgress, reply, progress);
    if (!reply->isFinished())
        co_await reply;
    // The handlers point into this frame; the reply outlives it until deleted.
    QObject::disconnect(reading);
    QObject::disconnect(reporting);

    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply is closed and has nothing more to give.
    const QByteArray rest = reply->isOpen() ? reply->readAll() : QByteArray();
    if (!tooLarge && maxBytes >= 0 && file.pos() + rest.size() > maxBytes)
        tooLarge = true;
    if (!writeFailed && !tooLarge && !rest.isEmpty())
        writeFailed = file.write(rest) != rest.size();
    if (cancel && cancel->isCancelled()) {
        answer.status = 0;
        answer.errorString = QStringLiteral("cancelled");
    } else if (tooLarge)
        answer.errorString = QStringLiteral("the download is larger than %1 bytes").arg(maxBytes);
    else if (writeFailed)
        answer.errorString = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    // A connection closed before the declared length arrived is an error
    // of the reply ("Connection closed").
    else if (reply->error() != QNetworkReply::NoError)
        answer.errorString = reply->errorString();
    else if (answer.status != 200)
        answer.errorString = QStringLiteral("status %1").arg(answer.status);
    // Not always: when the close is seen while bytes still wait in the
    // socket, the network layer ends the reply as if it were whole. The
    // declared length decides, the same way whenever the close comes.
    else if (const std::optional<qint64> declared = declaredBodyLength(reply); declared && file.pos() < *declared)
        answer.errorString = QStringLiteral("Connection closed");
    reply->deleteLater();
    network->deleteLater();

    if (!answer.errorString.isEmpty()) {
        file.cancelWriting();
        co_return answer;
    }
    if (!file.commit())
        answer.errorString = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    co_return answer;
}
