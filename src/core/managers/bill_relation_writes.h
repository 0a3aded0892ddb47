#pragma once

#include "core/db/beans/bill_bean.h"

#include <QList>
#include <QString>

#include <optional>

// What relating bills would touch: the relation groups met and every bill of
// them, each once, in the order met.
struct RelationMergePreview
{
    QStringList relationIds;
    QList<qint64> billIds;

    qsizetype relationGroupCount() const { return relationIds.size(); }
    qsizetype affectedBillCount() const { return billIds.size(); }
    // The bills come from more than one group, which relating merges.
    bool needConfirmMerge() const { return relationIds.size() > 1; }
};

struct RelationMergePlan : RelationMergePreview
{
    // The current bill's group when it has one, else the first group met,
    // else a new id.
    QString targetRelationId;
};

// Bills that share one non-empty `relationId` form a relation group; a bill
// is in at most one, and a group of one is dissolved. Each write runs in one
// transaction and announces "bill_record" and an EventBill (updated, with
// the ids concerned) after the commit. Database errors reach the caller.
namespace BillRelationWrites {

inline constexpr int kRelationIdLength = 10;

// A new group id from the system's secure random source.
QString newRelationId();

// The current bill and `bills`, with every stored bill of every group they
// are in.
RelationMergePlan buildMergePlan(const BillBean &current, const QList<BillBean> &bills);

// Puts every bill of the plan into one group; `current` takes the group's
// id. Returns the plan written (none when there was nothing to relate).
std::optional<RelationMergePlan> addRelatedBills(BillBean &current, const QList<BillBean> &bills);

// Takes `bill` out of its group; the group's last bill leaves it too. When
// `current` is among the bills that left, it loses its id. Returns the ids of
// the bills that left (empty when `bill` was in no group).
QList<qint64> unlinkBill(BillBean &current, const BillBean &bill);

} // namespace BillRelationWrites
