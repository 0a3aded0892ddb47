/*
 * Runs the desktop updater against a fake HTTP server, from judging a version record through
 * checking, downloading and verifying to showing the installer. A DesktopUpdateInfo carries the
 * address, digest and size through these steps, and failures come back as exceptions whose type
 * tells a refusal, a network error and a cancelled simulation apart. Tests with the fixture share
 * the updates folder and the global version check, so both are reset around each test. The
 * simulated download runs on a hand-moved timer. The last test shows a file through a private
 * D-Bus session and needs dbus-daemon; another needs the sha256sum tool.
 */
#include "features/settings/desktop_app_update_service.h"

#include "app/data_center.h"
#include "app/version_check.h"
#include "common/http_fetch.h"
#include "core/beans/app_config.h"
#include "core/beans/version.h"
#include "core/http/apis.h"
#include "core/http/http_controller.h"
#include "platform/file_manager_reveal.h"
#include "support/await_task.h"
#include "support/fake_server.h"
#include "support/manual_timer_source.h"
#include "support/test_environment.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

namespace {
using Json = nlohmann::ordered_json;

// Bytes that can be made again at will: 7, 38, 69 and so on, wrapping at 251 (index 8 gives 255 %
// 251 = 4). The pattern repeats only every 251 bytes, so a lost or doubled block of a usual size
// changes the digest.
QByteArray updInstallerBytes(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + 7) % 251);
    return bytes;
}

QString updSha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The digest as the system's own tool reads the file.
QString updSha256sumOf(const QString &path)
{
    // A second opinion from outside Qt, so an error shared by the service and updSha256Of would
    // still show. The tool prints the digest, then blanks and the path; the part before the first
    // blank is taken.
    QProcess tool;
    tool.start(QStringLiteral("sha256sum"), {path});
    tool.waitForFinished();
    return QString::fromLatin1(tool.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
}

// A record whose version code 2 is above the running code 1, so it counts as new without the
// server's own word. With the default fileSize of 0 the record states no size.
DesktopUpdateInfo updNewerInfo(const QString &url, const QString &digest, qint64 fileSize = 0)
{
    DesktopUpdateInfo info;
    info.platform = QStringLiteral("linux");
    info.currentVersionCode = 1;
    info.latestVersionCode = 2;
    info.latestVersionName = QStringLiteral("2.0.0");
    info.downloadUrl = url;
    info.sha256 = digest;
    info.fileSize = fileSize;
    return info;
}

// The names in the updates folder, so a test sees what a failure left.
QStringList updateFolderEntries()
{
    return QDir(DesktopAppUpdateService::updateDownloadDirectory()).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

// Empties the folder but keeps it. It runs before and after each test of the fixture, so one
// test's installer is not counted as another's leftover.
void clearUpdateFolder()
{
    QDir folder(DesktopAppUpdateService::updateDownloadDirectory());
    for (const QString &name : folder.entryList(QDir::Files | QDir::NoDotAndDotDot))
        folder.remove(name);
}

class DesktopAppUpdateServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HttpController::instance().setBaseUrl(server.baseUrl());
        clearUpdateFolder();
    }
    void TearDown() override
    {
        VersionCheck &check = DataCenter::instance().versionCheck();
        // A forced check with a fetcher that yields nothing replaces the result a test left in the
        // shared VersionCheck. The fetcher is taken out only after that check has run, since the
        // check needs it.
        check.setConfigFetcher([]() -> QCoro::Task<std::optional<AppConfig>> { co_return std::nullopt; });
        awaitTask(check.checkVersion(true));
        check.setConfigFetcher({});
        clearUpdateFolder();
    }

    QString url(const QString &path) const { return server.baseUrl() + path; }

    // A new server for each test, so its list of requests starts empty.
    FakeServer server;
};

} // namespace

