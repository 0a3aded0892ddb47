/*
 * Turns the server's version record into a DesktopUpdateInfo, fetches the installer it names and
 * shows the file in the file manager. The info goes by value from checkForUpdates to
 * downloadUpdate and then openInstaller, and the last two test it anew instead of relying on the
 * step before. A real download runs through a ".part" file, a digest comparison and a rename; a
 * simulated address writes zeros on a timer instead. cancelDownload reaches both kinds, one
 * through a token and the other through a shared flag.
 */
#include "features/settings/desktop_app_update_service.h"

#include "features/settings/desktop_update_texts.h"

#include "app/data_center.h"
#include "app/version_check.h"
#include "common/file_logger.h"
#include "common/http_fetch.h"
#include "common/timer_source.h"
#include "common/translation_service.h"
#include "core/beans/version.h"
#include "core/http/http_controller.h"
#include "platform/file_manager_reveal.h"
#include "platform/standard_directories.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>
#include <coroutine>

namespace {
const QString kMockUrlPrefix = QStringLiteral("mock://desktop-update/");
// downloadUpdate puts this mark in front of a simulated file's name and openInstaller recognises
// the file by it, so both must use the same text.
const QString kMockInstallerMark = QStringLiteral("pimo_desktop_mock_");
constexpr qint64 kDigestReadBytes = 1024 * 1024;

// Resumes the waiting coroutine once `delay` passed on the timer source.
struct UpdateTimerDelay
{
    TimerSource &source;
    std::chrono::milliseconds delay;

    bool await_ready() const noexcept { return false; }
    // The callback keeps nothing but the coroutine handle, so the coroutine's frame has to exist
    // until the timer fires.
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        source.start(delay, nullptr, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}
};

// Used on the address before a download and on the file's path before it is shown.
void requireLinuxInstaller(const QString &extension)
{
    if (!DesktopUpdateTexts::isLinuxInstallerExtension(extension))
        throw AppUpdateException(translate(QStringLiteral("Linux 安装包格式应为 .deb 或 .AppImage")));
}

// A missing digest and a malformed one end alike, in an exception, so the callers can compare
// against the result without a further test.
QString requiredDigestOf(const DesktopUpdateInfo &info)
{
    const std::optional<QString> digest = DesktopUpdateTexts::normalizedSha256(info.sha256);
    if (!digest)
        throw AppUpdateException(translate(QStringLiteral("更新信息缺少安装包校验值")));
    return *digest;
}
} // namespace

bool DesktopUpdateInfo::hasNewVersion() const
{
    // The server's word wins over the numbers: current 120, latest 130 and hasUpdate false means
    // no update.
    if (hasUpdateInfo)
        return hasUpdate;
    // A latest code of 0 or less counts as unknown. Current 7 and latest 7 is no update, 7 and 8
    // is one.
    return latestVersionCode >= 1 && currentVersionCode < latestVersionCode;
}

bool DesktopUpdateInfo::canDownload() const
{
    if (!hasNewVersion())
        return false;
    const QString address = downloadUrl.trimmed();
    if (address.isEmpty())
        return false;
    if (DesktopUpdateMockData::isMockUrl(address))
        return true;
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"))
           && !url.host().isEmpty();
}

AppUpdateException::AppUpdateException(const QString &text)
    : std::runtime_error(text.toStdString())
    , message(text)
{
}

DownloadCancelledException::DownloadCancelledException()
    : std::runtime_error("download cancelled")
{
}

bool DesktopUpdateMockData::isMockUrl(const QString &url)
{
    return url.startsWith(kMockUrlPrefix);
}

bool DesktopUpdateMockData::isMockInstallerPath(const QString &path)
{
    return path.contains(kMockInstallerMark);
}

DesktopAppUpdateService::DesktopAppUpdateService() = default;
DesktopAppUpdateService::~DesktopAppUpdateService()
{
    // A simulated download holds its own reference to the flag, so it still sees the request after
    // this object is gone.
    cancelDownload();
}

