#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

#include <QCoro/QCoroTask>

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// Cancels the requests handed to it: a running one is aborted, a later one
// is not sent. A cancelled request answers as one without connection.
class HttpCancelToken
{
public:
    void cancel();
    bool isCancelled() const { return cancelled_; }
    void attach(QNetworkReply *reply);

private:
    bool cancelled_ = false;
    QList<QPointer<QNetworkReply>> replies_;
};

// A whole HTTP answer, read before the reply object goes away.
struct HttpAnswer
{
    int status = 0; // 0: no HTTP answer at all
    QString errorString;
    QByteArray body;

    bool hasAnswer() const { return status != 0; }
};

// Sends one request on `network` and waits for the whole answer. The reply
// (and, for fetchOnce, the network access made for it) are deleted later on
// the event loop, never inside the reply's own signal.
QCoro::Task<HttpAnswer> sendHttpRequest(QNetworkAccessManager *network, QNetworkRequest request, QByteArray verb,
                                        QByteArray body = QByteArray(),
                                        std::shared_ptr<HttpCancelToken> cancel = nullptr);
// The same on a fresh network access with default settings.
QCoro::Task<HttpAnswer> fetchOnce(QNetworkRequest request, QByteArray verb = "GET", QByteArray body = QByteArray());
// The same with the body read from the file at `bodyPath` as it is sent, so
// that a large file never sits in memory whole; an answer with only an
// errorString when the file cannot be read.
QCoro::Task<HttpAnswer> fetchOnceWithFile(QNetworkRequest request, QByteArray verb, QString bodyPath);

// Streams a GET of `request` into `path` through a temporary file in the same
// folder (owner-only), which replaces `path` only once the whole body arrived
// with status 200; otherwise nothing is left behind and an existing file at
// `path` stays as it was. A body shorter than its declared length counts as a
// failure. Only http and https addresses are fetched (the network access would
// read local files too). `progress` hears (received, total) as bytes come in;
// total is -1 when the server gives no size. The answer's body stays empty;
// errorString is set for every failure, so success is status 200 with an empty
// errorString.
// A body longer than `maxBytes` (when not negative) is cut off and fails;
// a cancelled `cancel` ends it as a failure without an answer.
QCoro::Task<HttpAnswer> downloadToFile(QNetworkRequest request, QString path,
                                       std::function<void(qint64 received, qint64 total)> progress = {},
                                       qint64 maxBytes = -1, std::shared_ptr<HttpCancelToken> cancel = nullptr);
