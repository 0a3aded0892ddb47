#include "core/http/photo_apis.h"

#include "common/app_settings.h"
#include "core/http/cloud_backup_apis.h"
#include "core/http/http_controller.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

#include <QCoro/QCoroNetworkReply>

namespace {

constexpr const char *kPhotoApiHostKey = "photo_api_host";
constexpr const char *kPhotoAccessKeyKey = "photo_access_key";

// The answer's body, cut off (and refused) past the bound of the readers.
struct PhotoHttpAnswer
{
    int status = 0;
    QByteArray body;
};

QNetworkAccessManager &photoNetwork()
{
    static QPointer<QNetworkAccessManager> network;
    if (!network)
        network = new QNetworkAccessManager(QCoreApplication::instance());
    return *network;
}

QCoro::Task<PhotoHttpAnswer> photoGet(QString path, QUrlQuery query)
{
    PhotoHttpAnswer answer;
    QString host = PhotoApis::apiHost();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    query.addQueryItem(QStringLiteral("client_id"), PhotoApis::accessKey());
    QUrl url(host + path);
    url.setQuery(query);
    QNetworkRequest request(url);
    // Never longer than the client's own time limit.
    request.setTransferTimeout(int(std::min<qint64>(20000, HttpController::instance().timeout().count())));
    // The key goes only to the configured host, not to wherever it redirects.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = photoNetwork().get(request);
    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &tooLarge](qint64 received, qint64 total) {
        if (received > PhotoAnswers::kMaxBodyBytes || total > PhotoAnswers::kMaxBodyBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    if (!reply->isFinished())
        co_await reply;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    answer.status = tooLarge ? 413 : status.toInt();
    if (!tooLarge && status.isValid())
        answer.body = reply->read(PhotoAnswers::kMaxBodyBytes + 1);
    QObject::disconnect(reply, &QNetworkReply::downloadProgress, nullptr, nullptr);
    reply->deleteLater();
    co_return answer;
}

} // namespace

namespace PhotoApis {

QString apiHost()
{
    const QString host = AppSettings::instance().value(QLatin1String(kPhotoApiHostKey)).trimmed();
    return Apis::isHttpsOrLoopback(host) ? host : QString();
}

QString accessKey()
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    const QString key = AppSettings::instance().value(QLatin1String(kPhotoAccessKeyKey)).trimmed();
    return form.match(key).hasMatch() ? key : QString();
}

bool isAvailable()
{
    return !apiHost().isEmpty() && !accessKey().isEmpty();
}

// One page of `path`: none for a request without an answer, an empty page
// for an answer that is no photo list.
static QCoro::Task<PhotoPageAnswer> photoPage(QString path, QUrlQuery query, int page,
                                              std::function<std::optional<PhotoAnswers::SearchPage>(const QByteArray &)> read)
{
    PhotoPageAnswer result;
    if (!isAvailable()) {
        result.requestFailed = true;
        co_return result;
    }
    query.addQueryItem(QStringLiteral("page"), QString::number(page));
    query.addQueryItem(QStringLiteral("per_page"), QString::number(kPerPage));
    const PhotoHttpAnswer answer = co_await photoGet(path, query);
    if (answer.status == 0)
        result.requestFailed = true;
    else if (answer.status == 200)
        result.page = read(answer.body);
    co_return result;
}

QCoro::Task<PhotoPageAnswer> browse(int page)
{
    return photoPage(QStringLiteral("/photos"), QUrlQuery(), page,
                     [](const QByteArray &body) -> std::optional<PhotoAnswers::SearchPage> {
                         std::optional<QList<PhotoBean>> photos = PhotoAnswers::readBrowsePage(body);
                         if (!photos)
                             return std::nullopt;
                         return PhotoAnswers::SearchPage {0, std::move(*photos)};
                     });
}

QCoro::Task<PhotoPageAnswer> search(QString keyword, int page)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("query"), QString::fromLatin1(QUrl::toPercentEncoding(keyword)));
    return photoPage(QStringLiteral("/search/photos"), query, page, &PhotoAnswers::readSearchPage);
}

} // namespace PhotoApis
