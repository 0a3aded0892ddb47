/*
 * Works out the gold pages' figures from holdings and builds edited copies of them. Sales and
 * gifts are read through extraOf, so an unreadable extra counts as empty instead of throwing into
 * a list or a total. The editing functions rebuild the transaction list, recompute the consumed
 * weight from it and return a new holding, which the caller must store. Only deleteHolding and
 * storeOrder write to the database.
 */
#include "core/managers/gold_holdings.h"

#include "common/errors.h"
#include "common/file_logger.h"
#include "common/random_id.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace GoldHoldings {

namespace {

// Weights are added as doubles: 0.1 and 0.2 taken from 0.3 leave about -5.6e-17, which must count
// as nothing left, not as too much taken.
constexpr double kWeightSlack = 1e-10;

// A holding's extra is read for every card and every total: a bad one is
// told once, not on every paint.
void logBadExtra(const AssetBean &asset, const std::exception &error)
{
    // Kept for the whole run; holdings without a key share 0, so only the first of those is
    // logged.
    static QSet<qint64> told;
    const qint64 aid = asset.aid.value_or(0);
    if (told.contains(aid))
        return;
    told.insert(aid);
    logError(QStringLiteral("gold extra of %1 is unreadable").arg(aid), error);
}

// The extra parsed and every value the gold pages read checked once.
std::optional<GoldExtra> readExtra(const AssetBean &asset)
{
    std::shared_ptr<AssetExtra> info = asset.extraInfo();
    GoldExtra extra(info ? info->map() : nlohmann::ordered_json::object());
    // The getters are called for their exceptions alone: a value of the wrong kind fails here and
    // not later in a caller.
    try {
        (void)extra.mode();
        (void)extra.giver();
        (void)extra.serviceFee();
        (void)extra.transactions();
    } catch (const std::exception &error) {
        logBadExtra(asset, error);
        return std::nullopt;
    }
    return extra;
}

double weightOf(const QList<GoldTransaction> &transactions)
{
    double sum = 0;
    for (const GoldTransaction &transaction : transactions)
        sum += transaction.quantity;
    return sum;
}

AssetBean withTransactions(const AssetBean &asset, const QList<GoldTransaction> &transactions)
{
    AssetBean changed = asset.copy();
    // Starts from the existing extra, so mode, giver and fee survive. The consumed weight is set
    // from the same list, because remaining reads that field and not the transactions.
    GoldExtra extra = extraOf(changed);
    extra.setTransactions(transactions);
    changed.setExtraInfo(extra);
    changed.consumed = weightOf(transactions);
    return changed;
}

} // namespace

GoldExtra extraOf(const AssetBean &asset)
{
    if (std::optional<GoldExtra> extra = readExtra(asset))
        return *extra;
    return GoldExtra();
}

QList<GoldTransaction> transactionsOf(const AssetBean &asset)
{
    return extraOf(asset).transactions();
}

double remaining(const AssetBean &asset)
{
    return asset.quantity - asset.consumed.value_or(0.0);
}

double salesOf(const GoldExtra &extra)
{
    double sold = 0;
    for (const GoldTransaction &transaction : extra.transactions()) {
        if (transaction.type == 1)
            sold += transaction.amount;
    }
    return sold;
}

double estimatedAmount(const AssetBean &asset, double price)
{
    // Example: 10 g bought, 3 g sold for 1800 and 1 g given away; at 620 per gram this is 1800 + 6
    // * 620 = 5520.
    return salesOf(extraOf(asset)) + remaining(asset) * price;
}

QList<AssetBean> filtered(QList<AssetBean> golds, int sortType)
{
    if (sortType == 2) {
        std::stable_sort(golds.begin(), golds.end(), [](const AssetBean &a, const AssetBean &b) {
            return a.sort.value_or(0) < b.sort.value_or(0);
        });
        return golds;
    }
    // A missing date counts as earlier than every date.
    const auto key = [](const AssetBean &asset) {
        return asset.date ? std::optional<qint64>(asset.date->toMSecsSinceEpoch()) : std::nullopt;
    };
    // An empty optional compares less than every value, which puts undated holdings first or, when
    // descending, last. Swapping the operands below, instead of reversing the sorted list, keeps
    // ties in their incoming order.
    const bool descending = sortType == 1;
    std::stable_sort(golds.begin(), golds.end(), [&](const AssetBean &a, const AssetBean &b) {
        const std::optional<qint64> left = key(a);
        const std::optional<qint64> right = key(b);
        return descending ? right < left : left < right;
    });
    return golds;
}

