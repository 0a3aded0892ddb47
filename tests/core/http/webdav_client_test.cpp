/*
 * Checks WebdavClient from three sides: pure functions without a server, real requests against
 * Apache, and answers Apache would not give from an in-process fake server. The Apache cases
 * compare what the client reports with the files on disk and with the server's access log, which
 * shows the number, order and targets of the requests. Most clients are wrapped in TestClient,
 * whose recorded pauses tell whether a request was retried. The Apache instance and its log are
 * shared by the suite, so a case marks its start in the log and reads from there on.
 */
#include "common/errors.h"
#include "core/http/http_controller.h"
#include "core/http/webdav_client.h"
#include "core/http/webdav_exception.h"
#include "support/await_task.h"
#include "support/fake_server.h"
#include "support/test_environment.h"
#include "support/webdav_test_server.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <memory>
#include <vector>

using std::chrono::milliseconds;

namespace {

const QString kUser = QString::fromUtf8(WebdavTestServer::kUser);
const QString kPassword = QString::fromUtf8(WebdavTestServer::kPassword);
// The exact "authorization" value expected for basic authentication: the Base64 form of
// "user:password".
const QByteArray kBasic = "Basic " + (kUser + QLatin1Char(':') + kPassword).toUtf8().toBase64();

// A client whose pauses between attempts are recorded instead of waited.
struct TestClient
{
    // The sleeper keeps a pointer to this object, so a TestClient must stay where it was built and
    // not be copied or moved.
    explicit TestClient(const QString &baseUrl, const QString &user = kUser, const QString &password = kPassword)
        : client(baseUrl, user, password)
    {
        client.setSleeper([this](milliseconds delay) -> QCoro::Task<> {
            pauses.push_back(delay);
            co_return;
        });
        // A constant factor of 1.0 takes the randomness out, so that recorded pauses can be
        // compared for equality.
        client.setJitter([] { return 1.0; });
    }

    WebdavClient client;
    // One entry per pause between two attempts: five attempts leave four entries, and an empty
    // list means that nothing was retried.
    std::vector<milliseconds> pauses;
};

// Five attempts have four pauses between them, hence four values, each double the one before.
const std::vector<milliseconds> kFivePauses {milliseconds(400), milliseconds(800), milliseconds(1600),
                                             milliseconds(3200)};

// A file that can't be opened reads as empty, so a comparison with non-empty content also fails
// when the file is missing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps the order of the log, so that the results can still be compared by index.
QList<WebdavLogLine> linesWith(const QList<WebdavLogLine> &lines, const QString &method)
{
    QList<WebdavLogLine> found;
    for (const WebdavLogLine &line : lines) {
        if (line.method == method)
            found.append(line);
    }
    return found;
}

// The client's requests against the real server. One Apache serves the
// whole suite; every case starts from an empty DAV folder and reads only
// the access log lines after its own start.
class WebdavClientTest : public WebdavServerSuite<::testing::Test>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server) << startFailure;
        server->reset();
        // Taken after the reset, so that log lines of earlier cases fall before it.
        logStart = server->accessLog().size();
    }

    // Everything the server logged since the case began, once a closing
    // PROPFIND of "/dav/" sent after the case's own requests is logged too.
    // Apache writes a line after it answered, so a worker may log the case's
    // last request after the closing one: the closing line is taken out
    // wherever it stands, and a case that knows how many lines it made waits
    // for them.
    QList<WebdavLogLine> logOfThisCase(qsizetype expected = 0)
    {
        // Lines counted here were written before the marker was sent, so the marker can't be among
        // them; the search below uses this as its lower bound.
        const qsizetype before = server->accessLog().size();
        // A client of its own, so that the closing request leaves the pauses of the case's client
        // alone.
        TestClient marker(server->baseUrl());
        awaitTask(marker.client.ls());
        const auto isMarker = [](const WebdavLogLine &line) {
            return line.method == QLatin1String("PROPFIND") && line.target == QLatin1String("/dav/");
        };
        EXPECT_TRUE(server->waitForLogLine(before, isMarker));
        // The count has to exceed the expected one because the marker is still in the log: for 7
        // expected lines this waits for 8. With the default 0 the marker alone is enough.
        processEventsUntil([&] { return server->accessLog(logStart).size() > expected; });
        QList<WebdavLogLine> lines = server->accessLog(logStart);
        // The index is relative to logStart: with logStart 10 and before 13, the search stops at
        // index 3. Only one line is removed, so the case's own listings of "/dav/" are kept.
        for (qsizetype i = lines.size() - 1; i >= before - logStart && i >= 0; --i) {
            if (isMarker(lines.at(i))) {
                lines.removeAt(i);
                break;
            }
        }
        return lines;
    }

    qsizetype logStart = 0;
};

