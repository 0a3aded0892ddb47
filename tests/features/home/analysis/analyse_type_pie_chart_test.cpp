/*
 * Drives the type pie chart block over a small seeded tree of expense types and checks its slices,
 * comparison figures, budget rows and tap target. The fixture writes types and bills first, and a
 * block built afterwards loads them asynchronously, so the tests pump events until a figure
 * arrives before comparing. The compare mode is kept in the key-value store, which outlives a
 * block, so its key is cleared during set-up. Expected sums follow from five bills: three in March
 * 2024, one in February 2024 and one in March 2023.
 */
#include "common/num_extension.h"
#include "core/db/beans/budget_bean.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/budget_manager.h"
#include "features/home/analysis/analyse_level2_list.h"
#include "features/home/analysis/analyse_type_pie_chart.h"
#include "platform/key_value_store.h"
#include "support/dictionary_builders.h"
#include "support/manager_test_support.h"
#include "support/test_environment.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace DictionaryBuilders;

namespace {

// Noon keeps a bill well away from the midnight bounds of the ranges used below.
QDateTime typeAt(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0));
}

class AnalyseTypePieChartTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        KeyValueStore::instance().open(testHomePath() + QStringLiteral("/store"));
        // Both stored settings are dropped so that a block starts from its defaults; the mode 3
        // saved by the compare test would otherwise change which period another block compares
        // with.
        KeyValueStore::instance().remove(QString::fromLatin1(AnalyseTypePieChart::kCompareKey));
        KeyValueStore::instance().remove(QString::fromLatin1(AnalyseTypePieChart::kExpandedKey));
        BookManager::instance().setBookListForTest({makeBook(1)});
        // The same tree goes into the table and into the manager's list, so a query and a name
        // lookup agree. 9002 is the child of 9001; a father of 0 marks a top-level type. The names
        // hold markup on purpose, for the check that labels show it literally.
        for (const auto &[tid, father] : QList<std::pair<qint64, qint64>> {{9001, 0}, {9002, 9001}, {9003, 0}})
            sql().execute(QStringLiteral("INSERT INTO bill_type (tid, fatherTid, name, income) VALUES (?, ?, ?, 2)"),
                          {SqlValue(tid), SqlValue(father), SqlValue(QStringLiteral("<b>t%1</b>").arg(tid))});
        QList<BillTypeBean> types = {makeType(9001, 2), makeType(9002, 2, 0, 9001), makeType(9003, 2)};
        for (BillTypeBean &type : types)
            type.name = QStringLiteral("<b>t%1</b>").arg(*type.tid);
        BillTypeManager::instance().setTypesForTest(types);
        // March gives 50 + 30 = 80 for 9001 with its child and 40 for 9003. February has 20 for
        // 9001 alone, and March 2023 has 100 for 9003 alone, so the key that appears in the
        // figures tells which period was compared.
        bill(9001, 50, typeAt(2024, 3, 3));
        bill(9002, 30, typeAt(2024, 3, 4));
        bill(9003, 40, typeAt(2024, 3, 5));
        bill(9001, 20, typeAt(2024, 2, 5));
        bill(9003, 100, typeAt(2023, 3, 5));
    }

    static void bill(qint64 tid, double amount, const QDateTime &time)
    {
        BillBean bill;
        bill.bid = 1;
        bill.tid = tid;
        bill.income = 2;
        bill.amount = amount;
        bill.billTime = time;
        BillController::instance().createOrUpdateBill(bill, false);
    }

    static BillQueryFilter march()
    {
        BillQueryFilter filter;
        filter.bids = {1};
        // An invalid QTime in a valid QDateTime means midnight, so the range runs from the start
        // of 1 March to the start of 1 April.
        filter.range = {QDateTime(QDate(2024, 3, 1), QTime()), QDateTime(QDate(2024, 4, 1), QTime())};
        return filter;
    }

    // Reduces slices to id and value but keeps their order, so comparing the lists also checks the
    // sorting from large to small.
    static QList<std::pair<qint64, double>> amounts(const QList<PieChartItem> &items)
    {
        QList<std::pair<qint64, double>> list;
        for (const PieChartItem &item : items)
            list.append({item.id, item.value});
        return list;
    }
};

