// The bills table over a seeded database: every kind, a refund past its
// expense, a bill not counted, fee and refund bills, a 2015 bill, a combined
// payment, a bill at 23:59:59.5 of a month's last day. Month, all-months and
// range totals against sums worked out by hand; kind buckets and the search;
// requests from other pages and reset-all; and after each step of a random
// replay of saves, edits and deletes, the patched list equals a fresh query.
#include "features/home/statistics/statistics_controller.h"
#include "features/home/statistics/statistics_page.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/date_time_utils.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "widgets/bill_list_filter/bill_filter_shell.h"
#include "widgets/bill_list_filter/bill_filter_ui_controller.h"
#include "widgets/text_controller.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <random>

namespace {

QList<qint64> seededRids(const QList<BillBean> &bills)
{
    // A bill without an id counts as 0, and duplicates stay in the list, so a bill loaded twice
    // makes a comparison fail. The sort lets tests compare which bills are there without fixing
    // their order.
    QList<qint64> rids;
    for (const BillBean &bill : bills)
        rids.append(bill.rid.value_or(0));
    std::sort(rids.begin(), rids.end());
    return rids;
}

// What a row shows that a stale patch would get wrong.
QStringList seededSignature(const QList<BillBean> &bills)
{
    // Not sorted, unlike seededRids(): two lists match when their order is the same too. The
    // amount is the net one with two decimals, so a refund that changes another bill's remaining
    // amount shows up here.
    QStringList lines;
    for (const BillBean &bill : bills)
        lines.append(QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(bill.rid.value_or(0))
                         .arg(bill.billTime ? bill.billTime->toMSecsSinceEpoch() : 0)
                         .arg(QString::number(bill.realBaseAmount(), 'f', 2), bill.remark.value_or(QString()))
                         .arg(bill.income));
    return lines;
}

// Seeds one known set of bills into a new database before each test and keeps their ids in fields,
// so that tests can name the bills they expect. The hand sums in the tests rest on the amounts,
// dates and accounts given in SetUp().
class StatisticsSeededTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        KeyValueStore::instance().open(testHomePath() + QStringLiteral("/store"));
        // The store and the managers are reached through instance() and outlive a single test.
        // Removing both keys and reloading after the database is set up keeps an earlier test's
        // month grouping, layout, types or books from leaking in.
        KeyValueStore::instance().remove(QLatin1String(StatisticsController::kMonthGroupKey));
        KeyValueStore::instance().remove(QLatin1String(StatisticsController::kGridLayoutKey));
        BillTypeManager::instance().reload();
        BookManager::instance().reload();
        // The first type of each kind is taken: once a field is no longer 0, later types of that
        // kind are passed over.
        for (const BillTypeBean &type : BillTypeManager::instance().types()) {
            if (type.income == 2 && !expenseTid)
                expenseTid = *type.tid;
            if (type.income == 1 && !incomeTid)
                incomeTid = *type.tid;
        }
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs with a
        // type id of 0.
        ASSERT_GT(expenseTid, 0);
        ASSERT_GT(incomeTid, 0);
        const auto at = [](int y, int m, int d, QTime t = QTime(12, 0)) { return QDateTime(QDate(y, m, d), t); };
        expense = store(BillKind::expense, expenseTid, 30, at(2024, 3, 5), QStringLiteral("Lunch with Team"), 1);
        income = store(BillKind::income, incomeTid, 100, at(2024, 3, 10), QStringLiteral("bonus"), 2);
        // The refund of 25 is 5 more than the expense of 20. The pair therefore leaves no expense
        // and adds 5 to March's income, which is why the tests expect 105 and not 100.
        BillBean origin = make(BillKind::expense, expenseTid, 20, at(2024, 3, 12), QStringLiteral("shoes"), 1);
        BillBean refund = make(BillKind::income, 506, 25, at(2024, 3, 13), QStringLiteral("shoes back"), 1);
        saveLinked(origin, refund, &BillBean::extend2, &BillBean::extend2);
        // Both ids are read after saveLinked(), because the beans have none until they are saved.
        refunded = *origin.rid;
        refundRid = *refund.rid;
        // The amount is large on purpose: if this bill slipped into a total, the sum would be off
        // by 999.
        BillBean ns = make(BillKind::expense, expenseTid, 999, at(2024, 3, 15), QStringLiteral("gift"), 1);
        ns.noStatistics = true;
        notCounted = *(ns.rid = saveBill(ns));
        transfer = store(BillKind::transfer, 497, 300, at(2024, 3, 18), QString(), 1);
        loan = store(BillKind::loan, 501, 500, at(2024, 3, 20), QString(), 2);
        auxiliary = store(5, 499, 60, at(2024, 3, 21), QString(), 2);
        fee = store(BillKind::expense, 505, 2, at(2024, 3, 22), QString(), 1);
        // Half a second before midnight, paired with the next bill at the very first instant of
        // April. Together they catch a month end that is cut at whole seconds or that takes in the
        // following midnight.
        lastInstant = store(BillKind::expense, expenseTid, 7, at(2024, 3, 31, QTime(23, 59, 59, 500)),
                            QStringLiteral("late taxi"), 2);
        nextMonth = store(BillKind::expense, expenseTid, 11, QDate(2024, 4, 1).startOfDay(), QString(), 2);
        old = store(BillKind::expense, expenseTid, 40, at(2015, 6, 3), QStringLiteral("old"), 1);
        // A combined payment in May: the head and its two parts.
        const qint64 partA = store(BillKind::expense, expenseTid, 10, at(2024, 5, 2), QStringLiteral("part"), 1);
        const qint64 partB = store(BillKind::expense, expenseTid, 15, at(2024, 5, 2), QStringLiteral("part"), 1);
        // The head is saved last, since saveCombined() needs the ids of parts that are already
        // stored.
        BillBean head
            = make(BillKind::expense, expenseTid, 50, at(2024, 5, 2, QTime(13, 0)), QStringLiteral("head"), 1);
        saveCombined(head, {partA, partB});
        combinedHead = *head.rid;
        combinedParts = {partA, partB};
    }

    BillBean make(int kind, qint64 tid, double amount, const QDateTime &time, const QString &remark, qint64 cid)
    {
        // All bills go into book 1. An empty remark leaves the field unset instead of storing an
        // empty text, so such a bill can match a search only through something else.
        BillBean bill;
        bill.bid = 1;
        bill.income = kind;
        bill.tid = tid;
        bill.amount = amount;
        bill.billTime = time;
        bill.cid = cid;
        if (!remark.isEmpty())
            bill.remark = remark;
        return bill;
    }
    qint64 store(int kind, qint64 tid, double amount, const QDateTime &time, const QString &remark, qint64 cid)
    {
        return saveBill(make(kind, tid, amount, time, remark, cid));
    }

    // The totals of the controller's month of (year, month).
    std::pair<double, double> monthTotals(const StatisticsController &controller, int year, int month) const
    {
        // The month must be in the controller's list: the index goes straight into at(), which
        // does not accept a missing entry's -1.
        const int index = controller.findMonthSelectionIndex(year, month);
        const MonthSelection &entry = controller.monthSelections.get().at(index);
        return {entry.income, entry.pay};
    }

    // 0 means no type found yet, which the loop in SetUp() tests for.
    qint64 expenseTid = 0;
    qint64 incomeTid = 0;
    qint64 expense = 0, income = 0, refunded = 0, refundRid = 0, notCounted = 0, transfer = 0, loan = 0, auxiliary = 0,
           fee = 0, lastInstant = 0, nextMonth = 0, old = 0, combinedHead = 0;
    QList<qint64> combinedParts;
};

