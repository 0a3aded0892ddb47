/*
 * Keeps the active and the archived subscriptions in step with the database and gives the page its
 * filters, orders, figures and actions. Subscriptions are asset rows of one type; two watched
 * queries push them into the availables and archiveds observables, from which the lists and
 * figures are worked out on request. The actions write to the database, and moveInCustomOrder also
 * sets the new list directly. Stopping or deleting a subscription ends its recurring bill in the
 * same transaction. The chosen tab, order and view are restored from the key-value store at the
 * start and written back on change.
 */
#include "features/functions/subscription/subscription_manager_controller.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/notification_helper.h"
#include "core/db/app_database.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/daos/recycle_bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "features/functions/subscription/subscription_figures.h"
#include "platform/key_value_store.h"
#include "widgets/dialogs/reorder_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"

#include <algorithm>

namespace {

// A missing value or one of another kind, such as text or 2.0, gives the fallback.
int storedInt(const char *key, int fallback)
{
    const KeyValueStore::Json value = KeyValueStore::instance().read(QString::fromLatin1(key));
    return value.is_number_integer() ? int(value.get<qint64>()) : fallback;
}

// The stored value is set before the listener is added, so loading doesn't write it straight back.
// The observable's present value serves as the default. The key is captured as a bare pointer and
// must outlive the listener, as a constant does.
void keepInt(Observable<int> &value, const QObject *context, const char *key)
{
    value.set(storedInt(key, value.get()));
    value.listen(context, [key](int changed) { KeyValueStore::instance().write(QString::fromLatin1(key), changed); });
}

} // namespace

// Translated at each call, so the texts follow the language in force at that moment.
QStringList SubscriptionManagerController::sortTexts()
{
    return {translate(QStringLiteral("到期时间降序")), translate(QStringLiteral("到期时间升序")),
            translate(QStringLiteral("自定义")),       translate(QStringLiteral("金额升序")),
            translate(QStringLiteral("金额降序")),     translate(QStringLiteral("订购时间升序")),
            translate(QStringLiteral("订购时间降序"))};
}

void SubscriptionManagerController::onInit()
{
    // The saved settings come before the streams, so the first rows already meet the saved order.
    keepInt(tabIndex, this, kTabIndexKey);
    keepInt(sortType, this, kSortTypeKey);
    keepInt(viewType, this, kViewTypeKey);
    setupStreamListeners();
    // After a restore the database is a new file: read both lists afresh.
    reopenSubscription_ = AppEventBus::instance().listen<EventDBReopened>(
        this, [this](const EventDBReopened &) { setupStreamListeners(); });
}

// The id goes back to 0, which stands for no subscription, so a second call doesn't cancel it
// again.
void SubscriptionManagerController::onClose()
{
    availableStream_.cancel();
    archivedStream_.cancel();
    if (reopenSubscription_)
        AppEventBus::instance().cancel(reopenSubscription_);
    reopenSubscription_ = 0;
}

// Runs at the start and again after each reopening. The old queries are cancelled first, and the
// DAO is fetched anew instead of being kept, because it belongs to the database open at that time.
void SubscriptionManagerController::setupStreamListeners()
{
    availableStream_.cancel();
    archivedStream_.cancel();
    AssetBeanDao &dao = dbInstance().dao<AssetBeanDao>();
    availableStream_.follow(dao.availableAssetsOfType(kSubscriptionType), [this](const QList<AssetBean> &rows) {
        // Has to come before the check below, since categories() reads this list.
        availables.set(rows);
        // When the last subscription of the chosen category goes, the filter would match nothing.
        // The empty string makes filteredAvailables show all rows again.
        if (!categories().contains(currentCategory.get()))
            currentCategory.set(QString());
    });
    archivedStream_.follow(dao.archivedassetsOfType(kSubscriptionType),
                           [this](const QList<AssetBean> &rows) { archiveds.set(rows); });
}

// Lists each category once, in the order of the rows: A, B, A gives A and B, with the entry for
// all in front. Without subscriptions there is no such entry either, and the list is empty.
QStringList SubscriptionManagerController::categories() const
{
    QStringList names;
    for (const AssetBean &subscription : availables.get()) {
        const QString name = SubscriptionFigures::categoryOf(subscription);
        if (!names.contains(name))
            names.append(name);
    }
    if (!names.isEmpty())
        names.prepend(translate(QStringLiteral("全部")));
    return names;
}

