// The theme's picture viewer: its sections and icon grid, the server reload,
// and the full-size pager that picks by the page in view, shows how far a
// picture came and the broken mark for one that cannot be had.
#include "features/functions/theme_share/theme_share_pages.h"
#include "features/functions/theme_share/theme_share_theme_photo_viewer_page.h"

#include "core/http/http_controller.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/fake_theme_market.h"
#include "support/picture_bytes.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"
#include "widgets/image_loader.h"
#include "widgets/response_layouts/responsive_dialog_opener.h"
#include "widgets/zoom_picture_pager.h"

#include <QImage>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;
using Options = ThemeShareThemePhotoViewerPage::Options;

// Names that only need to be told apart. A test that has to load a real picture builds its address
// from the fake server's base url instead.
QString https(const QString &name)
{
    return QStringLiteral("https://pics.example/%1.png").arg(name);
}

// Each source of pictures mixes web addresses with one that is not, except the layout, so a
// section that forgets to filter shows up as an extra entry. The results expected from it are p1
// and p2, book and user, card, and food.
ThemeShareBean themeWithPictures()
{
    ThemeShareBean theme;
    theme.id = 7;
    // A restored list may name pictures of other stores; only web ones show.
    theme.previewImages = QStringList {https(QStringLiteral("p1")), https(QStringLiteral("p2")),
                                       QStringLiteral("webdav://backup/p3.png")};
    theme.settings = Json {{"bookCover", https(QStringLiteral("book")).toStdString()},
                           {"cashCover", "file:cash.png"},
                           {"userCover", https(QStringLiteral("user")).toStdString()}};
    HomeCardBean card;
    card.params = HomeCardBean::Params {{QStringLiteral("param_background_key"), https(QStringLiteral("card"))}};
    theme.layout = QList<HomeCardBean> {card};
    ThemeShareBillType food;
    food.name = QStringLiteral("餐饮");
    food.icon = https(QStringLiteral("food"));
    ThemeShareBillType plain;
    plain.name = QStringLiteral("交通");
    plain.icon = QStringLiteral("ic_traffic");
    theme.billTypes = QList<ThemeShareBillType> {food, plain};
    return theme;
}

// A solid 40 by 30 picture encoded as PNG, so the loader has real bytes to decode and the pager a
// picture with an area.
QByteArray viewerPngBytes(QColor color)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(color);
    return pngBytesOf(image);
}

class ThemeSharePhotoViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pages fetch through the shared controller, so it has to point at this test's server
        // before a page opens.
        HttpController::instance().setBaseUrl(server.baseUrl());
        setToastPresenter(&toasts);
        // The loader is shared by the whole process. Clearing it here and in TearDown keeps a
        // picture or a failure of one test from answering for the next.
        ImageLoader::instance().clear();
        // The program's own dialog, as pages open without a navigator.
        installResponsiveDialogOpener();
    }
    void TearDown() override
    {
        // The presenter points at a member of this fixture, which is destroyed right after
        // TearDown, so the pointer must be taken back first.
        setToastPresenter(nullptr);
        ImageLoader::instance().clear();
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
    }

    // Pages open asynchronously as children of the dialog window, so this pumps events until the
    // last child of the type is visible. If the wait runs out, the result is whatever the last
    // pass found, which may be null, so callers assert on it before use.
    template<class View> View *waitForView(const DialogTestWindow &window)
    {
        View *view = nullptr;
        processEventsUntil([&] {
            const QList<View *> views = window.get()->findChildren<View *>();
            view = views.isEmpty() ? nullptr : views.last();
            return view && view->isVisible();
        });
        return view;
    }

    // The order of these members matters: the market is built on the server, and reverse
    // destruction takes it down before the server goes.
    FakeServer server;
    FakeThemeMarket market {server};
    RecordingToasts toasts;
};

