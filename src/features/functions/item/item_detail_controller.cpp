#include "features/functions/item/item_detail_controller.h"

#include "common/clock.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/beans/asset_log_bean.h"
#include "core/db/change_stream.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/daos/asset_log_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "features/functions/item/item_extra_reading.h"

#include <algorithm>
#include <exception>

namespace {

bool billGone(const std::optional<qint64> &rid)
{
    return rid && !BillController::instance().isBillExistByRid(*rid);
}

} // namespace

void ItemDetailController::updateAsset(AssetBean &asset)
{
    AppDatabase &db = dbInstance();
    const qint64 aid = asset.aid.value_or(0);
    QList<AssetLog> stockLogs = db.dao<AssetLogDao>().logsOfType(aid, 1);

    double costSum = asset.totalCost;
    double quantityA = asset.quantity;
    double quantityB = asset.quantity;
    double adjustment = 0;
    double stockChange = 0;
    for (AssetLog &log : stockLogs) {
        const double q = log.quantity.value_or(0.0);
        if (log.cost.value_or(false)) {
            const double amount = log.amount.value_or(0.0);
            adjustment += amount;
            costSum += amount;
            quantityA += q;
            if (log.quantity && *log.quantity >= 1e-10)
                quantityB += *log.quantity;
        }
        if (billGone(log.rid)) {
            log.rid.reset();
            db.dao<AssetLogDao>().updateFn(log);
        }
        stockChange += q;
    }
    asset.adjustCost = adjustment;
    asset.consumed = stockChange;

    if (quantityA > 0)
        asset.unitPrice = costSum / quantityA;
    else if (quantityB > 0)
        asset.unitPrice = costSum / quantityB;
    else
        asset.unitPrice = 0;

    AssetExtra &extra = *asset.extraInfo();
    if (asset.quantity + stockChange > 0) {
        extra.setUsedEndDate(std::nullopt);
    } else {
        std::optional<QDateTime> newest;
        for (const AssetLog &log : stockLogs) {
            if (log.date && (!newest || *log.date > *newest))
                newest = log.date;
        }
        extra.setUsedEndDate(newest);
    }

    double useCount = 0;
    for (const AssetLog &log : db.dao<AssetLogDao>().logsOfType(aid, 2))
        useCount += log.quantity.value_or(0.0);
    const double cost = asset.totalCost + adjustment;
    extra.setCountAvg(DoubleExtension::isZero(useCount) ? cost : cost / useCount);
    asset.flushExtra();

    if (billGone(asset.rid))
        asset.rid.reset();
    db.dao<AssetBeanDao>().updateFn(asset);
}

QString ItemDetailController::stepText(double step)
{
    QString text = QString::number(step, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

void ItemDetailController::quickUseAddOne(const AssetBean &item)
{
    if (!item.aid || *item.aid <= 0) {
        showToast(translate(QStringLiteral("物品不存在")));
        return;
    }
    try {
        AppDatabase &db = dbInstance();
        const std::optional<AssetBean> fresh = db.dao<AssetBeanDao>().assetOf(*item.aid);
        if (!fresh) {
            showToast(translate(QStringLiteral("物品不存在")));
            return;
        }
        const QDateTime now = Clock::now();
        const int mode = ItemExtraReading::quickUseMode(*fresh);
        const double step = ItemExtraReading::quickUseStep(*fresh);
        if (mode == -1) {
            showToast(translate(QStringLiteral("未设置快速使用")));
            return;
        }
        AssetLog use;
        use.aid = *item.aid;
        use.type = 2;
        use.date = now;
        use.quantity = 1.0;
        use.reason = translate(QStringLiteral("使用"));

        SqlConnection &sql = db.database();
        if (mode == 1) {
            const double remaining = fresh->quantity + fresh->consumed.value_or(0.0) - step;
            if (remaining < 0 && !DoubleExtension::isZero(remaining)) {
                showToast(translate(QStringLiteral("库存不足")));
                return;
            }
            AssetLog stock = use;
            stock.type = 1;
            stock.quantity = -step;
            // The stored form of a log written in a batch carries an unset
            // cost flag as 0, as the log's JSON form does.
            for (AssetLog *log : {&use, &stock})
                log->cost = log->cost.value_or(false);
            // The logs and the totals that follow from them land together:
            // a failing recomputation must not leave logs the totals ignore.
            sql.transaction([&] {
                SqlBatch batch = sql.batch();
                batch.insert(QStringLiteral("asset_log"), AssetLogDao::toRow(use));
                batch.insert(QStringLiteral("asset_log"), AssetLogDao::toRow(stock));
                batch.commit();
                ChangeStream *stream = &db.changeListener();
                sql.afterCommit([stream] { stream->announce(QStringLiteral("asset_log")); });
                AssetBean copy = fresh->copy();
                updateAsset(copy);
            });
            showToast(translateArgs(QStringLiteral("已使用%s%s"),
                                    {stepText(step), translate(ItemExtraReading::unit(*fresh))}));
            return;
        }
        sql.transaction([&] {
            db.dao<AssetLogDao>().insertFn(use);
            AssetBean copy = fresh->copy();
            updateAsset(copy);
        });
        showToast(translate(QStringLiteral("使用次数+1")));
    } catch (const std::exception &error) {
        logError(QStringLiteral("quickUseAddOne"), error);
        showToast(translate(QStringLiteral("操作失败")));
    }
}
