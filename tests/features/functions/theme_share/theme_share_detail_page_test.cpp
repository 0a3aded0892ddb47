// The detail page of a theme against the fake theme market: what it shows
// for server and local themes, likes, withdrawal and deletion, and the
// staff review with scripted sheets.
#include "features/functions/theme_share/theme_share_bill_type_detail_page.h"
#include "features/functions/theme_share/theme_share_bill_type_page.h"
#include "features/functions/theme_share/theme_share_detail_page.h"
#include "features/functions/theme_share/theme_share_pages.h"

#include "app/data_center.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/timer_source.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "core/http/http_controller.h"
#include "core/managers/kv_manager.h"
#include "features/functions/theme_share/theme_share_apply_bill_type_page.h"
#include "features/functions/theme_share/theme_share_apply_controller.h"
#include "features/functions/theme_share/theme_share_apply_dialog.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/fake_theme_market.h"
#include "support/manager_test_support.h"
#include "support/manual_timer_source.h"
#include "support/recording_toasts.h"
#include "support/signed_in_user.h"
#include "support/test_environment.h"
#include "widgets/carousel_view.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/guided_tour.h"
#include "widgets/like_button.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_cupertino_button.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Two accounts run through the tests: 41 is the one that signs in, and 42 is the default author of
// server themes, so a theme from `serverTheme` belongs to somebody else unless a test says
// otherwise.
constexpr qint64 kDetailMe = 41;
constexpr qint64 kDetailOther = 42;

// Signs in first and sets the staff flag on the result, so the uid must be one for which a user
// exists afterwards; the optional is dereferenced without a check.
void signInDetailUser(qint64 uid, bool staff)
{
    signInForTest(uid);
    // This is a local copy, so the changed flag reaches the pages only once the bean is set back
    // on the controller.
    std::optional<UserBean> user = UserController::instance().user().get();
    user->isStaff = staff;
    UserController::instance().user().set(user);
}

// Shared ground for the page tests. The fake server and market stand in for the backend, and the
// `asked`, `deleted` and `toasts` members record what a page would otherwise do to the user or to
// stored pictures. What `SetUp` replaces globally, `TearDown` has to put back, since the
// controllers are singletons that outlive the fixture.
class ThemeShareDetailPageTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        // Must come before a page is built, because a remote page sends its detail request while
        // opening.
        HttpController::instance().setBaseUrl(server.baseUrl());
        // The presenter is a bare pointer to a fixture member, which is why `TearDown` resets it
        // before the member is destroyed.
        setToastPresenter(&toasts);
        signInDetailUser(kDetailMe, false);
        // Client and market have to agree on the uid; a test that signs in as a different account
        // needs to change both.
        market.setUser(kDetailMe);
        // The tour test runs the tour to its end, which is remembered under this key. Removing it
        // here keeps the tests independent of their order.
        KeyValueStore::instance().remove(QLatin1String(ThemeShareDetailPage::kTourKey));
        // Tests overwrite entries of this global table with lambdas that refer to their own
        // locals, so the original entries are kept for `TearDown`.
        savedPages = themeSharePages();
    }
    void TearDown() override
    {
        // Tests install a clock that lives on their stack. It is gone by the time this runs, so
        // the pointer has to be cleared before other code asks for a timer.
        TimerSource::setCurrent(nullptr);
        themeSharePages() = savedPages;
        setToastPresenter(nullptr);
        signInForTest(0);
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
        ManagerDatabaseTest::TearDown();
    }

    // A server theme kept by the market and its copy as a list hands it on.
    ThemeShareBean serverTheme(Json fields)
    {
        // Defaults for a published theme by another author. A test names just the fields it cares
        // about.
        Json theme {{"title", "Sunny"},
                    {"status", 1},
                    {"user", {{"uid", kDetailOther}, {"name", "Ann"}}},
                    {"preview_images", "https://img.example.com/a.jpg"}};
        // Given fields replace the defaults by whole key and are not merged: passing a `user` with
        // nothing but a uid drops the default name "Ann" as well.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            theme[it.key()] = it.value();
        // The bean is built from what the market stored, not from `theme`, so it carries the id
        // the market assigned. Later requests for that id then find the theme.
        const qint64 id = market.addTheme(theme);
        return ThemeShareBean::fromJson(*market.theme(id));
    }

    // A page whose detail fetch has answered.
    std::unique_ptr<ThemeShareDetailPage> openedPage(const ThemeShareBean &theme, bool remote = true,
                                                     std::optional<QList<ThemeShareCategory>> categories = {})
    {
        auto page = std::make_unique<ThemeShareDetailPage>(theme, remote, std::move(categories));
        // The question is recorded as "title|message" and `answer` is read when the page asks, not
        // when it opens. A test can therefore set `answer` after calling this helper.
        page->confirm = [this](QString title, QString message) -> QCoro::Task<std::optional<bool>> {
            asked.append(title + QLatin1Char('|') + message);
            co_return answer;
        };
        // Addresses are recorded instead of deleted, so a test can compare exactly which pictures
        // the page wanted to remove.
        page->imageDeleter = [this](QStringList addresses) { deleted.append(addresses); };
        // Only a remote page fetches; waiting for a request from a local one would run into the
        // timeout.
        if (remote)
            processEventsUntil([&] { return !server.requestsTo(detailPath(theme.id)).isEmpty(); });
        // The wait above ends when the request arrives at the server. This lets the answer travel
        // back and be applied to the page.
        drainEvents();
        return page;
    }

    static QString detailPath(qint64 id) { return QStringLiteral("/theme_share/themes/%1/").arg(id); }
    // Keeps the order in which the market received the calls, so `last()` is the most recent
    // review action.
    QList<Json> approveBodies() const
    {
        QList<Json> bodies;
        for (const FakeThemeMarket::ApproveRequest &request : market.approveRequests())
            bodies.append(request.body);
        return bodies;
    }

    // `market` is constructed from `server`, so this order of declaration matters: members are
    // built from top to bottom and destroyed in reverse.
    FakeServer server;
    FakeThemeMarket market {server};
    RecordingToasts toasts;
    ThemeSharePages savedPages;
    QStringList asked;
    // The scripted reply to a confirmation: true accepts, false declines, and no value stands for
    // a dialog closed without a choice.
    std::optional<bool> answer = true;
    QStringList deleted;
};

