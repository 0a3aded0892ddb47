// The market grid's covers as a download leaves them in the picture cache:
// the grid lays out from the covers' headers, the covers decode off the
// window's thread and arrive through the loader's signal without moving the
// layout, a broken and an oversized cover end in the failed state, and a
// second grid paints the decoded covers at once.
#include "features/functions/theme_share/theme_share_card.h"
#include "features/functions/theme_share/theme_share_controller.h"
#include "features/functions/theme_share/theme_share_grid_view.h"
#include "features/functions/theme_share/theme_share_list_view.h"

#include "common/digests.h"
#include "common/file_util_fixture.h"
#include "support/oversized_png.h"
#include "support/paint_counter.h"
#include "support/theme_market_test.h"
#include "widgets/image_loader.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

enum class ThemeCoverKind { tall, square, wide, broken, oversized };

struct ThemeCoverCase
{
    ThemeCoverKind kind;
    QSize size;
    QColor color;
};

const ThemeCoverCase kThemeCoverCases[] = {
    {ThemeCoverKind::tall, {270, 480}, QColor(200, 40, 40)},
    {ThemeCoverKind::square, {300, 300}, QColor(40, 160, 40)},
    {ThemeCoverKind::wide, {400, 200}, QColor(40, 40, 200)},
    {ThemeCoverKind::broken, {}, {}},
    {ThemeCoverKind::oversized, {}, {}},
    {ThemeCoverKind::tall, {270, 480}, QColor(180, 120, 20)},
};

