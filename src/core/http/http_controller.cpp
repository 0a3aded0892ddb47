#include "core/http/http_controller.h"

#include "common/bounded_json.h"
#include "core/controllers/user_controller.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/app_settings.h"
#include "common/file_logger.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include <QCoro/QCoroNetworkReply>

HttpController &HttpController::instance()
{
    static HttpController controller;
    return controller;
}

HttpController::HttpController()
    : network_(std::make_unique<QNetworkAccessManager>())
{
}

QNetworkAccessManager &HttpController::network()
{
    return *network_;
}

QString HttpController::baseUrl() const
{
    return baseUrl_.value_or(AppSettings::instance().serverBaseUrl());
}

void HttpController::setBaseUrl(const QString &baseUrl)
{
    baseUrl_ = baseUrl;
}

qint64 HttpController::uid() const
{
    return UserController::instance().uid();
}

void HttpController::setSignedInUser(qint64 uid, const QString &token)
{
    UserController::instance().uidObservable().set(uid);
    token_ = token;
}

QNetworkRequest HttpController::makeRequest(const QString &path, const QMap<QString, QString> &query,
                                            bool checkAuth) const
{
    QString base = baseUrl();
    if (!base.endsWith(QLatin1Char('/')))
        base.append(QLatin1Char('/'));
    QUrl url(base + (path.startsWith(QLatin1Char('/')) ? path.mid(1) : path));
    if (!query.isEmpty()) {
        QUrlQuery urlQuery;
        for (auto it = query.cbegin(); it != query.cend(); ++it)
            urlQuery.addQueryItem(it.key(), QString::fromLatin1(QUrl::toPercentEncoding(it.value())));
        url.setQuery(urlQuery);
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(int(timeout_.count()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (checkAuth && !token_.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token_.toUtf8());
    return request;
}

QCoro::Task<ResponseBean> HttpController::get(const QString &path, const QMap<QString, QString> &query, bool checkAuth,
                                              std::shared_ptr<HttpCancelToken> cancel)
{
    return send(makeRequest(path, query, checkAuth), "GET", QByteArray(), std::move(cancel));
}

QCoro::Task<ResponseBean> HttpController::post(const QString &path, const nlohmann::ordered_json &body, bool checkAuth)
{
    return send(makeRequest(path, {}, checkAuth), "POST", QByteArray::fromStdString(body.dump()));
}

QCoro::Task<ResponseBean> HttpController::put(const QString &path, const nlohmann::ordered_json &body, bool checkAuth)
{
    return send(makeRequest(path, {}, checkAuth), "PUT", QByteArray::fromStdString(body.dump()));
}

QCoro::Task<ResponseBean> HttpController::remove(const QString &path, bool checkAuth)
{
    return send(makeRequest(path, {}, checkAuth), "DELETE", QByteArray());
}

QCoro::Task<ResponseBean> HttpController::send(QNetworkRequest request, QByteArray verb, QByteArray body,
                                               std::shared_ptr<HttpCancelToken> cancel)
{
    if (baseUrl().isEmpty())
        co_return ResponseBean::failure(QStringLiteral("服务器地址未设置"));
    const HttpAnswer answer = co_await sendHttpRequest(network_.get(), request, verb, body, std::move(cancel));
    if (answer.status == 401 && isSignedIn())
        AppEventBus::instance().post(EventNeedLogin {});
    if (!answer.hasAnswer()) {
        // The path only: query values may carry personal data.
        logInfo(
            QStringLiteral("%1 %2 failed: %3").arg(QString::fromLatin1(verb), request.url().path(), answer.errorString),
            QStringLiteral("http"));
        co_return ResponseBean::failure(QStringLiteral("网络连接失败"));
    }
    const nlohmann::ordered_json json = BoundedJson::parseOrderedOrDiscarded(answer.body.toStdString());
    if (json.is_discarded() || !json.is_object()) {
        logInfo(QStringLiteral("%1 %2 answered %3 without an envelope")
                    .arg(QString::fromLatin1(verb), request.url().path())
                    .arg(answer.status),
                QStringLiteral("http"));
        co_return ResponseBean::failure(answer.status >= 400 ? QStringLiteral("网络连接失败")
                                                             : QStringLiteral("数据解析失败"));
    }
    co_return ResponseBean::fromJson(json);
}
