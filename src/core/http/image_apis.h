#pragma once

#include "core/http/cos_client.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// Pictures the application keeps in the object storage: uploads under
// temporary credentials, and deletion of the user's own pictures.
namespace Apis {

// Where one upload goes and what signs it, as the server's credentials
// answer gives them.
struct ImageUploadTicket
{
    COSConfig config;
    // Below the bucket, starting with "/".
    QString objectPath;
    std::optional<QString> securityToken;
    std::optional<qint64> startTime;
    std::optional<qint64> expiryTime;
};

// Asks the server for a ticket for one picture of `tag` with the file
// extension `extension`; none when it refused (the provider shows the
// server's message) or could not be reached.
using ImageUploadTicketProvider
    = std::function<QCoro::Task<std::optional<ImageUploadTicket>>(QString tag, QString extension)>;
// The account layer installs the provider; without one every upload fails.
void setImageUploadTicketProvider(ImageUploadTicketProvider provider);
// The installed provider; empty until the signed-in server hands out tickets.
const ImageUploadTicketProvider &imageUploadTicketProvider();

// Stores the picture and completes with its web address, or with the empty
// text on any failure (logged).
QCoro::Task<QString> uploadImage(QByteArray bytes, QString tag, QString extension = QStringLiteral("webp"));

// Deletes one stored picture: a "webdav://" reference on the user's WebDAV
// server (through the registered deleter), a web address in the signed-in
// user's own storage folder through "users/qcloud_image_delete" with "url".
// Anything else, and nothing, is left alone. Failures are logged, never
// raised.
QCoro::Task<> deleteImage(std::optional<QString> reference);

} // namespace Apis
