#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// What the update check found out about this installation.
struct DesktopUpdateInfo
{
    QString platform;
    QString currentVersionName;
    qint64 currentVersionCode = 0;
    QString latestVersionName;
    qint64 latestVersionCode = 0;
    QString downloadUrl;
    QString sha256;
    qint64 fileSize = 0;
    bool force = false;
    // The server said itself whether there is an update.
    bool hasUpdateInfo = false;
    bool hasUpdate = false;
    QString releaseNotes;
};

// Asks the server configuration which release is the latest one.
class DesktopAppUpdateService
{
public:
    // Fetches the configuration once per run unless `force`; without one
    // the latest version is unknown (code 0). Throws what the fetch throws.
    QCoro::Task<DesktopUpdateInfo> checkForUpdates(bool force = false);
};
