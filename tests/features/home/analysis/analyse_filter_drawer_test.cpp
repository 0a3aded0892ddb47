/*
 * Drives the filter drawer and its chip bar on a shown bill list page with a test database. The
 * drawer edits a copy of the page's filter; confirm() hands the copy over and the list, totals and
 * chips follow, while Escape, a press on the barrier and cancel() drop it. Stored ranges end at
 * the first instant after the last day, so chips and date rows show the day before. The drawer
 * disappears through the event loop, so tests wait until filterDrawer() is null and fetch a new
 * pointer after reopening. Sheets run as coroutines: started first, answered, then awaited.
 */
#include "features/home/analysis/analyse_filter_drawer.h"

#include "app/data_center.h"
#include "common/num_extension.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "features/functions/bill/bill_list_menu_entry.h"
#include "features/home/analysis/analyse_bill_list_page.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/dictionary_builders.h"
#include "support/keyboard_flow.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/my_list_tile.h"
#include "widgets/pull_down_button.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/zy_text_button.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace DictionaryBuilders;

namespace {

// Times in 2026. The default is midnight, the form in which the drawer stores its bounds.
QDateTime drawerAt(int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

// Prepares two books, the second with markup in its name, and four types: expense type 10 with
// sub-type 11, income type 20 and expense type 30. Toasts go to a recorder so that a test can read
// the messages.
class AnalyseFilterDrawerTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        KeyValueStore::instance().open(testHomePath() + QStringLiteral("/store"));
        BillBookBean hostile = makeBook(2);
        hostile.name = QStringLiteral("<b>家</b>");
        BookManager::instance().setBookListForTest({makeBook(1), hostile});
        BillTypeManager::instance().setTypesForTest(
            {makeType(10, 2), makeType(11, 2, 0, 10), makeType(20, 1), makeType(30, 2)});
        DataCenter::instance().currentBookId().set(1);
        // The presenter is shared and now points into this fixture, so TearDown() has to take it
        // back before the fixture is destroyed.
        setToastPresenter(&toasts);
    }

    void TearDown() override
    {
        setToastPresenter(nullptr);
        ManagerDatabaseTest::TearDown();
    }

    static void save(qint64 tid, qint64 income, double amount, const QDateTime &time)
    {
        BillBean bill;
        bill.bid = 1;
        bill.tid = tid;
        bill.income = income;
        bill.amount = amount;
        bill.billTime = time;
        BillController::instance().createOrUpdateBill(bill, false);
    }

    // Restricts the page to book 1 and to March, so exactly two chips show at first.
    static AnalyseBillListArgs monthArgs()
    {
        AnalyseBillListArgs args;
        args.sourceType = SourceType::All;
        args.unit = AnalyseDateUnit::Month;
        args.filter.bids = {1};
        args.filter.range = {drawerAt(3, 1), drawerAt(4, 1)};
        return args;
    }

    // The page as a shown window with the keyboard, once its first page arrived.
    std::unique_ptr<AnalyseBillListPage> openPage(AnalyseBillListArgs args)
    {
        auto page = std::make_unique<AnalyseBillListPage>(std::move(args));
        page->resize(900, 800);
        page->show();
        // Focus and key presses need an active window. Without this the keyboard tests would have
        // no focused widget to work with.
        page->activateWindow();
        QApplication::setActiveWindow(page.get());
        // Ends with a full first page of 20 bills or, for the short lists used here, with the end
        // of the list.
        processEventsUntil([&] { return page->repository().noMore().get() || page->repository().length() >= 20; });
        return page;
    }

    // Gives null if the page opened no drawer, so callers assert the result first. The pointer is
    // valid only while the drawer is open.
    static AnalyseFilterDrawer *openDrawer(AnalyseBillListPage &page)
    {
        page.openFilterDrawerFromDialog();
        return page.filterDrawer() ? page.filterDrawer()->drawer() : nullptr;
    }

