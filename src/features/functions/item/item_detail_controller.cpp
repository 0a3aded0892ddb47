/*
 * Recomputes an item's derived figures from its logs and backs the item's detail page: live state,
 * fact lists, and the taps that add, edit, copy, delete and archive. Log type 1 changes stock,
 * with signed quantities, and log type 2 counts uses. Quick use and log deletion write the log
 * change first and then run updateAsset inside the same transaction, because updateAsset reads the
 * logs back from the database. The page's item and logs come from two database streams started in
 * onInit, and the list and total getters compute from that state on each call.
 */
#include "features/functions/item/item_detail_controller.h"

#include "app/data_center.h"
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
#include "features/functions/item/asset_log_sheet.h"
#include "features/functions/item/item_edit_page.h"
#include "features/functions/item/item_extra_reading.h"
#include "features/functions/item/item_manager_controller.h"
#include "common/confirm_dialog.h"
#include "common/date_time_utils.h"
#include "core/controllers/notification_helper.h"
#include "core/db/watched_query.h"
#include "core/http/apis.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/responsive_navigator.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <exception>

namespace {

// An absent link counts as not gone, so callers clear a link only when it names a bill that no
// longer exists.
bool billGone(const std::optional<qint64> &rid)
{
    return rid && !BillController::instance().isBillExistByRid(*rid);
}

} // namespace

// Rebuilds the totals from the stored logs rather than adjusting the old ones, so running it twice
// gives the same result. It changes the caller's bean and saves it; callers pass a copy of the
// item they hold.
void ItemDetailController::updateAsset(AssetBean &asset)
{
    AppDatabase &db = dbInstance();
    const qint64 aid = asset.aid.value_or(0);
    QList<AssetLog> stockLogs = db.dao<AssetLogDao>().logsOfType(aid, 1);

    // Logs flagged as cost add their amount to the purchase cost. quantityA nets all their
    // quantities, while quantityB counts just the positive ones, as a fallback divisor.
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
        // A log whose bill has vanished loses its link and is saved at once, so the row stops
        // pointing at nothing.
        if (billGone(log.rid)) {
            log.rid.reset();
            db.dao<AssetLogDao>().updateFn(log);
        }
        stockChange += q;
    }
    asset.adjustCost = adjustment;
    asset.consumed = stockChange;

    // With 100 paid for 10 and a cost log of 20 for 5 more, the price is 120 / 15 = 8. With 100
    // paid for 2 and a cost log of 20 and quantity -2, quantityA is 0, so quantityB gives 120 / 2
    // = 60. No positive quantity at all gives 0 instead of a division by zero.
    if (quantityA > 0)
        asset.unitPrice = costSum / quantityA;
    else if (quantityB > 0)
        asset.unitPrice = costSum / quantityB;
    else
        asset.unitPrice = 0;

    AssetExtra &extra = *asset.extraInfo();
    // Using up stock is logged as a negative quantity, so the sum is what remains: 10 with logs of
    // -3 and +2 leaves 9. Restocking a used-up item clears its end date again.
    if (asset.quantity + stockChange > 0) {
        extra.setUsedEndDate(std::nullopt);
    } else {
        // The latest dated stock log, whichever way it moved the stock, marks the end. If no log
        // has a date, the end date is left unset.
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
    // Cost per use: 300 paid plus 60 of adjustments over 12 uses gives 30. An unused item shows
    // its whole cost, which also avoids dividing by zero.
    const double cost = asset.totalCost + adjustment;
    extra.setCountAvg(DoubleExtension::isZero(useCount) ? cost : cost / useCount);
    // Has to follow the last change to the extra values and precede saving the row.
    asset.flushExtra();

    if (billGone(asset.rid))
        asset.rid.reset();
    db.dao<AssetBeanDao>().updateFn(asset);
}

