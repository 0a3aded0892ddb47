#pragma once

#include "common/observable.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/asset_bean.h"
#include "core/db/beans/asset_log_bean.h"

#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QWidget;
template<class T> class WatchedQuery;

// One open item detail page: the live item and its logs, the lists and
// figures derived from them, and the page's actions. Its static operations
// keep the item's cached totals in step with its stock logs (type 1) and use
// logs (type 2); their statements run on the UI thread, so both complete
// within the call.
class ItemDetailController : public PageController
{
    Q_OBJECT
public:
    static constexpr const char *kTagPrefix = "item_detail_";

    explicit ItemDetailController(AssetBean item);
    ~ItemDetailController() override;

    Observable<AssetBean> item;
    Observable<QList<AssetLog>> logs;
    Observable<int> tabIndex {0};

    // The stock logs, newest first, then the creation entry.
    QList<AssetLog> assetLogs() const;
    QList<AssetLog> useLogs() const;
    int totalUsedCount() const;
    double totalQuantity() const;
    // Facts of "text", "value" and optional "unit", "color", "subValue".
    QList<QVariantMap> validInfo() const;
    QList<QVariantMap> validInfoAt(const QDateTime &now) const;
    QList<QVariantMap> otherInfo() const;
    // The newest stock log of each reason used on items of this item's type.
    QList<AssetLog> loadCustomLogs() const;

    QCoro::Task<> onLogAddTap(QWidget *context);
    QCoro::Task<> onLogEditTap(QWidget *context, AssetLog log);
    QCoro::Task<> onLogCopyTap(QWidget *context, AssetLog log);
    // True once the log is gone.
    QCoro::Task<bool> onLogDeleteTap(AssetLog log);
    QCoro::Task<> onUseLogAddTap(QWidget *context);
    QCoro::Task<> onUseLogEditTap(QWidget *context, AssetLog log);
    void onQuicklyUseLogAddTap();
    QCoro::Task<> onEditTap(QWidget *context);
    QCoro::Task<> onCopyTap(QWidget *context);
    // True once the item is deleted (the page then closes).
    QCoro::Task<bool> onDeleteTap();
    void onToggleArchiveTap();
    // The copy `onCopyTap` edits: no id, archive mark, order, bill link,
    // pictures or calendar event.
    AssetBean copyForNewItem() const;

    // Derives `adjustCost`, `consumed`, `unitPrice`, "usedEndDate" and
    // "count_avg" from the logs, clears links to bills that are gone (of the
    // stock logs and of the item) and writes the row by `aid`, which tells the
    // item's watchers. Changes `asset` in place; database errors propagate.
    static void updateAsset(AssetBean &asset);

    // Records one use of the item read fresh by `aid` and, in mode 1, takes
    // the quick-use step off its stock; logs and totals are written together
    // or not at all. Says the outcome in a toast and never throws.
    static void quickUseAddOne(const AssetBean &item);

    // The step as the toast writes it: at most six decimals, no trailing zeros.
    static QString stepText(double step);

protected:
    void onInit() override;

Q_SIGNALS:
    // The item was archived or taken out of the archive here, not elsewhere.
    void archiveToggled();

private:
    std::unique_ptr<WatchedQuery<std::optional<AssetBean>>> itemQuery_;
    std::unique_ptr<WatchedQuery<QList<AssetLog>>> logsQuery_;
};