    // Asks for the chips without building a bar, so a whole table of filters can be compared as
    // plain text.
    static QStringList chipTexts(const BillQueryFilter &filter)
    {
        QStringList texts;
        for (const AnalyseFilterBar::Chip &chip : AnalyseFilterBar::chipsOf(filter))
            texts.append(chip.text);
        return texts;
    }

    RecordingToasts toasts;
};

TEST_F(AnalyseFilterDrawerTest, TheBarSumsUpEachRestrictionAndReadsTheLastDayOfTheRange)
{
    struct Case
    {
        const char *name;
        BillQueryFilter filter;
        QStringList chips;
    };
    // Builds a filter from the default one with a single change, so that each row below shows just
    // the restriction it is about.
    const auto with = [](auto change) {
        BillQueryFilter filter;
        change(filter);
        return filter;
    };
    const Case cases[] = {
        {"nothing set", BillQueryFilter {}, {}},
        {"only books", with([](BillQueryFilter &f) { f.bids = {1}; }), {QStringLiteral("b1")}},
        {"an empty book list", with([](BillQueryFilter &f) { f.bids = {}; }), {}},
        {"one day, different times",
         with([](BillQueryFilter &f) {
             // Midnight to midnight covers the 5th alone, because the 6th is only the exclusive
             // end. The chip shows one date, not a range.
             f.range = {drawerAt(3, 5, 0), drawerAt(3, 6, 0)};
         }),
         {QStringLiteral("2026.3.5")}},
        {"five days",
         with([](BillQueryFilter &f) {
             // An end of 10 March at midnight makes the 9th the last day.
             f.range = {drawerAt(3, 5), drawerAt(3, 10)};
         }),
         {QStringLiteral("2026.3.5 ~ 2026.3.9")}},
        {"an open end",
         with([](BillQueryFilter &f) {
             f.range = {drawerAt(3, 5), std::nullopt};
         }),
         {QStringLiteral("2026.3.5 ~ ∞")}},
        {"an open start",
         with([](BillQueryFilter &f) {
             // An open start has no first day to name, but the end still steps back by one day.
             f.range = {std::nullopt, drawerAt(3, 10)};
         }),
         {QStringLiteral("∞ ~ 2026.3.9")}},
        {"types, a missing one shows its placeholder",
         with([](BillQueryFilter &f) {
             // Type 4242 is not registered. It keeps its place in the text, so the chip does not
             // hide that the filter asks for it.
             f.tids = {10, 4242};
         }),
         {QStringLiteral("t10、未知")}},
        {"accounts keep every name",
         with([](BillQueryFilter &f) {
             // An id of 0 stands for bills without an account. The unknown 999 becomes a question
             // mark, unlike the unknown tag below, which is dropped.
             f.cids = {0, 999};
         }),
         {QStringLiteral("无账户、?")}},
        {"a deleted tag is left out",
         with([](BillQueryFilter &f) {
             f.tagIds = {0, 999};
         }),
         {QStringLiteral("无标签")}},
        {"only deleted merchants give no chip", with([](BillQueryFilter &f) { f.merchantIds = {999}; }), {}},
        {"budget counted", with([](BillQueryFilter &f) { f.excludeBudget = false; }), {QStringLiteral("计入预算")}},
        {"in the bar's order",
         with([](BillQueryFilter &f) {
             // The fields are set in another order than the bar uses: the books come first and the
             // budget last, whatever was set earlier.
             f.excludeBudget = true;
             f.memberIds = {0};
             f.payerMids = {0};
             f.bids = {1, 2};
             f.contactIds = {0};
         }),
         {QStringLiteral("b1、<b>家</b>"), QStringLiteral("无成员"), QStringLiteral("无收/付人"), QStringLiteral("无"),
          QStringLiteral("不计入预算")}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(chipTexts(c.filter), c.chips) << c.name;
        // The restriction counts even where no name is left to show.
        const bool restricted = std::string(c.name) != "nothing set" && std::string(c.name) != "an empty book list";
        // The two unrestricted rows are recognised by their names, so renaming them in the table
        // means changing this line too. A filter with only deleted merchants gives no chip, yet it
        // counts as active because it still limits the query.
        EXPECT_EQ(hasActiveAnalyseFilter(c.filter), restricted) << c.name;
    }

    // Names are shown as text, markup and all.
    BillQueryFilter books;
    books.bids = {2};
    AnalyseFilterBar bar(books, {});
    const QList<QLabel *> labels = bar.findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.first()->textFormat(), Qt::PlainText);
    EXPECT_EQ(labels.first()->text(), QStringLiteral("<b>家</b>"));
    // The bar's height includes the gap below the strip, so the page needs no spacing of its own.
    EXPECT_EQ(bar.height(), AnalyseFilterBar::kStripHeight + AnalyseFilterBar::kBottomGap);
    AnalyseFilterBar none(BillQueryFilter {}, {});
    // Without chips the bar collapses completely, gap included.
    EXPECT_EQ(none.maximumHeight(), 0);
}

