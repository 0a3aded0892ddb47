// The item totals against a real database file: each case seeds an item and
// its logs, recomputes, and reads the row back; quick use writes its logs and
// the totals together or not at all.
#include "features/functions/item/item_detail_controller.h"

#include "common/clock.h"
#include "core/db/app_database.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/beans/asset_log_bean.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/daos/asset_log_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "features/functions/item/item_database_test.h"

#include <gtest/gtest.h>

namespace ItemDetailControllerTests {

// The order of these days matters: the newest stock log decides the used-up date, so kDay2 has to
// be later than kDay1. kNow is later than both and serves as the fixed clock.
const QDateTime kDay1(QDate(2026, 3, 1), QTime(9, 0));
const QDateTime kDay2(QDate(2026, 3, 5), QTime(9, 0));
const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0));

// The cases fill this by position, so the field order is part of every table row below. Type 1 is
// a stock change with a signed quantity, type 2 a use. Fields left out are passed on as unset.
struct Log
{
    qint64 type = 1;
    std::optional<double> quantity;
    std::optional<double> amount;
    // Only when this is true do the log's amount and quantity enter the cost and the unit price.
    // Unset behaves like false there.
    std::optional<bool> cost;
    std::optional<QDateTime> date;
    std::optional<qint64> rid;
};

class ItemTotalsTest : public ItemDatabaseTest
{
protected:
    static qint64 addItem(double quantity, double totalCost, const std::function<void(AssetExtra &)> &extra = {},
                          std::optional<qint64> rid = std::nullopt)
    {
        AssetBean item;
        item.type = 4;
        item.name = QStringLiteral("洗衣液");
        item.quantity = quantity;
        item.totalCost = totalCost;
        item.rid = rid;
        if (extra) {
            // The callback changes the parsed extra data. flushExtra must follow before the
            // insert, so that the row is saved with those changes.
            extra(*item.extraInfo());
            item.flushExtra();
        }
        return dbInstance().dao<AssetBeanDao>().insertFn(item);
    }

    static qint64 addLog(qint64 aid, const Log &spec)
    {
        AssetLog log;
        log.aid = aid;
        log.type = spec.type;
        log.quantity = spec.quantity;
        log.amount = spec.amount;
        log.cost = spec.cost;
        log.date = spec.date;
        log.rid = spec.rid;
        return dbInstance().dao<AssetLogDao>().insertFn(log);
    }

    // Only the bill's id and its existence matter to these tests, so the other values are
    // arbitrary.
    static qint64 addBill()
    {
        return sql().rawInsert(QStringLiteral("INSERT INTO bill_record (income, amount, billTime) VALUES (0, 1, 0)"));
    }

    // The optional is dereferenced without a check, so the id must belong to an existing item.
    static AssetBean row(qint64 aid) { return *dbInstance().dao<AssetBeanDao>().assetOf(aid); }

    // The bean handed to updateAsset is dropped afterwards. Tests look at row() again, so they see
    // what reached the database and not what changed in memory.
    static void recompute(qint64 aid)
    {
        AssetBean item = row(aid);
        ItemDetailController::updateAsset(item);
    }

    static qint64 logCount(qint64 aid)
    {
        // count(*) yields one row even when the item has no logs, so first() always has something
        // to read.
        return sql().rawQuery(QStringLiteral("SELECT count(*) AS n FROM asset_log WHERE aid = ?1"), {aid})
            .first()
            .integer(QStringLiteral("n"));
    }

};

struct TotalsCase
{
    const char *name;
    double quantity;
    double totalCost;
    QList<Log> logs;
    // The remaining fields are the expected results: the summed amounts of the cost-bearing logs,
    // the signed sum of the stock quantities, and the figures derived from them.
    double adjustCost;
    double consumed;
    double unitPrice;
    std::optional<QDateTime> usedEndDate;
    // 0 when the key is absent.
    double countAvg;
};

