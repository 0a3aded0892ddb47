#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

#include <QCoro/QCoroTask>

class QNetworkAccessManager;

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
                                        QByteArray body = QByteArray());
// The same on a fresh network access with default settings.
QCoro::Task<HttpAnswer> fetchOnce(QNetworkRequest request, QByteArray verb = "GET", QByteArray body = QByteArray());
