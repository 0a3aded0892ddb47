// A theme's detail page as a real X server shows it inside the main window,
// light and dark: a server theme as a visitor sees it, the user's own saved
// theme, the staff view with the review panel, the bill-type set page and
// the category sheet. Each picture is kept under build/tests/screen for a
// person to look at.
#include "screen/appearance_screen_test.h"

#include "app/pimo_app.h"
#include "common/digests.h"
#include "core/controllers/user_controller.h"
#include "core/http/http_controller.h"
#include "features/functions/theme_share/theme_share_bill_type_detail_page.h"
#include "features/functions/theme_share/theme_share_detail_page.h"
#include "support/fake_theme_market.h"
#include "support/signed_in_user.h"
#include "widgets/carousel_view.h"
#include "widgets/guided_tour.h"
#include "widgets/image_loader.h"

#include <QBuffer>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// A phone-shaped picture of a home screen, kept in the picture cache under
// `address` so that the page shows it as if it had been downloaded.
void cachePreview(const QString &address, const QColor &tint)
{
    // A title bar in the tint over a pale page of three cards.
    QImage picture(360, 640, QImage::Format_RGB32);
    picture.fill(tint.lighter(185));
    QPainter painter(&picture);
    painter.fillRect(QRect(0, 0, 360, 56), tint);
    painter.setRenderHint(QPainter::Antialiasing);
    // The cards follow one another with a gap of 14: the tops are 72, then 72 + 140 + 14 = 226,
    // then 226 + 90 + 14 = 330. The last one ends at 590, inside the height of 640.
    int top = 72;
    for (const int height : {140, 90, 260}) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(16, top, 328, height), 14, 14);
        painter.setBrush(tint.lighter(130));
        painter.drawEllipse(QRectF(32, top + 16, 36, 36));
        top += height + 14;
    }
    // Painting has to be over before the picture is saved below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Opening a file does not create missing folders, so the cache folder is made first.
    QDir().mkpath(ImageLoader::cacheFolder());
    // The file is named by the MD5 of the address, so an address passed here must match the one in
    // the theme's preview_images character for character.
    QFile file(QDir(ImageLoader::cacheFolder()).filePath(generateMD5(address)));
    // A failed assertion leaves only this helper. As it is called from SetUp, GoogleTest then does
    // not run the test body.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Runs the detail pages against a fake theme market. SetUp points the HTTP layer at the fake
// server and places the preview pictures in the cache, addServerTheme fills the market, and
// openDetail opens a page and waits for its content. The base URL and the signed-in user belong to
// singletons, so TearDown puts them back.
class ThemeDetailScreenTest : public AppearanceScreenTest
{
protected:
    void SetUp() override
    {
        AppearanceScreenTest::SetUp();
        if (IsSkipped())
            return;
        // Remembered before it is replaced, because TearDown restores it.
        savedBaseUrl_ = HttpController::instance().baseUrl();
        HttpController::instance().setBaseUrl(server_.baseUrl());
        // The loader is cleared before the new pictures are placed, never after, so that clearing
        // cannot take them away again.
        ImageLoader::instance().clear();
        // The three addresses are those addServerTheme lists as previews, and each gets its own
        // tint so the slides can be told apart.
        cachePreview(QStringLiteral("https://img.example.com/s1.png"), QColor(0xFF7E57C2));
        cachePreview(QStringLiteral("https://img.example.com/s2.png"), QColor(0xFF26A69A));
        cachePreview(QStringLiteral("https://img.example.com/s3.png"), QColor(0xFFFFA000));
    }
    void TearDown() override
    {
        signInForTest(0);
        HttpController::instance().setBaseUrl(savedBaseUrl_);
        AppearanceScreenTest::TearDown();
    }

    // Adds a theme that differs from the others only in status and author, and returns the id the
    // market gave it. The test uses status 1 for a published theme and 0 for one awaiting review.
    qint64 addServerTheme(int status, qint64 author)
    {
        // Of the five bill types, b and c name a as their pid. That makes three at the top level,
        // a, d and e, with two children under a; e is the only one marked as income.
        return market_.addTheme(Json {
            {"title", "晴天手账 · 把每一笔都记得明明白白，清爽的配色和简洁的卡片"},
            {"status", status},
            {"user", {{"uid", author}, {"name", "小栗子"}}},
            {"preview_images",
             "https://img.example.com/s1.png,https://img.example.com/s2.png,"
             "https://img.example.com/s3.png"},
            {"settings", {{"app.floatAdd", false}, {"bill.calc", false}, {"iconStyle", "flat"}}},
            {"layout", Json::array({{{"type", "CardType.book3"}, {"shape", "CardShape.rectangle"}, {"params", {}}}})},
            {"has_bill_types", true},
            {"bill_types",
             Json::array({{{"id", "a"}, {"name", "餐饮"}, {"icon", "canyin"}, {"useWord", false}},
                          {{"id", "b"}, {"name", "早餐"}, {"pid", "a"}, {"icon", "zaocan"}, {"useWord", false}},
                          {{"id", "c"}, {"name", "午餐"}, {"pid", "a"}, {"icon", "wucan"}, {"useWord", false}},
                          {{"id", "d"}, {"name", "交通"}, {"icon", "jiaotong"}, {"useWord", false}},
                          {{"id", "e"}, {"name", "工资"}, {"icon", "gongzi"}, {"useWord", false}, {"income", 1}}})},
        });
    }

