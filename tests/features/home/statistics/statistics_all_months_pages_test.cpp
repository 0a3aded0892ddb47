// The bills table with all months shown reads its rows by page from the
// months' counts. Each check sets the pages against a plain read of every
// bill of the filter (one query, each bill loaded with its relations): the
// rows and totals for a table of filters, reached from either end, from the
// middle and walking both ways; and in the main window, the rows on screen
// after PageDown, End and Home, after bills saved and deleted elsewhere while
// a later page is shown, after a sort by amount and with ticks on two pages.
#include "features/home/statistics/account_data_source.h"
#include "features/home/statistics/account_grid_view.h"
#include "features/home/statistics/statistics_columns.h"
#include "features/home/statistics/statistics_controller.h"
#include "features/home/statistics/statistics_page.h"
#include "features/home/statistics/statistics_row_pages.h"

#include "app/pimo_app.h"
#include "common/num_extension.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/member_manager.h"
#include "features/home/home_shell_controller.h"
#include "platform/key_value_store.h"
#include "support/bill_fixture.h"
#include "support/main_window_test.h"
#include "support/statistics_reference.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "widgets/bill_list_filter/bill_filter_ui_controller.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>

namespace StatisticsAllMonthsPagesTests {

// Rows small enough that a month spans several pages and a screen three.
constexpr int kPageRows = 7;

// The filter's bills read whole in one query, as rows in the table's order.
QList<StatisticsRow> plainRows(const StatisticsController &controller)
{
    QList<StatisticsRow> rows;
    for (const BillBean &bill : referenceFilteredBills(controller)) {
        if (bill.billTime)
            rows.append(StatisticsAmounts::rowOf(bill));
    }
    std::sort(rows.begin(), rows.end(), [](const StatisticsRow &a, const StatisticsRow &b) {
        return a.billTime != b.billTime ? a.billTime > b.billTime : a.rid > b.rid;
    });
    return rows;
}

// The first two expense types and the first income type of a fresh file.
struct SpreadTypes
{
    qint64 expense = 0;
    qint64 otherExpense = 0;
    qint64 income = 0;
};

SpreadTypes spreadTypes()
{
    BillTypeManager::instance().reload();
    SpreadTypes types;
    for (const BillTypeBean &type : BillTypeManager::instance().types()) {
        if (!type.tid || type.fatherTid.value_or(0) > 0)
            continue;
        if (type.income == BillKind::expense && !types.expense)
            types.expense = *type.tid;
        else if (type.income == BillKind::expense && !types.otherExpense)
            types.otherExpense = *type.tid;
        else if (type.income == BillKind::income && !types.income)
            types.income = *type.tid;
    }
    return types;
}

// A spread of bills over 14 months: both kinds, two accounts, a member,
// tags, remarks, amounts from 1 to 120, several bills in one millisecond,
// a refunded expense and a combined payment.
BillBean spreadBill(int kind, qint64 tid, double amount, const QDateTime &time)
{
    BillBean bill;
    bill.bid = 1;
    bill.income = kind;
    bill.tid = tid;
    bill.amount = amount;
    bill.billTime = time;
    return bill;
}

SpreadTypes seedSpread()
{
    const SpreadTypes types = spreadTypes();
    const QDateTime start(QDate(2023, 11, 3), QTime(9, 0));
    for (int i = 0; i < 120; ++i) {
        BillBean bill;
        bill.bid = 1;
        bill.income = i % 6 == 0 ? BillKind::income : BillKind::expense;
        bill.tid = i % 6 == 0 ? types.income : (i % 4 == 0 ? types.otherExpense : types.expense);
        bill.amount = 1.0 + (i * 37) % 120;
        // Every fifth bill shares its millisecond with the one before.
        bill.billTime = start.addSecs(qint64(i - i / 5) * 3 * 86400 + (i % 13) * 60);
        bill.cid = 1 + i % 2;
        if (i % 3 == 0)
            bill.remark = QStringLiteral("Taxi %1").arg(i);
        if (i % 4 == 1)
            bill.tags = QStringLiteral("1");
        if (i % 5 == 2) {
            BillMembers members;
            BillMember member;
            member.mid = 7;
            member.amount = *bill.amount;
            members.members = {member};
            bill.members = members;
        }
        bill.rid = saveBill(bill);
        if (bill.members)
            MemberManager::instance().recreateBillMemberRel(bill);
        // The tag's relation row, as the bill editor writes it.
        if (bill.tags)
            DB::instance().sql().execute(QStringLiteral("INSERT INTO bill_tag_rel (billId, tagId) VALUES (?1, 1)"),
                                         {*bill.rid});
    }
    BillBean origin = spreadBill(BillKind::expense, types.expense, 70, QDateTime(QDate(2024, 5, 12), QTime(10, 0)));
    BillBean refund = spreadBill(BillKind::income, 506, 25, QDateTime(QDate(2024, 5, 13), QTime(10, 0)));
    saveLinked(origin, refund, &BillBean::extend2, &BillBean::extend2);
    const BillBean partA = spreadBill(BillKind::expense, types.expense, 10, QDateTime(QDate(2024, 2, 2), QTime(12, 0)));
    BillBean partB = partA;
    partB.amount = 15;
    BillBean head = partA;
    head.amount = 50;
    head.billTime = QDateTime(QDate(2024, 2, 2), QTime(13, 0));
    saveCombined(head, {saveBill(partA), saveBill(partB)});
    return types;
}

class StatisticsAllMonthsPagesTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        KeyValueStore::instance().open(testHomePath() + QStringLiteral("/store"));
        KeyValueStore::instance().remove(QLatin1String(StatisticsController::kMonthGroupKey));
        cacheTags({{1, QStringLiteral("Trip")}});
        types = seedSpread();
        ASSERT_GT(types.otherExpense, 0);
        ASSERT_GT(types.income, 0);
    }

    SpreadTypes types;
};

