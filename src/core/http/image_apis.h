#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

#include <nlohmann/json_fwd.hpp>

// Pictures the application keeps in the object storage: uploads under
// temporary credentials from "users/qcloud_token_v1", the base64 batch, and
// deletion of the user's own pictures (web and "webdav://").
namespace Apis {

// Settings naming the upload hosts and the user's own image hosts.
inline constexpr const char *kCosUploadHostSetting = "cos_upload_host";
inline constexpr const char *kCosAccelerateHostSetting = "cos_accelerate_upload_host";
inline constexpr const char *kCosBucketHostSetting = "cos_bucket_host";

// The credential answer of "users/qcloud_token_v1", read strictly. The key
// pair and the token live only as long as one upload.
struct ImageUploadCredentials
{
    QString tmpSecretId;
    QString tmpSecretKey;
    std::optional<QString> sessionToken;
    QString bucket;
    QString region;
    QString cosPath;
    QString cosUrl;
    std::optional<QString> cosHost;
    std::optional<bool> isOverseas;
    std::optional<qint64> startTime;
    std::optional<qint64> expiredTime;

    // None when a required key is missing or of the wrong type, or the
    // stored object's address is no http(s) address.
    static std::optional<ImageUploadCredentials> fromJson(const nlohmann::ordered_json &data);
};

// The overseas flag to send: the user's own choice when there is one, else
// the server's flag of the last 7 days (exactly 7 days still counts), else
// none.
std::optional<bool> isOverseas();
// Keeps the server's flag with the current time.
void setOverseas(bool overseas);

// The host an upload goes to: "cos_host" of the answer when it is https (or
// loopback http), else the accelerated host for an overseas user, else the
// default one; empty when none of them is usable.
QString uploadHostFor(const ImageUploadCredentials &credentials);

// Stores the picture and completes with its address ("cos_url"), or the
// empty text on any failure (logged; the server's refusal shown as a toast).
// The object is named by 21 random characters and "." + `imageType` (bare
// when that is empty); the content type is `contentType`, else "image/" +
// `imageType`.
QCoro::Task<QString> uploadImage(QByteArray bytes, QString tag, QString imageType = QStringLiteral("webp"),
                                 std::optional<QString> contentType = std::nullopt);

// Several small base64 pictures through "users/qcloud_base64_batch": the
// addresses in the order of the pictures, empty on any failure.
QCoro::Task<QStringList> batchUploadBase64Image(QStringList images, QString tag);

// Deletes one stored picture: a "webdav://" address on the user's WebDAV
// server (when one is configured), a web address in the signed-in user's
// own folder on one of the own image hosts through
// "users/qcloud_image_delete". Anything else, and nothing, is left alone.
// Failures are ignored.
QCoro::Task<> deleteImage(std::optional<QString> reference);

// Whether a "webdav://" address may be deleted: it names a file below
// "images/" and climbs nowhere (pictures of peers' shared bills carry such
// addresses, so they are data).
bool isDeletableWebDavAddress(const QString &reference);

} // namespace Apis