TEST_F(DesktopAppUpdateServiceTest, NewVersionAndDownloadabilityFollowTheServersWordThenTheCodes)
{
    struct Case
    {
        const char *name;
        bool hasUpdateInfo;
        bool hasUpdate;
        qint64 current;
        qint64 latest;
        QString url;
        bool newVersion;
        bool downloadable;
    };
    const QString web = QStringLiteral("https://downloads.example/app.deb");
    // The server's word wins over the codes in both directions: false hides 9 over 1, true
    // announces 5 over 5. Without it only a higher code counts. A download also needs a new
    // version and either an http(s) address with a host or the simulated prefix; a local file is
    // refused despite its .deb ending.
    const QList<Case> cases {
        {"has_update false over a higher code", true, false, 1, 9, web, false, false},
        {"has_update true over an equal code", true, true, 5, 5, web, true, true},
        {"code 0 without the server's word", false, false, 0, 0, web, false, false},
        {"a higher code", false, false, 1, 2, web, true, true},
        {"a blank address", false, false, 1, 2, QStringLiteral("   "), true, false},
        {"a local file address", false, false, 1, 2, QStringLiteral("file:///etc/passwd.deb"), true, false},
        {"http without a host", false, false, 1, 2, QStringLiteral("http:///app.deb"), true, false},
        {"the simulated prefix", false, false, 1, 2, QStringLiteral("mock://desktop-update/app"), true, true},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        DesktopUpdateInfo info;
        info.hasUpdateInfo = item.hasUpdateInfo;
        info.hasUpdate = item.hasUpdate;
        info.currentVersionCode = item.current;
        info.latestVersionCode = item.latest;
        info.downloadUrl = item.url;
        EXPECT_EQ(info.hasNewVersion(), item.newVersion);
        EXPECT_EQ(info.canDownload(), item.downloadable);
    }
}

TEST_F(DesktopAppUpdateServiceTest, CheckReadsTheServersVersionRecordOrNamesTheRunningBuild)
{
    // Sends the check through the real API call, so the answers below pass through the JSON
    // parsing and not through a ready-made AppConfig.
    DataCenter::instance().versionCheck().setConfigFetcher([]() -> QCoro::Task<std::optional<AppConfig>> {
        std::optional<AppConfig> config = co_await Apis::appConfig();
        co_return config;
    });
    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/common/app_config"), QStringLiteral("ok"), Json {});
    DesktopAppUpdateService service;
    // The answer has no version record, so the latest version is set to the running one. Equal
    // codes then mean nothing new and nothing to download.
    const DesktopUpdateInfo none = awaitTask(service.checkForUpdates(true));
    EXPECT_EQ(none.platform, QStringLiteral("linux"));
    EXPECT_EQ(none.latestVersionName, none.currentVersionName);
    EXPECT_EQ(none.latestVersionCode, none.currentVersionCode);
    EXPECT_FALSE(none.hasNewVersion());
    EXPECT_FALSE(none.canDownload());

    // The logs mix line endings, blank lines and outer spaces. They are to become one flat list:
    // "first" and "second" from the first entry, "third" from the second.
    const Json version {{"version_name", "2.4.0"},
                        {"version_code", 240},
                        {"download_url", "https://downloads.example/pimo.deb"},
                        {"sha256", "AB"},
                        {"file_size", 1234},
                        {"force_update", true},
                        {"logs", Json::array({Json {{"upgrade_log", "  first\r\n\r\nsecond  \n"}},
                                              Json {{"upgrade_log", "\n\nthird"}}})}};
    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/common/app_config"), QStringLiteral("ok"),
                         Json {{"version", version}});
    const DesktopUpdateInfo info = awaitTask(service.checkForUpdates(true));
    EXPECT_EQ(info.latestVersionName, QStringLiteral("2.4.0"));
    EXPECT_EQ(info.latestVersionCode, 240);
    EXPECT_EQ(info.fileSize, 1234);
    EXPECT_TRUE(info.forceUpdate);
    EXPECT_TRUE(info.hasNewVersion());
    EXPECT_EQ(info.releaseNotes, (QStringList {QStringLiteral("first"), QStringLiteral("second"),
                                               QStringLiteral("third")}));
    // One request for each of the two checks: passing true asks the server again, although an
    // answer was already there.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/common/app_config")).size(), 2);
}

