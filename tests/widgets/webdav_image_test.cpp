// WebDAV photos in the image views, against a real Apache: fetched once,
// kept in the file cache (shown again with the server out of reach), the
// placeholder for one never fetched, the cache names, and paths that climb.
#include "widgets/image_loader.h"

#include "core/http/webdav_client.h"
#include "core/managers/kv_manager.h"
#include "core/managers/webdav_manager.h"
#include "widgets/bill_photo_refs.h"

#include "support/await_task.h"
#include "support/manager_test_support.h"
#include "support/test_environment.h"
#include "support/webdav_test_server.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace webdav_image_test {
namespace {

// Sets up the database, the key-value store and a clean server before each test. The image loader
// and the WebDAV settings are process-wide, so both are reset on the way in and out.
class WebDavImageTest : public WebdavServerSuite<ManagerDatabaseTest>
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        ASSERT_TRUE(server) << startFailure;
        server->reset();
        // The settings saved next go into this store, so it has to be ready first.
        awaitTask(KVManager::instance().init());
        configure(server->baseUrl());
        ImageLoader::instance().clear();
    }
    void TearDown() override
    {
        WebDavManager::instance().saveConfig(std::nullopt);
        // The removal of the setting is written in the background and must be finished before the
        // database goes away.
        awaitTask(KVManager::instance().waitForPendingWrites());
        ImageLoader::instance().clear();
        ManagerDatabaseTest::TearDown();
    }
    // The host is a parameter so that a test can point the same account at an address where
    // nothing answers.
    static void configure(const QString &host)
    {
        WebdavConfig config;
        config.host = host;
        config.username = QString::fromUtf8(WebdavTestServer::kUser);
        config.password = QString::fromUtf8(WebdavTestServer::kPassword);
        WebDavManager::instance().saveConfig(config);
    }
    // The bytes are PNG whatever the path's ending says. PNG loses nothing, so a test can compare
    // pixels exactly, even for a name ending in JPG.
    static void put(const QString &path, const QColor &color)
    {
        QImage image(12, 12, QImage::Format_RGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        putBytes(path, bytes);
    }
    static void putBytes(const QString &path, const QByteArray &bytes)
    {
        WebdavClient client(server->baseUrl(), QString::fromUtf8(WebdavTestServer::kUser),
                            QString::fromUtf8(WebdavTestServer::kPassword));
        // A WebDAV upload needs its parent folder to exist. Paths given to this helper are
        // relative to the app's folder, as they are in the photo references.
        awaitTask(client.mkdirs(QStringLiteral("栗朵记账/images")));
        awaitTask(client.upload(bytes, QStringLiteral("栗朵记账/") + path));
    }
    // The first request starts the load and its result is ignored; the second one fetches the
    // finished image. A timeout is reported but does not stop the test, so the caller then sees
    // whatever the loader has.
    static QImage loaded(const ImageSource &source)
    {
        ImageLoader &loader = ImageLoader::instance();
        loader.image(source);
        EXPECT_TRUE(processEventsUntil([&] { return loader.state(source) == ImageLoadState::loaded; }));
        return loader.image(source);
    }
};

