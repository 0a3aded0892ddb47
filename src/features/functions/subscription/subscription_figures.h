#pragma once

#include "core/db/beans/asset_bean.h"
#include "features/home/analysis/analyse_base.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class SubscriptionExtra;

// What the subscription header computes from the available subscriptions
// and one reading of the clock: no widget and no write, so each rule is
// checked on its own. Every figure takes `now`, so that a header built once
// reads the clock once.
namespace SubscriptionFigures {

// The rate that divides an amount of a currency into the base currency;
// CashManager's cached rate, 1 for an unknown code or a rate that is not
// positive (a division by it would give no figure at all).
using RateOf = std::function<double(const QString &code)>;
double managerRate(const QString &code);

// The subscription's extra map; an empty one for a row of another kind.
const SubscriptionExtra &extraOf(const AssetBean &subscription);
QString currencyOf(const AssetBean &subscription);
// The category, or the translated "其他".
QString categoryOf(const AssetBean &subscription);
// Time-limited and renewing automatically.
bool isRenewing(const SubscriptionExtra &extra);

bool hasMultiCurrency(const QList<AssetBean> &subscriptions);
double totalExpense(const QList<AssetBean> &subscriptions, const QDateTime &now, const RateOf &rate = managerRate);
// The first payments made this month plus every renewal falling in it.
double monthlyActualExpense(const QList<AssetBean> &subscriptions, const QDateTime &now,
                            const RateOf &rate = managerRate);
double dailyAverageExpense(const QList<AssetBean> &subscriptions, const QDateTime &now,
                           const RateOf &rate = managerRate);
int autoRenewSubscriptions(const QList<AssetBean> &subscriptions);
// Time-limited subscriptions ending after now and before the same clock time
// seven calendar days on.
QList<AssetBean> expiringSoon(const QList<AssetBean> &subscriptions, const QDateTime &now);
// The total spent by category, slices above 0.000001 in order of first
// appearance, ids 1, 2, ... by first key, colour i of the palette for n.
QList<PieChartItem> pieChartItems(const QList<AssetBean> &subscriptions, const QDateTime &now,
                                  const RateOf &rate = managerRate);

// The month holding `now`: [the 1st at 00:00, the next month's 1st at 00:00).
struct MonthWindow
{
    QDateTime start;
    QDateTime end;
    bool contains(const QDateTime &moment) const { return moment >= start && moment < end; }
};
MonthWindow monthWindow(const QDateTime &now);
// Renewals (the start itself not counted) falling in the month of `now`,
// each stepped from the previous one, so a day once cut short stays short.
int getRenewCountInMonth(const QDateTime &start, const SubscriptionExtra &extra, const QDateTime &now);
// The same up to the stop date; a renewal at the stop date counts.
int getRenewCountInMonthBeforeStop(const QDateTime &start, const SubscriptionExtra &extra, const QDateTime &now,
                                   const QDateTime &stop);

} // namespace SubscriptionFigures