QString ItemDetailController::stepText(double step)
{
    // Six decimals, then trailing zeros and a bare point go: 1.5 passes through "1.500000" to
    // "1.5", and 10 stops at the point, keeping its own zero. A tiny negative such as -0.0000001
    // rounds to "-0", which is shown as "0".
    QString text = QString::number(step, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// Records one use and, in mode 1, takes the configured step from stock as well. Failures end in a
// toast and are not thrown to the caller.
void ItemDetailController::quickUseAddOne(const AssetBean &item)
{
    if (!item.aid || *item.aid <= 0) {
        showToast(translate(QStringLiteral("物品不存在")));
        return;
    }
    try {
        AppDatabase &db = dbInstance();
        // The caller's item may be older than the stored row, so the mode, step and remaining
        // stock are all taken from a fresh read.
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
            // Consumed is a signed sum, normally negative, hence the plus: 5 with consumed -4 and
            // step 1 leaves 0 and is allowed. The zero test lets through a minute negative left by
            // rounding, as when 0.3 is used up in steps of 0.1.
            const double remaining = fresh->quantity + fresh->consumed.value_or(0.0) - step;
            if (remaining < 0 && !DoubleExtension::isZero(remaining)) {
                showToast(translate(QStringLiteral("库存不足")));
                return;
            }
            // Copied from the use log so both share the item, time and reason; only the type and
            // quantity differ.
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
                // Listeners are told once the commit is done, so that a query they rerun finds the
                // new logs. The pointer is captured by value because the callback outlives this
                // lambda's locals.
                sql.afterCommit([stream] { stream->announce(QStringLiteral("asset_log")); });
                // Runs after the batch is written, so the recomputed totals include both new logs.
                AssetBean copy = fresh->copy();
                updateAsset(copy);
            });
            showToast(translateArgs(QStringLiteral("已使用%s%s"),
                                    {stepText(step), translate(ItemExtraReading::unit(*fresh))}));
            return;
        }
        // Other modes count the use alone and leave stock untouched, so no remaining amount is
        // checked.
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

// ---- the open detail page's state ----

namespace {

// Optional keys are present only when they have something to show, so a reader of the map must
// test for them.
QVariantMap itemFact(const QString &text, const QString &value, const QString &unit = QString(),
                     const std::optional<QColor> &color = std::nullopt, const QString &subValue = QString())
{
    QVariantMap fact {{QStringLiteral("text"), text}, {QStringLiteral("value"), value}};
    if (!unit.isEmpty())
        fact.insert(QStringLiteral("unit"), unit);
    if (color)
        fact.insert(QStringLiteral("color"), *color);
    if (!subValue.isEmpty())
        fact.insert(QStringLiteral("subValue"), subValue);
    return fact;
}

QString itemFactDay(const QDateTime &date)
{
    return formatDateSkeleton(date.date(), QStringLiteral("yMd"), DataCenter::instance().languageCode());
}

// Falls back to an empty list when no manager is registered or reading its groups fails, so the
// editor can still be opened.
QList<ItemGroup> itemEditorGroups()
{
    try {
        if (auto *manager = PageControllerRegistry::instance().find<ItemManagerController>())
            return manager->specialItemGroups();
    } catch (const std::exception &error) {
        logError(QStringLiteral("item editor groups"), error);
    }
    return {};
}

// Undated logs get the smallest possible time and sink to the end; logs with equal times keep
// their incoming order.
void sortNewestFirst(QList<AssetLog> &logs)
{
    std::stable_sort(logs.begin(), logs.end(), [](const AssetLog &a, const AssetLog &b) {
        const qint64 left = a.date ? a.date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        const qint64 right = b.date ? b.date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        return left > right;
    });
}

} // namespace

ItemDetailController::ItemDetailController(AssetBean shown)
{
    item.replace(std::move(shown));
}

ItemDetailController::~ItemDetailController() = default;

// Both streams are bound to the id the item has at this moment. Replacing the item later does not
// redirect them to another row.
void ItemDetailController::onInit()
{
    const qint64 aid = item.get().aid.value_or(0);
    AppDatabase &db = dbInstance();
    itemQuery_ = db.dao<AssetBeanDao>().streamOf(aid);
    itemQuery_->listen(this, [this](const std::optional<AssetBean> &row) {
        // A deleted row leaves the last item shown.
        if (row)
            item.replace(*row);
    });
    logsQuery_ = db.dao<AssetLogDao>().logsOf(aid);
    logsQuery_->listen(this, [this](const QList<AssetLog> &rows) { logs.replace(rows); });
}

// Stock logs, newest first, closed by an entry built here from the item itself to stand for its
// creation.
QList<AssetLog> ItemDetailController::assetLogs() const
{
    QList<AssetLog> stock;
    for (const AssetLog &log : logs.get())
        if (log.type == 1)
            stock.append(log);
    sortNewestFirst(stock);
    const AssetBean &shown = item.get();
    AssetLog creation;
    // Marks the entry as one without a stored row; it exists just in this list and is rebuilt on
    // each call.
    creation.alid = 0;
    creation.aid = shown.aid.value_or(0);
    creation.type = 1;
    creation.date = shown.date;
    creation.amount = shown.totalCost;
    creation.quantity = shown.quantity;
    creation.reason = translate(QStringLiteral("创建"));
    creation.rid = shown.rid;
    // Appended after sorting, so creation stays last even when a log carries an earlier date.
    stock.append(creation);
    return stock;
}

QList<AssetLog> ItemDetailController::useLogs() const
{
    QList<AssetLog> uses;
    for (const AssetLog &log : logs.get())
        if (log.type == 2)
            uses.append(log);
    sortNewestFirst(uses);
    return uses;
}

// Each log is cut to a whole number before it is added, so two logs of 1.5 count as 2, not 3.
int ItemDetailController::totalUsedCount() const
{
    int total = 0;
    for (const AssetLog &log : logs.get()) {
        const double quantity = log.quantity.value_or(0);
        // NaN fails the comparison with zero and infinity fails isfinite. Capping a log at 1e9
        // keeps its conversion to int within range.
        if (log.type == 2 && quantity > 0 && !DoubleExtension::isZero(quantity) && std::isfinite(quantity))
            total += int(std::min(quantity, 1e9));
    }
    return total;
}

// Everything ever acquired, not what is left: a start of 10 with logs of +5 and -3 gives 15.
double ItemDetailController::totalQuantity() const
{
    double total = item.get().quantity;
    for (const AssetLog &log : logs.get()) {
        const double quantity = log.quantity.value_or(0);
        if (log.type == 1 && quantity > 0 && !DoubleExtension::isZero(quantity))
            total += quantity;
    }
    return total;
}

QList<QVariantMap> ItemDetailController::validInfo() const
{
    return validInfoAt(Clock::now());
}

// Chooses the facts by item type, and a type without a case yields an empty list. The current time
// is passed in, but it affects the warranty's day count alone; the expiry colour and description
// come from the item.
QList<QVariantMap> ItemDetailController::validInfoAt(const QDateTime &now) const
{
    const AssetBean &shown = item.get();
    const AssetExtra &values = *shown.extraInfo();
    const std::optional<QColor> expiry = shown.validToColor();
    const QString periodValue = values.periodValue();
    QList<QVariantMap> facts;
    switch (shown.type) {
    case 7:
    case 6:
    case 4:
        if (shown.createTime)
            facts << itemFact(translate(QStringLiteral("生产日期")), itemFactDay(*shown.createTime));
        if (shown.updateTime)
            facts << itemFact(translate(QStringLiteral("有效期至")), itemFactDay(*shown.updateTime), QString(), expiry);
        if (!periodValue.isEmpty())
            facts << itemFact(translate(QStringLiteral("有效期")), periodValue, values.periodUnit());
        break;
    case 2: {
        // The start date stands in for a missing period, and just when the end date is known too.
        if (periodValue.isEmpty()) {
            if (shown.createTime && shown.updateTime)
                facts << itemFact(translate(QStringLiteral("保修起始")), itemFactDay(*shown.createTime));
        } else {
            facts << itemFact(translate(QStringLiteral("保修期")), periodValue, values.periodUnit());
        }
        if (shown.updateTime) {
            facts << itemFact(translate(QStringLiteral("保修截止")), itemFactDay(*shown.updateTime), QString(), expiry);
            // Calendar days, as the colour counts them: a warranty that ended
            // yesterday evening has been over for a day.
            const qint64 days = now.date().daysTo(shown.updateTime->date());
            // The sign picks the label and the number is shown without it: an end on 7 May seen on
            // 10 May gives -3, shown as expired with 3 days. On the last day itself it reads 0
            // days remaining.
            facts << itemFact(translate(days < 0 ? QStringLiteral("保修过期") : QStringLiteral("保修剩余")),
                              QString::number(std::abs(days)), translate(QStringLiteral("天")), expiry);
        }
        break;
    }
    case 5:
        if (shown.createTime)
            facts << itemFact(translate(QStringLiteral("生效时间")), itemFactDay(*shown.createTime));
        if (shown.updateTime)
            facts << itemFact(translate(QStringLiteral("过期时间")), itemFactDay(*shown.updateTime), QString(), expiry,
                              shown.validToDesc());
        if (!periodValue.isEmpty())
            facts << itemFact(translate(QStringLiteral("有效期")), periodValue, values.periodUnit());
        break;
    default:
        break;
    }
    return facts;
}

// Custom fields in their stored order. If reading them throws, the value stays null, fails the
// object check and gives an empty list.
QList<QVariantMap> ItemDetailController::otherInfo() const
{
    QList<QVariantMap> facts;
    nlohmann::ordered_json fields;
    try {
        fields = item.get().extraInfo()->customFields();
    } catch (const std::exception &error) {
        // A mistyped value from a restored backup shows as no fields.
        logError(QStringLiteral("item custom fields"), error);
    }
    if (!fields.is_object())
        return facts;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // Strings are shown without JSON quotes, null as blank, and other values as their JSON
        // text, such as 12 or true.
        QString value;
        if (it->is_string())
            value = QString::fromStdString(it->get<std::string>());
        else if (!it->is_null())
            value = QString::fromStdString(it->dump());
        facts << itemFact(QString::fromStdString(it.key()), value);
    }
    return facts;
}