class ThemeShareCoversTest : public ThemeMarketTest
{
protected:
    void SetUp() override
    {
        ThemeMarketTest::SetUp();
        ImageLoader::instance().clear();
        ASSERT_TRUE(QDir().mkpath(ImageLoader::cacheFolder()));
        int index = 0;
        for (const ThemeCoverCase &c : kThemeCoverCases) {
            const QString path = QStringLiteral("/covers/%1.png").arg(index);
            QByteArray bytes;
            if (c.kind == ThemeCoverKind::broken) {
                bytes = "no picture in here";
            } else if (c.kind == ThemeCoverKind::oversized) {
                bytes = oversizedPng();
            } else {
                QImage cover(c.size, QImage::Format_RGB32);
                cover.fill(c.color);
                bytes = encodedImage(cover);
            }
            // What was cached is what the server still serves.
            FakeResponse response;
            response.body = bytes;
            response.contentType = "image/png";
            server.reply(QStringLiteral("GET"), path, response);
            paths.append(path);
            QFile file(QDir(ImageLoader::cacheFolder()).filePath(generateMD5(server.baseUrl() + path)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);

            ThemeShareBean theme;
            theme.id = ++index;
            theme.user = ThemeShareUser {QStringLiteral("author"), QString(), 100};
            theme.previewImages = QList<QString> {server.baseUrl() + path};
            themes.append(theme);
        }
        controller.hasMore = false;
        controller.themes.replace(themes);
    }

    ImageSource cover(int index) const
    {
        return AppNetworkImageProvider::source(server.baseUrl() + paths.at(index), ThemeShareCard::kPictureRetries);
    }

    ThemeShareListView *showGrid()
    {
        auto *view = new ThemeShareListView(&controller, {}, window.get());
        view->setGeometry(0, 0, 1000, 800);
        view->show();
        return view;
    }

    // The colour in the middle of the card's cover, as the grid shows it.
    static QColor coverColor(ThemeShareListView *view, int row)
    {
        ThemeShareGridView *grid = view->grid();
        const QImage shot = grid->viewport()->grab(grid->cellRect(row).toAlignedRect()).toImage();
        return shot.pixelColor(shot.width() / 2, shot.width() / 3);
    }

    QStringList paths;
    QList<ThemeShareBean> themes;
    ThemeShareController controller {ThemeShareSourceType::market, 0};
};

TEST_F(ThemeShareCoversTest, TheGridLaysOutFromTheHeadersAndTheCoversArriveOffTheThread)
{
    ImageLoader &loader = ImageLoader::instance();
    QSignalSpy ready(&loader, &ImageLoader::imageReady);
    ThemeShareListView *view = showGrid();
    const int count = int(std::size(kThemeCoverCases));
    ASSERT_EQ(view->shownCount(), count);
    ThemeShareGridView *grid = view->grid();
    // The first paint asks for the covers in view: all six.
    grid->viewport()->repaint();

    // Before any cover is there, every card already has its cover's height.
    QList<int> heights;
    for (int i = 0; i < count; ++i) {
        const ThemeCoverCase &c = kThemeCoverCases[i];
        heights.append(grid->cardHeightForWidth(i, 200));
        if (c.size.isValid()) {
            EXPECT_TRUE(loader.isDecoding(cover(i))) << i << ": decoded off the window's thread";
            EXPECT_EQ(loader.naturalSize(cover(i)), c.size) << i;
        }
    }
    const int square = heights.at(1);
    EXPECT_GT(heights.at(0), square + 100) << "the tall cover's card";
    EXPECT_LT(heights.at(2), square - 50) << "the wide cover's card";
    EXPECT_EQ(heights.at(5), heights.at(0));
    EXPECT_EQ(heights.at(3), square) << "a broken header lays out as a square";
    EXPECT_EQ(heights.at(4), square) << "an oversized picture is not laid out at its size";

    // Every cover announced: the good ones decoded from the cache, the broken
    // and the oversized one fetched once more and failed again.
    const auto settled = [&] {
        for (int i = 0; i < count; ++i) {
            if (loader.state(cover(i)) == ImageLoadState::loading)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(processEventsUntil([&] { return !ready.isEmpty() && settled(); }));
    for (int i = 0; i < count; ++i) {
        const ThemeCoverCase &c = kThemeCoverCases[i];
        EXPECT_EQ(grid->cardHeightForWidth(i, 200), heights.at(i)) << i << ": the layout did not move";
        const bool good = c.size.isValid();
        EXPECT_EQ(loader.state(cover(i)), good ? ImageLoadState::loaded : ImageLoadState::failed) << i;
        EXPECT_EQ(server.requestsTo(paths.at(i)).size(), good ? 0 : 1) << i;
        drainEvents();
        if (good) {
            EXPECT_EQ(coverColor(view, i), c.color) << i;
            EXPECT_EQ(grid->coverState(i), std::nullopt) << i;
        } else {
            EXPECT_EQ(grid->coverState(i), ImageLoadState::failed) << i;
            EXPECT_NE(coverColor(view, i), coverColor(view, 1)) << i << ": the failed mark, not a cover";
        }
    }
}

// A paint that finds its cover gone from the picture cache draws nothing
// and asks for it again; the cover, back from its decode, is painted.
TEST_F(ThemeShareCoversTest, ACoverForgottenByTheCacheIsPaintedWhenItIsBack)
{
    ImageLoader &loader = ImageLoader::instance();
    ThemeShareListView *view = showGrid();
    ThemeShareGridView *grid = view->grid();
    ASSERT_TRUE(processEventsUntil([&] { return loader.state(cover(0)) == ImageLoadState::loaded; }));
    drainEvents();

    loader.clear();
    grid->viewport()->repaint(grid->cellRect(0).toAlignedRect());
    ASSERT_TRUE(loader.isDecoding(cover(0)));
    PaintCounter paints(grid->viewport());
    ASSERT_TRUE(
        processEventsUntil([&] { return loader.state(cover(0)) == ImageLoadState::loaded && paints.count > 0; }));
    EXPECT_EQ(coverColor(view, 0), kThemeCoverCases[0].color);
}

TEST_F(ThemeShareCoversTest, ADecodedCoverPaintsAtOnceInANewGrid)
{
    ImageLoader &loader = ImageLoader::instance();
    ThemeShareListView *first = showGrid();
    ASSERT_TRUE(processEventsUntil([&] { return loader.state(cover(0)) == ImageLoadState::loaded; }));
    drainEvents();
    const QColor firstShown = coverColor(first, 0);
    delete first;

    QSignalSpy ready(&loader, &ImageLoader::imageReady);
    ThemeShareListView *second = showGrid();
    // Nothing to decode and nothing to wait for: the card's first paint
    // shows the cover, with no loading state in between.
    ASSERT_TRUE(processEventsUntil([&] { return second->grid()->isVisible() && second->grid()->width() > 0; }));
    EXPECT_FALSE(loader.isDecoding(cover(0)));
    EXPECT_EQ(coverColor(second, 0), kThemeCoverCases[0].color);
    EXPECT_EQ(second->grid()->coverState(0), std::nullopt);
    EXPECT_EQ(firstShown, kThemeCoverCases[0].color);
    for (const QList<QVariant> &signal : std::as_const(ready))
        EXPECT_NE(signal.at(0).toString(), ImageLoader::keyOf(cover(0)));
}

// A cover not yet downloaded: the card shows the loading indicator in its
// place until the cover arrives, then the cover.
TEST_F(ThemeShareCoversTest, ACoverThatArrivesLaterReplacesItsIndicator)
{
    QImage picture(QSize(300, 300), QImage::Format_RGB32);
    picture.fill(QColor(30, 200, 200));
    FakeResponse response;
    response.body = encodedImage(picture);
    response.contentType = "image/png";
    server.reply(QStringLiteral("GET"), QStringLiteral("/covers/late.png"), response);
    themes.first().previewImages = QList<QString> {server.baseUrl() + QStringLiteral("/covers/late.png")};
    controller.themes.replace(themes);
    const ImageSource late = AppNetworkImageProvider::source(server.baseUrl() + QStringLiteral("/covers/late.png"), 3);

    ThemeShareListView *view = showGrid();
    view->grid()->viewport()->repaint();
    EXPECT_EQ(view->grid()->coverState(0), ImageLoadState::loading) << "the indicator while it downloads";
    EXPECT_NE(coverColor(view, 0), picture.pixelColor(0, 0));
    ASSERT_TRUE(processEventsUntil([&] { return ImageLoader::instance().state(late) == ImageLoadState::loaded; }));
    drainEvents();
    EXPECT_EQ(view->grid()->coverState(0), std::nullopt);
    EXPECT_EQ(coverColor(view, 0), picture.pixelColor(0, 0)) << "the cover in the indicator's place";
}

} // namespace