TEST_F(AnalyseFilterDrawerTest, TheDrawerEditsACopyAndRefusesAnEndBeforeTheStart)
{
    // A host's filter button does nothing before the page is shown.
    AnalyseBillListArgs dialog = monthArgs();
    // This page is built but not shown, so the call to open its drawer must leave filterDrawer()
    // null.
    dialog.dialogMode = true;
    AnalyseBillListPage hidden(dialog);
    hidden.openFilterDrawerFromDialog();
    EXPECT_EQ(hidden.filterDrawer(), nullptr);
    // In dialog mode the chips lead the page.
    ASSERT_NE(hidden.findChild<AnalyseFilterBar *>(), nullptr);

    auto page = openPage(monthArgs());
    // One chip for the range and one for book 1.
    EXPECT_EQ(page->findChild<AnalyseFilterBar *>()->chips().size(), 2);
    // A tap anywhere on the chips opens the drawer.
    clickCentre(page->findChild<QWidget *>(QStringLiteral("AnalyseFilterChipBarTap")));
    ASSERT_NE(page->filterDrawer(), nullptr);
    AnalyseFilterDrawer *drawer = page->filterDrawer()->drawer();
    // The drawer starts out equal to the page's filter. From here on the two may differ until
    // confirm().
    EXPECT_EQ(drawer->filter(), page->filter());
    EXPECT_EQ(drawer->dateText(true), QStringLiteral("2026-03-01"));
    // The stored end is 1 April at midnight, so the row shows 31 March.
    EXPECT_EQ(drawer->dateText(false), QStringLiteral("2026-03-31"));

    // The end is the first instant after the chosen day, shown by that day.
    drawer->setDateBound(false, QDate(2026, 3, 9));
    // Choosing the 9th stores midnight of the 10th, which keeps the whole of the 9th inside.
    EXPECT_EQ(drawer->filter().range.end, drawerAt(3, 10));
    EXPECT_EQ(drawer->dateText(false), QStringLiteral("2026-03-09"));
    // The start now falls on the 10th at midnight, exactly on the stored end. The range would be
    // empty, and to the user it reads as the 10th to the 9th.
    drawer->setDateBound(true, QDate(2026, 3, 10));
    // A refused confirm() reports false, shows a toast, leaves the drawer open for a correction
    // and does not touch the page.
    EXPECT_FALSE(drawer->confirm());
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("开始日期不能晚于结束日期")});
    ASSERT_NE(page->filterDrawer(), nullptr);
    EXPECT_EQ(page->filter().range, (BillDateRange {drawerAt(3, 1), drawerAt(4, 1)}));

    // Nothing reaches the page before the confirm; the same day twice is one day.
    drawer->toggleBook(2);
    drawer->toggleBook(1);
    // The drawer began with book 1: the first toggle added book 2 and the second one removed book
    // 1.
    EXPECT_EQ(drawer->filter().bids, QList<qint64> {2});
    EXPECT_EQ(page->filter().bids, QList<qint64> {1});
    // Start and end are now the same day, stored as the 9th to the 10th at midnight, which is
    // accepted.
    drawer->setDateBound(true, QDate(2026, 3, 9));
    EXPECT_TRUE(drawer->confirm());
    // The drawer goes away through the event loop, so its absence has to be waited for. The filter
    // itself has been handed over by confirm().
    EXPECT_TRUE(processEventsUntil([&] { return page->filterDrawer() == nullptr; }));
    EXPECT_EQ(page->filter().range, (BillDateRange {drawerAt(3, 9), drawerAt(3, 10)}));
    EXPECT_EQ(page->listFilter().range, page->filter().range);
    EXPECT_EQ(page->filter().bids, QList<qint64> {2});
    const QStringList shown = chipTexts(page->filter());
    // Still two chips, now the single day and book 2, with the date in front.
    EXPECT_EQ(page->findChild<AnalyseFilterBar *>()->chips().size(), 2);
    EXPECT_EQ(shown.first(), QStringLiteral("2026.3.9"));

    // Books: "全选" takes each book once; none left restricts nothing.
    drawer = openDrawer(*page);
    // A new drawer: the earlier pointer ended with the drawer that was confirmed.
    ASSERT_NE(drawer, nullptr);
    drawer->selectAllBooks();
    // Book 2 was already chosen and must not appear twice.
    EXPECT_EQ(drawer->filter().bids, (QList<qint64> {1, 2}));
    drawer->toggleBook(1);
    drawer->toggleBook(2);
    EXPECT_TRUE(drawer->filter().bids.isEmpty());
    // Resetting clears both bounds. With the book list empty as well, nothing restricts the bills
    // any more.
    drawer->resetDate();
    EXPECT_EQ(drawer->dateText(true), QStringLiteral("开始日期"));
    EXPECT_FALSE(hasActiveAnalyseFilter(drawer->filter()));
    EXPECT_TRUE(drawer->confirm());
    EXPECT_TRUE(processEventsUntil([&] { return page->filterDrawer() == nullptr; }));
    // With no restriction left the page removes the bar itself rather than keeping an empty one.
    EXPECT_EQ(page->findChild<AnalyseFilterBar *>(), nullptr);
}

