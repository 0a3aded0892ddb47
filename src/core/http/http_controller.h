#pragma once

#include "core/http/response_bean.h"

#include <QMap>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <stdexcept>

class QNetworkAccessManager;

// A request that got no HTTP answer (no connection, time-out, TLS failure).
class NetworkError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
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
                                        QByteArray body = QByteArray());
// The same on a fresh network access with default settings.
QCoro::Task<HttpAnswer> fetchOnce(QNetworkRequest request, QByteArray verb = "GET", QByteArray body = QByteArray());

// The client of the application's REST server. The base address is a
// setting ("server_base_url"); calls that need a user carry
// "Authorization: Bearer <token>". A rejected token of a signed-in user
// posts EventNeedLogin.
class HttpController : public QObject
{
public:
    static HttpController &instance();

    static constexpr std::chrono::milliseconds kDefaultTimeout {15000};

    QString baseUrl() const;
    void setBaseUrl(const QString &baseUrl);
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    std::chrono::milliseconds timeout() const { return timeout_; }

    // The signed-in user as the client knows it; uid 0 when nobody is.
    void setSignedInUser(qint64 uid, const QString &token);
    // The signed-in user is the user controller's; the client keeps only the token.
    qint64 uid() const;
    bool isSignedIn() const { return uid() > 0; }

    QCoro::Task<ResponseBean> get(const QString &path, const QMap<QString, QString> &query = {}, bool checkAuth = true);
    QCoro::Task<ResponseBean> post(const QString &path, const nlohmann::ordered_json &body, bool checkAuth = true);

    // The shared network access of the client.
    QNetworkAccessManager &network();

private:
    HttpController();
    QNetworkRequest makeRequest(const QString &path, const QMap<QString, QString> &query, bool checkAuth) const;
    QCoro::Task<ResponseBean> send(QNetworkRequest request, QByteArray verb, QByteArray body);

    std::unique_ptr<QNetworkAccessManager> network_;
    std::optional<QString> baseUrl_;
    std::chrono::milliseconds timeout_ = kDefaultTimeout;
    QString token_;
};
