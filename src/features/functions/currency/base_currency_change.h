#pragma once

#include "core/beans/others/currency_bean.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QWidget;

// The two rewrites of the stored bill amounts that the currency manager
// starts: the change of the base currency and the conversion of a deleted
// user-defined currency's bills. Both write every bill in one transaction
// and post the broad bill event only after it committed.
class BaseCurrencyChange
{
public:
    // The "本位币" row's tap: the new base is chosen and confirmed, the bills
    // are recomputed, and only when that worked is the profile switched (and
    // synced) and `reload` run. A failed rewrite leaves the old base, so the
    // same currency can simply be chosen again.
    static QCoro::Task<> changeBaseCurrency(QWidget *context, std::function<QCoro::Task<>()> reload);

    // Recomputes the bills into `newCode` with the rates the user confirmed,
    // then makes it the base currency; false (after its toast) when nothing
    // was changed.
    static QCoro::Task<bool> batchChangeBillCurrency(QString newCode);

    // Converts the bills of one user-defined currency into the current base
    // currency; raises when nothing could be converted (no bill changed then).
    static QCoro::Task<> _convertCustomCurrencyBillsToBase(CurrencyBean currency);

    // The bills whose baseCode, currencyCode or payCode is `code`.
    static qint64 _billCountOfCurrency(const QString &code);

    // The bill views and balances reload: the rewrites announce no table
    // change of their own.
    static void postBroadBillChange();

private:
    // Makes `code` the profile's base currency and syncs it, not waited for.
    static void switchBaseCurrency(const QString &code);
};
