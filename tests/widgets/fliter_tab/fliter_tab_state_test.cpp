// The filter strip's state: which tabs show and how they read, the pending
// copy that a tab opens on, resets per tab, the book grid's toggles, the
// amount refusals and the month form of half-open ranges.
#include "widgets/fliter_tab/fliter_tab_state.h"

#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "support/bill_fixture.h"
#include "support/dictionary_builders.h"
#include "support/manager_test_support.h"

#include <gtest/gtest.h>

namespace {

// Midnight of the day. Ranges are half-open, so a bound is the first instant of a day, and an end
// names the day after the last one included.
QDateTime filterDay(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}

// Seeds the managers with two books, one bill type and two tags, and records what the state
// applies. No account is seeded, so an account id other than 0 has no name to show here.
class FliterTabStateTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first, so nothing it does can replace the lists put in below.
        ManagerDatabaseTest::SetUp();
        BookManager::instance().setBookListForTest({DictionaryBuilders::makeBook(1), DictionaryBuilders::makeBook(2)});
        BillTypeManager::instance().setTypesForTest({DictionaryBuilders::makeType(20, 2)});
        cacheTags({{5, QStringLiteral("food")}, {7, QStringLiteral("trip")}});
    }

    // Builds a state whose reset filter is empty. The callback holds this fixture's pointer, so
    // the state must not outlive the test; the tests keep it as a local.
    FliterTabState tabFor(const BillQueryFilter &filter)
    {
        return FliterTabState(filter, {}, [this](const BillQueryFilter &applied) { changes.append(applied); });
    }

    // One entry for each time the state applies a filter. An empty list therefore proves that
    // edits stayed pending, and the size shows whether a step applied once, twice or not at all.
    QList<BillQueryFilter> changes;
};

TEST_F(FliterTabStateTest, StripShowsTheDimensionsInForceWithTheirLabels)
{
    struct Case
    {
        const char *what;
        BillQueryFilter filter;
        FilterType tab;
        QString text;
        // Stays 0 unless several ids are chosen: two tags give 2, while a single tag is named in
        // the text and needs no count.
        int badge;
    };
    BillQueryFilter none;
    BillQueryFilter minimum;
    minimum.minAmount = 10;
    BillQueryFilter maximum;
    maximum.maxAmount = 5;
    BillQueryFilter both;
    both.minAmount = 1.5;
    both.maxAmount = 8;
    BillQueryFilter twoTags;
    twoTags.tagIds = {5, 7};
    // Id 0 is the "none" entry, a real choice that narrows the list. It differs from an empty
    // list, which restricts nothing.
    BillQueryFilter noTag;
    noTag.tagIds = {0};
    BillQueryFilter oneTag;
    oneTag.tagIds = {7};
    BillQueryFilter oneType;
    oneType.tids = {20};
    BillQueryFilter twoBooks;
    twoBooks.bids = {1, 2};
    // For books 0 means all of them, unlike the 0 of tags and accounts. It wins over the 1 beside
    // it, so the label names no single book and has no badge.
    BillQueryFilter allBooks;
    allBooks.bids = {1, 0};
    // Covers March as a whole, since the end is exclusive. When a range is spelled out, the label
    // steps back to the last included day: an end of April 1 reads 2024.3.31.
    BillQueryFilter march;
    march.range = {filterDay(2024, 3, 1), filterDay(2024, 4, 1)};
    BillQueryFilter fromMid;
    fromMid.range = {filterDay(2024, 3, 15), filterDay(2024, 4, 1)};
    BillQueryFilter openEnd;
    openEnd.range = {filterDay(2024, 3, 15), std::nullopt};
    BillQueryFilter openStart;
    openStart.range = {std::nullopt, filterDay(2024, 4, 1)};
    BillQueryFilter noAccount;
    noAccount.cids = {0};
    BillQueryFilter lostAccount;
    lostAccount.cids = {99};
    BillQueryFilter transfers;
    transfers.income = 3;
    const QList<Case> cases {
        {"no dimension: books", none, FilterType::book, QStringLiteral("总账本"), 0},
        {"no dimension: time", none, FilterType::date, QStringLiteral("全部时间"), 0},
        {"no dimension: filter", none, FilterType::more, QStringLiteral("筛选"), 0},
        {"minimum alone", minimum, FilterType::amount, QStringLiteral("≥10.00"), 0},
        {"maximum alone", maximum, FilterType::amount, QStringLiteral("≤5.00"), 0},
        {"both bounds", both, FilterType::amount, QStringLiteral("1.50~8.00"), 0},
        {"two tags", twoTags, FilterType::tag, QStringLiteral("标签"), 2},
        {"the none tag", noTag, FilterType::tag, QStringLiteral("无标签"), 0},
        {"one tag", oneTag, FilterType::tag, QStringLiteral("trip"), 0},
        {"one type", oneType, FilterType::type, QStringLiteral("t20"), 0},
        {"two books", twoBooks, FilterType::book, QStringLiteral("b1..."), 2},
        {"all books among others", allBooks, FilterType::book, QStringLiteral("总账本"), 0},
        {"a whole month", march, FilterType::date, QStringLiteral("2024.3"), 0},
        {"from the middle of a month", fromMid, FilterType::date, QStringLiteral("2024.3.15-2024.3.31"), 0},
        {"open end", openEnd, FilterType::date, QStringLiteral("2024.3.15-∞"), 0},
        {"open start", openStart, FilterType::date, QStringLiteral("∞-2024.3.31"), 0},
        {"no account", noAccount, FilterType::cash, QStringLiteral("无账户"), 0},
        {"a deleted account", lostAccount, FilterType::cash, QStringLiteral("?"), 0},
        {"transfers", transfers, FilterType::income, QStringLiteral("转账"), 0},
    };
    // Each case gets a fresh state, and the tab must be in the strip before its label counts for
    // anything.
    for (const Case &c : cases) {
        const FliterTabState state = tabFor(c.filter);
        EXPECT_TRUE(state.tabs().contains(c.tab)) << c.what;
        const FliterTabState::Label label = state.label(c.tab);
        EXPECT_EQ(label.text, c.text) << c.what;
        EXPECT_EQ(label.badge, c.badge) << c.what;
    }
    // Books, time and the full panel stand in the strip even when the filter is empty; the other
    // tabs join once their dimension holds a value.
    EXPECT_EQ(tabFor(none).tabs(), (QList<FilterType> {FilterType::book, FilterType::date, FilterType::more}));
    // Starts from the filter with both amount bounds. The expected list pins the strip's order,
    // and the merchant list with only the none entry still earns its tab.
    BillQueryFilter many = both;
    many.income = 2;
    many.tids = {20};
    many.merchantIds = {0};
    EXPECT_EQ(tabFor(many).tabs(),
              (QList<FilterType> {FilterType::book, FilterType::date, FilterType::amount, FilterType::income,
                                  FilterType::type, FilterType::merchant, FilterType::more}));
}

