/*
 * Drives the shared image loader through network, asset and file sources, and checks what a view
 * displays while a picture loads or after it fails. Network loads are asynchronous: a test asks
 * for a picture, runs the event loop until the state changes, then counts the requests the local
 * server received. Those counts show when the loader retries, reads its disk cache or relies on
 * its list of missing addresses. The loader and its cache folder outlive a single test, so
 * different tests use different picture paths, and some call `clear` to forget decoded pictures
 * while the files on disk remain.
 */
#include "common/file_util_fixture.h"
#include "support/fake_server.h"
#include "support/oversized_png.h"
#include "support/test_environment.h"
#include "support/widget_pixels.h"
#include "widgets/image_loader.h"
#include "widgets/zy_image.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "common/digests.h"

namespace {

// Encoding the same plain square twice gives the same bytes, which lets the cache test compare a
// stored file with a fresh call.
QByteArray pngBytes(const QColor &color = Qt::green)
{
    QImage image(6, 6, QImage::Format_ARGB32);
    image.fill(color);
    return encodedImage(image);
}

// Any status other than 200 gets an empty body, so a load that wrongly ignored the status would
// still find no picture to decode.
FakeResponse picture(int status = 200)
{
    FakeResponse response;
    response.status = status;
    response.body = status == 200 ? pngBytes() : QByteArray();
    response.contentType = "image/png";
    return response;
}

// A loopback server that answers the first `dropped` requests with bytes
// that are no HTTP at all and the later ones with a picture.
class DroppingServer
{
public:
    // With `dropped` 1 the first request gets garbage and the second a picture. With a number
    // above the attempts a test can cause, no picture is ever served.
    explicit DroppingServer(int dropped)
        : dropped_(dropped)
    {
        // Port 0 lets the system pick a free port, which `url` reads back, so several servers can
        // run side by side.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            // One signal may stand for several waiting connections, so the queue is drained until
            // it returns null.
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Counts a request by its opening bytes, so a later chunk of the same request
                    // is not counted a second time.
                    if (!socket->readAll().startsWith("GET "))
                        return;
                    // The increment comes before the comparison: with `dropped_` 1, request 1 is
                    // dropped (1 <= 1) and request 2 is answered (2 > 1).
                    if (++requests <= dropped_) {
                        socket->write("no http here\r\n\r\n");
                        socket->disconnectFromHost();
                        return;
                    }
                    const QByteArray body = pngBytes();
                    // The exact Content-Length tells the client when the body is complete, without
                    // which the close that follows could pass for a broken transfer.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // `disconnectFromHost` waits for pending data to be written before it closes,
                    // so the answer is not cut off.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path); }

    // Requests received, whichever connection brought them.
    int requests = 0;

private:
    QTcpServer server_;
    int dropped_;
};

TEST(ImageLoader, OnlyUnansweredLoadsAreTriedAgain)
{
    DroppingServer flaky(1);
    ZyImageOptions options;
    options.image = flaky.url(QStringLiteral("/retried.png"));
    options.width = 20;
    options.height = 20;
    options.defaultImage = QStringLiteral("assets/images/def_user.png");
    options.text = QStringLiteral("Ann");
    ZyImage view(options);
    // Until the picture is there the default picture stands in.
    EXPECT_EQ(view.shown(), ZyImage::Shown::defaultImage);
    // Names the same address as the view, so the state of the view's own load can be watched from
    // outside it.
    const ImageSource source {ImageSource::Kind::network, *options.image};
    ASSERT_TRUE(processEventsUntil([&] { return ImageLoader::instance().state(source) == ImageLoadState::loaded; }));
    ASSERT_TRUE(processEventsUntil([&] { return view.shown() == ZyImage::Shown::picture; }));
    EXPECT_EQ(paintedAlone(view).pixelColor(10, 10), QColor(Qt::green));
    // One dropped request plus one answered makes at least two; a repeat made by the network layer
    // may add more.
    EXPECT_GE(flaky.requests, 2);
    // The count is taken after the load has settled and compared again after the events are
    // drained, so a late request would be noticed.
    const int served = flaky.requests;
    // Kept: asking again fetches nothing.
    EXPECT_FALSE(ImageLoader::instance().image(source).isNull());
    drainEvents();
    EXPECT_EQ(flaky.requests, served);

    // 5 retries are 6 attempts; 0 retries one. The network layer may send a
    // request again on its own when the connection broke, so the server
    // counts at least that many.
    for (const auto &[retries, attempts] : {std::pair {5, 6}, std::pair {0, 1}}) {
        // 100 dropped requests leave ample room above the 6 attempts, even if the network layer
        // repeats some of them, so this server cannot start serving pictures midway.
        DroppingServer dead(100);
        const ImageSource unanswered {ImageSource::Kind::network, dead.url(QStringLiteral("/never.png")), retries};
        ImageLoader::instance().image(unanswered);
        ASSERT_TRUE(processEventsUntil(
            [&] { return ImageLoader::instance().state(unanswered) == ImageLoadState::failed; }));
        drainEvents();
        EXPECT_GE(dead.requests, attempts) << retries;
    }

    // An answer other than 200 or 404 fails at once.
    FakeServer server;
    server.reply(QStringLiteral("GET"), QStringLiteral("/broken.png"), picture(500));
    // Five retries are allowed here, so the single request counted below shows that an HTTP error
    // is not retried, rather than that no retries were left.
    const ImageSource refused {ImageSource::Kind::network, server.baseUrl() + QStringLiteral("/broken.png"), 5};
    ImageLoader::instance().image(refused);
    ASSERT_TRUE(processEventsUntil([&] { return ImageLoader::instance().state(refused) == ImageLoadState::failed; }));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/broken.png")).size(), 1);
    // Not remembered beyond this run's decoded pictures: cleared, it is asked again.
    ImageLoader::instance().clear();
    ImageLoader::instance().image(refused);
    ASSERT_TRUE(processEventsUntil([&] { return ImageLoader::instance().state(refused) == ImageLoadState::failed; }));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/broken.png")).size(), 2);
}

TEST(ImageLoader, A404IsListedSavedOnceAndNeverAskedAgain)
{
    FakeServer server;
    // No reply is registered for these two paths; the test relies on the fake server answering
    // them with 404.
    const QString address = server.baseUrl() + QStringLiteral("/gone-for-good.png");
    const QString other = server.baseUrl() + QStringLiteral("/also-gone.png");
    ImageLoader &loader = ImageLoader::instance();
    // Two views asking at once cause one request.
    loader.image({ImageSource::Kind::network, address});
    loader.image({ImageSource::Kind::network, address});
    loader.image({ImageSource::Kind::network, other});
    // A 404 ends as `loaded`, not `failed`, because a placeholder picture takes the place of the
    // missing one.
    ASSERT_TRUE(processEventsUntil([&] {
        return loader.state({ImageSource::Kind::network, address}) == ImageLoadState::loaded
            && loader.state({ImageSource::Kind::network, other}) == ImageLoadState::loaded;
    }));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/gone-for-good.png")).size(), 1);
    EXPECT_EQ(loader.image({ImageSource::Kind::network, address}).size(), ImageLoader::notFoundPlaceholder().size());
    const QString file = QDir(ImageLoader::cacheFolder()).filePath(QStringLiteral("404_urls.json"));
    // The list reaches the disk some time after the states change, so the file is opened and
    // parsed afresh on each poll until the second address appears.
    ASSERT_TRUE(processEventsUntil([&] {
        QFile saved(file);
        return saved.open(QIODevice::ReadOnly) && NotFoundList::parse(saved.readAll()).contains(other);
    }));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QStringList listed = NotFoundList::parse(saved.readAll());
    EXPECT_TRUE(listed.contains(address));
    // Forgotten pictures: the list still answers without a request.
    loader.clear();
    // A picture without any waiting after the clear means the placeholder is given directly, from
    // the list.
    EXPECT_FALSE(loader.image({ImageSource::Kind::network, address}).isNull());
    drainEvents();
    EXPECT_EQ(server.requestsTo(QStringLiteral("/gone-for-good.png")).size(), 1);
}

TEST(NotFoundListTest, KeepsTheNewestHalfWhenFullAndReadsFilesStrictly)
{
    // The list is full at 2000 entries. Adding one more drops the older half, 0 to 999, and keeps
    // 1000 to 1999, so the new address makes 1001.
    NotFoundList list;
    for (int i = 0; i < 2000; ++i)
        list.add(QStringLiteral("https://x.example.com/%1.png").arg(i));
    // Tried while the list is full and with an entry from the older half: a duplicate must be
    // refused without triggering the halving, or the count of 1001 below would not hold.
    EXPECT_FALSE(list.add(QStringLiteral("https://x.example.com/5.png"))) << "listed already";
    EXPECT_TRUE(list.add(QStringLiteral("https://x.example.com/new.png")));
    ASSERT_EQ(list.size(), 1001);
    EXPECT_EQ(list.addresses().first(), QStringLiteral("https://x.example.com/1000.png"));
    EXPECT_EQ(list.addresses().last(), QStringLiteral("https://x.example.com/new.png"));
    EXPECT_FALSE(list.contains(QStringLiteral("https://x.example.com/999.png")));
    // Writing and reading back must keep the order as well, since position in the list is what
    // marks an entry as old.
    EXPECT_EQ(NotFoundList::parse(NotFoundList::serialize(list.addresses())), list.addresses());

    // At 3000 characters this entry is over the accepted length. It is skipped by itself, and the
    // "c" after it is still read.
    const QString longText(3000, QLatin1Char('a'));
    const struct
    {
        // A file that is not a complete JSON array yields an empty list. Inside a valid array, bad
        // entries are skipped one by one: from "a", 5, null, "a", "b" only a and b remain.
        QByteArray bytes;
        QStringList expected;
    } cases[] = {
        {"", {}},
        {"{\"a\":1}", {}},
        {"[\"a\", 5, null, \"a\", \"b\"]", {QStringLiteral("a"), QStringLiteral("b")}},
        {"[\"" + longText.toUtf8() + "\", \"c\"]", {QStringLiteral("c")}},
        {"[\"unterminated", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NotFoundList::parse(c.bytes), c.expected) << c.bytes.left(40).toStdString();
}

TEST(ImageLoader, AGarbageCacheFileIsReplacedByAFreshCopy)
{
    FakeServer server;
    server.reply(QStringLiteral("GET"), QStringLiteral("/replaced.png"), picture());
    const QString address = server.baseUrl() + QStringLiteral("/replaced.png");
    ASSERT_TRUE(QDir().mkpath(ImageLoader::cacheFolder()));
    // Cache files are named by the MD5 of the address, so the test can plant one before the loader
    // has seen the picture.
    const QString cached = QDir(ImageLoader::cacheFolder()).filePath(generateMD5(address));
    {
        // The inner scope closes the file, and so flushes it, before the loader reads it.
        QFile garbage(cached);
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write("not a picture at all");
    }
    ImageLoader &loader = ImageLoader::instance();
    const ImageSource source {ImageSource::Kind::network, address};
    loader.image(source);
    ASSERT_TRUE(processEventsUntil([&] { return loader.state(source) == ImageLoadState::loaded; }));
    // The one request shows that the planted file was tried, found undecodable and replaced by a
    // download, instead of ending the load as failed.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/replaced.png")).size(), 1);
    QFile fresh(cached);
    ASSERT_TRUE(fresh.open(QIODevice::ReadOnly));
    // The cache holds the downloaded bytes as they came, not a re-encoded picture, and no
    // temporary file is left beside it.
    EXPECT_EQ(fresh.readAll(), pngBytes());
    EXPECT_FALSE(QFile::exists(cached + QStringLiteral(".tmp")));
}

TEST(ImageLoader, TheCacheIsTrimmedOldestFirst)
{
    ASSERT_TRUE(QDir().mkpath(ImageLoader::cacheFolder()));
    const QDir folder(ImageLoader::cacheFolder());
    // Older than anything else the folder holds, which earlier cases of a
    // long run leave behind at any age: the trim reaches these first.
    const QDateTime oldest(QDate(2001, 1, 1), QTime(12, 0));
    for (int i = 0; i < 4; ++i) {
        QFile file(folder.filePath(QStringLiteral("trim%1").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1000, 'x'));
        // Flushing comes before the time is set: bytes still buffered would be written on close
        // and move the modification time back to now.
        file.flush();
        // Times one second apart give the four files a definite age order, trim0 being the oldest.
        file.setFileTime(oldest.addSecs(i), QFileDevice::FileModificationTime);
    }
    // Sums up what earlier tests left in the folder, so that the limit below can be set relative
    // to it.
    const qint64 others = [&] {
        qint64 total = 0;
        for (const QFileInfo &file : folder.entryInfoList(QDir::Files))
            total += file.fileName().startsWith(QLatin1String("trim")) ? 0 : file.size();
        return total;
    }();
    // The folder holds `others` + 4000 bytes and may keep `others` + 2000. Removing trim0 and
    // trim1, 1000 bytes each, reaches the limit exactly, so the trim has to stop there.
    ImageLoader::trimCache(others + 2000);
    // The two oldest go; the two newer trim files and everything else stay.
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("trim3"))));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("trim2"))));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("trim0"))));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("trim1"))));
}