TEST_F(DesktopAppUpdateServiceTest, InstallerNamesKeepSafeCharactersAndTheAddressExtension)
{
    // The extension comes from the path of the address, so the query after .deb does not get into
    // the name.
    DesktopUpdateInfo info = updNewerInfo(QStringLiteral("https://downloads.example/x/app.deb?token=1"), QString());
    // The space and both brackets each become an underscore, so " (beta)" turns into "__beta_"
    // with two in a row.
    info.latestVersionName = QStringLiteral("2.4.0 (beta)");
    EXPECT_EQ(DesktopAppUpdateService::fileNameOf(info), QStringLiteral("pimo-desktop-linux-2.4.0__beta_.deb"));
    // Dots are kept but slashes become underscores, so "../../2.5/x" stays one file name and
    // cannot lead out of the updates folder. The extension keeps the case it has in the address.
    info.latestVersionName = QStringLiteral("../../2.5/x");
    info.downloadUrl = QStringLiteral("https://downloads.example/Pimo.AppImage");
    EXPECT_EQ(DesktopAppUpdateService::fileNameOf(info), QStringLiteral("pimo-desktop-linux-.._.._2.5_x.AppImage"));
}

TEST_F(DesktopAppUpdateServiceTest, AWrongFormatOrAMissingDigestIsRefusedBeforeAnyByteIsFetched)
{
    // A well-formed digest, so the first two rows can fail only because of the file type.
    const QString digest = updSha256Of("x");
    struct Case
    {
        const char *name;
        QString path;
        QString digest;
        QString message;
    };
    const QString format = QStringLiteral("Linux 安装包格式应为 .deb 或 .AppImage");
    const QList<Case> cases {
        {"a macOS disk image", QStringLiteral("/app.dmg"), digest, format},
        {"no extension", QStringLiteral("/app"), digest, format},
        {"no digest", QStringLiteral("/app.deb"), QStringLiteral("  "), QStringLiteral("更新信息缺少安装包校验值")},
        {"a short digest", QStringLiteral("/app.deb"), QStringLiteral("abc"), QStringLiteral("更新信息缺少安装包校验值")},
    };
    DesktopAppUpdateService service;
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        try {
            // The empty braces pass no progress callback. Each row has to end in the
            // AppUpdateException below; an exception of another type would fail the test.
            awaitTask(service.downloadUpdate(updNewerInfo(url(item.path), item.digest), {}));
            ADD_FAILURE() << "the download was not refused";
        } catch (const AppUpdateException &error) {
            EXPECT_EQ(error.message, item.message);
        }
    }
    // No path was set up on the server, but the point is stronger: no request arrived at all, so
    // each refusal came before the network was used.
    EXPECT_TRUE(server.requests().isEmpty());
    // The digest is valid here, so the blank address is the only reason left for the refusal.
    DesktopUpdateInfo unset = updNewerInfo(QStringLiteral(" "), digest);
    EXPECT_THROW(awaitTask(service.downloadUpdate(unset, {})), AppUpdateException);
}

