/*
 * Checks how the chart controller turns a unit, a date and a filter into a range of bill times,
 * and when it raises its reload tick. The tests arrange the outside state first (time zone, clock,
 * books, stored keys, saved bills), then put a controller in the registry and drive it through its
 * setters. That order matters, because a new controller takes its unit, date and book from the
 * state it finds. The books, the current book and the key-value store are singletons, so the
 * fixture sets them again before each test.
 */
#include "app/data_center.h"
#include "common/clock.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "features/home/chart/bill_analyse_chart_controller.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/dictionary_builders.h"
#include "support/manager_test_support.h"
#include "support/scoped_time_zone.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

using namespace DictionaryBuilders;

namespace {

// Builds a local time, so the value depends on the zone in force at the call. Tests about clock
// changes therefore set their ScopedTimeZone before the first call.
QDateTime chartAt(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms));
}

const QString kChartUnitKey = QString::fromLatin1(BillAnalyseChartController::kStorageUnitKey);

class BillAnalyseChartControllerTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        KeyValueStore::instance().open(testHomePath() + QStringLiteral("/store"));
        // With no stored unit a controller starts on Month, which several tests rely on without
        // setting a unit.
        KeyValueStore::instance().remove(kChartUnitKey);
        useBooks({{1, 1}});
        DataCenter::instance().currentBookId().set(1);
    }
    void TearDown() override
    {
        // The registry is a singleton and owns the controller, so one left here would live on into
        // the next test and still react to changes of the current book. It goes before the clock
        // and the database are taken down.
        PageControllerRegistry::instance().remove<BillAnalyseChartController>();
        Clock::reset();
        ManagerDatabaseTest::TearDown();
    }

    // Replaces the whole book list. Each pair is a book id and the day of the month on which that
    // book's month begins.
    static void useBooks(const QList<std::pair<qint64, int>> &idsAndStartDays)
    {
        QList<BillBookBean> books;
        for (const auto &[id, startDay] : idsAndStartDays) {
            BillBookBean book = makeBook(id);
            book.setStartDay(startDay);
            books.append(book);
        }
        BookManager::instance().setBookListForTest(books);
    }

    // Hands a new controller to the registry, which owns it. Tests call this repeatedly to get one
    // that reads the stored unit and the clock afresh, so a reference from an earlier call must
    // not be used after the next.
    static BillAnalyseChartController &start()
    {
        return PageControllerRegistry::instance().put(std::make_unique<BillAnalyseChartController>());
    }

    // The bill goes to book 1, the fixture's current book. Just its time varies, since the tests
    // here ask where a bill falls and not what it adds up to.
    static void saveBillAt(const QDateTime &time)
    {
        BillBean bill;
        bill.bid = 1;
        bill.tid = 1;
        bill.income = 2;
        bill.amount = 10;
        bill.billTime = time;
        BillController::instance().createOrUpdateBill(bill, false);
    }
};

