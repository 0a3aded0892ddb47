// The accounts tab on a seeded database: the card's figures and the eye,
// the groups with their totals and stored collapse state, the long press,
// the keyboard path into an account and a book change closing its column.
#include "features/home/cash_overview/overview_cash_page.h"

#include "app/data_center.h"
#include "common/num_extension.h"
#include "core/managers/cash_manager.h"
#include "features/home/cash/cash_page.h"
#include "features/home/cash_overview/cash_group_card.h"
#include "features/home/cash_overview/cash_hide_page.h"
#include "features/home/cash_overview/cash_net_asset_card.h"
#include "features/home/cash_overview/cash_quick_blocks.h"
#include "features/home/cash_overview/cash_setting_page.h"
#include "platform/key_value_store.h"
#include "support/bill_fixture.h"
#include "support/cash_fixture.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"
#include "widgets/cash_card_in_list.h"
#include "widgets/response_layouts/responsive_layout_scope.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_gesture_detector.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the accounts tab on a seeded database, either as the overview alone or inside the whole tab
// when an account, the hidden page or the settings have to open beside it. Data goes in through
// the cash manager, the bills or the key-value store, and the results are read from the cards,
// groups and rows. Tests call rebuild() when they need the cards at once, and poll the event loop
// when a change has to find its own way to the page. Restarts are played by destroying the
// overview and building another on the same store.
QString overviewMoney(double value)
{
    return NumExtension::numCurrencyWithCode(value);
}

// What the page writes in place of a hidden amount. The asterisks are the full-width character, so
// an ordinary * would not match.
const QString kMasked = QStringLiteral("＊＊＊＊");

class OverviewCashPageTest : public CashPassTest
{
protected:
    void SetUp() override
    {
        CashPassTest::SetUp();
        setToastPresenter(&toasts);
        // The eye, the collapsed groups and the archive tab outlive a page by design, so each test
        // begins and ends without them.
        clearStore();
        // A fixed book to start from: one test moves to book 0 and relies on that being a change.
        DataCenter::instance().currentBookId().set(1);
    }
    void TearDown() override
    {
        clearStore();
        // The presenter points at a member of this fixture, so it is unset before that member is
        // destroyed.
        setToastPresenter(nullptr);
        DataCenter::instance().currentBookId().set(1);
        CashPassTest::TearDown();
    }
    static void clearStore()
    {
        KeyValueStore &store = KeyValueStore::instance();
        store.remove(QString::fromLatin1(CashOverviewModel::kShowAmountKey));
        store.remove(QString::fromLatin1(CashOverviewModel::kExpandStateKey));
        store.remove(QString::fromLatin1(CashOverviewModel::kArchiveTabKey));
    }

    // Group 7 holds account 1; account 2 has no group.
    void seed()
    {
        CashGroupBean group;
        group.name = QStringLiteral("cards");
        group.sort = 1;
        group.cgid = manager().updateCashGroup(group).cgid;
        // The manager gives out the id, so tests find the card through groupId instead of a fixed
        // number.
        groupId = *group.cgid;
        CashBean grouped = account(1, 100);
        grouped.ctid = groupId;
        addAccount(grouped);
        // The negative balance provides the debts: 100 - 30 = 70 is the net figure the tests start
        // from.
        addAccount(account(2, -30));
    }

    // Returns without waiting for the page's content, so a caller that looks at the cards calls
    // rebuild() or polls first.
    static std::unique_ptr<CashManagerPage> shownOverview()
    {
        auto page = std::make_unique<CashManagerPage>();
        page->setAttribute(Qt::WA_DontShowOnScreen);
        page->resize(600, 900);
        page->show();
        return page;
    }

    // An empty id finds the default group, because two empty optionals compare equal. The result
    // is null when the group has no card, and a card can be replaced when accounts come or go, so
    // look it up again after such a change.
    static CashGroupCard *cardOf(const CashManagerPage &page, std::optional<qint64> cgid)
    {
        for (CashGroupCard *card : page.groupCards()) {
            if (card->options().section.group.cgid == cgid)
                return card;
        }
        return nullptr;
    }

    RecordingToasts toasts;
    qint64 groupId = 0;
};