TEST_F(FliterTabStateTest, MonthRangeNeedsTheFirstDayAndExactlyOneMonth)
{
    struct Case
    {
        BillDateRange range;
        bool month;
    };
    // An empty range counts as a month, so the date tab can open in month form. December has to
    // reach into the next year, and an end of March 31 fails because it would leave that day out.
    const QList<Case> cases {
        {{}, true},
        {{filterDay(2024, 3, 1), filterDay(2024, 4, 1)}, true},
        {{filterDay(2024, 12, 1), filterDay(2025, 1, 1)}, true},
        {{filterDay(2024, 3, 15), filterDay(2024, 4, 1)}, false},
        {{filterDay(2024, 3, 1), filterDay(2024, 3, 31)}, false},
        {{filterDay(2024, 3, 1), filterDay(2024, 5, 1)}, false},
        {{filterDay(2024, 3, 1), std::nullopt}, false},
        {{std::nullopt, filterDay(2024, 4, 1)}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FliterTabState::isMonthRange(c.range), c.month)
            << (c.range.start ? c.range.start->toString().toStdString() : "open") << " to "
            << (c.range.end ? c.range.end->toString().toStdString() : "open");
}

TEST_F(FliterTabStateTest, OpeningCopiesTheAppliedFilterAndTheBackdropAppliesNothing)
{
    FliterTabState state = tabFor({});
    state.tapTab(FilterType::date);
    // The current time is passed in, so the result does not hang on the clock. June 18, 14:00
    // becomes June 1 up to July 1, with the day and the hour dropped.
    state.ensureMonthRange(QDateTime(QDate(2024, 6, 18), QTime(14, 0)));
    EXPECT_EQ(state.pending().range, (BillDateRange {filterDay(2024, 6, 1), filterDay(2024, 7, 1)}));
    state.tapBackdrop();
    EXPECT_EQ(state.openTab(), FilterType::none);
    EXPECT_TRUE(changes.isEmpty());
    // The next tab opens on the applied filter: the edit is gone.
    state.tapTab(FilterType::amount);
    EXPECT_EQ(state.pending().range, BillDateRange {});

    state.tapTab(FilterType::date);
    // The end is the next month's first day, so February 29 falls inside without any counting of
    // days.
    state.pickMonth(filterDay(2024, 2, 1));
    state.apply();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.last().range, (BillDateRange {filterDay(2024, 2, 1), filterDay(2024, 3, 1)}));
    EXPECT_EQ(state.label(FilterType::date).text, QStringLiteral("2024.2"));
    EXPECT_EQ(state.openTab(), FilterType::none);

    // The range boxes: the end box writes the first instant after its day.
    state.tapTab(FilterType::more);
    // Opening copied the February range applied above. It is emptied so that the end box has to
    // propose a day of its own.
    state.pending().range = {};
    state.tapEndBox(QDateTime(QDate(2024, 6, 18), QTime(14, 0)));
    EXPECT_EQ(state.pending().range.end, filterDay(2024, 6, 19));
    // The picked hour is dropped and the extra day rolls over the month: May 31, 9:30 is stored as
    // June 1, midnight.
    state.pickWheelDate(QDateTime(QDate(2024, 5, 31), QTime(9, 30)));
    EXPECT_EQ(state.pending().range.end, filterDay(2024, 6, 1));
    // Moves the wheel from the end to the start, which mode 1 stands for. The next pick must be
    // written without the extra day, so July 2 stays July 2.
    state.tapStartBox(QDateTime(QDate(2024, 6, 18), QTime(14, 0)));
    EXPECT_EQ(state.dateWheelMode(), 1);
    state.pickWheelDate(QDateTime(QDate(2024, 7, 2), QTime(9, 30)));
    // A start after the end is taken as entered.
    EXPECT_EQ(state.pending().range.start, filterDay(2024, 7, 2));
}

