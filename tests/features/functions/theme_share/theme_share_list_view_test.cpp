// The theme list frame and its cards over the fake theme market: columns by
// width and source, the loading card against the empty view, the end
// marker, where a tap goes, and likes reaching every open list.
#include "features/functions/theme_share/theme_share_card.h"
#include "features/functions/theme_share/theme_share_controller.h"
#include "features/functions/theme_share/theme_share_grid_view.h"
#include "features/functions/theme_share/theme_share_list_view.h"
#include "features/functions/theme_share/theme_share_my_like_page.h"
#include "features/functions/theme_share/theme_share_pages.h"

#include "core/http/apis_theme_share.h"
#include "support/theme_market_test.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/like_button.h"
#include "widgets/pull_to_refresh_area.h"
#include "widgets/theme_share_user_share_card.h"
#include "widgets/zy_gesture_detector.h"

#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// Shows ThemeShareListView objects over controllers of different sources and lets each view fetch
// its own pages from the fake market. ThemeMarketTest supplies the server, market, window and
// toasts, so all views of one test share the same themes and likes. The pages a tap would open are
// replaced through the hooks of themeSharePages(), which note the call and return at once. A test
// waits for a count or state with processEventsUntil, usually drains the events left over, and
// only then clicks by the grid's rectangles, which depend on a finished layout.
constexpr qint64 kOtherAuthor = 42;