TEST_F(StatisticsAllMonthsPagesTest, EachFilterPagesTheRowsAndTotalsOfAPlainRead)
{
    struct Filter
    {
        const char *what;
        std::function<void(StatisticsController &)> apply;
        // Whether the month sums answer it (else one pass gives the counts).
        bool fromSums;
    };
    BillTypeBean expenses;
    expenses.income = BillKind::expense;
    const auto request = [](BillQueryFilter preset) {
        return [preset](StatisticsController &c) {
            BillFilterUiController shell;
            StatisticsNavIntent intent;
            intent.filter = preset;
            intent.showFilterTab = true;
            intent.searchEnable = true;
            [](StatisticsController *controller, StatisticsNavIntent nav,
               BillFilterUiController *state) -> QCoro::Task<> {
                co_await controller->applyStatisticsNavIntent(nav, *state);
            }(&c, intent, &shell);
            c.statisticsViewAllBillsAcrossMonths.set(true);
        };
    };
    BillQueryFilter amounts;
    amounts.minAmount = 20;
    amounts.maxAmount = 80;
    const QList<Filter> filters = {
        {"every bill", [](StatisticsController &) {}, true},
        {"one type",
         [this](StatisticsController &c) {
             c.filterBillTypeCheckedItems = {*BillTypeManager::instance().typeOf(types.expense)};
         },
         true},
        {"the expense kind", [expenses](StatisticsController &c) { c.filterBillTypeCheckedItems = {expenses}; }, true},
        {"account 2", [](StatisticsController &c) { c.filterCids = {2}; }, false},
        {"member 7", [](StatisticsController &c) { c.filterMemberIds = {7}; }, false},
        {"tag 1", [](StatisticsController &c) { c.filterTagIds = {1}; }, false},
        {"amounts from 20 to 80", request(amounts), false},
        {"from April 2024",
         [](StatisticsController &c) {
             c.updateFilterTimeRange(QDate(2024, 4, 1).startOfDay(), QDate(2025, 12, 1).startOfDay());
         },
         false},
    };
    for (const Filter &filter : filters) {
        SCOPED_TRACE(filter.what);
        StatisticsController controller;
        controller.setPageRows(kPageRows);
        controller.statisticsViewAllBillsAcrossMonths.set(true);
        filter.apply(controller);
        ASSERT_TRUE(controller.queryFilteredBills());
        EXPECT_EQ(controller.sumsCondition().has_value(), filter.fromSums);
        const QList<StatisticsRow> plain = plainRows(controller);
        ASSERT_GT(plain.size(), 2 * kPageRows) << "the filter holds too few bills to page";
        // Reached from the oldest end, the middle, then walked down and up,
        // each walk on pages read afresh.
        QList<QList<int>> walks;
        walks.append({int(plain.size()) - 1, int(plain.size()) / 2, 0});
        QList<int> down;
        QList<int> up;
        for (int i = 0; i < plain.size(); ++i) {
            down.append(i);
            up.prepend(i);
        }
        walks.append(down);
        walks.append(up);
        walks.append({int(plain.size()) / 2, int(plain.size()) / 2 + kPageRows, int(plain.size()) / 2 - kPageRows});
        for (const QList<int> &walk : std::as_const(walks)) {
            ASSERT_TRUE(controller.queryFilteredBills());
            const std::shared_ptr<const StatisticsRowPages> pages = controller.shownPages();
            ASSERT_TRUE(pages);
            ASSERT_EQ(pages->size(), plain.size());
            for (const int at : walk) {
                const std::optional<StatisticsRow> row = pages->at(at);
                ASSERT_TRUE(row) << "position " << at;
                EXPECT_EQ(*row, plain.at(at)) << "position " << at;
            }
            EXPECT_FALSE(pages->at(int(plain.size())));
        }
        // The header: the totals of every bill, over the days of the oldest
        // and the newest.
        controller.updateBillSummary();
        double income = 0;
        double pay = 0;
        int leftOut = 0;
        for (const StatisticsRow &row : plain) {
            income += row.income;
            pay += row.pay;
            leftOut += row.countable ? 0 : 1;
        }
        const BillSummary summary = controller.billSummary.get();
        EXPECT_EQ(summary.incomeText(), QString::number(NumExtension::roundHalfAway(income, 2), 'f', 2));
        EXPECT_EQ(summary.payText(), QString::number(NumExtension::roundHalfAway(pay, 2), 'f', 2));
        EXPECT_EQ(summary.leftOut, leftOut);
        EXPECT_EQ(summary.range.first, QDateTime::fromMSecsSinceEpoch(plain.last().billTime).date().startOfDay());
        EXPECT_EQ(summary.range.second,
                  QDateTime::fromMSecsSinceEpoch(plain.first().billTime).date().addDays(1).startOfDay());
        // The grid shows the same rows from its pages, without a list of them.
        controller.updateAccountDataSource();
        AccountDataSource &grid = *controller.accountDataSource();
        ASSERT_EQ(grid.rowCount(), plain.size());
        EXPECT_TRUE(grid.pages());
        EXPECT_TRUE(controller.shownRows().isEmpty());
        for (const int at : {int(plain.size()) - 1, 0, kPageRows + 1}) {
            const std::optional<BillBean> bill = grid.billAtEffectiveDataRowIndex(at);
            ASSERT_TRUE(bill);
            EXPECT_EQ(bill->rid, plain.at(at).rid);
        }
    }
}

