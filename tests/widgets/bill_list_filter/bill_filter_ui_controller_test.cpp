// The statistics filter state: its type and book menus over the managers'
// caches, the checked types with their collapsed families, the records
// paired with the id lists, the half-open time range across clock changes
// and the search debounce on a hand-driven clock.
#include "widgets/bill_list_filter/bill_filter_ui_controller.h"

#include "core/controllers/page_controller_registry.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "support/dictionary_builders.h"
#include "support/manual_timer_source.h"
#include "support/scoped_time_zone.h"
#include "widgets/text_controller.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

using DictionaryBuilders::makeBook;
using DictionaryBuilders::makeType;

// The bean is taken by value, so a builder's result can be named inside an initializer list and
// the caller's copy stays as it was.
BillTypeBean namedFilterType(BillTypeBean type, const QString &name)
{
    type.name = name;
    return type;
}

// Reads one menu level and does not go into the children. An entry without a name gives an empty
// string, so it shows up as a mismatch in the comparison and the empty optional is not read.
QStringList filterMenuNames(const QList<BillTypeFilterMenu> &entries)
{
    QStringList names;
    for (const BillTypeFilterMenu &entry : entries)
        names.append(entry.bean.name.value_or(QString()));
    return names;
}

// The managers and the page registry are reached through instance() and outlive a single test, so
// SetUp replaces the cached types and books and TearDown takes the controller out again.
class BillFilterUiControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Expenses: 餐饮 (10) with 午餐 (11), 晚餐 (12); 交通 (20); 打车 (31)
        // whose parent 30 is not a type of the book; income: 工资 (40).
        BillTypeBean deletedDinner = namedFilterType(makeType(13, 2, 3, 10), QStringLiteral("夜宵"));
        // 夜宵 stays in the type cache under parent 10, so a family count that ignored del would ask
        // for a fourth id and 10, 11, 12 would not collapse.
        deletedDinner.del = 1;
        types = {namedFilterType(makeType(10, 2, 0), QStringLiteral("餐饮")),
                 namedFilterType(makeType(11, 2, 1, 10), QStringLiteral("午餐")),
                 namedFilterType(makeType(12, 2, 2, 10), QStringLiteral("晚餐")),
                 deletedDinner,
                 namedFilterType(makeType(20, 2, 4), QStringLiteral("交通")),
                 namedFilterType(makeType(31, 2, 5, 30), QStringLiteral("打车")),
                 namedFilterType(makeType(40, 1, 6), QStringLiteral("工资"))};
        // Both caches are filled before a test calls start(), because the type and book menus are
        // expected to be there as soon as the controller is made.
        BillTypeManager::instance().setTypesForTest(types);
        BillBookBean daily = makeBook(1);
        daily.name = QStringLiteral("日常");
        // The list leaves out 13 and 30: the first keeps 夜宵 out of this book's menu, the second
        // makes 31 an orphan.
        daily.types = QStringLiteral("10,11,12,20,31,40");
        BillBookBean trip = makeBook(2);
        trip.name = QStringLiteral("旅行");
        // A single type makes this book's menu easy to tell from the menu of book 1 and from that
        // of the all-books book.
        trip.types = QStringLiteral("20");
        BookManager::instance().setBookListForTest({daily, trip});
    }
    // Without the removal, ticks and chosen ids could reach the next test through the registry.
    void TearDown() override { PageControllerRegistry::instance().remove<BillFilterUiController>(); }

    // The registry takes ownership and the reference stays good until TearDown. Call this after
    // the test's own set-up, such as records in the managers, a time zone or manual timers.
    BillFilterUiController &start()
    {
        return PageControllerRegistry::instance().put(std::make_unique<BillFilterUiController>());
    }

    QList<BillTypeBean> types;
};

