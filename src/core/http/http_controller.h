#pragma once

#include "common/http_fetch.h"
#include "core/http/response_bean.h"

#include <QMap>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <stdexcept>

// A request that got no HTTP answer (no connection, time-out, TLS failure).
class NetworkError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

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

    // `cancel` aborts the request; it then answers as one without connection.
    QCoro::Task<ResponseBean> get(const QString &path, const QMap<QString, QString> &query = {}, bool checkAuth = true,
                                  std::shared_ptr<HttpCancelToken> cancel = nullptr);
    QCoro::Task<ResponseBean> post(const QString &path, const nlohmann::ordered_json &body, bool checkAuth = true);
    QCoro::Task<ResponseBean> put(const QString &path, const nlohmann::ordered_json &body, bool checkAuth = true);
    // A DELETE without body.
    QCoro::Task<ResponseBean> remove(const QString &path, bool checkAuth = true);

    // The shared network access of the client.
    QNetworkAccessManager &network();

private:
    HttpController();
    QNetworkRequest makeRequest(const QString &path, const QMap<QString, QString> &query, bool checkAuth) const;
    QCoro::Task<ResponseBean> send(QNetworkRequest request, QByteArray verb, QByteArray body,
                                   std::shared_ptr<HttpCancelToken> cancel = nullptr);

    std::unique_ptr<QNetworkAccessManager> network_;
    std::optional<QString> baseUrl_;
    std::chrono::milliseconds timeout_ = kDefaultTimeout;
    QString token_;
};
