/*
 * Drives the chart page through its controller and through key presses, and checks the texts,
 * focus, blocks and SQL statements that result. A change of filter, date, unit or block gives the
 * page a new content key; blocks that still fit are kept and handed the new period. Much of this
 * arrives through the event loop, so the tests wait with processEventsUntil or drainEvents before
 * they look. The last fixture adds a statement trace, to count how often the grouped queries run.
 */
#include "app/data_center.h"
#include "common/clock.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "features/home/analysis/analyse_attribute_pie_chart.h"
#include "features/home/analysis/analyse_bill_list_page.h"
#include "features/home/analysis/analyse_income.h"
#include "features/home/analysis/analyse_income_bar_chart.h"
#include "features/home/analysis/analyse_income_list.h"
#include "features/home/analysis/analyse_member_pie_chart.h"
#include "features/home/analysis/analyse_merchant_pie_chart.h"
#include "features/home/analysis/analyse_payer_pie_chart.h"
#include "features/home/analysis/analyse_tag_pie_chart.h"
#include "features/home/chart/analyse_filter_anchor.h"
#include "features/home/chart/bill_analyse_chart_controller.h"
#include "features/home/chart/bill_analyse_chart_page.h"
#include "platform/key_value_store.h"
#include "support/dictionary_builders.h"
#include "support/manager_test_support.h"
#include "support/statement_trace.h"
#include "support/test_environment.h"
#include "widgets/zy_arrow_popup_trigger.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace DictionaryBuilders;

namespace {

class BillAnalyseChartPageTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        KeyValueStore::instance().open(testHomePath() + QStringLiteral("/store"));
        // Without a stored unit the page opens on Month, which the expected dates below assume.
        KeyValueStore::instance().remove(QString::fromLatin1(BillAnalyseChartController::kStorageUnitKey));
        // Two books, so that the current one alone is a real restriction of the filter.
        BookManager::instance().setBookListForTest({makeBook(1), makeBook(2)});
        DataCenter::instance().currentBookId().set(1);
    }
    void TearDown() override
    {
        // The observer is static and may hold a lambda with a reference to a local list of the
        // test body. That list is gone by now, so the observer must go before anything else can
        // call it.
        AnalyseBillListPage::setOpenObserver({});
        ManagerDatabaseTest::TearDown();
    }

    // Saves to book 1, the current book, so that the page's default filter finds the bill.
    static void saveExpenseAt(const QDateTime &time, double amount)
    {
        BillBean bill;
        bill.bid = 1;
        bill.tid = 1;
        bill.income = 2;
        bill.amount = amount;
        bill.billTime = time;
        BillController::instance().createOrUpdateBill(bill, false);
    }

    // A page filling a window of 1200 × 800, shown unless asked not to.
    static BillAnalyseChartPage *openPage(QWidget &window, bool shown = true)
    {
        window.resize(1200, 800);
        // The window owns the page, so a page lives as long as the window on the test's stack.
        auto *page = new BillAnalyseChartPage(&window);
        // The window has no layout, so the page gets its size by hand.
        page->resize(window.size());
        if (shown)
            window.show();
        return page;
    }

    // Tabs on from the focus until `reached` holds for the focus widget, at
    // most `presses` times.
    static bool tabUntil(QWidget *start, const std::function<bool(QWidget *)> &reached, int presses = 120)
    {
        // The limit matters because Tab runs in a circle: a widget that cannot be reached would
        // otherwise keep the loop going. The focus is tested after each press, so the widget
        // holding it at the start does not count until Tab comes round to it.
        for (int i = 0; i < presses; ++i) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : start, Qt::Key_Tab);
            if (QApplication::focusWidget() && reached(QApplication::focusWidget()))
                return true;
        }
        return false;
    }
};

TEST_F(BillAnalyseChartPageTest, SideMenuWidthIsClamped)
{
    EXPECT_EQ(BillAnalyseChartPage::sideMenuWidth(500), 96);
    // 128 is 16 percent of 800. The same share would be 80 at 500 and nearly 198 at 1237, so the
    // values 96 and 170 show the lower and the upper limit.
    EXPECT_EQ(BillAnalyseChartPage::sideMenuWidth(800), 128);
    EXPECT_EQ(BillAnalyseChartPage::sideMenuWidth(1237), 170);
}