TEST_F(AnalyseFilterDrawerTest, ABarrierPressOrEscapeClosesWithoutApplying)
{
    auto page = openPage(monthArgs());
    // Both ways of closing have to behave alike, so they run through the same steps on the same
    // page. The second round also shows that the drawer can be opened again after the first.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "barrier");
        AnalyseFilterDrawer *drawer = openDrawer(*page);
        ASSERT_NE(drawer, nullptr);
        // Changes two separate fields, so an edit that leaked into the page would show in the
        // books or in the types.
        drawer->selectAllBooks();
        drawer->setField(AnalyseFilterField::billType, {10});
        AnalyseFilterDrawerHost *host = page->filterDrawer();
        // The host covers the page and the drawer takes up only a part of it. A point near the top
        // left corner lies on the barrier.
        if (escape)
            ASSERT_TRUE(KeyboardFlow::key(Qt::Key_Escape));
        else
            QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_TRUE(processEventsUntil([&] { return page->filterDrawer() == nullptr; }));
        // The page still has its first filter, book 1 and no types.
        EXPECT_EQ(page->filter().bids, QList<qint64> {1});
        EXPECT_TRUE(page->filter().tids.isEmpty());
    }
}

TEST_F(AnalyseFilterDrawerTest, ADismissedDateSheetKeepsTheBoundAndAChosenDayReplacesIt)
{
    auto page = openPage(monthArgs());
    AnalyseFilterDrawer *drawer = openDrawer(*page);
    ASSERT_NE(drawer, nullptr);
    // Waits for the sheet, which opens through the event loop, and gives null if none appears. The
    // callers assert that before they use it.
    const auto sheet = [&page] {
        DatePickerSheetView *view = nullptr;
        processEventsUntil([&] { return (view = page->findChild<DatePickerSheetView *>()) != nullptr; });
        return view;
    };
    // The task stays unfinished while the sheet is open. It is kept here and awaited after the
    // sheet has been answered; awaiting it at once would block the steps that answer it.
    QCoro::Task<> dismissed = drawer->onDatePicker(false);
    DatePickerSheetView *view = sheet();
    ASSERT_NE(view, nullptr);
    // The sheet opens on the last day of the range, without the time.
    EXPECT_EQ(view->selectDate().date(), QDate(2026, 3, 31));
    EXPECT_FALSE(view->showTime());
    ASSERT_TRUE(requestZyDialogDismiss(view));
    awaitTask(std::move(dismissed));
    // A dismissal is no choice, so the end stays at the first instant of April.
    EXPECT_EQ(drawer->filter().range.end, drawerAt(4, 1));
    // The old sheet has to be gone first, or the next search could find it instead of the new one.
    processEventsUntil([&] { return page->findChild<DatePickerSheetView *>() == nullptr; });

    QCoro::Task<> chosen = drawer->onDatePicker(true);
    view = sheet();
    ASSERT_NE(view, nullptr);
    // Tapping a day is enough to finish the sheet; no separate confirmation follows.
    view->tapDay(QDate(2026, 3, 4));
    awaitTask(std::move(chosen));
    // A start is stored at midnight of the chosen day itself, without the extra day that an end
    // gets.
    EXPECT_EQ(drawer->filter().range.start, drawerAt(3, 4));
    EXPECT_EQ(drawer->dateText(true), QStringLiteral("2026-03-04"));
}