// Checks the carousel and the summary line together. Three pictures plus one page for the types
// give 4 pages, and one layout card, 12 settings and 5 types give the three parts of the text. A
// bean with none of these gives no pages and an empty text.
TEST_F(ThemeShareDetailPageTest, CarouselPagesAndWhatTheThemeHolds)
{
    ThemeShareBean full;
    full.previewImages = QList<QString> {"https://img.example.com/1.jpg", "https://img.example.com/2.jpg",
                                         "https://img.example.com/3.jpg"};
    full.layout = QList<HomeCardBean> {HomeCardBean {}};
    Json settings = Json::object();
    // Twelve distinct keys, "k0" to "k11", because the summary counts the top-level entries of the
    // object.
    for (int i = 0; i < 12; ++i)
        settings["k" + std::to_string(i)] = i;
    full.settings = settings;
    QList<ThemeShareBillType> types;
    for (int i = 0; i < 5; ++i)
        types.append({QStringLiteral("t%1").arg(i), false, std::nullopt, QString::number(i), QString(), 2});
    full.billTypes = types;
    full.hasBillTypes = true;
    auto page = openedPage(full, false);
    ASSERT_EQ(page->carousel()->pages().size(), 4) << "three previews and the bill types last";
    EXPECT_NE(dynamic_cast<ThemeShareBillTypePage *>(page->carousel()->pages().last()), nullptr);
    EXPECT_EQ(page->contentsText(), QStringLiteral("含布局, 12 项配置, 5 个分类"));

    auto bare = openedPage(ThemeShareBean {}, false);
    EXPECT_TRUE(bare->carousel()->pages().isEmpty());
    EXPECT_TRUE(bare->contentsText().isEmpty());
    EXPECT_EQ(bare->authorName(), QStringLiteral("?")) << "no nickname set";
}

TEST_F(ThemeShareDetailPageTest, TheCarouselAdvancesEveryFourSecondsAndStopsAtTheEnd)
{
    ManualTimerSource clock;
    // The clock has to be current before the page is built, so that the autoplay timer is
    // registered with it. It is also declared before the page and so outlives it.
    TimerSource::setCurrent(&clock);
    ThemeShareBean theme;
    theme.previewImages = QList<QString> {"https://img.example.com/1.jpg", "https://img.example.com/2.jpg"};
    theme.hasBillTypes = true;
    // An empty but present list together with `hasBillTypes` still yields a page. With the two
    // pictures at 0 and 1, the types page has index 2.
    theme.billTypes = QList<ThemeShareBillType> {};
    auto page = openedPage(theme, false);
    EXPECT_EQ(page->carousel()->currentIndex(), 0);
    // One millisecond short of the interval must not move the carousel; the single millisecond
    // that follows must.
    clock.advance(ThemeShareDetailPage::kAutoplayMs - 1);
    EXPECT_EQ(page->carousel()->currentIndex(), 0);
    clock.advance(1);
    EXPECT_EQ(page->carousel()->currentIndex(), 1);
    clock.advance(ThemeShareDetailPage::kAutoplayMs);
    EXPECT_EQ(page->carousel()->currentIndex(), 2) << "the bill-type page is the last";
    clock.advance(3 * ThemeShareDetailPage::kAutoplayMs);
    EXPECT_EQ(page->carousel()->currentIndex(), 2) << "no wrap to the first";
    // With three pages, three wrapped steps (2, 0, 1, 2) would also finish on index 2. That no
    // timer is left pending is what shows that autoplay has stopped.
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(ThemeShareDetailPageTest, TheLocalAuthorIsTheUserAndTheServerCopyReplacesTheShownOne)
{
    // The local author's name comes from the profile, so the nickname is set before the page is
    // opened. The profile is read, changed and written back as a whole to keep its other fields.
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.nickname = QStringLiteral("Mia");
    DataCenter::instance().profile().set(profile);
    auto local = openedPage(ThemeShareBean {}, false);
    EXPECT_EQ(local->authorName(), QStringLiteral("Mia"));
    // The bean handed in has no user at all; the page fills in the signed-in one.
    EXPECT_EQ(local->theme().user->uid, kDetailMe);
    EXPECT_TRUE(server.requests().isEmpty()) << "a local theme is not fetched";

    ThemeShareBean handed = serverTheme({{"title", "On the server"}});
    // Changes the handed copy and leaves the market's theme alone, so the two titles differ and
    // the check can tell which one is shown after the fetch.
    handed.title = QStringLiteral("Stale copy");
    auto remote = openedPage(handed);
    processEventsUntil([&] { return remote->titleText() == QStringLiteral("On the server"); });
    EXPECT_EQ(remote->titleText(), QStringLiteral("On the server"));
    EXPECT_EQ(remote->authorName(), QStringLiteral("Ann"));
}

// Id 999 was not added to the market, so the detail fetch fails. The page then closes by itself
// with false, which is why this test presses nothing.
TEST_F(ThemeShareDetailPageTest, AThemeGoneFromTheServerClosesThePage)
{
    DialogTestWindow window;
    ThemeShareBean gone;
    gone.id = 999;
    // The task is kept and awaited later: `show` finishes when the page closes, so what happens to
    // the page has to happen in between.
    QCoro::Task<bool> shown = ThemeShareDetailPage::show(window.get(), gone, true, std::nullopt);
    EXPECT_FALSE(awaitTask(std::move(shown)));
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("主题不存在或已被下架")});
    window.waitUntilClear();
}

