/*
 * Fetches the server configuration through an installed coroutine and publishes it, its notice and
 * the update verdict as observables.
 */
#include "app/version_check.h"

#include "app/data_center.h"

VersionCheck::VersionCheck(DataCenter &center)
    : center_(center)
{
}

QCoro::Task<std::optional<bool>> VersionCheck::checkVersion(bool force)
{
    if (!force && versionChecked_)
        co_return hasNewVersion_.get();
    std::optional<AppConfig> fetched;
    if (configFetcher_)
        fetched = co_await configFetcher_();
    // Only a configuration that arrived counts as checked, so one failed
    // fetch does not leave the whole run without it.
    if (fetched)
        versionChecked_ = true;
    appConfig_.set(fetched);
    notice_.set(fetched ? fetched->notice : std::nullopt);
    if (!fetched || !fetched->version) {
        hasNewVersion_.set(false);
        co_return std::nullopt;
    }
    bool isNumber = false;
    const int localBuild = center_.getPackageInfo().buildNumber.toInt(&isNumber);
    const Version &version = *fetched->version;
    // An explicit answer from the server wins over the numbers. Otherwise local build 41 against
    // version code 42 gives true; a build number that does not parse counts as 0, so any positive
    // code is newer.
    if (version.hasUpdateInfo)
        hasNewVersion_.set(version.hasUpdate);
    else
        hasNewVersion_.set(version.versionCode > 0 && version.versionCode > (isNumber ? localBuild : 0));
    co_return hasNewVersion_.get();
}