TEST_F(AnalyseFilterDrawerTest, RowsShowTheirNamesLongPressClearsAndTheBudgetSheetSets)
{
    auto page = openPage(monthArgs());
    AnalyseFilterDrawer *drawer = openDrawer(*page);
    ASSERT_NE(drawer, nullptr);
    // The text for a field that has no restriction.
    EXPECT_EQ(drawer->fieldValue(AnalyseFilterField::merchant), QStringLiteral("不限制"));
    // An id of 0 is a real choice, bills without a merchant, and must not be read as no
    // restriction.
    drawer->setField(AnalyseFilterField::merchant, {0});
    drawer->setField(AnalyseFilterField::billType, {10, 30});
    drawer->setField(AnalyseFilterField::tag, {999});
    EXPECT_EQ(drawer->fieldValue(AnalyseFilterField::merchant), QStringLiteral("无商家"));
    // A row joins names with a comma, whereas the chips use the Chinese enumeration mark.
    EXPECT_EQ(drawer->fieldValue(AnalyseFilterField::billType), QStringLiteral("t10,t30"));
    // Only deleted tags: set, yet nothing to name.
    EXPECT_EQ(drawer->fieldValue(AnalyseFilterField::tag), QStringLiteral("不限制"));
    // The ids stay in the filter even though the row reads as unrestricted, so confirming would
    // still apply them.
    EXPECT_EQ(drawer->filter().tagIds, QList<qint64> {999});

    MyListTile *merchant = drawer->row(AnalyseFilterField::merchant);
    ASSERT_NE(merchant, nullptr);
    // Press and release are sent apart, because the long press fires while the button is held
    // down. The wait in between gives it time; a click would end too early.
    QTest::mousePress(merchant, Qt::LeftButton, {}, merchant->rect().center());
    EXPECT_TRUE(processEventsUntil([&] { return drawer->filter().merchantIds.isEmpty(); }));
    QTest::mouseRelease(merchant, Qt::LeftButton, {}, merchant->rect().center());
    EXPECT_EQ(drawer->fieldValue(AnalyseFilterField::merchant), QStringLiteral("不限制"));
    // The budget row has no long press. Its sheet offers the unrestricted choice instead.
    EXPECT_FALSE(drawer->budgetRow()->options().onLongPress);

    struct Case
    {
        // Index of the button to press in the sheet, or -1 to dismiss it without a choice.
        int press;
        std::optional<bool> excludeBudget;
        const char *value;
    };
    // "否", then a dismissed sheet keeps it, "是", "不限制".
    const Case cases[] = {{2, false, "否"}, {-1, false, "否"}, {1, true, "是"}, {0, std::nullopt, "不限制"}};
    // The rounds share one drawer and build on each other: the dismissal in the second round shows
    // something only because the first one has set a value. The order of the cases matters.
    for (const Case &c : cases) {
        QCoro::Task<> asked = drawer->chooseExcludeBudget();
        ActionSheetView *sheet = nullptr;
        // Nothing can be pressed before the sheet exists, so the test stops here if it does not
        // open.
        ASSERT_TRUE(processEventsUntil([&] { return (sheet = page->findChild<ActionSheetView *>()) != nullptr; }));
        ASSERT_EQ(sheet->itemButtons().size(), 3);
        if (c.press >= 0)
            clickCentre(sheet->itemButtons().at(c.press));
        else
            requestZyDialogDismiss(sheet);
        awaitTask(std::move(asked));
        EXPECT_EQ(drawer->filter().excludeBudget, c.excludeBudget) << c.value;
        EXPECT_EQ(drawer->excludeBudgetValue(), QString::fromUtf8(c.value));
        // Waits for this sheet to disappear, so that the next round does not pick it up again.
        processEventsUntil([&] { return page->findChild<ActionSheetView *>() == nullptr; });
    }
    // The types 10 and 30 set above were never confirmed, so cancelling leaves the page without a
    // type filter.
    drawer->cancel();
    EXPECT_TRUE(processEventsUntil([&] { return page->filterDrawer() == nullptr; }));
    EXPECT_TRUE(page->filter().tids.isEmpty());
}