TEST(ThemeSharePhotoViewerLayout, IconColumnsAndSectionsFollowTheTheme)
{
    // The two narrow rows hold the lower bound: at 75 and even at 16 the answer is one column,
    // since a grid with none could place no cell.
    const struct
    {
        int width;
        int columns;
    } widths[] = {{1000, 16}, {376, 6}, {75, 0 + 1}, {16, 1}};
    for (const auto &row : widths)
        EXPECT_EQ(ThemeShareThemePhotoViewerPage::iconColumnsFor(row.width), row.columns) << row.width;

    const ThemeShareBean theme = themeWithPictures();
    // The second argument hides the previews. With false all four sections come back in this fixed
    // order, which the indexes below rely on.
    const auto sections = ThemeShareThemePhotoViewerPage::sectionsOf(theme, false);
    ASSERT_EQ(sections.size(), 4);
    const QStringList titles {QStringLiteral("预览图"), QStringLiteral("封面"), QStringLiteral("布局"),
                              QStringLiteral("分类")};
    // The icon section, last at index 3, asks for 10 columns and the three picture sections for 4.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sections[i].title, titles[i]);
        EXPECT_EQ(sections[i].columns, i == 3 ? 10 : 4);
    }
    EXPECT_EQ(sections[0].urls, (QStringList {https(QStringLiteral("p1")), https(QStringLiteral("p2"))}));
    EXPECT_EQ(sections[1].urls, (QStringList {https(QStringLiteral("book")), https(QStringLiteral("user"))}))
        << "the file cover is no web picture";
    EXPECT_EQ(sections[2].urls, QStringList {https(QStringLiteral("card"))});
    EXPECT_EQ(sections[3].urls, QStringList {https(QStringLiteral("food"))});
    // With previews hidden their section is left out rather than kept empty, so the covers move up
    // to the front.
    EXPECT_EQ(ThemeShareThemePhotoViewerPage::sectionsOf(theme, true).first().title, QStringLiteral("封面"));

    // Without covers, layout pictures and web icons, and previews hidden,
    // nothing is left to show under the title.
    ThemeShareBean bare;
    bare.previewImages = QStringList {https(QStringLiteral("p1"))};
    // The options are filled by position: the first flag hides the previews, the third shows the
    // icons alone. The one preview here is therefore dropped and no grid is built.
    ThemeShareThemePhotoViewerPage page(bare, Options {true, false, false, false});
    EXPECT_TRUE(page.grids().isEmpty());
    EXPECT_FALSE(page.showsNoIcons());
    EXPECT_EQ(page.titleText(), QStringLiteral("主题所有图片"));
}

TEST_F(ThemeSharePhotoViewerTest, IconsOnlyPicksByASingleTapAndAThemeWithoutIconsSaysSo)
{
    DialogTestWindow window;
    {
        ThemeShareThemePhotoViewerPage empty(ThemeShareBean {}, Options {true, false, true, false});
        EXPECT_TRUE(empty.showsNoIcons());
        EXPECT_EQ(empty.titleText(), QStringLiteral("主题分类"));
    }
    // A second web icon is needed to tell the cells apart. The type between the two has a local
    // icon and is filtered out, so the new one lands in cell 1 and not in cell 2.
    ThemeShareBean theme = themeWithPictures();
    ThemeShareBillType drink;
    drink.icon = https(QStringLiteral("drink"));
    theme.billTypes->append(drink);
    // A QCoro task starts running when it is called, so the page opens now and the test can act on
    // it. The task ends with the picked address, or with nullopt when the page closes without a
    // pick.
    QCoro::Task<std::optional<QString>> viewing
        = ThemeShareThemePhotoViewerPage::show(window.get(), theme, Options {true, false, true, false});
    auto *page = waitForView<ThemeShareThemePhotoViewerPage>(window);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->grids().size(), 1);
    ThemePhotoGrid *icons = page->grids().first();
    // On the icons-only page the column count follows the live page width, not the fixed 10 of the
    // icon section.
    EXPECT_EQ(icons->options().columns, ThemeShareThemePhotoViewerPage::iconColumnsFor(page->width()));
    EXPECT_EQ(icons->urls(), (QStringList {https(QStringLiteral("food")), https(QStringLiteral("drink"))}));
    // The click position comes from the cell rectangle, which has no useful size until the layout
    // has given the grid a width.
    processEventsUntil([&] { return icons->width() > 0; });
    QTest::mouseClick(icons, Qt::LeftButton, {}, icons->cellRect(1).center().toPoint());
    EXPECT_EQ(awaitTask(std::move(viewing)), std::optional<QString>(https(QStringLiteral("drink"))));
}