TEST_F(BillAnalyseChartPageTest, EveryChangeRebuildsTheContentUnderANewKey)
{
    const ScopedFixedClock clock(QDateTime(QDate(2024, 6, 12), QTime(10, 0)));
    QWidget window;
    BillAnalyseChartPage *page = openPage(window);
    BillAnalyseChartController *controller = page->controller();
    // The key joins the name of the selected block and the number of reloads. A step raises the
    // number, while choosing another block changes the name and leaves the number.
    EXPECT_EQ(page->contentKey(), QStringLiteral("analyse_scope_income_0"));
    // The controller's range ends at 1 July, excluded. The anchor shows the last day that counts,
    // 30 June.
    EXPECT_EQ(page->dateAnchorText(), QStringLiteral("2024-06-01 ~ 2024-06-30"));
    controller->stepAnalyseDate(false);
    EXPECT_EQ(page->contentKey(), QStringLiteral("analyse_scope_income_1"));
    EXPECT_EQ(page->dateAnchorText(), QStringLiteral("2024-05-01 ~ 2024-05-31"));
    controller->selectedBlock.set(1);
    EXPECT_EQ(page->contentKey(), QStringLiteral("analyse_scope_type_1"));

    // A quick range hides the unit header until the filters are reset.
    page->applyQuickRange(QStringLiteral("上月"), QDate(2024, 1, 15));
    EXPECT_TRUE(controller->customRange());
    // The quick range is worked out from the date passed in and not from the fixed clock: the
    // month before 15 January 2024 is December 2023, across the turn of the year.
    EXPECT_EQ(page->dateAnchorText(), QStringLiteral("2023-12-01 ~ 2023-12-31"));
    EXPECT_EQ(page->unitHeader()->height(), 0);
    controller->resetAllFilters();
    EXPECT_FALSE(controller->customRange());
    EXPECT_GT(page->unitHeader()->sizeHint().height(), 0);

    controller->setAnalyseUnit(AnalyseDateUnit::All);
    // With no range there are no days to show, so both sides fall back to their placeholder texts.
    EXPECT_EQ(page->dateAnchorText(), QStringLiteral("开始日期 ~ 结束日期"));
}