TEST_F(ItemTotalsTest, RecomputesFromTheLogs)
{
    // In the first case the cost is 100 + 120 = 220 and the price 220 / (2 + 3) = 44, as the
    // withdrawal of 4 bears no cost. Consumption is 3 - 4 = -1, so one remains and no used-up date
    // is set. One use gives 220 per use. Without use logs the divisor is 1 as well, and a use log
    // of 3 counts as three uses: 90 / 3 = 30.
    const QList<TotalsCase> cases {
        {"worked example", 2, 100,
         {{1, 3.0, 120.0, true, kDay1}, {1, -4.0, std::nullopt, false, kDay2}, {2, 1.0}}, 120, -1, 44, std::nullopt,
         220},
        {"no logs", 2, 100, {}, 0, 0, 50, std::nullopt, 100},
        {"quantity 0, no logs", 0, 30, {}, 0, 0, 0, std::nullopt, 30},
        // A = 2 + 3 - 6 is negative: the price falls back to the positive
        // cost-bearing quantities, 130 / (2 + 3).
        {"stock sold back", 2, 100, {{1, 3.0, 60.0, true, kDay1}, {1, -6.0, -30.0, true, kDay2}}, 30, -3, 26, kDay2,
         130},
        {"plain withdrawal", 4, 100, {{1, -1.0, 5.0, false, kDay1}}, 0, -1, 25, std::nullopt, 100},
        {"stock exactly 0", 2, 10, {{1, -2.0, std::nullopt, std::nullopt, kDay1}}, 0, -2, 5, kDay1, 10},
        // The newest stock log of any sign gives the date; restocking ends it.
        {"restocked", 2, 10, {{1, -2.0, std::nullopt, std::nullopt, kDay1}, {1, 1.0, std::nullopt, false, kDay2}}, 0,
         -1, 5, std::nullopt, 10},
        {"used up, undated logs", 1, 10, {{1, -1.0}}, 0, -1, 10, std::nullopt, 10},
        {"a use log of 3", 1, 90, {{2, 3.0}}, 0, 0, 90, std::nullopt, 30},
        {"nothing spent", 1, 0, {{2, 1.0}}, 0, 0, 0, std::nullopt, 0},
    };
    for (const TotalsCase &c : cases) {
        // All cases share one database and one test body, so the trace names the case that failed.
        SCOPED_TRACE(c.name);
        const qint64 aid = addItem(c.quantity, c.totalCost);
        for (const Log &log : c.logs)
            addLog(aid, log);
        recompute(aid);
        const AssetBean item = row(aid);
        // No case expects -99, so a column left null fails here and is not mistaken for a 0.
        EXPECT_DOUBLE_EQ(item.adjustCost.value_or(-99), c.adjustCost);
        EXPECT_DOUBLE_EQ(item.consumed.value_or(-99), c.consumed);
        EXPECT_DOUBLE_EQ(item.unitPrice, c.unitPrice);
        EXPECT_EQ(item.extraInfo()->usedEndDate(), c.usedEndDate);
        EXPECT_DOUBLE_EQ(item.extraInfo()->countAvg(), c.countAvg);
        // An average of 0 is not stored as a number: the key has to be missing from the extra
        // data.
        EXPECT_EQ(item.extraInfo()->map().contains("count_avg"), c.countAvg != 0);
    }
}

