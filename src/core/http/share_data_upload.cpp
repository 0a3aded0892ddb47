#include "core/http/share_data_upload.h"

#include "common/app_settings.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/random_id.h"
#include "core/http/cos_client.h"
#include "core/http/http_controller.h"
#include "platform/key_value_store.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

const QString kOverseasManual = QStringLiteral("key_upload_user_overseas_manual_v1");
const QString kOverseasFlag = QStringLiteral("key_upload_user_overseas_v1");
const QString kOverseasTime = QStringLiteral("key_upload_user_overseas_refresh_time_v1");
constexpr qint64 kOverseasValidity = 604800000;

QString shareUploadText(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        throw TypeError(QStringLiteral("The credentials answer has no text \"%1\"").arg(QLatin1String(key)));
    return QString::fromStdString(found->get<std::string>());
}

std::optional<qint64> shareUploadInteger(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer())
        return std::nullopt;
    return found->get<qint64>();
}

// The storage host as an address: a bare host name is reached over https.
QString shareUploadBase(QString host)
{
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    if (!host.startsWith(QStringLiteral("http://")) && !host.startsWith(QStringLiteral("https://")))
        host.prepend(QStringLiteral("https://"));
    return host;
}

} // namespace

std::optional<bool> Apis::shareUploadOverseas()
{
    const KeyValueStore &store = KeyValueStore::instance();
    const Json manual = store.read(kOverseasManual);
    if (manual.is_boolean())
        return manual.get<bool>();
    const Json flag = store.read(kOverseasFlag);
    if (!flag.is_boolean())
        return std::nullopt;
    const Json time = store.read(kOverseasTime);
    if (time.is_number_integer() && QDateTime::currentMSecsSinceEpoch() - time.get<qint64>() > kOverseasValidity)
        return std::nullopt;
    return flag.get<bool>();
}

QCoro::Task<QString> Apis::uploadShareData(QByteArray bytes)
{
    const QString name = randomId(21);
    Json query = Json::object();
    query["filename"] = name.toStdString();
    query["tag"] = "share";
    query["filesize"] = qint64(bytes.size());
    if (const std::optional<bool> overseas = shareUploadOverseas())
        query["is_overseas"] = *overseas;
    try {
        const ResponseBean answer = co_await HttpController::instance().request(
            QStringLiteral("users/qcloud_token_v1"), {.method = QStringLiteral("GET"), .params = query});
        if (!answer.isOk() || !answer.data.is_object() || !answer.data.contains("credentials"))
            co_return QString();
        const Json &data = answer.data;
        const Json credentials = data.value("credentials", Json());
        const Json bucket = data.value("bucket_info", Json());
        if (!credentials.is_object() || !bucket.is_object())
            throw TypeError(QStringLiteral("The credentials answer has no credentials or bucket"));
        shareUploadText(bucket, "bucket");
        shareUploadText(bucket, "region");
        const QString path = shareUploadText(data, "cos_path");
        const Json overseas = data.value("is_overseas", Json());
        if (overseas.is_boolean()) {
            KeyValueStore::instance().write(kOverseasFlag, overseas.get<bool>());
            KeyValueStore::instance().write(kOverseasTime, QDateTime::currentMSecsSinceEpoch());
        }
        logInfo(QStringLiteral("isOverseas: ") + QString::fromStdString(overseas.is_null() ? "null" : overseas.dump()),
                QStringLiteral("uploadShareData"));
        const Json host = data.value("cos_host", Json());
        const QString hostText = host.is_string()
            ? QString::fromStdString(host.get<std::string>())
            : AppSettings::instance().value(overseas == true ? QStringLiteral("cos_accelerate_host")
                                                             : QStringLiteral("cos_upload_host"));
        COSConfig config;
        config.tmpSecretId = shareUploadText(credentials, "tmpSecretId");
        config.tmpSecretKey = shareUploadText(credentials, "tmpSecretKey");
        config.baseUrl = shareUploadBase(hostText);
        const Json token = credentials.value("sessionToken", Json());
        const COSClient client(config);
        co_await client.putObjectWithFileData(path, bytes, QStringLiteral("text/plain"), shareUploadInteger(data, "startTime"),
                                              shareUploadInteger(data, "expiredTime"),
                                              token.is_string() ? std::optional<QString>(QString::fromStdString(token.get<std::string>()))
                                                                : std::nullopt);
        co_return name;
    } catch (const std::exception &error) {
        logError(QStringLiteral("uploadShareData"), error);
    }
    co_return QString();
}
