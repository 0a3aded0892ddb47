#include "core/beans/bill_query_filter.h"

#include <gtest/gtest.h>

TEST(BillQueryFilterTest, MakersDefaults)
{
    const BillQueryFilter filter;
    EXPECT_TRUE(filter.includeSubType);
    EXPECT_FALSE(filter.chartIncomeList);
    EXPECT_FALSE(filter.range.start || filter.range.end);
    EXPECT_FALSE(filter.income || filter.keyword || filter.localOnly);
}

TEST(BillQueryFilterTest, CopyWithReplacesOnlyWhatIsGiven)
{
    BillQueryFilter filter;
    filter.bids = {3};
    filter.tagIds = {5};
    filter.income = 2;
    filter.keyword = QStringLiteral("tea");
    const QDateTime march(QDate(2024, 3, 1), QTime(0, 0));

    BillQueryFilter copy = filter.copyWith({.income = 1, .range = BillDateRange {march, std::nullopt}});
    EXPECT_EQ(copy.bids, QList<qint64> {3});
    EXPECT_EQ(copy.income, 1);
    EXPECT_EQ(copy.range.start, march);
    EXPECT_EQ(copy.keyword, QStringLiteral("tea"));
    copy.bids.append(4);
    copy.tagIds.append(6);
    EXPECT_EQ(filter.bids, QList<qint64> {3});
    EXPECT_EQ(filter.tagIds, QList<qint64> {5});
    EXPECT_EQ(filter.income, 2);

    // Nothing given: nothing cleared.
    EXPECT_EQ(filter.copyWith({}), filter);
    const BillQueryFilter narrowed
        = filter.copyWith({.chartIncomeList = true, .includeSubType = false, .memberIds = QList<qint64> {2},
                           .merchantIds = QList<qint64> {0}, .payerMids = QList<qint64> {4},
                           .tagIds = QList<qint64> {}, .tids = QList<qint64> {9}});
    EXPECT_TRUE(narrowed.chartIncomeList);
    EXPECT_FALSE(narrowed.includeSubType);
    EXPECT_EQ(narrowed.memberIds, QList<qint64> {2});
    EXPECT_EQ(narrowed.merchantIds, QList<qint64> {0});
    EXPECT_EQ(narrowed.payerMids, QList<qint64> {4});
    EXPECT_TRUE(narrowed.tagIds.isEmpty());
    EXPECT_EQ(narrowed.tids, QList<qint64> {9});
}

TEST(BillQueryFilterTest, MultiBook)
{
    const struct
    {
        QList<qint64> bids;
        bool multi;
    } cases[] = {{{7}, false}, {{}, true}, {{0}, true}, {{7, 8}, true}, {{0, 7}, true}};
    for (const auto &c : cases) {
        BillQueryFilter filter;
        filter.bids = c.bids;
        EXPECT_EQ(filter.multiBook(), c.multi) << c.bids.size();
    }
}