// The stamp needs a server theme and a viewer who is its author or staff, while the review panel
// needs a server theme and staff. A refused theme (status 2) is used throughout, so the rows
// differ only in who looks at which copy.
TEST_F(ThemeShareDetailPageTest, StampsForTheAuthorAndForStaffOnly)
{
    const struct
    {
        bool remote;
        bool staff;
        qint64 author;
        bool stamped;
    } cases[] = {
        {true, false, kDetailOther, false}, {true, false, kDetailMe, true},   {true, true, kDetailOther, true},
        {false, true, kDetailMe, false},    {false, false, kDetailMe, false},
    };
    for (const auto &c : cases) {
        // Sets the role before the page is opened, and resets the flag left by the previous row.
        signInDetailUser(kDetailMe, c.staff);
        ThemeShareBean theme = serverTheme({{"status", 2}, {"user", {{"uid", c.author}}}});
        auto page = openedPage(theme, c.remote);
        EXPECT_EQ(page->stamp() != nullptr, c.stamped) << c.remote << c.staff << c.author;
        EXPECT_EQ(page->reviewPanel() != nullptr, c.staff && c.remote);
        if (page->stamp())
            EXPECT_EQ(page->stamp()->accessibleName(), QStringLiteral("assets/images/ts_refuse.png"));
    }
}

// An accepted like has to reach three places with the same values: the page's theme, its button
// and the event for the lists. A refused one must leave all three as they were.
TEST_F(ThemeShareDetailPageTest, LikesGoToTheServerAndTellEveryList)
{
    QList<EventThemeShareLike> events;
    QObject listener;
    AppEventBus::instance().listen<EventThemeShareLike>(&listener,
                                                        [&](const EventThemeShareLike &e) { events.append(e); });
    auto page = openedPage(serverTheme({}));
    ASSERT_NE(page->likeButton(), nullptr);
    EXPECT_EQ(page->likeButton()->count(), 0);
    awaitTask(page->onLike());
    // Lets the queued work finish before the event list is counted.
    drainEvents();
    EXPECT_TRUE(page->theme().isLiked);
    EXPECT_EQ(page->theme().likeCount, 1);
    EXPECT_TRUE(page->likeButton()->isLiked());
    EXPECT_EQ(page->likeButton()->count(), 1);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().likeCount, 1);
    EXPECT_TRUE(events.first().isLiked);

    // A refused toggle changes nothing and tells nobody.
    market.refuse(QStringLiteral("theme_share/themes/like"), QStringLiteral("busy"));
    // The theme is liked by now, so this toggle would take the like back and bring the count from
    // 1 to 0. The refusal keeps both at their old values.
    awaitTask(page->onLike());
    drainEvents();
    EXPECT_TRUE(page->theme().isLiked);
    EXPECT_EQ(page->likeButton()->count(), 1);
    EXPECT_EQ(events.size(), 1);
}

TEST_F(ThemeShareDetailPageTest, OnlyTheAuthorCanWithdrawAndThePageThenClosesWithTrue)
{
    auto others = openedPage(serverTheme({}));
    EXPECT_EQ(others->withdrawButton(), nullptr);
    EXPECT_EQ(others->deleteButton(), nullptr);
    // There is no button to press on another author's theme, so the method is called directly to
    // check that it guards itself and does not rely on the missing button.
    awaitTask(others->withdraw());
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/theme_share/themes/%1/delete/").arg(others->theme().id)).isEmpty())
        << "another author's theme is refused without a request";
    // The list is compared as a whole further down, so nothing from this first page may remain in
    // it.
    asked.clear();

    DialogTestWindow window;
    ThemeShareBean mine = serverTheme({{"user", {{"uid", kDetailMe}, {"name", "me"}}}});
    QCoro::Task<bool> shown = ThemeShareDetailPage::show(window.get(), mine, true, std::nullopt);
    auto *page = window.settledView<ThemeShareDetailPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->withdrawButton(), nullptr);
    // This page was made by `show`, not by `openedPage`, so the scripted confirmation has to be
    // installed here, before the click that triggers it.
    page->confirm = [this](QString title, QString message) -> QCoro::Task<std::optional<bool>> {
        asked.append(title + QLatin1Char('|') + message);
        co_return true;
    };
    clickCentre(page->withdrawButton());
    // True tells the caller that the theme is gone and its list is out of date; closing the page
    // with Escape gives false.
    EXPECT_TRUE(awaitTask(std::move(shown)));
    EXPECT_EQ(asked, QStringList {QStringLiteral("取消分享|确定要删除这个分享吗？")});
    EXPECT_FALSE(market.theme(mine.id).has_value());
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("删除成功")));
}

// Local themes are numbered by position, highest first. Removing the middle one of 2, 1, 0 leaves
// two entries that become 1 and 0, so an id alone no longer tells which theme survived.
TEST_F(ThemeShareDetailPageTest, DeletingALocalThemeRenumbersTheRestAndDeletesOnlyItsWebPictures)
{
    QList<ThemeShareBean> saved;
    for (const qint64 id : {2, 1, 0}) {
        ThemeShareBean theme;
        theme.id = id;
        theme.createdAt = QDateTime(QDate(2026, 3, int(id) + 1), QTime(9, 0));
        // Stores the original id as a setting. It stays with the theme when the ids are rewritten
        // and identifies the entry afterwards.
        theme.settings = Json {{"app.fontScale", double(id)}};
        saved.append(theme);
    }
    // Of these two addresses just the https one may reach the deleter; the webdav one must be left
    // out.
    saved[1].previewImages = QList<QString> {"https://img.example.com/41/p.jpg", "webdav://images/p.jpg"};
    // The list is stored in the same packed form that the page reads and writes back, so both
    // checks below unpack it again.
    awaitTask(KVManager::instance().write(QLatin1String(kMyThemesKey), ThemeShareBean::themesToZipString(saved)));

    auto page = openedPage(saved.at(1), false);
    // Takes effect although the page is already open, because the confirmation reads the member
    // when it is called.
    answer = false;
    awaitTask(page->deleteLocal());
    EXPECT_EQ(ThemeShareBean::themesFromZipString(*KVManager::instance().read<QString>(kMyThemesKey)).size(), 3)
        << "cancelled: nothing changes";

    DialogTestWindow window;
    QCoro::Task<bool> shown = ThemeShareDetailPage::show(window.get(), saved.at(1), false, std::nullopt);
    auto *shownPage = window.settledView<ThemeShareDetailPage>();
    ASSERT_NE(shownPage, nullptr);
    ASSERT_NE(shownPage->deleteButton(), nullptr);
    EXPECT_EQ(shownPage->likeButton(), nullptr);
    EXPECT_EQ(shownPage->copyrightButton(), nullptr);
    // A new page from `show` has its own hooks, so the `answer` of false set above does not apply
    // to it.
    shownPage->confirm = [](QString, QString) -> QCoro::Task<std::optional<bool>> { co_return true; };
    shownPage->imageDeleter = [this](QStringList addresses) { deleted.append(addresses); };
    clickCentre(shownPage->deleteButton());
    EXPECT_TRUE(awaitTask(std::move(shown)));

    const QList<ThemeShareBean> left
        = ThemeShareBean::themesFromZipString(*KVManager::instance().read<QString>(kMyThemesKey));
    ASSERT_EQ(left.size(), 2);
    // The former id 2 is now 1 and the former 0 keeps its number, so the remaining ids run down to
    // 0 without a gap.
    EXPECT_EQ(left.at(0).id, 1);
    EXPECT_EQ(left.at(1).id, 0);
    EXPECT_EQ(left.at(0).settings->value("app.fontScale", 0.0), 2.0) << "the first entry was the theme with id 2";
    EXPECT_EQ(deleted, QStringList {QStringLiteral("https://img.example.com/41/p.jpg")})
        << "a restored list's other addresses are never deleted";
}

