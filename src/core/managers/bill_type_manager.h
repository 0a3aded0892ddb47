#pragma once

#include "core/db/beans/bill_type_bean.h"

#include <QHash>
#include <QList>

#include <optional>

// The process-wide cache of bill types, keyed by tid. Loading from the
// database is the caller's; this holds and answers lookups.
class BillTypeManager
{
public:
    static BillTypeManager &instance();

    // Replaces the cache; the given order is kept for listings.
    void setTypes(const QList<BillTypeBean> &types);
    const QList<BillTypeBean> &types() const { return types_; }

    std::optional<BillTypeBean> typeOf(qint64 tid) const;
    bool hasChild(qint64 tid) const;
    // An unknown id gives a placeholder without id named "未知".
    BillTypeBean typeOfTid(qint64 tid) const;
    QList<BillTypeBean> usefulSubTypesOf(qint64 fatherTid) const;
    // Types in use that belong to no shared book, of one income kind when
    // given, by `count` (unset as 0); equal counts keep the cache order.
    QList<BillTypeBean> usefulLocalTypes(std::optional<qint64> income = std::nullopt) const;
    // The top-level ones of usefulLocalTypes.
    QList<BillTypeBean> usefulTypesOfIncome(qint64 income) const;

private:
    BillTypeManager() = default;
    QList<BillTypeBean> types_;
    QHash<qint64, qsizetype> indexByTid_;
};