Totals Totals::of(const QList<AssetBean> &golds, double price)
{
    return of(golds, price, [](const AssetBean &gold) { return salesOf(extraOf(gold)); });
}

Totals Totals::of(const QList<AssetBean> &golds, double price, const std::function<double(const AssetBean &)> &sales)
{
    Totals totals;
    for (const AssetBean &gold : golds) {
        totals.buyQuantity += gold.quantity;
        totals.totalQuantity += remaining(gold);
        totals.totalPurchaseCost += gold.totalCost;
        totals.estimatedValue += sales(gold) + remaining(gold) * price;
    }
    // Without the check for holdings, an empty list would also sum to 0 and look sold out.
    totals.outAll = !golds.isEmpty() && std::abs(totals.totalQuantity) < kWeightSlack;
    totals.averageUnitPrice = totals.buyQuantity > 0 ? totals.totalPurchaseCost / totals.buyQuantity : 0;
    // With 10 g bought for 5000, 4 g sold for 2400 and a price of 600, the value is 2400 + 3600 =
    // 6000, the profit 1000 and the rate 20.
    totals.estimatedProfit = totals.estimatedValue - totals.totalPurchaseCost;
    totals.profitRate = totals.totalPurchaseCost > 0 ? totals.estimatedProfit / totals.totalPurchaseCost * 100 : 0;
    return totals;
}

QList<qint64> linkedBillIds(const AssetBean &asset)
{
    QList<qint64> ids {asset.rid.value_or(0)};
    for (const GoldTransaction &transaction : transactionsOf(asset)) {
        if (transaction.type == 1)
            ids.append(transaction.rid.value_or(0));
    }
    ids.removeIf([](qint64 id) { return id < 1; });
    return ids;
}

AssetBean withTransaction(const AssetBean &asset, const GoldTransaction &transaction)
{
    // NaN is not less than or equal to 0, so the comparison alone would let it through.
    if (!std::isfinite(transaction.quantity) || transaction.quantity <= 0)
        throw AppException(QStringLiteral("请输入正确的黄金重量"));
    QList<GoldTransaction> transactions = transactionsOf(asset);
    // The old entry goes before the weights are added, otherwise an edit would count twice: with
    // 10 g bought, changing 6 g to 8 g leaves 2, not -4.
    transactions.removeIf([&](const GoldTransaction &entry) {
        return entry.id.isEmpty() || entry.id == transaction.id;
    });
    const double left = asset.quantity - (weightOf(transactions) + transaction.quantity);
    if (left < 0 && std::abs(left) >= kWeightSlack)
        throw AppException(QStringLiteral("交易重量不能超过剩余重量"));
    transactions.append(transaction);
    return withTransactions(asset, transactions);
}

AssetBean withoutTransaction(const AssetBean &asset, const QString &id)
{
    QList<GoldTransaction> transactions = transactionsOf(asset);
    transactions.removeIf([&](const GoldTransaction &entry) { return entry.id == id; });
    return withTransactions(asset, transactions);
}

bool weightCoversTransactions(const AssetBean &asset)
{
    const double left = asset.quantity - weightOf(transactionsOf(asset));
    return left >= 0 || std::abs(left) < kWeightSlack;
}

void deleteHolding(const AssetBean &asset, bool deleteBills)
{
    AppDatabase &database = dbInstance();
    const QList<qint64> bills = deleteBills ? linkedBillIds(asset) : QList<qint64> {};
    database.database().transaction([&] {
        if (!bills.isEmpty())
            BillController::instance().deleteBillsDB(bills);
        database.dao<AssetBeanDao>().deleteFn(asset);
    });
}

void storeOrder(QList<AssetBean> golds)
{
    // Numbers a copy from 0 in list order; filtered sorts by this value for type 2.
    for (int index = 0; index < golds.size(); ++index)
        golds[index].sort = index;
    dbInstance().dao<AssetBeanDao>().updatesFn(golds);
}

QString newTransactionId()
{
    return randomId(6);
}

} // namespace GoldHoldings
