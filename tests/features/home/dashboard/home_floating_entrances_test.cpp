// What floats over the dashboard's corners, and its pull to sync.
#include "features/home/dashboard/home_floating_entrances.h"

#include "app/app_navigator.h"
#include "app/data_center.h"
#include "app/version_check.h"
#include "common/digests.h"
#include "core/beans/home/registry/home_registry_init.h"
#include "core/controllers/user_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "features/home/cards/card_views.h"
#include "features/home/dashboard/app_home_controller.h"
#include "features/home/dashboard/app_home_page.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/signed_in_user.h"
#include "support/dictionary_builders.h"
#include "support/manager_test_support.h"
#include "support/test_environment.h"
#include "widgets/animation/lottie_data.h"
#include "widgets/animation/lottie_view.h"
#include "widgets/pull_to_refresh_area.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace DictionaryBuilders;

namespace {

// Supplies what a dashboard page needs to be built: the registered home cards with their views,
// and a book list holding just book 1. Notices reach the entrance through the shared app
// configuration.
class HomeFloatingEntrancesTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        HomeRegistryInit::initialize();
        registerCardViews();
        BookManager::instance().setBookListForTest({makeBook(1)});
    }

    void TearDown() override
    {
        // The configuration sits in the DataCenter singleton, so a notice set by one test would
        // otherwise still show in the next.
        DataCenter::instance().versionCheck().appConfig().set(std::nullopt);
        ManagerDatabaseTest::TearDown();
    }

    // Replaces the entire configuration, which an entrance that already exists picks up without
    // being rebuilt.
    static void useNotice(const GifNoticeBean &notice)
    {
        AppConfig config;
        config.gifNotice = notice;
        DataCenter::instance().versionCheck().appConfig().set(config);
    }

    // The uri, the names and the id all enter the dismissal key, so changing one of them here
    // changes the digests expected in the notice test.
    static GifNoticeBean notice(bool pin)
    {
        GifNoticeBean bean;
        bean.pin = pin;
        bean.uri = QStringLiteral("announce://12");
        bean.names = {QStringLiteral("新年"), QStringLiteral("礼物")};
        bean.id = 7;
        return bean;
    }
};

void wheelUp(QWidget *viewport, int notches)
{
    for (int i = 0; i < notches; ++i) {
        // An angle delta of 120 is one notch of a usual mouse wheel in Qt, and a positive y turns
        // the wheel away from the user, towards the top of the content.
        QWheelEvent wheel(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    }
}

} // namespace

