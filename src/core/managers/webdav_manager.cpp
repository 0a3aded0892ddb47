/*
 * Keeps the current WebDAV settings in memory and runs transfers with clients built from them.
 * init loads the stored text through takeStored and then follows the row, so later changes arrive
 * by the same path. The transfers take server and folder from client() and rootDir().
 * checkAutoBackup ties them together: it makes a backup, uploads it, records the time and then
 * trims older automatic files. Other work can change config_ while a coroutine is suspended, so it
 * is checked again after the upload.
 */
#include "core/managers/webdav_manager.h"

#include "common/bounded_json.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/random_id.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/webdav_client.h"
#include "core/managers/backup_sync_manager.h"
#include "core/managers/kv_manager.h"
#include "platform/credential_store.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace {

using Json = nlohmann::ordered_json;

// The stamp is in local time, to the second; 0 gives "19700101000000" where the zone is UTC.
QString localStamp(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyyMMddHHmmss"));
}

} // namespace

// --- WebDavManager --------------------------------------------------------------

WebDavManager &WebDavManager::instance()
{
    static WebDavManager manager;
    return manager;
}

WebDavManager::WebDavManager()
{
    setClock({});
}

// An empty function brings back the system clock, so clock_ can be called without a check; the
// constructor relies on this.
void WebDavManager::setClock(std::function<qint64()> clock)
{
    clock_ = clock ? std::move(clock) : [] { return QDateTime::currentMSecsSinceEpoch(); };
}

QCoro::Task<std::optional<WebdavConfig>> WebDavManager::readStored(std::optional<QString> text) const
{
    // No text, an empty text and, below, a JSON null mean not configured and leave no log line,
    // unlike settings that cannot be read.
    if (!text || text->isEmpty())
        co_return std::nullopt;
    const Json json = BoundedJson::parseOrderedOrDiscarded(text->toStdString());
    if (json.is_null())
        co_return std::nullopt;
    std::optional<WebdavConfig> config = WebdavConfig::fromJson(json);
    if (!config) {
        logInfo(QStringLiteral("the stored WebDAV settings cannot be read; WebDAV counts as not configured"),
                QStringLiteral("webdav"));
        co_return std::nullopt;
    }
    // A password still inside the JSON wins over the credential store. When the store fails, the
    // password stays empty and the other settings are returned all the same.
    if (config->password.isEmpty()) {
        try {
            const std::optional<QString> password
                = co_await credentialStore().read(KVManager::webDavCredentialKey(config->host, config->username));
            config->password = password.value_or(QString());
        } catch (const std::exception &error) {
            logError(QStringLiteral("webdav password"), error);
        }
    }
    co_return config;
}

QCoro::Task<> WebDavManager::init()
{
    const QString key = QString::fromLatin1(KVManager::kWebDavConfigKey);
    co_await takeStored(KVManager::instance().read(key));
    subscription_.reset();
    try {
        subscription_ = KVManager::instance().readStream(key);
        subscription_->listen(nullptr, [this](const std::optional<QString> &value) {
            // The lambda captures nothing and gets `self` and the text as parameters: a
            // coroutine's frame keeps its parameters, while captures belong to the lambda object,
            // which is gone once the call suspends.
            [](WebDavManager *self, std::optional<QString> text) -> QCoro::Task<> {
                co_await self->takeStored(std::move(text));
            }(this, value);
        });
    } catch (const std::exception &error) {
        logError(QStringLiteral("webdav init"), error);
    }
}

std::unique_ptr<WebdavClient> WebDavManager::clientFor(const WebdavConfig &config) const
{
    if (clientFactory_)
        return clientFactory_(config);
    return std::make_unique<WebdavClient>(config.host, config.username, config.password);
}

std::unique_ptr<WebdavClient> WebDavManager::client() const
{
    // Without settings the client gets an empty host, so methods that need a server, such as
    // download, check config_ first.
    return clientFor(config_.value_or(WebdavConfig {.host = {}, .username = {}, .password = {}}));
}

QString WebDavManager::rootDir() const
{
    return config_ ? config_->rootDir() : QString::fromUtf8(WebdavConfig::kDefaultRootDir);
}