TEST(WebdavClientUnitTest, UrlsWithAndWithoutTrailingSlash)
{
    const struct
    {
        const char *base;
        const char *path;
        const char *url;
    } cases[] = {
        {"http://h:8080/dav/", "/a/b.zip", "http://h:8080/dav/a/b.zip"},
        {"http://h:8080/dav", "/a/b.zip", "http://h:8080/dav/a/b.zip"},
        {"http://h:8080/dav", "a/b.zip", "http://h:8080/dav/a/b.zip"},
        {"http://h:8080/dav/", "z/", "http://h:8080/dav/z/"},
        {"http://h:8080/dav/", "", "http://h:8080/dav/"},
        {"http://h:8080/dav", "/", "http://h:8080/dav/"},
        {"https://h", "x", "https://h/x"},
        {"https://h/", "//x", "https://h//x"},
    };
    for (const auto &testCase : cases) {
        const WebdavClient client(QString::fromUtf8(testCase.base), kUser, kPassword);
        EXPECT_EQ(client.getUrl(QString::fromUtf8(testCase.path)), QString::fromUtf8(testCase.url))
            << testCase.base << " + " << testCase.path;
        EXPECT_EQ(client.cwd(), QStringLiteral("/"));
    }
}

TEST(WebdavClientUnitTest, RetryPausesGrowAndAreCapped)
{
    // The pause is 400 ms doubled per failed attempt, times the factor: 7 gives 400 * 64 = 25600,
    // 8 would give 51200 and is capped at 30000. The cap comes after the factor, as 31 with 1.25
    // shows, and 1000 attempts must not overflow.
    const struct
    {
        int failedAttempts;
        double factor;
        qint64 pause;
    } cases[] = {
        {1, 1.0, 400},  {2, 1.0, 800},   {3, 1.0, 1600},  {4, 1.0, 3200},    {1, 0.75, 300},
        {1, 1.25, 500}, {7, 1.0, 25600}, {8, 1.0, 30000}, {31, 1.25, 30000}, {1000, 1.0, 30000},
    };
    for (const auto &testCase : cases) {
        EXPECT_EQ(WebdavClient::retryDelay(testCase.failedAttempts, testCase.factor).count(), testCase.pause)
            << testCase.failedAttempts << " × " << testCase.factor;
    }
}

TEST(WebdavClientUnitTest, ExceptionTextForm)
{
    // The message already holds "statusCode:200"; the text form adds the class name in front and
    // the status once more in brackets. what() has to give the same text in UTF-8.
    const WebDavException error(QStringLiteral("operation failed method:DELETE path:a.zip exceptionCodes:[204] "
                                               "statusCode:200"),
                                200);
    EXPECT_EQ(error.toString(),
              QStringLiteral("WebDavException: operation failed method:DELETE path:a.zip "
                             "exceptionCodes:[204] statusCode:200 (Status Code: 200)"));
    EXPECT_EQ(QString::fromUtf8(error.what()), error.toString());
    EXPECT_EQ(error.statusCode(), 200);
}

