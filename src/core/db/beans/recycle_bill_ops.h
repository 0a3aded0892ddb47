#pragma once

#include "core/db/beans/recycle_bill_bean.h"
#include "core/db/beans/recycle_date.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Texts and dates of periodic-bill rows that the bill engine and the
// periodic-bill pages share.
namespace RecycleBillOps {

// The rule in words ("每周一,三,日").
QString title(const RecycleDate &rule);
// The announcement of the next run, empty when there is none.
QString nextDateDesc(const RecycleBillBean &row);
// `t`'s date at the start date's time of day; `t` unchanged without a start date.
QDateTime applyStartTime(const RecycleBillBean &row, const QDateTime &t);
// Where the engine starts stepping the rule; the first run is the rule's next
// date after this point. None without a start date.
std::optional<QDateTime> getExecutionSearchStart(const RecycleBillBean &row);
// A new, not yet stored row from an existing one; a deposit's copy loses its
// early-withdrawal marks and its reminder.
RecycleBillBean copy(const RecycleBillBean &row);

} // namespace RecycleBillOps