void WebDavManager::saveConfig(std::optional<WebdavConfig> config)
{
    config_ = config;
    const QString key = QString::fromLatin1(KVManager::kWebDavConfigKey);
    // The key-value store moves the password into the credential store
    // before the row is written.
    QCoro::Task<bool> writing = config
        ? KVManager::instance().write(key, QString::fromStdString(config->toJson().dump()))
        : KVManager::instance().write(key, std::nullopt);
    // Dropping the task does not stop the write: a QCoro task starts when it is called and runs on
    // after its handle is destroyed.
    Q_UNUSED(writing);
}

QCoro::Task<> WebDavManager::uploadBytes(QByteArray bytes, QString name)
{
    // The root is read once, before the awaits, so the folder created and the path uploaded to
    // agree. Each temporary client lives until its co_await expression ends.
    const QString root = rootDir();
    co_await client()->mkdirs(root);
    co_await client()->upload(std::move(bytes), root + QLatin1Char('/') + name);
}

QCoro::Task<> WebDavManager::uploadFile(QString localPath, QString name)
{
    const QString root = rootDir();
    co_await client()->mkdirs(root);
    co_await client()->uploadFile(std::move(localPath), root + QLatin1Char('/') + name);
}

QCoro::Task<QString> WebDavManager::download(WebdavFileInfo file, std::shared_ptr<HttpCancelToken> cancel)
{
    if (!config_)
        throw AppException(QStringLiteral("未配置WEBDAV"));
    const QString name = file.name();
    const QString local = FileUtil::generateCacheFilePath(FileUtil::getFullExtension(name));
    const std::unique_ptr<WebdavClient> transfer = client();
    transfer->setCancelToken(std::move(cancel));
    co_await transfer->download(rootDir() + QLatin1Char('/') + name, local);
    co_return local;
}

QCoro::Task<QList<WebdavFileInfo>> WebDavManager::getFiles(std::shared_ptr<HttpCancelToken> cancel)
{
    if (!config_)
        co_return {};
    const std::unique_ptr<WebdavClient> listing = client();
    listing->setCancelToken(std::move(cancel));
    QList<WebdavFileInfo> files;
    for (const WebdavFileInfo &file : co_await listing->ls(rootDir() + QLatin1Char('/'))) {
        if (!file.isDirectory() && file.name().endsWith(QStringLiteral(".velnor")))
            files.append(file);
    }
    // checkBackupNumbers depends on this order. Files with equal times keep the order of the
    // listing.
    std::stable_sort(files.begin(), files.end(), [](const WebdavFileInfo &a, const WebdavFileInfo &b) {
        return a.modificationTime > b.modificationTime;
    });
    co_return files;
}

QCoro::Task<> WebDavManager::checkImageDir()
{
    QString path = rootDir() + QStringLiteral("/images");
    // A root folder "books" gives "/books/images"; a path that already starts with a slash stays
    // as it is.
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    co_await client()->mkdirs(path);
}

QString WebDavManager::randomImagePath(const QString &filePath, const QString &extension,
                                       const std::optional<QString> &type) const
{
    // A given `extension` must bring its own dot. Otherwise the last suffix of the path is used:
    // "a.tar.gz" gives ".gz", and a name without a suffix gives nothing.
    QString suffix = extension;
    if (suffix.isEmpty()) {
        const QString last = QFileInfo(filePath).suffix();
        suffix = last.isEmpty() ? QString() : QStringLiteral(".") + last;
    }
    return QStringLiteral("images/%1_%2_%3%4")
        .arg(type ? type->toUpper() : QStringLiteral("BILL"), localStamp(clock_()), randomId(6), suffix);
}

QString WebDavManager::getUrl(const QString &url) const
{
    QString path = url;
    const qsizetype at = path.indexOf(QStringLiteral("webdav://"));
    if (at >= 0)
        path.remove(at, 9);
    return rootDir() + QLatin1Char('/') + path;
}

