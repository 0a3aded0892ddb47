// The category market and its icon search against the fake theme market:
// pages of 200, one request at a time, the checked hits, the grid, where a
// hit leads, and the market's order menu and share button.
#include "features/functions/theme_share/bill_type_icon_search_bar_delegate.h"
#include "features/functions/theme_share/theme_share_bill_type_market_page.h"
#include "features/functions/theme_share/theme_share_controller.h"
#include "features/functions/theme_share/theme_share_pages.h"

#include "common/action_sheet_dialog.h"
#include "core/http/http_controller.h"
#include "support/await_task.h"
#include "support/click_sound_recorder.h"
#include "support/dialog_test_window.h"
#include "support/fake_theme_market.h"
#include "support/recording_toasts.h"
#include "support/signed_in_user.h"
#include "support/test_environment.h"
#include "widgets/empty_view.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

const QString kIconPath = QStringLiteral("/theme_share/bill_type_icons/");

class BillTypeIconMarketTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HttpController::instance().setBaseUrl(server.baseUrl());
        setToastPresenter(&toasts);
        signInForTest(41);
        market.setUser(41);
    }
    void TearDown() override
    {
        setActionSheetPresenter({});
        themeSharePages().billTypeDetail = {};
        themeSharePages().listView = {};
        themeSharePages().myLikes = {};
        setToastPresenter(nullptr);
        signInForTest(0);
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
    }

    QList<Json> iconQueries() const
    {
        QList<Json> queries;
        for (const FakeRequest &request : server.requestsTo(kIconPath))
            queries.append(requestParams(request));
        return queries;
    }

    FakeServer server;
    FakeThemeMarket market {server};
    RecordingToasts toasts;
};

TEST_F(BillTypeIconMarketTest, FourHundredFiftyHitsComeAsPagesOf200200And50)
{
    market.setIconHits(FakeThemeMarket::numberedIconHits(450));
    BillTypeIconSearchBarDelegate delegate(std::nullopt);
    awaitTask(delegate.search(QStringLiteral("图标")));
    ASSERT_TRUE(delegate.result.get());
    EXPECT_EQ(delegate.result.get()->results.size(), 200);
    EXPECT_EQ(delegate.result.get()->count, 450);
    EXPECT_TRUE(delegate.canLoadMore());
    awaitTask(delegate.loadMore());
    EXPECT_EQ(delegate.result.get()->results.size(), 400);
    awaitTask(delegate.loadMore());
    EXPECT_EQ(delegate.result.get()->results.size(), 450);
    EXPECT_EQ(delegate.page, 3);
    EXPECT_FALSE(delegate.canLoadMore()) << "after the third page nothing more is offered";
    awaitTask(delegate.loadMore());
    const QList<Json> queries = iconQueries();
    ASSERT_EQ(queries.size(), 3) << "no request past the count";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(queries.at(i).value("page", Json()), std::to_string(i + 1));
        EXPECT_EQ(queries.at(i).value("page_size", Json()), "200");
        EXPECT_EQ(queries.at(i).value("keyword", Json()), "图标");
    }
    EXPECT_EQ(BillTypeIconSearchBarDelegate::countText(450), QStringLiteral("共搜索到 450 个"));

    // A new query starts over from page 1.
    awaitTask(delegate.search(QStringLiteral("图标44")));
    EXPECT_EQ(delegate.page, 1);
    EXPECT_EQ(delegate.result.get()->count, 1 + 10) << "图标44 and 图标440..449";
    EXPECT_EQ(iconQueries().last().value("page", Json()), "1");
}

TEST_F(BillTypeIconMarketTest, ANewQueryCancelsTheRunningSearchWhoseEmptyAnswerAddsNothing)
{
    market.setIconHits(FakeThemeMarket::numberedIconHits(30));
    market.hangIconAnswers(1);
    BillTypeIconSearchBarDelegate delegate(std::nullopt);
    QCoro::Task<> first = delegate.search(QStringLiteral("图标1"));
    ASSERT_TRUE(processEventsUntil([&] { return server.requestsTo(kIconPath).size() == 1; }));
    awaitTask(delegate.search(QStringLiteral("图标2")));
    awaitTask(std::move(first));
    ASSERT_TRUE(delegate.result.get());
    EXPECT_EQ(delegate.result.get()->count, 11) << "图标2 and 图标20..29";
    EXPECT_EQ(delegate.result.get()->results.size(), 11);
    EXPECT_EQ(delegate.result.get()->results.first().name, QStringLiteral("图标2"));
    EXPECT_EQ(server.requestsTo(kIconPath).size(), 2);
}