TEST_F(StatisticsAllMonthsPagesTest, ASearchOfTheRemarksListsItsMatchesWhole)
{
    StatisticsController controller;
    controller.setPageRows(kPageRows);
    controller.statisticsViewAllBillsAcrossMonths.set(true);
    ASSERT_TRUE(controller.queryFilteredBills());
    controller.searchKey.set(QStringLiteral("taxi"));
    controller.updateAccountDataSource();
    // The search is what the user asked for: its rows are read whole.
    EXPECT_FALSE(controller.shownPages());
    QList<StatisticsRow> expected = plainRows(controller);
    expected.removeIf([](const StatisticsRow &row) {
        const std::optional<BillBean> bill = BillController::instance().billOf(row.rid);
        return !bill || !bill->remark.value_or(QString()).contains(QStringLiteral("Taxi"));
    });
    ASSERT_EQ(expected.size(), 40);
    EXPECT_EQ(controller.shownRows(), expected);
    EXPECT_EQ(controller.accountDataSource()->rowCount(), expected.size());
}

void key(QWidget *to, Qt::Key pressed)
{
    QTest::keyClick(to, pressed);
    QApplication::processEvents();
}

class StatisticsAllMonthsWindowTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        KeyValueStore::instance().remove(QLatin1String(StatisticsController::kGridLayoutKey));
        // The page opens on all months.
        KeyValueStore::instance().write(QLatin1String(StatisticsController::kMonthGroupKey), nlohmann::json(false));
        seedSpread();
        openMainWindow();
        drainEvents();
        HomeShellController::find()->changeTab(Shell::AppPage::statistics);
        ASSERT_TRUE(processEventsUntil([this] {
            page = app->findChild<StatisticsPage *>();
            return page && page->isVisible() && page->grid()->model()->rowCount() > 100;
        }));
        controller = page->controller();
        ASSERT_TRUE(controller->statisticsViewAllBillsAcrossMonths.get());
        controller->setPageRows(kPageRows);
        ASSERT_TRUE(controller->queryFilteredBills());
        controller->updateAccountDataSource();
        grid = page->grid();
        grid->setFocus();
        QApplication::processEvents();
    }

    // The rows the grid has on screen, each against the plain read's row
    // at the same position.
    void expectScreenIsThePlainRead(const char *when)
    {
        SCOPED_TRACE(when);
        const QList<StatisticsRow> plain = plainRows(*controller);
        ASSERT_EQ(grid->model()->rowCount(), plain.size());
        const int first = grid->rowAt(0);
        int last = grid->rowAt(grid->viewport()->height() - 1);
        if (last < 0)
            last = grid->model()->rowCount() - 1;
        ASSERT_GE(first, 0);
        ASSERT_GT(last, first);
        const AccountDataSource &source = *controller->accountDataSource();
        for (int row = first; row <= last; ++row) {
            const std::optional<BillBean> bill = source.billAtEffectiveDataRowIndex(row);
            ASSERT_TRUE(bill) << "row " << row;
            EXPECT_EQ(bill->rid, plain.at(row).rid) << "row " << row;
            const QModelIndex amount
                = grid->model()->index(row, int(source.effectiveColumnIds().indexOf(StatisticsColumns::kAmount)));
            EXPECT_EQ(amount.data().toString(), AccountDataSource::displayAmount(*bill)) << "row " << row;
        }
    }

    StatisticsPage *page = nullptr;
    StatisticsController *controller = nullptr;
    AccountGridView *grid = nullptr;
};

