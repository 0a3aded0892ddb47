/*
 * Runs the theme list controller against a fake market server, so each refresh, further page, like
 * and delete goes through the real HTTP layer. The fixture points the shared HttpController at
 * that server and signs the same user in on both sides; the tests then await the controller's
 * tasks and compare its list, page and hasMore with what the server was asked. Likes also travel
 * between controllers over the application event bus, so those tests drain events before they
 * look. The HTTP controller, the sign-in and the toast presenter are shared by the process, and
 * the fixture resets the last two after each test.
 */
#include "features/functions/theme_share/theme_share_controller.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "core/http/http_controller.h"
#include "support/await_task.h"
#include "support/fake_theme_market.h"
#include "support/recording_toasts.h"
#include "support/signed_in_user.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

constexpr qint64 kMe = 41;
constexpr qint64 kOther = 42;

class ThemeShareControllerTest : public ::testing::Test
{
protected:
    // The client's sign-in and the market's user must be the same id, since ownership and likes
    // are judged on both sides.
    void SetUp() override
    {
        HttpController::instance().setBaseUrl(server.baseUrl());
        setToastPresenter(&toasts);
        signInForTest(kMe);
        market.setUser(kMe);
    }
    // The presenter is taken back first because it points at a member of this fixture. The network
    // is released while the fake server still exists, as members are destroyed only after
    // TearDown.
    void TearDown() override
    {
        setToastPresenter(nullptr);
        signInForTest(0);
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
    }

    // `count` themes of category 1 by `author`.
    QList<qint64> addThemes(int count, qint64 author = kOther, bool billTypes = false)
    {
        QList<qint64> ids;
        for (int i = 0; i < count; ++i) {
            Json theme {{"title", "t" + std::to_string(i)},
                        {"categories", {1}},
                        {"status", 1},
                        {"user", {{"uid", author}, {"name", "a"}}}};
            if (billTypes) {
                theme["has_bill_types"] = true;
                theme["bill_types"] = Json::array({{{"id", "a"}, {"name", "餐饮"}}});
            }
            ids.append(market.addTheme(theme));
        }
        return ids;
    }

    int requestsTo(const QString &path) const { return int(server.requestsTo(path).size()); }

    // Declared before the market, which is built on it and therefore has to be destroyed first.
    FakeServer server;
    FakeThemeMarket market {server};
    RecordingToasts toasts;
};

TEST_F(ThemeShareControllerTest, PagesOfTwentyUntilTheServerSaysNoMore)
{
    addThemes(25);
    ThemeShareController controller(ThemeShareSourceType::market, 1);
    awaitTask(controller.refresh());
    EXPECT_EQ(controller.themes.get().size(), 20);
    EXPECT_TRUE(controller.hasMore);
    awaitTask(controller.loadmore());
    // 25 themes make a page of 20 and a last page of 5, which is appended to the first.
    EXPECT_EQ(controller.themes.get().size(), 25);
    EXPECT_EQ(controller.page, 2);
    EXPECT_FALSE(controller.hasMore);
    // The count is taken before the extra loadmore, so an unchanged count proves that the call
    // ended without asking the server.
    const int sent = requestsTo(QStringLiteral("/theme_share/themes/"));
    awaitTask(controller.loadmore());
    EXPECT_EQ(requestsTo(QStringLiteral("/theme_share/themes/")), sent) << "no page after the last";

    const Json params = requestParams(server.requestsTo(QStringLiteral("/theme_share/themes/")).first());
    EXPECT_EQ(params.value("category_id", Json()), "1");
    EXPECT_EQ(params.value("page_size", Json()), "20");
    EXPECT_EQ(params.value("sort_by", Json()), "1");

    // A page without "has_more" ends paging.
    market.setSendHasMore(false);
    awaitTask(controller.refresh());
    EXPECT_FALSE(controller.hasMore);
    // A refresh starts over at page 1 and replaces the list: the 25 themes go back to 20.
    EXPECT_EQ(controller.page, 1);
    EXPECT_EQ(controller.themes.get().size(), 20);

    // A refused page leaves the list as it was and shows the message.
    market.refuse(QStringLiteral("theme_share/themes/"), QStringLiteral("服务繁忙"));
    awaitTask(controller.refresh());
    EXPECT_EQ(controller.themes.get().size(), 20);
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("服务繁忙")});
}

TEST_F(ThemeShareControllerTest, APageAskedForBeforeARefreshIsDropped)
{
    // With 30 themes the second page is the last one, so the held answer would set hasMore to
    // false if it were applied.
    addThemes(30);
    ThemeShareController controller(ThemeShareSourceType::market, 1);
    awaitTask(controller.refresh());
    market.holdMarketPages();
    QCoro::Task<> stale = controller.loadmore();
    // Waits until the server really holds the request for page 2; otherwise the refresh could be
    // sent before it and nothing would be stale.
    ASSERT_TRUE(processEventsUntil([&] { return server.heldCount() == 1; }));
    // Lets new requests through while the one already held stays back, so the refresh is answered
    // before the older page.
    server.stopHolding(QStringLiteral("GET"), QStringLiteral("/theme_share/themes/"));
    awaitTask(controller.refresh());
    server.releaseHeld();
    awaitTask(std::move(stale));
    EXPECT_EQ(controller.themes.get().size(), 20);
    EXPECT_EQ(controller.page, 1);
    // The dropped last page said there was no more; the list still pages on.
    EXPECT_TRUE(controller.hasMore);
    awaitTask(controller.loadmore());
    EXPECT_EQ(controller.themes.get().size(), 30);
    EXPECT_FALSE(controller.hasMore);
}