// Draws on the stock logs of all items of this item's type, so the sheet receives reasons used on
// similar items too. Equal dates are settled by the higher alid.
QList<AssetLog> ItemDetailController::loadCustomLogs() const
{
    // The newest log of each reason: a window over the reason, not a bare
    // column of a grouped row, whose row SQLite may pick at will.
    const QList<SqlRow> rows = dbInstance().database().rawQuery(
        QStringLiteral("SELECT * FROM (SELECT al.*, ROW_NUMBER() OVER (PARTITION BY al.reason ORDER BY al.date DESC, "
                       "al.alid DESC) AS reasonRank FROM asset_log al JOIN assets a ON al.aid = a.aid "
                       "WHERE al.type = 1 AND a.type = ?1) WHERE reasonRank = 1 ORDER BY date DESC"),
        {SqlValue(item.get().type)});
    QList<AssetLog> found;
    for (const SqlRow &row : rows) {
        // Caught per row, so one unreadable log drops out and the rest are still offered.
        try {
            found.append(AssetLogDao::fromRow(row));
        } catch (const std::exception &error) {
            logError(QStringLiteral("loadCustomLogs"), error);
        }
    }
    return found;
}

QCoro::Task<> ItemDetailController::onLogAddTap(QWidget *context)
{
    co_await AssetLogSheet::show(context, item.get(), std::nullopt, loadCustomLogs());
}