TEST_F(WebdavClientTest, RoundTripOfFiveMebibytesUnderChineseAndSpaceNames)
{
    TestClient dav(server->baseUrl());
    QByteArray data(5 * 1024 * 1024, Qt::Uninitialized);
    // The generator writes whole 32-bit words. The size is a multiple of four, so no byte stays
    // uninitialized, and the fixed seed gives the same data on every run.
    QRandomGenerator(77).fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);

    awaitTask(dav.client.mkdirs(QStringLiteral("栗朵 备份")));
    awaitTask(dav.client.upload(data, QStringLiteral("栗朵 备份/备份 1.zip.velnor")));
    // Read back by the file system, not the client.
    EXPECT_EQ(readFile(server->davFolder() + QStringLiteral("/栗朵 备份/备份 1.zip.velnor")), data);

    const QList<WebdavFileInfo> root = awaitTask(dav.client.ls());
    ASSERT_EQ(root.size(), 2); // and the fixture's denied folder
    // The order of a listing isn't relied on: whichever entry isn't "denied" is the new folder.
    const WebdavFileInfo &folder = root.at(root.at(0).name() == QStringLiteral("denied") ? 1 : 0);
    EXPECT_EQ(folder.name(), QStringLiteral("栗朵 备份"));
    EXPECT_TRUE(folder.isDirectory());
    // Apache's own encoding, exactly as it sent it.
    EXPECT_EQ(folder.path, QStringLiteral("/dav/%e6%a0%97%e6%9c%b5%20%e5%a4%87%e4%bb%bd/"));

    const QList<WebdavFileInfo> inside = awaitTask(dav.client.ls(QStringLiteral("栗朵 备份/")));
    // The server's answer to a listing includes the folder itself; the client leaves it out, so
    // one file means one entry, and after the removal below the list is empty.
    ASSERT_EQ(inside.size(), 1);
    EXPECT_EQ(inside.at(0).name(), QStringLiteral("备份 1.zip.velnor"));
    EXPECT_EQ(inside.at(0).size, QStringLiteral("5242880"));
    EXPECT_FALSE(inside.at(0).isDirectory());
    // Compares points in time, whatever time zone the two values are in, with an hour's slack
    // between the server's date and the local clock.
    EXPECT_LE(qAbs(inside.at(0).modificationTime.secsTo(QDateTime::currentDateTime())), 3600);

    EXPECT_EQ(awaitTask(dav.client.downloadBytes(QStringLiteral("栗朵 备份/备份 1.zip.velnor"))), data);
    QTemporaryDir local;
    const QString localPath = local.filePath(QStringLiteral("copy.zip"));
    // The leading slash is meant: it has to reach the same file as the path without one above.
    awaitTask(dav.client.download(QStringLiteral("/栗朵 备份/备份 1.zip.velnor"), localPath));
    EXPECT_EQ(readFile(localPath), data);

    // A second upload replaces the file (204 rather than 201).
    awaitTask(dav.client.upload("small", QStringLiteral("栗朵 备份/备份 1.zip.velnor")));
    EXPECT_EQ(awaitTask(dav.client.downloadBytes(QStringLiteral("栗朵 备份/备份 1.zip.velnor"))), QByteArray("small"));
    awaitTask(dav.client.remove(QStringLiteral("栗朵 备份/备份 1.zip.velnor")));
    EXPECT_TRUE(awaitTask(dav.client.ls(QStringLiteral("栗朵 备份/"))).isEmpty());
    EXPECT_TRUE(dav.pauses.empty());

    const QList<WebdavLogLine> puts = linesWith(logOfThisCase(), QStringLiteral("PUT"));
    ASSERT_EQ(puts.size(), 2);
    EXPECT_EQ(puts.at(0).status, 201);
    EXPECT_EQ(puts.at(1).status, 204);
    // The client's own encoding of the names, in upper-case hexadecimal.
    EXPECT_EQ(puts.at(0).target,
              QStringLiteral("/dav/%E6%A0%97%E6%9C%B5%20%E5%A4%87%E4%BB%BD/"
                             "%E5%A4%87%E4%BB%BD%201.zip.velnor"));
}

TEST_F(WebdavClientTest, BaseAddressWithOrWithoutSlashAsksForTheSameTargets)
{
    // The second base is the same address with its final slash cut off.
    for (const QString &base : {server->baseUrl(), server->baseUrl().chopped(1)}) {
        TestClient dav(base);
        awaitTask(dav.client.upload("x", QStringLiteral("/same.txt")));
        awaitTask(dav.client.ls(QStringLiteral("/")));
    }
    const QList<WebdavLogLine> lines = logOfThisCase();
    ASSERT_EQ(lines.size(), 4);
    // Each round made one PUT and one PROPFIND, so round i stands at 2 * i and 2 * i + 1. The
    // logged user shows that the credentials were sent and accepted in both forms.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lines.at(2 * i).target, QStringLiteral("/dav/same.txt"));
        EXPECT_EQ(lines.at(2 * i + 1).target, QStringLiteral("/dav/"));
        EXPECT_EQ(lines.at(2 * i + 1).status, 207);
        EXPECT_EQ(lines.at(2 * i).user, kUser);
    }
}