TEST_F(AnalyseFilterDrawerTest, TheListAndTotalsMatchTheDrawerFilterExactly)
{
    save(10, 2, 40, drawerAt(3, 3, 10)); // before the opener's start time, inside its day
    save(10, 2, 60, drawerAt(3, 9, 20)); // after the opener's end time, inside its last day
    save(11, 2, 500, drawerAt(3, 5, 9)); // a sub-type: not named
    save(30, 2, 7, drawerAt(3, 6, 9)); // another type
    save(20, 1, 900, drawerAt(3, 6, 9)); // income
    save(10, 2, 800, drawerAt(3, 10, 0)); // the first instant after the last day
    AnalyseBillListArgs args = monthArgs();
    args.unit = AnalyseDateUnit::All;
    // The opener's range carries times of day: from 15:20 on the 3rd to 08:00 on the 9th.
    // Confirming widens it to whole days, which is what lets the bills of 40 and 60 in.
    args.filter.range = {drawerAt(3, 3, 15, 20), drawerAt(3, 9, 8, 0)};
    auto page = openPage(args);
    // A kind and a pie selection are set beforehand to show what a confirmed filter does with
    // each: the first stays and the second is dropped.
    page->setIncome(2);
    page->onPieSelect({30});

    AnalyseFilterDrawer *drawer = openDrawer(*page);
    ASSERT_NE(drawer, nullptr);
    drawer->setField(AnalyseFilterField::billType, {10});
    ASSERT_TRUE(drawer->confirm());
    // Whole days, the end exclusive; the named type without its sub-types.
    EXPECT_EQ(page->filter().range, (BillDateRange {drawerAt(3, 3), drawerAt(3, 10)}));
    // Choosing a type in the drawer means that type alone, so the 500 of sub-type 11 stays out.
    EXPECT_FALSE(page->filter().includeSubType);
    // The switch's kind stays; the pie's narrowing gives way to the page's types.
    EXPECT_EQ(page->income(), 2);
    EXPECT_EQ(page->listFilter().income, std::optional<qint64>(2));
    EXPECT_EQ(page->listFilter().tids, QList<qint64> {10});
    // The list and the totals arrive independently, so the wait covers both. The fourth cell is
    // the number of bills.
    ASSERT_TRUE(processEventsUntil([&] {
        return page->repository().noMore().get() && page->repository().length() == 2 && page->totals().size() == 4
            && page->totals().at(3).second == QStringLiteral("2");
    }));
    QList<double> amounts;
    for (const BillBean &bill : page->repository().billList()) {
        EXPECT_EQ(bill.tid, 10);
        amounts.append(bill.amount.value_or(0));
    }
    // Newest first: the 60 from 9 March, then the 40 from 3 March.
    EXPECT_EQ(amounts, (QList<double> {60, 40}));
    EXPECT_EQ(page->totals().at(0).second, NumExtension::numCurrencyWithCode(100));
    // The income of 900 belongs to another type and kind, so the income cell shows zero.
    EXPECT_EQ(page->totals().at(1).second, NumExtension::numCurrencyWithCode(0));

    // Without named types, sub-types count again.
    drawer = openDrawer(*page);
    ASSERT_NE(drawer, nullptr);
    // Clearing the type brings back 40, 60, 500 and 7, four bills in all. The income of 900 is
    // still held back by the kind, and the 800 by the range.
    drawer->clearField(AnalyseFilterField::billType);
    ASSERT_TRUE(drawer->confirm());
    EXPECT_TRUE(page->filter().includeSubType);
    EXPECT_TRUE(
        processEventsUntil([&] { return page->repository().noMore().get() && page->repository().length() == 4; }));
}

