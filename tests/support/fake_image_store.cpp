/*
 * Serves image upload tickets, signed uploads, downloads and batch addresses on a FakeServer from
 * an in-memory map. The token route hands out credentials and a path below the user's id; a PUT
 * there is checked by signatureHolds and stored, and a GET returns it with its content type.
 * Public fields are read when a request arrives, so a test can change the answers in between. The
 * server may outlive the store, so handlers that capture it first test a shared flag.
 * serveUploadTickets hands out tickets alone, with no store behind them.
 */
#include "support/fake_image_store.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QUrl>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Message first, then key. The result is hex text, which signatureHolds uses in that form as the
// key of its second step.
QByteArray storeHmacHex(const QByteArray &message, const QByteArray &key)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha1).toHex();
}

// Cuts each pair at its first '=', so "a=b=c" gives the value "b=c". Pairs without '=' or without
// a name are dropped, and a repeated name keeps its last value.
QMap<QString, QString> authorizationFields(const QByteArray &header)
{
    QMap<QString, QString> fields;
    for (const QByteArray &pair : header.split('&')) {
        const qsizetype at = pair.indexOf('=');
        if (at > 0)
            fields.insert(QString::fromLatin1(pair.left(at)), QString::fromLatin1(pair.mid(at + 1)));
    }
    return fields;
}

} // namespace

FakeImageStore::FakeImageStore(FakeServer &server, qint64 uid)
    : cosHost(server.baseUrl())
    , server_(server)
    , uid_(uid)
{
    // The handler copies alive_ because the flag must remain readable once the store is destroyed;
    // nothing may be reached through this before it has been tested.
    server.on(QStringLiteral("GET"), QStringLiteral("/users/qcloud_token_v1"), [this, alive = alive_](const FakeRequest &request) {
        // A store that is gone answers nothing of its own.
        if (!*alive)
            return FakeResponse {404, {}, "text/plain"};
        if (tokenState != QLatin1String("ok"))
            return FakeResponse {200, FakeServer::envelope(tokenState, nullptr, tokenMessage)};
        const nlohmann::ordered_json params = requestParams(request);
        // Uid 7, tag "bill" and file "a.png" give "/7/bill/a.png". Tag and name are filled in by
        // one arg() call, so a "%3" inside the tag is not taken for a place marker.
        const QString path = QStringLiteral("/%1/%2/%3")
                                 .arg(uid_)
                                 .arg(QString::fromStdString(params.value("tag", std::string())),
                                      QString::fromStdString(params.value("filename", std::string())));
        nlohmann::ordered_json data = nlohmann::ordered_json::object();
        // When switched off, the "credentials" key is absent, not null.
        if (withCredentials)
            data["credentials"] = {{"tmpSecretId", kSecretId}, {"tmpSecretKey", kSecretKey},
                                   {"sessionToken", kSessionToken}};
        data["bucket_info"] = {{"bucket", "pimo-1250000000"}, {"region", "ap-guangzhou"}};
        data["cos_path"] = path.toStdString();
        data["cos_url"] = objectUrl(path).toStdString();
        // This key and "is_overseas" are present in every ticket, with null when the test has set
        // no value.
        data["cos_host"] = cosHost ? nlohmann::ordered_json(cosHost->toStdString()) : nlohmann::ordered_json();
        data["is_overseas"] = isOverseas ? nlohmann::ordered_json(*isOverseas) : nlohmann::ordered_json();
        data["startTime"] = 1700000000;
        data["expiredTime"] = 4100000000;
        return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"), data)};
    });
    // The prefix covers every path of this user, so a PUT needs a valid signature but no ticket
    // issued for that very path.
    server.onPrefix(QStringLiteral("PUT"), QStringLiteral("/%1/").arg(uid), [this, alive = alive_](const FakeRequest &request) {
        // A store that is gone answers nothing of its own.
        if (!*alive)
            return FakeResponse {404, {}, "text/plain"};
        // Counts every PUT from 0, those with a bad signature included. If the first is refused
        // for its signature, putStatus sees index 1 for the second.
        const int index = puts_++;
        if (!signatureHolds(request)) {
            ++badSignatures_;
            return FakeResponse {403, "<Error><Code>SignatureDoesNotMatch</Code></Error>", "application/xml"};
        }
        // Lets a test fail chosen attempts: 500 for index 0 and 200 for index 1 make the first
        // retry succeed. Any status but 200 stores nothing.
        const int status = putStatus ? putStatus(index) : 200;
        if (status != 200)
            return FakeResponse {status, "<Error><Code>InternalError</Code></Error>", "application/xml"};
        // A second PUT to the same path replaces both the bytes and the content type.
        objects_.insert(request.path, {request.body, request.headers.value("content-type")});
        return FakeResponse {200, {}, "text/plain"};
    });
    server.onPrefix(QStringLiteral("GET"), QStringLiteral("/%1/").arg(uid), [this, alive = alive_](const FakeRequest &request) {
        // A store that is gone answers nothing of its own.
        if (!*alive)
            return FakeResponse {404, {}, "text/plain"};
        const auto found = objects_.constFind(request.path);
        if (found == objects_.constEnd())
            return FakeResponse {404, "<Error><Code>NoSuchKey</Code></Error>", "application/xml"};
        return FakeResponse {200, found->bytes, found->contentType};
    });
    server.on(QStringLiteral("POST"), QStringLiteral("/users/qcloud_base64_batch"), [this, alive = alive_](const FakeRequest &request) {
        // A store that is gone answers nothing of its own.
        if (!*alive)
            return FakeResponse {404, {}, "text/plain"};
        const nlohmann::ordered_json params = requestParams(request);
        // Only the number of images matters, not their content. A missing or non-array "images"
        // counts as 0 and gets an empty list, still with "ok".
        const int count = params.contains("images") && params["images"].is_array() ? int(params["images"].size()) : 0;
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const QString &address : batchAddresses(count))
            list.push_back(address.toStdString());
        return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"), list)};
    });
    // Fixed answers that do not use the store, so they need no alive test. objects_ keeps its
    // entries after a delete request.
    for (const QString &path : {QStringLiteral("/users/qcloud_image_delete"), QStringLiteral("/users/qcloud_batch_delete")})
        server.replyEnvelope(QStringLiteral("POST"), path, QStringLiteral("ok"));
}