QCoro::Task<> ItemDetailController::onLogEditTap(QWidget *context, AssetLog log)
{
    co_await AssetLogSheet::show(context, item.get(), log.copyWith(), loadCustomLogs());
}

// Opens the sheet on a duplicate dated now.
QCoro::Task<> ItemDetailController::onLogCopyTap(QWidget *context, AssetLog log)
{
    AssetLog copy = log.copyWith(Clock::now());
    // Without an id the copy is not tied to the original's row. The bill and photos are dropped
    // because deleting a log can delete both, which would take them from the other log.
    copy.alid.reset();
    copy.rid.reset();
    copy.photos.reset();
    co_await AssetLogSheet::show(context, item.get(), copy, loadCustomLogs());
}

// Resolves to true only after the log is deleted and the totals are saved; cancelling or a failure
// gives false.
QCoro::Task<bool> ItemDetailController::onLogDeleteTap(AssetLog log)
{
    bool deleteBill = false;
    std::optional<bool> confirmed;
    if (log.type == 2) {
        // A use log asks for confirmation only if a remark or photos would be lost with it.
        if (!log.remark.value_or(QString()).isEmpty() || !log.photoUrls().isEmpty())
            confirmed = co_await showConfirmDialog(translate(QStringLiteral("删除使用记录")),
                                                   translate(QStringLiteral("确定要删除该使用记录吗？")),
                                                   translate(QStringLiteral("确定")), translate(QStringLiteral("取消")));
        else
            confirmed = true;
    } else if (!log.rid) {
        confirmed = co_await showConfirmDialog(translate(QStringLiteral("删除日志")),
                                               translate(QStringLiteral("确定要删除该日志吗？")),
                                               translate(QStringLiteral("确定")), translate(QStringLiteral("取消")));
    } else {
        const QList<bool> answer = co_await showAlertCheckDialog(translate(QStringLiteral("删除日志")),
                                                                 translate(QStringLiteral("确定要删除该日志吗？")),
                                                                 translate(QStringLiteral("同时删除关联账单")));
        // The first answer is the confirmation and the second the checkbox. An empty or shorter
        // list reads as no, so a bill is not deleted without an explicit tick.
        confirmed = !answer.isEmpty() && answer.first();
        deleteBill = answer.size() > 1 && answer.at(1);
    }
    // Covers both an explicit no and a dialog that returned no answer.
    if (confirmed != true) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return false;
    }
    try {
        AppDatabase &db = dbInstance();
        AssetBean copy = item.get().copy();
        // The row and the totals without it land together.
        db.database().transaction([&] {
            // Deleting comes before updateAsset, which would otherwise read the log back and count
            // it again.
            db.dao<AssetLogDao>().deleteFn(log);
            updateAsset(copy);
            if (deleteBill && log.rid) {
                BillBean bill;
                bill.rid = *log.rid;
                BillController::instance().deleteBill(bill);
            }
        });
    } catch (const std::exception &error) {
        logError(QStringLiteral("onLogDeleteTap"), error);
        showToast(translate(QStringLiteral("操作失败")));
        co_return false;
    }
    // Reached only after the transaction succeeded, so a failed delete keeps its images. The task
    // is started but not awaited, so the result does not wait for the image service.
    if (const QStringList photos = log.photoUrls(); !photos.isEmpty()) {
        QCoro::Task<> removing = Apis::batchDeleteImage(photos);
        Q_UNUSED(removing);
    }
    showToast(translate(QStringLiteral("日志删除成功")));
    co_return true;
}