// Lists shown in one test lie over each other at the window's top left corner. Clicks on a grid
// are handed to its viewport directly, so a covered list can still be tapped.
class ThemeShareListViewTest : public ThemeMarketTest
{
protected:
    // Keys in `extra` replace the defaults or add to them. The default author is someone other
    // than the signed-in user; tests of the user's own shares pass kMe. Returns the id the market
    // gave the theme.
    qint64 addTheme(Json extra = Json::object(), qint64 author = kOtherAuthor)
    {
        Json theme {{"title", "t"}, {"categories", {1}}, {"status", 1}, {"user", {{"uid", author}, {"name", "a"}}}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            theme[it.key()] = it.value();
        return market.addTheme(theme);
    }

    // A list view of `controller` shown in the window, `width` wide.
    ThemeShareListView *showList(ThemeShareController &controller, int width = 600)
    {
        // The window is the parent and owns the view. The controller is only pointed to and must
        // be kept by the test.
        auto *view = new ThemeShareListView(&controller, {}, window.get());
        view->setGeometry(0, 0, width, 700);
        view->show();
        return view;
    }
    // Counts everything asked since the server started, so tests take the number beforehand and
    // compare the difference.
    int requestsTo(const QString &path) const { return int(server.requestsTo(path).size()); }
};

// A left click at `point` of the grid, as a pointer gives it.
void themeListClickAt(ThemeShareGridView *grid, const QPointF &point)
{
    // The grid gets its pointer events on the viewport, and heartRect and previewRect are used as
    // viewport coordinates.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, point.toPoint());
}

void themeListClickHeart(ThemeShareGridView *grid, int row)
{
    themeListClickAt(grid, grid->heartRect(row).center());
}

// The step lies at 800 pixels: 799 gives three columns and 800 gives five, with nothing in
// between. The bill type market has four at both widths tried.
TEST_F(ThemeShareListViewTest, ColumnsFollowTheWidthAndTheBillTypeMarketKeepsFour)
{
    const struct
    {
        bool billTypes;
        int width;
        int columns;
    } cases[] = {{false, 800, 5}, {false, 799, 3}, {false, 1200, 5}, {true, 800, 4}, {true, 300, 4}};
    for (const auto &c : cases)
        EXPECT_EQ(ThemeShareListView::columnsFor(c.billTypes, c.width), c.columns) << c.width;

    ThemeShareController controller(ThemeShareSourceType::market, 1);
    ThemeShareListView *view = showList(controller, 800);
    EXPECT_EQ(view->columns(), 5);
    // The columns are read straight after the resize, with no events run in between, so the view
    // has to regroup within the resize itself.
    view->resize(799, 700);
    EXPECT_EQ(view->columns(), 3);
}

TEST_F(ThemeShareListViewTest, TheFirstPageLoadsUnderTheLoadingCardNotTheEmptyView)
{
    // The market keeps its answer back, so the view stays in its loading state for as long as the
    // checks need. No theme was added, so the released answer is an empty page.
    market.holdMarketPages();
    ThemeShareController controller(ThemeShareSourceType::market, 1);
    ThemeShareListView *view = showList(controller);
    ASSERT_TRUE(processEventsUntil([&] { return server.heldCount() == 1; })) << "the first page asked by itself";
    EXPECT_EQ(view->body(), ThemeShareListView::Body::loading);
    // An empty list alone must not bring up the empty view: until the first answer is in, nobody
    // knows whether there are themes.
    EXPECT_TRUE(view->emptyView()->isHidden());
    EXPECT_FALSE(view->refreshArea()->header()->height() > 0) << "the loading card, not the pull header";
    server.releaseHeld();
    ASSERT_TRUE(processEventsUntil([&] { return view->body() != ThemeShareListView::Body::loading; }));
    // Nothing in the category and no page left: the empty view.
    EXPECT_EQ(view->body(), ThemeShareListView::Body::empty);
    EXPECT_FALSE(view->emptyView()->isHidden());
    EXPECT_FALSE(view->isEndShown());
}

TEST_F(ThemeShareListViewTest, TheGridEndsOnlyWithoutPagesLeftAndTheSharesAlways)
{
    // Twenty-five themes make one full page of 20 and a rest of 5. They belong to kMe so that the
    // same themes also fill the list of own shares further down.
    for (int i = 0; i < 25; ++i)
        addTheme({}, kMe);
    ThemeShareController grid(ThemeShareSourceType::market, 1);
    ThemeShareListView *view = showList(grid);
    ASSERT_TRUE(processEventsUntil([&] { return view->shownCount() == 20; }));
    EXPECT_TRUE(grid.hasMore);    EXPECT_FALSE(view->isEndShown());
    drainEvents();
    // The end of the grid is in reach: the next page comes by itself.
    view->scrollArea()->verticalScrollBar()->setValue(view->scrollArea()->verticalScrollBar()->maximum());
    ASSERT_TRUE(processEventsUntil([&] { return view->shownCount() == 25; }));
    EXPECT_FALSE(grid.hasMore);
    EXPECT_TRUE(view->isEndShown());
    // The view is still scrolled to the end, so only the missing next page can keep loadMoreIfNear
    // from asking. Draining the events gives a wrong request time to show up in the count.
    const int asked = requestsTo(QStringLiteral("/theme_share/themes/"));
    view->loadMoreIfNear();
    drainEvents();
    EXPECT_EQ(requestsTo(QStringLiteral("/theme_share/themes/")), asked) << "no page after the last";

    ThemeShareController shares(ThemeShareSourceType::myShare);
    ThemeShareListView *list = showList(shares);
    // Own shares are card widgets found through items(), where the market's themes are painted by
    // the grid.
    ASSERT_TRUE(processEventsUntil([&] { return !list->items().isEmpty(); }));
    EXPECT_TRUE(shares.hasMore);
    EXPECT_TRUE(qobject_cast<ThemeShareUserShareCard *>(list->items().first()));
    EXPECT_TRUE(list->isEndShown()) << "the shares end with the marker while pages remain";
}

TEST_F(ThemeShareListViewTest, CardsShowTheirFirstTypesAPictureOrTheEmptyPicture)
{
    // More types than the largest grid holds, so that both limits below cut the list.
    QList<ThemeShareBillType> thirty;
    for (int i = 0; i < 30; ++i)
        thirty.append({QStringLiteral("t%1").arg(i), true, std::nullopt, QString::number(i), {}, 2});
    ThemeShareBean types;
    types.onlyBillTypes = true;
    types.billTypes = thirty;
    // The grid is a square of its column count: 5 * 5 = 25 and 3 * 3 = 9 of the thirty types.
    EXPECT_EQ(ThemeShareCard::gridTypes(types, 5).size(), 25);
    EXPECT_EQ(ThemeShareCard::gridTypes(types, 3).size(), 9);
    EXPECT_TRUE(ThemeShareCard::showsTypeGrid(types, false));

    // A given column count wins over the window's width, as the last case shows: five columns even
    // at 300. Without one the width decides.
    const struct
    {
        std::optional<int> given;
        double window;
        int columns;
    } columns[] = {{std::nullopt, 1000, 5}, {std::nullopt, 424, 4}, {std::nullopt, 300, 3}, {5, 300, 5}};
    for (const auto &c : columns)
        EXPECT_EQ(ThemeShareCard::iconColumnsFor(c.given, c.window), c.columns) << c.window;

    ThemeShareBean picture;
    picture.previewImages
        = QList<QString> {QStringLiteral("https://img.example/a.jpg"), QStringLiteral("https://img.example/b.jpg")};
    // The first preview serves only while no main image is set; the main image goes before it.
    EXPECT_EQ(ThemeShareCard::pictureAddress(picture), QStringLiteral("https://img.example/a.jpg"));
    picture.mainImage = QStringLiteral("https://img.example/main.jpg");
    EXPECT_EQ(ThemeShareCard::pictureAddress(picture), QStringLiteral("https://img.example/main.jpg"));
    picture.mainImage = QString();
    picture.previewImages = QList<QString> {};
    EXPECT_TRUE(ThemeShareCard::pictureAddress(picture).isEmpty()) << "the packaged empty picture stands in";
    // A theme with a picture shows types only when the second argument asks for it; a pure bill
    // type set showed them above even with false.
    EXPECT_FALSE(ThemeShareCard::showsTypeGrid(picture, false));
    EXPECT_TRUE(ThemeShareCard::showsTypeGrid(picture, true));

    // A card of the bill-type grid is as high as its rows of icons: 25 of 30
    // at five columns make five rows.
    ThemeShareCardOptions options;
    options.theme = types;
    options.iconColumns = 5;
    ThemeShareCard card(options);
    options.theme.billTypes = thirty.mid(0, 5);
    ThemeShareCard oneRow(options);
    // Five rows against one are four rows more. The bound of 3 * 40 = 120 pixels is a minimum and
    // does not fix the height of a row.
    EXPECT_GT(card.heightForWidth(250), oneRow.heightForWidth(250) + 3 * 40);
}

TEST_F(ThemeShareListViewTest, ATapOpensThePageOfItsSourceAndMode)
{
    QStringList opened;
    std::optional<ThemeSharePages::PhotoViewerOptions> viewerOptions;
    QList<ThemeShareBean> given;
    // The coroutine reads its captures through the closure kept in themeSharePages(), so a hook
    // must not be replaced while its page is open, and the captured locals must outlive it. The
    // name noted tells a remote theme from a local one.
    themeSharePages().detail = [&](QWidget *, ThemeShareBean theme, bool remote,
                                   std::optional<QList<ThemeShareCategory>>) -> QCoro::Task<bool> {
        opened.append(remote ? QStringLiteral("detail") : QStringLiteral("local detail"));
        given.append(theme);
        co_return false;
    };
    themeSharePages().billTypeDetail = [&](QWidget *, ThemeShareBean theme) -> QCoro::Task<> {
        opened.append(QStringLiteral("types"));
        given.append(theme);
        co_return;
    };
    themeSharePages().photoViewer
        = [&](QWidget *, ThemeShareBean,
              ThemeSharePages::PhotoViewerOptions options) -> QCoro::Task<std::optional<QString>> {
        opened.append(QStringLiteral("viewer"));
        viewerOptions = options;
        co_return std::nullopt;
    };
    // These beans stand for the entries of a list, while the market holds the full themes under
    // the same ids. `full` says it has types but carries none; the one type is known to the server
    // alone.
    ThemeShareBean set;
    set.id = addTheme({{"only_bill_types", true}, {"has_bill_types", true}});
    set.onlyBillTypes = true;
    set.hasBillTypes = true;
    ThemeShareBean full;
    full.id = addTheme({{"has_bill_types", true}, {"bill_types", Json::array({{{"id", "a"}, {"name", "餐饮"}}})}});
    // The bill type source opens the types page even for a full theme, and approval opens the
    // detail page even for a set. The market goes by whether the theme is a set. Among the likes,
    // modes 1 and 2 open the viewer, and modes 0 and 3 open the types page for a set.
    const struct
    {
        ThemeShareSourceType source;
        int mode;
        const ThemeShareBean *theme;
        const char *page;
    } cases[] = {
        {ThemeShareSourceType::billType, 0, &full, "types"}, {ThemeShareSourceType::market, 0, &set, "types"},
        {ThemeShareSourceType::approval, 0, &set, "detail"}, {ThemeShareSourceType::market, 0, &full, "detail"},
        {ThemeShareSourceType::myLike, 0, &set, "types"},    {ThemeShareSourceType::myLike, 3, &set, "types"},
        {ThemeShareSourceType::myLike, 1, &full, "viewer"},  {ThemeShareSourceType::myLike, 2, &full, "viewer"},
    };
    for (const auto &c : cases) {
        opened.clear();
        ThemeShareController controller(c.source, 1);
        controller.likedPageMode = c.mode;
        ThemeShareListView view(&controller);
        // The view is never shown here: openTheme is awaited directly, so the choice of page is
        // tested without a layout or a click.
        awaitTask(view.openTheme(*c.theme));
        EXPECT_EQ(opened, QStringList {QString::fromLatin1(c.page)}) << int(c.source) << " mode " << c.mode;
        if (c.mode == 2 || c.mode == 1) {
            ASSERT_TRUE(viewerOptions.has_value());
            // Both viewer modes hide the previews and fetch the detail; typesOnly is what sets
            // mode 2 apart.
            EXPECT_TRUE(viewerOptions->hidePreviews);
            EXPECT_TRUE(viewerOptions->fetchDetail);
            EXPECT_EQ(viewerOptions->typesOnly, c.mode == 2);
        }
    }

    // Liked bill-type sets: a theme that is no set is fetched first, so its
    // types come from the server.
    given.clear();
    ThemeShareController liked(ThemeShareSourceType::myLike);
    liked.likedPageMode = 3;
    ThemeShareListView view(&liked);
    // Earlier cases opened this theme too and may have fetched it, so only the difference counts.
    const int before = requestsTo(QStringLiteral("/theme_share/themes/%1/").arg(full.id));
    awaitTask(view.openTheme(full));
    EXPECT_EQ(requestsTo(QStringLiteral("/theme_share/themes/%1/").arg(full.id)), before + 1);
    ASSERT_EQ(given.size(), 1);
    // The bean passed in has no types, so a count of one can only come from the server's answer.
    EXPECT_EQ(given.first().billTypeCount(), 1) << "the fetched theme, with its types";
    // A failed fetch opens the listed theme all the same.
    ThemeShareBean gone = full;
    gone.id = 999;
    awaitTask(view.openTheme(gone));
    ASSERT_EQ(given.size(), 2);
    EXPECT_EQ(given.last().id, 999);
}

TEST_F(ThemeShareListViewTest, APictureChosenFromTheLikesClosesTheLikesWithIt)
{
    const qint64 id = addTheme({{"preview_images", "https://img.example/a.jpg"}});
    // The call switches between liked and not liked. The theme starts without a like, so one call
    // puts it among the likes.
    awaitTask(ApisThemeShare::likeOrUnlikeTheme(id));
    themeSharePages().photoViewer
        = [](QWidget *, ThemeShareBean, ThemeSharePages::PhotoViewerOptions) -> QCoro::Task<std::optional<QString>> {
        co_return QStringLiteral("https://img.example/a.jpg");
    };
    // The task is kept and not awaited yet: it ends only when the page closes, and the click that
    // closes it is still to come.
    QCoro::Task<std::optional<QString>> picking = ThemeShareMyLikePage::show(window.get(), 1);
    auto *page = window.settledView<ThemeShareMyLikePage>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return page->listView()->shownCount() == 1; }));
    drainEvents();
    ThemeShareGridView *grid = page->listView()->grid();
    themeListClickAt(grid, grid->previewRect(0).center());
    // The address has passed through two pages: the viewer returned it, and the likes page closed
    // and handed it on to its caller.
    EXPECT_EQ(awaitTask(std::move(picking)), std::optional<QString>(QStringLiteral("https://img.example/a.jpg")));
}