TEST_F(StatisticsAllMonthsWindowTest, PageDownEndAndHomeShowThePlainReadsRows)
{
    expectScreenIsThePlainRead("opened");
    const int rows = grid->model()->rowCount();
    key(grid, Qt::Key_PageDown);
    key(grid, Qt::Key_PageDown);
    EXPECT_GT(grid->keyboardRow(), 2 * kPageRows);
    expectScreenIsThePlainRead("two pages down");
    const int readsBefore = controller->shownPages()->reads();
    key(grid, Qt::Key_End);
    EXPECT_EQ(grid->keyboardRow(), rows - 1);
    // The end is read from the oldest end, not through the pages above it.
    ASSERT_GT(rows / kPageRows, 12);
    EXPECT_LE(controller->shownPages()->reads() - readsBefore, 5);
    EXPECT_EQ(grid->rowAt(grid->viewport()->height() - 1) < 0 ? rows - 1 : grid->rowAt(grid->viewport()->height() - 1),
              rows - 1);
    expectScreenIsThePlainRead("at the end");
    key(grid, Qt::Key_PageUp);
    expectScreenIsThePlainRead("a page up from the end");
    key(grid, Qt::Key_Home);
    EXPECT_EQ(grid->keyboardRow(), 0);
    expectScreenIsThePlainRead("home again");
}

TEST_F(StatisticsAllMonthsWindowTest, BillsSavedAndDeletedElsewhereArePatchedIntoALaterPage)
{
    key(grid, Qt::Key_End);
    key(grid, Qt::Key_PageUp);
    const int rows = grid->model()->rowCount();
    expectScreenIsThePlainRead("a later page");
    // Saved elsewhere: a bill older than every other (it joins the shown
    // rows' end) and one among the newest (it moves every row down).
    const BillBean oldest
        = spreadBill(BillKind::expense, spreadTypes().expense, 4.5, QDateTime(QDate(2023, 10, 1), QTime(7, 0)));
    const qint64 added = *BillController::instance().createOrUpdateBill(oldest).rid;
    BillBean newest = oldest;
    newest.amount = 5.5;
    newest.billTime = QDateTime(QDate(2024, 12, 30), QTime(7, 0));
    BillController::instance().createOrUpdateBill(newest);
    ASSERT_TRUE(processEventsUntil([&] { return grid->model()->rowCount() == rows + 2; }));
    expectScreenIsThePlainRead("after two saves");
    EXPECT_EQ(controller->accountDataSource()->billAtEffectiveDataRowIndex(rows + 1)->rid, added);
    // A shown bill changed and one deleted, from outside the page.
    const int middle = (grid->rowAt(0) + grid->rowAt(grid->viewport()->height() - 1)) / 2;
    BillBean changed = *controller->accountDataSource()->billAtEffectiveDataRowIndex(middle);
    changed.amount = 999;
    BillController::instance().createOrUpdateBill(changed);
    ASSERT_TRUE(processEventsUntil([&] {
        const std::optional<BillBean> shown = controller->accountDataSource()->billAtEffectiveDataRowIndex(middle);
        return shown && shown->amount == 999.0;
    }));
    expectScreenIsThePlainRead("after a change");
    const BillBean gone = *controller->accountDataSource()->billAtEffectiveDataRowIndex(middle + 1);
    ASSERT_TRUE(BillController::instance().deleteBills({gone}));
    ASSERT_TRUE(processEventsUntil([&] { return grid->model()->rowCount() == rows + 1; }));
    expectScreenIsThePlainRead("after a delete");
    // The patch read the pages on screen (and the header the first and the
    // last), not the rows above them.
    EXPECT_LE(controller->shownPages()->reads(), 7);
    EXPECT_GT(grid->rowAt(0) / kPageRows, 7);
}

