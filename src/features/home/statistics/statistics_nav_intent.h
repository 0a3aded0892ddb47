#pragma once

#include "core/beans/bill_query_filter.h"

#include <QDateTime>
#include <QList>

#include <optional>

// One request to show the bills table with a preset filter, consumed once
// by the statistics page.
struct StatisticsNavIntent
{
    // Account ids; read only without `filter`.
    std::optional<QList<qint64>> cids;
    // [start, end]; read only without `filter`.
    std::optional<BillDateRange> range;
    // Puts the keyboard into the search field afterwards (while searching
    // is offered).
    bool focusSearchBar = false;
    // A copy of the filter given when the request was made.
    std::optional<BillQueryFilter> filter;
    bool showFilterTab = true;
    bool searchEnable = true;
    // Fee, refund and reimbursement bills as well.
    bool showAll = false;
    bool excludeSubCombine = false;
    bool excludeSubSplit = false;

    bool operator==(const StatisticsNavIntent &) const = default;
};
