/*
 * Checks the more page's two static rules, the column count and the reading of a book from a
 * payload, and then drives live pages against a home shell controller. The fixture publishes a
 * navigator, opens /home on it and takes the controller from there. Tests change the controller or
 * click the rail, then read the rail, the page's selection and the controller's observables back.
 * DataCenter and the page builders of MorePages are shared by the whole process, so a test that
 * changes them sets them again before it ends.
 */
#include "features/home/more/overview_more.h"

#include "support/click_sound_recorder.h"
#include "support/test_environment.h"

#include "app/app_navigator.h"
#include "app/data_center.h"
#include "features/home/home_shell_controller.h"
#include "widgets/aside_scroll_area_item.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace {

TEST(OverviewMoreRule, TwoColumnsOnceTheyFitExceptForTheThemeMarket)
{
    struct Case
    {
        MoreEntry entry;
        double width;
        int expected;
    };
    // 724 and 723 stand on either side of the switch to two columns, so a moved limit or a changed
    // comparison fails here. The last row is far wider and still expects one column, which shows
    // that the entry counts as well as the width.
    for (const Case &item : QList<Case> {{MoreEntry::loan, 724, 2},
                                         {MoreEntry::loan, 723, 1},
                                         {MoreEntry::bookManager, 1500, 2},
                                         {MoreEntry::themeShareMarket, 1500, 1}}) {
        SCOPED_TRACE(item.width);
        EXPECT_EQ(OverviewMore::minColumnsFor(item.entry, item.width), item.expected);
    }
}

TEST(OverviewMoreRule, APayloadNamesItsBookOnlyAsAWholeNumber)
{
    // The current book is the fallback, and 4 differs from the numbers in the payloads, so a
    // result of 4 can only come from the fallback. The text "3" must give 4 too: converting it
    // would give 3.
    DataCenter::instance().currentBookId().set(4);
    EXPECT_EQ(MorePages::bookOfPayload(QVariant(3)), 3);
    EXPECT_EQ(MorePages::bookOfPayload(QVariant(qint64(9))), 9);
    EXPECT_EQ(MorePages::bookOfPayload(QVariant(QStringLiteral("3"))), 4);
    EXPECT_EQ(MorePages::bookOfPayload(QVariant()), 4);
    DataCenter::instance().currentBookId().set(1);
}

class OverviewMoreTest : public ::testing::Test
{
protected:
    // The route's binding reaches the navigator through AppNavigator::global(), so the pointer is
    // set before /home is opened, and the controller is looked up last.
    OverviewMoreTest()
        : navigator({{QStringLiteral("/home"), [] { return new QWidget; },
                      [] {
                          AppNavigator::global()->lazyPut<HomeShellController>(
                              [] { return std::make_unique<HomeShellController>(false); });
                      }}})
    {
        AppNavigator::setGlobal(&navigator);
        navigator.offAllNamed(QStringLiteral("/home"));
        controller = HomeShellController::find();
    }
    // This body runs before the members are destroyed, so the global pointer is cleared while the
    // navigator still exists.
    ~OverviewMoreTest() override { AppNavigator::setGlobal(nullptr); }

    std::unique_ptr<OverviewMore> shown(bool pinnedView)
    {
        auto page = std::make_unique<OverviewMore>(pinnedView);
        page->resize(1000, 700);
        page->show();
        drainEvents();
        return page;
    }
    // Names come in child order, which the tests read as the rail's order. The pinned view has a
    // null rail(), so this is for pages built with false.
    QStringList railKeys(OverviewMore &page) const
    {
        QStringList keys;
        for (const AsideScrollAreaItem *item : page.rail()->findChildren<AsideScrollAreaItem *>())
            keys.append(item->objectName());
        return keys;
    }

    ClickSoundRecorder sounds;
    AppNavigator navigator;
    HomeShellController *controller = nullptr;
};

TEST_F(OverviewMoreTest, ThePaneMoreItemShowsTheRailWithoutPinnedEntriesAndMovesTheSelectionOntoIt)
{
    // loan is pinned and current at once. The rail has no row for it, so the new page must move
    // its own selection and the controller's entry to the first row, bookManager.
    controller->saveSidebarPinnedMoreEntries({MoreEntry::loan});
    QCoro::Task<> going = controller->changeMoreEntry(MoreEntry::loan);
    controller->changeTab(Shell::AppPage::more);
    std::unique_ptr<OverviewMore> page = shown(false);
    EXPECT_FALSE(railKeys(*page).contains(QStringLiteral("rail.loan")));
    EXPECT_EQ(railKeys(*page).first(), QStringLiteral("rail.bookManager"));
    EXPECT_EQ(page->selectedEntry(), MoreEntry::bookManager);
    EXPECT_EQ(controller->currentMoreEntry.get(), MoreEntry::bookManager);
    // Members and tags come before the merchants.
    EXPECT_LT(railKeys(*page).indexOf(QStringLiteral("rail.tag")),
              railKeys(*page).indexOf(QStringLiteral("rail.merchant")));
}