TEST_F(WebdavClientTest, MkdirsSendsOneMkcolPerLevelAndPutsTheFolderBack)
{
    TestClient dav(server->baseUrl());
    // Names with nothing between the slashes must send no request. The count of four lines below,
    // two for each real call, would be higher otherwise.
    for (const char *nothing : {"", "/", "  ", "//"})
        awaitTask(dav.client.mkdirs(QString::fromUtf8(nothing)));
    // The slashes at both ends make no level of their own: this gives "a/" and "a/b/", the same
    // two requests as "a/b" below.
    awaitTask(dav.client.mkdirs(QStringLiteral("/a/b/")));
    EXPECT_EQ(dav.client.cwd(), QStringLiteral("/"));
    EXPECT_TRUE(QFileInfo(server->davFolder() + QStringLiteral("/a/b")).isDir());
    // Both levels exist now: 405, which counts as done, on the first try.
    awaitTask(dav.client.mkdirs(QStringLiteral("a/b")));
    EXPECT_TRUE(dav.pauses.empty());

    const QList<WebdavLogLine> lines = logOfThisCase();
    ASSERT_EQ(lines.size(), 4);
    const int statuses[] = {201, 201, 405, 405};
    const char *targets[] = {"/dav/a/", "/dav/a/b/", "/dav/a/", "/dav/a/b/"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lines.at(i).method, QStringLiteral("MKCOL"));
        EXPECT_EQ(lines.at(i).target, QString::fromUtf8(targets[i]));
        EXPECT_EQ(lines.at(i).status, statuses[i]);
    }
}

TEST_F(WebdavClientTest, ConflictEndsMkdirsAfterFiveAttempts)
{
    TestClient dav(server->baseUrl());
    try {
        // "forbidden" is refused (and skipped), so its child has no parent.
        awaitTask(dav.client.mkdirs(QStringLiteral("/forbidden/sub/deeper/")));
        ADD_FAILURE() << "mkdirs without a parent succeeded";
    } catch (const WebDavException &error) {
        EXPECT_EQ(error.statusCode(), 409);
        // The path is the single level, "sub/", relative to the folder the client had moved into,
        // not the whole path that was asked for.
        EXPECT_EQ(error.message(),
                  QStringLiteral("operation failed method:MKCOL path:sub/ exceptionCodes:[201, "
                                 "301, 405] statusCode:409"));
    }
    // The working folder has to be put back on failure too, or later relative paths would start
    // below "forbidden".
    EXPECT_EQ(dav.client.cwd(), QStringLiteral("/"));
    // The pauses start again at 400 ms for the second level, so the full series appears twice.
    std::vector<milliseconds> twice = kFivePauses;
    twice.insert(twice.end(), kFivePauses.begin(), kFivePauses.end());
    EXPECT_EQ(dav.pauses, twice);

    const QList<WebdavLogLine> mkcols = linesWith(logOfThisCase(), QStringLiteral("MKCOL"));
    ASSERT_EQ(mkcols.size(), 10);
    for (qsizetype i = 0; i < 5; ++i) {
        EXPECT_EQ(mkcols.at(i).target, QStringLiteral("/dav/forbidden/"));
        EXPECT_EQ(mkcols.at(i).status, 403);
        EXPECT_EQ(mkcols.at(i + 5).target, QStringLiteral("/dav/forbidden/sub/"));
        EXPECT_EQ(mkcols.at(i + 5).status, 409);
    }
}

TEST_F(WebdavClientTest, RefusedLevelIsSkippedAndTheNextOneTried)
{
    TestClient dav(server->baseUrl());
    // The fixture already holds "denied", so skipping the refused MKCOL does no harm: the parent
    // is there and "inner" can be made. That is the difference from "forbidden" above, which
    // doesn't exist.
    awaitTask(dav.client.mkdirs(QStringLiteral("denied/inner")));
    EXPECT_EQ(dav.client.cwd(), QStringLiteral("/"));
    EXPECT_EQ(dav.pauses, kFivePauses);
    EXPECT_TRUE(QFileInfo(server->davFolder() + QStringLiteral("/denied/inner")).isDir());

    const QList<WebdavLogLine> mkcols = linesWith(logOfThisCase(), QStringLiteral("MKCOL"));
    // Five refused attempts for "denied/" and a single successful one for "inner/".
    ASSERT_EQ(mkcols.size(), 6);
    for (qsizetype i = 0; i < 5; ++i) {
        EXPECT_EQ(mkcols.at(i).target, QStringLiteral("/dav/denied/"));
        EXPECT_EQ(mkcols.at(i).status, 403);
    }
    EXPECT_EQ(mkcols.at(5).target, QStringLiteral("/dav/denied/inner/"));
    EXPECT_EQ(mkcols.at(5).status, 201);
}