TEST_F(AnalyseTypePieChartTest, CategoriesRollUpAndOpenIntoTheirSubTypes)
{
    AnalyseTypePieChart block(AnalyseDateUnit::Month, march());
    ASSERT_TRUE(processEventsUntil([&block] { return !block.items().isEmpty(); }));
    EXPECT_EQ(amounts(block.items()), (QList<std::pair<qint64, double>> {{9001, 80}, {9003, 40}}));

    block.toggleOpened(9001);
    AnalyseLevel2List *level2 = nullptr;
    ASSERT_TRUE(processEventsUntil([&block, &level2] {
        // The child is looked up again on each pass because the list may not exist yet, and once
        // it exists its rows may still be loading.
        level2 = block.findChild<AnalyseLevel2List *>();
        return level2 && !level2->items().isEmpty();
    }));
    // The opened list splits the 80 into the father's own 50 and the child's 30; the father
    // appears among its own sub types.
    EXPECT_EQ(amounts(level2->items()), (QList<std::pair<qint64, double>> {{9001, 50}, {9002, 30}}));

    // With all types shown, nothing is rolled up: 9001 falls from 80 to its own 50 and 9002
    // becomes a slice of 30 behind 9003. The opened sub list goes away with the roll-up.
    block.setAllTypes(true);
    ASSERT_TRUE(processEventsUntil([&block] { return block.items().size() == 3; }));
    EXPECT_EQ(amounts(block.items()), (QList<std::pair<qint64, double>> {{9001, 50}, {9003, 40}, {9002, 30}}));
    EXPECT_EQ(block.findChild<AnalyseLevel2List *>(), nullptr);

    // Names are shown as the text they are.
    QStringList names;
    for (QLabel *label : block.findChildren<QLabel *>(QStringLiteral("TypeRowName"))) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        names.append(label->text());
    }
    EXPECT_TRUE(names.contains(QStringLiteral("<b>t9001</b>"))) << names.join(QStringLiteral("|")).toStdString();
}

TEST_F(AnalyseTypePieChartTest, CompareFiguresComeFromTheNewestLoad)
{
    AnalyseTypePieChart block(AnalyseDateUnit::Month, march());
    // Slices and comparison load separately, so both have to be in before the figures are read.
    ASSERT_TRUE(processEventsUntil([&block] { return !block.isLoadingCompare() && !block.items().isEmpty(); }));
    EXPECT_EQ(block.compareFigures().value(9001), 20);
    EXPECT_FALSE(block.compareFigures().contains(9003));
    // (80 - 20) / 20 is 300 %. The flag beside the text is true when there is no earlier figure
    // and false for a fall from 20 to 10.
    EXPECT_EQ(AnalyseTypePieChart::compareText(80, 20).first.left(5), QStringLiteral("300%,"));
    EXPECT_TRUE(AnalyseTypePieChart::compareText(40, std::nullopt).second);
    EXPECT_FALSE(AnalyseTypePieChart::compareText(10, 20).second);

    // Same period a year before, then at once the previous period again:
    // only the later load may fill the figures.
    block.setCompareMode(3);
    // No events run between the two calls, so both loads can be under way together. If the result
    // for mode 3 were taken, 9003 would appear with its 100 from the year before.
    block.setCompareMode(1);
    ASSERT_TRUE(processEventsUntil([&block] { return !block.isLoadingCompare(); }));
    EXPECT_EQ(block.compareFigures().value(9001), 20);
    EXPECT_FALSE(block.compareFigures().contains(9003));
    block.setCompareMode(3);
    // Waiting for the key itself proves that the new figures arrived, since the February figures
    // have no 9003.
    ASSERT_TRUE(processEventsUntil([&block] { return block.compareFigures().contains(9003); }));
    EXPECT_EQ(block.compareFigures().value(9003), 100);
    EXPECT_EQ(KeyValueStore::instance().read(QString::fromLatin1(AnalyseTypePieChart::kCompareKey)), 3);
}

