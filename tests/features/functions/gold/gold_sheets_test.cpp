// The sale and gift sheet and the detail sheet of a holding, with the gold
// list page's controller registered as in the application.
#include "features/functions/gold/gold_manager_controller.h"
#include "features/functions/gold/gold_manager_page.h"
#include "features/functions/gold/gold_sheets.h"

#include "common/clock.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/gold_holdings.h"
#include "core/managers/kv_manager.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/local_times.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "widgets/expandable_controller.h"

#include <gtest/gtest.h>

namespace GoldSheetsTests {

class GoldSheetsTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        awaitTask(BookManager::instance().init());
        setToastPresenter(&toasts);
        CashManager::instance().goldPrice().set(450);
        list = std::make_unique<GoldManagerPage>();
    }
    void TearDown() override
    {
        list.reset();
        PageControllerRegistry::instance().clear();
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }

    static AssetBean stored(double quantity, double cost)
    {
        AssetBean gold;
        gold.type = 1;
        gold.name = QStringLiteral("金条");
        gold.quantity = quantity;
        gold.totalCost = cost;
        gold.unitPrice = cost / quantity;
        gold.date = at(2024, 5, 1);
        gold.aid = dbInstance().dao<AssetBeanDao>().insertFn(gold);
        return gold;
    }
    static AssetBean reread(const AssetBean &gold)
    {
        for (const AssetBean &row : dbInstance().dao<AssetBeanDao>().availableAssetsOf(1))
            if (row.aid == gold.aid)
                return row;
        return {};
    }

    RecordingToasts toasts;
    std::unique_ptr<GoldManagerPage> list;
};

TEST_F(GoldSheetsTest, ANewSaleStartsWithTheWholeRemainderAndRefusesBadFigures)
{
    ScopedFixedClock clock(at(2025, 4, 2, 9));
    const AssetBean gold = stored(10, 4000);
    GoldTransactionSheet sheet(gold, 1, std::nullopt, 0, {});
    EXPECT_DOUBLE_EQ(sheet.transaction().quantity, 10);
    EXPECT_EQ(sheet.transaction().date, at(2025, 4, 2, 9));
    EXPECT_FALSE(sheet.applyWeight(10.5));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("重量不能大于剩余重量"));
    for (const double grams : {0.0, -1.0}) {
        EXPECT_FALSE(sheet.applyWeight(grams));
        EXPECT_EQ(toasts.messages.last(), QStringLiteral("请输入正确的黄金重量"));
    }
    EXPECT_DOUBLE_EQ(sheet.transaction().quantity, 10);
    EXPECT_TRUE(sheet.applyAmount(0));
    EXPECT_TRUE(sheet.applyAmount(-0.0000001));
    EXPECT_FALSE(sheet.applyAmount(-1));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请输入正确的金额"));
    EXPECT_TRUE(sheet.applyAmount(4600));

    // A bill of the same day leaves the time; one of another day moves it.
    BillBean same;
    same.rid = 7;
    same.billTime = at(2025, 4, 2, 20);
    sheet.applyBill(same);
    EXPECT_EQ(sheet.transaction().date, at(2025, 4, 2, 9));
    BillBean other;
    other.rid = 8;
    other.billTime = at(2025, 3, 1, 20);
    sheet.applyBill(other);
    EXPECT_EQ(sheet.transaction().date, at(2025, 3, 1, 20));
    EXPECT_EQ(sheet.transaction().rid, 8);

    ASSERT_TRUE(sheet.save());
    const AssetBean sold = reread(gold);
    EXPECT_DOUBLE_EQ(*sold.consumed, 10);
    EXPECT_EQ(GoldHoldings::transactionsOf(sold).first().id.size(), 6);

    // Nothing left: a new one starts at 0 and any weight is refused.
    GoldTransactionSheet empty(sold, 2, std::nullopt, 0, {});
    EXPECT_DOUBLE_EQ(empty.transaction().quantity, 0);
    EXPECT_FALSE(empty.applyWeight(0.5));
}

TEST_F(GoldSheetsTest, AGiftNeedsItsReceiver)
{
    const AssetBean gold = stored(10, 4000);
    GoldTransactionSheet sheet(gold, 2, std::nullopt, 0, {});
    EXPECT_FALSE(sheet.save());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请填写赠送人"));
    sheet.applyName(QStringLiteral("妹妹"));
    EXPECT_TRUE(sheet.save());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作成功"));
}

TEST_F(GoldSheetsTest, DetailFiguresFollowWhatIsLeft)
{
    const AssetBean gold = stored(10, 4000);
    GoldDetailSheet detail(gold, 0, {});
    ASSERT_TRUE(processEventsUntil([&] { return detail.figureTexts().contains(QStringLiteral("当前金价")); }));
    const QStringList figures = detail.figureTexts();
    EXPECT_EQ(figures.value(figures.indexOf(QStringLiteral("预估收益")) + 1).right(6), QStringLiteral("500.00"));
    EXPECT_TRUE(figures.value(figures.indexOf(QStringLiteral("预估收益")) + 1).startsWith(u'+'));
    EXPECT_EQ(figures.value(figures.indexOf(QStringLiteral("收益率")) + 1), QStringLiteral("+12.50%"));
    EXPECT_TRUE(detail.actionNames().contains(QStringLiteral("卖出")));

    // Sold whole for 4800: the gain and no more selling.
    GoldTransaction sale;
    sale.id = QStringLiteral("abcdef");
    sale.quantity = 10;
    sale.amount = 4800;
    list->controller()->updateTransaction(gold, sale);
    ASSERT_TRUE(processEventsUntil([&] { return detail.figureTexts().contains(QStringLiteral("收益")); }));
    EXPECT_EQ(detail.figureTexts().value(detail.figureTexts().indexOf(QStringLiteral("收益率")) + 1),
              QStringLiteral("+20.00%"));
    EXPECT_FALSE(detail.actionNames().contains(QStringLiteral("卖出")));

    // Archived: restore instead of archive.
    list->controller()->onArchiveTap(*detail.shown());
    ASSERT_TRUE(processEventsUntil([&] { return detail.actionNames().contains(QStringLiteral("恢复")); }));

    // The panel state is the next sheet's.
    detail.transactionsPanel()->setExpanded(true);
    GoldDetailSheet next(gold, 0, {});
    EXPECT_TRUE(next.transactionsPanel()->isExpanded());
    next.transactionsPanel()->setExpanded(false);

    // The row gone: the empty view.
    GoldHoldings::deleteHolding(*detail.shown(), false);
    ASSERT_TRUE(processEventsUntil([&] { return !detail.shown().has_value(); }));
    EXPECT_TRUE(detail.actionNames().isEmpty());
}

} // namespace GoldSheetsTests