TEST_F(OverviewMoreTest, ARailTapSelectsTheEntryAndClearsThePayload)
{
    // The entry starts with payload 5, so the check for an invalid payload at the end proves that
    // the tap cleared it.
    QCoro::Task<> going = controller->changeMoreEntry(MoreEntry::bookManager, 5);
    std::unique_ptr<OverviewMore> page = shown(false);
    auto *tag = page->rail()->findChild<AsideScrollAreaItem *>(QStringLiteral("rail.tag"));
    ASSERT_NE(tag, nullptr);
    QTest::mouseClick(tag, Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(page->selectedEntry(), MoreEntry::tag);
    EXPECT_EQ(controller->currentMoreEntry.get(), MoreEntry::tag);
    EXPECT_FALSE(controller->moreEntryPayload.get().isValid());
}

TEST_F(OverviewMoreTest, WithEveryEntryPinnedThePageShowsTheCurrentOneWithoutARail)
{
    controller->saveSidebarPinnedMoreEntries(OverviewMore::pageOrder());
    QCoro::Task<> going = controller->changeMoreEntry(MoreEntry::goldPrice);
    controller->changeTab(Shell::AppPage::more);
    std::unique_ptr<OverviewMore> page = shown(false);
    EXPECT_TRUE(railKeys(*page).isEmpty());
    EXPECT_EQ(controller->currentMoreEntry.get(), MoreEntry::goldPrice);
}

TEST_F(OverviewMoreTest, ThePinnedViewShowsThePageAloneAndFollowsTheController)
{
    int built = 0;
    QVariant payloadSeen;
    MorePages::setPageBuilder(MoreEntry::fixedDeposit, [&](QWidget *, const QVariant &payload) {
        ++built;
        payloadSeen = payload;
        return new QWidget;
    });
    std::unique_ptr<OverviewMore> page = shown(true);
    EXPECT_EQ(page->rail(), nullptr);
    QCoro::Task<> going = HomeShellController::goToMore(MoreEntry::fixedDeposit, 3);
    drainEvents();
    EXPECT_EQ(page->selectedEntry(), MoreEntry::fixedDeposit);
    EXPECT_GE(built, 1);
    EXPECT_EQ(MorePages::bookOfPayload(payloadSeen), 3);
    // The registered builder refers to locals of this test, so it is replaced before they go out
    // of scope.
    MorePages::setPageBuilder(MoreEntry::fixedDeposit, {});
}

} // namespace

TEST_F(OverviewMoreTest, ChoosingAnEntryBelowTheFoldKeepsTheRailWhereItWasScrolled)
{
    QCoro::Task<> going = controller->changeMoreEntry(MoreEntry::bookManager);
    controller->changeTab(Shell::AppPage::more);
    auto page = std::make_unique<OverviewMore>(false);
    page->resize(1000, 400);
    page->show();
    drainEvents();
    auto *scroll = page->rail()->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the rail must be taller than the page for this case";

    // The wheel takes the rail down to its end, as a person scrolls it.
    const QPoint middle = scroll->viewport()->rect().center();
    // Each event is one notch down. The limit of 40 turns ends the loop even if the bar never
    // moves, and the assertion on scrolled then reports it.
    for (int turn = 0; turn < 40 && bar->value() < bar->maximum(); ++turn) {
        QWheelEvent wheel(middle, scroll->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll->viewport(), &wheel);
        drainEvents();
    }
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);

    auto *last = page->rail()->findChild<AsideScrollAreaItem *>(QStringLiteral("rail.themeShareMarket"));
    ASSERT_NE(last, nullptr);
    const QPoint shownAt = last->mapTo(page.get(), QPoint(0, 0));
    // QTest sends the click straight to the widget, even to one scrolled out of view. This check
    // makes sure the row is where a person could click it.
    ASSERT_TRUE(scroll->viewport()->rect().contains(last->mapTo(scroll->viewport(), last->rect().center())));
    QTest::mouseClick(last, Qt::LeftButton);
    drainEvents();

    EXPECT_EQ(page->selectedEntry(), MoreEntry::themeShareMarket);
    EXPECT_EQ(bar->value(), scrolled) << "the rail jumped";
    // The row is looked up again, so the comparison holds whether or not the click rebuilt the
    // rail's items.
    auto *chosen = page->rail()->findChild<AsideScrollAreaItem *>(QStringLiteral("rail.themeShareMarket"));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->mapTo(page.get(), QPoint(0, 0)), shownAt);
    EXPECT_TRUE(chosen->options().selected);
    auto *first = page->rail()->findChild<AsideScrollAreaItem *>(QStringLiteral("rail.bookManager"));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->options().selected);
}
