// The theme picture viewer and the theme demos as a real X server shows them
// inside the main window, light and dark: the viewer's sections, its icon
// grid, the full-size pager, and the accounts, user centre and saving-plan
// previews at full and at half scale. Each picture is kept under
// build/tests/screen for a person to look at.
#include "screen/appearance_screen_test.h"

#include "app/pimo_app.h"
#include "core/managers/cash_manager.h"
#include "features/functions/theme_share/theme_demo_views.h"
#include "features/functions/theme_share/theme_share_theme_photo_viewer_page.h"
#include "support/fake_server.h"
#include "support/picture_bytes.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/image_loader.h"
#include "widgets/response_layouts/responsive_dialog_opener.h"
#include "widgets/zoom_picture_pager.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Paints a diagonal gradient with a translucent circle and returns it as PNG bytes. The fill
// covers every pixel, which matters because a new QImage starts uninitialised. The radius comes
// from the width on both axes, so the circle stays round: 270x480 gives radius 45 around (189,
// 144), while 600x200 gives radius 100 around (420, 60), cut off at the top.
QByteArray screenPicture(QColor top, QColor bottom, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 255, 255, 120));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(size.width() * 0.7, size.height() * 0.3), size.width() / 6.0, size.width() / 6.0);
    // The painter has to let go of the image before it is encoded.
    painter.end();
    return pngBytesOf(image);
}

// Fixture whose theme refers to pictures on its own fake server, so what the viewer loads is
// generated here.
class ThemeViewsScreenTest : public AppearanceScreenTest
{
protected:
    // Registers the answer first and then returns the full URL, so a picture can be fetched as
    // soon as its address is known.
    QString servePicture(const QString &name, QColor top, QColor bottom, QSize size)
    {
        const QString path = QStringLiteral("/pics/%1.png").arg(name);
        server.reply(QStringLiteral("GET"), path, FakeResponse {200, screenPicture(top, bottom, size), "image/png"});
        return server.baseUrl() + path;
    }

    // A theme with six pictures: three previews, two covers and a card background. The start and
    // end colours are paired differently each time, so no two gradients are alike and a picture in
    // the wrong place can be told by eye.
    ThemeShareBean screenTheme()
    {
        ThemeShareBean theme;
        theme.id = 3;
        QStringList previews;
        const QColor colors[][2] = {{QColor(0x5B, 0x8F, 0xF9), QColor(0x1E, 0x3A, 0x8A)},
                                    {QColor(0xF6, 0xBD, 0x16), QColor(0xE8, 0x68, 0x4A)},
                                    {QColor(0x5A, 0xD8, 0xA6), QColor(0x0E, 0x74, 0x90)}};
        for (int i = 0; i < 3; ++i)
            previews.append(servePicture(QStringLiteral("preview%1").arg(i), colors[i][0], colors[i][1], {270, 480}));
        theme.previewImages = previews;
        theme.settings = nlohmann::ordered_json {
            {"bookCover", servePicture(QStringLiteral("book"), colors[1][0], colors[0][1], {300, 400}).toStdString()},
            {"cashCover", servePicture(QStringLiteral("cash"), colors[2][0], colors[1][1], {600, 200}).toStdString()}};
        HomeCardBean card;
        card.params
            = HomeCardBean::Params {{QStringLiteral("param_background_key"),
                                     servePicture(QStringLiteral("card"), colors[0][0], colors[2][1], {400, 300})}};
        theme.layout = QList<HomeCardBean> {card};
        return theme;
    }

    void waitForPictures()
    {
        // The condition never holds, so this handles events for the full 600 ms: a fixed pause for
        // loading and fading rather than a check that the pictures arrived.
        processEventsUntil([] { return false; }, std::chrono::milliseconds(600));
        drainEvents();
    }

    FakeServer server;
};