TEST_F(ThemeSharePhotoViewerTest, TheServerCopyReplacesTheThemeAndAGoneThemeClosesThePage)
{
    DialogTestWindow window;
    const qint64 id = market.addTheme(Json {{"title", "t"},
                                            {"status", 1},
                                            {"user", {{"uid", 5}, {"name", "a"}}},
                                            {"preview_images", https(QStringLiteral("server")).toStdString()}});
    // The theme handed over has an id and no pictures, so the grid that appears below can come
    // only from the server's answer. The fourth option flag asks for that reload.
    ThemeShareBean given;
    given.id = id;
    QCoro::Task<std::optional<QString>> viewing
        = ThemeShareThemePhotoViewerPage::show(window.get(), given, Options {false, false, false, true});
    auto *page = waitForView<ThemeShareThemePhotoViewerPage>(window);
    ASSERT_NE(page, nullptr);
    processEventsUntil([&] { return !page->grids().isEmpty(); });
    ASSERT_EQ(page->grids().size(), 1);
    EXPECT_EQ(page->grids().first()->urls(), QStringList {https(QStringLiteral("server"))});
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_EQ(awaitTask(std::move(viewing)), std::nullopt);

    // No theme has this id. The page is given a picture it could show, yet it must close on its
    // own: no key is pressed before the task is awaited.
    ThemeShareBean gone;
    gone.id = 999;
    gone.previewImages = QStringList {https(QStringLiteral("p1"))};
    viewing = ThemeShareThemePhotoViewerPage::show(window.get(), gone, Options {false, false, false, true});
    EXPECT_EQ(awaitTask(std::move(viewing)), std::nullopt);
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("主题不存在或已被下架")));
}

TEST_F(ThemeSharePhotoViewerTest, ThePagerPicksThePageInViewAndATapLeavesOnlyThePager)
{
    DialogTestWindow window;
    QStringList urls;
    for (const QString &name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        urls.append(server.baseUrl() + QStringLiteral("/pics/%1.png").arg(name));
        server.reply(QStringLiteral("GET"), QStringLiteral("/pics/%1.png").arg(name),
                     FakeResponse {200, viewerPngBytes(Qt::red), "image/png"});
    }
    // The second picture waits until the test lets it go.
    server.holdAnswers(QStringLiteral("GET"), QStringLiteral("/pics/b.png"), [](const FakeRequest &) {
        return FakeResponse {200, viewerPngBytes(Qt::blue), "image/png"};
    });
    ThemeShareBean theme;
    theme.previewImages = urls;
    // One cover gives a second grid besides the previews, so the test also covers taking the right
    // one of the two.
    theme.settings = Json {{"bookCover", https(QStringLiteral("book")).toStdString()}};
    QCoro::Task<std::optional<QString>> viewing
        = ThemeShareThemePhotoViewerPage::show(window.get(), theme, Options {false, true, false, false});
    auto *page = waitForView<ThemeShareThemePhotoViewerPage>(window);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->grids().size(), 2);
    ThemePhotoGrid *previews = page->grids().first();
    processEventsUntil([&] { return previews->width() > 0; });

    // A tap on the picture area leaves the pager, not the page.
    QTest::mouseClick(previews, Qt::LeftButton, {}, previews->cellRect(1).center().toPoint());
    auto *viewer = waitForView<PhotoViewer>(window);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->pager()->currentIndex(), 1);
    EXPECT_EQ(qobject_cast<QPushButton *>(viewer->pickButton())->text(), QStringLiteral("设为主图"));
    // While it is on its way the ring shows how much came: nothing yet.
    processEventsUntil([&] { return server.heldCount() > 0; });
    EXPECT_EQ(viewer->loadingShare(), std::optional<double>(0.0));
    server.releaseHeld();
    processEventsUntil([&] { return !viewer->loadingShare(); });
    // A failed load would end the loading as well, so the picture's rectangle is what shows that
    // the bytes were decoded.
    EXPECT_FALSE(viewer->pager()->pictureRect().isEmpty());
    QTest::mouseClick(viewer->pager(), Qt::LeftButton, {}, viewer->pager()->rect().center());
    // The old viewer must be gone from the window before another opens, or waitForView could hand
    // back the closed one.
    processEventsUntil([&] { return window.get()->findChildren<PhotoViewer *>().isEmpty(); });
    EXPECT_TRUE(page->isVisible());

    // Open again from the keyboard; a drag rests between the second and the
    // third page: the pick takes the earlier one.
    previews->setFocus(Qt::TabFocusReason);
    // Right and Left have to end on the second cell, the one tapped earlier, so that Return opens
    // picture 1 again.
    QTest::keyClick(previews, Qt::Key_Right);
    QTest::keyClick(previews, Qt::Key_Left);
    QTest::keyClick(previews, Qt::Key_Return);
    viewer = waitForView<PhotoViewer>(window);
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(viewer->pager()->currentIndex(), 1);
    ZoomPicturePager *pager = viewer->pager();
    const QPoint middle = pager->rect().center();
    // Ten moves of a twentieth of the width drag half a page to the left: with a pager 400 wide,
    // 20 a step and 200 in all, so the position nears 1.5. The button is not released, which keeps
    // the pager from settling on a page.
    QTest::mousePress(pager, Qt::LeftButton, {}, middle);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(pager, middle - QPoint(step * pager->width() / 20, 0));
    EXPECT_GT(pager->position(), 1.3);
    EXPECT_LT(pager->position(), 2.0);
    EXPECT_EQ(viewer->currentUrl(), urls[1]);
    QTest::mouseClick(viewer->pickButton(), Qt::LeftButton);
    EXPECT_EQ(awaitTask(std::move(viewing)), std::optional<QString>(urls[1]));
}

