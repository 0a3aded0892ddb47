/*
 * Plays both the server and the object storage of the cloud backup on one FakeServer. An upload
 * passes through in a fixed order: the credentials route issues a key and opens a PUT route for
 * it, store() checks the request and keeps the bytes with a download route, and the registration
 * route turns a stored key into the account's record. ScopedBackupSettings works apart from this,
 * pointing AppSettings at a file in a temporary folder. Handlers use the service through this and
 * the server by reference, so both must outlive the requests.
 */
#include "support/fake_backup_service.h"

#include "common/app_settings.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QUrl>
#include <QUrlQuery>

namespace {

using Json = nlohmann::ordered_json;

// Takes the key first, the reverse of Qt's hash(). The result is hex text, and it is this text,
// not the raw digest, that serves as the key of the second signing step.
QByteArray hmacHex(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha1).toHex();
}

std::string text(const QString &value)
{
    return value.toStdString();
}

} // namespace

ScopedBackupSettings::ScopedBackupSettings(const QString &host)
{
    QFile file(folder_.filePath(QStringLiteral("app_settings.json")));
    const Json settings {{"backup_file_password", "test backup password"},
                         {"cos_upload_host", host.toStdString()},
                         {"cos_accelerate_upload_host", (host + QStringLiteral("/accelerated")).toStdString()}};
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray::fromStdString(settings.dump()));
    // Closing writes out what is still buffered, so the reload below finds the whole file.
    file.close();
    qputenv("PIMO_APP_SETTINGS", file.fileName().toLocal8Bit());
    AppSettings::instance().reload();
}

ScopedBackupSettings::~ScopedBackupSettings()
{
    // Unset before the reload, so that the settings no longer come from the file, which goes away
    // with folder_ right after this body.
    qunsetenv("PIMO_APP_SETTINGS");
    AppSettings::instance().reload();
}

FakeBackupService::FakeBackupService(FakeServer &server)
    : server_(server)
{
    server.on(QStringLiteral("GET"), QStringLiteral("/users/user_backup_v1"), [this](const FakeRequest &) {
        // A state of "ok" acts like no state at all: both go on to the record.
        if (recordState_ && *recordState_ != QStringLiteral("ok"))
            return FakeResponse {200, FakeServer::envelope(*recordState_, nullptr, QStringLiteral("refused"))};
        return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"), record_ ? *record_ : Json(nullptr))};
    });
    server.on(QStringLiteral("POST"), QStringLiteral("/users/encrypted_backup"), [this](const FakeRequest &request) {
        const Json body = requestParams(request);
        // The forced outcomes "except" and "fail" answer before the key is looked up, so they need
        // no stored file.
        if (registration_ == QStringLiteral("except"))
            return FakeResponse {502, QByteArray("<html>bad gateway</html>"), "text/html"};
        if (registration_ == QStringLiteral("fail"))
            return FakeResponse {200, FakeServer::envelope(QStringLiteral("fail"), nullptr, QStringLiteral("no"))};
        const QString key = QString::fromStdString(body.value("file_key", std::string()));
        // The key has to be one that store() has filed, which enforces upload before registration.
        if (!objects_.contains(key))
            return FakeResponse {200, FakeServer::envelope(QStringLiteral("fail"), nullptr, QStringLiteral("no file"))};
        // One minute per accepted registration keeps update times strictly rising: the first gets
        // 1700000060000. The forced "ok" below takes a tick as well.
        clock_ += 60000;
        Json record {{"update_time", clock_},
                     {"file_key", text(key)},
                     {"file_md5", body.value("file_md5", Json(nullptr))},
                     {"client_uuid", body.value("client_uuid", Json(nullptr))},
                     {"url", text(downloadUrl(key))},
                     {"device_name", body.value("device_name", Json(nullptr))},
                     {"encrypted", true},
                     {"file_size", body.value("file_size", Json(nullptr))},
                     {"bill_count", body.value("bill_count", Json(nullptr))}};
        // The answer lacks the address and record_ is left alone, so the next record request still
        // gives the earlier record, or null.
        if (registration_ == QStringLiteral("ok")) {
            record.erase("url");
            return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"), record)};
        }
        record_ = record;
        return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"), record)};
    });
    server.on(QStringLiteral("DELETE"), QStringLiteral("/users/encrypted_backup"), [this](const FakeRequest &) {
        // Only the record goes; the stored object and its download route remain.
        record_.reset();
        return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"))};
    });
    server.on(QStringLiteral("GET"), QStringLiteral("/users/qcloud_token_v1"), [this](const FakeRequest &request) {
        // An override with a state sends that state with null data, and neither issues a key nor
        // opens a PUT route.
        if (credentialsOverride_.contains("state"))
            return FakeResponse {200, FakeServer::envelope(QString::fromStdString(credentialsOverride_["state"]),
                                                           nullptr, QStringLiteral("credentials refused"))};
        const QString name = request.query.queryItemValue(QStringLiteral("filename"));
        // The counter gives every request a key of its own, even for the same name: "a.zip"
        // becomes "/backup/1/a.zip", then "/backup/2/a.zip".
        const QString key = QStringLiteral("/backup/%1/%2").arg(++issued_).arg(name);
        Json data {{"credentials",
                    {{"tmpSecretId", kSecretId}, {"tmpSecretKey", kSecretKey}, {"sessionToken", "session-token"}}},
                   {"bucket_info", {{"bucket", "backups-1250000000"}, {"region", "ap-test"}}},
                   {"cos_path", text(key)},
                   {"cos_host", text(server_.baseUrl())},
                   {"startTime", 1700000000},
                   {"expiredTime", 4102444800},
                   {"cos_url", text(downloadUrl(key))}};
        // Replaces whole top-level values: overriding "credentials" drops all three of its normal
        // entries. The PUT route below keeps the issued key even if "cos_path" is overridden.
        for (const auto &[field, value] : credentialsOverride_.items())
            data[field] = value;
        // Registered while the server is answering this request, so a key can be uploaded to only
        // once it has been issued.
        server_.on(QStringLiteral("PUT"), key, [this](const FakeRequest &put) { return store(put); });
        return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"), data)};
    });
}