TEST_F(WebDavImageTest, AShownPhotoComesBackFromTheCacheWithTheServerOutOfReach)
{
    put(QStringLiteral("images/BILL_shown.JPG"), QColor(200, 30, 30));
    const std::optional<ImageSource> source = billPhotoSource(QStringLiteral("webdav://images/BILL_shown.JPG"));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->kind, ImageSource::Kind::webDav);
    EXPECT_EQ(loaded(*source).pixelColor(5, 5), QColor(200, 30, 30));
    const QString cached = ImageLoader::webDavCacheFile(QStringLiteral("images/BILL_shown.JPG"));
    EXPECT_TRUE(QFileInfo(cached).fileName().startsWith(QStringLiteral("webdav_")));
    // The ending is put in lower case for the cache, from JPG to jpg.
    EXPECT_TRUE(cached.endsWith(QStringLiteral(".jpg")));
    EXPECT_TRUE(QFileInfo::exists(cached));

    // The server out of reach: the shown photo from the cache, a new one as
    // the placeholder.
    configure(QStringLiteral("http://127.0.0.1:1/dav/"));
    // This drops what the loader holds in memory but leaves the cache files, so the photo shown
    // next has to come from disk.
    ImageLoader::instance().clear();
    EXPECT_EQ(loaded(*source).pixelColor(5, 5), QColor(200, 30, 30));
    const ImageSource never {ImageSource::Kind::webDav, QStringLiteral("images/BILL_never.png")};
    // An unreachable photo ends in the loaded state with the placeholder as its image, not in the
    // failed state; otherwise the wait inside the helper would time out.
    EXPECT_EQ(loaded(never).size(), ImageLoader::notFoundPlaceholder().size());
}

TEST_F(WebDavImageTest, CacheNamesFollowThePathAndClimbingPathsAreRefused)
{
    // A webp name gets a png ending in the cache, while jpeg below keeps its own.
    EXPECT_TRUE(ImageLoader::webDavCacheFile(QStringLiteral("images/a.webp")).endsWith(QStringLiteral(".png")));
    EXPECT_TRUE(ImageLoader::webDavCacheFile(QStringLiteral("images/a.jpeg")).endsWith(QStringLiteral(".jpeg")));
    EXPECT_EQ(ImageLoader::webDavCacheFile(QStringLiteral("images/a.png")),
              ImageLoader::webDavCacheFile(QStringLiteral("images/a.png")));
    EXPECT_NE(ImageLoader::webDavCacheFile(QStringLiteral("images/a.png")),
              ImageLoader::webDavCacheFile(QStringLiteral("images/b.png")));
    for (const char *path : {"../x", "images/../../x", "http://evil/x.png", "/etc/passwd", ""}) {
        const ImageSource source {ImageSource::Kind::webDav, QString::fromLatin1(path)};
        // These are turned down in the first call itself: the state is read straight after, with
        // no events processed, and is already failed.
        EXPECT_TRUE(ImageLoader::instance().image(source).isNull()) << path;
        EXPECT_EQ(ImageLoader::instance().state(source), ImageLoadState::failed) << path;
    }
}

TEST_F(WebDavImageTest, APdfAndTheViewersSaveReadTheFileThroughTheClient)
{
    const QByteArray pdf = "%PDF-1.4\n% a stand-in body\n%%EOF\n";
    putBytes(QStringLiteral("images/BILL_invoice.pdf"), pdf);
    // Takes the full reference with its scheme and gives back the path of a local copy, whereas
    // the download further down takes the bare path and gives the bytes.
    const std::optional<QString> local = awaitTask(resolvePdfFilePath(QStringLiteral("webdav://images/BILL_invoice.pdf")));
    ASSERT_TRUE(local);
    QFile file(*local);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pdf);
    EXPECT_EQ(awaitTask(ImageLoader::downloadWebDav(QStringLiteral("images/BILL_invoice.pdf"))), pdf);
    // Missing, climbing, or with no server configured: none.
    EXPECT_EQ(awaitTask(resolvePdfFilePath(QStringLiteral("webdav://images/BILL_missing.pdf"))), std::nullopt);
    // The last part names the file uploaded above, so the refusal is due to the leading climb and
    // not to a made-up name.
    EXPECT_EQ(awaitTask(ImageLoader::downloadWebDav(QStringLiteral("../images/BILL_invoice.pdf"))), std::nullopt);
    // The path that worked a moment ago is asked for again, so the missing setting is the one
    // thing that changed.
    WebDavManager::instance().saveConfig(std::nullopt);
    EXPECT_EQ(awaitTask(ImageLoader::downloadWebDav(QStringLiteral("images/BILL_invoice.pdf"))), std::nullopt);
}

} // namespace
} // namespace webdav_image_test