TEST_F(WebdavClientTest, ListingFollowsTheServersRedirect)
{
    TestClient dav(server->baseUrl());
    awaitTask(dav.client.mkdirs(QStringLiteral("photos")));
    awaitTask(dav.client.upload("jpeg", QStringLiteral("photos/p.jpg")));
    // Without the final slash Apache answers 301 and points to "photos/"; the client has to go
    // there by itself.
    const QList<WebdavFileInfo> listing = awaitTask(dav.client.ls(QStringLiteral("photos")));
    ASSERT_EQ(listing.size(), 1);
    EXPECT_EQ(listing.at(0).path, QStringLiteral("/dav/photos/p.jpg"));
    EXPECT_EQ(listing.at(0).size, QStringLiteral("4"));
    EXPECT_TRUE(dav.pauses.empty());
    // Only the listing follows a redirect; the HTTP layer never does.
    try {
        // The 1 is the number of attempts, so the redirect is reported at once and adds no pauses.
        awaitTask(dav.client.downloadBytes(QStringLiteral("photos"), 1));
        ADD_FAILURE() << "a redirected GET was followed";
    } catch (const WebDavException &error) {
        EXPECT_EQ(error.statusCode(), 301);
    }

    const QList<WebdavLogLine> propfinds = linesWith(logOfThisCase(), QStringLiteral("PROPFIND"));
    ASSERT_EQ(propfinds.size(), 2);
    EXPECT_EQ(propfinds.at(0).target, QStringLiteral("/dav/photos"));
    EXPECT_EQ(propfinds.at(0).status, 301);
    // The redirect's target is on the base address: the credentials go along.
    EXPECT_EQ(propfinds.at(1).target, QStringLiteral("/dav/photos/"));
    EXPECT_EQ(propfinds.at(1).status, 207);
    EXPECT_EQ(propfinds.at(1).user, kUser);
}

TEST_F(WebdavClientTest, RedirectToAnotherPortCarriesNoCredentials)
{
    FakeServer elsewhere;
    // The listing on the other server contains the folder itself and nothing else, so following
    // the redirect properly ends in an empty result.
    elsewhere.reply(QStringLiteral("UNKNOWN"), QStringLiteral("/dav/"),
                    FakeResponse {207,
                                  "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/dav/</d:href><d:propstat>"
                                  "<d:prop><d:getlastmodified>Mon, 07 Dec 2026 10:00:00 GMT</d:getlastmodified>"
                                  "</d:prop></d:propstat></d:response></d:multistatus>",
                                  "application/xml"});
    TestClient dav(server->baseUrl());
    // The text after the last colon of the base address, which is the port. Apache redirects
    // "away/<port>/" to that port.
    const QString port = elsewhere.baseUrl().section(QLatin1Char(':'), -1);
    EXPECT_TRUE(awaitTask(dav.client.ls(QStringLiteral("away/%1/").arg(port))).isEmpty());
    ASSERT_EQ(elsewhere.requests().size(), 1);
    // The other port counts as a different address, so the password stays behind, while "depth"
    // still has to go along for the listing to work.
    EXPECT_FALSE(elsewhere.requests().first().headers.contains("authorization"));
    EXPECT_EQ(elsewhere.requests().first().headers.value("depth"), QByteArray("1"));

    const QList<WebdavLogLine> lines = logOfThisCase();
    // Apache saw the first request alone; the second went to the other server.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first().status, 301);
}

