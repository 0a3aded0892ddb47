#pragma once

#include "common/observable.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/asset_bean.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/query_subscription.h"
#include "core/managers/gold_holdings.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

template<class T> class WatchedQuery;

// The gold holdings of the gold pages: the live held and archived lists,
// the gold price, the list order and the two switches of the assets page,
// the header totals, and the deletes, archives, reorders and the sales and
// gifts of a holding. The gold list page registers one; the archived page
// and the sheets find it in the registry.
class GoldManagerController : public PageController
{
    Q_OBJECT
public:
    static constexpr const char *kSortKey = "gold_sort_type";
    static constexpr const char *kShowKey = "kv_gold_show";
    static constexpr const char *kStatKey = "kv_gold_stat";

    GoldManagerController();
    ~GoldManagerController() override;

    static GoldManagerController *find();

    Observable<QList<AssetBean>> golds;
    Observable<QList<AssetBean>> archivedGolds;
    Observable<double> goldPrice {0.0};
    Observable<int> sortType {1};
    Observable<bool> showInAssets {true};
    Observable<bool> countInAssets {true};

    QList<AssetBean> filteredGolds() const;
    GoldHoldings::Totals totals() const;

    std::unique_ptr<WatchedQuery<std::optional<AssetBean>>> assetStream(qint64 aid) const;

    // A holding's extra values parsed, with what its sales brought in: kept
    // per holding and parsed again only when its stored extra text changed,
    // so a sale parses one holding and not the whole list.
    struct ParsedExtra
    {
        std::optional<QString> stored;
        GoldExtra extra;
        double sales = 0;
    };
    const ParsedExtra &parsedExtra(const AssetBean &asset) const;

    // True once the holding is gone; false when declined or cancelled.
    QCoro::Task<bool> onDeleteTap(QWidget *context, AssetBean asset);
    void onArchiveTap(AssetBean asset);
    void onUnarchiveTap(AssetBean asset);
    using RowBuilder = std::function<QWidget *(QWidget *context, const AssetBean &asset, int index)>;
    QCoro::Task<> onSortTap(QWidget *context, RowBuilder rowBuilder);
    // Raises AppException with the message to show.
    void updateTransaction(const AssetBean &asset, const GoldTransaction &transaction);
    // False when the question about the linked bill was dismissed.
    QCoro::Task<bool> deleteTransaction(QWidget *context, AssetBean asset, GoldTransaction transaction);

    // What to do with linked bills: 1 delete them, 2 keep them, none dismissed
    // (then "操作已取消" has been shown).
    static QCoro::Task<std::optional<int>> askLinkedBills(QWidget *context);

protected:
    void onInit() override;

private:
    void setupStreamListeners();
    // Puts a holding just written into the list that shows it, so the pages
    // show the change before the list is read again.
    void patchHolding(const AssetBean &asset);

    // The last totals and order worked out, with the lists they came from:
    // a list set again is a new list, so a shared one is still the same.
    struct TotalsCache
    {
        QList<AssetBean> golds;
        double price = 0;
        GoldHoldings::Totals totals;
    };
    struct OrderCache
    {
        QList<AssetBean> golds;
        int sortType = 0;
        QList<AssetBean> ordered;
    };
    mutable std::optional<TotalsCache> totalsCache_;
    mutable std::optional<OrderCache> orderCache_;
    mutable QHash<qint64, ParsedExtra> parsed_;

    QuerySubscription held_;
    QuerySubscription archived_;
    quint64 reopened_ = 0;
};