TEST_F(ThemeShareListViewTest, AHeartReachesEveryOpenListAndARefusedOneTurnsBack)
{
    const qint64 id = addTheme();
    // The theme is in category 1, and the second list, opened with 0, shows it as well, so both
    // have it at row 0.
    ThemeShareController first(ThemeShareSourceType::market, 1);
    ThemeShareController second(ThemeShareSourceType::market, 0);
    ThemeShareListView *one = showList(first);
    ThemeShareListView *two = showList(second);
    ASSERT_TRUE(processEventsUntil([&] { return one->shownCount() == 1 && two->shownCount() == 1; }));
    drainEvents();
    int opened = 0;
    themeSharePages().detail
        = [&](QWidget *, ThemeShareBean, bool, std::optional<QList<ThemeShareCategory>>) -> QCoro::Task<bool> {
        ++opened;
        co_return false;
    };
    themeListClickHeart(one->grid(), 0);
    EXPECT_TRUE(one->grid()->heartOf(0).liked) << "the heart answers the tap at once";
    EXPECT_TRUE(one->grid()->isBursting(0));
    // The tapped heart is checked right after the click, but the other list hears of the like
    // later and has to be waited for.
    ASSERT_TRUE(processEventsUntil([&] { return two->grid()->heartOf(0).liked; }));
    EXPECT_EQ(two->grid()->heartOf(0).count, 1);
    EXPECT_TRUE(one->grid()->heartOf(0).liked);
    // The second list only takes over the new state; a like of its own would switch the theme back
    // on the server.
    EXPECT_EQ(market.likeRequests(), 1);
    ASSERT_TRUE(market.theme(id).has_value());
    EXPECT_TRUE(market.theme(id)->value("is_liked", false));
    // An opening set off by the same click would come through the event loop, so it gets the
    // chance to run before the count is checked.
    drainEvents();
    EXPECT_EQ(opened, 0) << "a tap on the heart does not open the card";

    // From here the like is refused. The tap takes the heart from liked with 1 to not liked with 0
    // at once, and the refusal brings back both the state and the count. The first list must not
    // pick up the change that failed.
    market.refuse(QStringLiteral("theme_share/themes/like"), QStringLiteral("稍后再试"));
    themeListClickHeart(two->grid(), 0);
    EXPECT_FALSE(two->grid()->heartOf(0).liked) << "the heart answers the tap at once";
    EXPECT_EQ(two->grid()->heartOf(0).count, 0);
    ASSERT_TRUE(processEventsUntil([&] { return two->grid()->heartOf(0).liked; }))
        << "a refused like sets the heart back";
    EXPECT_TRUE(one->grid()->heartOf(0).liked);
    EXPECT_EQ(two->grid()->heartOf(0).count, 1);
}

