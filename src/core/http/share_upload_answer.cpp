#include "core/http/share_upload_answer.h"

#include "common/errors.h"

#include <QUrl>

namespace {

using Json = nlohmann::ordered_json;

constexpr qsizetype kShareUploadTextLimit = 1024;

QString shareAnswerText(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        throw TypeError(QStringLiteral("The credentials answer has no text \"%1\"").arg(QLatin1String(key)));
    const QString text = QString::fromStdString(found->get<std::string>());
    if (text.size() > kShareUploadTextLimit * 4)
        throw TypeError(QStringLiteral("The credentials answer's \"%1\" is too long").arg(QLatin1String(key)));
    return text;
}

std::optional<qint64> shareAnswerInteger(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer())
        return std::nullopt;
    return found->get<qint64>();
}

bool isPlainObjectPath(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')) || path.size() > kShareUploadTextLimit || path.contains(QLatin1Char('\\'))
        || path.contains(QStringLiteral("/../")) || path.endsWith(QStringLiteral("/..")))
        return false;
    return std::none_of(path.cbegin(), path.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control || c == QLatin1Char('?') || c == QLatin1Char('#')
            || c == QLatin1Char('@');
    });
}

// A bare host name, or an http(s) address of a host without path, user or
// query.
bool isPlainHost(const QString &host)
{
    const QString address = host.startsWith(QStringLiteral("http://")) || host.startsWith(QStringLiteral("https://"))
        ? host
        : QStringLiteral("https://") + host;
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() && url.userInfo().isEmpty() && (url.path().isEmpty() || url.path() == QStringLiteral("/"))
        && !url.hasQuery() && !url.hasFragment() && host.size() <= kShareUploadTextLimit;
}

} // namespace

ShareUploadAnswer ShareUploadAnswer::read(const Json &data)
{
    if (!data.is_object())
        throw TypeError(QStringLiteral("The credentials answer is not a map"));
    const Json credentials = data.value("credentials", Json());
    const Json bucket = data.value("bucket_info", Json());
    if (!credentials.is_object() || !bucket.is_object())
        throw TypeError(QStringLiteral("The credentials answer has no credentials or bucket"));
    shareAnswerText(bucket, "bucket");
    shareAnswerText(bucket, "region");
    ShareUploadAnswer answer;
    answer.tmpSecretId = shareAnswerText(credentials, "tmpSecretId");
    answer.tmpSecretKey = shareAnswerText(credentials, "tmpSecretKey");
    if (const auto token = credentials.find("sessionToken"); token != credentials.end() && !token->is_null())
        answer.sessionToken = shareAnswerText(credentials, "sessionToken");
    answer.cosPath = shareAnswerText(data, "cos_path");
    if (!isPlainObjectPath(answer.cosPath))
        throw TypeError(QStringLiteral("The credentials answer's object path is not a plain path"));
    if (const auto host = data.find("cos_host"); host != data.end() && !host->is_null()) {
        answer.cosHost = shareAnswerText(data, "cos_host");
        if (!isPlainHost(*answer.cosHost))
            throw TypeError(QStringLiteral("The credentials answer's storage host is not a host"));
    }
    if (const auto overseas = data.find("is_overseas"); overseas != data.end() && overseas->is_boolean())
        answer.isOverseas = overseas->get<bool>();
    answer.startTime = shareAnswerInteger(data, "startTime");
    answer.expiredTime = shareAnswerInteger(data, "expiredTime");
    return answer;
}