QCoro::Task<> ItemDetailController::onUseLogAddTap(QWidget *context)
{
    co_await AssetUseLogSheet::show(context, item.get(), std::nullopt);
}

QCoro::Task<> ItemDetailController::onUseLogEditTap(QWidget *context, AssetLog log)
{
    co_await AssetUseLogSheet::show(context, item.get(), log);
}

void ItemDetailController::onQuicklyUseLogAddTap()
{
    quickUseAddOne(item.get());
}

// Edits a copy, so leaving the editor without saving changes nothing here.
QCoro::Task<> ItemDetailController::onEditTap(QWidget *context)
{
    // The controller may be destroyed while the editor is open; the pointer then turns null and
    // the result is not written to it.
    QPointer<ItemDetailController> self(this);
    const std::optional<AssetBean> saved = co_await ItemEditPage::open(context, item.get().copy(), itemEditorGroups());
    if (self && saved)
        item.replace(*saved);
}

// Drops what belongs to the original alone: its id, archive state, position, bill and photos.
// Keeping the photos would let deleting either item remove the other's pictures.
AssetBean ItemDetailController::copyForNewItem() const
{
    AssetBean copy = item.get().copy();
    copy.aid.reset();
    copy.del.reset();
    copy.sort.reset();
    copy.rid.reset();
    copy.photos.reset();
    AssetExtra &values = *copy.extraInfo();
    // The reminder's settings are kept without its notification id, since deleting an item cancels
    // the notification by that id. The extra values are flushed only when this changed them.
    if (std::optional<NotifyBean> reminder = values.notification()) {
        reminder->notifyId.reset();
        values.setNotification(reminder);
        copy.flushExtra();
    }
    return copy;
}

QCoro::Task<> ItemDetailController::onCopyTap(QWidget *context)
{
    co_await ItemEditPage::open(context, copyForNewItem(), itemEditorGroups());
}