TEST_F(OverviewCashPageTest, TheEyeMasksEveryAmountButTheGoldPriceAndIsRemembered)
{
    seed();
    startManager();
    manager().goldPrice().set(500);
    auto page = shownOverview();
    // Called after the gold price is set, so that the blocks are built with it.
    page->rebuild();

    CashNetAssetCard *card = page->netAssetCard();
    EXPECT_EQ(card->netText(), overviewMoney(70));
    EXPECT_EQ(card->totalAssetsText(), overviewMoney(100));
    EXPECT_EQ(card->totalDebtsText(), overviewMoney(30));
    ASSERT_EQ(page->groupCards().size(), 2);
    EXPECT_EQ(page->groupCards().first()->options().section.group.cgid, std::nullopt);
    EXPECT_EQ(cardOf(*page, groupId)->totalText(), overviewMoney(100));
    EXPECT_EQ(cardOf(*page, groupId)->countText(), QStringLiteral(" (1)"));
    EXPECT_FALSE(page->emptyCard()->isVisibleTo(page.get()));

    QTest::mouseClick(card->titleControl(), Qt::LeftButton);
    // The group cards take over the choice through the event loop. The list is tested for being
    // empty first, since first() must not be called on an empty one.
    ASSERT_TRUE(processEventsUntil(
        [&] { return !page->groupCards().isEmpty() && !page->groupCards().first()->options().showAmount; }));
    EXPECT_FALSE(page->showAmount());
    EXPECT_EQ(card->netText(), kMasked);
    EXPECT_EQ(card->totalAssetsText(), kMasked);
    EXPECT_EQ(card->totalDebtsText(), kMasked);
    EXPECT_EQ(cardOf(*page, groupId)->totalText(), kMasked);
    for (CashGroupCard *group : page->groupCards()) {
        for (QWidget *row : group->rows())
            EXPECT_TRUE(row->findChild<CashCardInList *>()->options().hideAmount);
    }
    for (CashQuickBlockFace *face : page->quickBlocks()->faces()) {
        // Holds both ways: a price stays readable and everything else is masked.
        for (const CashQuickBlockRow &row : face->data().rows)
            EXPECT_EQ(row.value == kMasked, !row.isPrice);
    }

    // A new overview (a restart) keeps the choice.
    page.reset();
    auto again = shownOverview();
    EXPECT_FALSE(again->showAmount());
    again->setShowAmount(true);
    // Setting the choice stores it at once, without waiting for the page to close.
    EXPECT_TRUE(KeyValueStore::instance().readBool(QString::fromLatin1(CashOverviewModel::kShowAmountKey)));
}

TEST_F(OverviewCashPageTest, CollapsedGroupsSurviveARestartButTheDefaultGroupOpensAgain)
{
    seed();
    startManager();
    auto page = shownOverview();
    page->rebuild();
    // Both groups are folded, but only the one with an id is expected to stay folded after the
    // restart.
    page->toggleGroup(groupId);
    page->toggleGroup(std::nullopt);
    page->rebuild();
    EXPECT_FALSE(cardOf(*page, groupId)->options().expanded);
    // A folded card has no rows at all, rather than hidden ones.
    EXPECT_TRUE(cardOf(*page, groupId)->rows().isEmpty());
    EXPECT_FALSE(cardOf(*page, std::nullopt)->options().expanded);
    const QString stored
        = KeyValueStore::instance().readString(QString::fromLatin1(CashOverviewModel::kExpandStateKey));
    EXPECT_TRUE(CashOverviewModel::parseCollapsedGroups(stored).contains(groupId)) << stored.toStdString();

    page.reset();
    auto again = shownOverview();
    again->rebuild();
    EXPECT_FALSE(cardOf(*again, groupId)->options().expanded);
    // The default group starts open although it was folded a moment ago.
    EXPECT_TRUE(cardOf(*again, std::nullopt)->options().expanded);
    again->toggleGroup(groupId);
    again->rebuild();
    EXPECT_TRUE(cardOf(*again, groupId)->options().expanded);
    // Opening the group takes its id out of the stored list again, so the next start would show it
    // open.
    EXPECT_FALSE(CashOverviewModel::parseCollapsedGroups(
                     KeyValueStore::instance().readString(QString::fromLatin1(CashOverviewModel::kExpandStateKey)))
                     .contains(groupId));
}