TEST_F(WebdavClientTest, RefusedStatusesAreRetriedAndReported)
{
    // A wrong password stays wrong: it is told at once, not after five tries.
    TestClient wrongPassword(server->baseUrl(), kUser, QStringLiteral("wrong"));
    try {
        awaitTask(wrongPassword.client.ls());
        ADD_FAILURE() << "a wrong password was taken";
    } catch (const WebDavException &error) {
        EXPECT_EQ(error.statusCode(), 401);
    }
    EXPECT_TRUE(wrongPassword.pauses.empty());

    TestClient dav(server->baseUrl());
    QTemporaryDir local;
    // The download's target exists beforehand, to show that a failed download leaves the older
    // content as it was.
    const QString kept = local.filePath(QStringLiteral("kept.zip"));
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("older copy");
    file.close();
    try {
        awaitTask(dav.client.download(QStringLiteral("missing.zip"), kept));
        ADD_FAILURE() << "a missing file was downloaded";
    } catch (const WebDavException &error) {
        EXPECT_EQ(error.statusCode(), 404);
    }
    EXPECT_EQ(readFile(kept), QByteArray("older copy"));
    // Nothing else may be in the folder either, such as a partial download beside the target.
    EXPECT_EQ(QDir(local.path()).entryList(QDir::Files), QStringList {QStringLiteral("kept.zip")});
    // The image provider's single attempt.
    EXPECT_THROW(awaitTask(dav.client.downloadBytes(QStringLiteral("missing.jpg"), 1)), WebDavException);
    // These pauses all come from the download of "missing.zip"; the single attempt after it added
    // none.
    EXPECT_EQ(dav.pauses, kFivePauses);

    // Seven lines: one refused listing, five attempts for "missing.zip" and one for "missing.jpg".
    // The last two make the six answers of 404 below.
    const QList<WebdavLogLine> lines = logOfThisCase(7);
    ASSERT_EQ(lines.size(), 7);
    // Counted, not read in order: a worker may write its line late.
    const auto refused = std::count_if(lines.cbegin(), lines.cend(), [](const WebdavLogLine &line) {
        return line.status == 401 && line.user == kUser; // sent, and refused
    });
    const auto missing
        = std::count_if(lines.cbegin(), lines.cend(), [](const WebdavLogLine &line) { return line.status == 404; });
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(missing, 6);
}

TEST_F(WebdavClientTest, SelfSignedCertificateIsRefusedWithoutRetry)
{
    TestClient dav(server->tlsBaseUrl());
    // The connection fails before there is an HTTP status, so the error is NetworkError and not
    // WebDavException. It isn't retried, and the empty log below shows that no request got
    // through.
    EXPECT_THROW(awaitTask(dav.client.ls()), NetworkError);
    EXPECT_THROW(awaitTask(dav.client.upload("x", QStringLiteral("x.txt"))), NetworkError);
    EXPECT_TRUE(dav.pauses.empty());
    EXPECT_TRUE(logOfThisCase().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(server->davFolder() + QStringLiteral("/x.txt")));
}

TEST_F(WebdavClientTest, NoConnectionFailsAtOnce)
{
    // A port that was free a moment ago and is closed again.
    const int closedPort = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return int(probe.serverPort());
    }();
    TestClient dav(QStringLiteral("http://127.0.0.1:%1/dav/").arg(closedPort));
    EXPECT_THROW(awaitTask(dav.client.mkdir(QStringLiteral("a/"))), NetworkError);
    // A "file:" address has to fail in the same way and must not list a local folder.
    EXPECT_THROW(awaitTask(dav.client.ls(QStringLiteral("file:///etc/"))), NetworkError);
    EXPECT_TRUE(dav.pauses.empty());
}

// Answers Apache would not give, from the in-process fake server. Qt's
// server does not know the WebDAV methods and records them as "UNKNOWN".
class WebdavFakeAnswersTest : public ::testing::Test
{
protected:
    // The fake server's address has no final slash, so the whole "/dav/" is added here.
    QString base() const { return server.baseUrl() + QStringLiteral("/dav/"); }

    FakeServer server;
};

TEST_F(WebdavFakeAnswersTest, DeleteAnswered200IsAFailure)
{
    // 204 is the one status that counts as done for DELETE, so even a 200 is retried five times
    // and then reported.
    server.reply(QStringLiteral("DELETE"), QStringLiteral("/dav/a.zip"), FakeResponse {200, "deleted", "text/plain"});
    TestClient dav(base());
    try {
        awaitTask(dav.client.remove(QStringLiteral("a.zip")));
        ADD_FAILURE() << "DELETE answered 200 counted as done";
    } catch (const WebDavException &error) {
        EXPECT_EQ(error.toString(),
                  QStringLiteral("WebDavException: operation failed method:DELETE path:a.zip "
                                 "exceptionCodes:[204] statusCode:200 (Status Code: 200)"));
    }
    EXPECT_EQ(server.requestsTo(QStringLiteral("/dav/a.zip")).size(), 5);
    EXPECT_EQ(dav.pauses, kFivePauses);

    // The client's own jitter keeps every pause within a quarter of its step.
    WebdavClient jittered(base(), kUser, kPassword);
    std::vector<milliseconds> pauses;
    jittered.setSleeper([&pauses](milliseconds delay) -> QCoro::Task<> {
        pauses.push_back(delay);
        co_return;
    });
    EXPECT_THROW(awaitTask(jittered.remove(QStringLiteral("a.zip"))), WebDavException);
    ASSERT_EQ(pauses.size(), kFivePauses.size());
    for (size_t i = 0; i < pauses.size(); ++i) {
        // The first pause of 400 ms may thus lie between 300 and 500 ms, the last one of 3200 ms
        // between 2400 and 4000 ms.
        EXPECT_GE(pauses[i].count(), kFivePauses[i].count() * 3 / 4);
        EXPECT_LE(pauses[i].count(), kFivePauses[i].count() * 5 / 4);
    }
}