TEST(ImageLoader, FailedWebAvatarShowsTheDefaultNeverTheLetter)
{
    FakeServer server;
    server.reply(QStringLiteral("GET"), QStringLiteral("/gone.png"), picture(500));
    const ImageSource source {ImageSource::Kind::network, server.baseUrl() + QStringLiteral("/gone.png"), 2};
    // The first call only starts the load: it returns a null picture at once and the state reads
    // `loading` until events are processed.
    EXPECT_TRUE(ImageLoader::instance().image(source).isNull());
    EXPECT_EQ(ImageLoader::instance().state(source), ImageLoadState::loading);
    ASSERT_TRUE(
        processEventsUntil([&source] { return ImageLoader::instance().state(source) == ImageLoadState::failed; }));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/gone.png")).size(), 1) << "an answer is not tried again";
    // Remembered as failed for now: no further request.
    EXPECT_TRUE(ImageLoader::instance().image(source).isNull());
    drainEvents();
    EXPECT_EQ(server.requestsTo(QStringLiteral("/gone.png")).size(), 1);

    // A closed port fails the same way. The member's name is never drawn for
    // a picture that failed; without a default picture the box stays empty.
    ZyImageOptions member;
    // Nothing is expected to listen on port 1, so the connection is refused and no HTTP answer
    // exists, unlike the 500 above.
    member.image = QStringLiteral("http://127.0.0.1:1/avatar.png");
    member.width = 24;
    member.height = 24;
    member.text = QStringLiteral("张三");
    ZyImage view(member);
    EXPECT_EQ(view.shown(), ZyImage::Shown::empty);
    const ImageSource closed {ImageSource::Kind::network, *member.image};
    ASSERT_TRUE(
        processEventsUntil([&closed] { return ImageLoader::instance().state(closed) == ImageLoadState::failed; }));
    EXPECT_EQ(view.shown(), ZyImage::Shown::empty);
    member.defaultImage = QStringLiteral("assets/images/def_user.png");
    // The load has already failed by now, so the default picture has to appear from the new
    // options alone, with no further event.
    view.setOptions(member);
    EXPECT_EQ(view.shown(), ZyImage::Shown::defaultImage);
}