TEST_F(AnalyseFilterDrawerTest, TheKeyboardOpensWalksAndConfirmsTheDrawer)
{
    auto page = openPage(monthArgs());
    auto *filterButton = page->findChild<QWidget *>(QStringLiteral("analyseBillListFilter"));
    ASSERT_NE(filterButton, nullptr);
    // Focus is given as Tab would give it, and the button is then pressed by key, so no mouse is
    // involved.
    filterButton->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(KeyboardFlow::key(Qt::Key_Return));
    ASSERT_NE(page->filterDrawer(), nullptr);
    AnalyseFilterDrawer *drawer = page->filterDrawer()->drawer();
    // The drawer itself takes the focus first. The first Tab then moves on to its first control.
    EXPECT_EQ(KeyboardFlow::focused(), drawer);

    // Tab goes round the drawer and never reaches the page behind it.
    ASSERT_TRUE(KeyboardFlow::key(Qt::Key_Tab));
    QWidget *first = KeyboardFlow::focused();
    EXPECT_EQ(first, drawer->findChild<QWidget *>(QStringLiteral("AnalyseFilterDateReset")));
    // The confirm button is the last stop. Tab from there returns to the date reset, and Shift+Tab
    // leads back again, so the focus stays in a closed ring.
    ASSERT_TRUE(KeyboardFlow::tabTo(drawer->confirmButton()));
    ASSERT_TRUE(KeyboardFlow::key(Qt::Key_Tab));
    EXPECT_EQ(KeyboardFlow::focused(), first);
    ASSERT_TRUE(KeyboardFlow::key(Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(KeyboardFlow::focused(), drawer->confirmButton());

    // Escape drops the edits and gives the keyboard back to the filter button.
    auto *otherBook = drawer->findChild<QWidget *>(QStringLiteral("AnalyseFilterBook_2"));
    ASSERT_TRUE(KeyboardFlow::tabTo(otherBook));
    ASSERT_TRUE(KeyboardFlow::key(Qt::Key_Space));
    // Space toggled book 2 in the drawer's copy. This proves that there is an edit for Escape to
    // drop.
    EXPECT_EQ(drawer->filter().bids, (QList<qint64> {1, 2}));
    ASSERT_TRUE(KeyboardFlow::key(Qt::Key_Escape));
    EXPECT_TRUE(processEventsUntil([&] { return page->filterDrawer() == nullptr; }));
    // The filter button has the focus again, which the next step needs: Return opens the drawer
    // from there.
    EXPECT_EQ(KeyboardFlow::focused(), filterButton);
    EXPECT_EQ(page->filter().bids, QList<qint64> {1});

    // Again: a book by the keyboard, then Enter on "确定".
    ASSERT_TRUE(KeyboardFlow::key(Qt::Key_Return));
    ASSERT_NE(page->filterDrawer(), nullptr);
    // The drawer was built anew, so both the pointer and the book row have to be looked up again.
    drawer = page->filterDrawer()->drawer();
    ASSERT_TRUE(KeyboardFlow::tabTo(drawer->findChild<QWidget *>(QStringLiteral("AnalyseFilterBook_2"))));
    // Return on a book toggles it, as Space does, and does not confirm the drawer. That takes a
    // separate step to the confirm button.
    ASSERT_TRUE(KeyboardFlow::key(Qt::Key_Return));
    ASSERT_TRUE(KeyboardFlow::tabTo(drawer->confirmButton()));
    ASSERT_TRUE(KeyboardFlow::key(Qt::Key_Return));
    EXPECT_TRUE(processEventsUntil([&] { return page->filterDrawer() == nullptr; }));
    // Reopened after Escape, the drawer started from the page's book 1 again, so the confirmed
    // list holds both books.
    EXPECT_EQ(page->filter().bids, (QList<qint64> {1, 2}));
}

TEST_F(AnalyseFilterDrawerTest, TheOrderMenuGoesByArrowsAndEnter)
{
    // Three bills of 10, 20 and 30 on 2, 3 and 4 March.
    for (int i = 0; i < 3; ++i)
        save(10, 2, 10 * (i + 1), drawerAt(3, 2 + i, 9));
    auto page = openPage(monthArgs());
    auto *orderButton = page->findChild<QWidget *>(QStringLiteral("analyseBillListOrder"));
    ASSERT_NE(orderButton, nullptr);
    orderButton->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(KeyboardFlow::key(Qt::Key_Return));
    auto *button = page->findChild<PullDownButton *>();
    ASSERT_NE(button, nullptr);
    // The menu is created after the key press has been handled, so it has to be waited for.
    ASSERT_TRUE(processEventsUntil([&] { return button->menu() != nullptr; }));
    const QList<QWidget *> &entries = button->menu()->entries();
    ASSERT_EQ(entries.size(), 5);
    // Entry 0 is the order a new page starts with. The casts rely on this menu being filled with
    // BillListMenuEntry widgets.
    EXPECT_TRUE(static_cast<BillListMenuEntry *>(entries.at(0))->options().selected);
    EXPECT_EQ(static_cast<BillListMenuEntry *>(entries.at(3))->options().title, desc(OrderType::AmountDesc));
    // The menu holds the keyboard until an arrow reaches an entry.
    ASSERT_TRUE(processEventsUntil([&] { return KeyboardFlow::focused() == button->menu(); }));
    // The first arrow goes from the menu to entry 0, so four presses are needed to reach entry 3.
    for (int step = 0; step < 4; ++step)
        ASSERT_TRUE(KeyboardFlow::key(Qt::Key_Down));
    EXPECT_EQ(KeyboardFlow::focused(), entries.at(3));
    ASSERT_TRUE(KeyboardFlow::key(Qt::Key_Return));
    // The order is set as soon as Return is handled; the sorted rows arrive later and are waited
    // for.
    EXPECT_EQ(page->repository().orderType(), OrderType::AmountDesc);
    ASSERT_TRUE(processEventsUntil(
        [&] { return page->repository().length() == 3 && page->repository().billList().first().amount == 30; }));

    // Opened again, the menu marks the new order.
    processEventsUntil([&] { return button->menu() == nullptr; });
    // The old menu is gone by now, so the next wait can only be met by the new one.
    button->showMenu();
    ASSERT_TRUE(processEventsUntil([&] { return button->menu() != nullptr; }));
    // Reads the entries afresh, because the list used above belonged to the closed menu. The mark
    // must have moved, not been added to a second entry.
    EXPECT_TRUE(static_cast<BillListMenuEntry *>(button->menu()->entries().at(3))->options().selected);
    EXPECT_FALSE(static_cast<BillListMenuEntry *>(button->menu()->entries().at(0))->options().selected);
}

} // namespace