TEST_F(ThemeShareDetailPageTest, ResourcesAndPicturesOpenThroughTheTable)
{
    QStringList opened;
    // A reference to the global table, so the assignments below take effect for pages opened later
    // in this test. The lambdas refer to `opened`, and `TearDown` takes them out again.
    ThemeSharePages &pages = themeSharePages();
    pages.resource = [&](QWidget *, ThemeShareBean theme) -> QCoro::Task<> {
        opened.append(QStringLiteral("resource %1").arg(theme.id));
        co_return;
    };
    pages.billTypeDetail = [&](QWidget *, ThemeShareBean theme) -> QCoro::Task<> {
        opened.append(QStringLiteral("types %1").arg(theme.id));
        co_return;
    };
    auto page = openedPage(serverTheme({}));
    clickCentre(page->resourceButton());
    // By the keyboard as well: the action takes the focus and Enter presses it.
    auto set = openedPage(serverTheme({{"only_bill_types", true}, {"has_bill_types", true}}));
    // The qualified call is needed because the page's own static `show` hides the one inherited
    // from `QWidget`.
    set->QWidget::show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(set.get()));
    set->resourceButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(set->resourceButton(), Qt::Key_Return);
    // Waits for both openings, since the click and the key press start coroutines.
    processEventsUntil([&] { return opened.size() == 2; });
    // The ordinary theme goes to the resource page, while a theme with `only_bill_types` goes to
    // the types page, from the same button.
    EXPECT_EQ(opened,
              QStringList({QStringLiteral("resource %1").arg(page->theme().id),
                           QStringLiteral("types %1").arg(set->theme().id)}));
    EXPECT_EQ(page->actions()->confirmButton()->findChild<QLabel *>()->text(), QStringLiteral("一键应用主题"));
    auto local = openedPage(ThemeShareBean {}, false);
    EXPECT_EQ(local->actions()->confirmButton()->findChild<QLabel *>()->text(), QStringLiteral("恢复我的主题"));
}

// The apply dialog opens on top of the detail page, so it takes two Escapes to leave: the first
// returns to the same page object, the second ends the `show` task.
TEST_F(ThemeShareDetailPageTest, TheMainActionOpensTheApplyDialogWithTheTheme)
{
    DialogTestWindow window;
    ThemeShareBean theme = serverTheme({{"title", "Apply me"}});
    QCoro::Task<bool> shown = ThemeShareDetailPage::show(window.get(), theme, true, std::nullopt);
    auto *page = window.settledView<ThemeShareDetailPage>();
    ASSERT_NE(page, nullptr);
    clickCentre(page->actions()->confirmButton());
    auto *apply = window.settledView<ThemeShareApplyDialog>();
    ASSERT_NE(apply, nullptr);
    EXPECT_EQ(apply->controller().theme.id, theme.id);
    window.pressEscape();
    // Compares the pointer and not just the type, to show that the page below was kept and not
    // built anew.
    processEventsUntil([&] { return window.settledView<ThemeShareDetailPage>() == page; });
    window.pressEscape();
    EXPECT_FALSE(awaitTask(std::move(shown))) << "Escape leaves without result";
}

TEST_F(ThemeShareDetailPageTest, TheRightsNoticeIsOurOwnMarkdownWithTheSupportButton)
{
    DialogTestWindow window;
    QCoro::Task<bool> shown = ThemeShareDetailPage::show(window.get(), serverTheme({}), true, std::nullopt);
    auto *page = window.settledView<ThemeShareDetailPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->copyrightButton(), nullptr);
    clickCentre(page->copyrightButton());
    auto *tip = window.settledView<TipDialogView>();
    ASSERT_NE(tip, nullptr);
    EXPECT_NE(tip->serviceButton(), nullptr) << "contact support is offered";
    ASSERT_NE(tip->messageLabel(), nullptr);
    EXPECT_EQ(tip->messageLabel()->textFormat(), Qt::MarkdownText) << "the notice is read as Markdown";
    // Compared with the translated key and not with a literal, so the notice can be reworded
    // without touching this test.
    EXPECT_EQ(tip->messageLabel()->text(), translate(QStringLiteral("copyright"))) << "our own text, by its key";
    EXPECT_LE(window.top()->content()->width(), 500);
    window.pressEscape();
    processEventsUntil([&] { return window.settledView<ThemeShareDetailPage>() == page; });
    window.pressEscape();
    EXPECT_FALSE(awaitTask(std::move(shown)));
}

