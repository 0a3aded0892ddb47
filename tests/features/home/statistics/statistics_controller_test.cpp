/*
 * Checks the statistics controller end to end: column layout and its storage, the bill table with
 * its month and search filters, taps and batch selection, summary sums, the month list and its
 * scrolling. Bills usually go in through an in-memory source, and results are read back from the
 * controller, its table model or the key-value store. The store and the current timer source are
 * shared by the whole process, so the fixture clears the stored layout before a test and timing
 * tests put the timer source back when done. Since a controller reads the layout while it is being
 * built, a test must write the stored text first.
 */
#include "features/home/statistics/account_data_source.h"
#include "features/home/statistics/statistics_controller.h"
#include "platform/key_value_store.h"
#include "statistics_fixture.h"
#include "support/statistics_reference.h"
#include "support/manual_timer_source.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QScrollBar>

#include <nlohmann/json.hpp>

namespace {

const QString kLayoutKey = QString::fromLatin1(StatisticsController::kGridLayoutKey);

// Tests run in one process against one store, and several of them leave a layout behind, so a
// clean start has to come from SetUp and not from the test that ran before.
class StatisticsControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StatisticsFixture::installCaches();
        KeyValueStore::instance().open(testHomePath() + QStringLiteral("/store"));
        // Has to follow open(), and has to run before a test builds its controller, or the column
        // order saved by an earlier test would be loaded in place of the defaults.
        KeyValueStore::instance().remove(kLayoutKey);
    }
};

// Loading is lenient: unknown and repeated ids are dropped, and known columns missing from the
// stored order are added behind it in default order, so a partial layout hides no column.
TEST_F(StatisticsControllerTest, StoredOrderKeepsKnownIdsOnceAndAppendsTheRest)
{
    StatisticsController fresh;
    EXPECT_EQ(fresh.gridColumnOrder(), AccountDataSource::defaultColumnIds());
    EXPECT_EQ(fresh.accountDataSource()->rowCount(), 0);

    // Passing a literal to the ordered_json constructor makes a JSON string and does not parse it.
    // The stored value is therefore text that holds JSON, which is why the other tests read it
    // back with readString.
    KeyValueStore::instance().write(
        kLayoutKey,
        nlohmann::ordered_json(R"({"order":["amount","bogus","time","amount"],"widths":{"remark":300.0}})"));
    StatisticsController stored;
    QStringList expected = {QStringLiteral("amount"), QStringLiteral("time")};
    // From amount, bogus, time, amount the load should keep amount and time. The remaining default
    // ids then follow in their default order, skipping those two.
    for (const QString &id : AccountDataSource::defaultColumnIds()) {
        if (!expected.contains(id))
            expected.append(id);
    }
    EXPECT_EQ(stored.gridColumnOrder(), expected);
    EXPECT_EQ(stored.accountDataSource()->columnIds(), expected);

    // Text that cannot be parsed must not stop the controller from being built; it counts as no
    // stored order.
    KeyValueStore::instance().write(kLayoutKey, nlohmann::ordered_json("not json"));
    EXPECT_EQ(StatisticsController().gridColumnOrder(), AccountDataSource::defaultColumnIds());
}

