#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/fixed_deposit_extra.h"
#include "core/db/beans/notify_bean.h"
#include "core/db/beans/recycle_bill_bean.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The settings of a fixed deposit beyond the value date, principal, account
// and term: typed reads with their defaults, the label texts and the setters.
namespace DepositSettings {

// Rate in percent per rate unit. A value of another kind raises a TypeError.
double rate(const FixedDepositExtra &extra);
// 0 per year, 1 per month, 2 per day. A value of another kind raises a TypeError.
int rateType(const FixedDepositExtra &extra);
// 0 once at maturity, 1 daily, 2 monthly, 3 quarterly, 4 yearly, 5 on the
// row's own rule. A value of another kind raises a TypeError.
int interestMethod(const FixedDepositExtra &extra);
// 0 principal back to the account, 1 principal renewed, 2 principal and
// interest renewed; anything unreadable is 0.
int reinvestType(const FixedDepositExtra &extra);
std::optional<QDateTime> settleDate(const FixedDepositExtra &extra);
std::optional<QString> settleRids(const FixedDepositExtra &extra);
std::optional<NotifyBean> notification(const FixedDepositExtra &extra);

QString rateTypeDesc(const FixedDepositExtra &extra);
QString termUnitDesc(const FixedDepositExtra &extra);
QString interestMethodDesc(const FixedDepositExtra &extra);
QString reinvestTypeDesc(const FixedDepositExtra &extra);

void setAmount(FixedDepositExtra &extra, double value);
void setRate(FixedDepositExtra &extra, double value);
void setCid(FixedDepositExtra &extra, qint64 value);
void setRateType(FixedDepositExtra &extra, int value);
void setInterestMethod(FixedDepositExtra &extra, int value);
void setReinvestType(FixedDepositExtra &extra, int value);
void setTerm(FixedDepositExtra &extra, int value);
void setTermUnit(FixedDepositExtra &extra, int value);
void setRemark(FixedDepositExtra &extra, const std::optional<QString> &value);
void setPhotos(FixedDepositExtra &extra, const std::optional<QString> &value);
void setReckon(FixedDepositExtra &extra, bool value);
void setSettleDate(FixedDepositExtra &extra, const std::optional<QDateTime> &value);
void setSettleRids(FixedDepositExtra &extra, const std::optional<QString> &value);
void setNotification(FixedDepositExtra &extra, const std::optional<NotifyBean> &value);

// A new extra over a one-level copy of the map.
FixedDepositExtra copy(const FixedDepositExtra &extra);
QString toString(const FixedDepositExtra &extra);

} // namespace DepositSettings

// Interest and terms of a fixed deposit row. Days are counted between local
// calendar dates, so a daylight-saving change never gains or loses one.
namespace FixedDepositCalculator {

// Yearly rate as a fraction.
double annualizedRate(const RecycleBillBean &row);
// Interest of one whole term on the principal.
double expectedInterest(const RecycleBillBean &row);
// 1 for the first term.
int currentPeriod(const RecycleBillBean &row);
QDateTime currentPeriodStartDate(const RecycleBillBean &row);
QDateTime currentPeriodEndDate(const RecycleBillBean &row);
double currentPeriodPrincipal(const RecycleBillBean &row);
double currentPeriodExpectedInterest(const RecycleBillBean &row);
double pastInterest(const RecycleBillBean &row);
double totalExpectedInterest(const RecycleBillBean &row);
// Interest offered by default when the deposit is withdrawn early.
double expectedRemainingInterest(const RecycleBillBean &row);
QString interestMethodDesc(const RecycleBillBean &row);

// The payout after `date`, or none when interest is paid only at maturity.
std::optional<QDateTime> nextInterestDate(const RecycleBillBean &row, const FixedDepositExtra &extra,
                                          const QDateTime &date);
// The unsaved interest bill of the period from dates.first() to dates.last().
BillBean buildInterestBill(const RecycleBillBean &row, const FixedDepositExtra &extra, const QList<QDateTime> &dates);

// Complete days from a to b, counted on the local wall clock: negative when b
// is earlier.
int wholeDays(const QDateTime &a, const QDateTime &b);

} // namespace FixedDepositCalculator
