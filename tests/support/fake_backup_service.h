#pragma once

#include "support/fake_server.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <optional>

// The settings of the installed program with a backup password and the
// storage's upload hosts pointed at `host` (the accelerated one below
// "/accelerated"), for as long as the object lives.
class ScopedBackupSettings
{
public:
    explicit ScopedBackupSettings(const QString &host);
    ~ScopedBackupSettings();
    ScopedBackupSettings(const ScopedBackupSettings &) = delete;
    ScopedBackupSettings &operator=(const ScopedBackupSettings &) = delete;

private:
    QTemporaryDir folder_;
};

// The cloud backup as the server and its object storage keep it, behind the
// fake server's routes: one backup record per account, the temporary upload
// credentials, the storage's signed PUT and the download of a stored file.
//
// Routes: GET "users/user_backup_v1" (the record, data null without one),
// POST and DELETE "users/encrypted_backup" (register a stored file as the
// record, or forget it), GET "users/qcloud_token_v1" (credentials for one
// object under "/backup/"), PUT of that object on the fake server (refused
// unless the content type is "text/plain" and the signature, checked here
// on its own terms, matches the secret), GET "/download/<object>".
class FakeBackupService
{
public:
    using Json = nlohmann::ordered_json;

    static constexpr const char *kSecretId = "test-secret-id";
    static constexpr const char *kSecretKey = "test-secret-key";

    explicit FakeBackupService(FakeServer &server);

    // The record as "users/user_backup_v1" gives it; none without one.
    std::optional<Json> record() const { return record_; }
    // Puts a record in place as another installation would have left it.
    void setRecord(std::optional<Json> record) { record_ = std::move(record); }
    // The stored objects by key ("/backup/…").
    const QMap<QString, QByteArray> &objects() const { return objects_; }
    // The download address of a stored object.
    QString downloadUrl(const QString &key) const;

    // How the next registrations answer instead of storing the record:
    // "ok" with a record without address, "fail" (refused), "except" (a
    // body that is no envelope), or none for the normal service.
    void setRegistrationOutcome(std::optional<QString> outcome) { registration_ = std::move(outcome); }
    // The credentials answer's extra keys ("cos_host", "is_overseas", …),
    // merged over the normal answer; a "state" key other than "ok" refuses.
    void setCredentialsOverride(Json keys) { credentialsOverride_ = std::move(keys); }
    // The record answer's state (none: "ok").
    void setRecordState(std::optional<QString> state) { recordState_ = std::move(state); }

    // PUTs the storage refused, with why.
    const QStringList &refusedUploads() const { return refused_; }
    // The clock of update times; every registration takes the next tick.
    qint64 clock() const { return clock_; }

private:
    FakeResponse store(const FakeRequest &request);
    bool signatureMatches(const FakeRequest &request, QString *why) const;

    FakeServer &server_;
    std::optional<Json> record_;
    QMap<QString, QByteArray> objects_;
    std::optional<QString> registration_;
    Json credentialsOverride_ = Json::object();
    std::optional<QString> recordState_;
    QStringList refused_;
    qint64 clock_ = 1700000000000;
    int issued_ = 0;
};
