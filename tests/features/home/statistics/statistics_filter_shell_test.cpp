// The statistics page's filter shell on a seeded database: after each
// dimension's confirm, and after a chip's delete, the table holds exactly
// what a direct query for that filter gives; a range ends at the next
// period's first instant, so the last day's final millisecond counts; the
// in-memory search takes "%" literally; requests from other pages land in
// the shell's state.
#include "features/home/statistics/statistics_controller.h"
#include "features/home/statistics/statistics_page.h"

#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "widgets/bill_list_filter/bill_filter_shell.h"
#include "widgets/bill_list_filter/bill_filter_ui_controller.h"
#include "widgets/bill_list_filter/hover_delete_chip.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>

namespace {

// Reduces bills to sorted rids, so that == between two results ignores the order the rows came in.
// Duplicates are kept, so a bill listed twice still makes the lists differ; a bill without a rid
// counts as 0.
QList<qint64> statisticsShellRids(const QList<BillBean> &bills)
{
    QList<qint64> rids;
    for (const BillBean &bill : bills)
        rids.append(bill.rid.value_or(0));
    std::sort(rids.begin(), rids.end());
    return rids;
}

// Seeds five bills, a to e, that differ in the columns the filters read. The expected lists come
// from directQuery() at run time, so a new seeded bill needs no list rewritten, but it must not
// make a filter match every bill.
class StatisticsFilterShellTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // The managers are singletons that outlive a test, so they are reloaded after the base
        // class has set up the database and before any type is looked up.
        FreshDatabaseTest::SetUp();
        BillTypeManager::instance().reload();
        BookManager::instance().reload();
        const QList<BillTypeBean> &types = BillTypeManager::instance().types();
        for (const BillTypeBean &type : types) {
            // Takes the first top-level type of kind 2 that has a usable sub-type; a missing
            // fatherTid counts as top level. The 0 in parentTid doubles as "none found yet", which
            // is why later matches do not replace it.
            if (type.income == 2 && type.fatherTid.value_or(0) < 1 && !parentTid
                && BillTypeManager::instance().hasUsefulChild(*type.tid))
                parentTid = *type.tid;
        }
        // A fatal failure here ends SetUp and skips the test body, and it also keeps first() on
        // the next line from running for a type that was never found.
        ASSERT_GT(parentTid, 0);
        childTid = *BillTypeManager::instance().usefulSubTypesOf(parentTid).first().tid;
        const QDateTime jan(QDate(2024, 1, 15), QTime(12, 0));
        const auto bill = [](qint64 tid, int income, QDateTime time) {
            BillBean made;
            made.bid = 1;
            made.tid = tid;
            made.income = income;
            made.amount = 20;
            made.billTime = time;
            return made;
        };
        BillBean a = bill(parentTid, 2, jan);
        a.cid = 1;
        a.remark = QStringLiteral("100% juice");
        // b and c stand on either side of a month's end: b at 23:59:59.999 on 31 January, c one
        // millisecond later. Merchant 9 and the budget flag are set on b alone, pay state 1 and
        // contact 4 on c alone.
        BillBean b = bill(childTid, 2, QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59, 999)));
        b.cid = 2;
        b.merchantId = 9;
        b.excludeBudget = true;
        BillBean c = bill(childTid, 2, QDate(2024, 2, 1).startOfDay());
        c.payState = 1;
        c.contact = 4;
        // Forty days before 15 January 2024 is 6 December 2023, so d shares account 1 and the
        // parent type with a but falls outside January.
        BillBean d = bill(parentTid, 2, jan.addDays(-40));
        d.cid = 1;
        d.remark = QStringLiteral("plain");
        qint64 incomeTid = 0;
        for (const BillTypeBean &type : types) {
            if (type.income == 1 && !incomeTid)
                incomeTid = *type.tid;
        }
        BillBean e = bill(incomeTid, 1, jan.addDays(3));
        // Goes through pointers so that the new rid is written into the named bean itself; a loop
        // over copies would leave the rids read on the next line empty.
        for (BillBean *made : {&a, &b, &c, &d, &e})
            made->rid = saveBill(*made);
        // The order a, b, c, d, e is relied on by index: rids.first() is a, rids.at(1) is b,
        // rids.at(2) is c.
        rids = {*a.rid, *b.rid, *c.rid, *d.rid, *e.rid};
    }

    // Asks BillController directly, past the page and its controller, which gives the tests a
    // second path to compare with. The two exclusions are set for every expected list, whatever
    // the filter, so they belong to what the table is expected to show.
    QList<qint64> directQuery(const BillWhereFilter &where) const
    {
        BillQuery query;
        query.where = where;
        query.excludeRefund = true;
        query.excludeShouxufei = true;
        return statisticsShellRids(BillController::instance().queryBills(query));
    }

    qint64 parentTid = 0;
    qint64 childTid = 0;
    QList<qint64> rids;
};

