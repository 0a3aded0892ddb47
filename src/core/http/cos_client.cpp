/*
 * Builds signed PUT requests for the object storage and turns the answer into the stored path or
 * an exception. An upload collects its headers, getRequest() adds the host to the signed set and
 * has getSign() work out the Authorization value, and storedPath() judges what comes back. The
 * signature covers the path and header values, so neither may change once it is made. The secret
 * key only feeds the HMAC, while the session token travels in a header of its own.
 */
#include "core/http/cos_client.h"

#include "common/errors.h"
#include "common/http_fetch.h"
#include "core/http/http_controller.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>

namespace {

QString encodeComponent(const QString &text)
{
    // The listed marks stay unescaped along with letters, digits and "-._~", but a slash does not:
    // "text/plain" becomes "text%2Fplain".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!~*'()"));
}

QString withLeadingSlash(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
}

QString cosExceptionText(int statusCode, const QString &body)
{
    // The body goes in last, so a "%1" or "%2" inside the storage's text is not taken for a
    // placeholder.
    return QStringLiteral("COSException:\nstatusCode:%1\n\n%2").arg(statusCode).arg(body);
}

} // namespace

COSException::COSException(int statusCode, const QString &body)
    : std::runtime_error(cosExceptionText(statusCode, body).toStdString())
    , statusCode_(statusCode)
    , body_(body)
{
}

QString COSException::toString() const
{
    return cosExceptionText(statusCode_, body_);
}

COSClientBase::COSClientBase(COSConfig config)
    : config_(std::move(config))
{
}

QString COSClientBase::hmacSha1(const QString &message, const QString &key)
{
    // The result is lower-case hex text rather than the 20 raw bytes, and getSign() uses that text
    // itself as the key of its second HMAC.
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(message.toLatin1(), key.toLatin1(), QCryptographicHash::Sha1).toHex());
}

QMap<QString, QString> COSClientBase::filterHeaders(const QMap<QString, QString> &headers)
{
    static const QStringList signedNames {
        QStringLiteral("cache-control"),    QStringLiteral("content-disposition"),
        QStringLiteral("content-encoding"), QStringLiteral("content-type"),
        QStringLiteral("expires"),          QStringLiteral("content-md5"),
        QStringLiteral("content-length"),   QStringLiteral("host"),
    };
    QMap<QString, QString> kept;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        // The fixed names match in lower case only, which getRequest() provides by lower-casing
        // its keys; just the "x" prefix is tested without regard to case.
        const bool named = signedNames.contains(it.key()) || it.key().toLower().startsWith(QLatin1Char('x'));
        // A length of "0" stays out of the signature, so an empty body is signed without its
        // "content-length".
        const bool emptyLength = it.key() == QLatin1String("content-length") && it.value() == QLatin1String("0");
        if (named && !emptyLength)
            kept.insert(it.key(), it.value());
    }
    return kept;
}

std::pair<QString, QString> COSClientBase::getListAndParameters(const QMap<QString, QString> &map)
{
    std::vector<std::pair<QString, QString>> encoded;
    // Lower-casing follows the encoding, so an escape in a name turns from "%2F" into "%2f", while
    // values keep their case.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        encoded.emplace_back(encodeComponent(it.key()).toLower(), encodeComponent(it.value()));
    // The map is ordered by raw key, and encoding or lower-casing can change that order, so the
    // pairs are sorted again. Both results are filled from this one sequence and must list the
    // names alike: content-type "text/plain" and host "h.test" give "content-type;host" and
    // "content-type=text%2Fplain&host=h.test".
    std::stable_sort(encoded.begin(), encoded.end(),
                     [](const auto &left, const auto &right) { return left.first < right.first; });
    QStringList names;
    QStringList parameters;
    for (const auto &[name, value] : encoded) {
        names.append(name);
        parameters.append(name + QLatin1Char('=') + value);
    }
    return {names.join(QLatin1Char(';')), parameters.join(QLatin1Char('&'))};
}