TEST_F(BillTypeIconMarketTest, AFailedLaterPageKeepsTheHitsAndEndsPaging)
{
    market.setIconHits(FakeThemeMarket::numberedIconHits(450));
    BillTypeIconSearchBarDelegate delegate(std::nullopt);
    awaitTask(delegate.search(QString()));
    market.refuse(QStringLiteral("theme_share/bill_type_icons/"), QStringLiteral("忙"));
    awaitTask(delegate.loadMore());
    EXPECT_EQ(delegate.result.get()->results.size(), 200);
    EXPECT_EQ(delegate.result.get()->count, 0);
    EXPECT_EQ(delegate.page, 2) << "the page number moves on even for a failure";
    EXPECT_FALSE(delegate.canLoadMore());

    // A failed new query shows as no hits.
    market.refuse(QStringLiteral("theme_share/bill_type_icons/"), QStringLiteral("忙"));
    awaitTask(delegate.search(QStringLiteral("x")));
    ASSERT_TRUE(delegate.result.get());
    EXPECT_TRUE(delegate.result.get()->results.isEmpty());
}

TEST_F(BillTypeIconMarketTest, TheKeywordIsBoundedAndHitsAreCheckedAsData)
{
    const QString inlinePng = QStringLiteral(
        "data:image/png;base64,"
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    market.setIconHits({
        Json {{"name", "甲"}, {"icon", "file:/etc/passwd"}},
        Json {{"name", "乙"}, {"icon", "https://img.example/a.png"}},
        Json {{"name", "丙"}, {"icon", "../../secret"}},
        Json {{"name", "丁"}, {"icon", inlinePng.toStdString()}},
        Json {{"name", "戊"}, {"icon", "canyin"}, {"use_word", true}, {"theme_id", 9}},
    });
    BillTypeIconSearchBarDelegate delegate(std::nullopt);
    awaitTask(delegate.search(QString()));
    const QList<ThemeBillTypeIconBean> &hits = delegate.result.get()->results;
    ASSERT_EQ(hits.size(), 5);
    EXPECT_FALSE(hits.at(0).icon) << "a file is never taken from the server";
    EXPECT_EQ(hits.at(1).icon, QStringLiteral("https://img.example/a.png"));
    EXPECT_FALSE(hits.at(2).icon);
    EXPECT_EQ(hits.at(3).icon, inlinePng);
    EXPECT_EQ(hits.at(4).icon, QStringLiteral("canyin"));
    EXPECT_TRUE(hits.at(4).useWord);
    EXPECT_EQ(hits.at(4).themeId, 9);

    awaitTask(delegate.search(QString(150, QLatin1Char('k'))));
    EXPECT_EQ(iconQueries().last().value("keyword", std::string()).size(), 100u);
}

TEST_F(BillTypeIconMarketTest, TheGridHasTwelveColumnsAt800AndCellsThreeQuartersAsWideAsHigh)
{
    const struct
    {
        double width;
        int columns;
    } cases[] = {{800, 12}, {799, 12}, {803, 12}, {804, 13}, {1000, 16}, {400, 6}, {60, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(BillTypeIconSearchBarDelegate::columnsFor(c.width), c.columns) << c.width;

    market.setIconHits(FakeThemeMarket::numberedIconHits(30));
    BillTypeIconSearchBarDelegate delegate(std::nullopt);
    DialogTestWindow window(QSize(800, 600));
    QWidget *results = delegate.buildResults(window.window.get());
    results->setParent(window.window.get());
    results->setGeometry(0, 0, 800, 560);
    results->show();
    EXPECT_NE(results->findChild<EmptyView *>(), nullptr) << "nothing searched yet";
    awaitTask(delegate.search(QStringLiteral("图标")));
    drainEvents();
    auto *grid = results->findChild<BillTypeIconGrid *>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columns(), 12);
    EXPECT_EQ(results->findChild<QLabel *>(QStringLiteral("IconSearchCount"))->text(),
              QStringLiteral("共搜索到 30 个"));
    const QRectF first = grid->cellRect(0);
    EXPECT_NEAR(first.width() / first.height(), 0.75, 0.001);
    EXPECT_DOUBLE_EQ(first.left(), 8);
    EXPECT_DOUBLE_EQ(first.top(), 10);
    EXPECT_DOUBLE_EQ(grid->cellRect(1).left() - first.right(), 4);
    EXPECT_DOUBLE_EQ(grid->cellRect(12).top(), first.bottom() + 4) << "the thirteenth hit opens the second row";

    awaitTask(delegate.search(QStringLiteral("nothing")));
    drainEvents();
    auto *empty = results->findChild<EmptyView *>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->options().title, QStringLiteral("没有找到“%1”相关图标").arg(delegate.query()));
    delete results;
}

TEST_F(BillTypeIconMarketTest, AHitWithAThemeAsksFirstAndWithoutOneGoesStraightToTheDialog)
{
    const qint64 setId = market.addTheme(Json {{"title", "set"},
                                               {"status", 1},
                                               {"has_bill_types", true},
                                               {"only_bill_types", true},
                                               {"bill_types", Json::array({{{"id", "a"}, {"name", "餐饮"}}})}});
    BillTypeIconSearchBarDelegate delegate(7);
    QList<std::pair<std::optional<qint64>, QString>> created;
    delegate.openCreateDialog
        = [&created](QWidget *, std::optional<qint64> bid, ThemeBillTypeIconBean hit) -> QCoro::Task<> {
        created.append({bid, hit.name});
        co_return;
    };
    QStringList sheets;
    std::optional<int> answer;
    setActionSheetPresenter(
        [&](const QString &title, const QList<ActionSheetItem> &items) -> QCoro::Task<std::optional<int>> {
            QStringList texts;
            for (const ActionSheetItem &item : items)
                texts.append(item.text);
            sheets.append(title + QLatin1Char(':') + texts.join(QLatin1Char(',')));
            co_return answer;
        });
    QList<qint64> opened;
    themeSharePages().billTypeDetail = [&opened](QWidget *, ThemeShareBean theme) -> QCoro::Task<> {
        opened.append(theme.id);
        co_return;
    };

    QWidget context;
    ThemeBillTypeIconBean plain {QStringLiteral("餐饮"), std::nullopt, QStringLiteral("canyin"), false};
    awaitTask(delegate.onIconTap(&context, plain));
    EXPECT_TRUE(sheets.isEmpty()) << "no theme: no question";
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created.first().first, 7);

    ThemeBillTypeIconBean linked {QStringLiteral("🍜面条"), setId, std::nullopt, true};
    const struct
    {
        std::optional<int> choice;
        int created, opened;
    } cases[] = {{std::nullopt, 1, 0}, {1, 2, 0}, {2, 2, 1}};
    for (const auto &c : cases) {
        answer = c.choice;
        awaitTask(delegate.onIconTap(&context, linked));
        EXPECT_EQ(created.size(), c.created) << c.choice.value_or(-1);
        EXPECT_EQ(opened.size(), c.opened) << c.choice.value_or(-1);
    }
    ASSERT_FALSE(sheets.isEmpty());
    EXPECT_EQ(sheets.first(), QStringLiteral("面条:新建分类,查看关联主题")) << "titled with the short name";
    EXPECT_EQ(opened.value(0), setId);

    ThemeBillTypeIconBean gone {QStringLiteral("汤"), 999, std::nullopt, true};
    awaitTask(delegate.onIconTap(&context, gone));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("主题不存在或已被下架"));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(BillTypeIconMarketTest, TheOrderChosenAgainOnlyClicksAndTheOtherOrderReloads)
{
    market.addTheme(Json {{"title", "set"}, {"status", 1}, {"has_bill_types", true}});
    int listViews = 0;
    themeSharePages().listView = [&listViews](ThemeShareController *, std::function<void()>) {
        ++listViews;
        return new QWidget;
    };
    QList<int> likedModes;
    themeSharePages().myLikes = [&likedModes](QWidget *, int mode) -> QCoro::Task<std::optional<QString>> {
        likedModes.append(mode);
        co_return std::nullopt;
    };
    ClickSoundRecorder sounds;
    ThemeShareBillTypeMarketPage page(std::nullopt);
    EXPECT_EQ(listViews, 1);
    ThemeShareController *controller = page.themeController();
    EXPECT_EQ(controller->sourceType, ThemeShareSourceType::billType);
    EXPECT_EQ(controller->sortBy, 1);

    const auto requests = [this] { return server.requestsTo(QStringLiteral("/theme_share/bill_types/")).size(); };
    page.chooseOrder(1);
    drainEvents();
    EXPECT_EQ(sounds.sounds(), 1);
    EXPECT_EQ(requests(), 0) << "the order in force changes nothing";
    page.chooseOrder(0);
    ASSERT_TRUE(processEventsUntil([&] { return !controller->themes.get().isEmpty(); }));
    EXPECT_EQ(sounds.sounds(), 2);
    ASSERT_EQ(requests(), 1);
    EXPECT_EQ(
        requestParams(server.requestsTo(QStringLiteral("/theme_share/bill_types/")).first()).value("sort_by", Json()),
        "0");

    awaitTask(page.openLikes());
    EXPECT_EQ(likedModes, QList<int> {3}) << "the liked category sets";

    // The share page's true empties the list and reloads it; anything else
    // leaves it.
    for (const std::optional<bool> outcome :
         {std::optional<bool>(), std::optional<bool>(false), std::optional<bool>(true)}) {
        page.openSharePage = [outcome](QWidget *) -> QCoro::Task<std::optional<bool>> { co_return outcome; };
        awaitTask(page.onShareBtn());
    }
    EXPECT_EQ(requests(), 2);
    EXPECT_EQ(controller->themes.get().size(), 1);
}

} // namespace
