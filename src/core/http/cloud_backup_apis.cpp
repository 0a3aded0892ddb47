/*
 * Talks to the server about the account's cloud backup and moves a backup file into object
 * storage. Its requests go through the shared HttpController; uploadBackup() first asks the server
 * for temporary credentials and then sends the file to the storage host with a COSClient. An
 * upload by itself registers nothing: setBackup() is the separate call that takes an object key
 * together with the file's digest and size.
 */
#include "core/http/cloud_backup_apis.h"

#include "common/clock.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/tip_dialog.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/shopping_records.h"
#include "core/http/cos_client.h"
#include "core/http/http_controller.h"
#include "core/http/image_apis.h"
#include "platform/device_info.h"
#include "platform/key_value_store.h"
#include "platform/platform_registry.h"

#include <QFileInfo>

namespace {

using Json = nlohmann::ordered_json;

const QString kBackupUploadFailed = QStringLiteral("上传备份文件失败");


} // namespace

namespace Apis {

QCoro::Task<std::optional<BackupBean>> getBackupV1(int retry)
{
    RequestOptions options;
    options.method = QStringLiteral("GET");
    // The value counts attempts, not repeats: 1 sends once, and with 0 the request loop does not
    // run.
    options.retryCount = retry;
    options.receiveTimeout = 10000;
    const ResponseBean answer = co_await HttpController::instance().request(QStringLiteral("users/user_backup_v1"),
                                                                            std::move(options));
    if (!answer.success())
        co_return std::nullopt;
    // Null data is an answer, not a failure: a caller can tell "no backup yet", an empty record,
    // from "could not ask", which is none.
    if (answer.data.is_null())
        co_return BackupBean {};
    if (!answer.data.is_object())
        throw TypeError(QStringLiteral("backup record is not an object"));
    co_return BackupBean::fromJson(answer.data);
}

QCoro::Task<ResponseBean> setBackup(QString fileKey, QString dataHash, QString clientUuid, qint64 fileSize,
                                    qint64 billCount)
{
    RequestOptions options;
    options.method = QStringLiteral("POST");
    options.params = Json {{"file_key", fileKey.toStdString()}, {"file_md5", dataHash.toStdString()},
                           {"client_uuid", clientUuid.toStdString()}, {"file_size", fileSize},
                           {"bill_count", billCount},         {"device_name", deviceName().toStdString()}};
    co_return co_await HttpController::instance().request(QStringLiteral("users/encrypted_backup"), std::move(options));
}

QCoro::Task<ResponseBean> deleteBackup()
{
    RequestOptions options;
    options.method = QStringLiteral("DELETE");
    co_return co_await HttpController::instance().request(QStringLiteral("users/encrypted_backup"), std::move(options));
}

QString deviceName()
{
    // The name is best effort. A missing facility, an empty name and an exception all fall through
    // to the fixed text, so none of them stops a backup from being registered.
    try {
        if (const auto *facility = PlatformRegistry::instance().find<DeviceInfo>()) {
            const QString name = facility->deviceInformation().computerName;
            if (!name.isEmpty())
                return name;
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("deviceName"), error);
    }
    // The server expects this very text for a computer without a name.
    return QStringLiteral("Unknown MacOS");
}

// The strings are taken by value because localPath is used again after the first co_await, when a
// caller's temporary could already be gone.
QCoro::Task<std::optional<std::pair<QString, QString>>> uploadBackup(QString localPath, QString fileName)
{
    // QFileInfo reports size 0 for a file that does not exist, so a wrong path is not noticed at
    // this step.
    Json params {{"filename", fileName.toStdString()}, {"tag", "db"}, {"filesize", QFileInfo(localPath).size()}};
    // Left out while unknown, so that "not known" does not reach the server as false.
    if (const std::optional<bool> overseas = Apis::isOverseas())
        params["is_overseas"] = *overseas;
    RequestOptions options;
    options.method = QStringLiteral("GET");
    options.params = std::move(params);
    const ResponseBean answer
        = co_await HttpController::instance().request(QStringLiteral("users/qcloud_token_v1"), std::move(options));
    // Only the presence of "credentials" is tested here, which sets a refusal with a message to
    // show apart from a malformed grant. The latter raises in readBackupCredentials() and ends in
    // the toast.
    if (!answer.success() || !answer.data.is_object() || !answer.data.contains("credentials")) {
        hideLoading();
        // Not awaited: the upload ends here whatever the user does.
        [](QString title, QString message) -> QCoro::Task<> {
            // The texts are parameters, not captures: parameters are copied into the coroutine's
            // frame, while captures would vanish with the temporary lambda at the first
            // suspension.
            co_await showTipDialog(title, message);
        }(translate(QStringLiteral("上传备份失败")), answer.shownMessage());
        co_return std::nullopt;
    }
    try {
        const BackupUploadCredentials credentials = readBackupCredentials(answer.data);
        if (credentials.isOverseas)
            Apis::setOverseas(*credentials.isOverseas);
        logInfo(QStringLiteral("isOverseas: ")
                    + (credentials.isOverseas ? (*credentials.isOverseas ? QStringLiteral("true") : QStringLiteral("false"))
                                              : QStringLiteral("null")),
                QStringLiteral("backup_sync"));
        const QString host = backupUploadHost(credentials);
        // Thrown to join the common failure path below: logged, loading indicator hidden, toast
        // shown.
        if (host.isEmpty())
            throw StateError(QStringLiteral("no upload host"));
        const COSClient client(COSConfig {credentials.tmpSecretId, credentials.tmpSecretKey, host});
        // A path of "a/b.db" becomes "/a/b.db". The client gives the same string back, so the key
        // returned to the caller starts with "/" as well.
        const QString path = credentials.cosPath.startsWith(QLatin1Char('/')) ? credentials.cosPath
                                                                             : QLatin1Char('/') + credentials.cosPath;
        const QString key = co_await client.putObjectWithFile(path, localPath, QStringLiteral("text/plain"),
                                                                  credentials.startTime, credentials.expiredTime,
                                                                  credentials.sessionToken);
        // Success leaves the loading indicator as it is, whereas both failure paths hide it before
        // they return.
        co_return std::pair {key, credentials.cosUrl};
    } catch (const std::exception &error) {
        logError(QStringLiteral("uploadBackup"), error);
    }
    hideLoading();
    showToast(translate(kBackupUploadFailed));
    co_return std::nullopt;
}

} // namespace Apis