TEST_F(BillFilterUiControllerTest, StartsWithFiveBucketsAndNothingEnabled)
{
    BillFilterUiController &filter = start();
    // Id 0 is the all-books book, which supplies the types while no book is chosen.
    EXPECT_EQ(filter.book.get().bid, 0);
    EXPECT_EQ(filterMenuNames(filter.billTypeMenuData),
              (QStringList {QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("辅助"),
                            QStringLiteral("转账"), QStringLiteral("借款")}));
    for (int i = 2; i < 5; ++i)
        EXPECT_TRUE(filter.billTypeMenuData.at(i).children.isEmpty());
    // The flags are joined with ||, so a single enabled filter fails the check, though the message
    // does not say which one.
    EXPECT_FALSE(filter.enableBillType() || filter.enableTimeRange() || filter.enableBillBook() || filter.enableCash()
                 || filter.enableTag() || filter.enableMember() || filter.enablePayer() || filter.enableContact()
                 || filter.enableMerchant() || filter.enableExcludeBudget() || filter.enableBnpl());
    EXPECT_EQ(filter.filterBillTypeDisplayChipCount(), 0);
    // The book menu is every book, built once.
    ASSERT_GE(filter.billBookMenuData.size(), 2);
}

TEST_F(BillFilterUiControllerTest, TypeMenusFollowTheChosenBooks)
{
    BillFilterUiController &filter = start();
    // Index 1 is the expense bucket. The menu is read anew on each call, because updateBillBooks
    // changes its entries.
    const auto expenseParents = [&] { return filterMenuNames(filter.billTypeMenuData.at(1).children); };
    struct Case
    {
        const char *what;
        QList<qint64> books;
        qint64 menuBook;
        QStringList parents;
    };
    const QList<Case> cases {
        {"no book: the all-books book's types", {}, 0, {"餐饮", "交通", "打车"}},
        {"one book: its own types, the orphan as a parent", {1}, 1, {"餐饮", "交通", "打车"}},
        {"one small book", {2}, 2, {"交通"}},
        {"two books: the all-books book", {1, 2}, 0, {"餐饮", "交通", "打车"}},
    };
    // The cases share one controller, so each also checks that the former menu is replaced: book 2
    // leaves one parent, and the pair after it brings three back.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Entries are set both ways, which clears the ticks of the case before. The fallback -1
        // matches none of the listed ids, so an entry without an id stays unticked.
        for (BillBookFilterMenu &entry : filter.billBookMenuData)
            entry.checked->set(c.books.contains(entry.bean.bid.value_or(-1)));
        // Turns the ticks into the list of chosen ids and picks the menu's book from it: the
        // chosen one if there is exactly one, otherwise book 0.
        filter.updateBillBooks();
        EXPECT_EQ(filter.book.get().bid, c.menuBook);
        EXPECT_EQ(expenseParents(), c.parents);
    }
    // A book deleted since the menu was built: the all-books book.
    filter.clearBillBookFilter();
    // Leaves 旅行 as the manager's one book, while the controller's menu still has its entry for
    // book 1.
    BookManager::instance().setBookListForTest({BookManager::instance().books().at(1)});
    for (BillBookFilterMenu &entry : filter.billBookMenuData)
        entry.checked->set(entry.bean.bid == 1);
    filter.updateBillBooks();
    // The chosen id is kept although its book is gone; the fallback to book 0 concerns the type
    // menu alone.
    EXPECT_EQ(filter.filterBillBook.get(), (QList<qint64> {1}));
    EXPECT_EQ(filter.book.get().bid, 0);
    // The parent's children in list order, the deleted one left out by the
    // book's own list.
    filter.clearBillBookFilter();
    EXPECT_EQ(filterMenuNames(filter.billTypeMenuData.at(1).children.at(0).children),
              (QStringList {QStringLiteral("午餐"), QStringLiteral("晚餐")}));
}

