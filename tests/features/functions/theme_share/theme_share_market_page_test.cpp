// The market page and its three small pages over the fake theme market:
// categories to tabs and controllers, the failed query and its reload, the
// staff button, the tour once, and sharing from the user's shares.
#include "features/functions/theme_share/theme_share_approval_page.h"
#include "features/functions/theme_share/theme_share_controller.h"
#include "features/functions/theme_share/theme_share_list_view.h"
#include "features/functions/theme_share/theme_share_market_page.h"
#include "features/functions/theme_share/theme_share_my_share_page.h"
#include "features/functions/theme_share/theme_share_pages.h"

#include "common/timer_source.h"
#include "core/controllers/user_controller.h"
#include "platform/key_value_store.h"
#include "support/click_sound_recorder.h"
#include "support/manual_timer_source.h"
#include "support/theme_market_test.h"
#include "widgets/colorful_tab_bar.h"
#include "widgets/guided_tour.h"
#include "widgets/paged_view.h"
#include "widgets/response_layouts/responsive_dialog_opener.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

namespace {

// Each case builds its page by hand, lets the event loop run with processEventsUntil until the
// fake server has answered, and deletes the page before TearDown. The fake side is steered before
// or between those waits: `market` holds the categories and themes, `server` the recorded and held
// requests.
class ThemeShareMarketPageTest : public ThemeMarketTest
{
protected:
    void SetUp() override
    {
        // The base goes first. The false written after it is the same value a finished tour leaves
        // under this key, so the page takes the tour as already seen.
        ThemeMarketTest::SetUp();
        // The tour is a case of its own; elsewhere it stays away.
        KeyValueStore::instance().write(QString::fromLatin1(ThemeShareMarketPage::kTourKey), false);
    }
    void TearDown() override
    {
        // Removed rather than set back, so no later case finds a flag it did not write itself.
        KeyValueStore::instance().remove(QString::fromLatin1(ThemeShareMarketPage::kTourKey));
        ThemeMarketTest::TearDown();
    }

    // Returns as soon as the page is on screen, before any event has run, so the load state is
    // still 0. The fixed 900 by 700 gives the buttons real places for clicks and comparisons of x.
    // The caller deletes the page.
    ThemeShareMarketPage *showMarket()
    {
        auto *page = new ThemeShareMarketPage(window.get());
        page->setGeometry(0, 0, 900, 700);
        page->show();
        return page;
    }
    static bool loaded(ThemeShareMarketPage *page)
    {
        // Two steps have to be over: the categories have answered, and the first list has left its
        // loading body. The test for an empty list comes before first(), which needs an element.
        return page->loadState() == 1 && !page->listViews().isEmpty()
            && page->listViews().first()->body() != ThemeShareListView::Body::loading;
    }

    static void makeStaff(bool staff)
    {
        // Works on a copy and sets it back whole, so the observable sees a change. A user must be
        // signed in, since the value is dereferenced unchecked. The controller is shared by the
        // process: whoever sets the flag clears it again.
        UserBean user = *UserController::instance().user().get();
        user.isStaff = staff;
        UserController::instance().user().set(user);
    }