TEST_F(StatisticsSeededTest, MonthAllMonthsAndRangeTotalsMatchTheHandSums)
{
    StatisticsController controller;
    // The list, the months and the chosen month are read right after this, so the task has to
    // finish first.
    awaitTask(controller.start());
    EXPECT_FALSE(controller.loading.get());
    // Fee and refund bills are not loaded with the default request.
    const QList<qint64> loaded = seededRids(controller.filteredBills());
    EXPECT_FALSE(loaded.contains(fee));
    EXPECT_FALSE(loaded.contains(refundRid));
    EXPECT_TRUE(loaded.contains(old));

    // March: income 100 and the refunded shoes' 5; expenses 30 and 7 (the
    // bill at 23:59:59.5 of the 31st); the uncounted gift, the transfer, the
    // loan and the settlement add nothing.
    EXPECT_EQ(monthTotals(controller, 2024, 3), std::make_pair(105.0, -37.0));
    // Expenses are negative in the totals. The 11 belongs to the bill at midnight of 1 April,
    // which must not count for March as well.
    EXPECT_EQ(monthTotals(controller, 2024, 4), std::make_pair(0.0, -11.0));
    EXPECT_EQ(monthTotals(controller, 2015, 6), std::make_pair(0.0, -40.0));

    // The newest past month with bills is chosen at start.
    const int may = controller.findMonthSelectionIndex(2024, 5);
    // May holds the combined payment, the latest of the seeded bills.
    EXPECT_EQ(controller.selectYearMonth.get(), may);
    awaitTask(controller.updateSelectYearMonth(controller.findMonthSelectionIndex(2024, 3)));
    const BillSummary march = controller.billSummary.get();
    EXPECT_EQ(march.start(), QStringLiteral("2024.03.01"));
    EXPECT_EQ(march.end(), QStringLiteral("2024.03.31"));
    EXPECT_DOUBLE_EQ(march.income, 105);
    EXPECT_DOUBLE_EQ(march.pay, -37);
    QList<qint64> marchRows = seededRids(controller.displayedBillsForCurrentGrid());
    EXPECT_TRUE(marchRows.contains(lastInstant));
    EXPECT_FALSE(marchRows.contains(nextMonth));
    // The gift is listed although it adds nothing to the totals: being left out of the statistics
    // does not hide a row.
    EXPECT_TRUE(marchRows.contains(notCounted));

    // All months: every loaded bill, from the 2015 bill's day to the last.
    controller.shellToggleViewAllBillsAcrossMonths();
    // Switching to all months is also stored, as false under the month grouping key, so the key's
    // value is the opposite of the switch.
    EXPECT_FALSE(KeyValueStore::instance().readBool(QLatin1String(StatisticsController::kMonthGroupKey)));
    const BillSummary all = controller.billSummary.get();
    EXPECT_EQ(all.start(), QStringLiteral("2015.06.03"));
    EXPECT_EQ(all.end(), QStringLiteral("2024.05.02"));
    double pay = 0;
    double in = 0;
    // Adds up the loaded bills one by one with summaryAmounts(), as a second way to reach the
    // figures in the header.
    for (const BillBean &bill : controller.filteredBills()) {
        const auto [i, p] = StatisticsController::summaryAmounts(bill);
        in += i;
        pay += p;
    }
    EXPECT_DOUBLE_EQ(all.income, 105);
    // March 37, April 11, 2015 40, and May's head with its parts counted
    // as the table lists them.
    EXPECT_NEAR(all.pay, pay, 0.001);
    // The bracket is 138, with only the head's 50 for May. The strict comparison means that the
    // parts must add something on top.
    EXPECT_LT(all.pay, -(37 + 11 + 40 + 50));
    EXPECT_DOUBLE_EQ(in, 105);
    // Back to single months, because the range checks below expect a chosen month.
    controller.shellToggleViewAllBillsAcrossMonths();

    // A range from 3 to 20 March: the shoes, lunch, bonus; the late taxi
    // on the 31st falls outside; March is chosen.
    awaitTask(controller.confirmBillTimeRange(QDate(2024, 3, 3).startOfDay(), QDate(2024, 3, 21).startOfDay()));
    EXPECT_EQ(controller.selectYearMonth.get(), controller.findMonthSelectionIndex(2024, 3));
    const BillSummary range = controller.billSummary.get();
    EXPECT_EQ(range.start(), QStringLiteral("2024.03.03"));
    EXPECT_EQ(range.end(), QStringLiteral("2024.03.20"));
    EXPECT_DOUBLE_EQ(range.income, 105);
    // The lunch is the one expense left. The shoes are fully refunded, the gift of the 15th is in
    // the range but not counted, and the 7 of the 31st lies outside it.
    EXPECT_DOUBLE_EQ(range.pay, -30);
    EXPECT_FALSE(seededRids(controller.filteredBills()).contains(lastInstant));

    // Only the month's last day up to its end: the 23:59:59.5 bill counts.
    awaitTask(controller.confirmBillTimeRange(QDate(2024, 3, 31).startOfDay(), QDate(2024, 4, 1).startOfDay()));
    // The range runs from midnight of the 31st up to midnight of 1 April, so the April bill, which
    // sits exactly on the end, stays out.
    EXPECT_EQ(seededRids(controller.filteredBills()), (QList<qint64> {lastInstant}));
    EXPECT_DOUBLE_EQ(controller.billSummary.get().pay, -7);

    // No month chosen: the header shows nothing counted for this month.
    awaitTask(controller.confirmBillTimeRange(std::nullopt, std::nullopt));
    // The index is set directly and not through updateSelectYearMonth(), so the summary is brought
    // up to date by the call that follows.
    controller.selectYearMonth.set(-1);
    controller.updateBillSummary();
    EXPECT_DOUBLE_EQ(controller.billSummary.get().income, 0);
    EXPECT_DOUBLE_EQ(controller.billSummary.get().pay, 0);
    // The expected start is the first of the current month: on the 17th, 1 - 17 takes 16 days off
    // today.
    EXPECT_EQ(controller.billSummary.get().start(),
              DateExt::dot(QDate::currentDate().addDays(1 - QDate::currentDate().day()).startOfDay()));
}