TEST_F(BillAnalyseChartPageTest, AnchorsShowTheChosenValuesWithTheirEmphasis)
{
    CashBean wallet = makeCash(5);
    // The name looks like markup on purpose. It must come out letter for letter in the anchor's
    // entry below.
    wallet.name = QStringLiteral("钱包 <b>");
    CashManager::instance().setCashes({wallet});
    TagBean trip(QStringLiteral("出差"));
    trip.tagId = 3;
    // Too pale to read on the pill: the anchor shows it darker.
    trip.color = QColor(0xFFE3F2FD);
    TagManager::instance().setTags({trip});
    MemberBean alice;
    alice.mid = 7;
    alice.name = QStringLiteral("Alice");
    MemberManager::instance().setMembers({alice});
    BillBookBean home = makeBook(1);
    home.name = QStringLiteral("家庭");
    BillBookBean work = makeBook(2);
    work.name = QStringLiteral("工作");
    BookManager::instance().setBookListForTest({home, work});

    QWidget window;
    // The window stays hidden, since the anchors are built and can be asked without being shown.
    BillAnalyseChartPage *page = openPage(window, false);
    const auto anchor = [page](const char *key) {
        // The bar is rebuilt with every change: ask the current trigger.
        ZyArrowPopupTrigger *trigger = page->trigger(QLatin1String(key));
        // Null when there is no such trigger or its control is of another kind. The result is good
        // until the next change, so the checks call this afresh each time.
        return trigger ? qobject_cast<AnalyseFilterAnchor *>(trigger->control()) : nullptr;
    };
    // Changes a copy and hands it over whole, so that the controller sees a new filter and the
    // page rebuilds its bar. The changes add up from call to call, because each copy starts from
    // the filter in force.
    const auto apply = [page](auto change) {
        BillQueryFilter copy = page->controller()->analyseFilter.get().copyWith({});
        change(copy);
        page->controller()->applyFilter(copy);
    };
    // The current book alone is a choice, so it is emphasised and shown.
    ASSERT_NE(anchor("book"), nullptr);
    EXPECT_TRUE(anchor("book")->isActive());
    EXPECT_EQ(anchor("book")->entries().size(), 1);
    EXPECT_EQ(anchor("book")->entries().first().leading, AnalyseAnchorEntry::Leading::book);
    EXPECT_EQ(anchor("book")->detailText(), QStringLiteral("家庭"));
    EXPECT_FALSE(anchor("cash")->isActive());
    EXPECT_FALSE(anchor("cash")->hasDetail());

    // In the account, tag and member lists the id 0 stands for bills that have none. Tag 99 and
    // payer 42 are in no manager's cache, so they have no name to show.
    apply([](BillQueryFilter &f) {
        f.bids = {1, 2};
        f.cids = {0, 5};
        f.tagIds = {0, 3, 99};
        f.memberIds = {0, 7};
        f.payerMids = {42};
    });
    // All books chosen is no restriction, though both are still shown.
    EXPECT_FALSE(anchor("book")->isActive());
    EXPECT_EQ(anchor("book")->entries().size(), 2);

    const QList<AnalyseAnchorEntry> cash = anchor("cash")->entries();
    // An assertion that stops the test, because the reads by index below need both entries.
    ASSERT_EQ(cash.size(), 2);
    EXPECT_EQ(cash.at(0).text, QStringLiteral("无账户"));
    EXPECT_EQ(cash.at(0).leading, AnalyseAnchorEntry::Leading::none);
    EXPECT_EQ(cash.at(1).leading, AnalyseAnchorEntry::Leading::cash);
    EXPECT_EQ(cash.at(1).cash.cid, 5);
    EXPECT_EQ(cash.at(1).text, QStringLiteral("钱包 <b>"));
    EXPECT_TRUE(anchor("cash")->isActive());

    // Tags: "none", the cached tag in a readable shade of its colour, and an
    // empty entry for the id that is not cached.
    const QList<AnalyseAnchorEntry> tags = anchor("tag")->entries();
    ASSERT_EQ(tags.size(), 3);
    EXPECT_EQ(tags.at(0).text, QStringLiteral("无标签"));
    EXPECT_EQ(tags.at(0).ink, AnalyseAnchorEntry::Ink::secondary);
    EXPECT_EQ(tags.at(1).text, QStringLiteral("出差"));
    EXPECT_EQ(tags.at(1).ink, AnalyseAnchorEntry::Ink::fixed);
    // The hue must survive the darkening. The lightness of this colour is about 0.94, from its
    // largest and smallest channel, 253 and 227: (253 + 227) / 2 / 255. It has to come down to
    // 0.7.
    EXPECT_NEAR(tags.at(1).color.hslHueF(), QColor(0xFFE3F2FD).hslHueF(), 0.01);
    EXPECT_NEAR(tags.at(1).color.lightnessF(), 0.7, 0.01);
    EXPECT_EQ(tags.at(1).weight, 600);
    // The unknown tag keeps its place in the list, which is why three entries are expected and not
    // two.
    EXPECT_TRUE(tags.at(2).text.isEmpty());

    EXPECT_EQ(anchor("member")->detailText(), QStringLiteral("无成员,Alice"));
    // Only an id that is not cached: no detail, but still a restriction.
    EXPECT_FALSE(anchor("payer")->hasDetail());
    EXPECT_TRUE(anchor("payer")->isActive());

    apply([](BillQueryFilter &f) { f.tagIds = {99}; });
    // Detail and emphasis are decided apart: the detail needs a name to show, the emphasis follows
    // from the filter itself. A restriction by an unknown id therefore stays visible as such.
    EXPECT_FALSE(anchor("tag")->hasDetail());
    EXPECT_TRUE(anchor("tag")->isActive());

    // The detail keeps to its bounded width, however long the names are.
    apply([](BillQueryFilter &f) { f.memberIds = QList<qint64>(40, 7); });
    // Forty names would run far past the limit. The 120 on top leaves room for the parts of the
    // anchor beside the detail.
    EXPECT_LE(anchor("member")->sizeHint().width(), AnalyseFilterAnchor::kMaxDetailWidth + 120);

    apply([](BillQueryFilter &f) { f.excludeBudget = false; });
    // A yes or no choice is told in the title itself, so this anchor is emphasised and yet has no
    // detail.
    EXPECT_EQ(anchor("budget")->title(), QStringLiteral("不计入预算：否"));
    EXPECT_TRUE(anchor("budget")->isActive());
    EXPECT_FALSE(anchor("budget")->hasDetail());
    // The date anchor shows both days and is never emphasised.
    EXPECT_FALSE(anchor("dateRange")->isActive());
    EXPECT_EQ(anchor("dateRange")->entries().size(), 3);
}

