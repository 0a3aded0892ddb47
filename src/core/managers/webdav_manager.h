#pragma once

#include "core/db/watched_query.h"
#include "core/http/webdav_file_info.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

class HttpCancelToken;
class SqlConnection;
class WebdavClient;

// The user's WebDAV settings. They live in app_kv under
// "kStorageWebDavConfig" so that they travel with backups; the password
// never does: the stored JSON holds the empty text and the password is kept
// in the credential store under the host and user name.
struct WebdavConfig
{
    using Json = nlohmann::ordered_json;

    QString host;
    QString username;
    QString password;
    std::optional<QString> dir;
    int filenum = -1;
    int duration = 86400;
    bool autobackup = true;
    bool saveImage = false;
    int quality = 0;
    qint64 lastBackupTime = 0;

    static constexpr const char *kDefaultRootDir = "栗朵记账";

    // `dir` unless it is missing or blank, else "栗朵记账".
    QString rootDir() const;
    // "高清(1080p)", "标清(720p)" or "原图", translated.
    QString qualityDescription() const;

    // Keys in this order; "password" as given (the store removes it).
    Json toJson() const;
    // None when a required key is missing or any key has the wrong type.
    static std::optional<WebdavConfig> fromJson(const Json &json);

    bool operator==(const WebdavConfig &) const = default;
};

// The gateway to the user's WebDAV root folder: the configuration, clients
// built from it, uploads and downloads there, the list of backup files and
// the automatic backup with its retention of the newest automatic files.
class WebDavManager
{
public:
    static WebDavManager &instance();

    // Loads the configuration (password from the credential store) and
    // follows the stored row. An unreadable value is logged and read as not
    // configured.
    QCoro::Task<> init();

    // None while the settings are held (below): nothing goes to their server.
    const std::optional<WebdavConfig> &config() const { return config_; }

    // --- settings a restore brought in ---
    // A restore puts in place the WebDAV settings of the backup. When they
    // name another server (host or user) than the ones configured before,
    // they are held: automatic backup is switched off in them, the manager
    // counts as not configured and no request goes there until the user
    // answers. Run on the rebuilt file before it replaces the live one, with
    // the live settings and hold as app_kv holds them.
    static void holdRestoredServer(SqlConnection &restored, const std::optional<QString> &liveConfig,
                                   const std::optional<QString> &liveHold);
    // The live settings and hold as app_kv holds them, what the restored
    // ones are compared with. Reads the live connection, so on its thread
    // (the window's), before the restore's work goes to a worker.
    struct LiveServer
    {
        std::optional<QString> config;
        std::optional<QString> hold;
    };
    static LiveServer liveServer();
    // The same hold for the file at `path`, on a connection of its own that
    // is closed again: it runs on the restore's worker and touches nothing
    // of the live database.
    static void holdRestoredServer(const QString &path, const LiveServer &live);
    // The held server's address, none when nothing is held.
    std::optional<QString> heldHost() const;
    // The user's answer: true takes the held settings (automatic backup
    // still off), anything else puts back those configured before.
    QCoro::Task<> answerHeldServer(bool use);
    std::unique_ptr<WebdavClient> client() const;
    QString rootDir() const;

    // Sets the configuration at once and queues its write (none: removed).
    void saveConfig(std::optional<WebdavConfig> config);
    void save() { saveConfig(config_); }

    QCoro::Task<> uploadBytes(QByteArray bytes, QString name);
    QCoro::Task<> uploadFile(QString localPath, QString name);
    // A new temporary file with the entry's content; AppException
    // "未配置WEBDAV" when not configured. A cancelled `cancel` stops it with
    // NetworkError and nothing left behind.
    QCoro::Task<QString> download(WebdavFileInfo file, std::shared_ptr<HttpCancelToken> cancel = nullptr);
    // The ".velnor" files of the root folder, newest first; empty when not
    // configured. A cancelled `cancel` stops it with NetworkError.
    QCoro::Task<QList<WebdavFileInfo>> getFiles(std::shared_ptr<HttpCancelToken> cancel = nullptr);
    QCoro::Task<> checkImageDir();
    // "images/<TYPE>_<yyyyMMddHHmmss>_<6 random characters><extension>".
    QString randomImagePath(const QString &filePath, const QString &extension = {},
                            const std::optional<QString> &type = std::nullopt) const;
    QString getUrl(const QString &url) const;
    // Whether the server answers a listing with these settings; creates the
    // root folder when it is not there.
    QCoro::Task<bool> testConfig(WebdavConfig config);

    // Runs the automatic backup when it is on and due; never throws.
    QCoro::Task<> checkAutoBackup();
    // Deletes the oldest automatic backups beyond `filenum`; manual backup
    // files are never counted or deleted.
    QCoro::Task<> checkBackupNumbers();

    bool isBusy() const { return busy_; }

    // --- seams ---
    // Milliseconds since the epoch; the system clock unless replaced.
    void setClock(std::function<qint64()> clock);
    // Waits for a running shared-book synchronisation; installed by the app.
    void setSyncWaiter(std::function<QCoro::Task<>()> waiter) { syncWaiter_ = std::move(waiter); }
    // Builds the clients, so a test can shorten their pauses.
    void setClientFactory(std::function<std::unique_ptr<WebdavClient>(const WebdavConfig &)> factory)
    {
        clientFactory_ = std::move(factory);
    }

private:
    WebDavManager();

    static constexpr const char *kAutoPrefix = "auto_";

    std::unique_ptr<WebdavClient> clientFor(const WebdavConfig &config) const;
    QCoro::Task<std::optional<WebdavConfig>> readStored(std::optional<QString> text) const;
    // Reads the stored settings into config_, or into held_ while a hold is set.
    QCoro::Task<> takeStored(std::optional<QString> text);

    std::optional<WebdavConfig> config_;
    std::optional<WebdavConfig> held_;
    bool busy_ = false;
    std::unique_ptr<WatchedQuery<std::optional<QString>>> subscription_;
    std::function<qint64()> clock_;
    std::function<QCoro::Task<>()> syncWaiter_;
    std::function<std::unique_ptr<WebdavClient>(const WebdavConfig &)> clientFactory_;
};