TEST_F(StatisticsSeededTest, KindBucketsAndTheSearchKeepTheRightBills)
{
    StatisticsPage page;
    StatisticsController &controller = *page.controller();
    BillFilterUiController &filter = *page.filterShell()->filterState();
    // displayedBillsForCurrentGrid() is compared below. In the single-month view, a match in
    // another month would be missing from it.
    controller.statisticsViewAllBillsAcrossMonths.set(true);
    struct Case
    {
        const char *what;
        QList<int> kinds;
        QList<qint64> rids;
    };
    // The income cases list only the bonus. The refund is an income too, but the default request
    // leaves it out.
    const QList<Case> cases = {
        // The transfer bucket keeps type 497 whatever its kind; loans 501;
        // the auxiliary bucket 499.
        {"transfer", {BillKind::transfer}, {transfer}},
        {"loan", {BillKind::loan}, {loan}},
        {"auxiliary", {5}, {auxiliary}},
        {"income", {BillKind::income}, {income}},
        {"income and loan", {BillKind::income, BillKind::loan}, {income, loan}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the buckets of the case before, so that each case starts from an empty filter.
        filter.resetAllFiltersUiOnly();
        filter.applyIncomeBucketTypes(c.kinds);
        awaitTask(controller.shellFilterConfirmed(filter));
        QList<qint64> expected = c.rids;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(seededRids(controller.filteredBills()), expected);
    }
    filter.resetAllFiltersUiOnly();
    awaitTask(controller.shellFilterConfirmed(filter));

    struct Search
    {
        const char *text;
        QList<qint64> rids;
    };
    // The first key has outer spaces and other capitals than "Lunch with Team". The transfer has
    // no remark, so its word must match elsewhere, and "-40" matches the old expense by its signed
    // amount.
    const QList<Search> searches = {
        {"  TEAM ", {expense}}, {"late", {lastInstant}}, {"转账", {transfer}}, {"-40", {old}}, {"", {}},
    };
    for (const Search &s : searches) {
        SCOPED_TRACE(s.text);
        filter.updateSearchKey(QString::fromUtf8(s.text));
        awaitTask(controller.shellSearchDebounced(filter));
        QList<qint64> expected = s.rids;
        // An empty list in the table above stands for all loaded bills: an empty search must hide
        // nothing.
        if (expected.isEmpty())
            expected = seededRids(controller.filteredBills());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(seededRids(controller.displayedBillsForCurrentGrid()), expected);
    }
}

TEST_F(StatisticsSeededTest, RequestsFromOtherPagesAndResetAll)
{
    StatisticsPage page;
    StatisticsController &controller = *page.controller();
    BillFilterUiController &filter = *page.filterShell()->filterState();
    struct Case
    {
        const char *what;
        StatisticsNavIntent intent;
        QList<qint64> rids;
        bool focused;
    };
    // Account 2 with an empty range: the expected bills are those seeded with cid 2, whatever
    // their month, except that none is a fee or refund.
    StatisticsNavIntent account;
    account.cids = QList<qint64> {2};
    account.range = BillDateRange {};
    account.focusSearchBar = true;
    StatisticsNavIntent showAll;
    BillQueryFilter types;
    // These are the two types that the default request hides, so finding both bills shows that
    // showAll lifts that rule.
    types.tids = {506, 505};
    showAll.filter = types;
    showAll.showAll = true;
    StatisticsNavIntent keyword;
    BillQueryFilter lunch;
    lunch.keyword = QStringLiteral("  team ");
    keyword.filter = lunch;
    keyword.focusSearchBar = true;
    // Focus is asked for while the search bar is switched off, so no focus request may follow.
    // That is why this case has focused set to false.
    keyword.searchEnable = false;
    // The order matters: the checks after the loop read the state that the keyword request leaves
    // behind, so it has to come last.
    const QList<Case> cases = {
        {"the account page", account, {income, loan, auxiliary, lastInstant, nextMonth}, true},
        {"fee and refund types with showAll", showAll, {fee, refundRid}, false},
        {"a keyword", keyword, {}, false},
    };
    // The request is a counter and not a flag. The expected value is carried from case to case and
    // rises only where focus is due.
    int focus = controller.searchFocusRequest.get();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        awaitTask(controller.applyStatisticsNavIntent(c.intent, filter));
        // The keyword case lists no ids, so the loaded bills are not compared for it. Its effect
        // on the table is checked after the loop.
        if (!c.rids.isEmpty()) {
            QList<qint64> expected = c.rids;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(seededRids(controller.filteredBills()), expected);
        }
        EXPECT_FALSE(controller.statisticsViewAllBillsAcrossMonths.get());
        if (c.focused)
            ++focus;
        EXPECT_EQ(controller.searchFocusRequest.get(), focus);
    }
    // The keyword lands in the shell and the table.
    EXPECT_EQ(filter.searchKey.get(), QStringLiteral("team"));
    EXPECT_EQ(filter.searchBarTextController()->text(), QStringLiteral("team"));
    // The lunch is a March bill. Showing all months makes the result independent of the month
    // chosen.
    controller.statisticsViewAllBillsAcrossMonths.set(true);
    EXPECT_EQ(seededRids(controller.displayedBillsForCurrentGrid()), (QList<qint64> {expense}));
    EXPECT_FALSE(controller.statisticsSearchEnabled.get());

    // Reset-all: one month again (stored), both bars back, fee and refund
    // bills hidden again.
    awaitTask(controller.applyStatisticsNavIntent(showAll, filter));
    controller.setStatisticsBatchEditMode(true);
    filter.resetAllFiltersUiOnly();
    awaitTask(controller.shellResetAll(filter));
    EXPECT_FALSE(controller.statisticsViewAllBillsAcrossMonths.get());
    EXPECT_TRUE(KeyValueStore::instance().readBool(QLatin1String(StatisticsController::kMonthGroupKey)));
    EXPECT_TRUE(controller.statisticsSearchEnabled.get());
    EXPECT_TRUE(controller.statisticsShowFilterToolbar.get());
    EXPECT_FALSE(controller.statisticsBatchEditMode.get());
    EXPECT_FALSE(seededRids(controller.filteredBills()).contains(fee));
    EXPECT_FALSE(controller.enableFilter());
}