TEST_F(ThemeShareControllerTest, LikesReachEveryOpenListAndOneRequestAtATime)
{
    const qint64 id = addThemes(1).first();
    ThemeShareController marketList(ThemeShareSourceType::market, 1);
    ThemeShareController liked(ThemeShareSourceType::myLike);
    awaitTask(marketList.refresh());
    awaitTask(liked.refresh());
    EXPECT_TRUE(liked.themes.get().isEmpty());

    const ThemeShareBean theme = marketList.themes.get().first();
    // QCoro tasks start running when called, so the second like begins while the first still waits
    // for its answer. Both get the same unliked copy of the theme, and only one request may go
    // out.
    QCoro::Task<> first = marketList.likeTheme(theme);
    QCoro::Task<> second = marketList.likeTheme(theme);
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    EXPECT_EQ(market.likeRequests(), 1);
    EXPECT_TRUE(marketList.themes.get().first().isLiked);
    EXPECT_EQ(marketList.themes.get().first().likeCount, 1);

    awaitTask(liked.refresh());
    ASSERT_EQ(liked.themes.get().size(), 1);
    // Unliking in the liked list removes it there; the market's copy waits
    // for its own refresh.
    awaitTask(liked.likeTheme(liked.themes.get().first()));
    drainEvents();
    EXPECT_TRUE(liked.themes.get().isEmpty());
    EXPECT_TRUE(marketList.themes.get().first().isLiked);

    // A detail page's unlike reaches every open list through the event.
    awaitTask(marketList.refresh());
    EXPECT_FALSE(marketList.themes.get().first().isLiked);
    awaitTask(marketList.likeTheme(marketList.themes.get().first()));
    awaitTask(liked.refresh());
    ASSERT_EQ(liked.themes.get().size(), 1);
    // The event carries the id, the new count and the liked flag. The market list takes over the
    // count of 0, while the liked list drops the theme.
    AppEventBus::instance().post(EventThemeShareLike {id, 0, false});
    drainEvents();
    EXPECT_TRUE(liked.themes.get().isEmpty());
    EXPECT_FALSE(marketList.themes.get().first().isLiked);
    EXPECT_EQ(marketList.themes.get().first().likeCount, 0);

    // A disposed controller no longer hears the event.
    marketList.dispose();
    // The count of 9 differs from the 0 in the list, so a controller that still listened would
    // show it.
    AppEventBus::instance().post(EventThemeShareLike {id, 9, true});
    drainEvents();
    EXPECT_EQ(marketList.themes.get().first().likeCount, 0);
}

TEST_F(ThemeShareControllerTest, AnUnlikeNeverTakesTheCountBelowZero)
{
    // The extra -1 offsets the one like given below: 1 - 1 = 0, which yields a theme that is liked
    // but has a count of 0.
    Json theme {{"categories", {1}}, {"extra_likes", -1}, {"user", {{"uid", kOther}}}};
    const qint64 id = market.addTheme(theme);
    ThemeShareController likeOnce(ThemeShareSourceType::market, 1);
    awaitTask(likeOnce.refresh());
    awaitTask(likeOnce.likeTheme(likeOnce.themes.get().first()));
    // A second controller reads the count from the server instead of keeping the one the first
    // controller worked out for itself.
    ThemeShareController controller(ThemeShareSourceType::market, 1);
    awaitTask(controller.refresh());
    ASSERT_EQ(controller.themes.get().first().id, id);
    ASSERT_TRUE(controller.themes.get().first().isLiked);
    ASSERT_EQ(controller.themes.get().first().likeCount, 0);
    awaitTask(controller.likeTheme(controller.themes.get().first()));
    EXPECT_FALSE(controller.themes.get().first().isLiked);
    // Taking one from 0 would give -1; the count stops at 0.
    EXPECT_EQ(controller.themes.get().first().likeCount, 0);
}

TEST_F(ThemeShareControllerTest, BillTypeModesShowOnlyThemesWithBillTypes)
{
    addThemes(2);
    addThemes(1, kOther, true);
    ThemeShareController controller(ThemeShareSourceType::market, 1);
    awaitTask(controller.refresh());
    // The mode filters the list already loaded: realThemes gives another result after a mere
    // change of mode, with no refresh in between.
    controller.likedPageMode = 1;
    EXPECT_EQ(controller.realThemes().size(), 3);
    controller.likedPageMode = 3;
    ASSERT_EQ(controller.realThemes().size(), 1);
    EXPECT_TRUE(controller.realThemes().first().hasBillTypes);
}

TEST_F(ThemeShareControllerTest, OnlyTheAuthorsDeleteIsSent)
{
    addThemes(1, kOther);
    addThemes(1, kMe);
    ThemeShareController controller(ThemeShareSourceType::market, 1);
    awaitTask(controller.refresh());
    const ThemeShareBean others = controller.themes.get().at(0);
    const ThemeShareBean mine = controller.themes.get().at(1);
    // Someone else's theme is turned down before any request is made, with false as the answer and
    // no toast.
    EXPECT_FALSE(awaitTask(controller.deleteTheme(others)));
    int deletes = 0;
    for (const FakeRequest &request : server.requests())
        deletes += request.method == QLatin1String("DELETE");
    EXPECT_EQ(deletes, 0);
    EXPECT_TRUE(toasts.messages.isEmpty());

    EXPECT_TRUE(awaitTask(controller.deleteTheme(mine)));
    EXPECT_EQ(controller.themes.get().size(), 1);
    EXPECT_FALSE(market.theme(mine.id));
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("删除成功")});
}

} // namespace
