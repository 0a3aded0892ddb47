#pragma once

#include "common/base64_image.h"
#include "common/image_source.h"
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
#include <variant>

// The derived values of saving plans, loans and target days. Dates are read
// against the replaceable clock.
//
// Picture references come from records that backups and shared books bring
// in, so local pictures are only ever looked up inside the picture store.

// A saving plan's picture: where it loads from, or the picture itself held
// inline as base64 text.
using PlanImage = std::variant<ImageSource, Base64Image>;

// A target day's background. A web picture that is known to be missing
// shows `notFoundAsset` instead.
struct TargetDayBackground
{
    ImageSource source;
    std::optional<QString> notFoundAsset;

    bool operator==(const TargetDayBackground &) const = default;
};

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
// True for a picture of the application's own: none, a packaged asset or one
// from the static-image site. A user's own picture, stored locally or on the
// web, is not.
bool isAssetIcon(const SavingBankBean &plan);
PlanImage imageProvider(const SavingBankBean &plan);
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
// The next occurrence and the stored day in words: solar days in the user's
// language, lunar days by their Chinese lunar names ("甲辰(2024) 正月 初一").
QString nextDateDesc(const TargetDayBean &day);
QString dateDesc(const TargetDayBean &day);
bool isToday(const TargetDayBean &day);
QString actionDesc(const TargetDayBean &day);
// Occurrences up to `at`, the first day counting as 1.
int countOf(const TargetDayBean &day, const QDateTime &at);
TargetDayBackground bgProvider(const TargetDayBean &day);
// The file of a "file:" background inside the picture store, existing or
// not; empty for every other reference.
QString localUrl(const TargetDayBean &day);
QString notificationTitle(const TargetDayBean &day);
nlohmann::ordered_json toShareJson(const TargetDayBean &day);
// Only stored fields carry over; the next occurrence starts empty.
TargetDayBean copyWith(const TargetDayBean &day);
QString unitDesc(const RepeatBean &repeat);
} // namespace TargetDays