TEST_F(WebdavFakeAnswersTest, RedirectLoopEndsAfterFiveFollowed)
{
    server.reply(QStringLiteral("UNKNOWN"), QStringLiteral("/dav/loop/"), FakeResponse {301, {}, "text/plain"});
    // The fake server cannot set headers; the loop is a missing "location",
    // which means "/" and so the base folder again.
    server.reply(QStringLiteral("UNKNOWN"), QStringLiteral("/dav/"), FakeResponse {301, {}, "text/plain"});
    TestClient dav(base());
    try {
        awaitTask(dav.client.ls(QStringLiteral("loop/")));
        ADD_FAILURE() << "a redirect loop ended in a listing";
    } catch (const WebDavException &error) {
        // When the limit is reached, the last redirect itself is reported as the failure.
        EXPECT_EQ(error.statusCode(), 301);
    }
    // Six requests in all: the first one to "loop/", then five followed redirects, each to the
    // base folder. A redirect is not a retry, so no pauses are recorded.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/dav/loop/")).size(), 1);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/dav/")).size(), 5);
    EXPECT_TRUE(dav.pauses.empty());
}

TEST_F(WebdavFakeAnswersTest, BrokenListingsFailWithoutRetry)
{
    // Left without its closing tag, so that a case can add more content before closing it.
    const QByteArray folderOnly = "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/dav/</d:href><d:propstat>"
                                  "<d:prop><d:getlastmodified>Mon, 07 Dec 2026 10:00:00 GMT</d:getlastmodified>"
                                  "</d:prop></d:propstat></d:response>";
    // Three ways to fail: XML that breaks off, a byte 0xE9 that isn't valid UTF-8, and a listing
    // whose comment alone fills kMaxListingBytes, so that the rest pushes it over the limit
    // although its XML is well-formed.
    const struct
    {
        const char *path;
        QByteArray body;
    } cases[] = {
        {"/dav/broken/", "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/dav/"},
        {"/dav/latin1/", folderOnly + "<d:response><d:href>/dav/caf\xe9</d:href></d:response></d:multistatus>"},
        {"/dav/huge/",
         folderOnly + "<!--" + QByteArray(WebdavClient::kMaxListingBytes, 'x') + "-->" + "</d:multistatus>"},
    };
    for (const auto &testCase : cases)
        server.reply(QStringLiteral("UNKNOWN"), QString::fromUtf8(testCase.path),
                     FakeResponse {207, testCase.body, "application/xml"});
    TestClient dav(base());
    for (const auto &testCase : cases) {
        // mid(5) cuts off "/dav/", which the client's base address already has: "/dav/broken/"
        // becomes "broken/".
        EXPECT_THROW(awaitTask(dav.client.ls(QString::fromUtf8(testCase.path).mid(5))), FormatError) << testCase.path;
        EXPECT_EQ(server.requestsTo(QString::fromUtf8(testCase.path)).size(), 1) << testCase.path;
    }
    EXPECT_TRUE(dav.pauses.empty());
    // The same folder answered well-formed: an empty listing.
    server.reply(QStringLiteral("UNKNOWN"), QStringLiteral("/dav/fine/"),
                 FakeResponse {207, folderOnly + "</d:multistatus>", "application/xml"});
    EXPECT_TRUE(awaitTask(dav.client.ls(QStringLiteral("fine/"))).isEmpty());
}

