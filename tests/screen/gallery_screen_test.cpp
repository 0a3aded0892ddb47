// The picture sources as a real X server shows them inside the main window,
// light and dark: the photo gallery with its grid of loaded thumbnails, a
// search at its end, the preview, and the icon library sheet. What the screen
// holds where a view lies must be what the view paints; each picture is kept
// under build/tests/screen for a person to look at.
#include "screen/appearance_screen_test.h"

#include "app/pimo_app.h"
#include "features/functions/gallery/gallery_page.h"
#include "features/functions/gallery/icon_assets_sheet.h"
#include "features/functions/gallery/photo_view_page.h"
#include "support/fake_server.h"
#include "support/scoped_static_site.h"
#include "support/test_environment.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/image_loader.h"
#include "widgets/zoom_picture_pager.h"
#include "widgets/zy_text_field.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

// A small landscape in the colours of `seed`, `size` big, as PNG bytes.
QByteArray galleryScreenPicture(int seed, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // Multiplying by 47 sets neighbouring seeds well apart on the colour wheel, and the remainder
    // keeps the hue below 360. Seed 20 gives 940 % 360 = 220 at the top, 260 at the bottom and 40
    // for the hill.
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor::fromHsl((seed * 47) % 360, 120, 150));
    sky.setColorAt(1, QColor::fromHsl((seed * 47 + 40) % 360, 140, 200));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsl((seed * 47 + 180) % 360, 90, 70));
    // The centre lies below the lower edge, at 1.1 of the height, and the radius is 0.45 of it, so
    // only a cap from 0.65 downwards shows as a hill.
    painter.drawEllipse(QPointF(size.width() * 0.3, size.height() * 1.1), size.width() * 0.7, size.height() * 0.45);
    painter.setBrush(QColor(255, 236, 170));
    painter.drawEllipse(QPointF(size.width() * 0.72, size.height() * 0.28), size.width() * 0.08, size.width() * 0.08);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Serves photos and icons from a server inside the test, so that counts, shapes and page ends are
// known beforehand.
class GalleryScreenTest : public AppearanceScreenTest
{
protected:
    void SetUp() override
    {
        AppearanceScreenTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before anything else is prepared.
        if (IsSkipped())
            return;
        ImageLoader::instance().clear();
        // One builder serves both routes. Each page holds 20 photos whose seeds follow on from
        // page to page: page 1 has 20 to 39, page 2 has 40 to 59. A missing or unreadable page
        // number becomes 0 and gives 0 to 19.
        const auto page = [this](const FakeRequest &request, bool search) {
            const int number = request.query.queryItemValue(QStringLiteral("page")).toInt();
            nlohmann::json photos = nlohmann::json::array();
            for (int index = 0; index < 20; ++index) {
                const int seed = number * 20 + index;
                const int width = 300;
                const int height = 180 + (seed * 37) % 260;
                const std::string base = server.baseUrl().toStdString() + "/pictures/" + std::to_string(seed);
                photos.push_back({{"width", width},
                                  {"height", height},
                                  {"urls", {{"thumb", base + "_t.png"}, {"regular", base + "_r.png"}}},
                                  {"user", {{"name", "Photo " + std::to_string(seed)}}}});
            }
            // A search wraps the photos in an object whose single total page ends the list, while
            // browsing gets the bare array. The round brackets copy that array; braces could nest
            // it in another one.
            const nlohmann::json body
                = search ? nlohmann::json {{"total_pages", 1}, {"results", photos}} : nlohmann::json(photos);
            return FakeResponse {200, QByteArray::fromStdString(body.dump())};
        };
        server.on(QStringLiteral("GET"), QStringLiteral("/photos"),
                  [page](const FakeRequest &request) { return page(request, false); });
        server.on(QStringLiteral("GET"), QStringLiteral("/search/photos"),
                  [page](const FakeRequest &request) { return page(request, true); });
        server.onPrefix(QStringLiteral("GET"), QStringLiteral("/pictures/"), [](const FakeRequest &request) {
            const QString name = request.path.section(QLatin1Char('/'), -1);
            const int seed = name.section(QLatin1Char('_'), 0, 0).toInt();
            const bool thumb = name.endsWith(QLatin1String("_t.png"));
            // Repeats the height formula of the listing, so that the picture has the proportions
            // announced for it. Seed 20 is listed as 300 by 400 and is sent as 150 by 200 or 900
            // by 1200.
            const QSize size(thumb ? 150 : 900, (thumb ? 150 : 900) * (180 + (seed * 37) % 260) / 300);
            return FakeResponse {200, galleryScreenPicture(seed, size), "image/png"};
        });
        server.reply(QStringLiteral("GET"), QStringLiteral("/types/type.gz"),
                     FakeResponse {200,
                                   QStringLiteral(R"([{"name":"餐饮","subs":[{"name":"早餐","icon":"zaocan"}]},
                                                      {"name":"交通","subs":[{"name":"地铁","icon":"ditie"}]}])")
                                       .toUtf8(),
                                   "application/octet-stream"});
    }

    // Waits until every thumbnail in view has arrived.
    void waitForThumbs(GalleryPage *page)
    {
        // Only a picture still loading holds the wait up, so a failed one does not stall it. Cells
        // with no visible part are passed over; a photo that has no cell is still asked about.
        processEventsUntil([page] {
            for (int index = 0; index < page->photos().size(); ++index) {
                const ImageSource source = AppNetworkImageProvider::source(page->photos()[index].thumb, 2);
                QWidget *cell = page->cellAt(index);
                if (cell && cell->visibleRegion().isEmpty())
                    continue;
                if (ImageLoader::instance().state(source) == ImageLoadState::loading)
                    return false;
            }
            return true;
        });
        drainEvents();
    }

    // Waits until the top dialog has finished its opening motion.
    void waitForSettledDialog()
    {
        processEventsUntil([this] {
            ZyDialogHost *host = ZyDialogHost::of(app.get(), false);
            return host && host->top() && host->top()->isSettled();
        });
        drainEvents();
    }

    // Waits until no dialog is open or closing.
    void waitForNoDialog()
    {
        // Looks for route widgets and not for a top dialog, since a route on its way out may
        // remain a child of the host. Without a host there is nothing to wait for.
        processEventsUntil([this] {
            ZyDialogHost *host = ZyDialogHost::of(app.get(), false);
            return !host || host->findChildren<ZyDialogRoute *>().isEmpty();
        });
        drainEvents();
    }

    // Stands before the settings because their initialiser reads its address, and members are
    // built in the order they are declared.
    FakeServer server;
    ScopedAppSettings settings {{"photo_api_host", server.baseUrl()},
                                {"photo_access_key", QStringLiteral("AbQpIfGhBvPwOhPkLkJhKgDbQn3942328331-_nppnb")},
                                {"static_site", server.baseUrl()}};
};