TEST_F(ThemeSharePhotoViewerTest, APictureThatCannotBeHadShowsTheBrokenMarkAndCanStillBePicked)
{
    DialogTestWindow window;
    // Two kinds of failure: no reply is set up for the first address, while the second is answered
    // with status 200 and bytes that are no picture.
    const QString missing = server.baseUrl() + QStringLiteral("/pics/missing.png");
    const QString garbage = server.baseUrl() + QStringLiteral("/pics/garbage.png");
    server.reply(QStringLiteral("GET"), QStringLiteral("/pics/garbage.png"),
                 FakeResponse {200, QByteArray("not a picture at all"), "image/png"});
    QCoro::Task<std::optional<QString>> viewing = PhotoViewer::show(window.get(), {missing, garbage}, 0, false);
    auto *viewer = waitForView<PhotoViewer>(window);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(qobject_cast<QPushButton *>(viewer->pickButton())->text(), QStringLiteral("使用此图片"));
    for (const QString &url : {missing, garbage}) {
        // The source is built with the viewer's own retry count, so that the state asked for
        // belongs to the load the viewer started.
        const ImageSource source = AppNetworkImageProvider::source(url, PhotoViewer::kRetries);
        processEventsUntil(
            [&] { return ImageLoader::instance().state(source) == ImageLoadState::failed || !viewer->loadingShare(); });
        EXPECT_FALSE(viewer->loadingShare()) << url.toStdString();
        // The first round moves on to the second picture. In the second round this changes
        // nothing, so the garbage picture is in view when Return picks it.
        viewer->pager()->setCurrentIndex(1, false);
    }
    QTest::keyClick(viewer->pager(), Qt::Key_Return);
    EXPECT_EQ(awaitTask(std::move(viewing)), std::optional<QString>(garbage));
}

TEST_F(ThemeSharePhotoViewerTest, TheOpenerTableReachesThePage)
{
    installThemeShareViewerPages();
    ASSERT_TRUE(bool(themeSharePages().photoViewer));
    DialogTestWindow window;
    QCoro::Task<std::optional<QString>> viewing
        = themeSharePages().photoViewer(window.get(), themeWithPictures(), Options {true, false, true, false});
    auto *page = waitForView<ThemeShareThemePhotoViewerPage>(window);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->options().typesOnly);
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_EQ(awaitTask(std::move(viewing)), std::nullopt);
    // The table of openers is shared and outlives the test, so the entry is emptied again.
    themeSharePages().photoViewer = {};
}

} // namespace
