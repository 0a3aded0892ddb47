// The stock-log and use-record editors over a real database: the presets per
// item type, the kind a log opens with, the save's refusals (nothing written)
// and what it stores, a failing recomputation that leaves no log behind for a
// retry to write twice, and the use sheet's count.
#include "features/functions/item/asset_log_sheet.h"

#include "common/clock.h"
#include "core/db/app_database.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/daos/asset_log_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "features/functions/item/item_database_test.h"
#include "features/functions/item/item_detail_controller.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "widgets/zy_number_input.h"

#include <gtest/gtest.h>

namespace {

// The tests that save fix the clock here, so stored dates can be compared exactly.
const QDateTime kLogNow(QDate(2026, 4, 10), QTime(9, 30));

class AssetLogEditorTest : public ItemDatabaseTest
{
protected:
    // The registry is a singleton, so a controller put into it would outlive the test. It is
    // removed before the base fixture takes down its own part.
    void TearDown() override
    {
        PageControllerRegistry::instance().remove<AssetLogController>();
        ItemDatabaseTest::TearDown();
    }

    // Stores the item, lets its totals be computed and reads the row again, so the returned bean
    // carries what the database holds. The id has to be set before updateAsset, which works on the
    // stored item.
    static AssetBean addItem(qint64 type, double quantity)
    {
        AssetBean item;
        item.type = type;
        item.name = QStringLiteral("纸巾");
        item.quantity = quantity;
        item.totalCost = 20;
        item.aid = dbInstance().dao<AssetBeanDao>().insertFn(item);
        ItemDetailController::updateAsset(item);
        return *dbInstance().dao<AssetBeanDao>().assetOf(*item.aid);
    }
    // Writes a log directly, without the editor and its checks. Quantity and amount keep the sign
    // they are given: a negative quantity takes from the stock.
    static AssetLog storeLog(const AssetBean &item, double quantity, std::optional<double> amount = std::nullopt)
    {
        AssetLog log;
        log.aid = *item.aid;
        log.type = 1;
        log.reason = QStringLiteral("使用");
        log.quantity = quantity;
        log.amount = amount;
        log.date = kLogNow.addDays(-1);
        // The returned log carries its new id, so an editor opened on it changes this row instead
        // of adding one.
        log.alid = dbInstance().dao<AssetLogDao>().insertFn(log);
        // The totals are computed on a copy, as the caller's bean is const. It keeps its old
        // figures; row() reads the new ones.
        AssetBean copy = item.copy();
        ItemDetailController::updateAsset(copy);
        return log;
    }
    // The registry owns the controller and the caller only borrows the reference. The tests open
    // one after another and do not touch an earlier one once the next is open.
    static AssetLogController &open(const AssetBean &item, std::optional<AssetLog> log, QList<AssetLog> custom = {})
    {
        return PageControllerRegistry::instance().put(
            std::make_unique<AssetLogController>(item, std::move(log), std::move(custom)));
    }
    // Logs of type 1 come before those of type 2, whatever their dates. first() and last() on the
    // result depend on that.
    static QList<AssetLog> logsOf(qint64 aid)
    {
        return dbInstance().dao<AssetLogDao>().logsOfType(aid, 1) + dbInstance().dao<AssetLogDao>().logsOfType(aid, 2);
    }
    static AssetBean row(qint64 aid) { return *dbInstance().dao<AssetBeanDao>().assetOf(aid); }
};

TEST_F(AssetLogEditorTest, PresetsFollowTheItemType)
{
    // The three lists run in parallel: for type 6 the first preset is 买入 with +1 and kind 2, and
    // the next is 服用 with -1 and no kind. A missing quantity means the event leaves the stock
    // alone, as for 阅读 and 维修. Types 1, 3 and 9 have no presets.
    const struct
    {
        qint64 type;
        QStringList reasons;
        QList<std::optional<double>> quantities;
        QList<std::optional<qint64>> kinds;
    } cases[] = {
        {5, {"使用", "过期", "赠送"}, {-1.0, -1.0, -1.0}, {std::nullopt, std::nullopt, std::nullopt}},
        {6, {"买入", "服用", "过期", "赠送"}, {1.0, -1.0, -1.0, -1.0}, {2, std::nullopt, std::nullopt, std::nullopt}},
        {8,
         {"卖出", "买入", "借出", "归还", "阅读", "赠送"},
         {-1.0, 1.0, -1.0, 1.0, std::nullopt, -1.0},
         {1, 2, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {2,
         {"卖出", "买入", "借出1", "归还", "维修", "报废/丢失", "赠送"},
         {-1.0, 1.0, -1.0, 1.0, std::nullopt, -1.0, -1.0},
         {1, 2, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {1, {}, {}, {}},
        {3, {}, {}, {}},
        {9, {}, {}, {}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.type);
        AssetBean item;
        item.type = k.type;
        item.aid = 7;
        const QList<AssetLog> presets = commonReasons(item);
        QStringList reasons;
        QList<std::optional<double>> quantities;
        QList<std::optional<qint64>> kinds;
        for (const AssetLog &log : presets) {
            reasons << log.reason.value_or(QString());
            quantities << log.quantity;
            kinds << log.billIncome;
            EXPECT_EQ(log.aid, 7);
            EXPECT_EQ(log.type, 1);
            // A preset may suggest a kind but never an amount; that is left to the user.
            EXPECT_FALSE(log.amount);
        }
        EXPECT_EQ(reasons, k.reasons);
        EXPECT_EQ(quantities, k.quantities);
        EXPECT_EQ(kinds, k.kinds);
    }
}

TEST_F(AssetLogEditorTest, TheKindComesFromTheAmountsSignOrThePreset)
{
    ScopedFixedClock clock(kLogNow);
    const AssetBean item = addItem(4, 3);
    // The log is stored with an amount of -50 and no kind set. The editor has to work out kind 1
    // from the sign and switch the transaction on.
    AssetLog stored = storeLog(item, -1, -50);
    AssetLogController &edited = open(item, stored);
    EXPECT_TRUE(edited.hasTransaction.get());
    EXPECT_EQ(edited.log.get().billIncome, 1);
    EXPECT_EQ(edited.initialPhotos, QStringList {});
    // Another reason turns the amount positive and takes its kind.
    edited.applyChoice(commonReasons(item).at(1));
    EXPECT_EQ(edited.log.get().amount, 50);
    EXPECT_EQ(edited.log.get().billIncome, 2);
    // A custom reason carries no kind: the transaction goes off.
    AssetLog custom;
    custom.reason = QStringLiteral("送人");
    edited.applyChoice(custom);
    EXPECT_FALSE(edited.hasTransaction.get());

    // A copy keeps its amount: without an id the sign still gives the kind.
    AssetLog copy = stored.copyWith(kLogNow);
    // Without an id the save adds a row, so two logs are there afterwards. The controller above
    // was changed but never saved, and the stored log still has its amount.
    copy.alid.reset();
    AssetLogController &copied = open(item, copy);
    EXPECT_TRUE(copied.hasTransaction.get());
    EXPECT_EQ(copied.log.get().billIncome, 1);
    EXPECT_TRUE(awaitTask(copied.onSave()));
    const QList<AssetLog> logs = logsOf(*item.aid);
    ASSERT_EQ(logs.size(), 2);
    // The minus sign survives the round trip: -50 opens as kind 1, and kind 1 is stored as a
    // negative amount again.
    EXPECT_EQ(logs.at(1).amount, -50);

    // The list's use action: a prepared log without amount opens switched off.
    AssetLog use;
    use.aid = *item.aid;
    use.reason = QStringLiteral("使用");
    use.quantity = -1.0;
    AssetLogController &prepared = open(item, use);
    EXPECT_FALSE(prepared.hasTransaction.get());
    EXPECT_FALSE(prepared.isModify());
    // The prepared log had no date, so opening it filled in the current time.
    EXPECT_EQ(prepared.log.get().date, kLogNow);
}

TEST_F(AssetLogEditorTest, RefusalsWriteNothing)
{
    ScopedFixedClock clock(kLogNow);
    const AssetBean item = addItem(4, 2);
    // Stock is now 0: 2 bought, 2 taken by one stored log.
    const AssetLog stored = storeLog(item, -2);
    // What is left is the quantity plus consumed, which is signed and may be missing: 2 + (-2) =
    // 0.
    ASSERT_EQ(row(*item.aid).quantity + row(*item.aid).consumed.value_or(0), 0);
    BillBean expense;
    expense.income = BillKind::expense;
    expense.amount = 30.0;
    // The bill is really stored, so the log can be checked against its kind through the id.
    const qint64 rid = saveBill(expense);

    struct Case
    {
        const char *name;
        // Built when its case runs, from the item, the stored log and the bill id captured by
        // reference.
        std::function<AssetLog()> log;
        QString toast;
    };
    // An edit first gives back what the log took before: 0 + 2 - 3 is -1, hence too little stock.
    // The amount of -30 opens as kind 1, the kind of 卖出, which an expense bill does not match.
    // With no amount the transaction is off, and then a linked bill of either kind has nothing to
    // agree with, so that is refused too.
    const Case cases[] = {
        {"no reason",
         [&] {
             return AssetLog {std::nullopt, *item.aid};
         },
         QStringLiteral("请选择日志类型")},
        {"more than the stock, counting the earlier quantity",
         [&] {
             AssetLog edit = stored;
             edit.quantity = -3.0;
             return edit;
         },
         QStringLiteral("库存不足")},
        {"a linked expense bill on an income log",
         [&] {
             AssetLog linked = stored;
             linked.rid = rid;
             linked.amount = -30.0;
             return linked;
         },
         QStringLiteral("账单收支类型与日志收支类型不一致")},
        {"a linked bill with the transaction off",
         [&] {
             AssetLog linked = stored;
             linked.rid = rid;
             return linked;
         },
         QStringLiteral("账单收支类型与日志收支类型不一致")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Emptied for each case, so that the comparison below proves exactly one message.
        toasts.messages.clear();
        AssetLogController &c = open(item, k.log());
        EXPECT_FALSE(awaitTask(c.onSave()));
        EXPECT_EQ(toasts.messages, QStringList {k.toast});
        // The count is asserted because first() needs a row. The quantity and the bill link show
        // that the refused edit left the stored log alone.
        ASSERT_EQ(logsOf(*item.aid).size(), 1);
        EXPECT_EQ(logsOf(*item.aid).first().quantity, -2);
        EXPECT_EQ(logsOf(*item.aid).first().rid, std::nullopt);
    }

    // The same edit to −2 passes: 0 + 2 − 2 leaves exactly nothing.
    toasts.messages.clear();
    AssetLog same = stored;
    // A remark of blanks only is stored as none, which is checked after the save.
    same.remark = QStringLiteral("   ");
    AssetLogController &c = open(item, same);
    EXPECT_TRUE(awaitTask(c.onSave()));
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("操作成功")});
    EXPECT_EQ(logsOf(*item.aid).first().remark, std::nullopt);

    // A gone item.
    toasts.messages.clear();
    AssetBean missing = item;
    // No item has this id. The log itself has a reason and adds to the stock, so the earlier
    // refusals cannot apply and only the missing item is left to report.
    missing.aid = 9999;
    AssetLogController &lost
        = open(missing, AssetLog {std::nullopt, 9999, std::nullopt, 1, kLogNow, {}, 1.0, QStringLiteral("买入")});
    EXPECT_FALSE(awaitTask(lost.onSave()));
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("物品不存在")});
}

TEST_F(AssetLogEditorTest, TheKindDecidesTheStoredSignAndTheTotalsFollow)
{
    ScopedFixedClock clock(kLogNow);
    const AssetBean item = addItem(7, 1);
    // The amount is typed without a sign and the kind supplies it: 30 becomes -30 for kind 1 and
    // stays 30 for kind 2. Without a kind the transaction is off, and the typed 30 is not stored
    // at all.
    const struct
    {
        std::optional<qint64> kind;
        std::optional<double> typed;
        std::optional<double> stored;
    } cases[] = {
        {1, 30.0, -30.0},
        {2, 30.0, 30.0},
        {std::nullopt, 30.0, std::nullopt},
    };
    for (const auto &k : cases) {
        AssetLogController &c = open(item, std::nullopt);
        c.change([&](AssetLog &log) { log.reason = QStringLiteral("卖出"); });
        if (k.kind) {
            c.setTransaction(true);
            c.setIncome(*k.kind);
        }
        c.setAmount(k.typed);
        // Each of the three rounds adds one to the stock in a log of its own, which makes the 3.0
        // checked after the loop.
        c.setQuantity(1);
        ASSERT_TRUE(awaitTask(c.onSave()));
        const QList<AssetLog> logs = logsOf(*item.aid);
        EXPECT_EQ(logs.last().amount, k.stored);
        EXPECT_EQ(logs.last().quantity, 1.0);
    }
    // The totals count every stock change the saves made.
    EXPECT_EQ(row(*item.aid).consumed, 3.0);
    // An amount typed as 0 clears it.
    AssetLogController &zero = open(item, std::nullopt);
    zero.setAmount(0);
    EXPECT_EQ(zero.log.get().amount, std::nullopt);
    // A stock change of 0 is stored as 0.0, not as none.
    zero.setQuantity(0);
    EXPECT_EQ(zero.log.get().quantity, 0.0);
}

TEST_F(AssetLogEditorTest, AFailingRecomputationLeavesNoLogAndARetryWritesOne)
{
    ScopedFixedClock clock(kLogNow);
    const AssetBean item = addItem(4, 5);
    AssetLogController &c = open(item, std::nullopt);
    c.change([](AssetLog &log) {
        log.reason = QStringLiteral("使用");
        log.quantity = -1.0;
    });
    // Refuses the update of the item's totals but not the writing of the log, so the save fails
    // halfway. It is created after addItem, which updates the item itself and would fail too.
    sql().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_item_totals BEFORE UPDATE ON assets BEGIN "
                                 "SELECT RAISE(ABORT, 'injected'); END"));
    EXPECT_FALSE(awaitTask(c.onSave()));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作失败"));
    // The log written before the failure must be undone with it. If it stayed, a retry would add a
    // second one and the stock would drop twice.
    EXPECT_TRUE(logsOf(*item.aid).isEmpty());
    // The controller must not keep an id from the failed try, or the retry would update a row that
    // is no longer there instead of adding one.
    EXPECT_FALSE(c.isModify());
    sql().execute(QStringLiteral("DROP TRIGGER refuse_item_totals"));
    EXPECT_TRUE(awaitTask(c.onSave()));
    EXPECT_EQ(logsOf(*item.aid).size(), 1);
    // The one use counts once: -1, not -2.
    EXPECT_EQ(row(*item.aid).consumed, -1.0);
}