TEST_F(ThemeShareListViewTest, ASharedThemeIsDeletedAfterTheQuestion)
{
    // Only a theme of the signed-in user appears among the own shares.
    addTheme({}, kMe);
    ThemeShareController shares(ThemeShareSourceType::myShare);
    ThemeShareListView *list = showList(shares);
    ASSERT_TRUE(processEventsUntil([&] { return list->items().size() == 1; }));
    drainEvents();
    auto *card = qobject_cast<ThemeShareUserShareCard *>(list->items().first());
    ASSERT_NE(card, nullptr);

    clickCentre(card->deleteButton());
    auto *alert = window.settledView<AlertDialogView>();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(labelTexts(alert).contains(QStringLiteral("是否删除这个分享的主题？")));
    clickCentre(alert->cancelButton());
    // The first alert has to be gone before the next one opens, or settledView could find the old
    // one again.
    window.waitUntilClear();
    EXPECT_EQ(shares.themes.get().size(), 1);
    drainEvents();
    // The card is looked up again because the list may have built new ones since the first
    // question.
    clickCentre(qobject_cast<ThemeShareUserShareCard *>(list->items().first())->deleteButton());
    alert = window.settledView<AlertDialogView>();
    ASSERT_NE(alert, nullptr);
    clickCentre(alert->okButton());
    ASSERT_TRUE(processEventsUntil([&] { return shares.themes.get().isEmpty(); }));
    EXPECT_TRUE(
        toasts.messages.contains(QStringLiteral("删除成功"))); // The last one gone: the empty view offers to share one.
    EXPECT_EQ(list->body(), ThemeShareListView::Body::empty);
    EXPECT_NE(list->emptyView()->findChild<QWidget *>(QStringLiteral("themeShareEmptyShare")), nullptr);
}