TEST_F(StatisticsAllMonthsWindowTest, ASortByAmountOrdersEveryRowAndTicksSpanPages)
{
    AccountDataSource &source = *controller->accountDataSource();
    const int amountColumn = int(source.effectiveColumnIds().indexOf(StatisticsColumns::kAmount));
    grid->tapHeader(amountColumn);
    QApplication::processEvents();
    QList<StatisticsRow> sorted = plainRows(*controller);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const StatisticsRow &a, const StatisticsRow &b) { return a.amountKey < b.amountKey; });
    ASSERT_EQ(source.rowCount(), sorted.size());
    const auto orderOf = [&source] {
        QList<double> keys;
        for (int row = 0; row < source.rowCount(); ++row)
            keys.append(source.billAtEffectiveDataRowIndex(row) ? source.rowKey(source.billIndexAtRow(row))->amountKey
                                                                : -1);
        return keys;
    };
    QList<double> expected;
    for (const StatisticsRow &row : std::as_const(sorted))
        expected.append(row.amountKey);
    EXPECT_EQ(orderOf(), expected);
    EXPECT_EQ(source.billAtEffectiveDataRowIndex(0)->rid, sorted.first().rid);
    // Untapped twice more: the table's own order, by page again.
    grid->tapHeader(amountColumn);
    grid->tapHeader(amountColumn);
    controller->updateAccountDataSource();
    EXPECT_TRUE(source.pages());
    expectScreenIsThePlainRead("unsorted");

    // Ticks with Space on rows of two pages.
    controller->setStatisticsBatchEditMode(true);
    QApplication::processEvents();
    grid->setFocus();
    key(grid, Qt::Key_Home);
    for (int i = 0; i < 2; ++i)
        key(grid, Qt::Key_Down);
    key(grid, Qt::Key_Space);
    for (int i = 0; i < kPageRows + 3; ++i)
        key(grid, Qt::Key_Down);
    key(grid, Qt::Key_Space);
    const QList<StatisticsRow> plain = plainRows(*controller);
    EXPECT_EQ(controller->batchSelection.get(), (QSet<qint64> {plain.at(2).rid, plain.at(kPageRows + 5).rid}));
    EXPECT_EQ(controller->selectedCountForStatisticsBatch(), 2);
    QList<qint64> ticked;
    for (const BillBean &bill : controller->selectedBillsForStatisticsBatch())
        ticked.append(bill.rid.value_or(0));
    EXPECT_EQ(ticked, (QList<qint64> {plain.at(2).rid, plain.at(kPageRows + 5).rid}));
    EXPECT_FALSE(controller->allDisplayedSelected());
    controller->statisticsToggleSelectAllDisplayed();
    EXPECT_EQ(controller->batchSelection.get().size(), plain.size());
    EXPECT_EQ(controller->selectedCountForStatisticsBatch(), plain.size());
    EXPECT_TRUE(controller->allDisplayedSelected());
    // A tick of a bill the filter does not hold is not a shown one.
    QSet<qint64> more = controller->batchSelection.get();
    more.remove(plain.first().rid);
    more.insert(999999);
    controller->batchSelection.set(more);
    EXPECT_FALSE(controller->allDisplayedSelected());
    EXPECT_EQ(controller->selectedCountForStatisticsBatch(), plain.size() - 1);
}

} // namespace StatisticsAllMonthsPagesTests