TEST_F(StatisticsFilterShellTest, EachConfirmLeavesTheTableEqualToADirectQuery)
{
    StatisticsPage page;
    StatisticsController &controller = *page.controller();
    BillFilterUiController &filter = *page.filterShell()->filterState();
    struct Case
    {
        // One dimension: change edits the shell's state as a user's choice would, and where is the
        // same condition written by hand for directQuery().
        const char *what;
        std::function<void(BillFilterUiController &)> change;
        BillWhereFilter where;
    };
    BillWhereFilter cash;
    cash.cids = {1};
    BillWhereFilter none;
    // Account 0 stands for "no account" here; c and e are the bills saved without a cid.
    none.cids = {0};
    BillWhereFilter type;
    type.tids = {parentTid};
    BillWhereFilter merchant;
    merchant.merchantIds = QList<qint64> {9};
    BillWhereFilter contact;
    contact.contactIds = {4};
    BillWhereFilter budget;
    budget.excludeBudget = true;
    BillWhereFilter pay;
    pay.payStates = {1};
    BillWhereFilter january;
    january.begin = QDate(2024, 1, 1).startOfDay();
    // The end is exclusive, while the shell is given 31 January as its last day. Both have to mean
    // the same range: b at 23:59:59.999 is inside, c at midnight is outside.
    january.end = QDate(2024, 2, 1).startOfDay();
    // January has to stay the last case, because the two checks after the loop read the table as
    // the final round leaves it.
    const QList<Case> cases {
        {"accounts", [](BillFilterUiController &f) { f.updateCashFilters({1}); }, cash},
        {"no account", [](BillFilterUiController &f) { f.updateCashFilters({0}); }, none},
        {"a type with its sub-types", [this](BillFilterUiController &f) { f.updateBillTypesByTids({parentTid}); },
         type},
        {"merchants", [](BillFilterUiController &f) { f.updateMerchantFilters({9}); }, merchant},
        {"contacts", [](BillFilterUiController &f) { f.updateContactFilters({4}); }, contact},
        {"budget exclusion", [](BillFilterUiController &f) { f.updateExcludeBudget(true); }, budget},
        {"pay states", [](BillFilterUiController &f) { f.updateBnpl({1}); }, pay},
        {"January",
         [](BillFilterUiController &f) {
             f.updateFilterTimeRange(QDate(2024, 1, 1).startOfDay(), QDate(2024, 1, 31).startOfDay());
         },
         january},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without the reset the dimensions would add up: merchant 9 is only on b and contact 4
        // only on c, so the two together would match nothing.
        filter.resetAllFiltersUiOnly();
        c.change(filter);
        awaitTask(controller.shellFilterConfirmed(filter));
        const QList<qint64> expected = directQuery(c.where);
        // An empty result or all five bills would let a filter that does nothing pass the
        // comparison below, so the expected list must be a real part of the seed.
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_LT(expected.size(), rids.size());
        EXPECT_EQ(statisticsShellRids(controller.filteredBills()), expected);
    }
    // The bill of the last day's final millisecond is January's; the next
    // day's first instant is not.
    EXPECT_TRUE(statisticsShellRids(controller.filteredBills()).contains(rids.at(1)));
    EXPECT_FALSE(statisticsShellRids(controller.filteredBills()).contains(rids.at(2)));
}