TEST_F(BillAnalyseChartPageTest, TabReachesTheTriggersEnterOpensEscapeCloses)
{
    QWidget window;
    BillAnalyseChartPage *page = openPage(window);
    window.activateWindow();
    // The focus moves as for a user just when the window is shown and active, so the key presses
    // wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStringList reached;
    QWidget *first = nullptr;
    page->setFocus();
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page, Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        // Coming back to the first widget means the round is complete, and reached then holds each
        // stop once in Tab order.
        if (!focus || focus == first)
            break;
        if (!first)
            first = focus;
        reached.append(focus->objectName());
    }
    const auto index = [&reached](const QString &name) { return reached.indexOf(name); };
    // A missing name has the index -1. The unit control is checked against 0, and each later name
    // must lie beyond the one before it, so the chain also proves that all four were reached.
    EXPECT_GE(index(QStringLiteral("AnalyseUnitControl")), 0) << reached.join(QStringLiteral(",")).toStdString();
    EXPECT_LT(index(QStringLiteral("AnalyseUnitControl")), index(QStringLiteral("AnalyseFilterAnchor_dateRange")));
    EXPECT_LT(index(QStringLiteral("AnalyseFilterAnchor_dateRange")),
              index(QStringLiteral("AnalyseFilterAnchor_budget")));
    EXPECT_LT(index(QStringLiteral("AnalyseFilterAnchor_budget")), index(QStringLiteral("AnalyseBlock_0")));

    QWidget *budget = page->findChild<QWidget *>(QStringLiteral("AnalyseFilterAnchor_budget"));
    ASSERT_NE(budget, nullptr);
    budget->setFocus();
    QTest::keyClick(budget, Qt::Key_Return);
    // The popup opens through the event loop, so its name is waited for. Until it is there, Escape
    // would have nothing to close.
    ASSERT_TRUE(processEventsUntil([page] { return page->openPopups().contains(QStringLiteral("budget")); }));
    EXPECT_TRUE(qobject_cast<AnalyseFilterAnchor *>(budget)->isOpened());
    // The key goes to whatever has the focus now, which can be a widget inside the popup, and to
    // the anchor when nothing has it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : budget, Qt::Key_Escape);
    EXPECT_TRUE(processEventsUntil([page] { return page->openPopups().isEmpty(); }));
}

TEST_F(BillAnalyseChartPageTest, SwitchingATabByKeyKeepsTheKeyboardOnTheNewTab)
{
    QWidget window;
    BillAnalyseChartPage *page = openPage(window);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The page opens on block 0, so beginning with 2 makes each round a real switch.
    for (const int block : {2, 0, 5}) {
        // Looked up anew in each round, because the switch before may have replaced the tabs.
        QWidget *tab = page->findChild<QWidget *>(QStringLiteral("AnalyseBlock_%1").arg(block));
        ASSERT_NE(tab, nullptr);
        tab->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tab, Qt::Key_Return);
        // The tab is recognised by its name and not by its pointer: after the switch, the focus
        // may rest on a new widget standing for the same block.
        ASSERT_TRUE(processEventsUntil([page, block] {
            QWidget *focus = QApplication::focusWidget();
            return focus && page->isAncestorOf(focus)
                && focus->objectName() == QStringLiteral("AnalyseBlock_%1").arg(block);
        })) << "block " << block << ", the focus on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        // The next Tab goes on from there, inside the page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Losing the focus in the rebuild would show here, as the key press would lead nowhere or
        // out of the page.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_TRUE(page->isAncestorOf(QApplication::focusWidget()));
    }
}

