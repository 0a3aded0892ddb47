// The photo gallery against the fake photo service: browse paging by
// scrolling, searches with their translation and end, late answers of an
// older search, the key sent only to the API, and the preview's actions.
#include "features/functions/gallery/gallery_page.h"

#include "core/http/baidu_ocr.h"
#include "features/functions/gallery/photo_view_page.h"
#include "support/dialog_test_window.h"
#include "support/fake_server.h"
#include "support/recording_toasts.h"
#include "support/scoped_static_site.h"
#include "widgets/gallery_save_util.h"
#include "widgets/zoom_picture_pager.h"
#include "widgets/zy_text_field.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

// The key is 43 characters long, which SetUp checks first. It holds only letters, digits, "-" and
// "_", so it reads the same in a query string as in the settings.
const QString kGalleryKey = QStringLiteral("AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_abcde");

// Each test opens the real page in a test window, with the settings pointing the photo API and the
// translation at one local server. The server records the requests, the toasts are recorded too,
// and the tests compare both with what the page shows. The plain number fields at the end steer
// the photo answers.
class GalleryPageTest : public ::testing::Test
{
protected:
    // The handlers must stand before a page opens, because the page asks for its first photos by
    // itself. A fatal assertion here makes gtest skip the test body.
    void SetUp() override
    {
        ASSERT_EQ(kGalleryKey.size(), 43);
        setToastPresenter(&toasts);
        servePhotos(QStringLiteral("/photos"));
        servePhotos(QStringLiteral("/search/photos"));
        server.on(QStringLiteral("GET"), QStringLiteral("/img/sample.png"), [](const FakeRequest &) {
            return FakeResponse {200, samplePng(), "image/png"};
        });
    }

    // The presenter and the chooser live outside the fixture. They are cleared here, before the
    // members are destroyed, so that no pointer to toasts stays behind for the next test.
    void TearDown() override
    {
        setToastPresenter(nullptr);
        GallerySaveUtil::setLocationChooser(nullptr);
    }

    // Pages of `perPage` photos, as many pages as `pages` says (search) or
    // until `browseEnd` (browse: that page and the later ones are empty).
    void servePhotos(const QString &path)
    {
        // The handler reads searchPages, browseEnd, perPage and the size fields at each request,
        // so a test can change them after SetUp and the next answer follows. The path is captured
        // by value because the handler runs long after this call returns.
        server.on(QStringLiteral("GET"), path, [this, path](const FakeRequest &request) {
            const int page = request.query.queryItemValue(QStringLiteral("page")).toInt();
            const bool isSearch = path == QLatin1String("/search/photos");
            nlohmann::json photos = nlohmann::json::array();
            // The two limits differ: searchPages is the last page with photos, browseEnd the first
            // one without. With searchPages 3, page 3 is still full; with browseEnd 5, page 4 is
            // full and page 5 is an empty array.
            const int count = (isSearch ? page <= searchPages : page < browseEnd) ? perPage : 0;
            for (int index = 0; index < count; ++index) {
                // The name tells the source, the page and the place in it, so "s3_0" is the first
                // photo of search page 3. Tests check the order of the grid by these names.
                const std::string name = (isSearch ? "s" : "b") + std::to_string(page) + "_" + std::to_string(index);
                // The doubled braces matter: a list of pairs that start with a string becomes a
                // JSON object, while a bare {"name", name} would become an array of two strings.
                nlohmann::json entry {{"urls",
                                       {{"thumb", ""},
                                        {"regular", server.baseUrl().toStdString() + "/img/sample.png"}}},
                                      {"user", {{"name", name}}}};
                // The index counts within a page, so 0 leaves the size out of the first photo of
                // every page, and -1 matches none.
                if (index != unsizedIndex) {
                    entry["width"] = 300;
                    entry["height"] = photoHeight;
                }
                photos.push_back(entry);
            }
            // A search answers an object with its page count and results, browsing a bare array.
            // Browsing therefore has no total, and only an empty page can mark its end.
            const nlohmann::json body
                = isSearch ? nlohmann::json {{"total_pages", searchPages}, {"results", photos}} : photos;
            return FakeResponse {200, QByteArray::fromStdString(body.dump())};
        });
    }