TEST_F(StatisticsFilterShellTest, AChipDeleteReQueriesTheTable)
{
    StatisticsPage page;
    page.resize(1300, 700);
    page.show();
    StatisticsController &controller = *page.controller();
    BillFilterShell &shell = *page.filterShell();
    BillFilterUiController &filter = *shell.filterState();
    filter.updateCashFilters({1, 2});
    awaitTask(controller.shellFilterConfirmed(filter));
    BillWhereFilter both;
    both.cids = {1, 2};
    EXPECT_EQ(statisticsShellRids(controller.filteredBills()), directQuery(both));
    // The confirm went straight to the controller, so the chips are rebuilt here before they are
    // counted.
    shell.rebuildNow();
    const QList<HoverDeleteChip *> chips = shell.chips();
    // One chip for each account. Deleting the first has to leave account 2, so the chips follow
    // the order of the ids.
    ASSERT_EQ(chips.size(), 2);
    chips.first()->pressDelete();
    BillWhereFilter second;
    second.cids = {2};
    const QList<qint64> expected = directQuery(second);
    // The delete hands back no task to await, so the table is polled. It held a, b and d before
    // and must come down to b, so the condition cannot be met by the old rows.
    EXPECT_TRUE(processEventsUntil([&] { return statisticsShellRids(controller.filteredBills()) == expected; }));
}

TEST_F(StatisticsFilterShellTest, ASearchForPercentMatchesOnlyAPercentSign)
{
    StatisticsPage page;
    StatisticsController &controller = *page.controller();
    BillFilterUiController &filter = *page.filterShell()->filterState();
    // The seeded bills run from December 2023 to February 2024, so the view is widened to all
    // months before the displayed rows are read.
    controller.statisticsViewAllBillsAcrossMonths.set(true);
    // Loads the bills with no filter set; the search after it then has all five to choose from.
    awaitTask(controller.shellFilterConfirmed(filter));
    filter.updateSearchKey(QStringLiteral("%"));
    awaitTask(controller.shellSearchDebounced(filter));
    const QList<BillBean> shown = controller.displayedBillsForCurrentGrid();
    // Taken as a wildcard, "%" would also match d's remark "plain"; taken literally it is found
    // only in a's "100% juice".
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().rid, rids.first());
}

TEST_F(StatisticsFilterShellTest, ARequestFromAnotherPageLandsInTheShell)
{
    StatisticsPage page;
    StatisticsController &controller = *page.controller();
    BillFilterUiController &filter = *page.filterShell()->filterState();
    // Set beforehand to show that a request replaces the shell's state instead of adding to it:
    // the merchant must be gone afterwards.
    filter.updateMerchantFilters({9});
    StatisticsNavIntent intent;
    BillQueryFilter preset;
    preset.cids = {1};
    preset.tids = {parentTid};
    preset.income = 2;
    // The blanks around the word are part of the check, as the search key has to arrive as
    // "juice".
    preset.keyword = QStringLiteral("  juice ");
    intent.filter = preset;
    intent.showFilterTab = false;
    intent.focusSearchBar = true;
    awaitTask(controller.applyStatisticsNavIntent(intent, filter));
    EXPECT_TRUE(filter.filterMerchantIds.get().isEmpty());
    EXPECT_EQ(filter.filterCids.get(), (QList<qint64> {1}));
    // The single type id arrives as two checked items, the last of them without a tid.
    ASSERT_EQ(filter.filterBillTypeCheckedItems.get().size(), 2);
    EXPECT_FALSE(filter.filterBillTypeCheckedItems.get().last().tid.has_value());
    EXPECT_EQ(filter.searchKey.get(), QStringLiteral("juice"));
    EXPECT_FALSE(controller.statisticsShowFilterToolbar.get());
    EXPECT_EQ(controller.searchFocusRequest.get(), 1);
    // The keyword has no place in this filter: filteredBills() still holds both a and d, although
    // d's remark "plain" does not contain "juice". The search narrows the displayed rows, not this
    // list.
    BillWhereFilter where;
    where.cids = {1};
    where.tids = {parentTid};
    EXPECT_EQ(statisticsShellRids(controller.filteredBills()), directQuery(where));

    // An account request: its bills of all time.
    StatisticsNavIntent account;
    // Only b has account 2, so the result also shows that account 1 from the first request was
    // replaced.
    account.cids = QList<qint64> {2};
    account.range = BillDateRange {};
    awaitTask(controller.applyStatisticsNavIntent(account, filter));
    EXPECT_FALSE(filter.enableTimeRange());
    EXPECT_EQ(statisticsShellRids(controller.filteredBills()), (QList<qint64> {rids.at(1)}));
}

} // namespace