TEST_F(BillAnalyseChartPageTest, AChangeRunsOnlyTheQueriesWhoseKeysChanged)
{
    const ScopedFixedClock clock(QDateTime(QDate(2024, 6, 12), QTime(10, 0)));
    QWidget window;
    BillAnalyseChartPage *page = openPage(window);
    BillAnalyseChartController *controller = page->controller();
    // Waits until the first figures are in, so that the counts below start from a finished first
    // query.
    ASSERT_TRUE(processEventsUntil([page] {
        const auto *income = page->rootPage() ? page->rootPage()->findChild<AnalyseIncome *>() : nullptr;
        return income && income->hasFigures();
    }));
    // These pointers turn null when their widgets are deleted. That lets the test prove both that
    // a block was kept and, at the end, that it is gone.
    QPointer<AnalyseIncome> income = page->rootPage()->findChild<AnalyseIncome *>();
    QPointer<AnalyseIncomeBarChart> trend = page->rootPage()->findChild<AnalyseIncomeBarChart *>();
    ASSERT_TRUE(trend);
    EXPECT_EQ(income->queriesMade(), 1);
    EXPECT_EQ(trend->queriesMade(), 1);

    // The same filter again: a new stack, the same blocks, no query.
    const QString firstKey = page->contentKey();
    // An equal filter still counts as a change for the page, which takes a new key. The blocks
    // compare what their queries depend on, find it the same and leave their figures alone.
    controller->applyFilter(controller->analyseFilter.get().copyWith({}));
    EXPECT_NE(page->contentKey(), firstKey);
    EXPECT_EQ(page->rootPage()->findChild<AnalyseIncome *>(), income.data());
    EXPECT_EQ(income->queriesMade(), 1);
    EXPECT_EQ(trend->queriesMade(), 1);

    // A key of both queries changes: both run again, once.
    BillQueryFilter excluded = controller->analyseFilter.get().copyWith({});
    excluded.excludeBudget = false;
    controller->applyFilter(excluded);
    EXPECT_EQ(income->queriesMade(), 2);
    EXPECT_EQ(trend->queriesMade(), 2);
    controller->stepAnalyseDate(false);
    EXPECT_EQ(income->queriesMade(), 3);
    EXPECT_EQ(trend->queriesMade(), 3);
    // Each block answers for its new period.
    saveExpenseAt(QDateTime(QDate(2024, 5, 20), QTime(9, 0)), 30);
    // The bill is from 20 May and the page has just stepped from June to May. A block still asking
    // for June would count nothing, and the wait would fail.
    EXPECT_TRUE(processEventsUntil([&income] { return income && income->figures().count == 1; }));

    // Without a trend the page of blocks is built anew.
    controller->setAnalyseUnit(AnalyseDateUnit::All);
    // Gives deferred deletions their turn, so that the old block is gone when its pointer is
    // checked.
    drainEvents();
    EXPECT_FALSE(income);
    EXPECT_EQ(page->rootPage()->findChild<AnalyseIncomeBarChart *>(), nullptr);
}

