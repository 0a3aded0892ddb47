#include "common/http_fetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QCoro/QCoroNetworkReply>

QCoro::Task<HttpAnswer> sendHttpRequest(QNetworkAccessManager *network, QNetworkRequest request, QByteArray verb,
                                        QByteArray body)
{
    QNetworkReply *reply = co_await network->sendCustomRequest(request, verb, body);
    HttpAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError)
        answer.errorString = reply->errorString();
    answer.body = reply->readAll();
    // This runs inside the reply's finished signal: delete it afterwards.
    reply->deleteLater();
    co_return answer;
}

QCoro::Task<HttpAnswer> fetchOnce(QNetworkRequest request, QByteArray verb, QByteArray body)
{
    auto *network = new QNetworkAccessManager;
    const HttpAnswer answer = co_await sendHttpRequest(network, request, verb, body);
    network->deleteLater();
    co_return answer;
}