    QList<QString> askedCategories() const
    {
        // One entry for each request, in order and with repeats, so a list asked twice shows up
        // twice. A request without category_id adds an empty string.
        QList<QString> ids;
        for (const FakeRequest &request : server.requestsTo(QStringLiteral("/theme_share/themes/")))
            ids.append(
                QString::fromStdString(requestParams(request).value("category_id", Json("")).get<std::string>()));
        return ids;
    }
};

TEST_F(ThemeShareMarketPageTest, TwoCategoriesMakeFourTabsEachWithItsOwnController)
{
    ThemeShareMarketPage *page = showMarket();
    // No event has run since show(), so the answer cannot be in yet.
    EXPECT_EQ(page->loadState(), 0);
    ASSERT_TRUE(processEventsUntil([&] { return page->loadState() == 1; }));
    QStringList names;
    for (const ThemeShareCategory &category : page->categories())
        names.append(category.name);
    EXPECT_EQ(
        names,
        (QStringList {QStringLiteral("全部"), QStringLiteral("最新"), QStringLiteral("简约"), QStringLiteral("可爱")}));
    // The page puts ids 0 and -1 in front of the market's own 1 and 2, in the order of the four
    // names above.
    EXPECT_EQ(page->controllerIds(), (QList<qint64> {0, -1, 1, 2}));
    for (qint64 id : page->controllerIds()) {
        ASSERT_NE(page->controller(id), nullptr);
        // Compared as an optional, so a controller left without a category fails too.
        EXPECT_EQ(page->controller(id)->categoryId, std::optional<qint64>(id));
        EXPECT_EQ(page->controller(id)->sourceType, ThemeShareSourceType::market);
    }
    ASSERT_NE(page->tabBar(), nullptr);
    EXPECT_TRUE(page->tabBar()->isVisible());
    ASSERT_EQ(page->listViews().size(), 4);
    // Only the tab in view loads.
    ASSERT_TRUE(processEventsUntil([&] { return askedCategories().size() == 1; }));
    // Four controllers exist, yet one request has gone out, for the id of the first tab.
    EXPECT_EQ(askedCategories(), QList<QString> {QStringLiteral("0")});

    // A click on a tab plays the click sound and brings its list, which
    // loads its own category.
    ClickSoundRecorder sounds;
    TabController *tabs = page->tabController();
    // The right arrow moves the bar from index 0 to 1. The id at index 1 is -1, which is the
    // category the next request must name.
    QTest::keyClick(page->tabBar(), Qt::Key_Right);
    EXPECT_EQ(tabs->index(), 1);
    EXPECT_EQ(sounds.sounds(), 1);
    // contains() and not equality, because the request for category 0 is still in the record.
    ASSERT_TRUE(processEventsUntil([&] { return askedCategories().contains(QStringLiteral("-1")); }));
    EXPECT_EQ(page->pages()->currentIndex(), 1);
    delete page;
}

TEST_F(ThemeShareMarketPageTest, AnEmptyCategoryListLeavesOneListOfCategoryNought)
{
    // Set before the page is shown, as that is when it asks. An empty answer is a success, state
    // 1, and not the failed state 2.
    market.setCategories(Json::array());
    ThemeShareMarketPage *page = showMarket();
    ASSERT_TRUE(processEventsUntil([&] { return page->loadState() == 1; }));
    EXPECT_EQ(page->tabBar(), nullptr);
    EXPECT_EQ(page->controllerIds(), QList<qint64> {0});
    ASSERT_EQ(page->listViews().size(), 1);
    EXPECT_TRUE(page->listViews().first()->isVisible());
    // Equality on the whole record: category 0 is asked once and nothing else is.
    ASSERT_TRUE(processEventsUntil([&] { return askedCategories() == QList<QString> {QStringLiteral("0")}; }));
    delete page;
}

TEST_F(ThemeShareMarketPageTest, AFailedQueryOffersAReloadThatWaitsForTheNewAnswer)
{
    // The refusal has to stand before the page asks; state 2 is what the page makes of it.
    market.refuse(QStringLiteral("theme_share/categories"), QStringLiteral("服务繁忙"));
    ThemeShareMarketPage *page = showMarket();
    ASSERT_TRUE(processEventsUntil([&] { return page->loadState() == 2; }));
    EXPECT_TRUE(page->reloadButton()->isVisible());
    EXPECT_TRUE(toasts.messages.isEmpty()) << "no toast for the categories";

    // Holding the answer back keeps the page between the click and the reply, so state 0 and the
    // hidden button can be checked. The reply is an empty list, which ends in the single category
    // 0.
    server.holdAnswers(QStringLiteral("GET"), QStringLiteral("/theme_share/categories"), [](const FakeRequest &) {
        return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"), Json::array(), QString())};
    });
    clickCentre(page->reloadButton());
    // A held request proves that the click reached the server.
    ASSERT_TRUE(processEventsUntil([&] { return server.heldCount() == 1; }));
    EXPECT_EQ(page->loadState(), 0);
    EXPECT_FALSE(page->reloadButton()->isVisible());
    server.releaseHeld();
    ASSERT_TRUE(processEventsUntil([&] { return page->loadState() == 1; }));
    EXPECT_EQ(page->controllerIds(), QList<qint64> {0});
    delete page;
}

TEST_F(ThemeShareMarketPageTest, StaffSeeTheReviewQueueFirst)
{
    ThemeShareMarketPage *plain = showMarket();
    EXPECT_EQ(plain->approvalButton(), nullptr);
    // Gone before the user changes, so the staff page below is built afresh with the new flag.
    delete plain;
    makeStaff(true);
    installResponsiveDialogOpener();
    ThemeShareMarketPage *page = showMarket();
    ASSERT_NE(page->approvalButton(), nullptr);
    EXPECT_LT(page->approvalButton()->x(), page->myThemesButton()->x());
    EXPECT_LT(page->myThemesButton()->x(), page->likeButton()->x());
    EXPECT_LT(page->likeButton()->x(), page->shareButton()->x());
    // openApprovals() hands on the categories the page holds, so they must have arrived first.
    ASSERT_TRUE(processEventsUntil([&] { return page->loadState() == 1; }));

    // The queue gets the market's categories for its review panel.
    market.addTheme({{"title", "new"}, {"status", 0}, {"user", {{"uid", 7}}}});
    // Stays empty if the detail opener is not reached, and also if it is reached without
    // categories; both fail the check below.
    std::optional<QList<ThemeShareCategory>> handed;
    themeSharePages().detail
        = [&](QWidget *, ThemeShareBean, bool, std::optional<QList<ThemeShareCategory>> given) -> QCoro::Task<bool> {
        handed = given;
        co_return false;
    };
    // Kept and not awaited: the task ends when the dialog closes, which happens at the Escape
    // further down.
    QCoro::Task<> opening = page->openApprovals();
    ThemeShareApprovalPage *queue = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        queue = window.get()->findChild<ThemeShareApprovalPage *>();
        return queue && queue->isVisible();
    }));
    EXPECT_EQ(queue->controller().sourceType, ThemeShareSourceType::approval);
    // The two leading entries and the market's two, 2 + 2 = 4.
    EXPECT_EQ(queue->controller().categories.size(), 4);
    ASSERT_TRUE(processEventsUntil([&] { return queue->listView()->shownCount() == 1; }));
    awaitTask(queue->listView()->openTheme(queue->controller().themes.get().first()));
    ASSERT_TRUE(handed.has_value());
    EXPECT_EQ(handed->size(), 4);
    window.pressEscape();
    awaitTask(std::move(opening));
    // The opener is set for the whole process, like the staff flag, so both are put back here.
    setResponsiveDialogOpener({});
    makeStaff(false);
    delete page;
}

