/*
 * Sends a short Chinese text to a web translation service and reads the English out of the JSON
 * answer. The settings decide first whether a request is made at all; then the text, a random salt
 * and the app id are signed together and travel as query fields beside that signature. An answer
 * of an unexpected shape ends as an empty optional, so callers need not tell one kind of bad
 * answer from another.
 */
#include "core/http/baidu_ocr.h"

#include "common/app_settings.h"
#include "common/digests.h"
#include "common/bounded_json.h"
#include "core/http/http_controller.h"

#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

bool BaiduOcr::isAvailable() const
{
    const AppSettings &settings = AppSettings::instance();
    return !settings.translateEndpoint().isEmpty() && !settings.translateAppId().isEmpty()
        && !settings.translateKey().isEmpty();
}

QString BaiduOcr::sign(const QString &appId, const QString &text, int salt, const QString &key)
{
    // The digest covers the raw text, before percent-encoding. With app id "a", text "b", salt 7
    // and key "k" it is taken over "ab7k"; the same salt must go into the query, or the receiver
    // cannot rebuild it.
    return generateMD5(appId + text + QString::number(salt) + key);
}

QCoro::Task<std::optional<QString>> BaiduOcr::startTranslate(QString text) const
{
    if (!isAvailable())
        co_return std::nullopt;
    const AppSettings &settings = AppSettings::instance();
    // The salt only varies the signature; it needs no secure source.
    const int salt = int(QRandomGenerator::global()->bounded(10'000'000));
    QUrlQuery query;
    const auto add = [&query](const QString &key, const QString &value) {
        // QUrlQuery expects its items in encoded form. "1+1" goes in as "1%2B1"; left raw, the
        // plus would stay as it is, and form decoders commonly read it as a space.
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(QStringLiteral("q"), text);
    add(QStringLiteral("from"), QStringLiteral("zh"));
    add(QStringLiteral("to"), QStringLiteral("en"));
    add(QStringLiteral("appid"), settings.translateAppId());
    add(QStringLiteral("salt"), QString::number(salt));
    add(QStringLiteral("sign"), sign(settings.translateAppId(), text, salt, settings.translateKey()));
    QString endpoint = settings.translateEndpoint();
    while (endpoint.endsWith(QLatin1Char('/')))
        endpoint.chop(1);
    QUrl url(endpoint + QLatin1String(kPath));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setTransferTimeout(int(timeout.count()));
    const HttpAnswer reply = co_await fetchOnce(request);
    if (reply.status != 200)
        co_return std::nullopt;
    const nlohmann::json answer = BoundedJson::parseOrDiscarded(reply.body.toStdString());
    // Status 200 alone is no success: a body with "error_code" is a refusal, and text the parser
    // discarded is not an object.
    if (!answer.is_object() || answer.contains("error_code"))
        co_return std::nullopt;
    const auto results = answer.find("trans_result");
    // The emptiness test has to precede front(), which is undefined on an empty array.
    if (results == answer.end() || !results->is_array() || results->empty() || !results->front().is_object())
        co_return std::nullopt;
    const auto translated = results->front().find("dst");
    if (translated == results->front().end() || !translated->is_string())
        co_return std::nullopt;
    co_return QString::fromStdString(translated->get<std::string>());
}
