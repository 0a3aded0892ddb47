#include "core/http/image_apis.h"

#include "common/file_logger.h"
#include "core/controllers/user_controller.h"
#include "core/http/apis.h"
#include "core/http/http_controller.h"
#include "core/http/response_bean.h"

#include <nlohmann/json.hpp>

namespace {

Apis::ImageUploadTicketProvider &ticketProvider()
{
    static Apis::ImageUploadTicketProvider provider;
    return provider;
}

QString contentTypeOf(const QString &extension)
{
    if (extension == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    return QStringLiteral("image/") + extension;
}

} // namespace

void Apis::setImageUploadTicketProvider(ImageUploadTicketProvider provider)
{
    ticketProvider() = std::move(provider);
}

const Apis::ImageUploadTicketProvider &Apis::imageUploadTicketProvider()
{
    return ticketProvider();
}

QCoro::Task<QString> Apis::uploadImage(QByteArray bytes, QString tag, QString extension)
{
    if (!ticketProvider() || bytes.isEmpty())
        co_return QString();
    try {
        const std::optional<ImageUploadTicket> ticket = co_await ticketProvider()(tag, extension);
        if (!ticket)
            co_return QString();
        const COSClient client(ticket->config);
        const QString stored
            = co_await client.putObjectWithFileData(ticket->objectPath, bytes, contentTypeOf(extension),
                                                    ticket->startTime, ticket->expiryTime, ticket->securityToken);
        co_return ticket->config.baseUrl + stored;
    } catch (const std::exception &error) {
        logError(QStringLiteral("uploadImage"), error);
    }
    co_return QString();
}

QCoro::Task<> Apis::deleteImage(std::optional<QString> reference)
{
    if (!reference || reference->isEmpty())
        co_return;
    if (reference->startsWith(QLatin1String("webdav://"))) {
        // The batch form already keeps WebDAV paths inside the store.
        const QStringList references {*reference};
        co_await batchDeleteImage(references);
        co_return;
    }
    UserController &users = UserController::instance();
    if (!users.logined() || ownStorageAddresses({*reference}, users.uid()).isEmpty())
        co_return;
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["url"] = reference->toStdString();
    const ResponseBean answer
        = co_await HttpController::instance().request(QStringLiteral("users/qcloud_image_delete"), {.params = body});
    if (!answer.isOk())
        logInfo(QStringLiteral("image delete answered %1: %2").arg(answer.state, answer.msg),
                QStringLiteral("deleteImage"));
}
