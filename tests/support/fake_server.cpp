/*
 * Answers HTTP requests inside the test process. No route is registered with QHttpServer itself,
 * so each request lands in the missing handler set in the constructor, which copies it into a
 * FakeRequest, records it and looks for a handler in the tables of Private. on(), onPrefix(),
 * holdAnswers() and the serve functions only fill those tables, so routes can change between
 * requests. The FakeResponse a handler returns decides whether the answer goes out whole, cut,
 * without a length or not at all. formParts() and requestParams() turn received requests back into
 * fields, for handlers and for checks in tests.
 */
#include "support/fake_server.h"

#include "support/test_environment.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QTcpSocket>

#include <stdexcept>

struct FakeServer::Private
{
    // Declared first so that it is destroyed last, after the responders kept in `hanging` and
    // `held`.
    QHttpServer server;
    quint16 port = 0;
    QMap<QString, Handler> handlers; // "METHOD path"
    QList<std::pair<QString, Handler>> prefixHandlers; // "METHOD prefix"
    QList<FakeRequest> requests;
    // Responders of hanging requests stay open until the server goes.
    std::vector<std::unique_ptr<QHttpServerResponder>> hanging;
    // Routes whose answers wait for releaseHeld(), and the requests waiting.
    QMap<QString, Handler> heldRoutes;
    // A parked request with all that releaseHeld() needs to answer it later. The handler is a
    // copy, so replacing or removing the held route does not touch requests already waiting.
    struct HeldRequest
    {
        FakeRequest request;
        Handler handler;
        std::unique_ptr<QHttpServerResponder> responder;
        // Turns null once the socket object is deleted, so a client that has gone can be noticed
        // without touching a dead pointer.
        QPointer<QTcpSocket> socket;
    };
    std::vector<HeldRequest> held;
    // The one refresh token accepted at the moment; each successful refresh replaces it.
    QString refreshToken;
    int refreshRotations = 0;
    std::function<void()> afterEach;
    bool recording = true;
    FailureMode failure = FailureMode::none;
};

namespace {

QString methodName(QHttpServerRequest::Method method)
{
    // The enum keys are spelled like "Get" while route keys are upper case, so "Get" has to become
    // "GET" to match.
    return QString::fromLatin1(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method))).toUpper();
}

// How every request is answered while the server fails on purpose.
FakeResponse failedResponse(FakeServer::FailureMode mode)
{
    FakeResponse failed;
    switch (mode) {
    case FakeServer::FailureMode::none:
        break;
    case FakeServer::FailureMode::serverError:
        failed.status = 500;
        failed.body = "<html><body>Internal Server Error</body></html>";
        failed.contentType = "text/html";
        break;
    case FakeServer::FailureMode::hang:
        failed.hang = true;
        break;
    case FakeServer::FailureMode::cutBody:
        // A well-formed answer of which only the first half arrives.
        failed.body = FakeServer::envelope(
            QStringLiteral("ok"),
            nlohmann::ordered_json {{"results", nlohmann::ordered_json::array()}, {"padding", std::string(256, 'x')}});
        // The padding makes the body 314 bytes long, so 157 are sent and the cut falls inside the
        // padding text: the client is left with broken JSON, not with a shorter valid answer.
        failed.sendOnly = failed.body.size() / 2;
        break;
    }
    return failed;
}

} // namespace

void FakeServer::failEveryRequest(FailureMode mode)
{
    d->failure = mode;
}