TEST_F(DesktopAppUpdateServiceTest, ProgressUsesTheServersTotalThenTheRecordsSizeAndEndsOnOne)
{
    const QByteArray body = updInstallerBytes(300000);
    // Upper case with blanks around: the same digest.
    const QString digest = QStringLiteral("  ") + updSha256Of(body).toUpper() + QStringLiteral("\n");
    FakeResponse sized {200, body, "application/octet-stream"};
    FakeResponse unsized = sized;
    // Without a Content-Length the client does not know the total, which leaves the size in the
    // record as the only basis for a fraction.
    unsized.omitLength = true;
    server.reply(QStringLiteral("GET"), QStringLiteral("/sized.deb"), sized);
    server.reply(QStringLiteral("GET"), QStringLiteral("/unsized.deb"), unsized);
    struct Case
    {
        const char *name;
        QString path;
        qint64 fileSize;
        bool partialReports;
    };
    const QList<Case> cases {
        {"the server's total", QStringLiteral("/sized.deb"), 0, true},
        {"the record's size", QStringLiteral("/unsized.deb"), body.size(), true},
        {"neither", QStringLiteral("/unsized.deb"), 0, false},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        DesktopAppUpdateService service;
        // The three rows lead to the same file name, so the second and third downloads must also
        // succeed with an installer of that name already in the folder.
        QList<double> reports;
        const QString path = awaitTask(service.downloadUpdate(updNewerInfo(url(item.path), digest, item.fileSize),
                                                              [&](double fraction) { reports.append(fraction); }));
        ASSERT_FALSE(reports.isEmpty());
        EXPECT_EQ(reports.last(), 1.0);
        // Only this row has a fixed number of reports: with no size known, the final 1.0 is the
        // only one. Elsewhere the number depends on the pieces in which the body arrives.
        if (!item.partialReports)
            EXPECT_EQ(reports.size(), 1);
        for (double fraction : reports)
            EXPECT_TRUE(fraction >= 0.0 && fraction <= 1.0) << fraction;
        // Progress must not run backwards, which a bar would show as a jump.
        EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
        EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("pimo-desktop-linux-2.0.0.deb"));
        EXPECT_EQ(updSha256sumOf(path), updSha256Of(body));
        // The installer is the only entry, so no partial file is left beside it.
        EXPECT_EQ(updateFolderEntries(), QStringList {QStringLiteral("pimo-desktop-linux-2.0.0.deb")});
    }
}

TEST_F(DesktopAppUpdateServiceTest, AProgressReportUsesTheServersTotalElseTheRecordsSize)
{
    struct Case
    {
        qint64 received;
        qint64 total;
        qint64 statedSize;
        std::optional<double> fraction;
    };
    // A total equal to the bytes received is not taken as a known length: 300 of 300 gives no
    // fraction without a stated size, and 300 / 600 = 0.5 with one. 900 / 600 would be 1.5 and is
    // cut to 1.
    const QList<Case> cases {
        {50, 200, 0, 0.25},          // the server's total
        {50, -1, 100, 0.5},          // no total: the record's size
        {50, -1, 0, std::nullopt},   // neither
        {300, 300, 0, std::nullopt}, // the end of a body without a length
        {300, 300, 600, 0.5},
        {900, -1, 600, 1.0},         // never above one
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(testing::Message() << item.received << "/" << item.total << "/" << item.statedSize);
        EXPECT_EQ(DesktopAppUpdateService::progressFraction(item.received, item.total, item.statedSize), item.fraction);
    }
}

TEST_F(DesktopAppUpdateServiceTest, AFailedDownloadLeavesNoFileInTheFolderTheUserIsShown)
{
    const QByteArray body = updInstallerBytes(200000);
    // Sends 1,000 of the 200,000 bytes, so the connection ends in the middle of the body.
    FakeResponse cut {200, body, "application/octet-stream"};
    cut.sendOnly = 1000;
    server.reply(QStringLiteral("GET"), QStringLiteral("/good.deb"), FakeResponse {200, body, "application/octet-stream"});
    server.reply(QStringLiteral("GET"), QStringLiteral("/cut.deb"), cut);
    server.reply(QStringLiteral("GET"), QStringLiteral("/gone.deb"), FakeResponse {404, "no", "text/plain"});
    struct Case
    {
        const char *name;
        QString path;
        QString digest;
        qint64 fileSize;
        bool digestFailure;
    };
    // Each row breaks one thing and keeps the rest valid: the third, for example, has the right
    // digest, but 200,000 bytes exceed the 1,000 the record states.
    const QList<Case> cases {
        {"a digest mismatch", QStringLiteral("/good.deb"), updSha256Of("other"), 0, true},
        {"a body cut short", QStringLiteral("/cut.deb"), updSha256Of(body), 0, false},
        {"more bytes than the record's size", QStringLiteral("/good.deb"), updSha256Of(body), 1000, false},
        {"an error status", QStringLiteral("/gone.deb"), updSha256Of(body), 0, false},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        DesktopAppUpdateService service;
        try {
            awaitTask(service.downloadUpdate(updNewerInfo(url(item.path), item.digest, item.fileSize), {}));
            ADD_FAILURE() << "the download succeeded";
        } catch (const AppUpdateException &error) {
            // The exception type separates the causes: a finished body with the wrong digest gives
            // an AppUpdateException, a transfer that failed gives a NetworkError.
            EXPECT_TRUE(item.digestFailure);
            EXPECT_EQ(error.message, QStringLiteral("安装包校验失败，请重新下载"));
        } catch (const NetworkError &) {
            EXPECT_FALSE(item.digestFailure);
        }
        // Checked in every round, so a leftover is blamed on the row that caused it.
        EXPECT_TRUE(updateFolderEntries().isEmpty()) << updateFolderEntries().join(u',').toStdString();
    }
}