// Opens three pages on one window: a local theme, a server theme whose tour is finished, and the
// same server theme again. Each has to be closed and awaited before the next, so that
// `settledView` finds the right one.
TEST_F(ThemeShareDetailPageTest, TheTourRunsOnServerThemesOnlyAndOnlyUntilFinished)
{
    ManualTimerSource clock;
    TimerSource::setCurrent(&clock);
    DialogTestWindow window;
    QCoro::Task<bool> local = ThemeShareDetailPage::show(window.get(), ThemeShareBean {}, false, std::nullopt);
    auto *localPage = window.settledView<ThemeShareDetailPage>();
    ASSERT_NE(localPage, nullptr);
    // Twice the delay leaves no doubt that the tour was not merely late.
    clock.advance(2 * ThemeShareDetailPage::kTourDelayMs);
    EXPECT_FALSE(localPage->tour()->isRunning());
    window.pressEscape();
    awaitTask(std::move(local));
    window.waitUntilClear();

    const ThemeShareBean theme = serverTheme({});
    QCoro::Task<bool> first = ThemeShareDetailPage::show(window.get(), theme, true, std::nullopt);
    auto *page = window.settledView<ThemeShareDetailPage>();
    ASSERT_NE(page, nullptr);
    clock.advance(ThemeShareDetailPage::kTourDelayMs - 1);
    EXPECT_FALSE(page->tour()->isRunning()) << "a second after the page settles";
    clock.advance(1);
    ASSERT_TRUE(page->tour()->isRunning());
    // The spy has to exist before `next`, which emits the signal it counts.
    QSignalSpy finished(page->tour(), &GuidedTour::finished);
    EXPECT_EQ(page->tour()->currentTarget(), page->resourceButton());
    EXPECT_EQ(page->tour()->currentText(), QStringLiteral("点这里，可自主选择应用主题的资源"));
    // The tour has a single step, so one call both leaves that step and finishes the tour.
    // Finishing is what keeps the third page from starting it.
    page->tour()->next();
    EXPECT_FALSE(page->tour()->isRunning());
    EXPECT_EQ(finished.count(), 1);
    window.pressEscape();
    awaitTask(std::move(first));
    window.waitUntilClear();

    QCoro::Task<bool> second = ThemeShareDetailPage::show(window.get(), theme, true, std::nullopt);
    auto *again = window.settledView<ThemeShareDetailPage>();
    ASSERT_NE(again, nullptr);
    clock.advance(2 * ThemeShareDetailPage::kTourDelayMs);
    EXPECT_FALSE(again->tour()->isRunning()) << "finished once: never again";
    window.pressEscape();
    awaitTask(std::move(second));
}

// The same fixture with a staff account and scripted sheets. The answers are members, so a test
// changes them between calls on one page; what the page passed to a sheet is recorded beside them.
class ThemeShareReviewTest : public ThemeShareDetailPageTest
{
protected:
    void SetUp() override
    {
        ThemeShareDetailPageTest::SetUp();
        // Has to follow the base set-up, which signs the same user in without the staff flag.
        signInDetailUser(kDetailMe, true);
    }

    // The page with scripted sheets: `categoriesAnswer` for the category
    // sheet, `reasonAnswer` for the reasons, `typedAnswer` for the input.
    std::unique_ptr<ThemeShareDetailPage> reviewPage(const ThemeShareBean &theme,
                                                     std::optional<QList<ThemeShareCategory>> categories = {})
    {
        auto page = openedPage(theme, true, std::move(categories));
        // Records what the sheet was given and answers at once, without showing anything. The ids
        // are cleared on each call, while `sheets` keeps counting so that a test can show that no
        // sheet was opened.
        page->chooseCategories
            = [this](QList<ThemeShareCategory> offered,
                     std::optional<QSet<qint64>> selected) -> QCoro::Task<std::optional<QSet<qint64>>> {
            offeredIds.clear();
            for (const ThemeShareCategory &category : offered)
                offeredIds.append(category.id);
            sheetSelection = selected;
            ++sheets;
            co_return categoriesAnswer;
        };
        page->chooseReason = [this](QString title, QStringList reasons) -> QCoro::Task<std::optional<int>> {
            reasonTitles.append(title);
            offeredReasons = reasons;
            co_return reasonAnswer;
        };
        page->typeReason = [this](QString title) -> QCoro::Task<std::optional<QString>> {
            // The prefix separates the input dialog from the reason list, as both record their
            // titles in the same place.
            reasonTitles.append(QStringLiteral("typed ") + title);
            co_return typedAnswer;
        };
        return page;
    }

    QList<qint64> offeredIds;
    std::optional<QSet<qint64>> sheetSelection;
    int sheets = 0;
    // No value means the sheet was closed, while an empty set means it was confirmed with nothing
    // chosen. The page answers the two with different messages.
    std::optional<QSet<qint64>> categoriesAnswer;
    QStringList reasonTitles;
    QStringList offeredReasons;
    // An index into the offered reasons, counted from 0, not the text itself.
    std::optional<int> reasonAnswer;
    std::optional<QString> typedAnswer;
};

TEST_F(ThemeShareReviewTest, ThePanelNamesTheThemeAndOffersWhatItsStatusAllows)
{
    // A waiting theme (0) can be agreed or rejected, and a published one (1) can be taken down.
    // Categories can be changed only when it is published and more than a bill-type set. The other
    // two statuses leave just the album.
    const struct
    {
        int status;
        bool onlyTypes;
        QStringList actions;
    } cases[] = {
        {0, false, {"图册", "同意", "拒绝"}},
        {1, false, {"图册", "分类", "下架"}},
        {1, true, {"图册", "下架"}},
        {2, false, {"图册"}},
        {3, false, {"图册"}},
    };
    for (const auto &c : cases) {
        auto page = reviewPage(serverTheme({{"status", c.status}, {"only_bill_types", c.onlyTypes}}));
        ASSERT_NE(page->reviewPanel(), nullptr);
        EXPECT_EQ(page->reviewActions(), c.actions) << c.status << c.onlyTypes;
        EXPECT_EQ(page->reviewLine(), QStringLiteral("用户ID: %1, 主题ID: %2").arg(kDetailOther).arg(page->theme().id));
    }
    ThemeShareBean anonymous;
    // Added to the market directly, because `serverTheme` would fill in an author and the line
    // could not show "null".
    anonymous.id = market.addTheme({{"status", 0}});
    auto page = reviewPage(anonymous);
    EXPECT_EQ(page->reviewLine(), QStringLiteral("用户ID: null, 主题ID: %1").arg(anonymous.id));
}