TEST_F(OverviewCashPageTest, AGroupWhoseAccountsArePutAsideIsNotShownAndTheLongPressFindsThem)
{
    CashGroupBean group;
    group.name = QStringLiteral("aside");
    const qint64 cgid = *manager().updateCashGroup(group).cgid;
    CashBean archived = account(1, 5);
    archived.ctid = cgid;
    // Archived. As it is the group's only account, the group has nothing left to show and gets no
    // card.
    archived.state = 1;
    addAccount(archived);
    startManager();

    // The whole tab rather than the overview alone, since the hidden page opens as an entry in the
    // tab's scope.
    OverviewCashPage tab;
    tab.setAttribute(Qt::WA_DontShowOnScreen);
    tab.resize(1200, 800);
    tab.show();
    ASSERT_TRUE(processEventsUntil([&] { return tab.overview() != nullptr; }));
    CashManagerPage *page = tab.overview();
    page->rebuild();
    EXPECT_TRUE(page->groupCards().isEmpty());
    EXPECT_TRUE(page->emptyCard()->isVisibleTo(page));
    EXPECT_DOUBLE_EQ(page->netAssetCard()->figures().netAssets, 0);

    page->onTitleLongPress();
    ASSERT_TRUE(processEventsUntil([&] { return tab.scope()->state().entryCount() == 1; }));
    EXPECT_TRUE(processEventsUntil([&] { return tab.findChild<CashHidePage *>() != nullptr; }));
    // The toast is reserved for the case where there is nothing put aside.
    EXPECT_TRUE(toasts.messages.isEmpty());
}

TEST_F(OverviewCashPageTest, LifecycleChangesAreLogged)
{
    startManager();
    // Not used by name below, but the overview has to be alive to hear the signals.
    auto page = shownOverview();
    // The signal is emitted by hand, so the log is checked without the application really changing
    // its state.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(loggedText().contains(QStringLiteral("cashmanager app state ApplicationInactive")));
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(loggedText().contains(QStringLiteral("cashmanager app state ApplicationActive")));
}

TEST_F(OverviewCashPageTest, WithoutPutAsideAccountsTheLongPressOnlyToasts)
{
    seed();
    startManager();
    auto page = shownOverview();
    page->rebuild();
    page->onTitleLongPress();
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("没有隐藏/归档的账户~")});
}

TEST_F(OverviewCashPageTest, EnterOpensAnAccountAsAColumnAndABookChangeClosesIt)
{
    seed();
    startManager();
    OverviewCashPage tab;
    tab.resize(1200, 800);
    tab.show();
    // QApplication::focusWidget() reports a widget only in the active window, and the walk below
    // depends on it.
    QApplication::setActiveWindow(&tab);
    ASSERT_TRUE(processEventsUntil([&] { return tab.overview() != nullptr; }));
    CashManagerPage *page = tab.overview();
    page->rebuild();

    // Tab walks down the page from the title to the first account row.
    page->netAssetCard()->titleControl()->setFocus(Qt::TabFocusReason);
    // Account 2 has no group, and the default group comes first, so its row is the first one
    // reached.
    const QString target = QStringLiteral("CashRow_2");
    QStringList visited;
    // Limited to 20 steps, so that a broken tab order ends in a failed check with the visited
    // names instead of an endless loop.
    for (int step = 0;
         step < 20 && (!QApplication::focusWidget() || QApplication::focusWidget()->objectName() != target); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
    ASSERT_EQ(QApplication::focusWidget()->objectName(), target) << visited.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(visited.contains(QStringLiteral("CashGroupHeader_default")));
    // The header of a group takes the focus before its rows do.
    EXPECT_TRUE(visited.indexOf(QStringLiteral("CashGroupHeader_default")) < visited.indexOf(target));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return tab.scope()->state().entryCount() == 1; }));
    ASSERT_TRUE(processEventsUntil([&] { return tab.findChild<CashPage *>() != nullptr; }));
    EXPECT_EQ(tab.findChild<CashPage *>()->cash().cid, 2);
    // At this width the account opens beside the overview and not as a dialog.
    EXPECT_FALSE(tab.scope()->state().isDialogOpen());

    // Moving from book 1 to book 0 closes the open account column.
    DataCenter::instance().currentBookId().set(0);
    EXPECT_TRUE(processEventsUntil([&] { return tab.scope()->state().entryCount() == 0; }));

    // On to the settings button, and in the settings a block switched off.
    const auto tabTo = [](const QString &name) {
        for (int step = 0; step < 40; ++step) {
            QWidget *focus = QApplication::focusWidget();
            if (focus && focus->objectName() == name)
                return true;
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        return false;
    };
    // The book change may still be refreshing the overview. Tabbing starts only when its cards are
    // there.
    ASSERT_TRUE(processEventsUntil([&] { return tab.overview() && !tab.overview()->groupCards().isEmpty(); }));
    tab.overview()->netAssetCard()->titleControl()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tabTo(QStringLiteral("CashSettingButton")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return tab.findChild<CashSettingPage *>() != nullptr; }));
    CashSettingPage *settings = tab.findChild<CashSettingPage *>();
    settings->blockSwitch(CashQuickBlock::loan)->setFocus(Qt::TabFocusReason);
    // The switches are named after the number of their block.
    ASSERT_TRUE(tabTo(QStringLiteral("CashSettingSwitch%1").arg(int(CashQuickBlock::gold))));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([&] { return !settings->isBlockShown(CashQuickBlock::gold); }));
    // The settings page changes first. The overview behind it follows the stored switch on its
    // own, so this needs a second wait.
    ASSERT_TRUE(processEventsUntil([&] { return !tab.overview()->blockSwitches().gold; }));
}

