#pragma once

#include "core/db/beans/common_group_bean.h"
#include "core/db/beans/loan_bean.h"
#include "core/db/beans/repeat_bean.h"
#include "core/db/beans/saving_bank_bean.h"
#include "core/db/beans/target_day_bean.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// The derived values of saving plans, loans and target days. Dates are read
// against the replaceable clock.
namespace SavingPlans {
QList<SavingRecord> withdrawRecords(const SavingBankBean &plan);
double withdrawMoney(const SavingBankBean &plan);
// Deposits: records that are no withdrawal, in a slot or free (index -2).
double recordMoney(const SavingBankBean &plan);
int recordCount(const SavingBankBean &plan);
double freeRecordMoney(const SavingBankBean &plan);
QString timeDesc(const SavingBankBean &plan);
std::optional<QDateTime> endDate(const SavingBankBean &plan);
qint64 nextIndex(const SavingBankBean &plan);
bool isAddPlaceholder(const SavingRecord &record);
} // namespace SavingPlans

namespace Loans {
qint64 cmgid(const LoanBean &loan);
void setCmgid(LoanBean &loan, qint64 cmgid);
std::optional<int> remainDays(const LoanBean &loan);
QString dateDesc(const LoanBean &loan);
QString desc(const LoanBean &loan);
QStringList photoUrls(const LoanBean &loan);
// The contact shown for a loan whose contact no longer exists.
CommonGroupBean loanDef();
} // namespace Loans

namespace TargetDays {
bool isToday(const TargetDayBean &day);
QString actionDesc(const TargetDayBean &day);
// Occurrences up to `at`, the first day counting as 1.
int countOf(const TargetDayBean &day, const QDateTime &at);
QString localUrl(const TargetDayBean &day);
QString notificationTitle(const TargetDayBean &day);
nlohmann::ordered_json toShareJson(const TargetDayBean &day);
// Only stored fields carry over; the next occurrence starts empty.
TargetDayBean copyWith(const TargetDayBean &day);
QString unitDesc(const RepeatBean &repeat);
} // namespace TargetDays
