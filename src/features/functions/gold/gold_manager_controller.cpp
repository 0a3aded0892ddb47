/*
 * Keeps the gold lists, price and settings in observables that pages read, and writes changes back
 * to the database. Start-up loads the stored settings, then follows the held and archived queries,
 * whose results replace the two lists. Order and totals are worked out on demand from the held
 * list and cached until an input changes. Edits to a holding's transactions are written first and
 * then patched into the lists, while deletes, archiving and reordering leave the lists to the
 * queries.
 */
#include "features/functions/gold/gold_manager_controller.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "platform/key_value_store.h"
#include "widgets/dialogs/reorder_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"

#include <QVariantMap>

GoldManagerController::GoldManagerController() = default;

GoldManagerController::~GoldManagerController()
{
    // Zero means onInit never subscribed, so there is nothing to cancel.
    if (reopened_)
        AppEventBus::instance().cancel(reopened_);
}

GoldManagerController *GoldManagerController::find()
{
    return PageControllerRegistry::instance().find<GoldManagerController>();
}

void GoldManagerController::onInit()
{
    CashManager &cash = CashManager::instance();
    goldPrice.set(cash.goldPrice().get());
    const nlohmann::ordered_json stored = KeyValueStore::instance().read(QString::fromLatin1(kSortKey));
    // Anything stored that is not an integer, or nothing at all, gives sort type 1. The value is
    // set before the connection below is made, so loading it does not write it back.
    sortType.set(stored.is_number_integer() ? int(stored.get<qint64>()) : 1);
    connect(&sortType, &ObservableBase::changed, this,
            [this] { KeyValueStore::instance().write(QString::fromLatin1(kSortKey), sortType.get()); });
    setupStreamListeners();
    // The queries come from the database instance open at the time, so both are made again once it
    // has been reopened.
    reopened_ = AppEventBus::instance().listen<EventDBReopened>(this, [this](const EventDBReopened &) {
        setupStreamListeners();
    });
    cash.goldPrice().listen(this, [this](double price) { goldPrice.set(price); });
    KVManager &kv = KVManager::instance();
    showInAssets.set(kv.read<bool>(QString::fromLatin1(kShowKey)).value_or(true));
    countInAssets.set(kv.read<bool>(QString::fromLatin1(kStatKey)).value_or(true));
    // Only changes are written: the values read are left as they are stored.
    showInAssets.listen(this, [](bool on) {
        // The task is not awaited: a QCoro coroutine runs on after its handle is dropped, so the
        // listener returns at once.
        QCoro::Task<bool> writing = KVManager::instance().write(QString::fromLatin1(kShowKey), on);
        Q_UNUSED(writing);
    });
    countInAssets.listen(this, [](bool on) {
        QCoro::Task<bool> writing = KVManager::instance().write(QString::fromLatin1(kStatKey), on);
        Q_UNUSED(writing);
    });
}

// A failure is logged and not passed on, so start-up and the reopen handler carry on. If the
// second query throws, the held list is already being followed.
void GoldManagerController::setupStreamListeners()
{
    try {
        const AssetBeanDao &dao = dbInstance().dao<AssetBeanDao>();
        held_.follow(dao.availableAssetsOfType(1), [this](const QList<AssetBean> &list) { golds.set(list); });
        archived_.follow(dao.archivedassetsOfType(1),
                         [this](const QList<AssetBean> &list) { archivedGolds.set(list); });
    } catch (const std::exception &error) {
        logError(QStringLiteral("gold lists"), error);
    }
}

namespace {

// Compares the shared buffers and not the rows, so the cost is the same for 3 holdings or 3000. It
// relies on QList's implicit sharing: the list kept in a cache holds its buffer alive, so a new
// list cannot turn up at the same address, and a change to either copy detaches it first.
bool sameGoldList(const QList<AssetBean> &a, const QList<AssetBean> &b)
{
    return a.size() == b.size() && a.constData() == b.constData();
}

} // namespace

QList<AssetBean> GoldManagerController::filteredGolds() const
{
    const QList<AssetBean> &held = golds.get();
    if (!orderCache_ || !sameGoldList(orderCache_->golds, held) || orderCache_->sortType != sortType.get())
        orderCache_ = OrderCache {held, sortType.get(), GoldHoldings::filtered(held, sortType.get())};
    return orderCache_->ordered;
}

GoldHoldings::Totals GoldManagerController::totals() const
{
    const QList<AssetBean> &held = golds.get();
    // The price counts as well as the list: the same holdings at 500 and then at 501 are totalled
    // again.
    if (!totalsCache_ || !sameGoldList(totalsCache_->golds, held) || totalsCache_->price != goldPrice.get())
        totalsCache_ = TotalsCache {held, goldPrice.get(),
                                    GoldHoldings::Totals::of(held, goldPrice.get(), [this](const AssetBean &gold) {
                                        return parsedExtra(gold).sales;
                                    })};
    return totalsCache_->totals;
}

// The reference points into the hash, and a later call that inserts may move the entries. Use it
// before asking for another holding, or copy what is needed.
const GoldManagerController::ParsedExtra &GoldManagerController::parsedExtra(const AssetBean &asset) const
{
    const qint64 aid = asset.aid.value_or(0);
    auto found = parsed_.find(aid);
    if (found == parsed_.end() || found->stored != asset.extra) {
        // Parsed from a copy: a record keeps its parsed extra object, and
        // every later copy of the list would clone it with the record.
        GoldExtra extra = GoldHoldings::extraOf(asset.copy());
        // Worked out once here, so totals() reads a ready number for each holding whose extra text
        // is unchanged.
        const double sales = GoldHoldings::salesOf(extra);
        found = parsed_.insert(aid, ParsedExtra {asset.extra, std::move(extra), sales});
    }
    return *found;
}

