#pragma once

#include "core/db/beans/asset_bean.h"

#include <QString>

#include <functional>

// The item's cached totals kept in step with its stock logs (type 1) and use
// logs (type 2). Statements run on the UI thread, so both operations complete
// within the call.
class ItemDetailController
{
public:
    // Derives `adjustCost`, `consumed`, `unitPrice`, "usedEndDate" and
    // "count_avg" from the logs, clears links to bills that are gone (of the
    // stock logs and of the item) and writes the row by `aid`, which tells the
    // item's watchers. Changes `asset` in place; database errors propagate.
    static void updateAsset(AssetBean &asset);

    // Records one use of the item read fresh by `aid` and, in mode 1, takes
    // the quick-use step off its stock; logs and totals are written together
    // or not at all. Says the outcome in a toast and never throws.
    static void quickUseAddOne(const AssetBean &item);

    // The step as the toast writes it: at most six decimals, no trailing zeros.
    static QString stepText(double step);
};