FakeServer::FakeServer(quint16 port)
    : d(std::make_unique<Private>())
{
    d->server.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        FakeRequest recorded;
        recorded.method = methodName(request.method());
        recorded.path = request.url().path();
        recorded.query = request.query();
        // Header names may arrive in any case; one spelling lets formParts() look up
        // "content-type" directly.
        for (const auto &[name, value] : request.headers())
            recorded.headers.insert(name.toLower(), value);
        recorded.body = request.body();
        if (d->recording)
            d->requests.append(recorded);
        // Runs on each way out of this handler, early returns included, and after the answer has
        // been written. The request is recorded before, so the hook finds it in requests().
        const auto after = qScopeGuard([this] {
            if (d->afterEach)
                d->afterEach();
        });
        if (const auto heldRoute = d->heldRoutes.constFind(recorded.method + QLatin1Char(' ') + recorded.path);
            heldRoute != d->heldRoutes.constEnd()) {
            // Has to be read before the responder is moved into the held entry; the moved-from
            // responder can no longer be asked for its socket.
            QPointer<QTcpSocket> socket(responder.socket());
            d->held.push_back(
                {recorded, *heldRoute, std::make_unique<QHttpServerResponder>(std::move(responder)), socket});
            return;
        }
        const QString route = recorded.method + QLatin1Char(' ') + recorded.path;
        Handler handler = d->handlers.value(route);
        // Prefixes count only when no exact route matched, and the newest comes first: with "GET
        // /a/" added before "GET /a/b", a GET of "/a/bc" goes to the second.
        for (qsizetype i = d->prefixHandlers.size() - 1; !handler && i >= 0; --i) {
            if (route.startsWith(d->prefixHandlers[i].first))
                handler = d->prefixHandlers[i].second;
        }
        // Replaces even a missing handler, so unknown paths fail the same way instead of giving
        // 404. The real handler does not run, so a failed request changes nothing in the fake
        // services.
        if (d->failure != FailureMode::none)
            handler = [mode = d->failure](const FakeRequest &) { return failedResponse(mode); };
        if (!handler) {
            responder.write(QByteArray("no such endpoint"), QByteArray("text/plain"),
                            QHttpServerResponder::StatusCode::NotFound);
            return;
        }
        const FakeResponse response = handler(recorded);
        if (response.hang) {
            d->hanging.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
            return;
        }
        // Asks whether a number is set, not what it is: 0 sends the headers and no body. The
        // answer is written to the socket by hand because the responder would declare the length
        // it really sends.
        if (response.sendOnly) {
            QTcpSocket *socket = responder.socket();
            socket->write("HTTP/1.1 " + QByteArray::number(response.status) + " Cut\r\nContent-Type: "
                          + response.contentType + "\r\nContent-Length: " + QByteArray::number(response.body.size())
                          + "\r\nConnection: close\r\n\r\n" + response.body.left(*response.sendOnly));
            socket->flush();
            // Data still queued goes out before the socket closes, so the client does get the part
            // meant for it.
            socket->disconnectFromHost();
            return;
        }
        if (response.omitLength) {
            QTcpSocket *socket = responder.socket();
            // Without a Content-Length the closing of the connection is the only mark of the
            // body's end, which the Connection header announces.
            socket->write("HTTP/1.1 " + QByteArray::number(response.status) + " OK\r\nContent-Type: "
                          + response.contentType + "\r\nConnection: close\r\n\r\n" + response.body);
            socket->flush();
            socket->disconnectFromHost();
            return;
        }
        responder.write(response.body, response.contentType, QHttpServerResponder::StatusCode(response.status));
    });
    // Port 0 lets the system pick a free port, and listen() returns the one in use, or 0 when it
    // failed. The handler above is already set, so the first request finds it.
    d->port = d->server.listen(QHostAddress::LocalHost, port);
    if (d->port == 0)
        throw std::runtime_error("the fake server cannot listen on 127.0.0.1");
}

// Defined here because Private is complete only in this file, and unique_ptr needs the complete
// type to delete it.
FakeServer::~FakeServer() = default;

QString FakeServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(d->port);
}

// A second call for the same route replaces the first handler. The path is compared with the URL's
// path and therefore starts with a slash.
void FakeServer::on(const QString &method, const QString &path, Handler handler)
{
    d->handlers.insert(method.toUpper() + QLatin1Char(' ') + path, std::move(handler));
}

void FakeServer::onPrefix(const QString &method, const QString &prefix, Handler handler)
{
    d->prefixHandlers.append({method.toUpper() + QLatin1Char(' ') + prefix, std::move(handler)});
}

void FakeServer::reply(const QString &method, const QString &path, FakeResponse response)
{
    // The response is copied into the handler, so each request gets the same answer until the
    // route is replaced.
    on(method, path, [response](const FakeRequest &) { return response; });
}

void FakeServer::replyEnvelope(const QString &method, const QString &path, const QString &state,
                               const nlohmann::ordered_json &data, const QString &msg)
{
    reply(method, path, FakeResponse {200, envelope(state, data, msg)});
}

void FakeServer::afterEachRequest(std::function<void()> hook)
{
    d->afterEach = std::move(hook);
}