// The held list is searched first, then the archived one, and the search ends at the first row
// with this aid. A holding without a positive aid, or one in neither list, changes nothing.
void GoldManagerController::patchHolding(const AssetBean &asset)
{
    const qint64 aid = asset.aid.value_or(0);
    if (aid <= 0)
        return;
    for (Observable<QList<AssetBean>> *list : {&golds, &archivedGolds}) {
        // Changed as a copy: the loop detaches it from the buffer the caches hold, so sameGoldList
        // sees a different list after the set and the order and totals are worked out again.
        QList<AssetBean> rows = list->get();
        for (AssetBean &row : rows) {
            if (row.aid != aid)
                continue;
            // Only a holding that stays in its list: archiving and
            // unarchiving move it, and the next read places it.
            if (row.del.has_value() != asset.del.has_value())
                return;
            // The columns only, for the same reason.
            row = asset.copy();
            list->set(std::move(rows));
            return;
        }
    }
}

std::unique_ptr<WatchedQuery<std::optional<AssetBean>>> GoldManagerController::assetStream(qint64 aid) const
{
    return dbInstance().dao<AssetBeanDao>().streamOf(aid);
}

QCoro::Task<std::optional<int>> GoldManagerController::askLinkedBills(QWidget *context)
{
    const QVariantList items {
        QVariantMap {{QStringLiteral("title"), translate(QStringLiteral("删除账单"))}, {QStringLiteral("value"), 1}},
        QVariantMap {{QStringLiteral("title"), translate(QStringLiteral("保留账单"))}, {QStringLiteral("value"), 2}},
    };
    const std::optional<QVariant> answer
        = co_await showActionSheetDialog(context, translate(QStringLiteral("如何处理关联账单")), items);
    if (!answer) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return std::nullopt;
    }
    co_return answer->toInt();
}

// The holding is taken by value because the coroutine is suspended while the dialogs are open, and
// a reference could outlive the caller's object.
QCoro::Task<bool> GoldManagerController::onDeleteTap(QWidget *context, AssetBean asset)
{
    const std::optional<bool> confirmed
        = co_await showAlertDialog(translate(QStringLiteral("删除")), translate(QStringLiteral("确定要删除该黄金吗？")));
    // Both an answer of false and no answer at all end here.
    if (confirmed != true)
        co_return false;
    bool deleteBills = false;
    if (!GoldHoldings::linkedBillIds(asset).isEmpty()) {
        const std::optional<int> choice = co_await askLinkedBills(context);
        if (!choice)
            co_return false;
        deleteBills = *choice == 1;
    }
    try {
        GoldHoldings::deleteHolding(asset, deleteBills);
    } catch (const std::exception &error) {
        logError(QStringLiteral("gold delete"), error);
        showToast(translate(QStringLiteral("操作失败")));
        co_return false;
    }
    showToast(translate(QStringLiteral("操作完成")));
    co_return true;
}

void GoldManagerController::onArchiveTap(AssetBean asset)
{
    // A set del marks the holding as archived, and unarchiving clears it. The parameter is a copy,
    // so the caller's holding keeps its old state.
    asset.del = 1;
    dbInstance().dao<AssetBeanDao>().updateFn(asset);
}

void GoldManagerController::onUnarchiveTap(AssetBean asset)
{
    asset.del.reset();
    dbInstance().dao<AssetBeanDao>().updateFn(asset);
}

QCoro::Task<> GoldManagerController::onSortTap(QWidget *context, RowBuilder rowBuilder)
{
    const std::optional<QList<AssetBean>> order
        = co_await ReorderDialog<AssetBean>::show(context, filteredGolds(), std::move(rowBuilder));
    // No order came back, so the stored one stays.
    if (!order)
        co_return;
    GoldHoldings::storeOrder(*order);
}

void GoldManagerController::updateTransaction(const AssetBean &asset, const GoldTransaction &transaction)
{
    const AssetBean changed = GoldHoldings::withTransaction(asset, transaction);
    // Written before the patch, so an exception here leaves the lists showing the old holding.
    dbInstance().dao<AssetBeanDao>().updateFn(changed);
    patchHolding(changed);
}

QCoro::Task<bool> GoldManagerController::deleteTransaction(QWidget *context, AssetBean asset,
                                                           GoldTransaction transaction)
{
    // A missing rid and a rid of 0 both mean no linked bill, so the question is skipped.
    if (transaction.rid.value_or(0) > 0) {
        const std::optional<int> choice = co_await askLinkedBills(context);
        if (!choice)
            co_return false;
        const AssetBean changed = GoldHoldings::withoutTransaction(asset, transaction.id);
        AppDatabase &database = dbInstance();
        // The bill and the holding change in one transaction, so the bill is not deleted while the
        // holding still lists the sale or gift. The lists are patched only afterwards.
        database.database().transaction([&] {
            if (*choice == 1)
                BillController::instance().deleteBillsDB({*transaction.rid});
            database.dao<AssetBeanDao>().updateFn(changed);
        });
        patchHolding(changed);
        co_return true;
    }
    const AssetBean changed = GoldHoldings::withoutTransaction(asset, transaction.id);
    dbInstance().dao<AssetBeanDao>().updateFn(changed);
    patchHolding(changed);
    co_return true;
}