TEST_F(FliterTabStateTest, ResetClearsTheOpenTabsDimensionAndApplies)
{
    BillQueryFilter start;
    start.bids = {1};
    start.minAmount = 3;
    start.range = {filterDay(2024, 3, 1), filterDay(2024, 4, 1)};
    // Differs from the starting filter in each dimension set here, so the last reset can be told
    // apart from merely clearing everything.
    BillQueryFilter defaults;
    defaults.income = 2;
    FliterTabState state(start, defaults, [this](const BillQueryFilter &applied) { changes.append(applied); });

    state.tapTab(FilterType::date);
    state.reset();
    // Only the open tab's own dimension goes: the range is cleared while book 1 is still in force.
    EXPECT_EQ(changes.last().range, BillDateRange {});
    EXPECT_EQ(changes.last().bids, QList<qint64> {1});
    state.tapTab(FilterType::amount);
    state.reset();
    EXPECT_FALSE(changes.last().minAmount.has_value());
    state.tapTab(FilterType::book);
    state.reset();
    EXPECT_TRUE(changes.last().bids.isEmpty());
    state.tapTab(FilterType::more);
    state.reset();
    // The full panel goes back to the whole reset filter, so an income kind that was not in the
    // starting filter appears. Each of the four resets applied exactly once.
    EXPECT_EQ(changes.last(), defaults);
    EXPECT_EQ(changes.size(), 4);
    EXPECT_EQ(state.openTab(), FilterType::none);
}

TEST_F(FliterTabStateTest, AllBooksSelectsEveryEntryAndOneBookLeavingClearsIt)
{
    FliterTabState state = tabFor({});
    state.tapTab(FilterType::book);
    // The ids as the grid lists them, with 0 for all books. The comparisons below depend on this
    // order.
    const QList<qint64> listed {1, 2, 0};
    state.toggleBook(0, listed);
    EXPECT_EQ(state.pending().bids, listed);
    // Taking out book 2 must take out 0 as well, otherwise the filter would still read as all
    // books. Choosing book 2 again gives 1 and 2 and does not bring 0 back.
    state.toggleBook(2, listed);
    EXPECT_EQ(state.pending().bids, QList<qint64> {1});
    state.toggleBook(2, listed);
    EXPECT_EQ(state.pending().bids, (QList<qint64> {1, 2}));
    // Nothing applies before "确定".
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(FliterTabStateTest, AmountsRefuseCrossedBoundsAndALongPressClears)
{
    FliterTabState state = tabFor({});
    state.tapTab(FilterType::amount);
    // The second argument tells whether the edit comes from inside the full panel; with false an
    // accepted amount applies at once. The result carries a refusal message and is empty when the
    // amount was taken.
    EXPECT_FALSE(state.setMinAmount(10, false).has_value());
    EXPECT_EQ(changes.size(), 1);
    // A refused amount leaves the pending filter as it was and applies nothing, so the count stays
    // at one until the next accepted bound.
    EXPECT_EQ(state.setMaxAmount(5, false), QStringLiteral("最大金额不能小于最小金额"));
    EXPECT_FALSE(state.pending().maxAmount.has_value());
    // Equal bounds are allowed: 10 to 10 passes, and only 11 against 10 is refused below.
    EXPECT_FALSE(state.setMaxAmount(10, false).has_value());
    EXPECT_EQ(state.setMinAmount(11, false), QStringLiteral("最小金额不能大于最大金额"));
    EXPECT_EQ(state.pending().minAmount, 10.0);
    EXPECT_EQ(changes.size(), 2);
    // Inside the "筛选" panel nothing applies by itself.
    state.tapTab(FilterType::more);
    state.clearAmount(true, true);
    EXPECT_FALSE(state.pending().minAmount.has_value());
    EXPECT_EQ(changes.size(), 2);
    // Clearing a bound that is already empty must be harmless as well.
    state.clearAmount(true, true);
    EXPECT_EQ(changes.size(), 2);

    // "不限" stores no kind and drops the tab.
    state.tapTab(FilterType::income);
    state.setIncome(2, false);
    EXPECT_TRUE(state.tabs().contains(FilterType::income));
    // Kind 0 is stored as no value. A stored 0 would keep the dimension in force and its tab in
    // the strip.
    state.setIncome(0, false);
    EXPECT_FALSE(changes.last().income.has_value());
    EXPECT_FALSE(state.tabs().contains(FilterType::income));
}

} // namespace

