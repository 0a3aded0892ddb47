#pragma once

#include "support/fake_server.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The picture endpoints of the fake server and the object storage behind
// them, on the same server: "users/qcloud_token_v1" hands out credentials
// for one object below "/<uid>/<tag>/", the storage takes a PUT there
// only when its q-sign signature (checked here on its own, from the storage
// protocol) holds for the handed-out key, and serves the stored bytes back
// by GET. "users/qcloud_base64_batch", "users/qcloud_image_delete" and
// "users/qcloud_batch_delete" answer "ok" and are recorded by the server.
class FakeImageStore
{
public:
    struct StoredObject
    {
        QByteArray bytes;
        QByteArray contentType;
    };

    FakeImageStore(FakeServer &server, qint64 uid);
    // Requests that reach the server after the store went are answered 404.
    ~FakeImageStore();

    // The answer's "cos_host": the server itself unless replaced (none sends
    // null, the client then picks its configured host).
    std::optional<QString> cosHost;
    std::optional<bool> isOverseas;
    // The answer's "cos_url" starts with this (none: the server itself).
    std::optional<QString> addressBase;
    // The state of the credential answer; anything but "ok" refuses.
    QString tokenState = QStringLiteral("ok");
    QString tokenMessage;
    bool withCredentials = true;
    // The status of the n-th PUT (from 0); 200 unless it says otherwise.
    std::function<int(int putIndex)> putStatus;

    QString objectUrl(const QString &path) const;
    const QMap<QString, StoredObject> &objects() const { return objects_; }
    // PUTs refused for a signature that did not hold.
    int badSignatures() const { return badSignatures_; }
    int puts() const { return puts_; }
    // The base64 batch answers these addresses (each image numbered).
    QStringList batchAddresses(int count) const;

    static constexpr const char *kSecretId = "tmp-secret-id";
    static constexpr const char *kSecretKey = "tmp-secret-key";
    static constexpr const char *kSessionToken = "tmp-session-token";

private:
    bool signatureHolds(const FakeRequest &request) const;

    FakeServer &server_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    qint64 uid_;
    QMap<QString, StoredObject> objects_;
    int badSignatures_ = 0;
    int puts_ = 0;
};

// Only "users/qcloud_token_v1", for tests that answer the storage's PUT
// themselves: credentials for the object `objectPath(tag, extension)` on the
// server itself, its address being the server's address and that path.
void serveUploadTickets(FakeServer &server, std::function<QString(QString tag, QString extension)> objectPath);