TEST_F(BillAnalyseChartPageTest, TabReachesThePeriodRowsAndTheCategoryRows)
{
    const ScopedFixedClock clock(QDateTime(QDate(2024, 6, 12), QTime(10, 0)));
    // Two bills on different days give the month's list at least two rows, so that Tab has a
    // second row to move to.
    saveExpenseAt(QDateTime(QDate(2024, 6, 3), QTime(9, 0)), 12);
    saveExpenseAt(QDateTime(QDate(2024, 6, 5), QTime(9, 0)), 30);
    QList<AnalyseBillListArgs> opened;
    AnalyseBillListPage::setOpenObserver([&opened](const AnalyseBillListArgs &args) { opened.append(args); });
    QWidget window;
    BillAnalyseChartPage *page = openPage(window);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    AnalyseIncomeList *list = nullptr;
    ASSERT_TRUE(processEventsUntil([page, &list] {
        // The root and the list are asked for again on each turn, as either can still be missing
        // while the page is being built.
        list = page->rootPage() ? page->rootPage()->findChild<AnalyseIncomeList *>() : nullptr;
        // Rows added to a shown page appear with the next turn of the loop.
        return list && !list->periodRows().isEmpty() && list->periodRows().first()->isVisible();
    }));
    // Puts the focus on the page itself, so that the presses begin from a known place.
    page->setFocus();
    const QList<QWidget *> rows = list->periodRows();

    ASSERT_TRUE(tabUntil(page, [&rows](QWidget *focus) { return rows.contains(focus); }));
    QWidget *row = QApplication::focusWidget();
    // Tab moves along the rows, and Enter opens the focused one.
    QTest::keyClick(row, Qt::Key_Tab);
    EXPECT_TRUE(rows.contains(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(processEventsUntil([&opened] { return !opened.isEmpty(); }));

    // The category rows belong to another block. The period rows collected above are not used past
    // this point, since the switch may delete them.
    page->controller()->selectedBlock.set(1);
    ASSERT_TRUE(processEventsUntil([page] {
        const QWidget *row = page->findChild<QWidget *>(QStringLiteral("TypeRowOpen"));
        return row && row->isVisible();
    }));
    page->setFocus();
    EXPECT_TRUE(tabUntil(page, [](QWidget *focus) { return focus->objectName() == QStringLiteral("TypeRowOpen"); }));
}

TEST_F(BillAnalyseChartPageTest, AttributeBlocksShowUnderTheirEntriesAndFollowThePeriod)
{
    const ScopedFixedClock clock(QDateTime(QDate(2024, 6, 12), QTime(10, 0)));
    QWidget window;
    BillAnalyseChartPage *page = openPage(window);
    // Pairs the index of a menu entry with the class name of the block it must show.
    const QList<std::pair<int, QString>> blocks = {{2, QStringLiteral("AnalyseTagPieChart")},
                                                   {3, QStringLiteral("AnalyseMemberPieChart")},
                                                   {4, QStringLiteral("AnalysePayerPieChart")},
                                                   {5, QStringLiteral("AnalyseMerchantPieChart")}};
    for (const auto &entry : blocks) {
        const int index = entry.first;
        const QString name = entry.second;
        SCOPED_TRACE(name.toStdString());
        page->controller()->selectedBlock.set(index);
        AnalyseAttributePieChart *block = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            block = page->findChild<AnalyseAttributePieChart *>();
            // The search goes by the common base class, so right after a switch it may still find
            // the block of the round before. The class name tells when the new one has taken its
            // place.
            return block && QString::fromLatin1(block->metaObject()->className()) == name;
        }));
        EXPECT_EQ(QString::fromLatin1(block->metaObject()->className()), name);
        // An empty QTime with a valid date gives midnight, so this is the first moment of June.
        EXPECT_EQ(block->filter().range.start, QDateTime(QDate(2024, 6, 1), QTime()));
        // A step keeps the block and hands it the new period.
        page->controller()->stepAnalyseDate(false);
        // Comparing the pointers shows that the step kept the block, and the check after it that
        // the kept block has the May period.
        ASSERT_TRUE(processEventsUntil([&] { return page->findChild<AnalyseAttributePieChart *>() == block; }));
        EXPECT_EQ(block->filter().range.start, QDateTime(QDate(2024, 5, 1), QTime()));
        // Back to June for the next round. The step is allowed because no bill is saved, so the
        // newest bill counts as the fixed now, which lies in June.
        page->controller()->stepAnalyseDate(true);
    }
}

} // namespace