TEST_F(ThemeShareMarketPageTest, TheTourRunsOnceOverTheLikedAndSharedButtons)
{
    // Undoes what SetUp wrote: a missing key means the tour has not been seen.
    KeyValueStore::instance().remove(QString::fromLatin1(ThemeShareMarketPage::kTourKey));
    // Must stand before the page is made, so that the page's delay runs on the manual clock.
    ScopedManualTimers timers;
    ThemeShareMarketPage *page = showMarket();
    drainEvents();
    EXPECT_FALSE(page->tour()->isRunning()) << "a second after the first frame";
    // Advancing by exactly the delay is enough to start the tour.
    timers.advance(ThemeShareMarketPage::kTourDelayMs);
    ASSERT_TRUE(page->tour()->isRunning());
    EXPECT_EQ(page->tour()->currentTarget(), page->likeButton());
    EXPECT_EQ(page->tour()->currentText(), QStringLiteral("这里是您收藏的主题或分类"));
    page->tour()->next();
    EXPECT_EQ(page->tour()->currentTarget(), page->shareButton());
    EXPECT_EQ(page->tour()->currentText(), QStringLiteral("点这里可以与大家分享您的主题"));
    page->tour()->next();
    EXPECT_FALSE(page->tour()->isRunning());
    // Written once the last step is passed; the second page below reads it and stays quiet.
    EXPECT_EQ(KeyValueStore::instance().read(QString::fromLatin1(ThemeShareMarketPage::kTourKey)), Json(false));
    // The requests in flight take the manual timers: they end before those go.
    ASSERT_TRUE(processEventsUntil([&] { return loaded(page); }));
    delete page;

    ThemeShareMarketPage *again = showMarket();
    drainEvents();
    // Twice the delay, so a tour that was merely late would show as well.
    timers.advance(ThemeShareMarketPage::kTourDelayMs * 2);
    EXPECT_FALSE(again->tour()->isRunning());
    ASSERT_TRUE(processEventsUntil([&] { return loaded(again); }));
    delete again;
}

TEST_F(ThemeShareMarketPageTest, OnlyAShareThatWentThroughReloadsTheShares)
{
    market.addTheme({{"title", "mine"}, {"status", 1}, {"user", {{"uid", kMe}}}});
    // Takes the three results of the composing page in turn: false, nothing, then true.
    std::optional<bool> answer = false;
    int composed = 0;
    themeSharePages().resourceEdit = [&](QWidget *, bool share) -> QCoro::Task<std::optional<bool>> {
        EXPECT_TRUE(share);
        ++composed;
        co_return answer;
    };
    QCoro::Task<> showing = ThemeShareMySharePage::show(window.get());
    auto *page = window.settledView<ThemeShareMySharePage>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return page->controller().themes.get().size() == 1; }));
    const auto asked = [&] { return server.requestsTo(QStringLiteral("/theme_share/themes/user/")).size(); };
    // Taken after the first load, so the checks below count just the requests that sharing causes.
    const qsizetype before = asked();
    clickCentre(page->shareButton());
    drainEvents();
    EXPECT_EQ(composed, 1);
    EXPECT_EQ(asked(), before);
    answer = std::nullopt;
    // The first round went through the button; these call the handler directly, so awaiting it
    // tells when the whole flow is over.
    awaitTask(page->onShareBtn());
    EXPECT_EQ(asked(), before);
    EXPECT_EQ(page->controller().themes.get().size(), 1);

    answer = true;
    market.addTheme({{"title", "another"}, {"status", 0}, {"user", {{"uid", kMe}}}});
    awaitTask(page->onShareBtn());
    ASSERT_TRUE(processEventsUntil([&] { return page->controller().themes.get().size() == 2; }));
    // One reload for the one share that succeeded, and it brings the second theme: 1 + 1 = 2.
    EXPECT_EQ(asked(), before + 1);
    window.pressEscape();
    awaitTask(std::move(showing));
}

} // namespace