TEST_F(DesktopAppUpdateServiceTest, CancellingARunningDownloadTwiceEndsItOnceAndLeavesNothing)
{
    const QByteArray body = updInstallerBytes(1000);
    // The answer is held back until releaseHeld(), which keeps the download running for as long as
    // the test needs to cancel it.
    server.holdAnswers(QStringLiteral("GET"), QStringLiteral("/slow.deb"),
                       [body](const FakeRequest &) { return FakeResponse {200, body, "application/octet-stream"}; });
    DesktopAppUpdateService service;
    service.cancelDownload(); // nothing runs yet
    std::exception_ptr failure;
    bool done = false;
    // The coroutine reads its captures through this lambda object, so the lambda is a named local
    // that outlives the task. A failure is stored, to be looked at after the task has ended.
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await service.downloadUpdate(updNewerInfo(url(QStringLiteral("/slow.deb")), updSha256Of(body)), {});
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    };
    QCoro::Task<> running = run();
    // Waits until the request has reached the server; cancelling earlier would test a download
    // that had not yet started.
    ASSERT_TRUE(processEventsUntil([&] { return server.heldCount() == 1; }));
    // A shared copy, so the token can still be asked after the service has let go of its own.
    const std::shared_ptr<HttpCancelToken> token = service.cancelToken();
    ASSERT_TRUE(token);
    service.cancelDownload();
    service.cancelDownload();
    EXPECT_TRUE(token->isCancelled());
    // The held answer is released only after the cancellation, so a complete body arriving late
    // must not turn the failure into a success.
    server.releaseHeld();
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    ASSERT_TRUE(failure);
    // A cancelled network download ends in a NetworkError, unlike the simulated one, which throws
    // DownloadCancelledException.
    EXPECT_THROW(std::rethrow_exception(failure), NetworkError);
    EXPECT_TRUE(updateFolderEntries().isEmpty());
}