QCoro::Task<bool> WebDavManager::testConfig(WebdavConfig config)
{
    try {
        std::unique_ptr<WebdavClient> tester = clientFor(config);
        // The top level is listed because the root folder may not exist yet.
        const QList<WebdavFileInfo> entries = co_await tester->ls(QStringLiteral("/"));
        const QString suffix = QLatin1Char('/') + config.rootDir() + QLatin1Char('/');
        const bool present = std::any_of(entries.begin(), entries.end(), [&](const WebdavFileInfo &entry) {
            // A listing may give percent-encoded paths: "/a%20b/" matches the root "a b" only once
            // decoded, so both forms are tried.
            return entry.path.endsWith(suffix) || QUrl::fromPercentEncoding(entry.path.toUtf8()).endsWith(suffix);
        });
        if (!present)
            co_await tester->mkdir(config.rootDir());
        co_return true;
    } catch (const std::exception &error) {
        logError(QStringLiteral("webdav testConfig"), error);
        co_return false;
    }
}

QCoro::Task<> WebDavManager::checkBackupNumbers()
{
    // Zero or less, the default -1 included, means no limit.
    if (!config_ || config_->filenum <= 0)
        co_return;
    const int keep = config_->filenum;
    QList<WebdavFileInfo> automatic;
    for (const WebdavFileInfo &file : co_await getFiles()) {
        if (file.name().startsWith(QLatin1String(kAutoPrefix)))
            automatic.append(file);
    }
    // Newest first: everything from `keep` on is older than what stays.
    const QString root = rootDir();
    std::unique_ptr<WebdavClient> deleter = client();
    // With filenum 3 and five automatic files, indexes 3 and 4 are deleted. Each removal has its
    // own try, so one failure does not keep the rest.
    for (qsizetype i = keep; i < automatic.size(); ++i) {
        try {
            co_await deleter->remove(root + QLatin1Char('/') + automatic[i].name());
        } catch (const std::exception &error) {
            logError(QStringLiteral("webdav delete old backup"), error);
        }
    }
}

QCoro::Task<> WebDavManager::checkAutoBackup()
{
    if (!config_) {
        logInfo(QStringLiteral("没有配置webdav"));
        co_return;
    }
    if (!config_->autobackup) {
        logInfo(QStringLiteral("没有开启自动webdav备份"));
        co_return;
    }
    // The clock counts milliseconds, `duration` seconds. It is widened before the multiplication
    // because 30 days, 2592000 seconds, times 1000 no longer fits a 32-bit int.
    if (clock_() - config_->lastBackupTime < qint64(config_->duration) * 1000) {
        logInfo(QStringLiteral("备份时间不满足"));
        co_return;
    }
    if (busy_) {
        logInfo(QStringLiteral("正在自动备份中..."));
        co_return;
    }
    // Set before the first co_await, so a call that arrives while this one is suspended is turned
    // away above.
    busy_ = true;
    logInfo(QStringLiteral("进入WEBDAV自动备份"));
    QString made;
    try {
        if (syncWaiter_)
            co_await syncWaiter_();
        logInfo(QStringLiteral("开始WEBDAV自动备份"));
        made = co_await BackupSyncManager::instance().backup();
        const QString name
            = QLatin1String(kAutoPrefix) + localStamp(clock_()) + QLatin1Char('.') + FileUtil::getFullExtension(made);
        co_await uploadFile(made, name);
        // The settings may have been removed or put on hold during the upload. The time is
        // recorded only after a finished upload, so a failed backup stays due.
        if (config_) {
            config_->lastBackupTime = clock_();
            save();
        }
        showToast(translate(QStringLiteral("已自动备份至网盘")));
        // Only once the new file is on the server do older ones go.
        co_await checkBackupNumbers();
    } catch (const AppException &error) {
        showToast(translate(error.message()));
    } catch (const std::exception &error) {
        logError(QStringLiteral("Webdav备份"), error);
        showToast(translate(QStringLiteral("网盘备份失败")));
    }
    // Reached after success and after a caught failure, so the local copy goes in both cases;
    // `made` is still empty when backup() itself threw.
    busy_ = false;
    if (!made.isEmpty())
        FileUtil::deleteFile(made);
}