TEST_F(ItemTotalsTest, ClearsLinksToDeletedBillsOfStockLogsAndTheItem)
{
    const qint64 kept = addBill();
    const qint64 gone = addBill();
    const qint64 aid = addItem(1, 10, {}, gone);
    // One log of each kind points to the bill about to go, and one stock log points to the bill
    // that stays. This shows that links are cleared by whether the bill exists, not wholesale.
    const qint64 staleStock = addLog(aid, {1, 1.0, 5.0, true, kDay1, gone});
    const qint64 liveStock = addLog(aid, {1, 1.0, 5.0, true, kDay1, kept});
    const qint64 staleUse = addLog(aid, {2, 1.0, std::nullopt, std::nullopt, kDay1, gone});
    // Deleting by plain SQL leaves the links in the logs and the item dangling, which is the state
    // the recomputation has to clean up.
    sql().execute(QStringLiteral("DELETE FROM bill_record WHERE rid = ?1"), {gone});

    recompute(aid);

    AssetLogDao &logs = dbInstance().dao<AssetLogDao>();
    auto ridOf = [&](qint64 alid) {
        return sql().rawQuery(QStringLiteral("SELECT rid FROM asset_log WHERE alid = ?1"), {alid})
            .first()
            .optInteger(QStringLiteral("rid"));
    };
    EXPECT_EQ(ridOf(staleStock), std::nullopt);
    EXPECT_EQ(ridOf(liveStock), kept);
    EXPECT_EQ(ridOf(staleUse), gone) << "use logs keep their links";
    EXPECT_EQ(row(aid).rid, std::nullopt);
    // Both stock logs are still there: only the link is cleared, never the log itself.
    EXPECT_EQ(logs.logsOfType(aid, 1).size(), 2);
}

TEST_F(ItemTotalsTest, QuickUseRefusalsWriteNothing)
{
    ScopedFixedClock clock(kNow);
    const qint64 unset = addItem(3, 30);
    // A stock of 0.4 doesn't cover a step of 0.5, so the use is refused as a whole and no smaller
    // amount is taken.
    const qint64 short_ = addItem(0.4, 30, [](AssetExtra &e) {
        e.setQuickUseMode(1);
        e.setQuickUseStep(0.5);
    });
    // An item without an id and one whose id has no row get the same message.
    AssetBean noId;
    ItemDetailController::quickUseAddOne(noId);
    AssetBean missing;
    missing.aid = 9999;
    ItemDetailController::quickUseAddOne(missing);
    ItemDetailController::quickUseAddOne(row(unset));
    ItemDetailController::quickUseAddOne(row(short_));
    // The order of the messages is the order of the four calls, so each refusal is tied to its own
    // cause.
    EXPECT_EQ(toasts.messages, (QStringList {QStringLiteral("物品不存在"), QStringLiteral("物品不存在"),
                                             QStringLiteral("未设置快速使用"), QStringLiteral("库存不足")}));
    EXPECT_EQ(logCount(unset) + logCount(short_), 0);
}

TEST_F(ItemTotalsTest, QuickUseTakesTheStepAndDatesTheUsedUpDay)
{
    ScopedFixedClock clock(kNow);
    // The step equals the whole stock, so a single use brings it to exactly 0 and must also set
    // the used-up date.
    const qint64 aid = addItem(0.5, 30, [](AssetExtra &e) {
        e.setQuickUseMode(1);
        e.setQuickUseStep(0.5);
        e.setUnit(QStringLiteral("瓶"));
    });
    AssetBean stale = row(aid);
    stale.quantity = 100; // only the id counts: the row is read afresh
    ItemDetailController::quickUseAddOne(stale);
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("已使用0.5瓶")});

    // Ordering by alid gives the order of writing: the use log first, then the withdrawal.
    const QList<SqlRow> logs = sql().rawQuery(
        QStringLiteral("SELECT type, quantity, cost, date, reason FROM asset_log WHERE aid = ?1 ORDER BY alid"), {aid});
    ASSERT_EQ(logs.size(), 2);
    EXPECT_EQ(logs[0].integer(QStringLiteral("type")), 2);
    // The use log counts one use whatever the step is. The step of 0.5 appears only in the stock
    // log, with a minus sign.
    EXPECT_DOUBLE_EQ(logs[0].real(QStringLiteral("quantity")), 1.0);
    EXPECT_EQ(logs[0].optFlag(QStringLiteral("cost")), false);
    EXPECT_EQ(logs[0].text(QStringLiteral("reason")), QStringLiteral("使用"));
    EXPECT_EQ(logs[1].integer(QStringLiteral("type")), 1);
    EXPECT_DOUBLE_EQ(logs[1].real(QStringLiteral("quantity")), -0.5);
    // Marked as bearing no cost, the withdrawal leaves the cost and the unit price alone.
    EXPECT_EQ(logs[1].optFlag(QStringLiteral("cost")), false);
    EXPECT_EQ(logs[1].integer(QStringLiteral("date")), kNow.toMSecsSinceEpoch());

    const AssetBean item = row(aid);
    EXPECT_DOUBLE_EQ(item.consumed.value_or(-1), -0.5);
    // The stock is 0.5 - 0.5 = 0, so the date of the withdrawal, here the fixed time, becomes the
    // used-up date.
    EXPECT_EQ(item.extraInfo()->usedEndDate(), kNow);
    EXPECT_DOUBLE_EQ(item.extraInfo()->countAvg(), 30);
}

