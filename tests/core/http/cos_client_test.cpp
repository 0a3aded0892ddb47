/*
 * Checks how the COS client signs requests and uploads data, by working out the expected signature
 * separately. workedExampleSignature uses only Qt's hash functions and header text written by
 * hand, so a mistake in the client's own helpers cannot cancel itself out. The plain tests call
 * those helpers with fixed input, while the COSUploadTest ones send PUT requests to a FakeServer
 * and compare what arrived.
 */
#include "core/http/cos_client.h"
#include "core/http/http_controller.h"
#include "support/fake_server.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace {

const COSConfig kConfig {QStringLiteral("AKIDQjz3ltompVjBni5LitkWHFlFpwkn9U5q"),
                         QStringLiteral("BQYIM75p8x0iWVFSIgqEKwFprpRSVHlz"),
                         QStringLiteral("https://bucket.example.com")};

// The key comes first here but second in Qt's function, so the arguments are swapped on purpose.
// The result is hex text of 40 characters, not the 20 raw bytes.
QByteArray hexHmacSha1(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha1).toHex();
}

// The storage's signing scheme written out step by step for one request.
QString workedExampleSignature(const QByteArray &keyTime, const QByteArray &path, const QByteArray &headerParameters)
{
    // The hex text itself is the key of the second HMAC; using the raw digest would give another
    // signature.
    const QByteArray signKey = hexHmacSha1(kConfig.tmpSecretKey.toLatin1(), keyTime);
    // The empty line between path and headers is the list of URL parameters, which these requests
    // do not have. The path goes in unescaped, so "a b.webp" keeps its space.
    const QByteArray httpString = "put\n" + path + "\n\n" + headerParameters + "\n";
    // Only the digest of the request text is signed, and the closing newline is part of what the
    // HMAC covers.
    const QByteArray stringToSign
        = "sha1\n" + keyTime + "\n" + QCryptographicHash::hash(httpString, QCryptographicHash::Sha1).toHex() + "\n";
    return QString::fromLatin1(hexHmacSha1(signKey, stringToSign));
}

TEST(COSClientTest, SignatureMatchesTheWorkedExample)
{
    const COSClientBase client(kConfig);
    // The last two entries must not be signed: neither the expected parameters nor the expected
    // header list below names them.
    const QMap<QString, QString> headers {
        {QStringLiteral("content-type"), QStringLiteral("image/webp")},
        {QStringLiteral("content-length"), QStringLiteral("13")},
        {QStringLiteral("host"), QStringLiteral("bucket.example.com")},
        {QStringLiteral("user-agent"), QStringLiteral("Mozilla/5.0")},
        {QStringLiteral("accept-encoding"), QStringLiteral("gzip")},
    };
    const QString authorization
        = client.getSign(QStringLiteral("/42/bill/a b.webp"), headers, QStringLiteral("1557989151;1557996351"));
    // Names are in sorted order and values are percent-encoded, so the slash of image/webp becomes
    // %2F.
    const QString expected
        = workedExampleSignature("1557989151;1557996351", "/42/bill/a b.webp",
                                 "content-length=13&content-type=image%2Fwebp&host=bucket.example.com");
    // The header list names the same three headers as the signed parameters, joined by semicolons
    // instead of ampersands. If the two differed, the server could not rebuild the signed text.
    EXPECT_EQ(authorization,
              QStringLiteral("q-sign-algorithm=sha1&q-ak=AKIDQjz3ltompVjBni5LitkWHFlFpwkn9U5q"
                             "&q-sign-time=1557989151;1557996351&q-key-time=1557989151;1557996351"
                             "&q-header-list=content-length;content-type;host&q-url-param-list=&q-signature=")
                  + expected);
    // SHA-1 gives 20 bytes, hence 40 hex digits. This guards the helper itself, as an empty hash
    // on both sides would also compare equal.
    EXPECT_EQ(expected.size(), 40);
}

TEST(COSClientTest, HeaderSelectionAndEncoding)
{
    // A content-length of 0 is dropped, and so are authorization and user-agent. The X-Cos- name
    // is kept although it is not in lower case.
    const QMap<QString, QString> filtered = COSClientBase::filterHeaders({
        {QStringLiteral("content-length"), QStringLiteral("0")},
        {QStringLiteral("content-type"), QStringLiteral("text/plain")},
        {QStringLiteral("X-Cos-Meta"), QStringLiteral("a b")},
        {QStringLiteral("authorization"), QStringLiteral("secret")},
        {QStringLiteral("user-agent"), QStringLiteral("ua")},
    });
    // The filter keeps the spelling of names, and QMap sorts capitals before small letters, so
    // X-Cos-Meta comes first here.
    EXPECT_EQ(filtered.keys(), (QStringList {QStringLiteral("X-Cos-Meta"), QStringLiteral("content-type")}));
    const auto [list, parameters] = COSClientBase::getListAndParameters(filtered);
    // Names are put in lower case before they are sorted, which moves x-cos-meta behind
    // content-type. Sorting first would leave them the wrong way round.
    EXPECT_EQ(list, QStringLiteral("content-type;x-cos-meta"));
    EXPECT_EQ(parameters, QStringLiteral("content-type=text%2Fplain&x-cos-meta=a%20b"));
    // The marks !~*'() stay as they are, while é is escaped as its two UTF-8 bytes, C3 and A9.
    EXPECT_EQ(COSClientBase::getListAndParameters({{QStringLiteral("n*"), QStringLiteral("!~*'()é")}}).second,
              QStringLiteral("n*=!~*'()%C3%A9"));
    EXPECT_EQ(COSClientBase::hmacSha1(QStringLiteral("message"), QStringLiteral("key")),
              QStringLiteral("2088df74d5f2146b48146caf4965377e9d0be3a4"));
}

