#include "features/home/statistics/account_data_source.h"
#include "features/home/statistics/statistics_controller.h"
#include "platform/key_value_store.h"
#include "statistics_fixture.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

const QString kLayoutKey = QString::fromLatin1(StatisticsController::kGridLayoutKey);

class StatisticsControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StatisticsFixture::installCaches();
        KeyValueStore::instance().open(testHomePath() + QStringLiteral("/store"));
        KeyValueStore::instance().remove(kLayoutKey);
    }
};

TEST_F(StatisticsControllerTest, StoredOrderKeepsKnownIdsOnceAndAppendsTheRest)
{
    StatisticsController fresh;
    EXPECT_EQ(fresh.gridColumnOrder(), AccountDataSource::defaultColumnIds());
    EXPECT_EQ(fresh.accountDataSource()->rowCount(), 0);

    KeyValueStore::instance().write(
        kLayoutKey,
        nlohmann::ordered_json(R"({"order":["amount","bogus","time","amount"],"widths":{"remark":300.0}})"));
    StatisticsController stored;
    QStringList expected = {QStringLiteral("amount"), QStringLiteral("time")};
    for (const QString &id : AccountDataSource::defaultColumnIds()) {
        if (!expected.contains(id))
            expected.append(id);
    }
    EXPECT_EQ(stored.gridColumnOrder(), expected);
    EXPECT_EQ(stored.accountDataSource()->columnIds(), expected);

    KeyValueStore::instance().write(kLayoutKey, nlohmann::ordered_json("not json"));
    EXPECT_EQ(StatisticsController().gridColumnOrder(), AccountDataSource::defaultColumnIds());
}

TEST_F(StatisticsControllerTest, ReorderKeepsKnownIdsAndSavesLater)
{
    KeyValueStore::instance().write(kLayoutKey, nlohmann::ordered_json(R"({"order":[],"widths":{"remark":300.0}})"));
    StatisticsController controller;
    controller.applyStatisticsGridColumnReorder(
        {QStringLiteral("remark"), QStringLiteral("nonsense"), QStringLiteral("remark"), QStringLiteral("amount")});
    EXPECT_EQ(controller.gridColumnOrder(), (QStringList {QStringLiteral("remark"), QStringLiteral("amount")}));
    EXPECT_EQ(controller.accountDataSource()->columnIds(), controller.gridColumnOrder());
    // Not yet: the save waits for the drag to settle.
    EXPECT_EQ(KeyValueStore::instance().readString(kLayoutKey),
              QStringLiteral(R"({"order":[],"widths":{"remark":300.0}})"));
    ASSERT_TRUE(processEventsUntil(
        [] { return KeyValueStore::instance().readString(kLayoutKey).contains(QStringLiteral("amount")); }));
    EXPECT_EQ(KeyValueStore::instance().readString(kLayoutKey),
              QStringLiteral(R"({"order":["remark","amount"],"widths":{"remark":300.0}})"));

    controller.applyStatisticsGridColumnReorder({QStringLiteral("bogus")});
    EXPECT_EQ(controller.gridColumnOrder(), QStringList {QStringLiteral("time")});
}

TEST_F(StatisticsControllerTest, DerivedLabelsMoveToTheOtherColumn)
{
    QList<BillBean> bills = StatisticsFixture::bills();
    bills[0].tagList->append(StatisticsFixture::tag(std::nullopt, QStringLiteral("已开票")));
    bills[0].tagList->append(StatisticsFixture::tag(std::nullopt, QStringLiteral("出差")));
    bills[0].tagList->append(StatisticsFixture::tag(std::nullopt, QStringLiteral("  ")));
    StatisticsController controller;
    controller.prepareStatisticsTagColumns(bills);
    ASSERT_EQ(bills[0].tagList->size(), 2);
    EXPECT_TRUE(bills[0].tagList->at(1).tagId.has_value());
    const QList<TagBean> derived = controller.statusTagsByRid().value(1);
    ASSERT_EQ(derived.size(), 1);
    EXPECT_EQ(derived.first().name, QStringLiteral("已开票"));
}

TEST_F(StatisticsControllerTest, GridShowsTheMonthOrAllMonthsMatchingTheSearch)
{
    StatisticsController controller;
    QList<BillBean> bills = StatisticsFixture::bills();
    BillBean april = bills.at(1);
    april.rid = 9;
    april.billTime = QDateTime(QDate(2024, 4, 1), QTime(0, 0));
    bills.append(april);
    controller.setFilteredBills(bills);
    EXPECT_TRUE(controller.displayedBillsForCurrentGrid().isEmpty());
    controller.selectedMonth = QDate(2024, 3, 1);
    EXPECT_EQ(controller.displayedBillsForCurrentGrid().size(), 5);
    controller.statisticsViewAllBillsAcrossMonths.set(true);
    EXPECT_EQ(controller.displayedBillsForCurrentGrid().size(), 6);

    struct Case
    {
        const char *search;
        QList<qint64> rids;
    };
    const QList<Case> cases = {
        {"  TAXI ", {1, 5}}, {"午餐", {1, 3, 4, 5}}, {"招商", {2, 3, 9}},   {"alice", {1}},
        {"爸爸", {1}},       {"收", {2, 9}},         {"转账 x", {3}},       {"-12.50", {1}},
        {"出差报销", {1}},   {"bob", {1}},           {"taxi company", {1}}, {"nothing", {}},
    };
    for (const Case &c : cases) {
        controller.searchKey.set(QString::fromUtf8(c.search));
        QList<qint64> rids;
        for (const BillBean &bill : controller.displayedBillsForCurrentGrid())
            rids.append(*bill.rid);
        EXPECT_EQ(rids, c.rids) << c.search;
    }
}

TEST_F(StatisticsControllerTest, TapsOpenTheBillOrToggleItInBatchMode)
{
    StatisticsController controller;
    controller.statisticsViewAllBillsAcrossMonths.set(true);
    controller.setFilteredBills(StatisticsFixture::bills());
    controller.updateAccountDataSource();
    QList<qint64> opened;
    QObject::connect(&controller, &StatisticsController::billDetailRequested,
                     [&opened](const BillBean &bill) { opened.append(*bill.rid); });
    controller.onTapBillRow(0, 1);
    EXPECT_EQ(opened.size(), 0);
    controller.onTapBillRow(2, 1);
    EXPECT_EQ(opened, QList<qint64> {2});

    controller.statisticsBatchEditMode.set(true);
    controller.updateAccountDataSource();
    AccountDataSource &source = *controller.accountDataSource();
    controller.onTapBillRow(2, 1);
    controller.onTapBillRow(3, 0);
    EXPECT_EQ(controller.batchSelection(), QSet<qint64> {2});
    EXPECT_EQ(source.data(source.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    // The box of the first column goes through the same toggle.
    source.setData(source.index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_TRUE(controller.batchSelection().isEmpty());
    EXPECT_EQ(opened.size(), 1);
}

} // namespace