void FakeServer::setRecording(bool recording)
{
    // Switching it off keeps what was recorded so far, but requestsTo() and excelParseUploads() do
    // not see later requests.
    d->recording = recording;
}

const QList<FakeRequest> &FakeServer::requests() const
{
    // This is the live list, not a copy: it grows while the event loop serves further requests.
    return d->requests;
}

QList<FakeRequest> FakeServer::requestsTo(const QString &path) const
{
    QList<FakeRequest> matching;
    for (const FakeRequest &request : d->requests) {
        // The method is not compared, so a GET and a POST of one path come back together, in
        // arrival order.
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

// Keys keep this order in the text, and missing data is sent as null: envelope("ok") gives
// {"state":"ok","msg":"","data":null}.
QByteArray FakeServer::envelope(const QString &state, const nlohmann::ordered_json &data, const QString &msg)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["state"] = state.toStdString();
    json["msg"] = msg.toStdString();
    json["data"] = data;
    return QByteArray::fromStdString(json.dump());
}

bool releaseNetworkAfterTest(QNetworkAccessManager &network)
{
    // Replies go through deleteLater, which the plain event turns of a test
    // leave waiting: those deletions are run here on purpose.
    const bool released = processEventsUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Replies are children of their manager, so an empty search means that all of them are
            // gone.
            return network.findChildren<QNetworkReply *>().isEmpty();
        },
        std::chrono::seconds(30));
    network.clearConnectionCache();
    drainEvents();
    return released;
}

// A held route is looked up before the ordinary ones, so it covers a handler added with on() for
// the same path until stopHolding() uncovers it.
void FakeServer::holdAnswers(const QString &method, const QString &path, Handler handler)
{
    d->heldRoutes.insert(method.toUpper() + QLatin1Char(' ') + path, std::move(handler));
}

void FakeServer::stopHolding(const QString &method, const QString &path)
{
    d->heldRoutes.remove(method.toUpper() + QLatin1Char(' ') + path);
}

int FakeServer::heldCount() const
{
    // Also counts requests whose client has gone since; releaseHeld() is what drops them.
    return int(d->held.size());
}

void FakeServer::releaseHeld()
{
    // The list is emptied first, so a request that gets held while these are answered joins a new
    // list instead of changing the one being walked.
    std::vector<Private::HeldRequest> waiting = std::exchange(d->held, {});
    for (Private::HeldRequest &entry : waiting) {
        // The client gave up on this one (a cancelled request): its
        // connection is gone and there is no one to answer.
        if (!entry.socket || entry.socket->state() != QAbstractSocket::ConnectedState)
            continue;
        // The handler runs now and not on arrival, so the answer shows the state at release. Only
        // status, body and content type of the response are used here.
        const FakeResponse response = entry.handler(entry.request);
        entry.responder->write(response.body, response.contentType,
                               QHttpServerResponder::StatusCode(response.status));
    }
}

void FakeServer::serveTokenRefresh(const QString &refresh, std::function<QString()> mintAccess, bool held)
{
    d->refreshToken = refresh;
    Handler handler = [this, mintAccess = std::move(mintAccess)](const FakeRequest &request) {
        // Parsing without exceptions gives a discarded value for a broken body; the checks below
        // run from left to right, so get() is reached only for a string.
        const nlohmann::json body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
        const bool current = body.is_object() && body.contains("refresh") && body["refresh"].is_string()
            && QString::fromStdString(body["refresh"].get<std::string>()) == d->refreshToken;
        if (!current)
            return FakeResponse {200, envelope(QStringLiteral("fail"), nullptr, QStringLiteral("refresh无效"))};
        // From here the token just presented is refused. Starting with "r0", the first refresh
        // returns "rotated-1" and a second one with "r0" gets "fail". Two held requests carrying
        // the same token end likewise: the first released wins.
        d->refreshToken = QStringLiteral("rotated-%1").arg(++d->refreshRotations);
        const nlohmann::ordered_json pair {{"access", mintAccess().toStdString()},
                                           {"refresh", d->refreshToken.toStdString()}};
        return FakeResponse {200, envelope(QStringLiteral("ok"), pair)};
    };
    if (held)
        holdAnswers(QStringLiteral("POST"), QStringLiteral("/users/refresh_token"), std::move(handler));
    else
        on(QStringLiteral("POST"), QStringLiteral("/users/refresh_token"), std::move(handler));
}

QString FakeServer::currentRefreshToken() const
{
    return d->refreshToken;
}

