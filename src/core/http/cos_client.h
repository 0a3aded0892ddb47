#pragma once

#include <QByteArray>
#include <QMap>
#include <QNetworkRequest>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <utility>

// Temporary credentials and target of one object-storage upload, as the
// server's credentials answer gives them.
struct COSConfig
{
    QString tmpSecretId;
    QString tmpSecretKey; // only derives the sign key; never sent
    QString baseUrl; // scheme and host of the bucket, no trailing "/"
};

// The storage answered with a status other than 200.
class COSException : public std::runtime_error
{
public:
    COSException(int statusCode, const QString &body);

    int statusCode() const { return statusCode_; }
    const QString &body() const { return body_; }
    // "COSException:\nstatusCode:<status>\n\n<body>"
    QString toString() const;

private:
    int statusCode_;
    QString body_;
};

// Request signing of the storage's XML interface (HMAC-SHA1 "q-sign").
class COSClientBase
{
public:
    explicit COSClientBase(COSConfig config);

    const COSConfig &config() const { return config_; }

    // A PUT request for `path` on the bucket with `headers`, the
    // Authorization header and the security token when given; not sent.
    QNetworkRequest getRequest(const QString &path, const QMap<QString, QString> &headers,
                               std::optional<qint64> startTime, std::optional<qint64> expiryTime,
                               const std::optional<QString> &securityToken) const;
    // The Authorization value; an empty key time means now − 60 s to now + 120 s.
    QString getSign(const QString &path, const QMap<QString, QString> &headers, const QString &keyTime) const;

    static QMap<QString, QString> filterHeaders(const QMap<QString, QString> &headers);
    // The sorted, encoded names joined by ";" and name=value pairs joined by "&".
    static std::pair<QString, QString> getListAndParameters(const QMap<QString, QString> &map);
    static QString hmacSha1(const QString &message, const QString &key);
    // The "host" header the HTTP layer sends for `url`.
    static QString hostHeader(const QUrl &url);

    std::chrono::milliseconds timeout {60000};

private:
    COSConfig config_;
};

struct HttpAnswer;

class COSClient : public COSClientBase
{
public:
    using COSClientBase::COSClientBase;

    // Completes with `path` on status 200; throws COSException for any
    // other status and NetworkError when no answer came.
    QCoro::Task<QString> putObjectWithFileData(QString path, QByteArray data, QString contentType,
                                               std::optional<qint64> startTime = std::nullopt,
                                               std::optional<qint64> expiryTime = std::nullopt,
                                               std::optional<QString> securityToken = std::nullopt) const;
    // The same with the body read from the file at `localFile` as it is
    // sent, for files too large to hold in memory.
    QCoro::Task<QString> putObjectWithFile(QString path, QString localFile, QString contentType,
                                           std::optional<qint64> startTime = std::nullopt,
                                           std::optional<qint64> expiryTime = std::nullopt,
                                           std::optional<QString> securityToken = std::nullopt) const;

private:
    // `path` for an answer of status 200; the throws above otherwise.
    static QString storedPath(const HttpAnswer &answer, const QString &path);
};