// Agreeing is tried three ways: with nothing chosen, which sends no request; with two categories,
// which publishes; and for a bill-type set, which skips the sheet and sends an empty array.
TEST_F(ThemeShareReviewTest, AgreeingSendsTheChosenCategoriesAndPublishes)
{
    // Ids 0 and -1 are tabs of the list and not real categories, so a review must not be able to
    // assign them.
    const QList<ThemeShareCategory> tabs {{0, QStringLiteral("全部")},
                                          {-1, QStringLiteral("最新")},
                                          {1, QStringLiteral("简约")},
                                          {2, QStringLiteral("可爱")}};
    ThemeShareBean theme = serverTheme({{"status", 0}, {"categories", {2}}});
    auto page = reviewPage(theme, tabs);

    categoriesAnswer = QSet<qint64> {};
    awaitTask(page->agree());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请选择主题分类"));
    EXPECT_TRUE(market.approveRequests().isEmpty());
    EXPECT_EQ(offeredIds, QList<qint64>({1, 2})) << "the pseudo tabs are never offered";
    EXPECT_EQ(sheetSelection, QSet<qint64> {2}) << "the theme's own categories come chosen";

    categoriesAnswer = QSet<qint64> {2, 1};
    clickCentre(page->reviewButton(QStringLiteral("同意")));
    // The click starts a coroutine and returns, so the test waits until the market's answer has
    // changed the theme.
    processEventsUntil([&] { return page->theme().status == 1; });
    ASSERT_EQ(approveBodies().size(), 1);
    EXPECT_EQ(market.approveRequests().first().themeId, theme.id);
    // The chosen set was written as {2, 1}, and a `QSet` has no order of its own; the page sorts
    // the ids, which makes the body predictable. `ordered_json` also compares the order of the
    // members, so `operate` has to come first.
    EXPECT_EQ(approveBodies().first(), (Json {{"operate", "agree"}, {"categories", {1, 2}}}));
    EXPECT_EQ(page->theme().categories, QList<qint64>({1, 2}));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("主题审核通过"));
    EXPECT_EQ(page->reviewActions(), QStringList({"图册", "分类", "下架"})) << "the page stays, now published";
    EXPECT_EQ(market.theme(theme.id)->value("status", 0), 1);

    // A bill-type set is agreed without categories and without a sheet.
    const int before = sheets;
    auto set = reviewPage(serverTheme({{"status", 0}, {"only_bill_types", true}, {"has_bill_types", true}}), tabs);
    awaitTask(set->agree());
    EXPECT_EQ(sheets, before);
    EXPECT_EQ(approveBodies().last(), (Json {{"operate", "agree"}, {"categories", Json::array()}}));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("分类审核通过"));
}

TEST_F(ThemeShareReviewTest, CategoriesLoadForStaffAndChangesAreSent)
{
    ThemeShareBean theme = serverTheme({{"status", 1}, {"categories", {1}}});
    auto page = reviewPage(theme);
    // Loading the categories is a request of its own besides the detail fetch, so `openedPage`
    // returning does not mean they have arrived.
    processEventsUntil([&] { return page->categories().has_value(); });
    ASSERT_TRUE(page->categories().has_value()) << "no categories handed in: staff load them";
    EXPECT_EQ(page->categories()->size(), 2);

    categoriesAnswer = std::nullopt;
    // A closed sheet counts as cancelled. The theme keeps category 1 and the page says so with a
    // message.
    awaitTask(page->changeCategories());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作已取消"));
    categoriesAnswer = QSet<qint64> {2};
    awaitTask(page->changeCategories());
    EXPECT_EQ(approveBodies().last(), (Json {{"operate", "change_categories"}, {"categories", {2}}}));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("修改分类成功"));
    EXPECT_EQ(page->theme().categories, QList<qint64> {2});

    // A refused call leaves the theme as it was and shows the message.
    market.refuse(QStringLiteral("theme_share/admin/approve/"), QStringLiteral("没有权限"));
    categoriesAnswer = QSet<qint64> {1};
    // Category 1 is chosen here but refused, so the theme has to keep the 2 from the last accepted
    // change.
    awaitTask(page->changeCategories());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("没有权限"));
    EXPECT_EQ(page->theme().categories, QList<qint64> {2});
}