TEST_F(BillAnalyseChartControllerTest, PeriodsAreHalfOpenAcrossBothClockChanges)
{
    // In 2024 Berlin changes its clocks on 31 March and 27 October, so several ranges below
    // contain a day of 23 or 25 hours. Both ends must still be local midnights.
    const ScopedTimeZone berlin("Europe/Berlin");
    struct Case
    {
        const char *name;
        int startDay;
        QDateTime today;
        AnalyseDateUnit unit;
        QDateTime expectedDate;
        QDateTime start;
        QDateTime end;
    };
    // For months, quarters and years the date is the first day of the calendar period, for weeks
    // the closing Sunday: 27 March, a Wednesday, gives 31 March. The range can begin elsewhere.
    // With start day 10, 5 April still belongs to the period opened on 10 March, though the date
    // is 1 April. With start day 31, 20 May lies in the period that would open on 31 April; as
    // there is no such day, it opens on 1 May.
    const QList<Case> cases = {
        {"start day 10 on the 5th, over the spring change", 10, chartAt(2024, 4, 5, 12), AnalyseDateUnit::Month,
         chartAt(2024, 4, 1), chartAt(2024, 3, 10), chartAt(2024, 4, 10)},
        {"start day 10 on the 15th, over the autumn change", 10, chartAt(2024, 10, 15, 12), AnalyseDateUnit::Month,
         chartAt(2024, 10, 1), chartAt(2024, 10, 10), chartAt(2024, 11, 10)},
        {"start day 31 from a 30-day month", 31, chartAt(2024, 5, 20), AnalyseDateUnit::Month, chartAt(2024, 5, 1),
         chartAt(2024, 5, 1), chartAt(2024, 5, 31)},
        {"start day 1", 1, chartAt(2024, 3, 31, 3), AnalyseDateUnit::Month, chartAt(2024, 3, 1), chartAt(2024, 3, 1),
         chartAt(2024, 4, 1)},
        {"week ending on the spring change", 1, chartAt(2024, 3, 27, 9), AnalyseDateUnit::Week, chartAt(2024, 3, 31),
         chartAt(2024, 3, 25), chartAt(2024, 4, 1)},
        {"week ending on the autumn change, today Sunday", 1, chartAt(2024, 10, 27, 23), AnalyseDateUnit::Week,
         chartAt(2024, 10, 27), chartAt(2024, 10, 21), chartAt(2024, 10, 28)},
        {"quarter", 1, chartAt(2024, 11, 2), AnalyseDateUnit::Quarter, chartAt(2024, 10, 1), chartAt(2024, 10, 1),
         chartAt(2025, 1, 1)},
        {"year", 1, chartAt(2024, 6, 2), AnalyseDateUnit::Year, chartAt(2024, 1, 1), chartAt(2024, 1, 1),
         chartAt(2025, 1, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        useBooks({{1, c.startDay}});
        // The clock is fixed before the controller is made, because construction already derives a
        // date from it.
        const ScopedFixedClock clock(c.today);
        BillAnalyseChartController &controller = start();
        controller.setAnalyseUnit(c.unit);
        EXPECT_EQ(controller.date(), c.expectedDate);
        const BillDateRange range = controller.dateRange();
        EXPECT_EQ(range.start, c.start);
        EXPECT_EQ(range.end, c.end);
    }

    // Two chosen books with different start days have no common month, so the calendar month
    // applies. Book 1 alone would give 10 March to 10 April here, as in the first case above.
    useBooks({{1, 10}, {2, 15}});
    const ScopedFixedClock clock(chartAt(2024, 4, 5));
    BillAnalyseChartController &controller = start();
    controller.setAnalyseUnit(AnalyseDateUnit::Month);
    BillQueryFilter twoBooks = controller.analyseFilter.get();
    twoBooks.bids = {1, 2};
    controller.applyFilter(twoBooks);
    EXPECT_EQ(controller.dateRange(), (BillDateRange {chartAt(2024, 4, 1), chartAt(2024, 5, 1)}));
    controller.setAnalyseUnit(AnalyseDateUnit::All);
    // All has no period: both ends of the range stay unset, a step is refused, and the refused
    // step asks for no reload.
    EXPECT_EQ(controller.dateRange(), BillDateRange {});
    const int tick = controller.reloadTick.get();
    EXPECT_FALSE(controller.stepAnalyseDate(false));
    EXPECT_EQ(controller.reloadTick.get(), tick);
}

TEST_F(BillAnalyseChartControllerTest, ASundayBillAtItsLastHalfSecondFallsInExactlyOneWeek)
{
    const ScopedTimeZone berlin("Europe/Berlin");
    // An end of 23:59:59 would lose this bill, and an inclusive end at the next midnight could
    // count a midnight bill twice. With the end excluded at 28 October 00:00, the bill belongs to
    // 21 to 28 October alone.
    saveBillAt(chartAt(2024, 10, 27, 23, 59, 59, 500));
    const ScopedFixedClock clock(chartAt(2024, 10, 30));
    BillAnalyseChartController &controller = start();
    controller.setAnalyseUnit(AnalyseDateUnit::Week);
    QList<qint64> counts;
    for (int step = 0; step < 3; ++step) {
        // The range is read before the step, so the first count is for the week of 28 October,
        // which holds today, the 30th.
        const BillDateRange range = controller.dateRange();
        BillWhereFilter where;
        where.begin = range.start;
        where.end = range.end;
        // COUNT(*) without grouping yields a row even when no bill matches, so an empty week reads
        // as 0.
        counts.append(BillController::instance()
                          .queryAmountsNow(where, SqlFragment("COUNT(*) AS n"))
                          ->integer(QStringLiteral("n")));
        controller.stepAnalyseDate(false);
    }
    // The week after the bill's, the bill's week, the week before.
    EXPECT_EQ(counts, (QList<qint64> {0, 1, 0}));
}

TEST_F(BillAnalyseChartControllerTest, ForwardStepsStopAtTheNewestBill)
{
    const ScopedTimeZone berlin("Europe/Berlin");
    // An empty table: the newest bill counts as now.
    {
        // The inner scope ends this fixed clock before the cases below set their own.
        const ScopedFixedClock clock(chartAt(2024, 5, 20, 8));
        BillAnalyseChartController &controller = start();
        controller.setAnalyseUnit(AnalyseDateUnit::Month);
        EXPECT_FALSE(controller.stepAnalyseDate(true));
    }
    // The newest bill for all the cases below. It lies in May, in the week of 20 to 26 May, in the
    // second quarter and in 2024.
    saveBillAt(chartAt(2024, 5, 22, 8));
    struct Case
    {
        const char *name;
        QDateTime today;
        AnalyseDateUnit unit;
        bool forward;
        // Empty when the step must be refused. The result is then false, and the date and the tick
        // stay as they were.
        std::optional<QDateTime> movedTo;
    };
    // A month is held back just when it is the newest bill's own, so July may still move to
    // August. A week is held back past the bill as well. The week back from 3 April goes from
    // Sunday 7 April to 31 March; taking off 168 hours instead would land on 30 March at 23:00,
    // because of the lost hour.
    const QList<Case> cases = {
        {"month of the newest bill", chartAt(2024, 5, 25), AnalyseDateUnit::Month, true, std::nullopt},
        {"month after it, no bill yet", chartAt(2024, 7, 10), AnalyseDateUnit::Month, true, chartAt(2024, 8, 1)},
        {"month back over the spring change", chartAt(2024, 4, 10), AnalyseDateUnit::Month, false, chartAt(2024, 3, 1)},
        {"week past the newest bill", chartAt(2024, 5, 29), AnalyseDateUnit::Week, true, std::nullopt},
        {"week before it", chartAt(2024, 5, 15), AnalyseDateUnit::Week, true, chartAt(2024, 5, 26)},
        {"week back onto the spring change", chartAt(2024, 4, 3), AnalyseDateUnit::Week, false, chartAt(2024, 3, 31)},
        {"quarter of the newest bill", chartAt(2024, 6, 1), AnalyseDateUnit::Quarter, true, std::nullopt},
        {"quarter before it", chartAt(2024, 2, 1), AnalyseDateUnit::Quarter, true, chartAt(2024, 4, 1)},
        {"year of the newest bill", chartAt(2024, 2, 1), AnalyseDateUnit::Year, true, std::nullopt},
        {"year back", chartAt(2024, 2, 1), AnalyseDateUnit::Year, false, chartAt(2023, 1, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedFixedClock clock(c.today);
        BillAnalyseChartController &controller = start();
        controller.setAnalyseUnit(c.unit);
        const QDateTime before = controller.date();
        const int tick = controller.reloadTick.get();
        EXPECT_EQ(controller.stepAnalyseDate(c.forward), c.movedTo.has_value());
        EXPECT_EQ(controller.date(), c.movedTo.value_or(before));
        // A step that moves asks for exactly one reload, a refused one for none.
        EXPECT_EQ(controller.reloadTick.get(), tick + (c.movedTo ? 1 : 0));
    }
}

TEST_F(BillAnalyseChartControllerTest, TheUnitIsStoredAndOnlyItsFullFormIsRead)
{
    const ScopedFixedClock clock(chartAt(2024, 6, 12, 10));
    // The bare name is not the stored form, so it is passed over and the unit stays at Month.
    KeyValueStore::instance().write(kChartUnitKey, "Week");
    EXPECT_EQ(start().analyseUnit(), AnalyseDateUnit::Month);

    KeyValueStore::instance().write(kChartUnitKey, "AnalyseDateUnit.Week");
    BillAnalyseChartController &controller = start();
    EXPECT_EQ(controller.analyseUnit(), AnalyseDateUnit::Week);
    // 12 June 2024 is a Wednesday, and the Sunday closing its week is the 16th. Taking the unit
    // from the store at construction does not count as a reload.
    EXPECT_EQ(controller.date(), chartAt(2024, 6, 16));
    EXPECT_EQ(controller.reloadTick.get(), 0);

    controller.setAnalyseUnit(AnalyseDateUnit::Quarter);
    EXPECT_EQ(KeyValueStore::instance().readString(kChartUnitKey), QStringLiteral("AnalyseDateUnit.Quarter"));
    // Written past the controller, which takes the value up when asked to sync. The setter before
    // and this sync raise the tick once each, hence 2 below.
    KeyValueStore::instance().write(kChartUnitKey, "AnalyseDateUnit.Year");
    controller.syncAnalyseUnitFromStorageIfNeeded();
    EXPECT_EQ(controller.analyseUnit(), AnalyseDateUnit::Year);
    EXPECT_EQ(controller.date(), chartAt(2024, 1, 1));
    EXPECT_EQ(controller.reloadTick.get(), 2);
}

TEST_F(BillAnalyseChartControllerTest, TheStoredBlockListIsReadWholeOrNotAtAll)
{
    const QString key = QString::fromLatin1(BillAnalyseChartController::kBlockOrderKey);
    const struct
    {
        // Unset means the key is removed, so that a value from the round before cannot be read.
        std::optional<QString> stored;
        QList<AnalyseBlock> read;
    } cases[] = {
        {std::nullopt, {}},
        {QStringLiteral("[\"typePie\",\"incomeStats\",\"merchantPie\"]"),
         {AnalyseBlock::typePie, AnalyseBlock::incomeStats, AnalyseBlock::merchantPie}},
        // One name that is no block, or one that is no text, spoils the list.
        {QStringLiteral("[\"typePie\",\"pie\"]"), {}},
        {QStringLiteral("[\"typePie\",3]"), {}},
        {QStringLiteral("\"typePie\""), {}},
        {QStringLiteral("not json"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("<none>")).toStdString());
        // The captures live in the lambda, a temporary that ends with this statement, and not in
        // the coroutine itself. The task must therefore finish inside awaitTask.
        awaitTask([&]() -> QCoro::Task<> {
            if (c.stored)
                co_await KVManager::instance().write(key, *c.stored);
            else
                co_await KVManager::instance().remove(key);
        }());
        BillAnalyseChartController &controller = start();
        EXPECT_EQ(controller.storedBlocks(), c.read);
        // The menu keeps its order whatever is stored.
        EXPECT_EQ(BillAnalyseChartController::blockTitles().first(), QStringLiteral("总览&明细"));
        PageControllerRegistry::instance().remove<BillAnalyseChartController>();
    }
    // What is written as a block's name must be read back as the same block, or a saved list would
    // be dropped whole.
    for (AnalyseBlock block : {AnalyseBlock::incomeStats, AnalyseBlock::incomeList, AnalyseBlock::payerPie})
        EXPECT_EQ(analyseBlockFromJson(analyseBlockToJson(block)), block);
}

TEST_F(BillAnalyseChartControllerTest, APickedRangeKeepsItsLastDayAndResetReturnsToTheUnit)
{
    const ScopedTimeZone berlin("Europe/Berlin");
    const ScopedFixedClock clock(chartAt(2024, 3, 12));
    BillAnalyseChartController &controller = start();
    BillQueryFilter picked = controller.analyseFilter.get();
    // The start is cut back to midnight of 5 March and the end moved on to the midnight after 31
    // March, so the last picked day counts in full.
    picked.range = {chartAt(2024, 3, 5, 14), chartAt(2024, 3, 31, 9)};
    controller.applyFilter(picked);
    EXPECT_TRUE(controller.customRange());
    EXPECT_EQ(controller.dateRange(), (BillDateRange {chartAt(2024, 3, 5), chartAt(2024, 4, 1)}));
    // A range that is already exclusive stays as it is.
    picked.range = {chartAt(2024, 3, 1), chartAt(2024, 4, 1)};
    controller.applyFilter(picked);
    EXPECT_EQ(controller.dateRange(), (BillDateRange {chartAt(2024, 3, 1), chartAt(2024, 4, 1)}));
    EXPECT_EQ(controller.reloadTick.get(), 2);

    picked.range = {};
    controller.applyFilter(picked);
    EXPECT_FALSE(controller.customRange());
    // The same days as the picked range before, but now derived from the unit. That is why
    // customRange is checked as well.
    EXPECT_EQ(controller.dateRange(), (BillDateRange {chartAt(2024, 3, 1), chartAt(2024, 4, 1)}));

    picked.tagIds = {4};
    // A range with just a start is a picked range too. The reset must clear it along with the tags
    // and return to the current book.
    picked.range = {chartAt(2024, 1, 1), std::nullopt};
    controller.applyFilter(picked);
    controller.resetAllFilters();
    EXPECT_FALSE(controller.customRange());
    EXPECT_TRUE(controller.analyseFilter.get().tagIds.isEmpty());
    EXPECT_EQ(controller.analyseFilter.get().bids, QList<qint64> {1});
    EXPECT_EQ(controller.analyseUnit(), AnalyseDateUnit::Month);
}

TEST_F(BillAnalyseChartControllerTest, TheBookListFollowsTheCurrentBookOnlyWhileItNamesIt)
{
    useBooks({{3, 1}, {4, 1}, {5, 1}});
    DataCenter::instance().currentBookId().set(3);
    BillAnalyseChartController &controller = start();
    EXPECT_EQ(controller.analyseFilter.get().bids, QList<qint64> {3});

    DataCenter::instance().currentBookId().set(5);
    // Checked without running the event loop: the controller takes up the new book within the call
    // to set, with one reload.
    EXPECT_EQ(controller.analyseFilter.get().bids, QList<qint64> {5});
    EXPECT_EQ(controller.reloadTick.get(), 1);

    BillQueryFilter two = controller.analyseFilter.get();
    two.bids = {3, 4};
    controller.applyFilter(two);
    DataCenter::instance().currentBookId().set(4);
    // A list of two books is a choice of its own and stays, even though it contains the new
    // current book. The controller still notes which book is current.
    EXPECT_EQ(controller.analyseFilter.get().bids, (QList<qint64> {3, 4}));
    EXPECT_EQ(controller.followedBookId(), 4);

    // Choosing exactly the current book follows again.
    two.bids = {4};
    controller.applyFilter(two);
    DataCenter::instance().currentBookId().set(3);
    EXPECT_EQ(controller.analyseFilter.get().bids, QList<qint64> {3});
}

} // namespace
