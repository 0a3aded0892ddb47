/*
 * Keeps secrets by key in a JSON file or in the desktop keyring, and picks between the two. The
 * file store loads and rewrites its whole map for each change. The keyring store creates one
 * QtKeychain job per call, runs it through runJob() and turns its error code into a value, none or
 * a CredentialStoreError. DesktopCredentialStore passes every call through chosen(), which probes
 * the keyring on first use and remembers the answer. Secrets are not copied between the stores.
 */
#include "platform/credential_store.h"

#include "common/bounded_json.h"
#include "common/file_logger.h"
#include "common/private_files.h"
#include "platform/platform_registry.h"
#include "platform/standard_directories.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <qt6keychain/keychain.h>

#include <chrono>

namespace {

using Json = nlohmann::json;

// Runs a keyring job to its end, or until `timeoutMs` passed; false on a
// timeout. The job may finish inside start(), before anything waits.
QCoro::Task<bool> runJob(QKeychain::Job &job, int timeoutMs)
{
    // The lambda writes to this local, so the job must not emit finished() once this coroutine is
    // gone. Callers that get false leave at once, which destroys the job they own.
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &job, [&finished] { finished = true; });
    job.start();
    // Waiting for a signal that start() already emitted would last the whole timeout. The answer
    // comes from the flag, not from how the wait ended.
    if (!finished)
        co_await qCoro(&job, &QKeychain::Job::finished, std::chrono::milliseconds(timeoutMs));
    co_return finished;
}

// Longer than the probe's default of 5000 ms, as a real request may wait for the user to unlock
// the keyring.
constexpr int kJobTimeoutMs = 30000;

template<class J> std::unique_ptr<J> makeJob(const QString &service, const QString &key)
{
    auto job = std::make_unique<J>(service);
    // QtKeychain jobs delete themselves after finishing by default. Here the unique_ptr owns the
    // job, and callers still read its error and text after it ended.
    job->setAutoDelete(false);
    // A keyring that is not there must never turn into a plain-text file.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

CredentialStoreError keyringError(const char *operation, const QKeychain::Job &job)
{
    return CredentialStoreError(
        QStringLiteral("keyring %1 failed: %2").arg(QString::fromLatin1(operation), job.errorString()));
}

} // namespace

CredentialStoreError::CredentialStoreError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

CredentialStore &credentialStore()
{
    return PlatformRegistry::instance().get<CredentialStore>();
}

// ---- file ----

FileCredentialStore::FileCredentialStore(QString folder)
    : folder_(std::move(folder))
{
}

// Worked out on each call, so an empty folder_ follows applicationFolderPath() at that moment.
QString FileCredentialStore::filePath() const
{
    const QString folder = folder_.isEmpty() ? applicationFolderPath() : folder_;
    return QDir(folder).filePath(QString::fromLatin1(kFileName));
}

namespace {

// A missing file counts as an empty map, so the first write can create it. A file that cannot be
// opened or does not hold a JSON object throws instead: taken as empty, it would be replaced by
// the next write and its other secrets lost.
Json readSecretsFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return Json::object();
    if (!file.open(QIODevice::ReadOnly))
        throw CredentialStoreError(QStringLiteral("cannot read the credential file: ") + file.errorString());
    Json secrets = BoundedJson::parseOrDiscarded(file.readAll().toStdString());
    if (!secrets.is_object())
        throw CredentialStoreError(QStringLiteral("the credential file is not readable"));
    return secrets;
}

void writeSecretsFile(const QString &path, const Json &secrets)
{
    // The folder has to exist before the file can be written into it, as on the very first write.
    if (!makePrivatePath(QFileInfo(path).path()))
        throw CredentialStoreError(QStringLiteral("cannot create the folder of the credential file"));
    QString error;
    if (!writePrivateFileAtomically(path, QByteArray::fromStdString(secrets.dump()), &error))
        throw CredentialStoreError(QStringLiteral("cannot write the credential file: ") + error);
}

} // namespace

QCoro::Task<QString> FileCredentialStore::backendName()
{
    co_return QString::fromLatin1(kFile);
}

QCoro::Task<std::optional<QString>> FileCredentialStore::read(QString key)
{
    const Json secrets = readSecretsFile(filePath());
    const auto found = secrets.find(key.toStdString());
    // An entry that is not a string is treated like a missing one, since get<std::string>() would
    // throw on it.
    if (found == secrets.end() || !found->is_string())
        co_return std::nullopt;
    co_return QString::fromStdString(found->get<std::string>());
}