QCoro::Task<DesktopUpdateInfo> DesktopAppUpdateService::checkForUpdates(bool force)
{
    DataCenter &center = DataCenter::instance();
    const PackageInformation package = center.getPackageInfo();
    DesktopUpdateInfo info;
    info.platform = QStringLiteral("linux");
    info.currentVersionName = package.version;
    // A build number that is not a decimal integer becomes 0, which makes a latest code of 1 or
    // more count as newer when the server gives no verdict.
    info.currentVersionCode = parseDecimalInteger(package.buildNumber).value_or(0);
    VersionCheck &check = center.versionCheck();
    QCoro::Task<std::optional<bool>> checking = check.checkVersion(force);
    co_await checking;
    const std::optional<AppConfig> config = check.config();
    // With no record the latest build equals the running one and hasUpdateInfo stays false, so
    // hasNewVersion answers false.
    if (!config || !config->version) {
        info.latestVersionName = info.currentVersionName;
        info.latestVersionCode = info.currentVersionCode;
        co_return info;
    }
    const Version &latest = *config->version;
    info.latestVersionName = latest.versionName;
    info.latestVersionCode = latest.versionCode;
    info.downloadUrl = latest.downloadUrl;
    info.sha256 = latest.sha256;
    // A negative size becomes 0, which downloadUpdate treats as an unstated size.
    info.fileSize = std::max<qint64>(0, latest.fileSize);
    info.forceUpdate = latest.forceUpdate;
    info.hasUpdateInfo = latest.hasUpdateInfo;
    info.hasUpdate = latest.hasUpdate;
    info.releaseNotes = releaseNotesOf(latest);
    co_return info;
}

QStringList DesktopAppUpdateService::releaseNotesOf(const Version &version)
{
    return DesktopUpdateTexts::releaseNotesOf(version);
}

QString DesktopAppUpdateService::fileNameOf(const DesktopUpdateInfo &info)
{
    return DesktopUpdateTexts::installerFileName(info.platform, info.latestVersionName, info.downloadUrl);
}

QString DesktopAppUpdateService::updateDownloadDirectory()
{
    try {
        const QString folder = QDir(applicationFolderPath()).filePath(QStringLiteral("updates"));
        // This throw is caught just below, so a folder that can't be made leads to the temporary
        // folder in the same way as a failing path lookup. A failure of the fallback itself
        // reaches the caller.
        if (!QDir().mkpath(folder))
            throw std::runtime_error("cannot create " + folder.toStdString());
        return folder;
    } catch (const std::exception &error) {
        logError(QStringLiteral("create desktop update directory"), error);
    }
    const QString fallback = QDir(directories().temporaryPath()).filePath(QStringLiteral("pimo_desktop_updates"));
    if (!QDir().mkpath(fallback))
        throw std::runtime_error("cannot create " + fallback.toStdString());
    return fallback;
}

std::optional<QString> DesktopAppUpdateService::fileSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(kDigestReadBytes);
        // An empty read with an error set means the file broke off; giving none keeps the digest
        // of a part from passing as that of the whole.
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            return std::nullopt;
        hash.addData(chunk);
    }
    return QString::fromLatin1(hash.result().toHex());
}

// 50 of 200 gives 0.25. 50 of 50 with a stated size of 200 gives 0.25 too, and with a stated size
// of 0 gives none.
std::optional<double> DesktopAppUpdateService::progressFraction(qint64 received, qint64 total, qint64 statedSize)
{
    // Without a length the network layer reports the bytes so far as the
    // total once the body ended: that is no total either.
    const qint64 whole = total < 1 || total == received ? statedSize : total;
    if (whole <= 0)
        return std::nullopt;
    // More bytes than the stated size would otherwise give a fraction above 1.
    return std::clamp(double(received) / double(whole), 0.0, 1.0);
}