    // The picture is 8 by 6, a size the save test looks for again in the written file.
    static QByteArray samplePng()
    {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // The task goes into a member because it finishes only when the gallery closes, long after
    // this returns. A test that picks a photo reads the result from there.
    GalleryPage *openGallery()
    {
        pending = std::make_unique<QCoro::Task<std::optional<PhotoBean>>>(GalleryPage::show(window.get()));
        GalleryPage *page = window.settledView<GalleryPage>();
        EXPECT_NE(page, nullptr);
        settle(page);
        return page;
    }

    // Waits until the page asks for nothing more.
    void settle(GalleryPage *page)
    {
        // One wait is not enough: laying out the photos of a finished load can show that the
        // window is not yet full and start the next load. The events processed in between give it
        // that chance, and the second wait covers it.
        processEventsUntil([page] { return !page->isLoading(); });
        QApplication::processEvents();
        processEventsUntil([page] { return !page->isLoading(); });
    }

    // Repeats are kept and the list spans the whole test, so a page asked twice shows up, and so
    // do the pages of an earlier search.
    QList<int> pagesAskedOf(const QString &path) const
    {
        QList<int> pages;
        for (const FakeRequest &request : server.requestsTo(path))
            pages.append(request.query.queryItemValue(QStringLiteral("page")).toInt());
        return pages;
    }

    // Setting the text alone does not stand for a search; Return in the inner line edit submits
    // it. An empty text takes the page back to browsing. ASSERT_NE needs a function returning
    // void, as this one does.
    void search(GalleryPage *page, const QString &text)
    {
        page->searchField()->controller()->setText(text);
        auto *editor = qobject_cast<QLineEdit *>(page->searchField()->editor());
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Return);
        settle(page);
    }

    void scrollToEnd(GalleryPage *page)
    {
        // The grid, its page and the scroll area lay out one after another.
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
        // The maximum is right only after the layout rounds above; read earlier, it would be the
        // end of the old, shorter grid. QScrollBar signals only a changed value, so a call at an
        // unchanged end moves nothing.
        QScrollBar *bar = page->scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
        settle(page);
    }

    // The server comes first because the settings below read its address while they are built, and
    // it is destroyed after all the other members.
    FakeServer server;
    ScopedAppSettings settings {{"photo_api_host", server.baseUrl()},
                                {"photo_access_key", kGalleryKey},
                                {"translate_endpoint", server.baseUrl()},
                                {"translate_app_id", QStringLiteral("2024")},
                                {"translate_key", QStringLiteral("secret")}};
    RecordingToasts toasts;
    // The tests count on this size: 20 square photos do not fill it, but 40 do.
    DialogTestWindow window {QSize(800, 600)};
    // Declared after the window, so the task is destroyed before it.
    std::unique_ptr<QCoro::Task<std::optional<PhotoBean>>> pending;
    // This has to match the per_page value the page sends, which the browse test checks to be 20.
    int perPage = 20;
    int searchPages = 1;
    int browseEnd = 1000;
    int unsizedIndex = -1;
    // Against the fixed width of 300, this makes the photos square; 225 would give a ratio of
    // 0.75.
    int photoHeight = 300;
};

TEST_F(GalleryPageTest, BrowsePagesLoadOnceEachAsTheGridNearsItsEndUntilAnEmptyPage)
{
    // Pages 1 to 4 now hold 20 photos each and page 5 none, so the whole list is 80 photos long.
    browseEnd = 5;
    GalleryPage *page = openGallery();
    ASSERT_NE(page, nullptr);
    // Page 1 does not fill the window, so page 2 follows at once.
    EXPECT_EQ(pagesAskedOf(QStringLiteral("/photos")), (QList<int> {1, 2}));
    EXPECT_EQ(page->photos().size(), 40);
    EXPECT_FALSE(page->isSearchMode());
    EXPECT_FALSE(page->isEndLineShown());

    scrollToEnd(page);
    EXPECT_EQ(pagesAskedOf(QStringLiteral("/photos")), (QList<int> {1, 2, 3}));
    // Scrolling again at once asks nothing twice.
    scrollToEnd(page);
    // Each scroll brings at most one more page: the first of these two asks for page 4, the second
    // for page 5, which adds no photos.
    scrollToEnd(page);
    EXPECT_EQ(pagesAskedOf(QStringLiteral("/photos")), (QList<int> {1, 2, 3, 4, 5}));
    EXPECT_EQ(page->photos().size(), 80);
    // Page 5 came back empty: the list ends instead of asking for ever.
    scrollToEnd(page);
    EXPECT_FALSE(page->canLoadMore());
    EXPECT_EQ(pagesAskedOf(QStringLiteral("/photos")).size(), 5);

    // Every request carried the key and 20 a page; the grid kept the order.
    for (const FakeRequest &request : server.requestsTo(QStringLiteral("/photos"))) {
        EXPECT_EQ(request.query.queryItemValue(QStringLiteral("client_id")), kGalleryKey);
        EXPECT_EQ(request.query.queryItemValue(QStringLiteral("per_page")), QStringLiteral("20"));
    }
    // Positions count from 0, so 20 is the first photo of page 2, and 79 is the last of page 4.
    EXPECT_EQ(page->photos().at(20).author, QStringLiteral("b2_0"));
    EXPECT_EQ(page->cellAt(79)->accessibleName(), QStringLiteral("b4_19"));
}