TEST_F(BillFilterUiControllerTest, CheckedTypesDropUnknownAndRepeatedIdsAndTickTheirEntries)
{
    BillFilterUiController &filter = start();
    // The spy is attached after the controller is made, so it counts the update and not the
    // set-up. Four ids in one call must give one signal.
    QSignalSpy changes(&filter.filterBillTypeCheckedItems, &ObservableBase::changed);
    // 11 comes twice and 999 names no type, so 11 and 20 remain, in the order given.
    filter.updateBillTypesByTids({11, 11, 999, 20});
    ASSERT_EQ(filter.filterBillTypeCheckedItems.get().size(), 2);
    EXPECT_EQ(filter.filterBillTypeCheckedItems.get().at(0).tid, 11);
    EXPECT_EQ(filter.filterBillTypeCheckedItems.get().at(1).tid, 20);
    EXPECT_EQ(changes.count(), 1);
    const BillTypeFilterMenu &food = filter.billTypeMenuData.at(1).children.at(0);
    // Ticking a sub-type does not tick its parent: 10 was not among the ids.
    EXPECT_FALSE(food.checked->get());
    EXPECT_TRUE(food.children.at(0).checked->get());
    EXPECT_TRUE(filter.billTypeMenuData.at(1).children.at(1).checked->get());

    // Kind buckets join once; the next id update drops them.
    filter.applyIncomeBucketTypes({1, 3});
    filter.applyIncomeBucketTypes({1});
    EXPECT_EQ(filter.filterBillTypeCheckedItems.get().size(), 4);
    // A bucket is held as a bean without a tid, behind the two real types. The second call with
    // kind 1 adds nothing, so the count is 2 + 2.
    EXPECT_FALSE(filter.filterBillTypeCheckedItems.get().at(2).tid.has_value());
    filter.updateBillTypesByTids({20});
    EXPECT_EQ(filter.filterBillTypeCheckedItems.get().size(), 1);
}

TEST_F(BillFilterUiControllerTest, AWholeFamilyCollapsesIntoOneChip)
{
    BillFilterUiController &filter = start();
    struct Case
    {
        QList<qint64> tids;
        // A parent collapses when its own id and its live sub-types are all checked. 10 with 11
        // lacks 12, 11 with 12 lacks the parent itself, and 20 has no sub-types to fold.
        QSet<qint64> collapsed;
        // Checked entries less the sub-types folded into a parent: 10, 11, 12, 20, 31 are five
        // entries, two of them folded into 10, which leaves 3 chips.
        int chips;
    };
    // 餐饮's live sub-types are 午餐 and 晚餐; the deleted 夜宵 does not count.
    const QList<Case> cases {
        {{10, 11, 12}, {10}, 1}, {{10, 11}, {}, 2}, {{11, 12}, {}, 2}, {{10, 11, 12, 20, 31}, {10}, 3}, {{20}, {}, 1},
    };
    for (const Case &c : cases) {
        filter.updateBillTypesByTids(c.tids);
        EXPECT_EQ(filter.collapsedBillTypeParentTidsForDisplay(), c.collapsed) << c.tids.size();
        EXPECT_EQ(filter.filterBillTypeDisplayChipCount(), c.chips) << c.tids.size();
    }
    filter.updateBillTypesByTids({10, 11, 12, 20});
    // The first entry is the parent 10, and removing its family takes 11 and 12 along, leaving 20.
    filter.removeFilterBillTypeFullFamily(filter.filterBillTypeCheckedItems.get().first());
    ASSERT_EQ(filter.filterBillTypeCheckedItems.get().size(), 1);
    EXPECT_EQ(filter.filterBillTypeCheckedItems.get().first().tid, 20);
    // The menu tick of 午餐 has to go with the checked entry, or the menu and the chips would
    // disagree.
    EXPECT_FALSE(filter.billTypeMenuData.at(1).children.at(0).children.at(0).checked->get());
    // A bucket has no family.
    filter.applyIncomeBucketTypes({2});
    // The last entry is the bucket just added. It has no tid to find a family by, so both it and
    // 20 stay.
    filter.removeFilterBillTypeFullFamily(filter.filterBillTypeCheckedItems.get().last());
    EXPECT_EQ(filter.filterBillTypeCheckedItems.get().size(), 2);
}