// Unlike loading, a reorder takes the given list as the full set of columns: unknown and repeated
// ids go, but missing ones are not appended. Four ids go in here and two remain.
TEST_F(StatisticsControllerTest, ReorderKeepsKnownIdsAndSavesLater)
{
    // The stored width gives the later save something to preserve: a reorder must write the widths
    // back along with the new order.
    KeyValueStore::instance().write(kLayoutKey, nlohmann::ordered_json(R"({"order":[],"widths":{"remark":300.0}})"));
    StatisticsController controller;
    controller.applyStatisticsGridColumnReorder(
        {QStringLiteral("remark"), QStringLiteral("nonsense"), QStringLiteral("remark"), QStringLiteral("amount")});
    EXPECT_EQ(controller.gridColumnOrder(), (QStringList {QStringLiteral("remark"), QStringLiteral("amount")}));
    EXPECT_EQ(controller.accountDataSource()->columnIds(), controller.gridColumnOrder());
    // Not yet: the save waits for the drag to settle.
    EXPECT_EQ(KeyValueStore::instance().readString(kLayoutKey),
              QStringLiteral(R"({"order":[],"widths":{"remark":300.0}})"));
    // No manual timer source is installed in this test, so the delayed save needs a running event
    // loop. Stopping on failure keeps the exact comparison below from reporting a save that has
    // not happened.
    ASSERT_TRUE(processEventsUntil(
        [] { return KeyValueStore::instance().readString(kLayoutKey).contains(QStringLiteral("amount")); }));
    // The whole text is compared, so the position of "order" before "widths" and the form 300.0
    // are part of the expectation.
    EXPECT_EQ(KeyValueStore::instance().readString(kLayoutKey),
              QStringLiteral(R"({"order":["remark","amount"],"widths":{"remark":300.0}})"));

    // When no id in the list is known, the order falls back to the single time column, so the grid
    // is not left without columns.
    controller.applyStatisticsGridColumnReorder({QStringLiteral("bogus")});
    EXPECT_EQ(controller.gridColumnOrder(), QStringList {QStringLiteral("time")});
}

// Three labels without an id are appended to the first bill. Only one of them ends up in the
// separate status list; the repeated travel label and the blank one do not reach it.
TEST_F(StatisticsControllerTest, DerivedLabelsMoveToTheOtherColumn)
{
    QList<BillBean> bills = StatisticsFixture::bills();
    bills[0].tagList->append(StatisticsFixture::tag(std::nullopt, QStringLiteral("已开票")));
    bills[0].tagList->append(StatisticsFixture::tag(std::nullopt, QStringLiteral("出差")));
    bills[0].tagList->append(StatisticsFixture::tag(std::nullopt, QStringLiteral("  ")));
    StatisticsController controller;
    QHash<qint64, QList<TagBean>> statusTags;
    controller.prepareStatisticsTagColumns(bills, statusTags);
    // Stops the test if the count is off, because at(1) below needs two entries. The second entry
    // having an id shows that the appended labels did not take its place.
    ASSERT_EQ(bills[0].tagList->size(), 2);
    EXPECT_TRUE(bills[0].tagList->at(1).tagId.has_value());
    const QList<TagBean> derived = statusTags.value(1);
    ASSERT_EQ(derived.size(), 1);
    EXPECT_EQ(derived.first().name, QStringLiteral("已开票"));
}

// The grid has two filters in a row: first the selected month, or no month limit in the all-months
// mode, then the search text.
TEST_F(StatisticsControllerTest, GridShowsTheMonthOrAllMonthsMatchingTheSearch)
{
    StatisticsController controller;
    QList<BillBean> bills = StatisticsFixture::bills();
    BillBean april = bills.at(1);
    // The copy keeps the texts of the bill it was made from, so a search that finds rid 2 by its
    // text finds rid 9 too. Only the id and the date differ.
    april.rid = 9;
    april.billTime = QDateTime(QDate(2024, 4, 1), QTime(0, 0));
    bills.append(april);
    controller.setBillSource(std::make_unique<ReferenceStatisticsBillSource>(bills));
    // The source is set first so that the month list reaches back to March 2024 whatever today's
    // date is. Called with false, it does not land on a month with bills, hence the empty grid
    // below.
    controller.initMonthSelections(false);
    EXPECT_TRUE(controller.displayedBillsForCurrentGrid().isEmpty());
    controller.selectYearMonth.set(controller.findMonthSelectionIndex(2024, 3));
    // The copy dated 1 April at 00:00 is left out, so a month ends just before the midnight that
    // opens the next one.
    EXPECT_EQ(controller.displayedBillsForCurrentGrid().size(), 5);
    controller.statisticsViewAllBillsAcrossMonths.set(true);
    EXPECT_EQ(controller.displayedBillsForCurrentGrid().size(), 6);

    struct Case
    {
        const char *search;
        QList<qint64> rids;
    };
    // The first entry shows that outer blanks and letter case are ignored. "taxi" finds 1 and 5
    // while "taxi company" finds only 1, so the inner blank is part of the text sought. "-12.50"
    // shows that an amount is matched in its signed, two-decimal form.
    const QList<Case> cases = {
        {"  TAXI ", {1, 5}}, {"午餐", {1, 3, 4, 5}}, {"招商", {2, 3, 9}},   {"alice", {1}},
        {"爸爸", {1}},       {"收", {2, 9}},         {"转账 x", {3}},       {"-12.50", {1}},
        {"出差报销", {1}},   {"bob", {1}},           {"taxi company", {1}}, {"nothing", {}},
    };
    for (const Case &c : cases) {
        controller.searchKey.set(QString::fromUtf8(c.search));
        QList<qint64> rids;
        // This call applies the search text at once, without the delay that the table has. The
        // lists are compared in order, so the sequence of the bills is checked as well.
        for (const BillBean &bill : controller.displayedBillsForCurrentGrid())
            rids.append(*bill.rid);
        EXPECT_EQ(rids, c.rids) << c.search;
    }
}