TEST(ImageLoader, OnlyWebAddressesAreFetched)
{
    // The first address has one slash and therefore no host, the second has another scheme, and
    // httpx would pass a check that only looked for a leading "http".
    for (const char *address : {"https:/no-host/a.png", "ftp://127.0.0.1/a.png", "httpx://127.0.0.1/a.png"}) {
        const ImageSource source {ImageSource::Kind::network, QString::fromLatin1(address)};
        EXPECT_TRUE(ImageLoader::instance().image(source).isNull()) << address;
        // The state is `failed` right after the call, with no event processed, so these addresses
        // are turned away before any network request could finish.
        EXPECT_EQ(ImageLoader::instance().state(source), ImageLoadState::failed) << address;
    }
}

TEST(ImageLoader, SecondLoadComesFromTheDiskCache)
{
    FakeServer server;
    server.reply(QStringLiteral("GET"), QStringLiteral("/cached.png"), picture());
    const ImageSource source {ImageSource::Kind::network, server.baseUrl() + QStringLiteral("/cached.png")};
    ImageLoader &loader = ImageLoader::instance();
    loader.image(source);
    ASSERT_TRUE(processEventsUntil([&] { return loader.state(source) == ImageLoadState::loaded; }));
    ASSERT_EQ(server.requestsTo(QStringLiteral("/cached.png")).size(), 1);

    // Decoded pictures forgotten, as after a restart: the bytes come from disk.
    loader.clear();
    // `loading` is also the state of a picture the loader knows nothing about; here no load is
    // under way until `image` is called again.
    EXPECT_EQ(loader.state(source), ImageLoadState::loading);
    loader.image(source);
    ASSERT_TRUE(processEventsUntil([&] { return loader.state(source) == ImageLoadState::loaded; }));
    // Still the one request from the first round, although the picture was loaded twice.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/cached.png")).size(), 1);
    EXPECT_EQ(loader.image(source).pixelColor(3, 3), QColor(Qt::green));
}