TEST_F(GalleryPageTest, SearchesTranslateAndEndAtTheirLastPage)
{
    // The page has to send the "dst" text of this answer as its query, not the typed word.
    server.reply(QStringLiteral("GET"), QLatin1String(BaiduOcr::kPath),
                 FakeResponse {200, R"({"trans_result":[{"src":"咖啡","dst":"coffee"}]})"});
    GalleryPage *page = openGallery();
    ASSERT_NE(page, nullptr);

    // One page: the end line, and never a second page.
    search(page, QStringLiteral("咖啡"));
    EXPECT_TRUE(page->isSearchMode());
    EXPECT_EQ(pagesAskedOf(QStringLiteral("/search/photos")), (QList<int> {1}));
    ASSERT_EQ(server.requestsTo(QStringLiteral("/search/photos")).size(), 1);
    // FullyDecoded undoes all percent encoding, so the comparison is with plain text.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/search/photos"))
                  .first()
                  .query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded),
              QStringLiteral("coffee"));
    EXPECT_EQ(page->photos().size(), 20);
    EXPECT_TRUE(page->isEndLineShown());
    scrollToEnd(page);
    EXPECT_EQ(pagesAskedOf(QStringLiteral("/search/photos")), (QList<int> {1}));

    // Three pages: 1 and 2 fill past the window, 3 after scrolling, each once.
    searchPages = 3;
    // From here on each translation fails, while the photo searches still succeed.
    server.reply(QStringLiteral("GET"), QLatin1String(BaiduOcr::kPath), FakeResponse {500, "{}"});
    search(page, QStringLiteral("山"));
    EXPECT_FALSE(page->isEndLineShown());
    scrollToEnd(page);
    scrollToEnd(page);
    scrollToEnd(page);
    const QList<FakeRequest> asked = server.requestsTo(QStringLiteral("/search/photos"));
    // The first 1 belongs to the search before; the new one asked for 1, 2 and 3. Three scrolls
    // gave no page 4, since the answer's total_pages is 3.
    EXPECT_EQ(pagesAskedOf(QStringLiteral("/search/photos")), (QList<int> {1, 1, 2, 3}));
    // A failed translation searches the text as typed.
    EXPECT_EQ(asked.last().query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded), QStringLiteral("山"));
    EXPECT_EQ(page->photos().size(), 60);
    EXPECT_EQ(page->photos().at(40).author, QStringLiteral("s3_0"));
    EXPECT_TRUE(page->isEndLineShown());

    // A cleared field browses again from page 1.
    const qsizetype browsed = server.requestsTo(QStringLiteral("/photos")).size();
    search(page, QString());
    EXPECT_FALSE(page->isSearchMode());
    EXPECT_EQ(server.requestsTo(QStringLiteral("/photos")).at(browsed).query.queryItemValue(QStringLiteral("page")),
              QStringLiteral("1"));
    EXPECT_EQ(page->photos().first().author, QStringLiteral("b1_0"));
    EXPECT_FALSE(page->isEndLineShown());
    // The failed translation above stayed silent too.
    EXPECT_TRUE(toasts.messages.isEmpty());
}

TEST_F(GalleryPageTest, ANewSearchDropsTheLateAnswerOfTheOldOneAndBadAnswersToast)
{
    unsizedIndex = 0;
    photoHeight = 225;
    // The first browse request stays unanswered until releaseHeld, so its answer, a single photo
    // named "late", arrives after the search has filled the grid.
    server.holdAnswers(QStringLiteral("GET"), QStringLiteral("/photos"), [](const FakeRequest &) {
        nlohmann::json photos = nlohmann::json::array();
        photos.push_back({{"urls", {{"thumb", "https://127.0.0.1:9/late.jpg"}}}, {"user", {{"name", "late"}}}});
        return FakeResponse {200, QByteArray::fromStdString(photos.dump())};
    });
    // openGallery is no use here: it waits for loading to end, which the held answer prevents.
    pending = std::make_unique<QCoro::Task<std::optional<PhotoBean>>>(GalleryPage::show(window.get()));
    GalleryPage *page = window.settledView<GalleryPage>();
    ASSERT_NE(page, nullptr);
    // The browse request must have reached the server before the search starts, or there would be
    // no old answer to come late.
    ASSERT_TRUE(processEventsUntil([this] { return server.heldCount() == 1; }));
    EXPECT_TRUE(page->isSpinning());

    search(page, QStringLiteral("sea"));
    ASSERT_EQ(page->photos().size(), 20);
    server.releaseHeld();
    processEventsUntil([this] { return server.heldCount() == 0; });
    // A dropped answer leaves no sign to wait for. heldCount only tells that the server let it go,
    // so the page gets a little time to receive it.
    QTest::qWait(50);
    settle(page);
    for (const PhotoBean &photo : page->photos())
        EXPECT_NE(photo.author, QStringLiteral("late"));
    EXPECT_EQ(page->photos().size(), 20);
    EXPECT_FALSE(page->isSpinning());

    // The photo without a size is square in the grid; the others keep theirs.
    const QWidget *unsized = page->cellAt(0);
    const QWidget *sized = page->cellAt(1);
    ASSERT_TRUE(unsized && sized);
    EXPECT_EQ(unsized->width(), unsized->height());
    // The size sent was 300 by 225, so a cell 200 wide should be 150 high, give or take a pixel of
    // rounding.
    EXPECT_NEAR(sized->height(), sized->width() * 0.75, 1);

    // An answer without a photo list toasts and keeps what was loaded.
    server.reply(QStringLiteral("GET"), QStringLiteral("/search/photos"), FakeResponse {503, "busy"});
    searchPages = 5;
    search(page, QStringLiteral("sky"));
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("网络异常或服务器无响应")});
    // The photos of the "sea" search are gone: a new search whose first page fails leaves an empty
    // list.
    EXPECT_TRUE(page->photos().isEmpty());
}