// Filters and sorts a copy; availables keeps the order of the query. Both the empty string and the
// translated entry for all mean no filter.
QList<AssetBean> SubscriptionManagerController::filteredAvailables(const QDateTime &now) const
{
    const QString category = currentCategory.get();
    QList<AssetBean> rows;
    if (category.isEmpty() || category == translate(QStringLiteral("全部"))) {
        rows = availables.get();
    } else {
        for (const AssetBean &subscription : availables.get())
            if (SubscriptionFigures::categoryOf(subscription) == category)
                rows.append(subscription);
    }
    sortSubscriptions(rows, sortType.get(), now);
    return rows;
}

// Computes the one key the order needs, sorts by it and puts the rows back. A number that matches
// none of the named orders, for instance from an old setting, falls to the last branch in both
// places and sorts by end date, latest first.
void SubscriptionManagerController::sortSubscriptions(QList<AssetBean> &rows, int sortType, const QDateTime &now)
{
    // Keys are computed once per row: the end date walks the periods.
    struct Keyed
    {
        AssetBean row;
        std::optional<QDateTime> end;
        double cost = 0;
        qint64 sort = 0;
        qint64 date = 0;
    };
    QList<Keyed> keyed;
    keyed.reserve(rows.size());
    for (AssetBean &row : rows) {
        Keyed entry;
        if (sortType == custom) {
            // Rows not yet numbered count as 0. They stand among the first and keep their order
            // among themselves.
            entry.sort = row.sort.value_or(0);
        } else if (sortType == amountAsc || sortType == amountDesc) {
            entry.cost = row.cacluteSubscriptionTotalCost(now);
        } else if (sortType == dateAsc || sortType == dateDesc) {
            // A row without a start date counts as 1970: first when ascending, last when
            // descending.
            entry.date = row.date ? row.date->toMSecsSinceEpoch() : 0;
        } else if (row.date) {
            // With a start date the end depends on now as well, so the same rows can sort
            // differently at a later time.
            entry.end = SubscriptionFigures::extraOf(row).getEndDate(*row.date, now);
        } else if (const SubscriptionExtra &extra = SubscriptionFigures::extraOf(row);
                   extra.type() == 0 && extra.autoRenew() != true) {
            // Without a start only a one-off purchase has an end.
            entry.end = extra.endDate();
        }
        entry.row = std::move(row);
        keyed.append(std::move(entry));
    }
    // Must be a strict weak ordering for the sort to be defined. Two rows without an end therefore
    // compare false both ways and count as equal.
    const auto before = [sortType](const Keyed &a, const Keyed &b) {
        switch (sortType) {
        case endAsc:
            // Rows without an end come last.
            if (!a.end || !b.end)
                return a.end.has_value() && !b.end.has_value();
            return *a.end < *b.end;
        case custom:
            return a.sort < b.sort;
        case amountAsc:
            return a.cost < b.cost;
        case amountDesc:
            return a.cost > b.cost;
        case dateAsc:
            return a.date < b.date;
        case dateDesc:
            return a.date > b.date;
        default:
            // Latest first, rows without an end before every other.
            if (!a.end || !b.end)
                return !a.end.has_value() && b.end.has_value();
            return *a.end > *b.end;
        }
    };
    // Stable, so rows with equal keys, such as several with sort 0, stay in the order they came in
    // and don't swap places between two calls.
    std::stable_sort(keyed.begin(), keyed.end(), before);
    rows.clear();
    for (Keyed &entry : keyed)
        rows.append(std::move(entry.row));
}

QCoro::Task<>
SubscriptionManagerController::onSortTap(QWidget *context,
                                         std::function<QWidget *(QWidget *, const AssetBean &, int)> itemBuilder)
{
    // The dialog gets all available rows and not the filtered ones, so the numbering below covers
    // the whole list. Closing it without a result gives no value, and nothing is written.
    const std::optional<QList<AssetBean>> ordered
        = co_await ReorderDialog<AssetBean>::show(context, availables.get(), std::move(itemBuilder));
    if (!ordered)
        co_return;
    QList<AssetBean> rows = *ordered;
    // The position becomes the sort number: three rows get 0, 1 and 2, whatever they had before.
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].sort = i;
    dbInstance().dao<AssetBeanDao>().updatesFn(rows);
}