QString COSClientBase::getSign(const QString &path, const QMap<QString, QString> &headers, const QString &keyTime) const
{
    QString time = keyTime;
    // Without a granted window the local clock supplies one: at second 1000 it is "940;1120". The
    // minute before now allows for a local clock that runs ahead of the storage's.
    if (time.isEmpty()) {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        time = QStringLiteral("%1;%2").arg(now - 60).arg(now + 120);
    }
    // The secret signs the time window, and that result signs the request, so a signature cannot
    // be moved to another window.
    const QString signKey = hmacSha1(time, config_.tmpSecretKey);
    const auto [headerList, headerParameters] = getListAndParameters(filterHeaders(headers));
    // The blank line is the place of the query parameters, of which there are none, and has to
    // stay. Both values go in through one arg() call: with chained calls, an escape such as "%2F"
    // in the path would be read as placeholder 2.
    const QString requestText = QStringLiteral("put\n%1\n\n%2\n").arg(path, headerParameters);
    const QString requestDigest
        = QString::fromLatin1(QCryptographicHash::hash(requestText.toLatin1(), QCryptographicHash::Sha1).toHex());
    const QString stringToSign = QStringLiteral("sha1\n%1\n%2\n").arg(time, requestDigest);
    const QString signature = hmacSha1(stringToSign, signKey);
    return QStringLiteral("q-sign-algorithm=sha1&q-ak=%1&q-sign-time=%2&q-key-time=%2&q-header-list=%3"
                          "&q-url-param-list=&q-signature=%4")
        .arg(config_.tmpSecretId, time, headerList, signature);
}

QString COSClientBase::hostHeader(const QUrl &url)
{
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    const int port = url.port(defaultPort);
    return port == defaultPort ? url.host() : QStringLiteral("%1:%2").arg(url.host()).arg(port);
}

QNetworkRequest COSClientBase::getRequest(const QString &path, const QMap<QString, QString> &headers,
                                          std::optional<qint64> startTime, std::optional<qint64> expiryTime,
                                          const std::optional<QString> &securityToken) const
{
    const QString objectPath = withLeadingSlash(path);
    const QUrl url(config_.baseUrl + objectPath);
    QNetworkRequest request(url);
    request.setTransferTimeout(int(timeout.count()));
    QMap<QString, QString> carried;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        request.setRawHeader(it.key().toLatin1(), it.value().toLatin1());
        // The request keeps the caller's spelling of the name; the signing copy is lower-cased
        // because filterHeaders() compares that way.
        carried.insert(it.key().toLower(), it.value());
    }
    // The HTTP layer adds "host" itself; it takes part in the signature.
    carried.insert(QStringLiteral("host"), hostHeader(url));
    // Both times are needed. With just one of them the key time stays empty and getSign() falls
    // back to its own window.
    const QString keyTime
        = startTime && expiryTime ? QStringLiteral("%1;%2").arg(*startTime).arg(*expiryTime) : QString();
    request.setRawHeader("Authorization", getSign(objectPath, carried, keyTime).toLatin1());
    // Set after signing and not put into `carried`, where its "x" prefix would make it part of the
    // signed header list.
    if (securityToken)
        request.setRawHeader("x-cos-security-token", securityToken->toLatin1());
    return request;
}

QCoro::Task<QString> COSClient::putObjectWithFileData(QString path, QByteArray data, QString contentType,
                                                      std::optional<qint64> startTime, std::optional<qint64> expiryTime,
                                                      std::optional<QString> securityToken) const
{
    const QMap<QString, QString> headers {{QStringLiteral("content-type"), contentType},
                                          {QStringLiteral("content-length"), QString::number(data.size())}};
    const QNetworkRequest request = getRequest(path, headers, startTime, expiryTime, securityToken);
    co_return storedPath(co_await fetchOnce(request, "PUT", data), path);
}

QCoro::Task<QString> COSClient::putObjectWithFile(QString path, QString localFile, QString contentType,
                                                  std::optional<qint64> startTime, std::optional<qint64> expiryTime,
                                                  std::optional<QString> securityToken) const
{
    // The length is signed before the file is read for sending, so the file must keep its size
    // until the upload is over.
    const QMap<QString, QString> headers {{QStringLiteral("content-type"), contentType},
                                          {QStringLiteral("content-length"), QString::number(QFileInfo(localFile).size())}};
    const QNetworkRequest request = getRequest(path, headers, startTime, expiryTime, securityToken);
    co_return storedPath(co_await fetchOnceWithFile(request, "PUT", localFile), path);
}

QString COSClient::storedPath(const HttpAnswer &answer, const QString &path)
{
    const int status = answer.status;
    // This test comes first because a status means nothing when no answer arrived.
    if (!answer.hasAnswer())
        throw NetworkError(answer.errorString.toStdString());
    // The caller's own spelling comes back: for "a/b" the request went to "/a/b", yet the result
    // is "a/b".
    if (status == 200)
        return path;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object, and storing it in a QString is what runs the conversion.
    // hasError() therefore says something only after this line, and `auto` here would defeat the
    // check.
    const QString body = utf8.decode(answer.body);
    if (utf8.hasError())
        throw FormatError(QStringLiteral("the storage answered %1 with a body that is not UTF-8").arg(status));
    throw COSException(status, body);
}