TEST_F(GalleryPageTest, ThePreviewUsesAPhotoAndSavesWithoutTheKey)
{
    GalleryPage *page = openGallery();
    ASSERT_NE(page, nullptr);
    ASSERT_GE(page->photos().size(), 3);

    // Enter on the third cell opens the preview there.
    page->cellAt(0)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page->cellAt(0), Qt::Key_Right);
    // The second key goes to whichever widget has the focus, so the walk reaches the third cell
    // only if the first key really moved it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    ASSERT_EQ(QApplication::focusWidget(), page->cellAt(2));
    QTest::keyClick(page->cellAt(2), Qt::Key_Return);
    PhotoViewPage *preview = window.settledView<PhotoViewPage>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->currentIndex(), 2);
    QTest::keyClick(preview->pager(), Qt::Key_Right);
    EXPECT_EQ(preview->currentIndex(), 3);
    // The two actions read the same in every language.
    EXPECT_EQ(preview->findChild<QPushButton *>(QStringLiteral("photoViewSave"))->text(), QStringLiteral("保存到相册"));

    // Saving: the picture host gets no key; a cancelled folder choice says so.
    GallerySaveUtil::setLocationChooser(
        [](QString, QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
    awaitTask(preview->onSaveGallery());
    // (The pager loads the same address to show it.)
    ASSERT_FALSE(server.requestsTo(QStringLiteral("/img/sample.png")).isEmpty());
    for (const FakeRequest &request : server.requestsTo(QStringLiteral("/img/sample.png")))
        EXPECT_FALSE(request.query.hasQueryItem(QStringLiteral("client_id")));
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("操作已取消")});

    // A chosen folder gets the picture's bytes.
    QTemporaryDir folder;
    // The chooser holds the folder by reference, and the folder ends with this test body; TearDown
    // then drops the chooser.
    GallerySaveUtil::setLocationChooser(
        [&folder](QString, QString name) -> QCoro::Task<std::optional<QString>> { co_return folder.filePath(name); });
    awaitTask(preview->onSaveGallery());
    const QStringList saved = QDir(folder.path()).entryList(QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    // Reading the file back as an image of the served size shows that the picture itself was
    // written, not an empty file or an error text.
    EXPECT_EQ(QImage(QDir(folder.path()).filePath(saved.first())).size(), QSize(8, 6));

    // "使用图片" closes the preview and the gallery with the photo in view.
    QTest::keyClick(preview->pager(), Qt::Key_Return);
    window.waitUntilClear();
    // Checked before awaiting, so a gallery that closed without a result fails here.
    ASSERT_TRUE(pending->isReady());
    // The result is moved out, so pending holds nothing usable afterwards.
    const std::optional<PhotoBean> chosen = awaitTask(std::move(*pending));
    ASSERT_TRUE(chosen);
    // The preview opened at index 2 and moved one on, so the photo is the one at index 3 of page
    // 1.
    EXPECT_EQ(chosen->author, QStringLiteral("b1_3"));
    EXPECT_EQ(chosen->regular, server.baseUrl() + QStringLiteral("/img/sample.png"));
}

TEST_F(GalleryPageTest, WithoutAValidHostOrKeyNothingIsSent)
{
    // These settings are applied over the fixture's before the page opens. The key remains the
    // good one, so the host alone has to stop the requests.
    ScopedAppSettings broken {{"photo_api_host", QStringLiteral("http://photos.example.com")},
                              {"photo_access_key", kGalleryKey}};
    GalleryPage *page = openGallery();
    ASSERT_NE(page, nullptr);
    // This looks at requests to every path, so a translation or picture request would fail it too.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(page->photos().isEmpty());
    // A failed request shows nothing.
    EXPECT_TRUE(toasts.messages.isEmpty());
}

} // namespace