// An empty answer means the bill is gone, which callers must expect: a subscription can keep an
// rbid whose row no longer exists.
std::optional<RecycleBillBean> SubscriptionManagerController::recurringBillOf(qint64 rbid)
{
    const QList<SqlRow> found
        = dbInstance().database().rawQuery(QStringLiteral("SELECT * FROM recycle_bill WHERE rbid = ?"), {rbid});
    if (found.isEmpty())
        return std::nullopt;
    return RecycleBillDao::fromRow(found.first());
}

// Sets the end date and the state on the stored row and keeps the row itself. A bill that no
// longer exists is passed over. Both callers run this inside a transaction together with their own
// write.
void SubscriptionManagerController::stopRecurringBill(qint64 rbid, const QDateTime &when)
{
    std::optional<RecycleBillBean> recycle = recurringBillOf(rbid);
    if (!recycle)
        return;
    recycle->endDate = when;
    recycle->state = 1;
    dbInstance().dao<RecycleBillDao>().updateFn(*recycle);
}

// The caller owns the query and has to hold on to it for as long as it wants updates.
std::unique_ptr<WatchedQuery<std::optional<AssetBean>>> SubscriptionManagerController::assetStream(qint64 aid) const
{
    return dbInstance().dao<AssetBeanDao>().streamOf(aid);
}

// Pages that ask one after another share one registered controller, and so one set of streams. The
// registry owns it, so callers keep just the reference.
SubscriptionManagerController &SubscriptionManagerController::findOrRegister()
{
    if (auto *found = PageControllerRegistry::instance().find<SubscriptionManagerController>())
        return *found;
    return PageControllerRegistry::instance().put(std::make_unique<SubscriptionManagerController>());
}

// Moves one row by delta places within the custom order, whatever order is shown now. With A, B, C
// and delta -1 for C, from is 2 and to is 1, which gives A, C, B. An unknown aid or a target
// outside the list returns false and writes nothing.
bool SubscriptionManagerController::moveInCustomOrder(qint64 aid, int delta)
{
    QList<AssetBean> rows = availables.get();
    sortSubscriptions(rows, custom, Clock::now());
    const auto found = std::find_if(rows.begin(), rows.end(), [aid](const AssetBean &row) { return row.aid == aid; });
    if (found == rows.end())
        return false;
    const qsizetype from = found - rows.begin();
    const qsizetype to = from + delta;
    if (to < 0 || to >= rows.size())
        return false;
    rows.move(from, to);
    // All rows are renumbered, since numbers may be missing or equal before the first move, and
    // swapping two of them would then change nothing.
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].sort = i;
    dbInstance().dao<AssetBeanDao>().updatesFn(rows);
    // Shows the new order at once instead of waiting for the watched query.
    availables.set(rows);
    // Under another order the move would not be visible. The listener added by keepInt stores this
    // choice too.
    sortType.set(custom);
    return true;
}

void SubscriptionManagerController::stopRenewal(AssetBean subscription, const QDateTime &when)
{
    // Works on a clone, so the extra data is changed apart from the original. If it isn't a
    // subscription's, the cast gives null and nothing is written.
    auto extra = std::dynamic_pointer_cast<SubscriptionExtra>(subscription.extraInfo()->clone());
    if (!extra)
        return;
    extra->setStopDate(when);
    subscription.setExtraInfo(*extra);
    // The recurring bill and the subscription change together or not at all. A subscription
    // without an rbid has just its own row to update.
    dbInstance().database().transaction([&] {
        if (const std::optional<qint64> rbid = extra->rbid())
            stopRecurringBill(*rbid, when);
        dbInstance().dao<AssetBeanDao>().updateFn(subscription);
    });
}

QCoro::Task<> SubscriptionManagerController::onStopTap(AssetBean subscription)
{
    const std::optional<bool> confirmed = co_await showAlertDialog(
        translate(QStringLiteral("停止续费")), translate(QStringLiteral("确定要停止续费该订阅吗？")));
    // Covers both a "no" and a dialog closed without an answer.
    if (confirmed != true)
        co_return;
    // The time is read after the answer, so the stop date is the moment of confirming and not of
    // the tap.
    stopRenewal(std::move(subscription), Clock::now());
}

// Folds the outcomes into one bool: declining and leaving the bill question open both give false.
QCoro::Task<bool> SubscriptionManagerController::onDeleteTap(QWidget *context, AssetBean subscription)
{
    co_return co_await deleteSubscription(context, std::move(subscription)) == DeleteOutcome::deleted;
}

