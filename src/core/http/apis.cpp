#include "core/http/apis.h"

#include "common/file_logger.h"
#include "core/http/http_controller.h"

#include <QRegularExpression>

namespace {

Apis::WebDavDeleter &webDavDeleter()
{
    static Apis::WebDavDeleter deleter;
    return deleter;
}

} // namespace

void Apis::setWebDavDeleter(WebDavDeleter deleter)
{
    webDavDeleter() = std::move(deleter);
}

QStringList Apis::webDavPathsToDelete(const QStringList &references)
{
    static const QString prefix = QStringLiteral("webdav://");
    QStringList paths;
    for (const QString &reference : references) {
        if (!reference.startsWith(prefix))
            continue;
        const QString path = reference.mid(prefix.size());
        // A reference from a record or backup must not reach above the store.
        const QStringList parts = path.split(QRegularExpression(QStringLiteral("[/\\\\]")));
        if (path.isEmpty() || parts.contains(QStringLiteral("..")) || path.contains(QStringLiteral(".."))) {
            logInfo(QStringLiteral("refused a WebDAV picture path outside the store"), QStringLiteral("batchDeleteImage"));
            continue;
        }
        paths.append(path);
    }
    return paths;
}

QStringList Apis::ownStorageAddresses(const QStringList &references, qint64 uid)
{
    QStringList own;
    if (uid <= 0)
        return own;
    const QString folder = QStringLiteral(".com/%1/").arg(uid);
    for (const QString &reference : references) {
        if (reference.startsWith(QLatin1String("https:/")) && reference.contains(folder))
            own.append(reference);
    }
    return own;
}

QCoro::Task<> Apis::batchDeleteImage(QStringList references)
{
    const QStringList webDavPaths = webDavPathsToDelete(references);
    if (!webDavPaths.isEmpty() && webDavDeleter()) {
        try {
            co_await webDavDeleter()(webDavPaths);
        } catch (const std::exception &error) {
            logError(QStringLiteral("batchDeleteImage webdav"), error);
        }
    }
    HttpController &http = HttpController::instance();
    const QStringList own = ownStorageAddresses(references, http.uid());
    if (own.isEmpty() || !http.isSignedIn())
        co_return;
    nlohmann::ordered_json urls = nlohmann::ordered_json::array();
    for (const QString &address : own)
        urls.push_back(address.toStdString());
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["urls"] = std::move(urls);
    const ResponseBean answer = co_await http.post(QStringLiteral("users/qcloud_batch_delete"), body);
    if (!answer.isOk())
        logInfo(QStringLiteral("batch delete answered %1: %2").arg(answer.state, answer.msg),
                QStringLiteral("batchDeleteImage"));
}