TEST_F(ThemeShareListViewTest, ArrowsWalkTheGridAndEnterOpens)
{
    // At a width of 600 the grid has three columns, so six themes fill two rows: cards 0 to 2 and
    // 3 to 5.
    for (int i = 0; i < 6; ++i)
        addTheme();
    int opened = 0;
    themeSharePages().detail
        = [&](QWidget *, ThemeShareBean, bool, std::optional<QList<ThemeShareCategory>>) -> QCoro::Task<bool> {
        ++opened;
        co_return false;
    };
    ThemeShareController controller(ThemeShareSourceType::market, 1);
    ThemeShareListView *view = showList(controller, 600);
    ASSERT_TRUE(processEventsUntil([&] { return view->shownCount() == 6; }));
    drainEvents();
    ThemeShareGridView *grid = view->grid();
    // The focus starts on the frame, not on the grid: the first arrow only hands it over and lands
    // on card 0 without moving further.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->currentRow(), 0);
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(grid->currentRow(), 1);
    QTest::keyClick(grid, Qt::Key_Down);
    // One row down adds the three columns: 1 + 3 = 4.
    EXPECT_EQ(grid->currentRow(), 4) << "three columns: the card below";
    QTest::keyClick(grid, Qt::Key_Return);
    drainEvents();
    EXPECT_EQ(opened, 1);
    QTest::keyClick(grid, Qt::Key_Space);
    drainEvents();
    EXPECT_EQ(opened, 2) << "Space opens the card as Enter does";
    // L likes the keyboard's card without opening it, and again takes it back.
    QTest::keyClick(grid, Qt::Key_L);
    // The heart changes within the key press, before the market has answered.
    EXPECT_TRUE(grid->heartOf(4).liked);
    EXPECT_EQ(grid->heartOf(4).count, 1);
    // The first like has to reach the market before the key is pressed again, so that the two
    // presses stay separate requests.
    ASSERT_TRUE(processEventsUntil([&] { return market.likeRequests() == 1; }));
    QTest::keyClick(grid, Qt::Key_L);
    EXPECT_FALSE(grid->heartOf(4).liked);
    drainEvents();
    EXPECT_EQ(opened, 2);
    QTest::keyClick(grid, Qt::Key_End);
    // End goes to the last card of the whole grid, index 5 of six, not just to the end of a row.
    EXPECT_EQ(grid->currentRow(), 5);
    QTest::keyClick(grid, Qt::Key_Home);
    EXPECT_EQ(grid->currentRow(), 0);
    // Each card reads as its theme's title.
    EXPECT_EQ(grid->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("t"));
    themeListClickAt(grid, grid->previewRect(2).center());
    drainEvents();
    // The count goes from 2 to 3, so neither the two presses of L nor Home and End opened
    // anything.
    EXPECT_EQ(opened, 3) << "a click opens the card";
    // The first page was already asked for when the list opened, so the reload by F5 is measured
    // as exactly one request more.
    const int asked = requestsTo(QStringLiteral("/theme_share/themes/"));
    QTest::keyClick(grid, Qt::Key_F5);
    ASSERT_TRUE(processEventsUntil([&] { return requestsTo(QStringLiteral("/theme_share/themes/")) == asked + 1; }));
}

} // namespace