TEST_P(ThemeViewsScreenTest, ViewerPagerAndDemosShowWhatTheyPaint)
{
    installResponsiveDialogOpener();
    openMainWindow();
    app->resize(1200, 860);
    drainEvents();
    // Pictures cached by an earlier test must not stand in for the ones served here.
    ImageLoader::instance().clear();

    const ThemeShareBean theme = screenTheme();
    QCoro::Task<std::optional<QString>> viewing = ThemeShareThemePhotoViewerPage::show(
        app.get(), theme, ThemeShareThemePhotoViewerPage::Options {false, true, false, false});
    auto *page = waitForShown<ThemeShareThemePhotoViewerPage>();
    ASSERT_NE(page, nullptr);
    waitForPictures();
    expectPageShown(page, QStringLiteral("theme-photo-viewer"));

    // The pager over the previews, opened from the keyboard.
    ASSERT_FALSE(page->grids().isEmpty());
    page->grids().first()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page->grids().first(), Qt::Key_Return);
    auto *viewer = waitForShown<PhotoViewer>();
    ASSERT_NE(viewer, nullptr);
    // The pager is compared only once its share loading is over, then given the same pause as the
    // viewer.
    processEventsUntil([viewer] { return !viewer->loadingShare(); });
    waitForPictures();
    expectPageShown(viewer, QStringLiteral("theme-photo-pager"));
    // Escape goes to the pager first, and the viewer must be gone from the window before the page
    // gets its own Escape; the two are closed from the top down.
    QTest::keyClick(viewer->pager(), Qt::Key_Escape);
    processEventsUntil([this] { return app->findChildren<PhotoViewer *>().isEmpty(); });
    QTest::keyClick(page, Qt::Key_Escape);
    // Leaving by Escape ends the task without a value.
    EXPECT_EQ(awaitTask(std::move(viewing)), std::nullopt);

    // The demos at full and at half scale, in one dialog.
    CashStatistics statistics;
    statistics.posAmount = 12800;
    statistics.negAmount = 2300;
    statistics.loanOut = 500;
    // Put into the shared manager before the account demos are built.
    CashManager::instance().statistics().set(statistics);
    // Laid out at the sizes the tiles get, each scaled as its caller scales
    // it: by tile width / window width (the accounts' by the page less its
    // margins).
    constexpr int kTile = 360;
    // Two half tiles and the gap of 8 fill one full tile: (360 - 8) / 2 = 176, and 176 + 8 + 176 =
    // 360.
    constexpr int kHalfTile = (kTile - 8) / 2;
    // A double on purpose, as integer division would make every scale 0. With a window 1200 wide
    // the scales are 360 / 1200 = 0.3 for the user centre, 360 / 1184 ≈ 0.304 for the full
    // accounts and 176 / 1184 ≈ 0.149 for the half tiles.
    const double window = app->width();
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("ThemeDemoColumn"));
    // The extra 20 is the left and right margin of 10, which leaves exactly kTile for the demos.
    column->setFixedWidth(kTile + 20);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    // Pins a demo to its tile width and hands it back, so it can be created and added in one
    // expression.
    const auto fixed = [](QWidget *demo, int width) {
        demo->setFixedWidth(width);
        return demo;
    };
    layout->addWidget(fixed(new UserCenterDemo(std::nullopt, kTile / window), kTile));
    layout->addWidget(fixed(new CashDemo(std::nullopt, std::nullopt, false, kTile / (window - 16)), kTile));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(fixed(new CashDemo(std::nullopt, QColor(Qt::white), true, kHalfTile / (window - 16)), kHalfTile));
    row->addWidget(fixed(new SavingDemo(std::nullopt, kHalfTile / (window - 16)), kHalfTile));
    // Until this call the row has no parent; adding it places its two demos inside the column.
    layout->addLayout(row);
    ZyDialogOptions options;
    options.title = QStringLiteral("主题");
    QCoro::Task<std::optional<QVariant>> dialog = showZyDialog(app.get(), column, options);
    processEventsUntil([this] {
        ZyDialogHost *host = ZyDialogHost::of(app.get(), false);
        return host && host->top() && host->top()->isSettled();
    });
    waitForPictures();
    // The column is compared rather than the dialog around it, so the title bar plays no part.
    expectPageShown(column, QStringLiteral("theme-demos"));
    closeZyDialog(column);
    // Awaited after the close, so the dialog's coroutine has ended before the test returns.
    awaitTask(std::move(dialog));
}

INSTANTIATE_TEST_SUITE_P(Appearance, ThemeViewsScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

} // namespace
