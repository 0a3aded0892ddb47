#include "common/file_util_fixture.h"
#include "support/fake_server.h"
#include "support/test_environment.h"
#include "widgets/image_loader.h"
#include "widgets/zy_image.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

QByteArray pngBytes()
{
    QImage image(6, 6, QImage::Format_ARGB32);
    image.fill(Qt::green);
    return encodedImage(image);
}

TEST(ImageLoader, WebPictureRetriesThenArrivesOnce)
{
    FakeServer server;
    int served = 0;
    server.on(QStringLiteral("GET"), QStringLiteral("/avatar.png"), [&served](const FakeRequest &) {
        // The first try fails, as a flaky connection would.
        FakeResponse response;
        response.status = served++ == 0 ? 500 : 200;
        response.body = response.status == 200 ? pngBytes() : QByteArray();
        response.contentType = "image/png";
        return response;
    });
    ZyImageOptions options;
    options.source = server.baseUrl() + QStringLiteral("/avatar.png");
    options.fallbackText = QStringLiteral("Ann");
    ZyImage view(options, 20, 20);
    // Until the picture is there the letter stands in.
    EXPECT_EQ(view.shown(), ZyImage::Shown::letter);
    QSignalSpy ready(&ImageLoader::instance(), &ImageLoader::imageReady);
    ASSERT_TRUE(processEventsUntil([&ready] { return !ready.isEmpty(); }));
    EXPECT_EQ(view.shown(), ZyImage::Shown::picture);
    EXPECT_EQ(served, 2);
    // Cached: asking again fetches nothing.
    EXPECT_FALSE(ImageLoader::instance().imageForReference(options.source).isNull());
    drainEvents();
    EXPECT_EQ(served, 2);
}

TEST(ImageLoader, MissingWebPictureFailsForGood)
{
    FakeServer server;
    ImageSource source {ImageSource::Kind::network, server.baseUrl() + QStringLiteral("/none.png"), 2};
    EXPECT_TRUE(ImageLoader::instance().image(source).isNull());
    ASSERT_TRUE(processEventsUntil([&source] { return ImageLoader::instance().hasFailed(source); }));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/none.png")).size(), 2);
    EXPECT_TRUE(ImageLoader::instance().image(source).isNull());
}

} // namespace
