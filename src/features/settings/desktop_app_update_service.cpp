#include "features/settings/desktop_app_update_service.h"

#include "app/data_center.h"
#include "app/version_check.h"

#include <QSysInfo>

QCoro::Task<DesktopUpdateInfo> DesktopAppUpdateService::checkForUpdates(bool force)
{
    DataCenter &center = DataCenter::instance();
    VersionCheck &check = center.versionCheck();
    QCoro::Task<std::optional<bool>> checking = check.checkVersion(force);
    co_await checking;
    DesktopUpdateInfo info;
    info.platform = QSysInfo::productType();
    const PackageInformation package = center.getPackageInfo();
    info.currentVersionName = package.version;
    info.currentVersionCode = package.buildNumber.toLongLong();
    const std::optional<AppConfig> config = check.config();
    if (!config || !config->version)
        co_return info;
    const Version &latest = *config->version;
    info.latestVersionName = latest.versionName;
    info.latestVersionCode = latest.versionCode;
    info.downloadUrl = latest.downloadUrl;
    info.sha256 = latest.sha256;
    info.fileSize = latest.fileSize;
    info.force = latest.forceUpdate;
    info.hasUpdateInfo = latest.hasUpdateInfo;
    info.hasUpdate = latest.hasUpdate;
    info.releaseNotes = latest.releaseNotes;
    co_return info;
}