TEST_F(AssetLogEditorTest, TheUseSheetCountsWholeUsesAndEditsACopy)
{
    ScopedFixedClock clock(kLogNow);
    const AssetBean item = addItem(4, 1);
    AssetLog use = AssetUseLogSheet::newUseLog(item);
    use.quantity = 2.5;
    use.date = kLogNow.addDays(-2);
    // With the id set, the sheets below edit this row instead of adding a record.
    use.alid = dbInstance().dao<AssetLogDao>().insertFn(use);

    {
        AssetUseLogSheet sheet(item, use);
        EXPECT_EQ(sheet.rowTitles(),
                  (QStringList {QStringLiteral("使用时间"), QStringLiteral("使用次数"), QStringLiteral("附图"),
                                QStringLiteral("备注")}));
        auto *count = sheet.findChild<ZyNumberInput *>(QStringLiteral("AssetUseLogCount"));
        ASSERT_NE(count, nullptr);
        // The field shows whole uses, so 2.5 appears as 2. The shown text must not be written back
        // on its own; only a change of the count replaces the stored value, as the next save
        // shows.
        EXPECT_EQ(count->valueText(), QStringLiteral("2"));
        // Saving unchanged keeps 2.5.
        EXPECT_TRUE(awaitTask(sheet.controller()->onSave()));
        EXPECT_EQ(logsOf(*item.aid).first().quantity, 2.5);
    }
    {
        AssetUseLogSheet sheet(item, use);
        // The caller's log still says 2.5 here. The sheet works on its own copy, and the 3 reaches
        // the database only through the save.
        sheet.controller()->setQuantity(3);
        EXPECT_TRUE(awaitTask(sheet.controller()->onSave()));
        EXPECT_EQ(logsOf(*item.aid).first().quantity, 3.0);
        // The caller's log was not touched.
        EXPECT_EQ(use.quantity, 2.5);
    }
    {
        // A new record saved at once is one use at the time it opened; a use
        // log needs no reason.
        AssetUseLogSheet sheet(item, std::nullopt);
        EXPECT_EQ(sheet.rowValue(QStringLiteral("附图")), QStringLiteral("无"));
        EXPECT_TRUE(awaitTask(sheet.controller()->onSave()));
        const QList<AssetLog> uses = dbInstance().dao<AssetLogDao>().logsOfType(*item.aid, 2);
        // The edited record and the new one. The first is dated two days earlier, so the new one
        // is last.
        ASSERT_EQ(uses.size(), 2);
        EXPECT_EQ(uses.last().quantity, 1.0);
        EXPECT_EQ(uses.last().date, kLogNow);
    }
    // The cost of 20 is divided by the uses counted, 3 + 1 = 4, which gives 5. Dividing by the
    // number of records, 2, would give 10.
    EXPECT_EQ(row(*item.aid).extraInfo()->countAvg(), 20.0 / 4);
}

} // namespace
