// The filter strip as a user drives it: panels over the list, the backdrop
// and Escape closing without applying, chips applying at once, the account
// chips' groups, and the date tab by keyboard alone.
#include "widgets/fliter_tab/fliter_tab.h"

#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "support/bill_fixture.h"
#include "support/dictionary_builders.h"
#include "support/manager_test_support.h"
#include "support/test_environment.h"
#include "widgets/bill_list_filter/filter_chooses_sheet.h"
#include "widgets/calendar_date_picker/month_picker.h"
#include "widgets/fliter_tab/fliter_tab_panel.h"
#include "widgets/number_wheel.h"
#include "widgets/zy_cupertino_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

namespace FliterTabTests {

// Shows a real strip in a window of its own and records the filters it applies. Books and tags are
// seeded for each test; accounts and groups are set only by the test that needs them.
class FliterTabTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        BookManager::instance().setBookListForTest({DictionaryBuilders::makeBook(1), DictionaryBuilders::makeBook(2)});
        cacheTags({{5, QStringLiteral("food")}, {7, QStringLiteral("trip")}});
    }

    void TearDown() override
    {
        // The widgets go first, while the managers still hold their lists and the callback's
        // target is alive. The managers are singletons, so accounts and groups are emptied here or
        // the next test would find them.
        host.reset();
        CashManager::instance().setCashes({});
        CashManager::instance().setCashGroups({});
        ManagerDatabaseTest::TearDown();
    }

    // The host window owns the strip, so the returned pointer is valid until the host is reset. A
    // second call in one test would destroy the first strip.
    FliterTab *makeTab(const BillQueryFilter &filter, const BillQueryFilter &reset = {})
    {
        host = std::make_unique<QWidget>();
        host->resize(420, 640);
        auto *tab = new FliterTab(
            filter, reset, [this](const BillQueryFilter &applied) { changes.append(applied); }, QColor(Qt::white),
            host.get());
        // The strip takes only the top of the window; the rest is room for the panel to drop into.
        tab->setGeometry(0, 0, 420, FliterTab::kTabHeight);
        host->show();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns a pointer.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        return tab;
    }

    // Runs the event loop until the condition holds, for effects that may arrive after the input
    // call has returned. Running out of time is recorded as a failure but does not stop the test,
    // so callers assert again before they rely on the result.
    static void waitUntil(const std::function<bool()> &done) { EXPECT_TRUE(processEventsUntil(done)); }

    // The tabs are places inside one widget, so a click needs a point in the strip's coordinates.
    // An absent tab is recorded as a failure and gives the point 0, 0, since the function must
    // still return something.
    static QPoint centreOf(const FliterTab *tab, FilterType type)
    {
        for (const FliterTab::TabPlace &place : tab->tabPlaces())
            if (place.type == type)
                return place.rect.center().toPoint();
        ADD_FAILURE() << "no such tab in the strip";
        return {};
    }

    std::unique_ptr<QWidget> host;
    QList<BillQueryFilter> changes;
};

TEST_F(FliterTabTest, TheBackdropClosesWithoutApplyingAndAReopenShowsTheAppliedFilter)
{
    BillQueryFilter filter;
    filter.minAmount = 10;
    FliterTab *tab = makeTab(filter);
    QTest::mouseClick(tab, Qt::LeftButton, {}, centreOf(tab, FilterType::more));
    ASSERT_EQ(tab->state().openTab(), FilterType::more);
    FliterTabPanel *panel = tab->panel();
    ASSERT_TRUE(panel->isVisible()) << "the panel drops over the list";

    // An edit in the "筛选" panel stays pending.
    QWidget *expense = panel->findChild<QWidget *>(QStringLiteral("fliterTabIncome2"));
    ASSERT_NE(expense, nullptr);
    QTest::mouseClick(expense, Qt::LeftButton);
    waitUntil([&] { return tab->state().pending().income == 2; });
    ASSERT_EQ(tab->state().pending().income, std::optional<qint64>(2));
    EXPECT_TRUE(changes.isEmpty()) << "inside the panel only its bar applies";

    // The sheet needs a height before its geometry can tell where the backdrop begins.
    waitUntil([&] { return panel->panelRect().height() > 0; });
    // Ten pixels above the lower edge, halfway across. The next check makes sure that the sheet
    // does not reach down there, as the click would then hit the panel's content.
    const QPoint backdrop(panel->width() / 2, panel->height() - 10);
    ASSERT_FALSE(panel->findChild<QWidget *>(QStringLiteral("fliterTabSheet"))->geometry().contains(backdrop));
    QTest::mouseClick(panel, Qt::LeftButton, {}, backdrop);
    EXPECT_EQ(tab->state().openTab(), FilterType::none);
    EXPECT_TRUE(changes.isEmpty()) << "the backdrop applies nothing";
    EXPECT_EQ(tab->filter().income, std::nullopt);
    // The state closes at once, but the panel may stay visible a little longer, so its hiding is
    // waited for separately.
    waitUntil([&] { return !panel->isVisible(); });
    EXPECT_FALSE(panel->isVisible()) << "closed, the list beneath takes the pointer again";

    QTest::mouseClick(tab, Qt::LeftButton, {}, centreOf(tab, FilterType::more));
    EXPECT_EQ(tab->state().pending().income, std::nullopt) << "the dropped edit is gone";
    EXPECT_EQ(tab->state().pending().minAmount, std::optional<double>(10));
}