TEST_F(ItemTotalsTest, QuickUseCountModeWritesOnlyTheUseLog)
{
    ScopedFixedClock clock(kNow);
    // The quantity is 0 and the use still goes through: mode 0 only counts uses and doesn't look
    // at the stock.
    const qint64 aid = addItem(0, 40, [](AssetExtra &e) { e.setQuickUseMode(0); });
    ItemDetailController::quickUseAddOne(row(aid));
    ItemDetailController::quickUseAddOne(row(aid));
    EXPECT_EQ(toasts.messages, (QStringList {QStringLiteral("使用次数+1"), QStringLiteral("使用次数+1")}));
    const QList<SqlRow> logs =
        sql().rawQuery(QStringLiteral("SELECT type, cost FROM asset_log WHERE aid = ?1"), {aid});
    ASSERT_EQ(logs.size(), 2);
    for (const SqlRow &log : logs) {
        EXPECT_EQ(log.integer(QStringLiteral("type")), 2);
        // In this mode the cost flag stays null, where the stock mode writes false.
        EXPECT_EQ(log.optFlag(QStringLiteral("cost")), std::nullopt);
    }
    // Two uses share the cost: 40 / 2 = 20.
    EXPECT_DOUBLE_EQ(row(aid).extraInfo()->countAvg(), 20);
}

TEST_F(ItemTotalsTest, AFailingRecomputationLeavesNothingWritten)
{
    ScopedFixedClock clock(kNow);
    const qint64 stockMode = addItem(2, 30, [](AssetExtra &e) { e.setQuickUseMode(1); });
    const qint64 countMode = addItem(2, 30, [](AssetExtra &e) { e.setQuickUseMode(0); });
    const AssetBean before = row(stockMode);
    // The trigger fails every update of an item, a step that comes after the logs are inserted.
    // ABORT undoes only the failing statement, so the logs vanish only if they share a transaction
    // with the update and it is rolled back.
    sql().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_item_update BEFORE UPDATE ON assets BEGIN "
                                 "SELECT RAISE(ABORT, 'injected'); END"));
    ItemDetailController::quickUseAddOne(row(stockMode));
    ItemDetailController::quickUseAddOne(row(countMode));
    sql().execute(QStringLiteral("DROP TRIGGER refuse_item_update"));
    EXPECT_EQ(toasts.messages, (QStringList {QStringLiteral("操作失败"), QStringLiteral("操作失败")}));
    // Both modes are checked, as one writes two logs before the failure and the other just one.
    EXPECT_EQ(logCount(stockMode) + logCount(countMode), 0);
    EXPECT_EQ(row(stockMode).consumed, before.consumed);
    EXPECT_EQ(row(stockMode).extra, before.extra);
}

TEST(ItemQuickUseStep, WritesAtMostSixDecimals)
{
    EXPECT_EQ(ItemDetailController::stepText(1), QStringLiteral("1"));
    EXPECT_EQ(ItemDetailController::stepText(0.5), QStringLiteral("0.5"));
    // The seventh decimal is rounded, not cut off: 0.1234567 becomes 0.123457, where cutting would
    // give 0.123456.
    EXPECT_EQ(ItemDetailController::stepText(0.1234567), QStringLiteral("0.123457"));
    EXPECT_EQ(ItemDetailController::stepText(2.50), QStringLiteral("2.5"));
}

} // namespace ItemDetailControllerTests