// The server still holds the handlers after this; the flag they share makes them answer 404
// instead of reaching into a destroyed store.
FakeImageStore::~FakeImageStore()
{
    *alive_ = false;
}

// addressBase changes only the address given out. The GET route stays on the fake server, so with
// another base the address does not lead back here.
QString FakeImageStore::objectUrl(const QString &path) const
{
    return addressBase.value_or(server_.baseUrl()) + path;
}

// Depends on the uid and the count alone, so a test can compute the very list the batch route
// sends. Numbering starts at 0: two images for uid 7 end in "/7/batch/0.png" and "/7/batch/1.png".
QStringList FakeImageStore::batchAddresses(int count) const
{
    QStringList addresses;
    for (int i = 0; i < count; ++i)
        addresses.append(QStringLiteral("https://img.example.com/%1/batch/%2.png").arg(uid_).arg(i));
    return addresses;
}

// Rebuilds the signature from the request and the known secret and compares it with the one sent,
// so any change to path or signed headers after signing makes it fail.
bool FakeImageStore::signatureHolds(const FakeRequest &request) const
{
    const QMap<QString, QString> fields = authorizationFields(request.headers.value("authorization"));
    const QString keyTime = fields.value(QStringLiteral("q-key-time"));
    // Absent fields read as empty. The explicit test for an empty key time matters because a
    // missing key time and a missing sign time would otherwise count as equal.
    if (fields.value(QStringLiteral("q-ak")) != QLatin1String(kSecretId) || keyTime.isEmpty()
        || fields.value(QStringLiteral("q-sign-time")) != keyTime
        || request.headers.value("x-cos-security-token") != kSessionToken)
        return false;
    const QStringList signedNames = fields.value(QStringLiteral("q-header-list")).split(QLatin1Char(';'));
    // The content type and the host must be covered by the signature.
    if (!signedNames.contains(QStringLiteral("content-type")) || !signedNames.contains(QStringLiteral("host")))
        return false;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    for (const QString &name : signedNames) {
        const QByteArray key = name.toLatin1();
        // A header listed as signed but not sent is refused, not treated as empty.
        if (!request.headers.contains(key))
            return false;
        // Only the name is lowered after encoding; the value keeps its upper-case escapes, as in
        // "image%2Fpng".
        headers.emplace_back(QUrl::toPercentEncoding(name).toLower(), QUrl::toPercentEncoding(request.headers.value(key)));
    }
    // The order of the client's list does not matter: "host;content-type" is checked with
    // content-type first.
    std::sort(headers.begin(), headers.end());
    QByteArrayList pairs;
    for (const auto &[name, value] : headers)
        pairs.append(name + '=' + value);
    // The empty line stands for the query parameters, so an upload signed with parameters would
    // not match.
    const QByteArray httpString = "put\n" + request.path.toUtf8() + "\n\n" + pairs.join('&') + "\n";
    const QByteArray stringToSign = "sha1\n" + keyTime.toLatin1() + "\n"
                                    + QCryptographicHash::hash(httpString, QCryptographicHash::Sha1).toHex() + "\n";
    // The secret signs the key time, and the hex result signs the text.
    const QByteArray signKey = storeHmacHex(keyTime.toLatin1(), kSecretKey);
    return storeHmacHex(stringToSign, signKey) == fields.value(QStringLiteral("q-signature")).toLatin1();
}

// Lets the callback choose the object path from tag and extension. No PUT or GET route comes with
// it; a test that uploads must register those itself. The handler holds copies only, but whatever
// the callback refers to must last as long as the route.
void serveUploadTickets(FakeServer &server, std::function<QString(QString tag, QString extension)> objectPath)
{
    // Read once, at registration, so the server must have its final address by now.
    const QString base = server.baseUrl();
    server.on(QStringLiteral("GET"), QStringLiteral("/users/qcloud_token_v1"),
              [base, objectPath = std::move(objectPath)](const FakeRequest &request) {
                  const nlohmann::ordered_json params = requestParams(request);
                  const QString name = QString::fromStdString(params.value("filename", std::string()));
                  // Cuts at the last dot: "a.b.png" gives "png", while "photo" and "photo." give
                  // an empty extension.
                  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
                  const QString path = objectPath(QString::fromStdString(params.value("tag", std::string())),
                                                  dot < 0 ? QString() : name.mid(dot + 1));
                  const nlohmann::ordered_json data {
                      {"credentials", {{"tmpSecretId", FakeImageStore::kSecretId},
                                       {"tmpSecretKey", FakeImageStore::kSecretKey},
                                       {"sessionToken", FakeImageStore::kSessionToken}}},
                      {"bucket_info", {{"bucket", "pimo-1250000000"}, {"region", "ap-guangzhou"}}},
                      {"cos_path", path.toStdString()},
                      {"cos_url", (base + path).toStdString()},
                      {"cos_host", base.toStdString()},
                      {"is_overseas", nullptr}};
                  return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"), data)};
              });
}