TEST_F(FliterTabTest, ConfirmAndResetOfTheFullPanelApplyAndClose)
{
    // The base filter is what the strip resets to. The applied one adds an upper bound to it,
    // which lets confirm and reset be told apart.
    BillQueryFilter base;
    base.bids = {1};
    BillQueryFilter filter = base;
    filter.maxAmount = 50;
    FliterTab *tab = makeTab(filter, base);
    tab->tapTab(FilterType::more);
    QWidget *expense = tab->panel()->findChild<QWidget *>(QStringLiteral("fliterTabIncome2"));
    ASSERT_NE(expense, nullptr);
    QTest::mouseClick(expense, Qt::LeftButton);
    waitUntil([&] { return tab->state().pending().income == 2; });
    auto *confirm = tab->panel()->findChild<ZyCupertinoButton *>(QStringLiteral("fliterTabConfirm"));
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);
    waitUntil([&] { return !changes.isEmpty(); });
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.last().income, std::optional<qint64>(2));
    // Confirm applies the whole pending copy: the bound that was there before travels along with
    // the newly chosen kind.
    EXPECT_EQ(changes.last().maxAmount, std::optional<double>(50));
    EXPECT_EQ(tab->state().openTab(), FilterType::none);
    EXPECT_TRUE(tab->state().tabs().contains(FilterType::income)) << "the strip reads the applied filter";

    tab->tapTab(FilterType::more);
    auto *reset = tab->panel()->findChild<ZyCupertinoButton *>(QStringLiteral("fliterTabReset"));
    ASSERT_NE(reset, nullptr);
    QTest::mouseClick(reset, Qt::LeftButton);
    waitUntil([&] { return changes.size() == 2; });
    ASSERT_EQ(changes.size(), 2);
    // Both the bound of 50 and the chosen kind are gone, while book 1 stays because it belongs to
    // the base.
    EXPECT_EQ(changes.last(), base) << "the full panel's reset goes back to the host's base filter";
    EXPECT_EQ(tab->state().openTab(), FilterType::none);
}

TEST_F(FliterTabTest, ChipsApplyAtOnceAndTheTabStaysOpen)
{
    BillQueryFilter filter;
    filter.tagIds = {5};
    FliterTab *tab = makeTab(filter);
    QTest::mouseClick(tab, Qt::LeftButton, {}, centreOf(tab, FilterType::tag));
    ASSERT_EQ(tab->state().openTab(), FilterType::tag);
    auto *chips = tab->panel()->findChild<FilterTagChooseSheet *>();
    ASSERT_NE(chips, nullptr);
    EXPECT_TRUE(chips->isTicked(5));

    // Called on the sheet directly, and the change is expected without running the event loop. The
    // list goes from 5 to 5 and 7, then to 7, then to nothing, with one applied filter per step.
    chips->toggle(7);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.last().tagIds, (QList<qint64> {5, 7}));
    EXPECT_EQ(tab->state().openTab(), FilterType::tag) << "a chip leaves its tab open";

    chips->toggle(5);
    chips->toggle(7);
    ASSERT_EQ(changes.size(), 3);
    EXPECT_TRUE(changes.last().tagIds.isEmpty()) << "the last chip leaves an empty list, restricting nothing";
    EXPECT_FALSE(tab->state().tabs().contains(FilterType::tag));
}

TEST_F(FliterTabTest, AnAccountOfAnUnknownGroupIsListedOnceUnderTheDefaultGroup)
{
    CashGroupBean cards;
    cards.cgid = 3;
    cards.name = QStringLiteral("cards");
    cards.sort = 1;
    CashManager::instance().setCashGroups({cards});
    CashBean plain = DictionaryBuilders::makeCash(1);
    plain.name = QStringLiteral("wallet");
    // Group 0 stands for no group, whereas the 99 further down names a group that is not in the
    // list. Both accounts must end up in the same section.
    plain.ctid = 0;
    CashBean card = DictionaryBuilders::makeCash(2);
    card.name = QStringLiteral("visa");
    card.ctid = 3;
    CashBean orphan = DictionaryBuilders::makeCash(4);
    orphan.name = QStringLiteral("orphan");
    orphan.ctid = 99;
    CashManager::instance().setCashes({plain, card, orphan});

    BillQueryFilter filter;
    // A chosen account puts the account tab into the strip, as the tab has no place there while
    // nothing is chosen.
    filter.cids = {2};
    FliterTab *tab = makeTab(filter);
    tab->tapTab(FilterType::cash);
    auto *chips = tab->panel()->findChild<FilterCashChooseSheet *>();
    ASSERT_NE(chips, nullptr);
    const QList<FilterChoiceSection> &sections = chips->choiceView()->sections();
    ASSERT_EQ(sections.size(), 2) << "one default group, one named group";
    EXPECT_EQ(sections.at(0).title, QStringLiteral("默认分组"));
    QList<qint64> defaults;
    for (const FilterChoiceItem &item : sections.at(0).items)
        defaults.append(item.id);
    // The none entry leads, followed by the account without a group and the orphan.
    EXPECT_EQ(defaults, (QList<qint64> {0, 1, 4})) << "the orphan goes with the accounts without a group";
    EXPECT_EQ(sections.at(1).title, QStringLiteral("cards"));
    // Counted over all sections, so an orphan that also turned up elsewhere would be caught.
    EXPECT_EQ(chips->choiceView()->shownIds().count(4), 1);
}