QCoro::Task<QString> DesktopAppUpdateService::downloadUpdate(DesktopUpdateInfo info,
                                                             std::function<void(double)> onProgress)
{
    if (!info.canDownload())
        throw AppUpdateException(translate(QStringLiteral("当前平台的下载地址尚未配置")));
    const bool mock = DesktopUpdateMockData::isMockUrl(info.downloadUrl.trimmed());
    // Checked before any byte is fetched.
    if (!mock)
        requireLinuxInstaller(DesktopUpdateTexts::urlExtensionOf(info.downloadUrl));
    const QString expected = mock ? QString() : requiredDigestOf(info);
    // A fresh flag: a simulated download still winding down keeps its own.
    cancelled_ = std::make_shared<bool>(false);
    const QString folder = updateDownloadDirectory();
    const QString target = QDir(folder).filePath(fileNameOf(info));
    // The reference points to this coroutine's own parameter, which lives in its frame while the
    // awaited downloads report.
    const auto report = [&onProgress](double fraction) {
        if (onProgress)
            onProgress(std::clamp(fraction, 0.0, 1.0));
    };

    if (mock) {
        const QString mockTarget = QDir(folder).filePath(kMockInstallerMark + fileNameOf(info));
        // With no stated size the minimum of 524288 bytes applies: 32 chunks of 16384 with a pause
        // of 24 ms after each, about 0.8 seconds.
        QCoro::Task<> simulating = simulateDownload(mockTarget, std::max(info.fileSize, kMockMinimumBytes), report,
                                                    cancelled_, timerSource_);
        co_await simulating;
        co_return mockTarget;
    }

    cancelToken_ = std::make_shared<HttpCancelToken>();
    // The local copy keeps this transfer's token alive even if a later download replaces the
    // member.
    const std::shared_ptr<HttpCancelToken> token = cancelToken_;
    const qint64 statedSize = info.fileSize;
    const qint64 limit = statedSize > 0 ? statedSize : kMaxInstallerBytes;
    // The final name is left alone until the digest matched, so a broken transfer does not replace
    // an earlier installer.
    const QString partial = target + QStringLiteral(".part");
    QNetworkRequest request {QUrl(info.downloadUrl.trimmed())};
    // This policy follows redirects but refuses one from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QCoro::Task<HttpAnswer> fetching = downloadToFile(
        request, partial,
        [report, statedSize](qint64 received, qint64 total) {
            if (const std::optional<double> fraction = progressFraction(received, total, statedSize))
                report(*fraction);
        },
        limit, token);
    const HttpAnswer answer = co_await fetching;
    if (!answer.errorString.isEmpty()) {
        QFile::remove(partial);
        throw NetworkError(answer.errorString.toStdString());
    }
    // The digest is taken from the file on disk, so it covers what was really written.
    const std::optional<QString> actual = fileSha256(partial);
    if (!actual || *actual != expected) {
        QFile::remove(partial);
        throw AppUpdateException(translate(QStringLiteral("安装包校验失败，请重新下载")));
    }
    // QFile::rename does not overwrite, so an installer left under this name must go first.
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        throw std::runtime_error("cannot move the installer to " + target.toStdString());
    }
    // A transfer without any known length has reported no fraction so far; this brings its
    // progress to the end.
    report(1.0);
    co_return target;
}

QCoro::Task<> DesktopAppUpdateService::simulateDownload(QString target, qint64 total,
                                                        std::function<void(double)> onProgress,
                                                        std::shared_ptr<bool> cancelled, TimerSource *timerSource)
{
    // Touches nothing of the service after a pause: it may be gone by then.
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + target.toStdString());
    TimerSource &source = timerSource ? *timerSource : TimerSource::current();
    const QByteArray zeros(kMockChunkBytes, '\0');
    qint64 written = 0;
    while (written < total) {
        // The last chunk may be shorter: 20000 bytes are written as 16384 and 3616.
        const qint64 chunk = std::min(kMockChunkBytes, total - written);
        if (file.write(zeros.constData(), chunk) != chunk) {
            file.close();
            throw std::runtime_error("cannot write " + target.toStdString());
        }
        written += chunk;
        onProgress(double(written) / double(total));
        co_await UpdateTimerDelay {source, std::chrono::milliseconds(kMockChunkPauseMs)};
        // The flag is read after the pause, so a cancel during the last pause still throws
        // although every byte is written.
        if (*cancelled) {
            file.close();
            throw DownloadCancelledException();
        }
    }
    file.close();
}

// The service does not record which kind of download is running, so it signals both.
void DesktopAppUpdateService::cancelDownload()
{
    *cancelled_ = true;
    if (cancelToken_ && !cancelToken_->isCancelled())
        cancelToken_->cancel();
}

QCoro::Task<> DesktopAppUpdateService::openInstaller(DesktopUpdateInfo info, QString path)
{
    if (!QFileInfo::exists(path))
        throw AppUpdateException(translate(QStringLiteral("安装包不存在，请重新下载")));
    // A simulated file holds just zeros and has no digest to match, so the call ends as a success
    // without opening anything.
    if (DesktopUpdateMockData::isMockInstallerPath(path))
        co_return;
    requireLinuxInstaller(DesktopUpdateTexts::fileExtensionOf(path));
    // The file may have changed on disk since it was downloaded.
    const QString expected = requiredDigestOf(info);
    const std::optional<QString> actual = fileSha256(path);
    if (!actual || *actual != expected)
        throw AppUpdateException(translate(QStringLiteral("安装包校验失败，请重新下载")));
    // A revealer that was set takes the place of the file manager, and its answer counts in the
    // same way.
    const bool shown = revealer_ ? revealer_(path) : revealInFileManager(path);
    if (!shown)
        throw AppUpdateException(translate(QStringLiteral("无法打开安装包")));
}