QCoro::Task<> FileCredentialStore::write(QString key, QString secret)
{
    const QString path = filePath();
    // Reads the whole map first so that the other keys survive the rewrite. Nothing between
    // reading and writing suspends, so calls on one thread cannot interleave and drop each other's
    // change.
    Json secrets = readSecretsFile(path);
    secrets[key.toStdString()] = secret.toStdString();
    writeSecretsFile(path, secrets);
    co_return;
}

QCoro::Task<> FileCredentialStore::remove(QString key)
{
    const QString path = filePath();
    Json secrets = readSecretsFile(path);
    // erase() returns how many entries went, 0 or 1. With 0 the file is left untouched, and is not
    // created if it was missing.
    if (secrets.erase(key.toStdString()) > 0)
        writeSecretsFile(path, secrets);
    co_return;
}

// ---- keyring ----

KeychainCredentialStore::KeychainCredentialStore(QString service)
    : service_(std::move(service))
{
}

QCoro::Task<bool> KeychainCredentialStore::probe(int timeoutMs)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(service_, QStringLiteral("credential-store-probe"));
    if (!co_await runJob(*job, timeoutMs))
        co_return false;
    // "Not found" proves as much as a hit: the keyring looked and answered. Any other error, like
    // a timeout, means the keyring is not usable.
    co_return job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
}

QCoro::Task<QString> KeychainCredentialStore::backendName()
{
    co_return QString::fromLatin1(kSecretService);
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(service_, key);
    if (!co_await runJob(*job, kJobTimeoutMs))
        throw CredentialStoreError(QStringLiteral("the keyring did not answer"));
    // A missing entry is a normal answer and must be told apart before the general error check,
    // which throws.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw keyringError("read", *job);
    co_return job->textData();
}

QCoro::Task<> KeychainCredentialStore::write(QString key, QString secret)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(service_, key);
    job->setTextData(secret);
    if (!co_await runJob(*job, kJobTimeoutMs))
        throw CredentialStoreError(QStringLiteral("the keyring did not answer"));
    // Reaching the end without an exception is the only sign of success, so both the timeout and
    // the job's error have to throw.
    if (job->error() != QKeychain::NoError)
        throw keyringError("write", *job);
}

QCoro::Task<> KeychainCredentialStore::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(service_, key);
    if (!co_await runJob(*job, kJobTimeoutMs))
        throw CredentialStoreError(QStringLiteral("the keyring did not answer"));
    // EntryNotFound passes because the wanted state, no such entry, already holds.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw keyringError("remove", *job);
}

// ---- the desktop's choice ----

DesktopCredentialStore::DesktopCredentialStore(std::shared_ptr<KeychainCredentialStore> keyring,
                                               std::shared_ptr<FileCredentialStore> file)
    : keyring_(keyring ? std::move(keyring) : std::make_shared<KeychainCredentialStore>())
    , file_(file ? std::move(file) : std::make_shared<FileCredentialStore>())
{
}

QCoro::Task<CredentialStore *> DesktopCredentialStore::chosen()
{
    // Held across the probe. A second caller arriving meanwhile waits here, then finds chosen_ set
    // and neither probes nor logs again.
    const AsyncMutex::Guard held = co_await choosing_.lock();
    if (!chosen_) {
        const bool keyringAnswers = co_await keyring_->probe();
        // chosen_ only borrows: the shared_ptr members keep both stores alive as long as this
        // object. The cast gives both branches of the conditional a common type.
        chosen_ = keyringAnswers ? static_cast<CredentialStore *>(keyring_.get()) : file_.get();
        // Asks the chosen store itself. This class's own backendName() would enter chosen() again
        // while the lock is held.
        logInfo(QStringLiteral("credential store: ") + co_await chosen_->backendName(), QStringLiteral("SECRETS"));
    }
    co_return chosen_;
}

QCoro::Task<QString> DesktopCredentialStore::backendName()
{
    CredentialStore *store = co_await chosen();
    co_return co_await store->backendName();
}

QCoro::Task<std::optional<QString>> DesktopCredentialStore::read(QString key)
{
    CredentialStore *store = co_await chosen();
    // A keyring that fails after it was chosen makes this throw; the call does not move on to the
    // file.
    co_return co_await store->read(std::move(key));
}

QCoro::Task<> DesktopCredentialStore::write(QString key, QString secret)
{
    CredentialStore *store = co_await chosen();
    co_await store->write(std::move(key), std::move(secret));
}

QCoro::Task<> DesktopCredentialStore::remove(QString key)
{
    CredentialStore *store = co_await chosen();
    co_await store->remove(std::move(key));
}