TEST_F(OverviewCashPageTest, ASavedBillReachesTheCardTheGroupAndTheRowInOnePass)
{
    seed();
    startManager();
    auto page = shownOverview();
    page->rebuild();
    ASSERT_EQ(page->netAssetCard()->netText(), overviewMoney(70));
    // A QPointer turns null when its widget is destroyed, which tells a card that was updated from
    // one that was rebuilt.
    const QPointer<CashGroupCard> groupBefore = cardOf(*page, groupId);
    const QPointer<CashGroupCard> defaultBefore = cardOf(*page, std::nullopt);
    ASSERT_TRUE(groupBefore && defaultBefore);
    const QPointer<QWidget> rowBefore = groupBefore->rows().value(0);

    saveBill(bill(1, 2, 1, 25));
    ASSERT_TRUE(runPass());
    // The bill takes 25 from account 1, so its balance goes from 100 to 75 and the net figure from
    // 70 to 45.
    ASSERT_TRUE(processEventsUntil([&] { return page->netAssetCard()->netText() == overviewMoney(45); }));
    CashGroupCard *group = cardOf(*page, groupId);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->totalText(), overviewMoney(75));
    ASSERT_EQ(group->rows().size(), 1);
    EXPECT_EQ(group->rows().first()->findChild<CashCardInList *>()->amountText(), overviewMoney(75));
    // The same cards and rows took the new figures: nothing was built again.
    EXPECT_EQ(group, groupBefore.data());
    EXPECT_EQ(group->rows().first(), rowBefore.data());
    EXPECT_EQ(cardOf(*page, std::nullopt), defaultBefore.data());
    // Reads the label itself, in case the card holds the new total but does not draw it.
    EXPECT_EQ(group->findChild<QLabel *>(QStringLiteral("CashGroupTotal"))->text(), overviewMoney(75));

    // A new account changes what a group holds: its cards are built anew.
    addAccount(account(3, 5));
    ASSERT_TRUE(processEventsUntil([&] { return manager().cashes().size() == 3; }));
    ASSERT_TRUE(runPass());
    ASSERT_TRUE(processEventsUntil([&] {
        CashGroupCard *card = cardOf(*page, std::nullopt);
        // The card may be absent for a moment while the groups are rebuilt, hence the null test.
        return card && card->options().section.cashes.size() == 2;
    }));
    // The old card is really destroyed, so a pointer kept from before the account was added would
    // dangle.
    EXPECT_TRUE(defaultBefore.isNull());
    // The new account adds its 5 to the 45 from before.
    EXPECT_EQ(page->netAssetCard()->netText(), overviewMoney(50));
}

TEST_F(OverviewCashPageTest, AnAccountWithoutRateIsListedAndItsTotalsAreMarked)
{
    setBaseCurrency(QStringLiteral("CNY"));
    // USD is the one rate seeded, which leaves XYZ without any.
    seedRates(QStringLiteral("CNY"), {{QStringLiteral("USD"), 0.125}});
    seed();
    CashBean unknown = account(3, 40);
    unknown.currency = QStringLiteral("XYZ");
    unknown.ctid = groupId;
    addAccount(unknown);
    startManager();
    auto page = shownOverview();
    page->rebuild();

    // The 40 in XYZ is left out instead of being added as if it were in the base currency: 100 -
    // 30 = 70.
    EXPECT_EQ(page->netAssetCard()->figures().netAssets, 70);
    EXPECT_TRUE(page->netAssetCard()->showsUncountedNote());
    CashGroupCard *group = cardOf(*page, groupId);
    ASSERT_NE(group, nullptr);
    // The account stays listed beside account 1 even though the group's total of 100 does not
    // contain it.
    EXPECT_EQ(group->options().section.cashes.size(), 2);
    EXPECT_DOUBLE_EQ(group->options().total.total, 100);
    EXPECT_TRUE(group->showsUncountedMark());
    // The mark belongs to the group that holds the account. The default group's total is complete
    // and stays unmarked.
    EXPECT_FALSE(cardOf(*page, std::nullopt)->showsUncountedMark());
}

} // namespace