TEST_F(HomeFloatingEntrancesTest, ReceiptShowsOnlyForOne)
{
    ReceiptEntrance entrance(1);
    // Only the exact text "1" turns the entrance on; "true" and a value that was never stored both
    // count as off.
    const struct
    {
        std::optional<QString> stored;
        bool shown;
    } cases[] = {
        {QStringLiteral("1"), true}, {QStringLiteral("0"), false}, {QStringLiteral("true"), false},
        {QString(), false},          {std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(ReceiptEntrance::isOn(c.stored), c.shown);
    }
    // The entrance follows the stored value as it changes.
    awaitTask(
        []() -> QCoro::Task<> { co_await KVManager::instance().write(QStringLiteral("kv_receipt_entrance"), 1); }());
    // Lets whatever the write queued run before the widget's state is read.
    drainEvents();
    EXPECT_FALSE(entrance.isHidden());
    awaitTask(
        []() -> QCoro::Task<> { co_await KVManager::instance().write(QStringLiteral("kv_receipt_entrance"), 0); }());
    drainEvents();
    EXPECT_TRUE(entrance.isHidden());
}

TEST_F(HomeFloatingEntrancesTest, NoticeDismissalPinAndSignedOut)
{
    const GifNoticeBean closable = notice(false);
    EXPECT_EQ(GifNoticeEntrance::dismissalKey(closable),
              QStringLiteral("gif_notice_") + generateMD5(QStringLiteral("announce://12新年,礼物7")));
    GifNoticeBean anonymous = closable;
    anonymous.id.reset();
    // A missing id enters the digest as the word null, so the key stays stable for a notice that
    // has none.
    EXPECT_EQ(GifNoticeEntrance::dismissalKey(anonymous),
              QStringLiteral("gif_notice_") + generateMD5(QStringLiteral("announce://12新年,礼物null")));
    GifNoticeBean nowhere = closable;
    nowhere.uri = QString();
    EXPECT_FALSE(GifNoticeEntrance::isShown(nowhere));

    useNotice(closable);
    GifNoticeEntrance entrance;
    ASSERT_TRUE(GifNoticeEntrance::isShown(closable));
    ASSERT_NE(entrance.closeButton(), nullptr);
    // Signed out: closing keeps the notice and opens the sign-in page.
    {
        AppNavigator navigator({{QStringLiteral("/home"), [] { return new QWidget; }, {}},
                                {QStringLiteral("/login"), [] { return new QWidget; }, {}}});
        // The navigator is local to this block, so the global pointer is cleared again before the
        // block ends and destroys it.
        AppNavigator::setGlobal(&navigator);
        navigator.offAllNamed(QStringLiteral("/home"));
        signInForTest(0);
        entrance.closeNotice();
        EXPECT_EQ(navigator.currentRoute(), QStringLiteral("/login"));
        AppNavigator::setGlobal(nullptr);
    }
    // The key is what makes a dismissal last; its absence shows that the signed-out attempt
    // recorded nothing.
    EXPECT_FALSE(KeyValueStore::instance().hasData(GifNoticeEntrance::dismissalKey(closable)));
    EXPECT_FALSE(entrance.isHidden());
    // Signed in: it is put away for good, and a pinned one shows anyway.
    signInForTest(5);
    entrance.closeNotice();
    EXPECT_TRUE(KeyValueStore::instance().hasData(GifNoticeEntrance::dismissalKey(closable)));
    EXPECT_TRUE(entrance.isHidden());
    // isShown() is static and consults the stored key, so it gives the same answer for an entrance
    // that would be created later.
    EXPECT_FALSE(GifNoticeEntrance::isShown(closable));
    GifNoticeBean pinned = closable;
    // Pinning does not remove the stored key; it outranks it, which is why the same notice shows
    // again while its dismissal is still on record.
    pinned.pin = true;
    EXPECT_TRUE(GifNoticeEntrance::isShown(pinned));
    // The existing entrance follows the new configuration: it reappears and loses its close
    // button, as a pinned notice cannot be put away.
    useNotice(pinned);
    EXPECT_FALSE(entrance.isHidden());
    EXPECT_EQ(entrance.closeButton(), nullptr);
    // Another notice has a key of its own.
    GifNoticeBean next = closable;
    next.names = {QStringLiteral("春节")};
    EXPECT_TRUE(GifNoticeEntrance::isShown(next));
    signInForTest(0);
    // The stored key is removed so that this notice does not count as dismissed for whatever runs
    // afterwards.
    KeyValueStore::instance().remove(GifNoticeEntrance::dismissalKey(closable));
}

TEST_F(HomeFloatingEntrancesTest, FloatingOffsetFollowsThePages)
{
    ProfileBean profile = DataCenter::instance().profile().get();
    // The profile is shared state; this copy is put back at the end so that the changed page list
    // stays inside the test.
    const ProfileBean before = profile;
    profile.app_setting.pages = {AppPage::home, AppPage::cash, AppPage::calendar};
    DataCenter::instance().profile().set(profile);
    // With home, cash and calendar the offset is 80; once mine is appended below, it drops to 10.
    // The value is worked out on each call from the current profile.
    EXPECT_EQ(GifNoticeEntrance::floatingOffset(), 80);
    profile.app_setting.pages.append(AppPage::mine);
    DataCenter::instance().profile().set(profile);
    EXPECT_EQ(GifNoticeEntrance::floatingOffset(), 10);
    DataCenter::instance().profile().set(before);
}

// The notice's animation from the server: https only; too large or not an
// animation draws nothing.
TEST_F(HomeFloatingEntrancesTest, AnimationDataIsCheckedBeforeUse)
{
    EXPECT_TRUE(LottieView::isAcceptedAddress(QUrl(QStringLiteral("https://cdn.example/a.json"))));
    EXPECT_FALSE(LottieView::isAcceptedAddress(QUrl(QStringLiteral("http://cdn.example/a.json"))));
    // Besides plain http, a local file is refused, and so is an https address without a host, as
    // in the line after this one.
    EXPECT_FALSE(LottieView::isAcceptedAddress(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(LottieView::isAcceptedAddress(QUrl(QStringLiteral("https:///a.json"))));
    EXPECT_EQ(LottieData::parse(QByteArray("not json")), nullptr);
    // Well-formed JSON is not enough: the in point ip and the out point op are both 0 here, which
    // leaves no frame to play.
    EXPECT_EQ(LottieData::parse(QByteArray(R"({"v":"5.7.4","fr":30,"ip":0,"op":0,"w":10,"h":10,"layers":[]})")),
              nullptr);
    EXPECT_EQ(LottieData::parse(QByteArray(LottieData::kMaxBytes + 1, ' ')), nullptr);
    LottieView view(QSize(48, 48));
    EXPECT_TRUE(view.loadAsset(QStringLiteral("assets/images/printing.json")));
    EXPECT_TRUE(view.isLoaded());
    // One step moves the view from its first frame, 0, to frame 1.
    view.advance();
    EXPECT_EQ(view.frame(), 1);
    // Data that fails to parse also discards the animation loaded before, so the view ends up
    // empty and does not keep playing the old one.
    EXPECT_FALSE(view.setData(QByteArray("{}")));
    EXPECT_FALSE(view.isLoaded());
}

TEST_F(HomeFloatingEntrancesTest, PullRunsTheActionOnceAtATime)
{
    auto *scroll = new QScrollArea;
    auto *content = new QWidget;
    // The content must be taller than the 300-pixel area; otherwise the scroll bar would have no
    // range and the later setValue(200) would be clamped to 0.
    content->setMinimumHeight(1000);
    scroll->setWidget(content);
    int runs = 0;
    // The action finishes without suspending, so by the time the wheel events return the run is
    // over and the header has already collapsed to height 0.
    PullToRefreshArea area(scroll, scroll, [&runs]() -> QCoro::Task<> {
        ++runs;
        co_return;
    });
    area.resize(200, 300);
    area.show();
    drainEvents();
    // A single notch pulls the header out a little but stays short of the point where the action
    // starts.
    wheelUp(scroll->viewport(), 1);
    EXPECT_EQ(runs, 0);
    EXPECT_GT(area.pulled(), 0);
    // The pull adds up over notches: the first one plus these two pass the starting point, and the
    // action still runs just once.
    wheelUp(scroll->viewport(), 2);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(area.header()->height(), 0);
    // Scrolled down, the wheel scrolls: no pull.
    scroll->verticalScrollBar()->setValue(200);
    wheelUp(scroll->viewport(), 1);
    EXPECT_EQ(area.pulled(), 0);
    // Called from code, refresh() needs neither a pull nor a content scrolled to the top; the bar
    // still stands at 200 here.
    area.refresh();
    EXPECT_EQ(runs, 2);
}

TEST_F(HomeFloatingEntrancesTest, PullToSyncRunsTheSyncOfALocalBook)
{
    int syncs = 0;
    // syncAction() hands out a reference to a shared slot, so the assignment replaces the action
    // for every page until it is cleared at the end. The lambda refers to the local counter and
    // must not stay installed after the test.
    AppHomeController::syncAction() = [&syncs]() -> QCoro::Task<> {
        ++syncs;
        co_return;
    };
    {
        // Book 1 comes from the fixture's list and is not a shared one, so its pull goes to the
        // sync action. The page lives in a block of its own and is gone before the action is
        // cleared.
        AppHomePage page(1, false);
        page.resize(420, 600);
        page.show();
        drainEvents();
        // No configuration with a notice was set, so the page builds no entrance for it at all.
        EXPECT_EQ(page.noticeEntrance(), nullptr);
        page.pullArea()->refresh();
        drainEvents();
        EXPECT_EQ(syncs, 1);
    }
    AppHomeController::syncAction() = {};
}