TEST_F(FliterTabStateTest, SummaryRowsNameTheChosenIdsAndDeletedTagsStillCount)
{
    struct Case
    {
        const char *what;
        FilterType type;
        QList<qint64> ids;
        QString text;
        bool chosen;
    };
    // Names follow the order of the chosen ids, not that of the cache. An id without a name shows
    // as "?" for tags and accounts and as "未知" for bill types, while unknown members are dropped,
    // which leaves the row reading as unrestricted.
    const QList<Case> cases = {
        {"nothing chosen", FilterType::tag, {}, QStringLiteral("不限制"), false},
        {"live tags and the none entry", FilterType::tag, {7, 0, 5}, QStringLiteral("trip,无标签,food"), true},
        {"a deleted tag between live ones", FilterType::tag, {5, 99, 7}, QStringLiteral("food,?,trip"), true},
        {"only deleted tags still narrow the list", FilterType::tag, {98, 99}, QStringLiteral("?,?"), true},
        {"a deleted bill type", FilterType::type, {20, 404}, QStringLiteral("t20,未知"), true},
        {"a deleted account", FilterType::cash, {0, 404}, QStringLiteral("无账户,?"), true},
        {"members unknown to the cache are left out", FilterType::member, {404}, QStringLiteral("不限制"), false},
        {"the payer's none entry", FilterType::payer, {0}, QStringLiteral("无收/付人"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FliterTabState tab = tabFor({});
        // The panel is opened before the ids are written, because opening replaces the pending
        // filter with a copy of the applied one and would wipe them.
        tab.tapTab(FilterType::more);
        *tab.pendingIds(c.type) = c.ids;
        const FliterTabState::Summary summary = tab.summary(c.type);
        EXPECT_EQ(summary.text, c.text);
        EXPECT_EQ(summary.chosen, c.chosen);
    }
}

TEST_F(FliterTabStateTest, ASheetResultEditsOnlyThePendingList)
{
    BillQueryFilter filter;
    filter.tagIds = {5};
    FliterTabState tab = tabFor(filter);
    tab.tapTab(FilterType::more);
    // No value means the sheet was dismissed. An empty list, used further down, means it was
    // confirmed with nothing ticked and does clear the choice.
    tab.takeSheetResult(FilterType::tag, std::nullopt);
    EXPECT_EQ(tab.pending().tagIds, QList<qint64> {5}) << "a dismissed sheet changes nothing";
    // The result replaces the list and is not merged into it: 5 is gone afterwards, and the order
    // of the sheet is kept.
    tab.takeSheetResult(FilterType::tag, QList<qint64> {7, 0});
    EXPECT_EQ(tab.pending().tagIds, (QList<qint64> {7, 0}));
    EXPECT_EQ(tab.current().tagIds, QList<qint64> {5}) << "only the panel's confirm applies";
    EXPECT_TRUE(changes.isEmpty());
    tab.takeSheetResult(FilterType::tag, QList<qint64> {});
    EXPECT_TRUE(tab.pending().tagIds.isEmpty());
    EXPECT_EQ(tab.summary(FilterType::tag).text, QStringLiteral("不限制"));
}
