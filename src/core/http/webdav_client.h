#pragma once

#include "core/http/webdav_file_info.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class HttpCancelToken;
class QNetworkAccessManager;
class QNetworkRequest;

// Talks WebDAV to the one server account it is built with. Paths are
// relative to the base address and the current folder unless they start
// with "http". Redirects are never followed by the HTTP layer, the server's
// certificate is checked against the system's trust store, and the Basic
// credentials go only to the base address's scheme, host, port and path.
// A refused status raises WebDavException after up to five attempts with a
// growing, jittered pause (401, refused credentials, at once); a request without an HTTP answer (no connection,
// TLS failure, 30 s without progress) raises NetworkError at once.
class WebdavClient
{
public:
    // Waits between attempts; tests pass one that returns at once.
    using Sleeper = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
    // A factor in [0.75, 1.25] for each pause.
    using Jitter = std::function<double()>;

    static constexpr int kDefaultAttempts = 5;
    // A folder listing is read into memory whole; anything larger is no
    // listing this application made.
    static constexpr qint64 kMaxListingBytes = 16 * 1024 * 1024;
    // Photos and PDF files read into memory.
    static constexpr qint64 kMaxDownloadBytes = 64 * 1024 * 1024;
    // 301 answers that one listing follows in a row.
    static constexpr int kMaxListRedirects = 5;

    WebdavClient(QString baseUrl, QString user, QString password);
    ~WebdavClient();
    WebdavClient(const WebdavClient &) = delete;
    WebdavClient &operator=(const WebdavClient &) = delete;

    QString getUrl(const QString &path) const;
    const QString &cwd() const { return cwd_; }

    QCoro::Task<QList<WebdavFileInfo>> ls(QString path = QStringLiteral("/"));
    QCoro::Task<> upload(QByteArray data, QString remotePath);
    QCoro::Task<> uploadFile(QString localPath, QString remotePath);
    // Streams the body into `localPath` through a temporary file that
    // replaces it only when the whole body arrived.
    QCoro::Task<> download(QString remotePath, QString localPath);
    QCoro::Task<QByteArray> downloadBytes(QString remotePath, int maxAttempts = kDefaultAttempts);
    QCoro::Task<> remove(QString remotePath); // DELETE
    QCoro::Task<> mkdir(QString remotePath);
    // One MKCOL per level from the top: 405 (exists) counts as created, 409
    // ends it, other refusals are logged and the next level is tried. The
    // current folder is put back however it ends.
    QCoro::Task<> mkdirs(QString remotePath);

    // The pause after the n-th failed attempt (n from 1) for a jitter factor.
    static std::chrono::milliseconds retryDelay(int failedAttempts, double factor);

    void setSleeper(Sleeper sleeper) { sleeper_ = std::move(sleeper); }
    void setJitter(Jitter jitter) { jitter_ = std::move(jitter); }
    // How long a request may go without any byte moving before it fails.
    void setIdleTimeout(std::chrono::milliseconds timeout) { idleTimeout_ = timeout; }
    // Once `cancel` is cancelled the running request is aborted and every
    // request fails with NetworkError, without further attempts.
    void setCancelToken(std::shared_ptr<HttpCancelToken> cancel) { cancel_ = std::move(cancel); }

private:
    struct Answer
    {
        int status = 0;
        QByteArray body;
        QByteArray location;
    };
    struct SendOptions
    {
        QByteArray data;
        QMap<QByteArray, QByteArray> headers;
        int maxAttempts = kDefaultAttempts;
        // Bodies beyond the limit fail the request; 0: the body is dropped.
        qint64 maxBodyBytes = 0;
        // GET streamed into this file instead of memory.
        QString downloadPath;
        // A body read from this file as it is sent, instead of `data`.
        QString uploadPath;
    };

    QCoro::Task<Answer> send(QByteArray method, QString path, QList<int> accepted, SendOptions options);
    QCoro::Task<Answer> sendOnce(const QByteArray &method, const QString &path, const QList<int> &accepted,
                                 const SendOptions &options);
    QNetworkRequest requestFor(const QUrl &url, const QMap<QByteArray, QByteArray> &headers) const;
    bool carriesCredentials(const QUrl &url) const;
    void throwIfWebdavCancelled() const;

    QString baseUrl_;
    QString cwd_ = QStringLiteral("/");
    QByteArray authorization_;
    QUrl credentialScope_;
    std::unique_ptr<QNetworkAccessManager> network_;
    Sleeper sleeper_;
    Jitter jitter_;
    std::chrono::milliseconds idleTimeout_ {30000};
    std::shared_ptr<HttpCancelToken> cancel_;
};