TEST(ImageLoader, PackagedPicturesDrawFromTheirVectors)
{
    ImageLoader &loader = ImageLoader::instance();
    // Packaged pictures are ready in the same call: no event loop runs between asking and
    // checking.
    for (const char *name :
         {"def_cash", "def_user", "unknow", "def_subscription_icon", "picture_break", "empty", "add"}) {
        const ImageSource asset {ImageSource::Kind::asset,
                                 QStringLiteral("assets/images/%1.png").arg(QLatin1String(name))};
        EXPECT_EQ(loader.state(asset), ImageLoadState::loaded) << name;
        EXPECT_FALSE(loader.image(asset).isNull()) << name;
    }
    // The state alone reveals a missing asset; `image` does not have to be called first.
    const ImageSource missing {ImageSource::Kind::asset, QStringLiteral("assets/images/none.png")};
    EXPECT_EQ(loader.state(missing), ImageLoadState::failed);

    // Painted at twice the scale, the vector fills the device pixels: the
    // wallet's clasp dot keeps a sharp edge instead of a blurred 1x copy.
    QImage canvas(96, 96, QImage::Format_ARGB32_Premultiplied);
    // 96 pixels at a ratio of 2 make a canvas of 48 by 48 points, which the target rectangle below
    // fills.
    canvas.setDevicePixelRatio(2);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    EXPECT_TRUE(loader.paint(painter, QRectF(0, 0, 48, 48),
                             {ImageSource::Kind::asset, QStringLiteral("assets/images/def_cash.png")},
                             ImageFit::contain));
    painter.end();
    // The tile colour right next to the wallet's white edge, at device pixels.
    EXPECT_EQ(canvas.pixelColor(19, 60), QColor(0x6F, 0x8F, 0xBF));
    // Columns 19 and 21 are two device pixels apart, one point at this ratio, yet both have their
    // pure colour. A 48 pixel copy scaled up would blend the colours across that edge.
    EXPECT_EQ(canvas.pixelColor(21, 60), QColor(Qt::white));
}

} // namespace