namespace {

// The same page with every statement of the program's connections traced
// from the database's open on.
class BillAnalyseChartStatementsTest : public BillAnalyseChartPageTest
{
protected:
    void SetUp() override
    {
        // Must come before the base set-up, which opens the database: statements of a connection
        // opened earlier could be missing from the trace.
        trace_.emplace();
        BillAnalyseChartPageTest::SetUp();
    }
    void TearDown() override
    {
        // The reverse of the set-up: the database goes first, so the trace outlives the
        // connections it listens to.
        BillAnalyseChartPageTest::TearDown();
        trace_.reset();
    }
    // Optional, so that the trace begins and ends at a chosen point of set-up and tear-down and
    // not with the fixture object.
    std::optional<StatementTrace> trace_;
};

// The entries as text, so that two lists compare whole and print readably.
QStringList entryTexts(const QList<AnalyseIncomeEntry> &entries)
{
    QStringList texts;
    for (const AnalyseIncomeEntry &entry : entries)
        texts.append(QStringLiteral("%1 %2 %3 %4").arg(entry.key).arg(entry.income).arg(entry.payout).arg(entry.count));
    return texts;
}

} // namespace

// Where the trend and the period list group alike (a year by month, a month
// and a week by day), their one grouped statement runs once when the page
// opens, once after a saved bill and once after the unit changes, and the
// list shows what a list querying alone shows; a quarter's trend by day and
// list by month run a statement each.
TEST_F(BillAnalyseChartStatementsTest, TheTrendAndThePeriodListRunTheirGroupedStatementOnce)
{
    const ScopedFixedClock clock(QDateTime(QDate(2024, 6, 12), QTime(10, 0)));
    // The bills sit at edges. 2 June at 23:59:59.999 is the last moment of its day and 11 June at
    // 00:00 the first of its own. 31 December 2023 lies outside every period asked for below, so
    // it must not turn up.
    saveExpenseAt(QDateTime(QDate(2024, 5, 20), QTime(9, 0)), 30);
    saveExpenseAt(QDateTime(QDate(2024, 6, 2), QTime(23, 59, 59, 999)), 12.5);
    saveExpenseAt(QDateTime(QDate(2024, 6, 11), QTime(0, 0)), 4);
    saveExpenseAt(QDateTime(QDate(2023, 12, 31), QTime(23, 0)), 7);
    drainEvents();
    // Both the figures and the rows have to be there. The root is read on each turn, because the
    // page may exchange it while events run.
    const auto listReady = [](BillAnalyseChartPage *page) {
        return processEventsUntil([page] {
            const QWidget *root = page->rootPage();
            const auto *income = root ? root->findChild<AnalyseIncome *>() : nullptr;
            const auto *list = root ? root->findChild<AnalyseIncomeList *>() : nullptr;
            return income && income->hasFigures() && list && list->hasRows();
        });
    };
    // How often the grouped statement of each group ran since the last look.
    const auto runs = [this](BillAnalyseChartPage *page, const QList<GroupUnit> &groups) {
        BillAnalyseChartController *controller = page->controller();
        // The filter alone does not carry the unit's period, so the controller's range is put in,
        // to build the statement the way the blocks do.
        const BillQueryFilter filter = controller->analyseFilter.get().copyWith({.range = controller->dateRange()});
        // Taking empties the trace. All groups of interest must therefore be passed in one call,
        // as a second call would find nothing of the first.
        const std::vector<TracedStatement> traced = trace_->take();
        QList<int> counts;
        for (const GroupUnit group : groups) {
            // The text comes from the same builder the program uses and is compared whole, so
            // other statements in the trace are not counted.
            const QString text
                = BillController::incomeStatement(AnalyseIncomeBarChart::periodQuery(filter, group)).text;
            counts.append(int(std::count_if(traced.begin(), traced.end(),
                                            [&text](const TracedStatement &statement) { return statement.sql == text; })));
        }
        return counts;
    };
    const auto aloneEntries = [](BillAnalyseChartPage *page) {
        BillAnalyseChartController *controller = page->controller();
        // A list without a page has no trend to share a result with and queries for itself. Its
        // statement lands in the trace too, so runs has to be asked before this, and the trace
        // emptied before the next step.
        AnalyseIncomeList alone(controller->analyseFilter.get().copyWith({.range = controller->dateRange()}),
                                controller->analyseUnit());
        EXPECT_TRUE(processEventsUntil([&alone] { return alone.hasRows(); }));
        return entryTexts(alone.shownEntries());
    };
    for (const AnalyseDateUnit unit : {AnalyseDateUnit::Year, AnalyseDateUnit::Month, AnalyseDateUnit::Week}) {
        SCOPED_TRACE(analyseDateUnitStoredForm(unit).toStdString());
        // The stored unit is written before the page exists, as the controller reads it when it is
        // made.
        KeyValueStore::instance().write(QString::fromLatin1(BillAnalyseChartController::kStorageUnitKey),
                                        analyseDateUnitStoredForm(unit).toStdString());
        const GroupUnit group = AnalyseIncomeBarChart::groupOf(unit);
        trace_->take();
        QWidget window;
        BillAnalyseChartPage *page = openPage(window);
        ASSERT_TRUE(listReady(page));
        // A second run still waiting in the event loop would be missed without this, and the count
        // of 1 would prove nothing.
        drainEvents();
        EXPECT_EQ(runs(page, {group}), QList<int> {1});
        const AnalyseIncomeList *list = page->rootPage()->findChild<AnalyseIncomeList *>();
        const QStringList opened = entryTexts(list->shownEntries());
        // More than two entries are expected even for the year, though its bills fall in May and
        // June alone. An empty or nearly empty list would make the comparison below too weak.
        EXPECT_GT(opened.size(), 2);
        EXPECT_EQ(opened, aloneEntries(page));

        // A saved bill of the period: the trend's statement runs once more
        // and the list shows the bill.
        trace_->take();
        // 12 June is today by the fixed clock, so the bill lies in the year, the month and the
        // week alike. Bills from earlier rounds stay saved, and each new one still changes the
        // sums.
        saveExpenseAt(QDateTime(QDate(2024, 6, 12), QTime(8, 0)), 100);
        // The wait ends when the texts differ from those at opening. The exact content is compared
        // afterwards with a list that queries alone.
        ASSERT_TRUE(processEventsUntil([list, &opened] { return entryTexts(list->shownEntries()) != opened; }));
        drainEvents();
        EXPECT_EQ(runs(page, {group}), QList<int> {1});
        EXPECT_EQ(entryTexts(list->shownEntries()), aloneEntries(page));
    }

    // The unit changed on the open page: its blocks take the new inputs.
    QWidget window;
    // Opens on Week, the unit the loop above stored last, so the first change to Year is a real
    // one.
    BillAnalyseChartPage *page = openPage(window);
    ASSERT_TRUE(listReady(page));
    const QPointer<AnalyseIncomeList> list = page->rootPage()->findChild<AnalyseIncomeList *>();
    for (const AnalyseDateUnit unit : {AnalyseDateUnit::Year, AnalyseDateUnit::Quarter, AnalyseDateUnit::Month}) {
        SCOPED_TRACE(analyseDateUnitStoredForm(unit).toStdString());
        drainEvents();
        trace_->take();
        page->controller()->setAnalyseUnit(unit);
        ASSERT_TRUE(listReady(page));
        drainEvents();
        // A change between these units must keep the list and give it new inputs. The pointer
        // turns null if the list is deleted, so a rebuilt one fails here.
        ASSERT_EQ(page->rootPage()->findChild<AnalyseIncomeList *>(), list.data());
        const GroupUnit trendGroup = AnalyseIncomeBarChart::groupOf(unit);
        const GroupUnit listGroup = AnalyseIncomeList::defaultGroup(unit, false);
        // With equal groups both blocks live on one statement, so one run is expected in all. In a
        // quarter the trend groups by day and the list by month: two different texts, each run
        // once.
        if (trendGroup == listGroup)
            EXPECT_EQ(runs(page, {trendGroup}), QList<int> {1});
        else
            EXPECT_EQ(runs(page, {trendGroup, listGroup}), (QList<int> {1, 1}));
        // The kept list must show no rows of the unit before. A fresh list for the new unit gives
        // the measure.
        EXPECT_EQ(entryTexts(list->shownEntries()), aloneEntries(page));
    }
}