TEST(COSClientTest, WithoutTimesTheKeyTimeSpansNow)
{
    const COSClientBase client(kConfig);
    // Reading the clock on both sides of the call brackets the signing time, so the test still
    // holds when a second passes in between.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const QString authorization = client.getSign(QStringLiteral("/a"), {}, QString());
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    const QString signTime = authorization.section(QStringLiteral("q-sign-time="), 1).section(QLatin1Char('&'), 0, 0);
    const QString keyTime = authorization.section(QStringLiteral("q-key-time="), 1).section(QLatin1Char('&'), 0, 0);
    EXPECT_EQ(signTime, keyTime);
    const qint64 start = signTime.section(QLatin1Char(';'), 0, 0).toLongLong();
    const qint64 end = signTime.section(QLatin1Char(';'), 1, 1).toLongLong();
    // The span starts 60 s before signing and lasts 180 s, so it ends 120 s after. Signing at
    // second 1000 gives 940;1120.
    EXPECT_TRUE(start >= before - 60 && start <= after - 60);
    EXPECT_EQ(end - start, 180);
}

class COSUploadTest : public ::testing::Test
{
protected:
    COSClient client() const
    {
        // The account stays that of kConfig, so workedExampleSignature still applies; only the
        // address changes to the fake server's.
        return COSClient(COSConfig {kConfig.tmpSecretId, kConfig.tmpSecretKey, server.baseUrl()});
    }
    FakeServer server;
};

TEST_F(COSUploadTest, PutCarriesTheSignedHeaders)
{
    server.reply(QStringLiteral("PUT"), QStringLiteral("/42/bill/a.png"), FakeResponse {200, {}, "text/plain"});
    // The path has no leading slash, yet the request arrives at /42/bill/a.png, and the path
    // handed back is the one passed in. The numbers 100 and 200 become the key time 100;200.
    const QString path = QCoro::waitFor(client().putObjectWithFileData(QStringLiteral("42/bill/a.png"), "picture bytes",
                                                                       QStringLiteral("image/png"), 100, 200,
                                                                       QStringLiteral("session-token")));
    EXPECT_EQ(path, QStringLiteral("42/bill/a.png"));
    ASSERT_EQ(server.requests().size(), 1);
    const FakeRequest &request = server.requests().first();
    EXPECT_EQ(request.body, QByteArray("picture bytes"));
    EXPECT_EQ(request.headers.value("x-cos-security-token"), QByteArray("session-token"));
    EXPECT_EQ(request.headers.value("content-length"), QByteArray("13"));
    // Recompute the signature from what actually arrived.
    const QByteArray host = request.headers.value("host");
    // The host is taken from the request because it depends on the server's address; a port's
    // colon is escaped as %3A. The session token is sent but is not among the signed headers.
    const QString expected = workedExampleSignature("100;200", "/42/bill/a.png",
                                                    "content-length=13&content-type=image%2Fpng&host="
                                                        + QUrl::toPercentEncoding(QString::fromLatin1(host)));
    EXPECT_TRUE(request.headers.value("authorization").endsWith(("&q-signature=" + expected).toLatin1()))
        << request.headers.value("authorization").toStdString();
}

TEST_F(COSUploadTest, EmptyBodyLeavesContentLengthUnsigned)
{
    server.reply(QStringLiteral("PUT"), QStringLiteral("/empty"), FakeResponse {200, {}, "text/plain"});
    QCoro::waitFor(
        client().putObjectWithFileData(QStringLiteral("/empty"), QByteArray(), QStringLiteral("text/plain")));
    ASSERT_EQ(server.requests().size(), 1);
    // An empty body has length 0, which filterHeaders drops. The ampersand after host pins the end
    // of the list, so an additional name would fail the check.
    EXPECT_TRUE(server.requests().first().headers.value("authorization").contains("q-header-list=content-type;host&"));
}

TEST_F(COSUploadTest, FailuresReachTheCaller)
{
    server.reply(QStringLiteral("PUT"), QStringLiteral("/denied"),
                 FakeResponse {403, "<Error><Code>AccessDenied</Code></Error>", "application/xml"});
    server.reply(QStringLiteral("PUT"), QStringLiteral("/slow"), FakeResponse {200, {}, "text/plain", true});
    // A try block instead of EXPECT_THROW, because the status and the text of the caught exception
    // are checked too.
    try {
        awaitTask(client().putObjectWithFileData(QStringLiteral("denied"), "x", QStringLiteral("text/plain")));
        FAIL() << "a 403 passed";
    } catch (const COSException &error) {
        EXPECT_EQ(error.statusCode(), 403);
        EXPECT_EQ(error.toString(),
                  QStringLiteral("COSException:\nstatusCode:403\n\n<Error><Code>AccessDenied</Code></Error>"));
    }
    // Only the upload that is never answered gets a short time-out: on a
    // loaded machine an answered one may take longer than that.
    COSClient hanging = client();
    hanging.timeout = std::chrono::milliseconds(500);
    // Without an answer there is no status to report, so this is a NetworkError and not a
    // COSException.
    EXPECT_THROW(awaitTask(hanging.putObjectWithFileData(QStringLiteral("slow"), "x", QStringLiteral("text/plain"))),
                 NetworkError);
}

} // namespace