QString FakeBackupService::downloadUrl(const QString &key) const
{
    return server_.baseUrl() + QStringLiteral("/download") + key;
}

FakeResponse FakeBackupService::store(const FakeRequest &request)
{
    // The text doubles as the verdict: empty means accepted. The result of signatureMatches is not
    // used here, so each of its failing paths has to set a reason.
    QString why;
    if (request.headers.value("content-type") != "text/plain")
        why = QStringLiteral("content type ") + QString::fromLatin1(request.headers.value("content-type"));
    else if (request.headers.value("x-cos-security-token") != "session-token")
        why = QStringLiteral("no security token");
    else
        signatureMatches(request, &why);
    if (!why.isEmpty()) {
        refused_.append(why);
        return FakeResponse {403, QByteArray("<Error><Code>SignatureDoesNotMatch</Code></Error>"), "application/xml"};
    }
    objects_.insert(request.path, request.body);
    // The download route holds its own copy of the bytes and does not look at objects_ again.
    const QByteArray body = request.body;
    server_.on(QStringLiteral("GET"), QStringLiteral("/download") + request.path,
               [body](const FakeRequest &) { return FakeResponse {200, body, "application/octet-stream"}; });
    return FakeResponse {200, QByteArray(), "text/plain"};
}

// The storage's own rule: the key time signs a key, which signs the digest
// of the method, path and the listed headers.
bool FakeBackupService::signatureMatches(const FakeRequest &request, QString *why) const
{
    // The authorization header is written like a query string, name=value joined by '&', so
    // QUrlQuery can take it apart.
    QUrlQuery fields(QString::fromLatin1(request.headers.value("authorization")));
    const auto field = [&](const char *name) { return fields.queryItemValue(QLatin1String(name)).toLatin1(); };
    if (field("q-sign-algorithm") != "sha1" || field("q-ak") != kSecretId) {
        *why = QStringLiteral("unknown key");
        return false;
    }
    const QByteArray keyTime = field("q-key-time");
    const QStringList signedHeaders = QString::fromLatin1(field("q-header-list")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList headerPairs;
    // The pairs keep the order of "q-header-list", so the client must sign its headers in the
    // order it lists them. Values are percent-encoded: "text/plain" becomes "text%2Fplain".
    for (const QString &name : signedHeaders) {
        const QByteArray value = request.headers.value(name.toLatin1());
        headerPairs.append(name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(value))));
    }
    // A header missing from the list is not covered by the signature, so a correct signature alone
    // would say nothing about the content type.
    if (!signedHeaders.contains(QStringLiteral("content-type"))) {
        *why = QStringLiteral("content type not signed");
        return false;
    }
    // Method in lower case, path, an empty line for the query parameters, then the headers, each
    // closed by a newline. With only the content type signed:
    // "put\n/backup/1/a.zip\n\ncontent-type=text%2Fplain\n".
    const QByteArray httpText = "put\n" + request.path.toLatin1() + "\n\n" + headerPairs.join(QLatin1Char('&')).toLatin1()
        + "\n";
    const QByteArray toSign
        = "sha1\n" + keyTime + "\n" + QCryptographicHash::hash(httpText, QCryptographicHash::Sha1).toHex() + "\n";
    // The secret signs only the key time; the derived key then signs the text, so a signature is
    // bound to its time span.
    const QByteArray signKey = hmacHex(kSecretKey, keyTime);
    if (hmacHex(signKey, toSign) != field("q-signature")) {
        *why = QStringLiteral("signature");
        return false;
    }
    return true;
}
