#include "common/file_util_fixture.h"
#include "support/fake_server.h"
#include "support/test_environment.h"
#include "support/widget_pixels.h"
#include "widgets/image_loader.h"
#include "widgets/zy_image.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QSignalSpy>

namespace {

QByteArray pngBytes(const QColor &color = Qt::green)
{
    QImage image(6, 6, QImage::Format_ARGB32);
    image.fill(color);
    return encodedImage(image);
}

FakeResponse picture(int status = 200)
{
    FakeResponse response;
    response.status = status;
    response.body = status == 200 ? pngBytes() : QByteArray();
    response.contentType = "image/png";
    return response;
}

TEST(ImageLoader, WebPictureRetriesThenArrivesOnce)
{
    FakeServer server;
    int served = 0;
    server.on(QStringLiteral("GET"), QStringLiteral("/retried.png"), [&served](const FakeRequest &) {
        // The first try fails, as a flaky connection would.
        return picture(served++ == 0 ? 500 : 200);
    });
    ZyImageOptions options;
    options.image = server.baseUrl() + QStringLiteral("/retried.png");
    options.width = 20;
    options.height = 20;
    options.defaultImage = QStringLiteral("assets/images/def_user.png");
    options.text = QStringLiteral("Ann");
    ZyImage view(options);
    // Until the picture is there the default picture stands in.
    EXPECT_EQ(view.shown(), ZyImage::Shown::defaultImage);
    QSignalSpy ready(&ImageLoader::instance(), &ImageLoader::imageReady);
    ASSERT_TRUE(processEventsUntil([&ready] { return !ready.isEmpty(); }));
    EXPECT_EQ(view.shown(), ZyImage::Shown::picture);
    EXPECT_EQ(paintedAlone(view).pixelColor(10, 10), QColor(Qt::green));
    EXPECT_EQ(served, 2);
    // Kept: asking again fetches nothing.
    EXPECT_FALSE(ImageLoader::instance().image({ImageSource::Kind::network, *options.image}).isNull());
    drainEvents();
    EXPECT_EQ(served, 2);
}

TEST(ImageLoader, FailedWebAvatarShowsTheDefaultNeverTheLetter)
{
    FakeServer server;
    const ImageSource source {ImageSource::Kind::network, server.baseUrl() + QStringLiteral("/gone.png"), 2};
    EXPECT_TRUE(ImageLoader::instance().image(source).isNull());
    EXPECT_EQ(ImageLoader::instance().state(source), ImageLoadState::loading);
    ASSERT_TRUE(
        processEventsUntil([&source] { return ImageLoader::instance().state(source) == ImageLoadState::failed; }));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/gone.png")).size(), 2);
    // Remembered as failed: no further request.
    EXPECT_TRUE(ImageLoader::instance().image(source).isNull());
    drainEvents();
    EXPECT_EQ(server.requestsTo(QStringLiteral("/gone.png")).size(), 2);

    // A closed port fails the same way. The member's name is never drawn for
    // a picture that failed; without a default picture the box stays empty.
    ZyImageOptions member;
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
    view.setOptions(member);
    EXPECT_EQ(view.shown(), ZyImage::Shown::defaultImage);
}

TEST(ImageLoader, OnlyWebAddressesAreFetched)
{
    for (const char *address : {"https:/no-host/a.png", "ftp://127.0.0.1/a.png", "httpx://127.0.0.1/a.png"}) {
        const ImageSource source {ImageSource::Kind::network, QString::fromLatin1(address)};
        EXPECT_TRUE(ImageLoader::instance().image(source).isNull()) << address;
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
    EXPECT_EQ(loader.state(source), ImageLoadState::loading);
    loader.image(source);
    ASSERT_TRUE(processEventsUntil([&] { return loader.state(source) == ImageLoadState::loaded; }));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/cached.png")).size(), 1);
    EXPECT_EQ(loader.image(source).pixelColor(3, 3), QColor(Qt::green));
}

TEST(ImageLoader, PackagedPicturesDrawFromTheirVectors)
{
    ImageLoader &loader = ImageLoader::instance();
    for (const char *name :
         {"def_cash", "def_user", "unknow", "def_subscription_icon", "picture_break", "empty", "add"}) {
        const ImageSource asset {ImageSource::Kind::asset,
                                 QStringLiteral("assets/images/%1.png").arg(QLatin1String(name))};
        EXPECT_EQ(loader.state(asset), ImageLoadState::loaded) << name;
        EXPECT_FALSE(loader.image(asset).isNull()) << name;
    }
    const ImageSource missing {ImageSource::Kind::asset, QStringLiteral("assets/images/none.png")};
    EXPECT_EQ(loader.state(missing), ImageLoadState::failed);

    // Painted at twice the scale, the vector fills the device pixels: the
    // wallet's clasp dot keeps a sharp edge instead of a blurred 1x copy.
    QImage canvas(96, 96, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(2);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    EXPECT_TRUE(loader.paint(painter, QRectF(0, 0, 48, 48),
                             {ImageSource::Kind::asset, QStringLiteral("assets/images/def_cash.png")},
                             ImageFit::contain));
    painter.end();
    // The tile colour right next to the wallet's white edge, at device pixels.
    EXPECT_EQ(canvas.pixelColor(19, 60), QColor(0x6F, 0x8F, 0xBF));
    EXPECT_EQ(canvas.pixelColor(21, 60), QColor(Qt::white));
}

} // namespace