// Tap rows count the header as row 0, while model rows start at the first bill. Tap row 2 is
// therefore model row 1, which holds rid 2.
TEST_F(StatisticsControllerTest, TapsOpenTheBillOrToggleItInBatchMode)
{
    StatisticsController controller;
    controller.statisticsViewAllBillsAcrossMonths.set(true);
    controller.setBillSource(std::make_unique<ReferenceStatisticsBillSource>(StatisticsFixture::bills()));
    // Fills the table before the taps, which name a bill by its position in it.
    controller.updateAccountDataSource();
    QList<qint64> opened;
    QObject::connect(&controller, &StatisticsController::billDetailRequested,
                     [&opened](const BillBean &bill) { opened.append(*bill.rid); });
    controller.onTapBillRow(0, 1);
    EXPECT_EQ(opened.size(), 0);
    controller.onTapBillRow(2, 1);
    EXPECT_EQ(opened, QList<qint64> {2});

    controller.statisticsBatchEditMode.set(true);
    // The table is rebuilt after the mode changes, so that column 0 is the tick box when the taps
    // and index(1, 0) below refer to it.
    controller.updateAccountDataSource();
    AccountDataSource &source = *controller.accountDataSource();
    controller.onTapBillRow(2, 1);
    // A tap in the box column is left alone, so bill 3 stays unticked. The box reports its change
    // through setData, and toggling here as well would give one click two paths to the selection.
    controller.onTapBillRow(3, 0);
    EXPECT_EQ(controller.batchSelection.get(), QSet<qint64> {2});
    EXPECT_EQ(source.data(source.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    // The box of the first column goes through the same toggle.
    source.setData(source.index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_TRUE(controller.batchSelection.get().isEmpty());
    // Still the one bill opened before batch mode: a tap that toggles must not also open the
    // details.
    EXPECT_EQ(opened.size(), 1);
}

// An expense counts with its sign reversed, and the sign of the result picks the side. 35 becomes
// -35 and goes out; -15, a refund larger than the cost, becomes 15 and comes in.
TEST_F(StatisticsControllerTest, SummaryAmountsFollowTheKindAndTheSignOfTheRealAmount)
{
    struct Case
    {
        const char *what;
        int income;
        double amount;
        bool noStatistics;
        double in;
        double out;
    };
    // Transfers, loans and kind 5 give zero on both sides, as does a bill marked noStatistics,
    // whatever its amount.
    const QList<Case> cases = {
        {"income", BillKind::income, 120, false, 120, 0},
        {"expense", BillKind::expense, 35, false, 0, -35},
        {"refunded past its amount", BillKind::expense, -15, false, 15, 0},
        {"not counted", BillKind::expense, 35, true, 0, 0},
        {"transfer", BillKind::transfer, 300, false, 0, 0},
        {"loan", BillKind::loan, 300, false, 0, 0},
        {"settlement", 5, 300, false, 0, 0},
    };
    for (const Case &c : cases) {
        BillBean bill = StatisticsFixture::bill(1, c.income, c.amount, QDateTime::currentDateTime());
        bill.noStatistics = c.noStatistics;
        const auto [in, out] = StatisticsController::summaryAmounts(bill);
        EXPECT_DOUBLE_EQ(in, c.in) << c.what;
        EXPECT_DOUBLE_EQ(out, c.out) << c.what;
    }
    BillSummary summary;
    summary.income = 1234.5;
    // Pay is stored as a negative number, so the remainder is a plain sum: 1234.5 + (-35) =
    // 1199.50.
    summary.pay = -35;
    summary.range = {QDate(2024, 3, 1).startOfDay(), QDate(2024, 4, 1).startOfDay()};
    EXPECT_EQ(summary.incomeText(), QStringLiteral("1234.50"));
    EXPECT_EQ(summary.payText(), QStringLiteral("-35.00"));
    EXPECT_EQ(summary.remain(), QStringLiteral("1199.50"));
    // The exclusive end is shown by the period's last day.
    EXPECT_EQ(summary.start(), QStringLiteral("2024.03.01"));
    EXPECT_EQ(summary.end(), QStringLiteral("2024.03.31"));
}

// The list runs from newest to oldest in whole years, from December of next year down to January
// eight years ago: 10 * 12 = 120 entries. Bills outside that span widen it.
TEST_F(StatisticsControllerTest, TheMonthListSpansTenYearsAndEveryBill)
{
    StatisticsController controller;
    const QDate today = QDate::currentDate();
    controller.initMonthSelections(true);
    const QList<MonthSelection> &months = controller.monthSelections.get();
    ASSERT_EQ(months.size(), 120);
    EXPECT_EQ(months.first().year, today.year() + 1);
    EXPECT_EQ(months.first().month, 12);
    // The first entry carries no year heading although it opens a year. The scroll offsets depend
    // on this.
    EXPECT_FALSE(months.first().isYearHead);
    EXPECT_EQ(months.last().year, today.year() - 8);
    EXPECT_EQ(months.last().month, 1);
    // December of next year is index 0 and December of this year is index 12, so month m of this
    // year is 12 + (12 - m). March gives 21.
    const int current = 24 - today.month();
    EXPECT_TRUE(months.at(current).isCurrentMonth);
    EXPECT_FALSE(months.at(current).isFuture);
    EXPECT_TRUE(months.at(current - 1).isFuture || today.month() == 12);
    EXPECT_TRUE(months.at(12).isYearHead);
    // No bills: the current month stays selected.
    EXPECT_EQ(controller.selectYearMonth.get(), current);

    // A bill older than eight years and one after next year each get a month.
    BillBean old = StatisticsFixture::bill(1, BillKind::expense, 10, QDateTime(QDate(today.year() - 11, 6, 3), {}));
    BillBean later
        = StatisticsFixture::bill(2, BillKind::income, 20, QDateTime(QDate(today.year() + 3, 2, 1), QTime(8, 0)));
    controller.setBillSource(std::make_unique<ReferenceStatisticsBillSource>(QList<BillBean> {later, old}));
    controller.initMonthSelections(true);
    const QList<MonthSelection> &wide = controller.monthSelections.get();
    // The span now runs from three years ahead to eleven years back, both included: 15 years, or
    // 180 months.
    EXPECT_EQ(wide.size(), (3 + 11 + 1) * 12);
    const int oldIndex = controller.findMonthSelectionIndex(today.year() - 11, 6);
    // A month that is not found would give a negative index, and reading the list with it would
    // abort the whole run.
    ASSERT_GE(oldIndex, 0);
    EXPECT_DOUBLE_EQ(wide.at(oldIndex).pay, -10);
    EXPECT_DOUBLE_EQ(wide.at(controller.findMonthSelectionIndex(today.year() + 3, 2)).income, 20);
    // The newest past month with bills is chosen, not the future one.
    EXPECT_EQ(controller.selectYearMonth.get(), oldIndex);
}

// A month row is 70 high and a year heading 29. The offset of a month is the sum of the rows and
// headings above its own row, including the heading of its own year.
TEST_F(StatisticsControllerTest, ScrollOffsetsAndTheYearLabelCountHeadingsAndRows)
{
    StatisticsController controller;
    controller.initMonthSelections(false);
    // Index 0 is December of next year (no heading); index 12 opens a year.
    struct Case
    {
        int index;
        double offset;
    };
    // Index 12 lies below twelve rows and one heading: 840 + 29 = 869. Index 13 adds one more row
    // and gives 939.
    const QList<Case> cases = {{0, 0}, {1, 70}, {11, 770}, {12, 12 * 70 + 29}, {13, 13 * 70 + 29}};
    for (const Case &c : cases) {
        controller.selectYearMonth.set(c.index);
        ASSERT_TRUE(controller.selectedMonthScrollOffset().has_value()) << c.index;
        EXPECT_DOUBLE_EQ(*controller.selectedMonthScrollOffset(), c.offset) << c.index;
    }
    const int next = QDate::currentDate().year() + 1;
    EXPECT_EQ(controller.yearAtScrollOffset(0), next);
    EXPECT_EQ(controller.yearAtScrollOffset(75), next);
    // 850 falls inside the heading that spans 840 to 869, and the label already switches to the
    // year that the heading opens.
    EXPECT_EQ(controller.yearAtScrollOffset(12 * 70 + 10), next - 1);
    // An offset far past the end gives the year of the last entry instead of failing.
    EXPECT_EQ(controller.yearAtScrollOffset(1e9), QDate::currentDate().year() - 8);
    controller.selectYearMonth.set(-1);
    EXPECT_FALSE(controller.selectedMonthScrollOffset().has_value());
}

TEST_F(StatisticsControllerTest, HeldArrowsGlideEveryTickUntilReleased)
{
    // Time moves only when the test advances it. The source is installed before the controller is
    // built, and the inner block destroys the controller while the source still exists.
    ManualTimerSource timers;
    TimerSource::setCurrent(&timers);
    {
        StatisticsController controller;
        QScrollBar bar(Qt::Vertical);
        // A new scroll bar ends at 99, so without a wider range setValue(100) would be cut short
        // and the targets could hit the end.
        bar.setRange(0, 5000);
        controller.attachAsideScrollBar(&bar);
        // With true the call starts a hold and does not scroll yet: the first step of 100 comes on
        // the 200 ms tick.
        controller.updateAsideScrollViewScrollOffset(100, true);
        EXPECT_TRUE(controller.isLongPressScrolling());
        EXPECT_FALSE(controller.asideScrollTarget().has_value());
        timers.advance(199);
        EXPECT_FALSE(controller.asideScrollTarget().has_value());
        timers.advance(1);
        EXPECT_EQ(controller.asideScrollTarget(), 100);
        // The test puts the bar where the first glide ends, so the next tick leads from 100 to
        // 200.
        bar.setValue(100);
        timers.advance(200);
        EXPECT_EQ(controller.asideScrollTarget(), 200);
        controller.cancelLongPressAsideScrollViewScroll();
        bar.setValue(200);
        // Long enough for five more ticks. Any one of them would have changed the target, so 200
        // shows that the release stopped the timer.
        timers.advance(1000);
        EXPECT_EQ(controller.asideScrollTarget(), 200);
        EXPECT_FALSE(controller.isLongPressScrolling());
    }
    // Must happen before the local timer source goes out of scope, or later tests would use a
    // dangling pointer.
    TimerSource::setCurrent(nullptr);
}

// Widths are held between a lower bound of 56 and an upper bound that depends on the column: 720
// for remark, 480 for tag. The same bounds apply to loaded and to reported values.
TEST_F(StatisticsControllerTest, StoredWidthsAreBoundedAndSavedAfterTheLastReport)
{
    KeyValueStore::instance().write(
        kLayoutKey,
        nlohmann::ordered_json(
            R"({"order":["time"],"widths":{"time":10,"remark":1000,"tag":1000,"amount":"x","bogus":200}})"));
    ManualTimerSource timers;
    TimerSource::setCurrent(&timers);
    {
        StatisticsController controller;
        // Loading turns 10 into 56 and the two values of 1000 into 720 and 480. The text value for
        // amount and the unknown id leave no entry.
        const QHash<QString, double> expected
            = {{QStringLiteral("time"), 56}, {QStringLiteral("remark"), 720}, {QStringLiteral("tag"), 480}};
        EXPECT_EQ(controller.gridColumnWidths(), expected);
        struct Report
        {
            const char *id;
            double width;
            std::optional<double> kept;
        };
        // An empty kept value means that the report must leave no entry. This holds for the batch
        // tick column as well as for an unknown id.
        for (const Report &r : QList<Report> {{"remark", 900, 720},
                                              {"name", 30, 56},
                                              {"_batch_select", 90, {}},
                                              {"bogus", 90, {}},
                                              {"name", 140, 140}}) {
            controller.updateStatisticsGridColumnWidth(QString::fromLatin1(r.id), r.width);
            const auto found = controller.gridColumnWidths().constFind(QString::fromLatin1(r.id));
            EXPECT_EQ(found != controller.gridColumnWidths().cend() ? std::optional(*found) : std::nullopt, r.kept)
                << r.id;
        }
        const QString before = KeyValueStore::instance().readString(kLayoutKey);
        timers.advance(399);
        EXPECT_EQ(KeyValueStore::instance().readString(kLayoutKey), before);
        // Restarts the 400 ms wait. 798 ms after the earlier reports nothing is saved yet, and one
        // more millisecond completes the wait counted from this report.
        controller.updateStatisticsGridColumnWidth(QStringLiteral("name"), 150);
        timers.advance(399);
        EXPECT_EQ(KeyValueStore::instance().readString(kLayoutKey), before);
        timers.advance(1);
        const QString saved = KeyValueStore::instance().readString(kLayoutKey);
        // The last width, 150, is saved and not the 140 reported before it.
        EXPECT_TRUE(saved.contains(QStringLiteral(R"("name":150.0)"))) << saved.toStdString();
        EXPECT_TRUE(saved.contains(QStringLiteral(R"("remark":720.0)"))) << saved.toStdString();
        // A change just before closing is written at the close.
        controller.applyStatisticsGridColumnReorder({QStringLiteral("amount")});
    }
    // The manual clock has not moved since the reorder, so its delayed save cannot have fired. The
    // new order can only have come from the controller's destruction at the end of the block.
    EXPECT_TRUE(KeyValueStore::instance().readString(kLayoutKey).startsWith(QStringLiteral(R"({"order":["amount"])")));
    TimerSource::setCurrent(nullptr);
}

// With both bounds given, the start drops to its midnight and the end rises to the next one: 20
// March 23:59:59.5 becomes 21 March 00:00. An end already at midnight must stay, or storing the
// same range again would add a day.
TEST_F(StatisticsControllerTest, TimeRangesAreHalfOpenFromMidnightToMidnight)
{
    StatisticsController controller;
    struct Case
    {
        QDateTime start;
        QDateTime end;
        QDateTime storedStart;
        QDateTime storedEnd;
    };
    const QList<Case> cases = {
        // An exclusive midnight stays; a time within a day takes in the day.
        {QDateTime(QDate(2024, 3, 3), QTime(9, 0)), QDate(2024, 3, 21).startOfDay(), QDate(2024, 3, 3).startOfDay(),
         QDate(2024, 3, 21).startOfDay()},
        {QDate(2024, 3, 3).startOfDay(), QDateTime(QDate(2024, 3, 20), QTime(23, 59, 59, 500)),
         QDate(2024, 3, 3).startOfDay(), QDate(2024, 3, 21).startOfDay()},
    };
    for (const Case &c : cases) {
        controller.updateFilterTimeRange(c.start, c.end);
        EXPECT_EQ(controller.filterStartTime, c.storedStart);
        EXPECT_EQ(controller.filterEndTime, c.storedEnd);
    }
    // One bound alone is kept as given.
    const QDateTime start(QDate(2024, 3, 3), QTime(9, 30));
    // The missing end also clears the one left by the loop, and the start keeps its 9:30.
    controller.updateFilterTimeRange(start, std::nullopt);
    EXPECT_EQ(controller.filterStartTime, start);
    EXPECT_FALSE(controller.filterEndTime.has_value());
}

// Deleting refuses instalment bills unless the batch consists of instalment transfers alone;
// modifying accepts them. A single shared bill is enough to refuse the whole batch for both.
TEST_F(StatisticsControllerTest, BatchRefusalsNameTheFirstRuleBroken)
{
    BillBean expense = StatisticsFixture::bill(1, BillKind::expense, 10, QDateTime::currentDateTime());
    BillBean installmentTransfer = StatisticsFixture::bill(2, BillKind::transfer, 10, QDateTime::currentDateTime());
    installmentTransfer.insId = 4;
    BillBean installmentExpense = expense;
    installmentExpense.insId = 4;
    BillBean shared = expense;
    shared.sBid = QStringLiteral("s-1");
    struct Case
    {
        const char *what;
        QList<BillBean> bills;
        std::optional<QString> deleteRefusal;
        std::optional<QString> modifyRefusal;
    };
    const QList<Case> cases = {
        {"none", {}, QStringLiteral("请选择账单"), QStringLiteral("请选择账单")},
        {"plain", {expense}, std::nullopt, std::nullopt},
        {"installment transfers", {installmentTransfer, installmentTransfer}, std::nullopt, std::nullopt},
        {"an installment with an expense",
         {installmentTransfer, expense},
         QStringLiteral("分期账单请在分期管理中删除"),
         std::nullopt},
        {"an installment expense", {installmentExpense}, QStringLiteral("分期账单请在分期管理中删除"), std::nullopt},
        {"shared",
         {expense, shared},
         QStringLiteral("共享账本的账单不支持批量删除"),
         QStringLiteral("共享账本的账单不支持批量修改")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(StatisticsController::batchDeleteRefusal(c.bills), c.deleteRefusal) << c.what;
        EXPECT_EQ(StatisticsController::batchModifyRefusal(c.bills), c.modifyRefusal) << c.what;
    }
    BillBookBean archived;
    archived.bid = 1;
    archived.name = QStringLiteral("旧账本");
    archived.del = 1;
    // The same expense passed in the loop, and only the list of books has changed. The refusal
    // therefore comes from looking up the bill's book, which is why this check stands last.
    BookManager::instance().setBookListForTest({archived});
    EXPECT_EQ(StatisticsController::batchModifyRefusal({expense}), QStringLiteral("已归档账本的账单不支持修改"));
}

// Selecting adds the shown bills to the ticks already there. Clearing is wider: it also removes
// ticks on bills that are not shown.
TEST_F(StatisticsControllerTest, SelectAllTicksTheShownBillsAndEmptiesEverythingWhenAllAreTicked)
{
    StatisticsController controller;
    controller.statisticsViewAllBillsAcrossMonths.set(true);
    controller.setBillSource(std::make_unique<ReferenceStatisticsBillSource>(StatisticsFixture::bills()));
    controller.setStatisticsBatchEditMode(true);
    controller.toggleStatisticsBatchRid(99); // a tick the table does not show
    EXPECT_FALSE(controller.allDisplayedSelected());
    controller.statisticsToggleSelectAllDisplayed();
    EXPECT_EQ(controller.batchSelection.get(), (QSet<qint64> {1, 2, 3, 4, 5, 99}));
    // The extra tick 99 does not matter here: the question is whether each shown bill is ticked,
    // not whether the two sets are equal.
    EXPECT_TRUE(controller.allDisplayedSelected());
    // Only shown ticked bills are acted on.
    EXPECT_EQ(controller.selectedBillsForStatisticsBatch().size(), 5);
    controller.statisticsToggleSelectAllDisplayed();
    EXPECT_TRUE(controller.batchSelection.get().isEmpty());
    controller.toggleStatisticsBatchRid(2);
    // Leaving batch mode drops the ticks, so the next batch does not start with bills chosen
    // earlier.
    controller.setStatisticsBatchEditMode(false);
    EXPECT_TRUE(controller.batchSelection.get().isEmpty());

    // An empty table: nothing to tick, and the box stays unticked.
    controller.setBillSource(std::make_unique<ReferenceStatisticsBillSource>(QList<BillBean> {}));
    controller.statisticsToggleSelectAllDisplayed();
    EXPECT_TRUE(controller.batchSelection.get().isEmpty());
    EXPECT_FALSE(controller.allDisplayedSelected());
}

TEST_F(StatisticsControllerTest, TheSearchSettlesAfterHalfASecondWithoutQuerying)
{
    ManualTimerSource timers;
    TimerSource::setCurrent(&timers);
    {
        StatisticsController controller;
        controller.statisticsViewAllBillsAcrossMonths.set(true);
        controller.setBillSource(std::make_unique<ReferenceStatisticsBillSource>(StatisticsFixture::bills()));
        controller.updateAccountDataSource();
        // Taken after the first fill, so that a later difference could only come from the search.
        const int generation = controller.filteredBillsQueryGeneration();
        controller.searchKey.set(QStringLiteral("taxi"));
        timers.advance(300);
        // Restarts the 500 ms wait. At 799 ms after the first text the table still shows five
        // rows, and the filter then runs once, for the second text only.
        controller.searchKey.set(QStringLiteral("salary"));
        timers.advance(499);
        EXPECT_EQ(controller.accountDataSource()->rowCount(), 5);
        timers.advance(1);
        EXPECT_EQ(controller.accountDataSource()->rowCount(), 1);
        // An unchanged counter shows that the search filtered bills already loaded and started no
        // new query.
        EXPECT_EQ(controller.filteredBillsQueryGeneration(), generation);
    }
    TimerSource::setCurrent(nullptr);
}

// A bill fits a bucket by its kind or, for certain type ids, by its type: an expense of type 497
// is kept under transfer, and one of type 499 under kind 5.
TEST_F(StatisticsControllerTest, KindBucketsTakeTheirSystemTypes)
{
    StatisticsController controller;
    struct Case
    {
        int kind;
        qint64 tid;
        QList<int> buckets;
        bool kept;
    };
    // Not each high type id qualifies: an expense of type 505 is refused by the loan bucket while
    // 512 is kept. In the last row one fitting bucket out of two is enough.
    const QList<Case> cases = {
        {BillKind::expense, 2, {BillKind::expense}, true},
        {BillKind::expense, 2, {BillKind::income}, false},
        {5, 495, {5}, true},
        {5, 496, {5}, true},
        {BillKind::expense, 499, {5}, true},
        {BillKind::expense, 497, {BillKind::transfer}, true},
        {BillKind::income, 498, {BillKind::transfer}, true},
        {BillKind::expense, 512, {BillKind::loan}, true},
        {BillKind::income, 508, {BillKind::loan}, true},
        {BillKind::expense, 505, {BillKind::loan}, false},
        {BillKind::expense, 497, {BillKind::income, BillKind::transfer}, true},
    };
    for (const Case &c : cases) {
        BillBean bill = StatisticsFixture::bill(1, c.kind, 10, QDateTime::currentDateTime());
        bill.tid = c.tid;
        EXPECT_EQ(controller.matchIncomeBucketFilter(bill, c.buckets), c.kept) << c.kind << " " << c.tid;
    }
}

} // namespace