// Traces a reason from the sheet through the question to the request. Index 1 takes the listed
// text as it stands, and index 6, the last of seven, takes typed text instead. The wording of the
// question depends on whether the theme is waiting or published.
TEST_F(ThemeShareReviewTest, RejectingAsksForAReasonAndConfirmsItWordForWord)
{
    // 600 characters, to show that typed text is cut to 500 before the question is asked, so staff
    // confirm exactly what is sent.
    const QString customTyped(600, QLatin1Char('x'));
    const struct
    {
        int status;
        int reason;
        std::optional<QString> typed;
        QString question;
        QString sent;
    } cases[] = {
        {0, 1, std::nullopt, QStringLiteral("确定拒绝吗？ 拒绝理由:[图片或布局可能侵犯用户隐私或安全]"),
         QStringLiteral("图片或布局可能侵犯用户隐私或安全")},
        {1, 6, QStringLiteral("  配色太暗 "), QStringLiteral("确定下架吗？ 下架原因：[配色太暗]"),
         QStringLiteral("配色太暗")},
        {0, 6, customTyped, QStringLiteral("确定拒绝吗？ 拒绝理由:[") + customTyped.left(500) + QLatin1Char(']'),
         customTyped.left(500)},
    };
    for (const auto &c : cases) {
        asked.clear();
        reasonTitles.clear();
        DialogTestWindow window;
        const ThemeShareBean theme = serverTheme({{"status", c.status}});
        // A real `show` is used here and not `reviewPage`, because the value the page closes with
        // is part of the check.
        QCoro::Task<bool> shown = ThemeShareDetailPage::show(window.get(), theme, true, std::nullopt);
        auto *page = window.settledView<ThemeShareDetailPage>();
        ASSERT_NE(page, nullptr);
        page->confirm = [this](QString title, QString message) -> QCoro::Task<std::optional<bool>> {
            asked.append(title + QLatin1Char('|') + message);
            co_return true;
        };
        page->chooseReason = [&](QString title, QStringList reasons) -> QCoro::Task<std::optional<int>> {
            reasonTitles.append(title);
            offeredReasons = reasons;
            co_return c.reason;
        };
        // The first row has no typed text; it can still complete, because a listed reason does not
        // need the input.
        page->typeReason = [&](QString) -> QCoro::Task<std::optional<QString>> { co_return c.typed; };
        clickCentre(page->reviewButton(c.status == 0 ? QStringLiteral("拒绝") : QStringLiteral("下架")));
        EXPECT_TRUE(awaitTask(std::move(shown))) << "reviewed away: the list reloads";
        EXPECT_EQ(reasonTitles, QStringList {c.status == 0 ? QStringLiteral("拒绝理由") : QStringLiteral("下架原因")});
        EXPECT_EQ(offeredReasons, ThemeShareDetailPage::reviewReasons());
        EXPECT_EQ(asked, QStringList {QStringLiteral("提示|") + c.question});
        // The JSON library stores UTF-8 `std::string` values, hence the conversion from `QString`.
        EXPECT_EQ(approveBodies().last(), (Json {{"operate", "reject"}, {"reason", c.sent.toStdString()}}));
        window.waitUntilClear();
    }
    EXPECT_EQ(ThemeShareDetailPage::reviewReasons().size(), 7);
    EXPECT_EQ(ThemeShareDetailPage::reviewReasons().last(), QStringLiteral("自定义"));

    // "自定义" with nothing typed stops before any question; so does
    // closing the sheet.
    const int sent = int(market.approveRequests().size());
    auto page = reviewPage(serverTheme({{"status", 0}}));
    // The loop above left its last question in the list, which would make the emptiness check
    // below fail.
    asked.clear();
    reasonAnswer = 6;
    typedAnswer = QStringLiteral("   ");
    // The three blanks are trimmed to an empty text, which ends the rejection before a question or
    // a request.
    awaitTask(page->reject());
    reasonAnswer = std::nullopt;
    awaitTask(page->reject());
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(market.approveRequests().size(), sent);
}

// The viewer returns the picked address, and the page then sends it as its own review action. The
// theme takes the new main picture over without the page closing.
TEST_F(ThemeShareReviewTest, TheAlbumSetsTheMainPicture)
{
    // This local hides the fixture's list of the same name; here it holds the options the page
    // passed to the viewer.
    std::optional<ThemeSharePages::PhotoViewerOptions> asked;
    themeSharePages().photoViewer
        = [&](QWidget *, ThemeShareBean,
              ThemeSharePages::PhotoViewerOptions options) -> QCoro::Task<std::optional<QString>> {
        asked = options;
        co_return QStringLiteral("https://img.example.com/main.jpg");
    };
    ThemeShareBean theme = serverTheme({{"status", 1}});
    auto page = reviewPage(theme);
    clickCentre(page->reviewButton(QStringLiteral("图册")));
    processEventsUntil([&] { return page->theme().mainImage.has_value(); });
    ASSERT_TRUE(asked.has_value());
    // The viewer is asked to show the previews and to offer setting the main picture, and it is
    // not to fetch the details again, since the page already has them.
    EXPECT_FALSE(asked->hidePreviews);
    EXPECT_TRUE(asked->setMainImage);
    EXPECT_FALSE(asked->typesOnly);
    EXPECT_FALSE(asked->fetchDetail);
    EXPECT_EQ(approveBodies().last(),
              (Json {{"operate", "set_main_image"}, {"url", "https://img.example.com/main.jpg"}}));
    EXPECT_EQ(page->theme().mainImage, QStringLiteral("https://img.example.com/main.jpg"));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("主图设置完成"));
}

// Tapping a pill moves it to the other group, and the sheet's result is the set of ids in the
// chosen group. Confirming returns that set, and the close button returns no value.
TEST_F(ThemeShareReviewTest, TheCategorySheetMovesPillsBetweenItsGroups)
{
    DialogTestWindow window;
    // The third name holds markup on purpose: a label that interpreted it would show bold text in
    // place of the tags.
    const QList<ThemeShareCategory> offered {
        {1, QStringLiteral("简约")}, {2, QStringLiteral("可爱")}, {3, QStringLiteral("<b>暗黑</b>")}};
    QCoro::Task<std::optional<QSet<qint64>>> shown
        = ThemeShareCategoryChooseSheet::show(window.get(), offered, QSet<qint64> {2});
    auto *sheet = window.settledView<ThemeShareCategoryChooseSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->selectedNames(), QStringList {QStringLiteral("可爱")});
    EXPECT_EQ(sheet->availableNames(), QStringList({QStringLiteral("简约"), QStringLiteral("<b>暗黑</b>")}));
    EXPECT_TRUE(labelTexts(sheet).contains(QStringLiteral("<b>暗黑</b>"))) << "server names are plain text";
    clickCentre(sheet->pill(QStringLiteral("简约")));
    processEventsUntil([&] { return sheet->selectedNames().size() == 2; });
    // Both groups follow the order of the offered list and not the order of tapping, so the pill
    // chosen second stands first.
    EXPECT_EQ(sheet->selectedNames(), QStringList({QStringLiteral("简约"), QStringLiteral("可爱")}));
    clickCentre(sheet->pill(QStringLiteral("可爱")));
    processEventsUntil([&] { return sheet->selectedNames().size() == 1; });
    // For the same reason the released pill returns ahead of the third one and is not appended
    // after it.
    EXPECT_EQ(sheet->availableNames(), QStringList({QStringLiteral("可爱"), QStringLiteral("<b>暗黑</b>")}));
    clickCentre(sheet->confirmButton());
    EXPECT_EQ(awaitTask(std::move(shown)), QSet<qint64> {1});
    window.waitUntilClear();

    // Nothing to offer (the categories did not load): the headings go, and
    // confirming gives back the theme's own ids; the close button gives none.
    QCoro::Task<std::optional<QSet<qint64>>> empty
        = ThemeShareCategoryChooseSheet::show(window.get(), {}, QSet<qint64> {5});
    auto *bare = window.settledView<ThemeShareCategoryChooseSheet>();
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(labelTexts(bare).contains(QStringLiteral("已选类别")));
    EXPECT_FALSE(labelTexts(bare).contains(QStringLiteral("可选类别")));
    bare->confirmButton()->setFocus();
    QTest::keyClick(bare->confirmButton(), Qt::Key_Return);
    // Id 5 has no pill to show, yet it survives confirming. Otherwise a failed load of the
    // categories would strip the theme of the ones it has.
    EXPECT_EQ(awaitTask(std::move(empty)), QSet<qint64> {5});
    window.waitUntilClear();
    QCoro::Task<std::optional<QSet<qint64>>> closed = ThemeShareCategoryChooseSheet::show(window.get(), offered, {});
    auto *toClose = window.settledView<ThemeShareCategoryChooseSheet>();
    ASSERT_NE(toClose, nullptr);
    clickCentre(toClose->closeButton());
    EXPECT_FALSE(awaitTask(std::move(closed)).has_value());
}