TEST_P(GalleryScreenTest, TheGalleryPreviewAndIconSheetShowWhatTheyPaint)
{
    openMainWindow();
    app->resize(1100, 800);
    drainEvents();

    QCoro::Task<std::optional<PhotoBean>> gallery = GalleryPage::show(app.get());
    GalleryPage *page = waitForShown<GalleryPage>();
    ASSERT_NE(page, nullptr);
    // Forty photos are two answers of 20, so the picture is taken with a second page already
    // added.
    processEventsUntil([page] { return page->photos().size() >= 40 && !page->isLoading(); });
    waitForSettledDialog();
    waitForThumbs(page);
    expectPageShown(page, QStringLiteral("gallery-browse"));

    page->searchField()->controller()->setText(QStringLiteral("mountain"));
    page->submitSearch();
    // The count of 20 is the one search page; the 40 or more from browsing must be gone before the
    // picture is taken.
    processEventsUntil([page] { return page->isSearchMode() && page->photos().size() == 20 && !page->isLoading(); });
    waitForThumbs(page);
    EXPECT_TRUE(page->isEndLineShown());
    expectPageShown(page, QStringLiteral("gallery-search-end"));

    QCoro::Task<> preview = page->openPhoto(3);
    PhotoViewPage *viewer = waitForShown<PhotoViewPage>();
    ASSERT_NE(viewer, nullptr);
    const ImageSource regular = AppNetworkImageProvider::source(page->photos()[3].regular, 2);
    processEventsUntil([&regular] { return ImageLoader::instance().state(regular) != ImageLoadState::loading; });
    waitForSettledDialog();
    expectPageShown(viewer, QStringLiteral("gallery-preview"));
    // The preview lies above the gallery, so it gets the first Escape and the gallery the second.
    // Both have to be gone before the icon sheet opens, or the wait for a settled top dialog could
    // look at the wrong one.
    QTest::keyClick(viewer->pager(), Qt::Key_Escape);
    drainEvents();
    QTest::keyClick(page, Qt::Key_Escape);
    waitForNoDialog();

    QCoro::Task<std::optional<QString>> icons = IconAssetsSheet::show(app.get());
    IconAssetsSheet *sheet = waitForShown<IconAssetsSheet>();
    ASSERT_NE(sheet, nullptr);
    // The fake answer holds two groups, so the third one counted here does not come from the
    // server.
    processEventsUntil([sheet] { return sheet->groups().size() == 3; });
    waitForSettledDialog();
    expectPageShown(sheet, QStringLiteral("icon-library"));
    QTest::keyClick(sheet->grid(), Qt::Key_Escape);
    drainEvents();
}

INSTANTIATE_TEST_SUITE_P(Appearance, GalleryScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "dark" : "light");
                         });

} // namespace
