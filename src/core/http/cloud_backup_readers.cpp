/*
 * Turns the server's credentials answer into a checked upload grant and picks the host the upload
 * goes to. A missing or mistyped field raises a TypeError, while an unsuitable host is merely
 * passed over: the choice falls from the answer's own host to a configured one and then to an
 * empty string, which uploadBackup() treats as a failure.
 */
#include "core/http/cloud_backup_apis.h"

#include "common/app_settings.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "core/db/beans/json_kinds.h"

#include <QHostAddress>
#include <QUrl>

// The readers of the storage credentials and the choice of the upload host:
// plain functions of the answer, apart from the requests that use them.
namespace {

using Json = nlohmann::ordered_json;

const Json &requiredBackupObject(const Json &map, const char *key)
{
    // contains() has to come before the subscript, since operator[] on a const object is undefined
    // for a missing key. The result refers into `map`, which must outlive it.
    if (!map.is_object() || !map.contains(key) || !map[key].is_object())
        throw TypeError(QStringLiteral("%1 is not an object").arg(QLatin1String(key)));
    return map[key];
}

QString backupHostWithoutSlash(QString host)
{
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

} // namespace

namespace Apis {

bool isHttpsOrLoopback(const QString &address)
{
    const QUrl url(address);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("https"))
        return true;
    if (scheme != QStringLiteral("http"))
        return false;
    if (url.host().compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

BackupUploadCredentials readBackupCredentials(const Json &data)
{
    const Json &credentials = requiredBackupObject(data, "credentials");
    const Json &bucket = requiredBackupObject(data, "bucket_info");
    // Bucket and region must be present, but their values are not kept.
    JsonKinds::requiredText(bucket, "bucket");
    JsonKinds::requiredText(bucket, "region");
    BackupUploadCredentials read;
    read.tmpSecretId = JsonKinds::requiredText(credentials, "tmpSecretId");
    read.tmpSecretKey = JsonKinds::requiredText(credentials, "tmpSecretKey");
    read.sessionToken = JsonKinds::optText(credentials, "sessionToken");
    read.cosPath = JsonKinds::requiredText(data, "cos_path");
    read.cosHost = JsonKinds::optText(data, "cos_host");
    read.isOverseas = JsonKinds::optBool(data, "is_overseas");
    read.startTime = JsonKinds::optInt(data, "startTime");
    read.expiredTime = JsonKinds::optInt(data, "expiredTime");
    read.cosUrl = JsonKinds::requiredText(data, "cos_url");
    // The test refuses ".." anywhere in the key, so a name such as "a..b" is turned down too.
    if (read.cosPath.isEmpty() || read.cosPath.contains(QStringLiteral("..")))
        throw TypeError(QStringLiteral("cos_path is not a storage key"));
    return read;
}

QString backupUploadHost(const BackupUploadCredentials &credentials)
{
    if (credentials.cosHost && !credentials.cosHost->isEmpty()) {
        if (isHttpsOrLoopback(*credentials.cosHost))
            return backupHostWithoutSlash(*credentials.cosHost);
        logInfo(QStringLiteral("cos_host is not https, the configured host is used"), QStringLiteral("backup_sync"));
    }
    // Comparing the optional with true picks the accelerated host for a known true only; an unset
    // flag counts as not overseas.
    const QString configured = AppSettings::instance().value(
        credentials.isOverseas == true ? QStringLiteral("cos_accelerate_upload_host") : QStringLiteral("cos_upload_host"));
    return isHttpsOrLoopback(configured) ? backupHostWithoutSlash(configured) : QString();
}

} // namespace Apis
