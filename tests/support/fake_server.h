#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <QCoro/QCoroTask>

#include "support/await_task.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// A request as the fake server received it. Header names are lower case.
struct FakeRequest
{
    QString method; // "GET", "POST", "PUT", ...
    QString path;
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;
};

struct FakeResponse
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    // Never answers: for the client's time-out.
    bool hang = false;
    // When set, declares the whole body's length but sends only this many of
    // its bytes, then closes the connection: a body cut short.
    std::optional<qsizetype> sendOnly;
    // Sends the body without a Content-Length and ends it by closing the
    // connection, as a server streaming a file of unknown size does.
    bool omitLength = false;
};

// The one in-process REST server of the tests, on 127.0.0.1 and a free
// port (or the one given). Endpoints are added one by one as the tests need
// them; an endpoint that was never added answers 404. Every request is
// recorded.
class FakeServer
{
public:
    using Handler = std::function<FakeResponse(const FakeRequest &request)>;

    explicit FakeServer(quint16 port = 0);
    ~FakeServer();

    // "http://127.0.0.1:<port>"
    QString baseUrl() const;

    void on(const QString &method, const QString &path, Handler handler);
    // Every path starting with `prefix` that has no route of its own.
    void onPrefix(const QString &method, const QString &prefix, Handler handler);
    void reply(const QString &method, const QString &path, FakeResponse response);
    // Answers the envelope {state, msg, data} with status 200.
    void replyEnvelope(const QString &method, const QString &path, const QString &state,
                       const nlohmann::ordered_json &data = nullptr, const QString &msg = QString());

    // Runs after every answered request (the development server keeps its
    // state on disk through it).
    void afterEachRequest(std::function<void()> hook);
    // Stops recording requests: a long-running server would keep them all.
    void setRecording(bool recording);
    // Every request from now on, routed or not, fails one way: a 500 of a
    // page that is no envelope, no answer at all (for the client's
    // time-out), or an answer cut off halfway. `none` answers as routed again.
    enum class FailureMode { none, serverError, hang, cutBody };
    void failEveryRequest(FailureMode mode);

    const QList<FakeRequest> &requests() const;
    QList<FakeRequest> requestsTo(const QString &path) const;

    static QByteArray envelope(const QString &state, const nlohmann::ordered_json &data = nullptr,
                               const QString &msg = QString());

    // Delayed answers: requests of the route wait unanswered until
    // releaseHeld() answers each of them, in arrival order, through `handler`.
    void holdAnswers(const QString &method, const QString &path, Handler handler);
    int heldCount() const;
    void releaseHeld();
    // Later requests of the route are answered at once again; those held
    // so far still wait for releaseHeld().
    void stopHolding(const QString &method, const QString &path);

    // "users/refresh_token" as the server keeps it: the current refresh
    // token (starting with `refresh`) gets a new pair {"access", "refresh"},
    // the access token made by `mintAccess` and the refresh token rotated,
    // so an old refresh token is refused ("fail"). With `held` the answers
    // wait for releaseHeld().
    void serveTokenRefresh(const QString &refresh, std::function<QString()> mintAccess, bool held = false);
    QString currentRefreshToken() const;

    // The spreadsheet-parsing service's "parse/excel_parse" (its host being
    // this server): every upload is answered with `rows` ("ok"), or with
    // `failMessage` a "fail" envelope carrying it.
    void serveExcelParse(nlohmann::ordered_json rows, std::optional<QString> failMessage = std::nullopt);
    // What each upload sent, in arrival order: the plain fields by name,
    // and the file's name and bytes under "file" and "file.name".
    QList<QMap<QString, QByteArray>> excelParseUploads() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// What reached the server without the device block: the JSON body, or the
// query as texts for a GET.
nlohmann::ordered_json requestParams(const FakeRequest &request);

// One part of a multipart form as the fake server received it.
struct FakeFormPart
{
    QString name;
    // Empty for a plain field.
    QString fileName;
    QByteArray contentType;
    QByteArray body;
};
// The parts of a multipart/form-data request; none for any other body.
std::optional<QList<FakeFormPart>> formParts(const FakeRequest &request);

class QNetworkAccessManager;

// For the end of a test that let requests time out: waits until the network
// thread has let go of every reply (deleted through the event loop, which
// under load takes a while) and drops the cached connections, so nothing of
// the test's server is left at exit for the leak checker. False when a
// reply is still alive after half a minute.
bool releaseNetworkAfterTest(QNetworkAccessManager &network);