// Asks both questions before the first write, so backing out of either one leaves everything as it
// was. Then come the linked bill, the reminder, and last the subscription's row.
QCoro::Task<SubscriptionManagerController::DeleteOutcome>
SubscriptionManagerController::deleteSubscription(QWidget *context, AssetBean subscription)
{
    const std::optional<bool> confirmed = co_await showAlertDialog(translate(QStringLiteral("删除")),
                                                                   translate(QStringLiteral("确定要删除该订阅吗？")));
    if (confirmed != true)
        co_return DeleteOutcome::declined;
    std::optional<BillBean> bill;
    // A rid can point to a bill that is already gone. There is nothing to ask then, and the delete
    // goes on.
    if (subscription.rid)
        bill = BillController::instance().billOf(*subscription.rid);
    if (bill) {
        const QVariantList entries {
            QVariantMap {{QStringLiteral("title"), translate(QStringLiteral("删除账单"))},
                         {QStringLiteral("value"), 1}},
            QVariantMap {{QStringLiteral("title"), translate(QStringLiteral("保留账单"))},
                         {QStringLiteral("value"), 2}},
        };
        const std::optional<QVariant> answer
            = co_await showActionSheetDialog(context, translate(QStringLiteral("如何处理关联账单")), entries);
        // Closing the sheet gives 0, which matches neither entry and calls off the whole delete,
        // not just the part about the bill.
        const int choice = answer ? answer->toInt() : 0;
        if (choice != 1 && choice != 2) {
            showToast(translate(QStringLiteral("操作已取消")));
            co_return DeleteOutcome::billQuestionDismissed;
        }
        if (choice == 1)
            BillController::instance().deleteBill(*bill);
    }
    const SubscriptionExtra &extra = SubscriptionFigures::extraOf(subscription);
    const std::optional<NotifyBean> reminder = extra.notification();
    // Comes before the transaction because the lambda there is no coroutine and can't wait. The
    // reminder was copied out of the extra data beforehand.
    co_await NotificationHelper::deleteNotification(reminder ? reminder->notifyId : std::nullopt);
    // The recurring bill would go on booking renewals of a subscription that
    // is gone: it stops with the row, its bills stay.
    const std::optional<qint64> rbid = extra.rbid();
    const QDateTime now = Clock::now();
    // Joined in one transaction, so the row can't vanish while its recurring bill stays active,
    // nor the other way round.
    dbInstance().database().transaction([&] {
        if (rbid)
            stopRecurringBill(*rbid, now);
        dbInstance().dao<AssetBeanDao>().deleteFn(subscription);
    });
    showToast(translate(QStringLiteral("操作完成")));
    co_return DeleteOutcome::deleted;
}

// Marks the row and leaves the rest alone: the reminder and the recurring bill are not touched
// here.
void SubscriptionManagerController::onArchiveTap(AssetBean subscription)
{
    subscription.del = 1;
    dbInstance().dao<AssetBeanDao>().updateFn(subscription);
}

void SubscriptionManagerController::onUnarchiveTap(AssetBean subscription)
{
    // The mark is cleared to null and not set to 0.
    subscription.del = std::nullopt;
    dbInstance().dao<AssetBeanDao>().updateFn(subscription);
}

// This and the figures below count all available subscriptions, whatever category is chosen, and
// leave out the archived ones.
bool SubscriptionManagerController::hasMultiCurrency() const
{
    return SubscriptionFigures::hasMultiCurrency(availables.get());
}

// The time comes from the caller, so a page can work out all its figures for one and the same
// moment.
double SubscriptionManagerController::totalExpense(const QDateTime &now) const
{
    return SubscriptionFigures::totalExpense(availables.get(), now);
}

double SubscriptionManagerController::monthlyActualExpense(const QDateTime &now) const
{
    return SubscriptionFigures::monthlyActualExpense(availables.get(), now);
}

double SubscriptionManagerController::dailyAverageExpense(const QDateTime &now) const
{
    return SubscriptionFigures::dailyAverageExpense(availables.get(), now);
}

int SubscriptionManagerController::autoRenewSubscriptions() const
{
    return SubscriptionFigures::autoRenewSubscriptions(availables.get());
}

// Works from the unsorted list of the query; the chosen order isn't applied before the call.
QList<AssetBean> SubscriptionManagerController::expiringSoon(const QDateTime &now) const
{
    return SubscriptionFigures::expiringSoon(availables.get(), now);
}

QList<PieChartItem> SubscriptionManagerController::pieChartItems(const QDateTime &now) const
{
    return SubscriptionFigures::pieChartItems(availables.get(), now);
}
