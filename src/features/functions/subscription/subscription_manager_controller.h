#pragma once

#include "common/observable.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/asset_bean.h"
#include "core/db/beans/recycle_bill_bean.h"
#include "core/db/query_subscription.h"
#include "features/home/analysis/analyse_base.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QWidget;
template<class T> class WatchedQuery;

// The subscriptions page's state: the live available and archived rows,
// the header mode, sort and view (kept on this device), the category tab,
// and the operations on one subscription. The header's figures read `now`
// once per build (SubscriptionFigures).
class SubscriptionManagerController : public PageController
{
    Q_OBJECT
public:
    static constexpr const char *kTabIndexKey = "subscription_tab_index";
    static constexpr const char *kSortTypeKey = "subscription_sort_type";
    static constexpr const char *kViewTypeKey = "subscription_view_type";
    static constexpr qint64 kSubscriptionType = 3;

    enum SortType { endDesc = 0, endAsc = 1, custom = 2, amountAsc = 3, amountDesc = 4, dateAsc = 5, dateDesc = 6 };
    // The menu's texts by sort value.
    static QStringList sortTexts();

    Observable<QList<AssetBean>> availables;
    Observable<QList<AssetBean>> archiveds;
    Observable<int> tabIndex {0};
    Observable<int> sortType {1};
    Observable<int> viewType {1};
    Observable<QString> currentCategory;

    // "全部" first, then each category in order of first appearance ("其他"
    // for none); empty without subscriptions.
    QStringList categories() const;
    // The shown rows: the category's (all for "" and "全部"), sorted stably.
    QList<AssetBean> filteredAvailables(const QDateTime &now) const;
    static void sortSubscriptions(QList<AssetBean> &rows, int sortType, const QDateTime &now);

    // Every available row in its current order; the new order's positions
    // 0..n-1 are written in one statement.
    QCoro::Task<> onSortTap(QWidget *context, std::function<QWidget *(QWidget *, const AssetBean &, int)> itemBuilder);
    // Moves one available row `delta` places in the custom order (which
    // the list then shows) and writes the positions 0..n-1 in one statement;
    // false at either end.
    bool moveInCustomOrder(qint64 aid, int delta);
    QCoro::Task<> onStopTap(AssetBean subscription);
    // True when deleted.
    QCoro::Task<bool> onDeleteTap(QWidget *context, AssetBean subscription);
    // How a delete ended: the question about the linked bill says
    // "操作已取消" itself when it is dismissed.
    enum class DeleteOutcome { deleted, declined, billQuestionDismissed };
    QCoro::Task<DeleteOutcome> deleteSubscription(QWidget *context, AssetBean subscription);
    void onArchiveTap(AssetBean subscription);
    void onUnarchiveTap(AssetBean subscription);

    // Ends the renewal at `when`: the stop date on the row and the linked
    // recurring bill stopped with that end, in one transaction.
    static void stopRenewal(AssetBean subscription, const QDateTime &when);
    // Stops the recurring bill `rbid` at `when` (state 1); a missing one is
    // passed over. For callers already inside a transaction.
    static void stopRecurringBill(qint64 rbid, const QDateTime &when);
    // The recurring bill `rbid` as stored now; none when it is gone.
    static std::optional<RecycleBillBean> recurringBillOf(qint64 rbid);

    // One subscription row followed live; none once it is deleted.
    std::unique_ptr<WatchedQuery<std::optional<AssetBean>>> assetStream(qint64 aid) const;
    // The registered controller, or a new one registered now.
    static SubscriptionManagerController &findOrRegister();

    // The header's figures over the available rows.
    bool hasMultiCurrency() const;
    double totalExpense(const QDateTime &now) const;
    double monthlyActualExpense(const QDateTime &now) const;
    double dailyAverageExpense(const QDateTime &now) const;
    int autoRenewSubscriptions() const;
    QList<AssetBean> expiringSoon(const QDateTime &now) const;
    QList<PieChartItem> pieChartItems(const QDateTime &now) const;

protected:
    void onInit() override;
    void onClose() override;

private:
    void setupStreamListeners();

    QuerySubscription availableStream_;
    QuerySubscription archivedStream_;
    quint64 reopenSubscription_ = 0;
};
