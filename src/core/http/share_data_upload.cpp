#include "core/http/share_data_upload.h"

#include "common/app_settings.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/random_id.h"
#include "core/http/cos_client.h"
#include "core/http/http_controller.h"
#include "core/http/image_apis.h"
#include "core/http/share_upload_answer.h"
#include "platform/key_value_store.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;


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
    return isOverseas();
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
        const ShareUploadAnswer read = ShareUploadAnswer::read(answer.data);
        if (read.isOverseas)
            setOverseas(*read.isOverseas);
        logInfo(QStringLiteral("isOverseas: ")
                    + (read.isOverseas ? (*read.isOverseas ? QStringLiteral("true") : QStringLiteral("false"))
                                       : QStringLiteral("null")),
                QStringLiteral("uploadShareData"));
        const QString hostText = read.cosHost
            ? *read.cosHost
            : AppSettings::instance().value(read.isOverseas == true ? QStringLiteral("cos_accelerate_upload_host")
                                                                    : QStringLiteral("cos_upload_host"));
        COSConfig config;
        config.tmpSecretId = read.tmpSecretId;
        config.tmpSecretKey = read.tmpSecretKey;
        config.baseUrl = shareUploadBase(hostText);
        const COSClient client(config);
        co_await client.putObjectWithFileData(read.cosPath, bytes, QStringLiteral("text/plain"), read.startTime,
                                              read.expiredTime, read.sessionToken);
        co_return name;
    } catch (const std::exception &error) {
        logError(QStringLiteral("uploadShareData"), error);
    }
    co_return QString();
}
