#pragma once

#include "common/observable.h"
#include "core/beans/app_config.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

class DataCenter;

// The server configuration of this run, the notice it carries and whether a
// newer version of the application exists.
class VersionCheck : public QObject
{
    Q_OBJECT
public:
    explicit VersionCheck(DataCenter &center);

    Observable<bool> &hasNewVersion() { return hasNewVersion_; }
    Observable<std::optional<NoticeBean>> &notice() { return notice_; }
    Observable<std::optional<AppConfig>> &appConfig() { return appConfig_; }
    bool versionChecked() const { return versionChecked_; }
    std::optional<AppConfig> config() const { return appConfig_.get(); }

    // Fetches the server configuration once per run (again with `force`);
    // whether a newer version exists, none without configuration.
    QCoro::Task<std::optional<bool>> checkVersion(bool force = false);

    // The configuration request the network layer installs; without it
    // nothing is fetched.
    using ConfigFetcher = std::function<QCoro::Task<std::optional<AppConfig>>()>;
    void setConfigFetcher(ConfigFetcher fetcher) { configFetcher_ = std::move(fetcher); }

private:
    DataCenter &center_;
    Observable<bool> hasNewVersion_ {false};
    Observable<std::optional<NoticeBean>> notice_;
    Observable<std::optional<AppConfig>> appConfig_;
    bool versionChecked_ = false;
    ConfigFetcher configFetcher_;
};
