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
#include <QTcpSocket>

#include <stdexcept>

struct FakeServer::Private
{
    QHttpServer server;
    quint16 port = 0;
    QMap<QString, Handler> handlers; // "METHOD path"
    QList<FakeRequest> requests;
    // Responders of hanging requests stay open until the server goes.
    std::vector<std::unique_ptr<QHttpServerResponder>> hanging;
};

namespace {

QString methodName(QHttpServerRequest::Method method)
{
    return QString::fromLatin1(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method))).toUpper();
}

} // namespace

FakeServer::FakeServer()
    : d(std::make_unique<Private>())
{
    d->server.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        FakeRequest recorded;
        recorded.method = methodName(request.method());
        recorded.path = request.url().path();
        recorded.query = request.query();
        for (const auto &[name, value] : request.headers())
            recorded.headers.insert(name.toLower(), value);
        recorded.body = request.body();
        d->requests.append(recorded);
        const auto handler = d->handlers.constFind(recorded.method + QLatin1Char(' ') + recorded.path);
        if (handler == d->handlers.constEnd()) {
            responder.write(QByteArray("no such endpoint"), QByteArray("text/plain"),
                            QHttpServerResponder::StatusCode::NotFound);
            return;
        }
        const FakeResponse response = (*handler)(recorded);
        if (response.hang) {
            d->hanging.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
            return;
        }
        if (response.sendOnly) {
            QTcpSocket *socket = responder.socket();
            socket->write("HTTP/1.1 " + QByteArray::number(response.status) + " Cut\r\nContent-Type: "
                          + response.contentType + "\r\nContent-Length: " + QByteArray::number(response.body.size())
                          + "\r\nConnection: close\r\n\r\n" + response.body.left(*response.sendOnly));
            socket->flush();
            socket->disconnectFromHost();
            return;
        }
        responder.write(response.body, response.contentType, QHttpServerResponder::StatusCode(response.status));
    });
    d->port = d->server.listen(QHostAddress::LocalHost, 0);
    if (d->port == 0)
        throw std::runtime_error("the fake server cannot listen on 127.0.0.1");
}

FakeServer::~FakeServer() = default;

QString FakeServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(d->port);
}

void FakeServer::on(const QString &method, const QString &path, Handler handler)
{
    d->handlers.insert(method.toUpper() + QLatin1Char(' ') + path, std::move(handler));
}

void FakeServer::reply(const QString &method, const QString &path, FakeResponse response)
{
    on(method, path, [response](const FakeRequest &) { return response; });
}

void FakeServer::replyEnvelope(const QString &method, const QString &path, const QString &state,
                               const nlohmann::ordered_json &data, const QString &msg)
{
    reply(method, path, FakeResponse {200, envelope(state, data, msg)});
}

const QList<FakeRequest> &FakeServer::requests() const
{
    return d->requests;
}

QList<FakeRequest> FakeServer::requestsTo(const QString &path) const
{
    QList<FakeRequest> matching;
    for (const FakeRequest &request : d->requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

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
            return network.findChildren<QNetworkReply *>().isEmpty();
        },
        std::chrono::seconds(30));
    network.clearConnectionCache();
    drainEvents();
    return released;
}