TEST_F(AnalyseTypePieChartTest, AQuarterBudgetTakesItsThreeMonths)
{
    // July lies just past the quarter and carries 1000, so a range one month too long would give
    // 1175 in place of 100 + 50 + 25 = 175.
    for (const auto &[month, amount] : QList<std::pair<int, double>> {{4, 100}, {5, 50}, {6, 25}, {7, 1000}}) {
        const QDateTime date = convertToBudgetDBDate(2, QDateTime(QDate(2024, month, 1), QTime()), 1);
        sql().execute(
            QStringLiteral("INSERT INTO budget (type, bid, tid, amount, sort, date) VALUES (2, 1, 9001, ?, 0, ?)"),
            {SqlValue(amount), SqlValue(date.toMSecsSinceEpoch())});
    }
    const QDateTime april(QDate(2024, 4, 1), QTime());
    double quarter = 0;
    for (const BudgetBean &row : AnalyseTypePieChart::budgetRows(1, AnalyseDateUnit::Quarter, april, 9001))
        quarter += row.amount;
    EXPECT_EQ(quarter, 175);
    const QList<BudgetBean> month = AnalyseTypePieChart::budgetRows(1, AnalyseDateUnit::Month, april, 9001);
    ASSERT_EQ(month.size(), 1);
    EXPECT_EQ(month.first().amount, 100);
    // A type without a stored budget still yields a row, with amount 0, so first() is valid here.
    EXPECT_EQ(AnalyseTypePieChart::budgetRows(1, AnalyseDateUnit::Month, april, 9003).first().amount, 0);

    // The arguments are spent, then budget. Spending exactly the budget still reads as 0
    // remaining, yet already sets the flag; 200 against 175 reads as 25 over, and 100 against 175
    // leaves the flag false.
    EXPECT_EQ(AnalyseTypePieChart::budgetText(175, 175),
              std::make_pair(QStringLiteral("剩余") + NumExtension::numCurrencyWithCode(0), true));
    EXPECT_EQ(AnalyseTypePieChart::budgetText(200, 175).first,
              QStringLiteral("超支") + NumExtension::numCurrencyWithCode(25));
    EXPECT_FALSE(AnalyseTypePieChart::budgetText(100, 175).second);
    // The quarter menu offers mode 2 after mode 3; the year menu leaves mode 2 out.
    EXPECT_EQ(AnalyseTypePieChart::compareMenuModes(AnalyseDateUnit::Quarter), (QList<int> {0, 1, 3, 2}));
    EXPECT_EQ(AnalyseTypePieChart::compareMenuModes(AnalyseDateUnit::Year), (QList<int> {0, 1, 3}));
}

TEST_F(AnalyseTypePieChartTest, TapsOpenTheCategoryWithItsKey)
{
    QList<AnalyseBillListArgs> opened;
    // The observer holds a reference to the local list, so it has to be cleared before the test
    // ends or a later page would write into a dead object.
    AnalyseBillListPage::setOpenObserver([&opened](const AnalyseBillListArgs &args) { opened.append(args); });
    AnalyseTypePieChart block(AnalyseDateUnit::Month, march());
    PieChartItem item;
    item.id = 9001;
    block.onTypeTap(item, false);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().filter.tids, QList<qint64> {9001});
    EXPECT_FALSE(opened.first().filter.includeSubType);
    // The key joins type id, sub type flag (0 here), unit and both range bounds in milliseconds,
    // so the same type opened for another period gets a different key.
    EXPECT_EQ(opened.first().key,
              QStringLiteral("type-9001-0-Month-%1-%2")
                  .arg(march().range.start->toMSecsSinceEpoch())
                  .arg(march().range.end->toMSecsSinceEpoch()));
    AnalyseBillListPage::setOpenObserver({});
}

} // namespace
