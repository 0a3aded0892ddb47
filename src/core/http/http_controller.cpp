/*
 * Sends HTTP requests and turns their outcomes into a ResponseBean. request() resolves the
 * address, sees to a usable token, adds the device block and hands each attempt to sendRequest(),
 * which runs the network exchange and reports it as answered, timed out or failed; only a time-out
 * is tried again. A token refresh goes through request() too, with the auth check off, and a mutex
 * lets callers that wait together share one refresh. The network manager, the device values and
 * the last refresh outcome live in the single instance.
 */
#include "core/http/http_controller.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/app_settings.h"
#include "common/bounded_json.h"
#include "common/clock.h"
#include "common/digests.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/log_redaction.h"
#include "common/timer_source.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "core/http/json_web_token.h"
#include "platform/package_info.h"
#include "platform/platform_registry.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include <QCoro/QCoroNetworkReply>

#include <coroutine>

namespace {

const QString kTransferError = QStringLiteral("request QNetworkAccessManager");
const QString kOtherError = QStringLiteral("request other");

// Waits on the current timer source, so that tests run the pauses by hand.
struct TimerPause
{
    std::chrono::milliseconds delay;

    // A delay of zero or less goes on at once without suspending.
    bool await_ready() const noexcept { return delay.count() <= 0; }
    void await_suspend(std::coroutine_handle<> waiter) const
    {
        // The timer's callback resumes the coroutine directly, so the code after the pause runs
        // inside that callback.
        TimerSource::current().start(delay, nullptr, [waiter] { waiter.resume(); });
    }
    void await_resume() const noexcept { }
};

// Strings are taken without the quotes that dump() would add; numbers and booleans keep their JSON
// spelling, so true gives "true", and null gives empty text.
QString scalarText(const nlohmann::ordered_json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return QString();
    return QString::fromStdString(value.dump());
}

// Nested entries become one field each, named with the inner keys (or list
// positions) in square brackets: device[sign], device[ver], device[uid].
void flattenInto(QList<std::pair<QString, QString>> &fields, const QString &name, const nlohmann::ordered_json &value)
{
    // {"ids":[3,5]} becomes ids[0]=3 and ids[1]=5. An empty object or list leaves no field at all,
    // because the recursion finds no entry to visit.
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            flattenInto(fields, name + QLatin1Char('[') + QString::fromStdString(it.key()) + QLatin1Char(']'),
                        it.value());
    } else if (value.is_array()) {
        for (std::size_t index = 0; index < value.size(); ++index)
            flattenInto(fields, name + QLatin1Char('[') + QString::number(index) + QLatin1Char(']'), value.at(index));
    } else {
        fields.append({name, scalarText(value)});
    }
}

