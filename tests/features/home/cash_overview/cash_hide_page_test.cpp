// The hidden and archived accounts: the tab kept between visits, the totals
// of counted accounts, groups of every book, restoring from the row's
// action and from its menu, and only the newest of overlapping loads shown.
#include "features/home/cash_overview/cash_hide_page.h"

#include "common/num_extension.h"
#include "core/http/http_controller.h"
#include "core/managers/cash_manager.h"
#include "features/home/cash_overview/cash_group_card.h"
#include "features/home/cash_overview/cash_net_asset_card.h"
#include "platform/key_value_store.h"
#include "support/cash_fixture.h"
#include "support/fake_server.h"
#include "support/test_environment.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/zy_tap_surface.h"

#include <QAbstractButton>

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the page of put-aside accounts through its tabs, totals, group cards and rows, on a
// database that each test seeds before it starts the manager. Accounts reach the page by their
// state, 2 for the hidden tab and 1 for the archived one, and a restored account has no state
// left. Page loads and restores finish in the event loop, so the tests poll with
// processEventsUntil before they look. The chosen tab lives in the key-value store, outside the
// page, which is why the fixture removes it around each test.
QString hideMoney(double value)
{
    return NumExtension::numCurrencyWithCode(value);
}

class CashHidePageTest : public CashPassTest
{
protected:
    void SetUp() override
    {
        CashPassTest::SetUp();
        // Without this a tab stored earlier would decide which list the first page of a test opens
        // on.
        KeyValueStore::instance().remove(QString::fromLatin1(CashOverviewModel::kArchiveTabKey));
    }
    void TearDown() override
    {
        KeyValueStore::instance().remove(QString::fromLatin1(CashOverviewModel::kArchiveTabKey));
        CashPassTest::TearDown();
    }

    // An account put aside: state 2 lists it on the hidden tab, state 1 on the archived one.
    static CashBean aside(qint64 cid, double amount, qint64 state)
    {
        CashBean cash = account(cid, amount);
        cash.state = state;
        return cash;
    }

    // Returns once a load has been shown. Both conditions are needed, since a page that has not
    // begun its first load is not loading either. The check is an EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    static std::unique_ptr<CashHidePage> shownPage()
    {
        auto page = std::make_unique<CashHidePage>(1, false, [] {});
        page->setAttribute(Qt::WA_DontShowOnScreen);
        page->resize(500, 900);
        page->show();
        EXPECT_TRUE(processEventsUntil([&] { return !page->isLoading() && page->shownLoads() > 0; }));
        return page;
    }

    // Reads the manager anew on each call, so it can be polled. An empty result means that the
    // account is no longer put aside.
    static std::optional<qint64> storedState(qint64 cid) { return manager().cashOf(cid).state; }
};

TEST_F(CashHidePageTest, TheTabIsKeptAndEachEmptyListSaysSo)
{
    startManager();
    auto page = shownPage();
    EXPECT_EQ(page->tab(), CashHidePage::kHiddenTab);
    EXPECT_TRUE(page->emptyCard()->isVisibleTo(page.get()));

    page->setTab(CashHidePage::kArchivedTab);
    EXPECT_TRUE(page->emptyCard()->isVisibleTo(page.get()));
    // The first page is gone before the second is built, so the tab can only come from the store.
    page.reset();
    auto again = shownPage();
    EXPECT_EQ(again->tab(), CashHidePage::kArchivedTab);
}

TEST_F(CashHidePageTest, TotalsCountTheCountedHiddenAccountsAndAreNeverMasked)
{
    // Kept out of the sums by reckon, though its row is still listed: the hidden group holds three
    // accounts while its total is 200 - 50 = 150, without the 999.
    CashBean notCounted = aside(3, 999, 2);
    notCounted.reckon = false;
    for (const CashBean &cash : {aside(1, -50, 2), aside(2, 200, 2), notCounted, aside(4, 7, 1)})
        addAccount(cash);
    startManager();
    // Amounts are switched off on the overview while this page is built, and the totals below must
    // still be figures. The key is removed before the first ASSERT, so an early return cannot
    // leave it behind.
    KeyValueStore::instance().write(QString::fromLatin1(CashOverviewModel::kShowAmountKey), KeyValueStore::Json(false));
    auto page = shownPage();
    KeyValueStore::instance().remove(QString::fromLatin1(CashOverviewModel::kShowAmountKey));

    CashNetAssetCard *totals = page->totalsCard();
    EXPECT_EQ(totals->netText(), hideMoney(150));
    EXPECT_EQ(totals->totalAssetsText(), hideMoney(200));
    // Debts are given as a positive figure: the account at -50 shows as 50.
    EXPECT_EQ(totals->totalDebtsText(), hideMoney(50));
    ASSERT_EQ(page->groupCards().size(), 1);
    EXPECT_EQ(page->groupCards().first()->options().section.cashes.size(), 3);
    EXPECT_EQ(page->groupCards().first()->totalText(), hideMoney(150));
    EXPECT_FALSE(page->emptyCard()->isVisibleTo(page.get()));

    page->setTab(CashHidePage::kArchivedTab);
    // The archived tab adds up its own accounts, here the single one with 7.
    EXPECT_EQ(page->totalsCard()->netText(), hideMoney(7));
}