std::optional<QList<FakeFormPart>> formParts(const FakeRequest &request)
{
    const QByteArray type = request.headers.value("content-type");
    const qsizetype at = type.indexOf("boundary=");
    if (!type.startsWith("multipart/form-data") || at < 0)
        return std::nullopt;
    // Skips the 9 characters of "boundary=" and reads to the end of the header, so the boundary
    // has to be its last parameter.
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    QList<FakeFormPart> parts;
    qsizetype position = request.body.indexOf(delimiter);
    while (position >= 0) {
        position += delimiter.size();
        // Two dashes after the delimiter mark the end of the form. A body that stops before them
        // has no next delimiter and counts as no form at all.
        if (request.body.mid(position, 2) == "--")
            break;
        position += 2; // CRLF after the delimiter
        const qsizetype headersEnd = request.body.indexOf("\r\n\r\n", position);
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, position);
        if (headersEnd < 0 || next < 0)
            return std::nullopt;
        FakeFormPart part;
        for (const QByteArray &line : request.body.mid(position, headersEnd - position).split('\n')) {
            const QByteArray header = line.trimmed();
            if (header.toLower().startsWith("content-type:"))
                part.contentType = header.mid(13).trimmed();
            if (!header.toLower().startsWith("content-disposition:"))
                continue;
            const auto quoted = [&](const QByteArray &key) {
                const qsizetype start = header.indexOf(key + "=\"");
                if (start < 0)
                    return QString();
                const qsizetype from = start + key.size() + 2;
                return QString::fromUtf8(header.mid(from, header.indexOf('"', from) - from));
            };
            // The "; " keeps the search from matching the end of `filename="`. A part without a
            // file name gets an empty one, which marks it as a plain field.
            part.name = quoted("; name");
            part.fileName = quoted("filename");
        }
        // Drops the blank line's 4 bytes and stops before the line break of the next delimiter:
        // with headersEnd 100 and next 150 the body is the 46 bytes from 104 on.
        part.body = request.body.mid(headersEnd + 4, next - headersEnd - 4);
        parts.append(part);
        position = next + 2;
    }
    return parts;
}

// GET values stay texts, so a number sent as last_sync=12 comes back as "12". A body that is
// broken JSON or no object gives an empty object, so callers can use value() without a check.
nlohmann::ordered_json requestParams(const FakeRequest &request)
{
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    if (request.method == QLatin1String("GET")) {
        for (const auto &[name, value] : request.query.queryItems(QUrl::FullyDecoded)) {
            if (!name.startsWith(QLatin1String("device[")))
                params[name.toStdString()] = value.toStdString();
        }
        return params;
    }
    params = nlohmann::ordered_json::parse(request.body.toStdString(), nullptr, false);
    if (params.is_discarded() || !params.is_object())
        return nlohmann::ordered_json::object();
    params.erase("device");
    return params;
}

void FakeServer::serveExcelParse(nlohmann::ordered_json rows, std::optional<QString> failMessage)
{
    on(QStringLiteral("POST"), QStringLiteral("/parse/excel_parse"),
       [rows = std::move(rows), failMessage](const FakeRequest &request) {
           // The form is checked before `failMessage`, so an upload that is no multipart form
           // shows up as a 400 in both set-ups.
           if (!formParts(request))
               return FakeResponse {400, envelope(QStringLiteral("fail"), nullptr, QStringLiteral("not a form"))};
           if (failMessage)
               return FakeResponse {200, envelope(QStringLiteral("fail"), nullptr, *failMessage)};
           return FakeResponse {200, envelope(QStringLiteral("ok"), rows)};
       });
}

QList<QMap<QString, QByteArray>> FakeServer::excelParseUploads() const
{
    QList<QMap<QString, QByteArray>> uploads;
    for (const FakeRequest &request : requestsTo(QStringLiteral("/parse/excel_parse"))) {
        QMap<QString, QByteArray> fields;
        // An upload that is no form adds an empty map, so positions in the result still match the
        // arrival order.
        for (const FakeFormPart &part : formParts(request).value_or(QList<FakeFormPart> {})) {
            fields.insert(part.name, part.body);
            if (!part.fileName.isEmpty())
                fields.insert(part.name + QStringLiteral(".name"), part.fileName.toUtf8());
        }
        uploads.append(fields);
    }
    return uploads;
}
