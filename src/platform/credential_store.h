#pragma once

#include "common/async_mutex.h"
#include "platform/platform_plugin.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

// A secret could not be read, stored or removed (the keyring refused or
// failed, the file could not be written). The message never carries the
// secret.
class CredentialStoreError : public std::runtime_error
{
public:
    explicit CredentialStoreError(const QString &message);
};

// The user's secrets (the WebDAV password, tokens), kept by key outside the
// database, the preference file and every backup.
class CredentialStore : public PlatformPlugin
{
public:
    QString registrationKey() const override { return QStringLiteral("credential_store"); }

    // The backend that keeps the secrets: kSecretService or kFile.
    virtual QCoro::Task<QString> backendName() = 0;

    // The secret stored under `key`, none when there is none.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString secret) = 0;
    // Removing a key that holds nothing succeeds.
    virtual QCoro::Task<> remove(QString key) = 0;

    static constexpr const char *kSecretService = "Secret Service";
    static constexpr const char *kFile = "file";
};

// Secrets in one JSON map, "<folder>/credentials.json", written atomically
// with mode 0600 inside the application's private folder: the store of a
// machine without a keyring.
class FileCredentialStore : public CredentialStore
{
public:
    static constexpr const char *kFileName = "credentials.json";

    // `folder` empty: the application folder.
    explicit FileCredentialStore(QString folder = QString());

    QString filePath() const;

    QCoro::Task<QString> backendName() override;
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString secret) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString folder_;
};

// The desktop keyring through the Secret Service (QtKeychain), entries under
// the service `service`. Never falls back to plain text itself.
class KeychainCredentialStore : public CredentialStore
{
public:
    static constexpr const char *kDefaultService = "PimoDesktop";

    explicit KeychainCredentialStore(QString service = QString::fromLatin1(kDefaultService));

    // Whether a keyring answers: a read of a probe entry that ends with the
    // entry found or not found, within `timeoutMs`.
    QCoro::Task<bool> probe(int timeoutMs = 5000);

    QCoro::Task<QString> backendName() override;
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString secret) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString service_;
};

// The desktop's store: the keyring when one answers at first use, else the
// private file. The choice is made once per process, logged once (by name,
// never with a secret) and kept.
class DesktopCredentialStore : public CredentialStore
{
public:
    DesktopCredentialStore(std::shared_ptr<KeychainCredentialStore> keyring = {},
                           std::shared_ptr<FileCredentialStore> file = {});

    QCoro::Task<QString> backendName() override;
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString secret) override;
    QCoro::Task<> remove(QString key) override;

private:
    QCoro::Task<CredentialStore *> chosen();

    std::shared_ptr<KeychainCredentialStore> keyring_;
    std::shared_ptr<FileCredentialStore> file_;
    AsyncMutex choosing_;
    CredentialStore *chosen_ = nullptr;
};

// The registered credential store; StateError when none is registered.
CredentialStore &credentialStore();