TEST_F(CashHidePageTest, GroupsOfEveryBookWithTheDefaultGroupFirst)
{
    CashGroupBean shared;
    shared.name = QStringLiteral("shared");
    shared.sCgid = QStringLiteral("g1");
    shared.sBid = QStringLiteral("b1");
    shared.cgid = manager().updateCashGroup(shared).cgid;
    // Tied to the group by the shared ids of group and book, not by a local group id. It is added
    // before account 2 and still comes second, because the default group leads.
    CashBean ofSharedBook = aside(1, 10, 1);
    ofSharedBook.sBid = QStringLiteral("b1");
    ofSharedBook.sCgid = QStringLiteral("g1");
    addAccount(ofSharedBook);
    addAccount(aside(2, 20, 1));
    startManager();
    auto page = shownPage();
    page->setTab(CashHidePage::kArchivedTab);

    ASSERT_EQ(page->groupCards().size(), 2);
    EXPECT_FALSE(page->groupCards()[0]->options().section.group.cgid.has_value());
    EXPECT_EQ(idsOf(page->groupCards()[0]->options().section.cashes), (QList<qint64> {2}));
    EXPECT_EQ(idsOf(page->groupCards()[1]->options().section.cashes), (QList<qint64> {1}));
}

TEST_F(CashHidePageTest, RestoringByTheRowActionAndByItsMenu)
{
    addAccount(aside(1, 10, 2));
    addAccount(aside(2, 20, 2));
    startManager();
    auto page = shownPage();
    ASSERT_EQ(page->rows().size(), 2);

    // The swipe's action.
    SwipeActionCell *first = page->findChild<SwipeActionCell *>(QStringLiteral("CashHideRow_1"));
    ASSERT_NE(first, nullptr);
    // A drag to the left from near the right edge, two pixels longer than the swipe distance, so
    // that the release leaves the actions open.
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(first->width() - 20, first->height() / 2));
    QTest::mouseMove(first, QPoint(first->width() - 20 - SwipeActionCell::kSwipeDistance - 2, first->height() / 2));
    QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(first->width() - 50, first->height() / 2));
    ASSERT_TRUE(first->actionsShown());
    ASSERT_EQ(first->actionButtons().size(), 1);
    QTest::mouseClick(first->actionButtons().first(), Qt::LeftButton);
    // Waits for the stored state and for the row list, as the page may drop the row later than the
    // manager changes the account.
    ASSERT_TRUE(processEventsUntil([&] { return !storedState(1).has_value() && page->rows().size() == 1; }));

    // From the keyboard: the menu key slides the actions out with the
    // keyboard on the first, which Space presses.
    SwipeActionCell *second = page->findChild<SwipeActionCell *>(QStringLiteral("CashHideRow_2"));
    ASSERT_NE(second, nullptr);
    second->setFocus(Qt::TabFocusReason);
    QTest::keyClick(second, Qt::Key_Menu);
    ASSERT_TRUE(second->actionsShown());
    // Asked of the window, which remembers its focus widget even when it is not the active window.
    // QApplication::focusWidget() could be null here.
    ASSERT_EQ(second->window()->focusWidget(), second->actionButtons().first());
    QTest::keyClick(second->actionButtons().first(), Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([&] { return !storedState(2).has_value() && page->rows().isEmpty(); }));
    EXPECT_TRUE(page->emptyCard()->isVisibleTo(page.get()));

    // Back on the overview's statistics once the pass ran.
    ASSERT_TRUE(runPass());
    // Restored accounts count in the overview's statistics again.
    EXPECT_EQ(idsOf(manager().statistics().get().cashs), (QList<qint64> {1, 2}));
}

TEST_F(CashHidePageTest, OfOverlappingLoadsOnlyTheNewestIsShown)
{
    // A currency that no list knows sends each load to the server, so that
    // two loads are under way at once.
    FakeServer server;
    HttpController::instance().setBaseUrl(server.baseUrl());
    // The failing answer leaves XYZ without a rate, so account 1 ends up among the unrated
    // accounts.
    server.reply(QStringLiteral("GET"), QStringLiteral("/common/currency"),
                 {200, FakeServer::envelope(QStringLiteral("fail"), nullptr, QStringLiteral("busy"))});
    CashBean unknown = aside(1, 40, 2);
    unknown.currency = QStringLiteral("XYZ");
    addAccount(unknown);
    addAccount(aside(2, 20, 2));
    startManager();
    auto page = shownPage();
    // The load made by shownPage() has already been counted and has already asked the server, so
    // both counters are compared with their values from here.
    const int before = page->shownLoads();
    const qsizetype asked = server.requestsTo(QStringLiteral("/common/currency")).size();

    page->load();
    // Changed between the two loads, so the figures tell them apart: 20 belongs to the first load
    // and 35 to the second.
    CashBean changed = manager().cashOf(2);
    changed.amount = 35;
    manager().updateCash(changed);
    page->load();
    ASSERT_TRUE(page->isLoading());
    ASSERT_TRUE(processEventsUntil([&] {
        // At least two further requests, because the changed account may start a load of its own.
        return server.requestsTo(QStringLiteral("/common/currency")).size() >= asked + 2 && !page->isLoading();
    }));
    // Whatever the change of the account list started finishes too.
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    // Several loads ran but the count of shown ones rises by one: a load overtaken by a newer one
    // is dropped without being drawn.
    EXPECT_EQ(page->shownLoads(), before + 1);
    // The 40 in XYZ is not added, since it cannot be converted.
    EXPECT_DOUBLE_EQ(page->hiddenStatistics().posAmount, 35);
    EXPECT_EQ(page->hiddenStatistics().unratedCids, (QList<qint64> {1}));
}

} // namespace
