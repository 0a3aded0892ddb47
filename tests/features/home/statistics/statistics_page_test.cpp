/*
 * Drives the bills page with an in-memory bill source and checks what its table shows after a
 * search. The bills, the all-months switch and the search key are set on the page's controller
 * first, and updateAccountDataSource() then brings them into the table's data source, so the row,
 * header and width checks rest on that order.
 */
#include "features/home/statistics/account_data_source.h"
#include "features/home/statistics/account_grid_view.h"
#include "features/home/statistics/statistics_controller.h"
#include "features/home/statistics/statistics_page.h"
#include "statistics_fixture.h"
#include "support/statistics_reference.h"

#include <gtest/gtest.h>

#include <QHeaderView>

namespace {

class StatisticsPageTest : public ::testing::Test
{
protected:
    void SetUp() override { StatisticsFixture::installCaches(); }
};

TEST_F(StatisticsPageTest, ShowsTheBillsInTheConfiguredColumns)
{
    StatisticsPage page;
    StatisticsController &controller = *page.controller();
    // With all months shown, the row count below depends on the search and not on which month is
    // chosen.
    controller.statisticsViewAllBillsAcrossMonths.set(true);
    QList<BillBean> bills = StatisticsFixture::bills();
    bills[0].tagList->append(StatisticsFixture::tag(std::nullopt, QStringLiteral("已开票")));
    bills[0].tagList->append(StatisticsFixture::tag(std::nullopt, QStringLiteral("第1/3期")));
    controller.setBillSource(std::make_unique<ReferenceStatisticsBillSource>(bills));
    controller.searchKey.set(QStringLiteral(" TAXI "));
    controller.updateAccountDataSource();
    page.resize(2900, 260);
    page.show();
    StatisticsFixture::saveScreenshot(page, QStringLiteral("statistics_page"));

    AccountDataSource &source = *controller.accountDataSource();
    // Only bills that hold the keyword somewhere are listed.
    ASSERT_EQ(source.rowCount(), 2);
    EXPECT_EQ(source.headerData(0, Qt::Horizontal).toString(), QStringLiteral("日期"));
    EXPECT_EQ(page.grid()->columnWidth(source.effectiveColumnIds().indexOf(QStringLiteral("remark"))), 220);
    EXPECT_EQ(page.grid()->verticalHeader()->defaultSectionSize(), AccountGridView::kRowHeight);
}

} // namespace