TEST_F(WebdavFakeAnswersTest, CredentialsGoOnlyToTheBaseAddress)
{
    FakeServer elsewhere;
    // Both servers answer these paths with the same body, so a download succeeds wherever it goes
    // and only the recorded header tells whether the credentials went along.
    for (FakeServer *target : {&server, &elsewhere}) {
        for (const char *path : {"/dav/in.txt", "/dav", "/other/out.txt", "/dav-other/out.txt"})
            target->reply(QStringLiteral("GET"), QString::fromUtf8(path), FakeResponse {200, "body", "text/plain"});
    }
    // The same server and port under another host name. It is compared as an address, not by where
    // it leads, and so gets no credentials.
    const QString localhost = server.baseUrl().replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    TestClient dav(base());
    // The base address counts with or without its final slash. "/dav-other" merely begins with the
    // same letters, and "/dav/../other" leaves the base folder once it is resolved, so neither may
    // carry the header.
    const struct
    {
        QString address;
        FakeServer *reached;
        bool carries;
    } cases[] = {
        {QStringLiteral("in.txt"), &server, true},
        {server.baseUrl() + QStringLiteral("/dav"), &server, true},
        {server.baseUrl() + QStringLiteral("/dav/in.txt"), &server, true},
        {server.baseUrl() + QStringLiteral("/other/out.txt"), &server, false},
        {server.baseUrl() + QStringLiteral("/dav-other/out.txt"), &server, false},
        {server.baseUrl() + QStringLiteral("/dav/../other/out.txt"), &server, false},
        {elsewhere.baseUrl() + QStringLiteral("/dav/in.txt"), &elsewhere, false},
        {localhost + QStringLiteral("/dav/in.txt"), &server, false},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.address.toStdString());
        const qsizetype before = testCase.reached->requests().size();
        EXPECT_EQ(awaitTask(dav.client.downloadBytes(testCase.address)), QByteArray("body"));
        ASSERT_EQ(testCase.reached->requests().size(), before + 1);
        // A header that wasn't sent reads as an empty value, so the comparison also fails if
        // credentials were sent where none belong.
        EXPECT_EQ(testCase.reached->requests().last().headers.value("authorization"),
                  testCase.carries ? kBasic : QByteArray());
    }
}

TEST_F(WebdavFakeAnswersTest, SilentServerFailsTheRequestOnce)
{
    // The reply for "slow.jpg" stays silent, so the idle timeout has to end it; the one for
    // "cut.zip" stops partway through its body.
    server.reply(QStringLiteral("GET"), QStringLiteral("/dav/slow.jpg"), FakeResponse {200, {}, "image/jpeg", true});
    server.reply(QStringLiteral("GET"), QStringLiteral("/dav/cut.zip"),
                 FakeResponse {200, QByteArray(4096, 'z'), "application/octet-stream", false, 100});
    TestClient dav(base());
    // Shortened so that the silent reply fails the request after 300 ms.
    dav.client.setIdleTimeout(milliseconds(300));
    EXPECT_THROW(awaitTask(dav.client.downloadBytes(QStringLiteral("slow.jpg"))), NetworkError);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/dav/slow.jpg")).size(), 1);

    // A body cut short leaves no file behind, not even a partial one.
    QTemporaryDir local;
    EXPECT_THROW(awaitTask(dav.client.download(QStringLiteral("cut.zip"), local.filePath(QStringLiteral("c.zip")))),
                 NetworkError);
    // The folder has to be empty: the target must not appear, and whatever was received before the
    // cut must be gone.
    EXPECT_TRUE(QDir(local.path()).isEmpty());
    EXPECT_TRUE(dav.pauses.empty());
}

TEST_F(WebdavFakeAnswersTest, RequestsCarryNoContentType)
{
    server.reply(QStringLiteral("PUT"), QStringLiteral("/dav/up.bin"), FakeResponse {201, {}, "text/plain"});
    TestClient dav(base());
    awaitTask(dav.client.upload("bytes", QStringLiteral("up.bin")));
    // Exactly one request, so first() below is the PUT itself.
    ASSERT_EQ(server.requests().size(), 1);
    const FakeRequest &put = server.requests().first();
    EXPECT_EQ(put.body, QByteArray("bytes"));
    // The client knows only bytes and a path, so no type may be claimed for them, not even a
    // default one.
    EXPECT_FALSE(put.headers.contains("content-type")) << put.headers.value("content-type").toStdString();
    EXPECT_EQ(put.headers.value("connection"), QByteArray("keep-alive"));
}

} // namespace