    // Opens the page and returns it while it is still showing. The task goes into pending_ because
    // a local one would be destroyed on return, with the page still open.
    ThemeShareDetailPage *openDetail(const ThemeShareBean &theme, bool remote)
    {
        pending_.emplace_back(ThemeShareDetailPage::show(app.get(), theme, remote, std::nullopt));
        ThemeShareDetailPage *page = waitForShown<ThemeShareDetailPage>();
        // A remote theme may be passed with nothing but its id, so the content has to come from
        // the server first; the bill types show that it has. A local theme is passed complete and
        // needs no wait.
        if (page && remote)
            processEventsUntil([page] { return page->theme().billTypeCount() > 0; });
        return page;
    }

    // Has to stay above market_, which is built from it: members are constructed in the order of
    // their declaration.
    FakeServer server_;
    FakeThemeMarket market_ {server_};
    QString savedBaseUrl_;
    // Tasks of the detail pages opened so far, kept until the fixture goes. Being declared last,
    // they are destroyed before the market and the server.
    std::vector<QCoro::Task<bool>> pending_;
};

TEST_P(ThemeDetailScreenTest, ServerLocalAndStaffDetailPagesShowWhatTheyPaint)
{
    openMainWindow();
    app->resize(1200, 900);
    drainEvents();
    // User 7 looks at themes written by user 9, so the first page is a visitor's view. The market
    // is told of the same user, to agree with the app.
    signInForTest(7);
    market_.setUser(7);

    const qint64 published = addServerTheme(1, 9);
    ThemeShareBean shown;
    // Only the id is set; title, previews and bill types must come from the server.
    shown.id = published;
    ThemeShareDetailPage *page = openDetail(shown, true);
    ASSERT_NE(page, nullptr);
    // The tour waits for its second; the picture is of the page itself.
    page->tour()->finish();
    drainEvents();
    expectPageShown(page, QStringLiteral("theme-detail-server"));
    // The three preview pictures take indexes 0 to 2, so index 3 is the slide with the bill types.
    page->carousel()->setCurrentIndex(3, false);
    drainEvents();
    expectPageShown(page, QStringLiteral("theme-detail-server-bill-types"));
    closeWithEscape(page);

    // Turns the market's copy into what a theme of the user's own looks like: id 0, no author and
    // no title. The remaining content is kept, so the page can be opened without asking the
    // server.
    ThemeShareBean local = ThemeShareBean::fromJson(*market_.theme(published));
    local.id = 0;
    local.user.reset();
    local.title.reset();
    ThemeShareDetailPage *mine = openDetail(local, false);
    ASSERT_NE(mine, nullptr);
    expectPageShown(mine, QStringLiteral("theme-detail-local"));
    closeWithEscape(mine);

    // The user is copied, changed and set back as a whole. The copy holds a value only because a
    // user was signed in above, and the flag must be set before the page that depends on it is
    // opened.
    std::optional<UserBean> staff = UserController::instance().user().get();
    staff->isStaff = true;
    UserController::instance().user().set(staff);
    ThemeShareBean waiting;
    waiting.id = addServerTheme(0, 9);
    ThemeShareDetailPage *review = openDetail(waiting, true);
    ASSERT_NE(review, nullptr);
    // The tour belongs to the page, so finishing it on the first one does not cover this one.
    review->tour()->finish();
    drainEvents();
    expectPageShown(review, QStringLiteral("theme-detail-staff"));

    // Offers four categories by id and name with id 2 chosen in advance, so the picture shows both
    // chosen and unchosen ones.
    QCoro::Task<std::optional<QSet<qint64>>> sheet = ThemeShareCategoryChooseSheet::show(review,
                                                                                         {{1, QStringLiteral("简约")},
                                                                                          {2, QStringLiteral("可爱")},
                                                                                          {3, QStringLiteral("商务")},
                                                                                          {4, QStringLiteral("清新")}},
                                                                                         QSet<qint64> {2});
    auto *categories = waitForShown<ThemeShareCategoryChooseSheet>();
    ASSERT_NE(categories, nullptr);
    expectPageShown(categories, QStringLiteral("theme-detail-category-sheet"));
    // Closed from the top down: the sheet lies over the review page, so it goes first.
    closeWithEscape(categories);
    closeWithEscape(review);

    // Read afresh from the market, because the local copy above has lost its id, author and title.
    // With onlyBillTypes set, the published theme stands for a set of bill types alone.
    ThemeShareBean set = ThemeShareBean::fromJson(*market_.theme(published));
    set.onlyBillTypes = true;
    QCoro::Task<> types = ThemeShareBillTypeDetailPage::show(app.get(), set);
    auto *typesPage = waitForShown<ThemeShareBillTypeDetailPage>();
    ASSERT_NE(typesPage, nullptr);
    expectPageShown(typesPage, QStringLiteral("theme-detail-bill-type-set"));
    closeWithEscape(typesPage);
}

// The whole walk runs once per appearance, and each run has a fixture, and so a market, of its
// own.
INSTANTIATE_TEST_SUITE_P(Appearance, ThemeDetailScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

} // namespace