TEST_F(BillFilterUiControllerTest, RemovingABookUnticksItsEntry)
{
    BillFilterUiController &filter = start();
    filter.applyBillBooksFromBids(QList<qint64> {1, 2});
    EXPECT_EQ(filter.filterBillBook.get(), (QList<qint64> {1, 2}));
    filter.removeFilterBillBook(1);
    // Rebuilds the list from the menu ticks. Had the removal left the tick of book 1 in place, the
    // id would come back here and the list would be 1, 2 again.
    filter.updateBillBooks();
    EXPECT_EQ(filter.filterBillBook.get(), (QList<qint64> {2}));
}

TEST_F(BillFilterUiControllerTest, ListUpdatesNotifyEvenWhenUnchanged)
{
    BillFilterUiController &filter = start();
    QSignalSpy cash(&filter.filterCids, &ObservableBase::changed);
    QSignalSpy pay(&filter.filterPayStates, &ObservableBase::changed);
    // The list is empty already, and still the update and the clear each send a signal, which
    // makes 2. An observable that dropped equal values would send none.
    filter.updateCashFilters({});
    filter.clearCashFilter();
    filter.clearPayStateFilter();
    EXPECT_EQ(cash.count(), 2);
    EXPECT_EQ(pay.count(), 1);
}

TEST_F(BillFilterUiControllerTest, SelectedRecordsPairWithTheirIds)
{
    CashBean wallet;
    wallet.cid = 5;
    wallet.name = QStringLiteral("钱包");
    CashManager::instance().setCashes({wallet});
    TagBean trip(QStringLiteral("出差"));
    trip.tagId = 3;
    TagManager::instance().setTags({trip});
    MemberBean me;
    me.mid = 7;
    me.name = QStringLiteral("我");
    MemberManager::instance().setMembers({me});

    BillFilterUiController &filter = start();
    // In these lists 0 stands for the choice of having none, 5 is a known account and 77 matches
    // no record. The results keep the length and order of the ids, so index i belongs to id i.
    filter.updateCashFilters({0, 5, 77});
    filter.updateTagFilters({3, 0, 88});
    filter.updateMemberFilters({0, 7, 66});
    const QList<std::optional<CashBean>> cashes = filter.selectedCashes();
    ASSERT_EQ(cashes.size(), 3);
    EXPECT_FALSE(cashes.at(0));
    EXPECT_EQ(cashes.at(1)->name, QStringLiteral("钱包"));
    // A lost account still gives a bean, named "?", so that it differs from the empty entry for id
    // 0.
    EXPECT_EQ(cashes.at(2)->name, QStringLiteral("?"));
    const QList<std::optional<TagBean>> tags = filter.selectedTags();
    ASSERT_EQ(tags.size(), 3);
    EXPECT_EQ(tags.at(0)->name, QStringLiteral("出差"));
    EXPECT_FALSE(tags.at(1));
    // A lost tag is as empty as the choice of none, so the two can be told apart only by the id at
    // the same index. Members behave alike.
    EXPECT_FALSE(tags.at(2));
    const QList<std::optional<MemberBean>> members = filter.selectedMembers();
    ASSERT_EQ(members.size(), 3);
    EXPECT_FALSE(members.at(0));
    EXPECT_EQ(members.at(1)->name, QStringLiteral("我"));
    EXPECT_FALSE(members.at(2));
}

