#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

struct Version;
class HttpCancelToken;
class TimerSource;

// What the update check found out about this installation; built only by
// DesktopAppUpdateService::checkForUpdates.
struct DesktopUpdateInfo
{
    QString platform;
    QString currentVersionName;
    qint64 currentVersionCode = 0;
    QString latestVersionName;
    qint64 latestVersionCode = 0;
    QString downloadUrl;
    // The installer's SHA-256 in hexadecimal, any case, blanks around allowed.
    QString sha256;
    qint64 fileSize = 0;
    bool forceUpdate = false;
    // The server said itself whether there is an update.
    bool hasUpdateInfo = false;
    bool hasUpdate = false;
    QStringList releaseNotes;

    // The server's own word when it gave one, else a higher build number.
    bool hasNewVersion() const;
    // A new version whose address is one this service fetches: http(s)
    // with a host, or the simulated-update prefix.
    bool canDownload() const;
};

// The update service's own failure; its text is the translated message alone.
class AppUpdateException : public std::runtime_error
{
public:
    explicit AppUpdateException(const QString &message);
    QString message;
};

// Raised when a simulated download notices the cancel request.
class DownloadCancelledException : public std::runtime_error
{
public:
    DownloadCancelledException();
};

// A developer's simulated update: the server's address and the file it leaves.
struct DesktopUpdateMockData
{
    static bool isMockUrl(const QString &url);
    static bool isMockInstallerPath(const QString &path);
};

// Finds out whether a newer Linux build exists, downloads its installer to
// the updates folder with progress, cancellation and a required digest
// check, and shows the installer in the file manager. The installer is
// offered to the user, never run by this program.
class DesktopAppUpdateService
{
public:
    // Without a size from the server or the record, a download stops here.
    static constexpr qint64 kMaxInstallerBytes = 4LL * 1024 * 1024 * 1024;
    static constexpr qint64 kMockMinimumBytes = 524288;
    static constexpr qint64 kMockChunkBytes = 16384;
    static constexpr int kMockChunkPauseMs = 24;

    // Shows a file in the file manager; true when it was shown.
    using InstallerRevealer = std::function<bool(const QString &path)>;

    DesktopAppUpdateService();
    ~DesktopAppUpdateService();

    // Fetches the configuration once per run unless `force`; without a
    // version record the record names the running build as the latest.
    // Throws what the configuration fetch throws.
    QCoro::Task<DesktopUpdateInfo> checkForUpdates(bool force = false);

    // The installer in the updates folder. `onProgress` hears fractions in
    // [0, 1]; a real download ends on exactly 1.0. Throws AppUpdateException,
    // NetworkError (including the cancellation) or DownloadCancelledException.
    QCoro::Task<QString> downloadUpdate(DesktopUpdateInfo info, std::function<void(double)> onProgress);
    // Harmless when nothing runs; the handle is cancelled once.
    void cancelDownload();
    // Checks the installer again against the record and shows it in its
    // folder. Throws AppUpdateException.
    QCoro::Task<> openInstaller(DesktopUpdateInfo info, QString path);

    // Tests stand in for the file manager and the simulated download's clock.
    void setInstallerRevealer(InstallerRevealer revealer) { revealer_ = std::move(revealer); }
    void setTimerSource(TimerSource *source) { timerSource_ = source; }
    std::shared_ptr<HttpCancelToken> cancelToken() const { return cancelToken_; }

    static QStringList releaseNotesOf(const Version &version);
    // One progress report of the network layer as a fraction: its total,
    // else the record's size, else none.
    static std::optional<double> progressFraction(qint64 received, qint64 total, qint64 statedSize);
    static QString fileNameOf(const DesktopUpdateInfo &info);
    // "PimoDesktop/updates" in the data home, else "pimo_desktop_updates" in
    // the private temporary folder.
    static QString updateDownloadDirectory();
    // The lower-case SHA-256 of a file, read as a stream; none when unreadable.
    static std::optional<QString> fileSha256(const QString &path);

private:
    static QCoro::Task<> simulateDownload(QString target, qint64 total, std::function<void(double)> onProgress,
                                          std::shared_ptr<bool> cancelled, TimerSource *source);

    std::shared_ptr<HttpCancelToken> cancelToken_;
    // Shared with a running simulated download, which may outlive the service.
    std::shared_ptr<bool> cancelled_ = std::make_shared<bool>(false);
    InstallerRevealer revealer_;
    TimerSource *timerSource_ = nullptr;
};
