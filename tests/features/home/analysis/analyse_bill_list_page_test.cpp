/*
 * Exercises the bill list page that opens from an analysis chart, first through its static date
 * helpers and then as a shown window over a test database. Ranges are half-open: the end is the
 * first instant of the next period, so texts name the day before it and a bill at that instant is
 * left out. The page tests save bills, open a page from AnalyseBillListArgs and wait for the trend
 * and the first list page before they read figures. Switching order, kind, pie selection or date
 * restarts loading, so tests that read the list afterwards wait for the new content.
 */
#include "features/home/analysis/analyse_bill_list_page.h"

#include "app/data_center.h"
#include "common/num_extension.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "features/functions/charts/bill_bar_line_chart.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/dictionary_builders.h"
#include "support/manager_test_support.h"
#include "support/test_environment.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace DictionaryBuilders;

namespace {

// Local time on the full hour. The default gives midnight, where the periods below start and end.
QDateTime drillAt(int year, int month, int day, int hour = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

BillDateRange drillRange(const QDateTime &start, const QDateTime &end)
{
    return BillDateRange {start, end};
}

TEST(AnalyseBillListPageDates, DescriptionsReadTheLastDayOfExclusiveRanges)
{
    // Today is fixed because the week texts depend on the current year: a week inside 2026 carries
    // no year, one inside 2025 carries it once, and one that crosses the new year carries it on
    // both sides.
    const QDate today(2026, 6, 10);
    struct Case
    {
        AnalyseDateUnit unit;
        BillDateRange range;
        const char *language;
        const char *text;
    };
    // A month is named after its start, so 5 May to 5 June reads as May. All time compares the
    // first day with the last one inside the range: 3 to 4 June is a single day, and 3 to 10 June
    // ends on the 9th. All-time texts keep the year even when it is the current one.
    const Case cases[] = {
        {AnalyseDateUnit::Year, drillRange(drillAt(2025, 1, 1), drillAt(2026, 1, 1)), "zh_CN", "2025年"},
        {AnalyseDateUnit::Quarter, drillRange(drillAt(2026, 4, 1), drillAt(2026, 7, 1)), "en_US", "Q2 2026"},
        {AnalyseDateUnit::Month, drillRange(drillAt(2026, 5, 5), drillAt(2026, 6, 5)), "zh_CN", "2026年5月"},
        {AnalyseDateUnit::Month, drillRange(drillAt(2026, 5, 5), drillAt(2026, 6, 5)), "en_US", "May 2026"},
        // The week ends before the Monday that begins the next one.
        {AnalyseDateUnit::Week, drillRange(drillAt(2026, 6, 8), drillAt(2026, 6, 15)), "zh_CN", "6月8日 ~ 6月14日"},
        {AnalyseDateUnit::Week, drillRange(drillAt(2026, 6, 8), drillAt(2026, 6, 15)), "en_US", "Jun 8 ~ Jun 14"},
        {AnalyseDateUnit::Week, drillRange(drillAt(2025, 6, 9), drillAt(2025, 6, 16)), "en_US", "Jun 9, 2025 ~ Jun 15"},
        {AnalyseDateUnit::Week, drillRange(drillAt(2025, 12, 29), drillAt(2026, 1, 5)), "en_US", "Dec 29, 2025 ~ Jan 4, 2026"},
        {AnalyseDateUnit::All, BillDateRange {}, "zh_CN", "全部时间"},
        {AnalyseDateUnit::All, drillRange(drillAt(2026, 6, 3), drillAt(2026, 6, 4)), "en_US", "Jun 3, 2026"},
        {AnalyseDateUnit::All, BillDateRange {drillAt(2026, 6, 3), std::nullopt}, "en_US", "Jun 3, 2026 ~ ∞"},
        {AnalyseDateUnit::All, drillRange(drillAt(2026, 6, 3), drillAt(2026, 6, 10)), "zh_CN", "2026年6月3日 ~ 2026年6月9日"},
    };
    // The expected texts hold Chinese characters and the infinity sign and are read as UTF-8. The
    // language codes are plain ASCII, so Latin-1 is enough for them.
    for (const Case &c : cases)
        EXPECT_EQ(AnalyseBillListPage::getDateDescription(c.unit, c.range, QString::fromLatin1(c.language), today),
                  QString::fromUtf8(c.text))
            << c.text;
}

TEST(AnalyseBillListPageDates, StepsMoveWholeHalfOpenPeriods)
{
    // The moment lies in the second quarter of 2026. That makes the quarter from 1 April the
    // current one, which can't be stepped forwards.
    const QDateTime now = drillAt(2026, 5, 20, 12);
    struct Case
    {
        const char *name;
        AnalyseDateUnit unit;
        BillDateRange from;
        bool next;
        // No value means that the step is refused. This differs from a range that comes back
        // unchanged, as the longer all-time range does.
        std::optional<BillDateRange> to;
    };
    // Both bounds move by one calendar unit and the old end becomes the new start, so neighbouring
    // periods neither overlap nor leave a gap. A month that begins on the 5th stays on the 5th.
    // All time has no unit of its own: a one-day range moves by a day, while the six days from 3
    // to 9 March stay where they are.
    const Case cases[] = {
        {"a 5th-to-4th month forwards", AnalyseDateUnit::Month, drillRange(drillAt(2026, 1, 5), drillAt(2026, 2, 5)), true,
         drillRange(drillAt(2026, 2, 5), drillAt(2026, 3, 5))},
        {"a month back over the year", AnalyseDateUnit::Month, drillRange(drillAt(2026, 1, 1), drillAt(2026, 2, 1)), false,
         drillRange(drillAt(2025, 12, 1), drillAt(2026, 1, 1))},
        {"a week", AnalyseDateUnit::Week, drillRange(drillAt(2026, 3, 23), drillAt(2026, 3, 30)), true,
         drillRange(drillAt(2026, 3, 30), drillAt(2026, 4, 6))},
        {"a past quarter forwards", AnalyseDateUnit::Quarter, drillRange(drillAt(2026, 1, 1), drillAt(2026, 4, 1)), true,
         drillRange(drillAt(2026, 4, 1), drillAt(2026, 7, 1))},
        {"the current quarter forwards", AnalyseDateUnit::Quarter, drillRange(drillAt(2026, 4, 1), drillAt(2026, 7, 1)), true,
         std::nullopt},
        {"the current quarter back", AnalyseDateUnit::Quarter, drillRange(drillAt(2026, 4, 1), drillAt(2026, 7, 1)), false,
         drillRange(drillAt(2026, 1, 1), drillAt(2026, 4, 1))},
        {"a year", AnalyseDateUnit::Year, drillRange(drillAt(2025, 1, 1), drillAt(2026, 1, 1)), false,
         drillRange(drillAt(2024, 1, 1), drillAt(2025, 1, 1))},
        {"one day of all time", AnalyseDateUnit::All, drillRange(drillAt(2026, 3, 3), drillAt(2026, 3, 4)), true,
         drillRange(drillAt(2026, 3, 4), drillAt(2026, 3, 5))},
        {"a longer range of all time stays", AnalyseDateUnit::All, drillRange(drillAt(2026, 3, 3), drillAt(2026, 3, 9)), true,
         drillRange(drillAt(2026, 3, 3), drillAt(2026, 3, 9))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AnalyseBillListPage::nextDateRange(c.unit, c.from, c.next, now), c.to) << c.name;
}

TEST(AnalyseBillListPageDates, AveragesDivideByTheDaysSinceTheRangeBegan)
{
    struct Case
    {
        const char *name;
        AnalyseDateUnit unit;
        BillDateRange range;
        QDateTime now;
        // The divisor for the average. Despite the name it counts months for quarters and years:
        // May is the second month of its quarter, which gives 2, and the fifth of its year, which
        // gives 5.
        int days;
    };
    // A running period counts from its first day up to and including today: 15 May to 2 June is 17
    // days in May plus 2 in June, so 19. Past periods count in full, as February 2024 does with 29
    // days, and so does the week that has not begun yet. An open end gives 0, so a caller has to
    // check for it before dividing.
    const Case cases[] = {
        {"current month on the 10th", AnalyseDateUnit::Month, drillRange(drillAt(2026, 6, 1), drillAt(2026, 7, 1)),
         drillAt(2026, 6, 10, 9), 10},
        {"a month from the 5th, on the 7th", AnalyseDateUnit::Month, drillRange(drillAt(2026, 6, 5), drillAt(2026, 7, 5)),
         drillAt(2026, 6, 7, 9), 3},
        {"a month from the 15th, early in the next month", AnalyseDateUnit::Month,
         drillRange(drillAt(2026, 5, 15), drillAt(2026, 6, 15)), drillAt(2026, 6, 2, 9), 19},
        {"a past leap February", AnalyseDateUnit::Month, drillRange(drillAt(2024, 2, 1), drillAt(2024, 3, 1)), drillAt(2026, 6, 10), 29},
        {"current quarter, second month", AnalyseDateUnit::Quarter, drillRange(drillAt(2026, 4, 1), drillAt(2026, 7, 1)),
         drillAt(2026, 5, 10), 2},
        {"a past quarter", AnalyseDateUnit::Quarter, drillRange(drillAt(2026, 1, 1), drillAt(2026, 4, 1)), drillAt(2026, 5, 10), 3},
        {"current year in May", AnalyseDateUnit::Year, drillRange(drillAt(2026, 1, 1), drillAt(2027, 1, 1)), drillAt(2026, 5, 10), 5},
        {"a future week", AnalyseDateUnit::Week, drillRange(drillAt(2026, 6, 15), drillAt(2026, 6, 22)), drillAt(2026, 6, 10), 7},
        {"the running week on its Wednesday", AnalyseDateUnit::Week, drillRange(drillAt(2026, 6, 8), drillAt(2026, 6, 15)),
         drillAt(2026, 6, 10, 18), 3},
        {"an open range", AnalyseDateUnit::All, BillDateRange {drillAt(2026, 1, 1), std::nullopt}, drillAt(2026, 6, 10), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AnalyseBillListPage::avgDaysOf(c.unit, c.range, c.now), c.days) << c.name;
    // The grouping of the trend is separate from the divisor above: a quarter is drawn by day
    // although its average is taken by month.
    EXPECT_EQ(AnalyseBillListPage::trendGroup(AnalyseDateUnit::Quarter), GroupUnit::day);
    EXPECT_EQ(AnalyseBillListPage::trendGroup(AnalyseDateUnit::Year), GroupUnit::month);
    EXPECT_EQ(AnalyseBillListPage::trendGroup(AnalyseDateUnit::All), GroupUnit::year);
}

// Seeds one book and a small type tree for the page tests: 10 is an expense type with the
// sub-types 11 and 12, and 20 and 506 are income types. An income value of 1 stands for income and
// 2 for expenses; the pages also use 0 for both together.
class AnalyseBillListPageTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        // The store is opened under the test home, so settings the page writes stay out of the
        // user's own.
        KeyValueStore::instance().open(testHomePath() + QStringLiteral("/store"));
        BookManager::instance().setBookListForTest({makeBook(1)});
        BillTypeManager::instance().setTypesForTest(
            {makeType(10, 2), makeType(11, 2, 0, 10), makeType(12, 2, 0, 10), makeType(20, 1), makeType(506, 1)});
        DataCenter::instance().currentBookId().set(1);
    }

    // Stores a bill through BillController. The refund is kept beside the amount and taken off in
    // the totals, so 100 with a refund of 30 counts as 70.
    static void save(qint64 tid, qint64 income, double amount, const QDateTime &time, double refund = 0)
    {
        BillBean bill;
        // Must be the book named in monthArgs(), or the pages would filter the bill out.
        bill.bid = 1;
        bill.tid = tid;
        bill.income = income;
        bill.amount = amount;
        bill.refundAmount = refund;
        bill.billTime = time;
        BillController::instance().createOrUpdateBill(bill, false);
    }

    // Arguments for March 2026 in book 1. A bill type also goes into the filter, with its
    // sub-types. For other sources the id does not restrict the query, so a test that needs this
    // adds the ids itself, as the member test does.
    static AnalyseBillListArgs monthArgs(SourceType source, qint64 id)
    {
        AnalyseBillListArgs args;
        args.sourceType = source;
        args.id = id;
        args.unit = AnalyseDateUnit::Month;
        args.filter.bids = {1};
        args.filter.range = drillRange(drillAt(2026, 3, 1), drillAt(2026, 4, 1));
        if (source == SourceType::BillType) {
            args.filter.tids = {id};
            args.filter.includeSubType = true;
        }
        return args;
    }

    // The page in a shown window, once its trend and its first page arrived.
    std::unique_ptr<AnalyseBillListPage> openPage(AnalyseBillListArgs args)
    {
        // The waits below are not asserted. If loading doesn't finish, it shows in the
        // expectations of the calling test.
        auto page = std::make_unique<AnalyseBillListPage>(std::move(args));
        page->resize(900, 800);
        page->show();
        // Without bills the trend stays empty, so the end of the list has to finish this wait as
        // well.
        processEventsUntil([&] { return !page->trendRows().isEmpty() || page->repository().noMore().get(); });
        // A list page holds 20 bills. A shorter result never reaches that length and is recognised
        // by noMore() instead.
        processEventsUntil([&] { return page->repository().noMore().get() || page->repository().length() >= 20; });
        return page;
    }
};

TEST_F(AnalyseBillListPageTest, TotalsAndAveragesFollowTheSource)
{
    save(10, 2, 100, drillAt(2026, 3, 2, 10), 30); // counts 70
    save(11, 2, 50, drillAt(2026, 3, 31, 23)); // a sub-type, on the last evening
    save(20, 1, 200, drillAt(2026, 3, 15, 9));
    save(10, 2, 999, drillAt(2026, 4, 1, 0)); // the next period's first instant
    save(506, 1, 30, drillAt(2026, 3, 3, 9)); // a refund is never income

    // Expenses are 70 + 50 = 120, income is 200 and the balance 80. The count is 3 because neither
    // the refund of type 506 nor the April bill is included.
    auto all = openPage(monthArgs(SourceType::All, 0));
    EXPECT_EQ(all->income(), 0);
    const QList<std::pair<QString, QString>> cells = all->totals();
    ASSERT_EQ(cells.size(), 4);
    EXPECT_EQ(cells.at(0).second, NumExtension::numCurrencyWithCode(120));
    EXPECT_EQ(cells.at(1).second, NumExtension::numCurrencyWithCode(200));
    EXPECT_EQ(cells.at(2).second, NumExtension::numCurrencyWithCode(80));
    EXPECT_EQ(cells.at(3).second, QStringLiteral("3"));

    // A type page takes a side, here expenses, so its cells change to total, daily average, mean
    // per bill and count.
    auto type = openPage(monthArgs(SourceType::BillType, 10));
    EXPECT_EQ(type->income(), 2);
    const QList<std::pair<QString, QString>> typeCells = type->totals();
    ASSERT_EQ(typeCells.size(), 4);
    EXPECT_EQ(typeCells.at(0).first, QStringLiteral("总支出"));
    EXPECT_EQ(typeCells.at(0).second, NumExtension::numCurrencyWithCode(120));
    // A past March: 31 days.
    EXPECT_EQ(typeCells.at(1).first, QStringLiteral("日均"));
    EXPECT_EQ(typeCells.at(1).second, NumExtension::numCurrencyWithCode(120.0 / 31));
    EXPECT_EQ(typeCells.at(2).first, QStringLiteral("单笔均值"));
    // The refund comes off before the mean is taken: (70 + 50) / 2 = 60.
    EXPECT_EQ(typeCells.at(2).second, NumExtension::numCurrencyWithCode(60));
    // The list holds the type and its sub-type, not the April bill.
    EXPECT_EQ(type->repository().length(), 2);
}

TEST_F(AnalyseBillListPageTest, ListPagesOrdersAndTheKindSwitch)
{
    // The amounts run from 1 to 45, so the largest is unique. The day wraps after the 28th to keep
    // all the bills inside March.
    for (int i = 0; i < 45; ++i)
        save(10, 2, 1 + i, drillAt(2026, 3, 1 + i % 28, 8));
    save(20, 1, 500, drillAt(2026, 3, 9, 8));
    // The filter names no tag, so the untagged bills above are listed too.
    auto page = openPage(monthArgs(SourceType::Tag, 0));
    // A tag page starts on expenses.
    EXPECT_EQ(page->income(), 2);
    // The first page of 45 expenses. The income bill is not among them while the page shows
    // expenses.
    EXPECT_EQ(page->repository().length(), 20);
    // The list grows from 20 to 40 to 45. The limit of five rounds ends the loop even if noMore()
    // never turns true.
    for (int pages = 0; pages < 5 && !page->repository().noMore().get(); ++pages)
        awaitTask(page->repository().loadmore());
    EXPECT_EQ(page->repository().length(), 45);

    // The new order reloads the list asynchronously, and the old rows may still be there when the
    // call returns. Waiting for the largest expense, 45, tells the new list from the old one.
    page->setOrder(OrderType::AmountDesc);
    ASSERT_TRUE(processEventsUntil([&] {
        return !page->repository().billList().isEmpty() && page->repository().billList().first().amount == 45;
    }));
    // Switching to both kinds keeps the chosen order, so the income of 500 moves to the top.
    page->setIncome(0);
    ASSERT_TRUE(processEventsUntil([&] {
        return !page->repository().billList().isEmpty() && page->repository().billList().first().amount == 500;
    }));
    // Both kinds means no value in the filter. A stored 0 would be a restriction of its own.
    EXPECT_FALSE(page->listFilter().income.has_value());
}

TEST_F(AnalyseBillListPageTest, PieSelectionNarrowsTheListAndSlicesOpenDeeperPages)
{
    // The breakdown joins the stored types.
    for (const auto &[tid, father] : QList<std::pair<qint64, qint64>> {{9101, 0}, {9102, 9101}, {9103, 9101}})
        sql().execute(QStringLiteral("INSERT INTO bill_type (tid, fatherTid, name, income) VALUES (?, ?, ?, 2)"),
                      {SqlValue(tid), SqlValue(father), SqlValue(QStringLiteral("t%1").arg(tid))});
    // The manager needs the same tree as the table, because the page takes types from it as well
    // as from the query.
    BillTypeManager::instance().setTypesForTest(
        {makeType(9101, 2), makeType(9102, 2, 0, 9101), makeType(9103, 2, 0, 9101)});
    save(9102, 2, 40, drillAt(2026, 3, 2, 8));
    save(9103, 2, 60, drillAt(2026, 3, 3, 8));
    save(9101, 2, 10, drillAt(2026, 3, 4, 8));
    // The page covers the father type and both sub-types, together 40 + 60 + 10.
    auto page = openPage(monthArgs(SourceType::BillType, 9101));
    EXPECT_TRUE(page->hasPie());
    page->setShowPie(true);
    ASSERT_TRUE(processEventsUntil([&] { return page->pieItems().size() == 3; }));
    // One slice per exact type: the type itself and its two sub-types.
    EXPECT_EQ(page->pieItems().first().id, 9103);

    page->onPieSelect({9102});
    ASSERT_TRUE(processEventsUntil([&] { return page->repository().length() == 1; }));
    EXPECT_EQ(page->repository().billList().first().tid, 9102);
    // An empty selection lifts the narrowing and brings back all three bills.
    page->onPieSelect({});
    ASSERT_TRUE(processEventsUntil([&] { return page->repository().length() == 3; }));
    // The filter goes back to the father type alone, with the sub-types included by the flag, not
    // to a list of the three ids.
    EXPECT_EQ(page->listFilter().tids, QList<qint64> {9101});

    QList<AnalyseBillListArgs> opened;
    // The observer is static and captures a local list by reference. It has to be cleared before
    // this test returns, which is why that happens ahead of the assertion on the size.
    AnalyseBillListPage::setOpenObserver([&opened](const AnalyseBillListArgs &args) { opened.append(args); });
    page->onPieTap(page->pieItems().last()); // the page's own type: nothing
    page->onPieTap(page->pieItems().first());
    AnalyseBillListPage::setOpenObserver({});
    ASSERT_EQ(opened.size(), 1);
    // The deeper page gets the slice both as its id and as its type filter, and it keeps the time
    // unit.
    EXPECT_EQ(opened.first().id, 9103);
    EXPECT_EQ(opened.first().unit, AnalyseDateUnit::Month);
    EXPECT_EQ(opened.first().filter.tids, QList<qint64> {9103});
}

TEST_F(AnalyseBillListPageTest, StepsAndNewInputsRestartTheFigures)
{
    // Both bills lie in the last hour of their month, just before the exclusive end.
    save(20, 1, 10, drillAt(2026, 2, 28, 23));
    save(20, 1, 20, drillAt(2026, 3, 31, 23));
    AnalyseBillListArgs args = monthArgs(SourceType::Member, 7);
    args.filter.memberIds = {7};
    auto page = openPage(args);
    // Steps from March back to February. The list's filter has to follow, or the rows would belong
    // to another period than the figures.
    page->onNextDate(false);
    EXPECT_EQ(page->filter().range, drillRange(drillAt(2026, 2, 1), drillAt(2026, 3, 1)));
    EXPECT_EQ(page->listFilter().range, page->filter().range);

    // A member page given a new range starts over, as every source does.
    AnalyseBillListArgs moved = args;
    moved.filter.range = drillRange(drillAt(2026, 1, 1), drillAt(2026, 2, 1));
    page->setArgs(moved);
    EXPECT_EQ(page->filter().range, moved.filter.range);
    // An equal filter keeps the running state (the stepped range).
    page->onNextDate(true);
    page->setArgs(moved);
    // New arguments are compared with the ones given last, not with the range on screen. January
    // was given and the user stepped to February; passing January again must not throw the step
    // away.
    EXPECT_EQ(page->filter().range, drillRange(drillAt(2026, 2, 1), drillAt(2026, 3, 1)));

    BillQueryFilter other = moved.filter;
    EXPECT_TRUE(AnalyseBillListPage::filtersEqualForAnalyseReload(moved.filter, other));
    // A changed keyword does not count as a new filter, whereas changed tags do.
    other.keyword = QStringLiteral("ignored");
    EXPECT_TRUE(AnalyseBillListPage::filtersEqualForAnalyseReload(moved.filter, other));
    other.tagIds = {3};
    EXPECT_FALSE(AnalyseBillListPage::filtersEqualForAnalyseReload(moved.filter, other));
}

TEST_F(AnalyseBillListPageTest, TitlesAndPresetsAreTheItemsAsText)
{
    // These pages are never shown. Title and preset are worked out from the arguments alone,
    // without waiting for a list.
    AnalyseBillListArgs payer = monthArgs(SourceType::Payer, 9);
    auto page = std::make_unique<AnalyseBillListPage>(payer);
    EXPECT_EQ(page->titleText(), QStringLiteral("??"));
    // The payer is preset as text although the source gives a number, while the merchant keeps its
    // numeric id.
    EXPECT_EQ(page->presetBill().payer, QStringLiteral("9"));
    auto merchant = std::make_unique<AnalyseBillListPage>(monthArgs(SourceType::Merchant, 4));
    EXPECT_EQ(merchant->titleText(), QStringLiteral("未知商家"));
    EXPECT_EQ(merchant->presetBill().merchantId, 4);
    auto all = std::make_unique<AnalyseBillListPage>(monthArgs(SourceType::All, 0));
    EXPECT_EQ(all->titleText(), QStringLiteral("账单"));
    // A page over all bills has no item to hand on, so a new bill starts without a type.
    EXPECT_FALSE(all->presetBill().tid.has_value());

    // Refunds are normally left out on a tag page, but asking for type 506 itself must keep them,
    // or that page would be empty. Member pages keep refunds too.
    BillQueryFilter refunds;
    refunds.tids = {506};
    EXPECT_FALSE(AnalyseBillListPage::excludeRefund(SourceType::BillType, refunds));
    EXPECT_TRUE(AnalyseBillListPage::excludeRefund(SourceType::Tag, BillQueryFilter {}));
    EXPECT_FALSE(AnalyseBillListPage::excludeRefund(SourceType::Member, BillQueryFilter {}));
    EXPECT_FALSE(AnalyseBillListPage::excludeShouxufei(SourceType::Tag, BillQueryFilter {}));
}

} // namespace