TEST_F(DesktopAppUpdateServiceTest, TheSimulatedDownloadWritesZeroChunksOnTheTimerAndStopsWhenCancelled)
{
    ManualTimerSource timers;
    DesktopAppUpdateService service;
    service.setTimerSource(&timers);
    // The empty digest and the stated size of 100 do not stop a simulated download: it skips the
    // digest check and writes its own fixed number of bytes.
    DesktopUpdateInfo info = updNewerInfo(QStringLiteral("mock://desktop-update/any"), QString(), 100);
    QList<double> reports;
    std::optional<QString> path;
    std::exception_ptr failure;
    auto run = [&]() -> QCoro::Task<> {
        try {
            path = co_await service.downloadUpdate(info, [&](double fraction) { reports.append(fraction); });
        } catch (...) {
            failure = std::current_exception();
        }
    };
    // A QCoro task starts at once and runs to its first pause, so the first chunk is already
    // reported before the timer moves.
    QCoro::Task<> running = run();
    // 524,288 bytes in 32 chunks of 16,384, each followed by a 24 ms pause.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_DOUBLE_EQ(reports.first(), 16384.0 / 524288.0);
    timers.advance(23);
    EXPECT_EQ(reports.size(), 1);
    timers.advance(1);
    EXPECT_EQ(reports.size(), 2);
    // 30 more pauses bring the count from 2 to 32, all within this one advance: the timer source
    // also runs timers started on the way.
    timers.advance(24 * 30);
    ASSERT_EQ(reports.size(), 32);
    EXPECT_EQ(reports.last(), 1.0);
    // The last chunk has its pause too, so the path arrives one step after the report of 1.0.
    timers.advance(24);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(QFileInfo(*path).size(), 524288);
    EXPECT_TRUE(DesktopUpdateMockData::isMockInstallerPath(*path));
    // A simulated installer is never shown.
    service.setInstallerRevealer([](const QString &) {
        ADD_FAILURE() << "a simulated installer was shown";
        return true;
    });
    awaitTask(service.openInstaller(info, *path));

    // The list and the path are shared by both runs, so the results of the first must go before
    // the second starts.
    reports.clear();
    path.reset();
    QCoro::Task<> again = run();
    // One chunk at the start and one after each of three pauses make 4 reports; the cancellation
    // then stops the fifth.
    timers.advance(24 * 3);
    service.cancelDownload();
    timers.advance(24);
    // The flag is read after each pause, before the next chunk.
    EXPECT_EQ(reports.size(), 4);
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), DownloadCancelledException);
    EXPECT_FALSE(path.has_value());

    // A service that goes away mid-download ends it at the next pause.
    failure = nullptr;
    bool ended = false;
    // Held by a pointer, so the service can be destroyed while its download waits in a pause. The
    // timers belong to the test and still wake the coroutine afterwards.
    auto outlived = std::make_unique<DesktopAppUpdateService>();
    outlived->setTimerSource(&timers);
    auto runOutlived = [&]() -> QCoro::Task<> {
        try {
            co_await outlived->downloadUpdate(info, {});
        } catch (...) {
            failure = std::current_exception();
        }
        ended = true;
    };
    QCoro::Task<> third = runOutlived();
    outlived.reset();
    // The coroutine wakes up without its service and has to end with the same exception as a
    // cancellation, without touching the destroyed object.
    timers.advance(24);
    EXPECT_TRUE(ended);
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), DownloadCancelledException);
}

TEST_F(DesktopAppUpdateServiceTest, OpeningChecksTheInstallerAgainAndOnlyShowsIt)
{
    const QByteArray body = updInstallerBytes(5000);
    server.reply(QStringLiteral("GET"), QStringLiteral("/app.deb"), FakeResponse {200, body, "application/octet-stream"});
    const DesktopUpdateInfo info = updNewerInfo(url(QStringLiteral("/app.deb")), updSha256Of(body));
    DesktopAppUpdateService service;
    QStringList shown;
    // The revealer returns this variable, so the test can switch between a file manager that shows
    // the file and one that fails.
    bool revealed = true;
    service.setInstallerRevealer([&](const QString &path) {
        shown.append(path);
        return revealed;
    });
    const QString path = awaitTask(service.downloadUpdate(info, {}));
    awaitTask(service.openInstaller(info, path));
    EXPECT_EQ(shown, QStringList {path});
    // The installer is offered, never made runnable or run.
    EXPECT_FALSE(QFileInfo(path).permissions() & QFileDevice::ExeOwner);

    // Turns a refusal into its message. When nothing is thrown the result is an empty string,
    // which cannot match an expected message.
    const auto messageOf = [&](const DesktopUpdateInfo &record, const QString &file) {
        try {
            awaitTask(service.openInstaller(record, file));
        } catch (const AppUpdateException &error) {
            return error.message;
        }
        return QString();
    };
    revealed = false;
    EXPECT_EQ(messageOf(info, path), QStringLiteral("无法打开安装包"));
    revealed = true;
    // The name ends in ".missing", which is no installer type either, yet the message is about the
    // missing file: existence is checked before the format.
    EXPECT_EQ(messageOf(info, path + QStringLiteral(".missing")), QStringLiteral("安装包不存在，请重新下载"));
    const QString other = QDir(QFileInfo(path).absolutePath()).filePath(QStringLiteral("app.rpm"));
    // A copy with the right bytes and digest, so only the extension can cause the refusal.
    QFile::copy(path, other);
    EXPECT_EQ(messageOf(info, other), QStringLiteral("Linux 安装包格式应为 .deb 或 .AppImage"));
    {
        // The inner block closes the file at its end, so the added bytes are on disk before
        // openInstaller reads them.
        QFile changed(path);
        ASSERT_TRUE(changed.open(QIODevice::Append));
        changed.write("tampered");
    }
    EXPECT_EQ(messageOf(info, path), QStringLiteral("安装包校验失败，请重新下载"));
    // Two calls reached the revealer: the first success and the one it answered with false. The
    // missing, misnamed and changed files were stopped before it.
    EXPECT_EQ(shown.size(), 2);
}

