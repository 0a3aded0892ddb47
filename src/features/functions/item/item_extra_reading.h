#pragma once

#include "core/db/beans/asset_bean.h"

#include <QString>

// The extra values the item screens read, each falling back to its default
// when a row holds a value of the wrong kind (a restored backup, a hand-edited
// file). Such a row is logged once, so one bad row neither stops a list, a
// sort or a figure nor floods the log.
namespace ItemExtraReading {

int quickUseMode(const AssetBean &item);
double quickUseStep(const AssetBean &item);
QString unit(const AssetBean &item);
double countAvg(const AssetBean &item);
QString assetType(const AssetBean &item);
// The kind's name (the custom name of type 4), the daily cost at `now` and
// the keyword search, each read as for an empty extra when it is mistyped.
QString typeName(const AssetBean &item);
double dailyAvgAt(const AssetBean &item, const QDateTime &now);
bool matchKeyword(const AssetBean &item, const QString &keyword);

} // namespace ItemExtraReading
