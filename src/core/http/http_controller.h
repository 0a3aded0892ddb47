#pragma once

#include "common/async_mutex.h"
#include "common/http_fetch.h"
#include "core/http/response_bean.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// A request that got no HTTP answer (no connection, time-out, TLS failure).
class NetworkError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// How one call of HttpController::request travels.
struct RequestOptions
{
    // "GET", "POST", "PUT" or "DELETE", any letter case.
    QString method = QStringLiteral("POST");
    // An object: the query of a GET, the body of the other methods. None
    // sends only the device block.
    std::optional<nlohmann::ordered_json> params;
    // A local file: the body becomes a multipart form with it as "file".
    std::optional<QString> file;
    // Needs a signed-in user; the bearer goes with the call.
    bool checkAuth = true;
    // All attempts together; only time-outs are tried again.
    int retryCount = 1;
    // Milliseconds for sending and for receiving; none: the client's.
    std::optional<int> receiveTimeout;
    bool removeNull = true;
    bool showloading = false;
    std::shared_ptr<HttpCancelToken> cancelToken;
};

// The client of the application's REST server. `request` never throws:
// every failure comes back as an envelope whose state is not "ok" ("except"
// when there was no usable answer, "need_auth" when the call needs a
// signed-in user and there is no valid token). The base address is a
// setting ("server_base_url"). The bearer goes only with calls that check
// the sign-in, and only to the client's own hosts (the main API, the
// utility service and the spreadsheet parser); a rejected token posts
// EventNeedLogin.
class HttpController : public QObject
{
public:
    static HttpController &instance();

    static constexpr std::chrono::milliseconds kDefaultTimeout {30000};
    // Larger answers are dropped unread: no endpoint sends anything near it.
    static constexpr qint64 kMaxAnswerBytes = 64LL * 1024 * 1024;
    // A token with less left than this is refreshed before it is used.
    static constexpr qint64 kRefreshBeforeSeconds = 168LL * 3600;
    static constexpr std::chrono::milliseconds kFirstRetryPause {300};

    QString baseUrl() const;
    void setBaseUrl(const QString &baseUrl);
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    std::chrono::milliseconds timeout() const { return timeout_; }

    // `path` is relative to the base address (no leading "/"), or a full
    // address starting with "http", used as it is.
    QCoro::Task<ResponseBean> request(QString path, RequestOptions options = {});

    // The device block every request carries under "device":
    // {"sign", "ver", "uid"}.
    nlohmann::ordered_json deviceBlock();

    // The utility service's base address, ending in "/": the one the server
    // configuration names when it is https and its host is listed in the
    // "trusted_util_hosts" setting (it receives the bearer), else the
    // "util_host" setting; empty when neither gives one.
    QString utilHost() const;
    // Where the server configuration's utility address comes from; the
    // application installs it at start-up.
    void setConfiguredUtilHost(std::function<std::optional<QString>()> source);

    // Whether `address` lies on one of the client's own hosts (same scheme,
    // host and port as the main API, the utility service or the parser).
    bool isOwnAddress(const QUrl &address) const;

    // The shared network access of the client.
    QNetworkAccessManager &network();

private:
    struct Attempt;

    HttpController();
    QCoro::Task<bool> checkAndSetAuth();
    QCoro::Task<bool> updateTokenIfNeed(QString token);
    QCoro::Task<Attempt> sendRequest(QUrl address, QString method, std::shared_ptr<HttpCancelToken> cancel, bool asForm,
                                     nlohmann::ordered_json params, std::optional<QString> file,
                                     std::optional<int> receiveTimeout, QByteArray bearer);

    std::unique_ptr<QNetworkAccessManager> network_;
    std::optional<QString> baseUrl_;
    std::chrono::milliseconds timeout_ = kDefaultTimeout;
    std::function<std::optional<QString>()> configuredUtilHost_;
    std::optional<QString> sign_;
    std::optional<QString> ver_;
    // One refresh at a time; callers that waited take its result.
    AsyncMutex refreshing_;
    quint64 refreshRuns_ = 0;
    QString lastRefreshedFrom_;
    bool lastRefreshResult_ = false;
};