TEST_F(BillFilterUiControllerTest, TimeRangesAreHalfOpenAcrossBothClockChanges)
{
    // Set before the first local time is made, because startOfDay and the QDateTime values below
    // are read in the local zone.
    const ScopedTimeZone berlin("Europe/Berlin");
    BillFilterUiController &filter = start();
    struct Case
    {
        QDate first;
        QDate last;
        // Real hours between the bounds: March has 31 * 24 - 1 = 743 and October 31 * 24 + 1 =
        // 745.
        qint64 hours;
    };
    const QList<Case> cases {
        {QDate(2024, 3, 31), QDate(2024, 3, 31), 23}, // the clocks go forward
        {QDate(2024, 10, 27), QDate(2024, 10, 27), 25}, // and back
        {QDate(2024, 3, 1), QDate(2024, 3, 31), 31 * 24 - 1},
        {QDate(2024, 10, 1), QDate(2024, 10, 31), 31 * 24 + 1},
    };
    for (const Case &c : cases) {
        // On the one-day cases the end's time of day, 08:00, is before the start's 14:30; the
        // dates alone must decide the range.
        filter.updateFilterTimeRange(QDateTime(c.first, QTime(14, 30)), QDateTime(c.last, QTime(8, 0)));
        const QDateTime start = *filter.filterStartTime.get();
        const QDateTime end = *filter.filterEndTime.get();
        EXPECT_EQ(start, c.first.startOfDay());
        EXPECT_EQ(end, c.last.addDays(1).startOfDay());
        // msecsTo measures elapsed time, so 31 March gives 23 * 3600 * 1000 = 82,800,000 ms. An
        // end found by adding 24 hours to the start would miss midnight by an hour.
        EXPECT_EQ(start.msecsTo(end), c.hours * 3600 * 1000) << c.first.toString().toStdString();
        // Turns the exclusive end back into the last day covered: an end of 1 April 00:00 gives 31
        // March.
        EXPECT_EQ(BillFilterUiController::lastDayOf(end), c.last);
        // The last day's final millisecond lies inside; the next day's first
        // instant does not.
        const QDateTime lastMoment(c.last, QTime(23, 59, 59, 999));
        EXPECT_TRUE(start <= lastMoment && lastMoment < end);
        EXPECT_FALSE(c.last.addDays(1).startOfDay() < end);
    }
    // One bound alone is kept as given; none clears.
    filter.updateFilterTimeRange(QDateTime(QDate(2024, 5, 3), QTime(14, 30)));
    EXPECT_EQ(filter.filterStartTime.get(), QDateTime(QDate(2024, 5, 3), QTime(14, 30)));
    EXPECT_FALSE(filter.filterEndTime.get());
    filter.updateFilterTimeRange();
    EXPECT_FALSE(filter.enableTimeRange());
}

TEST_F(BillFilterUiControllerTest, TheSearchSettlesHalfASecondAfterTheLastChange)
{
    // In place before the controller is made, so that the debounce runs on the hand-driven clock
    // and the test does not wait in real time.
    ScopedManualTimers timers;
    BillFilterUiController &filter = start();
    int settled = 0;
    filter.onSearchKeyDebounced = [&settled] { ++settled; };
    filter.updateSearchKey(QStringLiteral("a"));
    timers.advance(200);
    filter.updateSearchKey(QStringLiteral("ab"));
    timers.advance(200);
    filter.updateSearchKey(QStringLiteral("abc"));
    // The changes come at 0, 200 and 400 ms and each restarts the wait, so the call is due at 900.
    // This step reaches 899; without the restart the first change would have settled at 500.
    timers.advance(499);
    EXPECT_EQ(settled, 0);
    timers.advance(1);
    EXPECT_EQ(settled, 1);

    // Reset-all empties the search once more: one more call, 500 ms on.
    filter.searchBarTextController()->setText(QStringLiteral("abc"));
    // The text is set and emptied with no time passing in between, and together they lead to a
    // single call.
    filter.resetAllFiltersUiOnly();
    EXPECT_TRUE(filter.searchBarTextController()->text().isEmpty());
    timers.advance(499);
    EXPECT_EQ(settled, 1);
    timers.advance(1);
    EXPECT_EQ(settled, 2);
    // Nothing more is pending.
    timers.advance(2000);
    EXPECT_EQ(settled, 2);
}

} // namespace
