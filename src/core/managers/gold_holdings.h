#pragma once

#include "core/db/beans/asset_bean.h"
#include "core/db/beans/asset_extra.h"

#include <QList>
#include <QString>

#include <functional>

// What the gold pages compute from the holdings (assets of type 1) and how
// they change them: the list order, the header totals, the sales and gifts
// kept inside a holding's extra, and the delete of a holding with its bills.
namespace GoldHoldings {

// The holding's extra values. An extra from a backup whose values have the
// wrong kinds reads as the empty extra (logged once per holding), so one
// bad row never takes the list down.
GoldExtra extraOf(const AssetBean &asset);
QList<GoldTransaction> transactionsOf(const AssetBean &asset);
// Grams still held: bought minus sold or given away.
double remaining(const AssetBean &asset);
// Sales so far plus the grams left at `price` per gram; gifts add nothing.
double estimatedAmount(const AssetBean &asset, double price);
// What the sales of the extra brought in so far.
double salesOf(const GoldExtra &extra);

// 2 custom (`sort`, none as 0), 1 purchase date newest first (no date
// last), anything else oldest first (no date first); ties keep their order.
QList<AssetBean> filtered(QList<AssetBean> golds, int sortType);

struct Totals
{
    double buyQuantity = 0;
    double totalQuantity = 0;
    double totalPurchaseCost = 0;
    double averageUnitPrice = 0;
    double estimatedValue = 0;
    double estimatedProfit = 0;
    // In percent: 12.5 is 12.5 %.
    double profitRate = 0;
    // Something is held and nothing of it is left (within 1e-10).
    bool outAll = false;

    static Totals of(const QList<AssetBean> &golds, double price);
    // The same with each holding's sales given by `sales`, for callers that
    // keep the extras parsed.
    static Totals of(const QList<AssetBean> &golds, double price,
                     const std::function<double(const AssetBean &)> &sales);
};

// The bills a holding delete may take along: its purchase bill, then the
// bill of every sale in list order; ids below 1 are dropped.
QList<qint64> linkedBillIds(const AssetBean &asset);

// The holding with `transaction` saved: an entry of the same id (and any
// without id) is replaced by it at the end, `consumed` is the sum of the
// weights. AppException "请输入正确的黄金重量" for a weight that is not above
// 0, "交易重量不能超过剩余重量" when the transactions would take more than
// was bought (beyond 1e-10).
AssetBean withTransaction(const AssetBean &asset, const GoldTransaction &transaction);
// The holding without the transactions of that id.
AssetBean withoutTransaction(const AssetBean &asset, const QString &id);
// Held weight check for an edited holding: the weight bought may not fall
// below what was already sold or given away.
bool weightCoversTransactions(const AssetBean &asset);

// Deletes the holding's row and, with `deleteBills`, the linked bills, all
// in one transaction: a failure leaves the bills and the row as they were.
void deleteHolding(const AssetBean &asset, bool deleteBills);
// Gives each holding its position as `sort` and stores them in one write.
void storeOrder(QList<AssetBean> golds);
// Six characters from the secure random source over A-Z, a-z, 0-9, "_", "-".
QString newTransactionId();

} // namespace GoldHoldings
