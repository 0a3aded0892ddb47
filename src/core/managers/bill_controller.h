#pragma once

#include "core/db/beans/bill_bean.h"

#include <QList>
#include <QString>

#include <optional>

// The named filters of a bill list query; each one set narrows the list.
struct BillQuery
{
    std::optional<QList<qint64>> rids;
    std::optional<qint64> splitFrom;
    std::optional<QString> relationId;
};

// The bill engine's reads and writes that the bill links use.
class BillController
{
public:
    static BillController &instance();

    // None when there is no such row.
    std::optional<BillBean> billOf(qint64 rid) const;
    // Newest first (bill time, then id, both descending). Every filter value
    // is bound; the id list travels as one JSON parameter.
    QList<BillBean> queryBills(const BillQuery &query) const;
    // Marks bills of shared books unsynchronised, writes them in one batch and
    // posts the change; an empty list does nothing.
    void updateBills(QList<BillBean> bills) const;

private:
    BillController() = default;
};