TEST_F(StatisticsSeededTest, AfterEachEventOfARandomReplayTheListEqualsAFreshQuery)
{
    // A fixed seed repeats the same steps on each run with the same standard library, so a failure
    // can be traced by its step number.
    std::mt19937 random(46);
    // The list must not be empty: the range from 0 to size - 1 would then be invalid.
    const auto pick = [&random](const QList<qint64> &from) {
        return from.at(std::uniform_int_distribution<qsizetype>(0, from.size() - 1)(random));
    };
    // The filter is a function because it is applied twice, to the controller that follows the
    // events and to each fresh one it is compared with.
    struct Setup
    {
        const char *what;
        std::function<void(StatisticsController &)> filter;
    };
    const QList<Setup> setups = {
        {"no filter", [](StatisticsController &) {}},
        {"expenses of account 1",
         [](StatisticsController &c) {
             c.filterCids = {1};
             BillTypeBean kind;
             kind.income = BillKind::expense;
             c.filterBillTypeCheckedItems = {kind};
         }},
    };
    // The database is seeded once for the whole test. The second setup therefore starts from what
    // the first replay left behind, and the random sequence goes on as well.
    for (const Setup &setup : setups) {
        SCOPED_TRACE(setup.what);
        StatisticsController controller;
        setup.filter(controller);
        awaitTask(controller.start());
        controller.onPageReady();
        // The bills to pick from are those this filter loads. The parts are added without a check
        // for duplicates, which at most makes them likelier picks.
        QList<qint64> stored = seededRids(controller.filteredBills());
        stored.append(combinedParts);
        for (int step = 0; step < 24; ++step) {
            SCOPED_TRACE(step);
            EventBill event;
            const int action = std::uniform_int_distribution<int>(0, 4)(random);
            if (action == 0) {
                BillBean made
                    = make(std::uniform_int_distribution<int>(1, 2)(random), expenseTid,
                           std::uniform_int_distribution<int>(1, 300)(random),
                           QDateTime(QDate(2024, std::uniform_int_distribution<int>(1, 12)(random), 9), QTime(10, 0)),
                           QStringLiteral("new %1").arg(step), std::uniform_int_distribution<int>(1, 2)(random));
                const qint64 rid = saveBill(made);
                stored.append(rid);
                event = EventBill {BillChange::created, {rid}};
            } else if (action == 1 || action == 2) {
                // An edit: another amount, month, account or remark; parts
                // of the combined payment and the refunded expense too.
                const qint64 rid
                    = action == 2 ? pick(combinedParts + QList<qint64> {refunded, refundRid}) : pick(stored);
                std::optional<BillBean> bill = BillController::instance().billOf(rid);
                // Nothing was written in this case, so the step ends without an event. Waiting for
                // a new query would fail.
                if (!bill)
                    continue;
                bill->amount = std::uniform_int_distribution<int>(1, 300)(random);
                bill->remark = QStringLiteral("edited %1").arg(step);
                if (action == 1) {
                    bill->cid = std::uniform_int_distribution<int>(1, 2)(random);
                    bill->billTime
                        = QDateTime(QDate(2024, std::uniform_int_distribution<int>(1, 12)(random), 11), QTime(9, 0));
                }
                saveBill(*bill);
                event = EventBill {BillChange::updatedOne, {rid}};
            } else if (action == 3) {
                const qint64 rid = pick(stored);
                std::optional<BillBean> bill = BillController::instance().billOf(rid);
                // Later steps still need these bills: action 2 edits the parts and the refunded
                // expense, and action 4 asserts that the lunch exists. The head stays so that the
                // combined payment remains whole.
                if (!bill || combinedParts.contains(rid) || rid == combinedHead || rid == refunded || rid == expense)
                    continue;
                ASSERT_TRUE(BillController::instance().deleteBills({*bill}, false));
                // Keeps later steps from picking the deleted bill.
                stored.removeAll(rid);
                event = EventBill {BillChange::deleted, {rid}};
            } else {
                // A refund for an expense: the event names only the refund.
                std::optional<BillBean> origin = BillController::instance().billOf(expense);
                ASSERT_TRUE(origin.has_value());
                // From 1 to 40 against a lunch seeded with 30, and repeated over the steps, so the
                // refunds can stay below the expense or pass it. The lunch's row then changes
                // although no event names it.
                BillBean refund = make(BillKind::income, 506, std::uniform_int_distribution<int>(1, 40)(random),
                                       QDateTime(QDate(2024, 3, 6), QTime(9, 0)), QString(), 1);
                saveLinked(*origin, refund, &BillBean::extend2, &BillBean::extend2);
                event = EventBill {BillChange::created, {*refund.rid}};
            }
            AppEventBus::instance().post(event);
            // Read after the post, which works because the event is handled later in the event
            // loop. If post() handled it at once, the number would already be the new one and the
            // wait would run out.
            const int before = controller.filteredBillsQueryGeneration();
            ASSERT_TRUE(processEventsUntil([&] { return controller.filteredBillsQueryGeneration() != before; }));
            // This controller is neither started nor sent events. It reads the database as it is
            // now and so gives the state that the patched list must have reached.
            StatisticsController fresh;
            setup.filter(fresh);
            ASSERT_TRUE(fresh.queryFilteredBills());
            EXPECT_EQ(seededSignature(controller.filteredBills()), seededSignature(fresh.filteredBills()));
            fresh.initMonthSelections(false);
            fresh.refreshMonthAsideAmountsForSearch();
            // As the panel draws them: the patched months and a fresh pass
            // add their bills in the orders their statements read them.
            const auto drawn = [](const QList<MonthSelection> &months) {
                QStringList lines;
                for (const MonthSelection &m : months)
                    lines.append(QStringLiteral("%1-%2 %3 %4")
                                     .arg(m.year)
                                     .arg(m.month)
                                     .arg(QString::number(m.income, 'f', 2), QString::number(m.pay, 'f', 2)));
                return lines;
            };
            EXPECT_EQ(drawn(controller.monthSelections.get()), drawn(fresh.monthSelections.get()));
            // The table jumps to the month of the bill the event names.
            const QList<BillBean> loaded = controller.filteredBills();
            // A deleted bill, one outside the filter or a hidden refund is not in the list. The
            // jump is not checked then.
            const auto shown = std::find_if(loaded.cbegin(), loaded.cend(),
                                            [&event](const BillBean &b) { return b.rid == event.rids.first(); });
            if (shown != loaded.cend()) {
                const QDate day = shown->billTime->date();
                EXPECT_EQ(controller.selectYearMonth.get(),
                          controller.findMonthSelectionIndex(day.year(), day.month()));
            }
        }
    }
}

} // namespace
