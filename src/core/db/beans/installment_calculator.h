#pragma once

#include "common/image_source.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/installment_bean.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Period amounts, paid sums, dates, texts and resets of installment plans
// and mortgages.
namespace InstallmentCalculator {

// The amounts of period n. With `preview` false, stored periods come first and
// a plan with custom periods spreads what remains over the periods left.
std::optional<InstallmentComponent> getComponentByPeriod(const InstallmentBean &plan, int n, bool preview = true);
// Stores `component` in place of the period's stored amounts (or appends it)
// and recomputes the paid sums; the caller saves the period's bill.
void storeComponent(InstallmentBean &plan, const InstallmentComponent &component);
// Stores the amounts as `storeComponent` does; a period already generated
// also gets its bill's amount, member split and links brought in line.
// Raises when the bill's member split does not add up (the amounts are then
// stored in the plan, the bill is not saved).
void setComponent(InstallmentBean &plan, const InstallmentComponent &component);
void recomputePaid(InstallmentBean &plan);
InstallmentExtraInfo extraInfo(const InstallmentBean &plan);
int remainPeriod(const InstallmentBean &plan);
bool isPrepayment(const InstallmentBean &plan);
QDateTime nextPeriodDate(const InstallmentBean &plan);
QDateTime getPeriodDate(const InstallmentBean &plan, int n);
void setMortgage(InstallmentBean &plan, const MortgageInfo &info);
QString reckonLimitDesc(const InstallmentBean &plan);
// A web picture for a web address, else the local file `photo` names.
ImageSource photoProvider(const InstallmentBean &plan);
// The summary of the period amounts ("每期..."), empty with custom periods.
QString installmentTip(const InstallmentBean &plan);
// Whether an edit changes what the generated periods were computed from.
bool needReset(const InstallmentBean &edited, const InstallmentBean &saved);
// Forgets every generated period so the engine generates them again.
void reset(InstallmentBean &plan);
void resetMortgage(MortgageInfo &info);
InstallmentBean fromBill(const BillBean &bill);
InstallmentBean from(qint64 type, std::optional<double> amount = std::nullopt, std::optional<qint64> cid = std::nullopt,
                     std::optional<qint64> tid = std::nullopt);
InstallmentBean copy(const InstallmentBean &plan);

// The same period with user-set amounts.
InstallmentComponent copyWith(const InstallmentComponent &component, double amount, double gjj, double interest);
QString amountTip(const InstallmentComponent &component, const std::optional<QString> &currency);
bool amountEqual(const InstallmentComponent &a, const InstallmentComponent &b);

} // namespace InstallmentCalculator