QList<std::pair<QString, QString>> flattened(const nlohmann::ordered_json &params)
{
    QList<std::pair<QString, QString>> fields;
    for (auto it = params.begin(); it != params.end(); ++it)
        flattenInto(fields, QString::fromStdString(it.key()), it.value());
    return fields;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return !a.host().isEmpty() && a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(a.scheme() == QLatin1String("https") ? 443 : 80)
        == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

// What one attempt came to.
struct HttpController::Attempt
{
    enum class Kind { answered, timedOut, transferFailed };
    // Failure is the starting value, so an early return such as the one for a cancelled request
    // counts as a failed transfer without further ado.
    Kind kind = Kind::transferFailed;
    int status = 0;
    QByteArray body;
    QString error;
};

HttpController &HttpController::instance()
{
    // Built on first use. A QNetworkAccessManager may be used only in the thread it was created
    // in, so the first call settles the thread for all requests.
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
    // An address given to setBaseUrl() wins over the settings even when it is empty; request()
    // then refuses relative paths.
    QString base = baseUrl_.value_or(AppSettings::instance().serverBaseUrl());
    // Paths are joined to it as they stand: the base is a folder.
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

void HttpController::setBaseUrl(const QString &baseUrl)
{
    baseUrl_ = baseUrl;
}

void HttpController::setConfiguredUtilHost(std::function<std::optional<QString>()> source)
{
    // Stored, not called: utilHost() asks the source on each call, so a change of the
    // configuration counts at once.
    configuredUtilHost_ = std::move(source);
}

QString HttpController::utilHost() const
{
    const auto withSlash = [](QString host) {
        if (!host.isEmpty() && !host.endsWith(QLatin1Char('/')))
            host += QLatin1Char('/');
        return host;
    };
    if (configuredUtilHost_) {
        if (const std::optional<QString> configured = configuredUtilHost_(); configured && !configured->isEmpty()) {
            // The utility service receives the bearer: a host the server
            // configuration names is taken only when the installation
            // trusts it.
            const QUrl address(*configured);
            const QStringList trusted = AppSettings::instance()
                                            .value(QStringLiteral("trusted_util_hosts"))
                                            .split(QLatin1Char(','), Qt::SkipEmptyParts);
            const bool isTrusted = std::any_of(trusted.cbegin(), trusted.cend(), [&](const QString &host) {
                return host.trimmed().compare(address.host(), Qt::CaseInsensitive) == 0;
            });
            if (address.isValid() && address.scheme() == QLatin1String("https") && isTrusted)
                return withSlash(*configured);
            logInfo(QStringLiteral("the configured utility host is not trusted; the default is used"),
                    QStringLiteral("http"));
        }
    }
    return withSlash(AppSettings::instance().value(QStringLiteral("util_host")));
}

// Decides whether request() attaches the bearer. A service that needs the token must be matched
// here; for other addresses the token check still runs, but the header is left out.
bool HttpController::isOwnAddress(const QUrl &address) const
{
    const QString base = baseUrl();
    if (!base.isEmpty() && sameOrigin(address, QUrl(base)))
        return true;
    const QString util = utilHost();
    if (!util.isEmpty() && sameOrigin(address, QUrl(util)))
        return true;
    // The spreadsheet-parsing service imports only for a signed-in user.
    const QString parser = AppSettings::instance().value(QStringLiteral("excel_parse_host")).trimmed();
    return !parser.isEmpty() && sameOrigin(address, QUrl(parser));
}

nlohmann::ordered_json HttpController::deviceBlock()
{
    // Until the package information is found both fields stay unset, so the next request asks
    // again and the fallbacks below fill the block meanwhile.
    if (!sign_ || !ver_) {
        // Kept for the process once the package information answers.
        if (const auto *package = PlatformRegistry::instance().find<PackageInfo>()) {
            const PackageInformation information = package->packageInformation();
            sign_ = generateMD5(information.buildSignature.toLower());
            ver_ = information.version;
        }
    }
    return nlohmann::ordered_json {{"sign", sign_.value_or(generateMD5(QString())).toStdString()},
                                   {"ver", ver_.value_or(QString()).toStdString()},
                                   {"uid", UserController::instance().uid()}};
}

QCoro::Task<ResponseBean> HttpController::request(QString path, RequestOptions options)
{
    // This value is what the caller gets if the loop never runs, that is with a retryCount of 0 or
    // less.
    ResponseBean result {QString::fromLatin1(ResponseBean::kExcept), QStringLiteral("未知错误"), nullptr};
    // The prefix alone decides, so no relative path may begin with "http".
    const bool isFullAddress = path.startsWith(QLatin1String("http"));
    if (!isFullAddress && baseUrl().isEmpty())
        co_return ResponseBean::failure(QStringLiteral("服务器地址未设置"));
    const QString address = isFullAddress ? path : baseUrl() + path;
    const QString method = options.method.toUpper();
    for (int attempt = 0; attempt < options.retryCount; ++attempt) {
        // Shown for the first attempt only and hidden once after the loop. The exits inside the
        // loop are therefore breaks; a co_return there would leave the indicator standing.
        if (options.showloading && attempt == 0)
            showLoading();
        try {
            QByteArray bearer;
            if (options.checkAuth) {
                bool authorised = false;
                try {
                    authorised = co_await checkAndSetAuth();
                } catch (const FormatError &error) {
                    // A token that does not read is as good as none.
                    logError(kOtherError, error);
                }
                // Read again after the wait: the check may have replaced the token, or the user
                // may have signed out meanwhile.
                const std::optional<QString> token = UserController::instance().token();
                if (!authorised || !token || token->isEmpty()) {
                    // The address only: parameter values may be personal.
                    logInfo(QStringLiteral("checkAndSetAuth failed ") + address);
                    // The sign-in event goes out only while a user counts as signed in; otherwise
                    // the caller just gets the need-auth state.
                    if (UserController::instance().logined())
                        AppEventBus::instance().post(EventNeedLogin {});
                    result = ResponseBean {QString::fromLatin1(ResponseBean::kNeedAuth), QString(), nullptr};
                    break;
                }
                if (isOwnAddress(QUrl(address)))
                    bearer = "Bearer " + token->toUtf8();
            }
            // Each attempt edits its own copy, so options.params is whole again for the next one.
            // Parameters that are not an object are replaced by an empty object.
            nlohmann::ordered_json params
                = options.params && options.params->is_object() ? *options.params : nlohmann::ordered_json::object();
            if (options.removeNull) {
                // erase() returns the entry after the removed one, so the iterator moves on only
                // in the other branch. Nulls inside nested objects or lists stay.
                for (auto it = params.begin(); it != params.end();) {
                    if (it->is_null())
                        it = params.erase(it);
                    else
                        ++it;
                }
            }
            // Set after the caller's parameters, so an entry of theirs named "device" is
            // overwritten.
            params["device"] = deviceBlock();
            const Attempt sent
                = co_await sendRequest(QUrl(address), method, options.cancelToken, options.file.has_value(),
                                       std::move(params), options.file, options.receiveTimeout, bearer);
            if (sent.kind == Attempt::Kind::timedOut) {
                logError(kTransferError, sent.error);
                result = ResponseBean::failure(translate(QStringLiteral("网络异常或服务器无响应")));
                // The pause doubles: with three attempts it is kFirstRetryPause after the first
                // and twice that after the second, with none after the last. The cap of 20 keeps
                // the shift within range for large retry counts.
                if (attempt < options.retryCount - 1)
                    co_await TimerPause {kFirstRetryPause * (1LL << std::min(attempt, 20))};
                continue;
            }
            // Statuses outside 2xx, oversized answers and cancelled requests arrive here as well,
            // and none of them is tried again.
            if (sent.kind == Attempt::Kind::transferFailed) {
                logError(kTransferError, sent.error);
                result = ResponseBean::failure(translate(QStringLiteral("网络异常或服务器无响应")));
                break;
            }
            // An empty body is read as an empty object instead of as text that does not parse.
            const QByteArray text = sent.body.isEmpty() ? QByteArray("{}") : sent.body;
            const nlohmann::ordered_json json = BoundedJson::parseOrderedOrDiscarded(text.toStdString());
            // An exception from fromJson() in this branch goes to the outer handler, while the 200
            // branch has its own. The caller sees the same failure either way; only the log label
            // differs.
            if (sent.status != 200) {
                // Other 2xx answers: read as they come, without the token check.
                result = ResponseBean::fromJson(json);
                break;
            }
            try {
                result = ResponseBean::fromJson(json);
            } catch (const std::exception &error) {
                // The answer check could not read it: a failure of the transfer.
                logError(kTransferError, error);
                result = ResponseBean::failure(translate(QStringLiteral("网络异常或服务器无响应")));
                break;
            }
            // The expired token is announced by toast and event, and the result still goes back
            // with the server's state, so the caller can react to it too.
            if (result.state == QLatin1String("authentication_failed")
                || result.state == QLatin1String("token_not_valid")) {
                showToast(translate(QStringLiteral("token过期，请重新登录")));
                // The path and a redacted copy: the body may echo secrets.
                logInfo(QStringLiteral("token过期，请重新登录 ") + QUrl(address).path() + QStringLiteral(" , ")
                        + redactedJsonText(json));
                AppEventBus::instance().post(EventNeedLogin {});
            }
            break;
        } catch (const std::exception &error) {
            // Exceptions of an attempt become an ordinary failure here instead of reaching the
            // caller, and end the loop without another try.
            logError(kOtherError, error);
            result = ResponseBean::failure(translate(QStringLiteral("网络异常或服务器无响应")));
            break;
        }
    }
    if (options.showloading)
        hideLoading();
    co_return result;
}

QCoro::Task<bool> HttpController::checkAndSetAuth()
{
    const std::optional<QString> token = UserController::instance().token();
    if (!token || token->isEmpty())
        co_return false;
    const bool usable = co_await updateTokenIfNeed(*token);
    co_return usable;
}

QCoro::Task<bool> HttpController::updateTokenIfNeed(QString token)
{
    if (token.isEmpty())
        co_return false;
    // Taken before the wait for the lock. Say two callers arrive with token T at run 4: the first
    // refreshes and sets 5; the second then sees that 5 differs from 4 and that T was the token
    // refreshed, and takes over that result without a request of its own.
    const quint64 runsBefore = refreshRuns_;
    // The guard lives until this coroutine returns, so the lock is held across the refresh request
    // as well.
    const AsyncMutex::Guard guard = co_await refreshing_.lock();
    // A refresh that ran while this caller waited settles it too.
    if (refreshRuns_ != runsBefore && lastRefreshedFrom_ == token)
        co_return lastRefreshResult_;
    UserController &users = UserController::instance();
    // The token may have been replaced or dropped during the wait, so the stored one counts from
    // here on, not the argument.
    const std::optional<QString> current = users.token();
    if (!current || current->isEmpty())
        co_return false;
    token = *current;
    // The expiry is in seconds and the clock in milliseconds: an expiry of 10000 at 9,400,000 ms
    // leaves 600 seconds.
    const qint64 remaining = JsonWebToken::expiry(token) - Clock::nowMSecsSinceEpoch() / 1000;
    if (remaining >= kRefreshBeforeSeconds)
        co_return true;

    const std::optional<UserBean> user = users.user().get();
    RequestOptions options;
    // Needed to avoid a deadlock: with the check on, request() would come back into this method
    // and wait for the lock held here.
    options.checkAuth = false;
    options.params = nlohmann::ordered_json {{"refresh",
                                              user && user->refreshToken
                                                  ? nlohmann::ordered_json(user->refreshToken->toStdString())
                                                  : nlohmann::ordered_json(nullptr)}};
    const ResponseBean answer = co_await request(QStringLiteral("users/refresh_token"), options);
    // If the refresh brings nothing, the old token still serves until it runs out: 30 seconds left
    // is usable, 0 is not.
    bool usable = remaining > 0;
    if (answer.success() && answer.data.is_object()) {
        const auto access = answer.data.find("access");
        const auto refresh = answer.data.find("refresh");
        if (access != answer.data.end() && access->is_string() && !access->get<std::string>().empty()
            && refresh != answer.data.end() && refresh->is_string()) {
            // Only the user the refresh was made for takes the new pair: a
            // sign-out meanwhile stays a sign-out.
            usable = users.replaceTokens(token, QString::fromStdString(access->get<std::string>()),
                                         QString::fromStdString(refresh->get<std::string>()));
        }
    }
    // Recorded after a failed refresh too, so callers queued behind this one do not each repeat
    // it. The old token is stored because that is what they hold; no suspension separates the
    // three writes, so they are seen together.
    ++refreshRuns_;
    lastRefreshedFrom_ = token;
    lastRefreshResult_ = usable;
    co_return usable;
}

QCoro::Task<HttpController::Attempt> HttpController::sendRequest(QUrl address, QString method,
                                                                 std::shared_ptr<HttpCancelToken> cancel, bool asForm,
                                                                 nlohmann::ordered_json params,
                                                                 std::optional<QString> file,
                                                                 std::optional<int> receiveTimeout, QByteArray bearer)
{
    Attempt attempt;
    // The comparison is exact, so the method must come in upper case, as request() passes it.
    if (method != QLatin1String("GET") && method != QLatin1String("POST") && method != QLatin1String("PUT")
        && method != QLatin1String("DELETE"))
        throw ArgumentError(QStringLiteral("不支持的方法: ") + method);
    if (cancel && cancel->isCancelled()) {
        attempt.error = QStringLiteral("cancelled");
        co_return attempt;
    }
    QNetworkRequest request;
    // A redirect would carry the bearer wherever it points.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", bearer);

    QNetworkReply *reply = nullptr;
    if (method == QLatin1String("GET")) {
        // Starting from the address's own query keeps parameters already in it. Names are encoded
        // as well, so device[sign] goes out as device%5Bsign%5D.
        QUrlQuery query(address);
        for (const auto &[name, value] : flattened(params))
            query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(name)),
                               QString::fromLatin1(QUrl::toPercentEncoding(value)));
        address.setQuery(query);
        request.setUrl(address);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        reply = network_->get(request);
    } else if (method == QLatin1String("POST") && asForm && file) {
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto &[name, value] : flattened(params)) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(name));
            part.setBody(value.toUtf8());
            form->append(part);
        }
        // The file is a child of the form, so deleting the form on a failed open frees both.
        auto *content = new QFile(*file, form);
        if (!content->open(QIODevice::ReadOnly)) {
            delete form;
            throw AppException(QStringLiteral("cannot read the file to send"));
        }
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(QFileInfo(*file).fileName()));
        part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
        part.setBodyDevice(content);
        form->append(part);
        request.setUrl(address);
        reply = network_->post(request, form);
        // The form and its open file must last as long as the transfer reads from them. As
        // children of the reply they are freed with it.
        form->setParent(reply);
    } else {
        // This branch serves PUT, DELETE and POST without a file, all with the parameters as a
        // JSON body; sendCustomRequest() accepts a body for any verb.
        request.setUrl(address);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        reply = network_->sendCustomRequest(request, method.toLatin1(), QByteArray::fromStdString(params.dump()));
    }
    if (cancel)
        cancel->attach(reply);

    // One reference serves the whole exchange, so timers are cancelled at the same source that
    // started them. In the limit worked out next, a receiveTimeout of 0 or less becomes 1 ms, not
    // "no limit".
    TimerSource &timers = TimerSource::current();
    // A request's own time limit never outlasts the client's.
    const std::chrono::milliseconds limit
        = receiveTimeout ? std::min(std::chrono::milliseconds(std::max(1, *receiveTimeout)), timeout_) : timeout_;
    bool timedOut = false;
    bool tooLarge = false;
    QByteArray body;
    TimerSource::Id timer = 0;
    // The limit counts from the last progress, for sending and for receiving.
    const auto restartTimer = [&] {
        // The previous timer has to go first; left running, it would abort a transfer that is
        // still making progress.
        timers.cancel(timer);
        timer = timers.start(limit, reply, [&] {
            // Set before abort(), which finishes the reply with a cancellation error. Only this
            // flag tells a time-out from other aborts afterwards.
            timedOut = true;
            reply->abort();
        });
    };
    restartTimer();
    // An answer that announces more than the bound is dropped before it comes.
    const QMetaObject::Connection announcing = QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        // Without the header the value is 0 and passes; the running count in the readyRead handler
        // then enforces the bound. The flag keeps abort() from being called a second time.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxAnswerBytes && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    const QMetaObject::Connection reading = QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        body.append(reply->readAll());
        if (body.size() > kMaxAnswerBytes && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    const QMetaObject::Connection sending
        = QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [&](qint64, qint64) { restartTimer(); });
    const QMetaObject::Connection receiving
        = QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64, qint64) { restartTimer(); });
    // The handlers refer to locals of this coroutine. These live in its frame, not on the stack,
    // and so stay valid while it is suspended.
    if (!reply->isFinished())
        co_await reply;
    // The reply outlives this frame until deleteLater() takes effect, so the handlers and the
    // timer must be gone before the locals they refer to are.
    QObject::disconnect(announcing);
    QObject::disconnect(reading);
    QObject::disconnect(sending);
    QObject::disconnect(receiving);
    timers.cancel(timer);
    // Fetches what came in after the last readyRead; an aborted reply is closed and is not read.
    // These bytes can push the body over the bound, which is why its size is tested once more
    // below.
    if (!tooLarge && reply->isOpen())
        body.append(reply->readAll());
    // If no answer came the attribute is unset and toInt() gives 0, which falls under the status
    // test below.
    attempt.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    // Qt's own text names the whole address, query values included: the
    // log gets the error's code and the path.
    const QString errorString = QStringLiteral("network error %1").arg(int(error));
    // Deletion is deferred because this code may be running inside one of the reply's own signals.
    reply->deleteLater();

    // Tested first because a reply that went silent may already carry status 200 and part of a
    // body, and only this kind is retried. Redirects are not followed, so a 302 ends in the status
    // branch as a failure.
    if (timedOut || error == QNetworkReply::TimeoutError) {
        attempt.kind = Attempt::Kind::timedOut;
        attempt.error = QStringLiteral("timed out after %1 ms: %2").arg(limit.count()).arg(address.path());
    } else if (tooLarge || body.size() > kMaxAnswerBytes) {
        attempt.error = QStringLiteral("answer larger than %1 bytes: %2").arg(kMaxAnswerBytes).arg(address.path());
    } else if (attempt.status < 200 || attempt.status > 299) {
        // The body of such an answer is not read.
        attempt.error = QStringLiteral("status %1 (%2): %3").arg(attempt.status).arg(errorString, address.path());
    } else if (error != QNetworkReply::NoError) {
        // A connection can break after a 2xx status has arrived; the partial body is then dropped
        // rather than passed on as an answer.
        attempt.error = errorString + QStringLiteral(": ") + address.path();
    } else {
        attempt.kind = Attempt::Kind::answered;
        attempt.body = std::move(body);
    }
    co_return attempt;
}
