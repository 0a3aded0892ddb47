#pragma once

#include "core/beans/others/currency_bean.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class SqlConnection;

// Rewrites of the stored currency columns of `bill_record` (amount, baseCode,
// currencyCode, currencyAmount, payCode, payAmount, exchangerate) when the
// base currency changes or a user-defined currency goes away. Each rewrite
// reads the bills first, computes every new row, and only then writes them
// all in one transaction: a value that cannot be computed stops it before
// anything is written, and a failing write leaves every bill as it was. No
// change is announced here; the caller posts the broad bill event once the
// rewrite returned.
namespace BaseCurrencyRewrite {

// Code to the amount of the new base currency one unit of it buys, in the
// order the codes were found.
using RateMap = QList<QPair<QString, double>>;

// The distinct non-empty baseCode and payCode values of all bills, the new
// base code left out, in the order found.
QStringList codesToConvert(SqlConnection &connection, const QString &newBase);

// For each code, 1 over the rate of the first listed currency with it, or 1
// when the list lacks it. A listed rate of 0 gives an infinite entry, which
// the rate dialog shows unusable.
RateMap initialRates(const QStringList &codes, const QList<CurrencyBean> &listForNewBase);

// Recomputes every bill into `newBase` with `rates`; bills without a base
// currency only receive it. Raises ArgumentError (before writing) when an
// amount comes out not finite, and SqlError when a write fails.
void rewriteBillsToBase(SqlConnection &connection, const QString &newBase, const RateMap &rates);

// Converts the bills that name `code` in baseCode, currencyCode or payCode
// into `base` at `rate` units of `code` per unit of base; a rate that is not
// a finite value above 0 is taken as 1.
void convertCurrencyBillsToBase(SqlConnection &connection, const QString &code, const QString &base, double rate);

// The bills whose baseCode, currencyCode or payCode equals `code` exactly.
qint64 billCountOfCurrency(SqlConnection &connection, const QString &code);

} // namespace BaseCurrencyRewrite