// Adds nothing of its own; it gives the tests of the bill-type page a suite name while reusing the
// server, market and toasts.
class ThemeShareBillTypeDetailPageTest : public ThemeShareDetailPageTest
{
};

TEST_F(ThemeShareBillTypeDetailPageTest, TheTitleBarShowsTheAuthorAndTheBodyAppliesTheSet)
{
    // Set before the page is built, because the page's apply controller takes over the current
    // book as its target.
    DataCenter::instance().currentBookId().set(1);
    ThemeShareBean set = serverTheme(
        {{"only_bill_types", true},
         {"has_bill_types", true},
         {"bill_types",
          Json::array({{{"id", "a"}, {"name", "餐饮"}}, {{"id", "b"}, {"name", "早餐"}, {"pid", "a"}}})}});
    ThemeShareBillTypeDetailPage page(set);
    ASSERT_NE(page.authorName(), nullptr);
    EXPECT_EQ(page.authorName()->text(), QStringLiteral("Ann"));
    ASSERT_NE(page.avatar(), nullptr);
    // Compares addresses: the body must work on the page's own controller, or a selection made in
    // the body would be missing when the page applies the set.
    EXPECT_EQ(page.body()->controller(), &page.apply());
    // The child type "b" is chosen along with its parent "a", so nested types are covered too.
    EXPECT_EQ(page.apply().selectedTypeIds.get(), QSet<QString>({"a", "b"})) << "every type starts chosen";
    EXPECT_EQ(page.apply().bookId.get(), 1);

    ThemeShareBean anonymous = set;
    // Without an author the title bar drops both the picture and the name, but liking does not
    // depend on the author and stays.
    anonymous.user.reset();
    ThemeShareBillTypeDetailPage bare(anonymous);
    EXPECT_EQ(bare.avatar(), nullptr);
    EXPECT_EQ(bare.authorName(), nullptr);
    EXPECT_NE(bare.likeButton(), nullptr);
}

TEST_F(ThemeShareBillTypeDetailPageTest, LikingCountsUpAndUnlikingNeverGoesBelowZero)
{
    QList<EventThemeShareLike> events;
    QObject listener;
    AppEventBus::instance().listen<EventThemeShareLike>(&listener,
                                                        [&](const EventThemeShareLike &e) { events.append(e); });
    ThemeShareBean set = serverTheme({{"only_bill_types", true}});
    ThemeShareBillTypeDetailPage page(set);
    EXPECT_EQ(page.likeButton()->count(), 0);
    // At zero the button shows a word in place of the number.
    EXPECT_EQ(page.likeButton()->countText(), QStringLiteral("收藏"));
    awaitTask(page.onLike());
    drainEvents();
    EXPECT_EQ(page.theme().likeCount, 1);
    EXPECT_TRUE(page.likeButton()->isLiked());
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().likeCount, 1);

    // A tap turns the heart at once; the server's refusal turns it back.
    market.refuse(QStringLiteral("theme_share/themes/like"), QStringLiteral("busy"));
    const QString likePath = QStringLiteral("/theme_share/themes/%1/like/").arg(set.id);
    // The accepted like has already used this path, so the wait below looks for more requests than
    // this count and not merely for one.
    const qsizetype sent = server.requestsTo(likePath).size();
    page.QWidget::show();
    clickCentre(page.likeButton());
    // Checked straight after the click, before the event loop has run again, so this sees the
    // button's immediate change and not the server's answer.
    EXPECT_FALSE(page.likeButton()->isLiked());
    // Both conditions are needed: the button shows liked before the tap as well, so only together
    // with a new request does it mean that the refusal was handled.
    processEventsUntil([&] { return server.requestsTo(likePath).size() > sent && page.likeButton()->isLiked(); });
    EXPECT_TRUE(page.likeButton()->isLiked()) << "a refusal puts the button back";
    EXPECT_EQ(page.likeButton()->count(), 1);
    EXPECT_EQ(page.theme().likeCount, 1);

    // Liked but with a count of 0, as an outdated list could hand it on. Taking the like back
    // would give -1, and the page has to stop at 0.
    ThemeShareBean stale = set;
    stale.isLiked = true;
    stale.likeCount = 0;
    ThemeShareBillTypeDetailPage zero(stale);
    awaitTask(zero.onLike());
    EXPECT_EQ(zero.theme().likeCount, 0);
    EXPECT_FALSE(zero.theme().isLiked);
}

} // namespace