// Deletes the item with its logs and, if ticked, the linked bills, then the pictures and the
// reminder.
QCoro::Task<bool> ItemDetailController::onDeleteTap()
{
    const AssetBean shown = item.get();
    const qint64 aid = shown.aid.value_or(0);
    AppDatabase &db = dbInstance();
    QList<qint64> rids;
    if (shown.rid)
        rids << *shown.rid;
    QStringList pictures = shown.photoUrls();
    // Collected before anything is deleted, since the log rows are the source of these bill links
    // and pictures. A bill shared by several logs is listed once.
    const QList<AssetLog> stored = db.dao<AssetLogDao>().logsOfType(aid, 1) + db.dao<AssetLogDao>().logsOfType(aid, 2);
    for (const AssetLog &log : stored) {
        if (log.rid && !rids.contains(*log.rid))
            rids << *log.rid;
        pictures << log.photoUrls();
    }
    bool deleteBills = false;
    std::optional<bool> confirmed;
    if (!rids.isEmpty()) {
        const QList<bool> answer = co_await showAlertCheckDialog(translate(QStringLiteral("删除物品")),
                                                                 translate(QStringLiteral("确定要删除该物品吗？")),
                                                                 translate(QStringLiteral("同时删除关联账单")));
        confirmed = !answer.isEmpty() && answer.first();
        deleteBills = answer.size() > 1 && answer.at(1);
    } else {
        confirmed = co_await showConfirmDialog(translate(QStringLiteral("删除物品")),
                                               translate(QStringLiteral("确定要删除该物品吗？")),
                                               translate(QStringLiteral("确定")), translate(QStringLiteral("取消")));
    }
    if (confirmed != true) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return false;
    }
    LoadingGuard loading;
    try {
        SqlConnection &sql = db.database();
        // Logs, item and bills share one transaction, so a failure at any step leaves all of them
        // in place.
        sql.transaction([&] {
            SqlBatch batch = sql.batch();
            batch.execute(QStringLiteral("DELETE FROM asset_log WHERE aid = ?1"), {SqlValue(aid)});
            batch.execute(QStringLiteral("DELETE FROM assets WHERE aid = ?1"), {SqlValue(aid)});
            batch.commit();
            if (deleteBills) {
                BillQuery query;
                query.where.rids = rids;
                // Looked up first because a stored link may name a bill that is already gone; with
                // none found, the deletion is skipped.
                const QList<BillBean> bills = BillController::instance().queryBills(query);
                if (!bills.isEmpty())
                    BillController::instance().deleteBills(bills);
            }
        });
        // The raw SQL deletes are announced by hand, after the transaction, so listeners reread
        // both tables in their final state.
        ChangeStream *stream = &db.changeListener();
        stream->announce(QStringLiteral("asset_log"));
        stream->announce(QStringLiteral("assets"));
    } catch (const std::exception &error) {
        logError(QStringLiteral("onDeleteTap"), error);
        loading.hide();
        showToast(translate(QStringLiteral("操作失败")));
        co_return false;
    }
    // Only now that the rows are gone: a failed delete keeps what they name.
    if (!pictures.isEmpty())
        co_await Apis::batchDeleteImage(pictures);
    // Read from the copy taken at the start, as the stored row no longer exists here.
    if (const std::optional<NotifyBean> reminder = shown.extraInfo()->notification())
        co_await NotificationHelper::deleteNotification(reminder->notifyId);
    loading.hide();
    showToast(translate(QStringLiteral("删除成功")));
    co_return true;
}

void ItemDetailController::onToggleArchiveTap()
{
    AssetBean changed = item.get();
    // Flips between 1 for archived and unset; any value other than 1 counts as not archived and
    // becomes 1.
    changed.del = changed.del == 1 ? std::nullopt : std::optional<qint64>(1);
    dbInstance().dao<AssetBeanDao>().updateFn(changed);
    // Must be read before the next statement moves the bean away.
    const bool archived = changed.del == 1;
    item.replace(std::move(changed));
    // Emitted once the row is saved and the shown item replaced, so a receiver sees the new state
    // in both.
    Q_EMIT archiveToggled();
    showToast(translate(archived ? QStringLiteral("已归档") : QStringLiteral("已取消归档")));
}