TEST_F(FliterTabTest, EscapeClosesUnappliedAndTheDateTabWorksByKeyboard)
{
    FliterTab *tab = makeTab({});
    // Keyboard focus belongs to the active window; without this the application may report no
    // focus widget to send the keys to.
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    // Keys alone from here on: the window's first Tab stop is the strip.
    for (int step = 0; step < 5 && !tab->hasFocus(); ++step)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : host.get(), Qt::Key_Tab);
    ASSERT_TRUE(tab->hasFocus());
    ASSERT_EQ(tab->tabPlaces().at(1).type, FilterType::date);
    const int before = tab->focusedTab();
    QTest::keyClick(tab, Qt::Key_Tab);
    EXPECT_EQ(tab->focusedTab(), before + 1) << "Tab walks the strip's tabs";
    // The first stop may lie before the first tab, so one step need not reach the date tab. From
    // index 0 the step above has already arrived at 1 and the loop does nothing.
    while (tab->focusedTab() < 1)
        QTest::keyClick(tab, Qt::Key_Tab);
    ASSERT_EQ(tab->focusedTab(), 1);
    QTest::keyClick(tab, Qt::Key_Return);
    ASSERT_EQ(tab->state().openTab(), FilterType::date);
    // Sent to whichever widget holds the focus, as a real key press would be, and not to the strip
    // by name.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(tab->state().openTab(), FilterType::none);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(tab->hasFocus()) << "Escape hands the keyboard back to the strip";

    QTest::keyClick(tab, Qt::Key_Return);
    ASSERT_EQ(tab->state().openTab(), FilterType::date);
    auto *picker = tab->panel()->findChild<MonthPicker *>();
    ASSERT_NE(picker, nullptr) << "no range in force: the month form";
    // Opening with no range in force has put a proposed month into the pending filter, which is
    // why the start can be read without a check.
    const QDate proposed = tab->state().pending().range.start->date();
    EXPECT_EQ(proposed.day(), 1);

    // Tab reaches the month wheel, an arrow turns it, Tab goes on to the bar.
    QWidget *focus = nullptr;
    // Goes by focus order and not by a fixed number of steps, so a new control ahead of the wheel
    // does no harm as long as ten presses suffice.
    for (int step = 0; step < 10 && focus != picker->monthWheel(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        focus = QApplication::focusWidget();
    }
    ASSERT_EQ(focus, picker->monthWheel());
    // The month wheel stops at its ends: turn it away from the nearer one.
    QTest::keyClick(focus, proposed.month() < 12 ? Qt::Key_Down : Qt::Key_Up);
    waitUntil([&] { return tab->state().pending().range.start->date() != proposed; });
    const QDate picked = tab->state().pending().range.start->date();
    // Either neighbour is accepted, since the test is about the arrow turning the wheel by exactly
    // one month, not about its direction.
    EXPECT_TRUE(picked == proposed.addMonths(1) || picked == proposed.addMonths(-1)) << picked.toString().toStdString();
    auto *confirm = tab->panel()->findChild<ZyCupertinoButton *>(QStringLiteral("fliterTabConfirm"));
    ASSERT_NE(confirm, nullptr);
    for (int step = 0; step < 10 && QApplication::focusWidget() != confirm; ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), confirm);
    QTest::keyClick(confirm, Qt::Key_Return);
    waitUntil([&] { return !changes.isEmpty(); });
    ASSERT_EQ(changes.size(), 1);
    // Worked out from the month actually picked, so the expectation holds on whatever day the test
    // runs.
    const BillDateRange expected {QDateTime(picked, QTime(0, 0)), QDateTime(picked.addMonths(1), QTime(0, 0))};
    EXPECT_EQ(changes.last().range, expected) << "one month, up to the next month's first instant";
    // The month has no leading zero: March 2024 reads 2024.3.
    EXPECT_EQ(tab->state().label(FilterType::date).text, picked.toString(QStringLiteral("yyyy.M")));
    EXPECT_EQ(tab->state().openTab(), FilterType::none);
}

} // namespace FliterTabTests