// Requested pictures decode on the loader's threads and arrive through
// `imageReady`; their sizes read from the header before that. A broken, an
// oversized and a missing file fail as `image` fails them, and a decode
// begun before a clear is dropped.
TEST(ImageLoader, RequestedPicturesDecodeOffTheWindowsThreadWithTheirHeaderSizeFirst)
{
    ImageLoader &loader = ImageLoader::instance();
    // Starts from an empty store, so that each request below has to decode.
    loader.clear();
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage wide(40, 10, QImage::Format_ARGB32);
    wide.fill(Qt::blue);
    // `header` is the size expected before decoding and `decodes` the final outcome. The oversized
    // picture is refused already at its header, so it reports no size at all.
    const struct
    {
        const char *name;
        QByteArray bytes;
        std::optional<QSize> header;
        bool decodes;
    } cases[] = {
        {"wide.png", encodedImage(wide), QSize(40, 10), true},
        {"wide.jpg", encodedImage(wide, "JPEG"), QSize(40, 10), true},
        {"garbage.png", QByteArray("not a picture at all"), std::nullopt, false},
        {"oversized.png", oversizedPng(), std::nullopt, false},
        {"missing.png", QByteArray(), std::nullopt, false},
    };
    // The spy has to exist before the first request, or an early announcement would be missed and
    // the wait for all five would time out.
    QSignalSpy ready(&loader, &ImageLoader::imageReady);
    QSet<QString> waiting;
    for (const auto &c : cases) {
        const QString path = folder.filePath(QLatin1String(c.name));
        // Empty bytes mean that no file is written, which is what makes missing.png missing.
        if (!c.bytes.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        const ImageSource source {ImageSource::Kind::file, path};
        // Asked before `request`, so the size can only come from the file's header and not from a
        // decoded picture.
        EXPECT_EQ(loader.naturalSize(source), c.header) << c.name;
        EXPECT_TRUE(loader.request(source).isNull()) << c.name;
        EXPECT_TRUE(loader.isDecoding(source)) << c.name;
        // A repeated request has to join the decode under way; a second decode would announce the
        // same key twice.
        EXPECT_TRUE(loader.request(source).isNull()) << c.name << ": asked again while decoding";
        waiting.insert(ImageLoader::keyOf(source));
    }
    ASSERT_TRUE(processEventsUntil([&] { return ready.size() >= qsizetype(std::size(cases)); }));
    // Keys are compared as sets because decodes on several threads may finish in any order.
    QSet<QString> arrived;
    for (const QList<QVariant> &signal : std::as_const(ready))
        arrived.insert(signal.at(0).toString());
    // The wait ends at five signals, so a key announced twice in place of another would leave the
    // set short.
    EXPECT_EQ(arrived, waiting) << "each picture announced once";

    for (const auto &c : cases) {
        const ImageSource source {ImageSource::Kind::file, folder.filePath(QLatin1String(c.name))};
        EXPECT_FALSE(loader.isDecoding(source)) << c.name;
        EXPECT_EQ(loader.state(source), c.decodes ? ImageLoadState::loaded : ImageLoadState::failed) << c.name;
        // Once announced, the same call that returned null before now hands over the decoded
        // picture. Failed files keep returning null.
        const QImage picture = loader.request(source);
        EXPECT_EQ(picture.isNull(), !c.decodes) << c.name;
        if (c.decodes) {
            EXPECT_EQ(picture.size(), QSize(40, 10)) << c.name;
            EXPECT_EQ(loader.naturalSize(source), QSize(40, 10)) << c.name;
        }
    }
    // The window's thread reads the same: the picture, or the failure.
    loader.clear();
    for (const auto &c : cases) {
        const ImageSource source {ImageSource::Kind::file, folder.filePath(QLatin1String(c.name))};
        // `image` decodes within the call: the store was just cleared and no events run here, so a
        // picture now cannot come from a thread's result.
        EXPECT_EQ(loader.image(source).isNull(), !c.decodes) << c.name;
    }

    // A decode under way when the pictures are forgotten is not kept; asking
    // again reads the file afresh.
    loader.clear();
    const ImageSource wideSource {ImageSource::Kind::file, folder.filePath(QStringLiteral("wide.png"))};
    // Drops the five earlier signals, so that the wait below can end only with the new decode.
    ready.clear();
    EXPECT_TRUE(loader.request(wideSource).isNull());
    // Waiting first makes the order certain: the decode has finished but its result has not been
    // delivered when `clear` runs. Without it the test would depend on the speed of the thread.
    loader.waitForDecodes();
    loader.clear();
    // The signal still arrives for the dropped decode, so whoever listens learns that it is over
    // and can ask again.
    ASSERT_TRUE(processEventsUntil([&] { return !ready.isEmpty(); }));
    // `loading` rather than `loaded` shows that the late result was not stored, and the null from
    // the next request confirms it.
    EXPECT_EQ(loader.state(wideSource), ImageLoadState::loading);
    EXPECT_TRUE(loader.request(wideSource).isNull());
    ASSERT_TRUE(processEventsUntil([&] { return loader.state(wideSource) == ImageLoadState::loaded; }));
    EXPECT_EQ(loader.request(wideSource).pixelColor(20, 5), QColor(Qt::blue));
}