namespace {

// The desktop's file manager as it answers on the bus.
class UpdFakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shownUris;

public slots:
    // Called over the bus under the interface name from Q_CLASSINFO. Q_OBJECT in a .cpp file needs
    // the .moc include at the end of the file.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shownUris += uris;
    }
};

// A bus of the test's own, ended with the test.
struct UpdPrivateBus
{
    QProcess daemon;
    QString address;

    // With --nofork the daemon stays the direct child of `daemon`, so the destructor can end it.
    // It prints its address as the first line; without one within ten seconds the start counts as
    // failed.
    bool start()
    {
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!daemon.waitForStarted() || !daemon.waitForReadyRead(10000))
            return false;
        address = QString::fromLatin1(daemon.readLine()).trimmed();
        return !address.isEmpty();
    }
    ~UpdPrivateBus()
    {
        daemon.terminate();
        daemon.waitForFinished();
    }
};

} // namespace

TEST(FileManagerReveal, ShowsTheItemOverTheBusElseOpensItsFolder)
{
    UpdPrivateBus bus;
    ASSERT_TRUE(bus.start());
    const QString name = QStringLiteral("pimo-reveal-test");
    {
        // The inner block ends this object before disconnectFromBus, because Qt keeps a bus
        // connection open while a QDBusConnection still refers to it.
        QDBusConnection connection = QDBusConnection::connectToBus(bus.address, name);
        ASSERT_TRUE(connection.isConnected());
        QTemporaryDir folder;
        // The blank in the name is there for the URI check: it has to travel as %20.
        const QString file = QDir(folder.path()).filePath(QStringLiteral("a b.deb"));
        // The temporary QFile creates the empty file and closes it at once; only its existence
        // matters.
        QFile(file).open(QIODevice::WriteOnly);
        QList<QUrl> opened;
        const DesktopUrlOpener opener = [&](const QUrl &url) {
            opened.append(url);
            return true;
        };

        // No file manager on the bus: the folder through the desktop.
        EXPECT_TRUE(revealInFileManager(file, connection, opener));
        EXPECT_EQ(opened, QList<QUrl> {QUrl::fromLocalFile(folder.path())});

        UpdFakeFileManager manager;
        // The object is registered before the service name, so the name never stands for a file
        // manager that cannot answer yet.
        ASSERT_TRUE(connection.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                              QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        EXPECT_TRUE(revealInFileManager(file, connection, opener));
        EXPECT_EQ(manager.shownUris, QStringList {QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
        // Still the one opening from before: once the file manager has answered, the folder is not
        // opened as well.
        EXPECT_EQ(opened.size(), 1);

        // A file that does not exist is not shown, although both the file manager and the opener
        // would accept the call.
        EXPECT_FALSE(revealInFileManager(file + QStringLiteral(".none"), connection, opener));
        connection.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    }
    QDBusConnection::disconnectFromBus(name);
}

#include "desktop_app_update_service_test.moc"
