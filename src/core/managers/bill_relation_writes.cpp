/*
 * Links bills into relation groups by writing a shared relationId, and takes them out again.
 * Adding first builds a plan that gathers all groups involved, then gives every bill in it one id.
 * Unlinking clears one bill and dissolves the group if a single bill is left. Both change
 * `current` in memory only after their transaction has gone through, so a database error leaves it
 * as it was.
 */
#include "core/managers/bill_relation_writes.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/random_id.h"
#include "core/db/change_stream.h"
#include "core/db/daos/placeholders.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"

#include <QSet>

namespace BillRelationWrites {

namespace {

bool hasRelation(const BillBean &bill)
{
    return bill.relationId && !bill.relationId->isEmpty();
}

// Adds each value once, keeping the order met.
template<class T> void addOnce(QList<T> &values, QSet<T> &seen, const T &value)
{
    if (!seen.contains(value)) {
        seen.insert(value);
        values.append(value);
    }
}

// Must be called inside the transaction whose commit it waits for. The ids move into the callback
// because it outlives this call.
void announceRelation(SqlConnection &sql, QList<qint64> rids)
{
    sql.afterCommit([rids = std::move(rids)] {
        DB::instance().streamController().announce(QStringLiteral("bill_record"));
        AppEventBus::instance().post(EventBill {BillChange::updatedOne, rids});
    });
}

} // namespace

QString newRelationId()
{
    return randomId(kRelationIdLength);
}

RelationMergePlan buildMergePlan(const BillBean &current, const QList<BillBean> &bills)
{
    RelationMergePlan plan;
    QSet<QString> seenRelations;
    QSet<qint64> seenBills;
    const auto take = [&](const BillBean &bill) {
        // A bill without a stored id cannot be updated, but its group still counts for the merge.
        if (bill.rid.value_or(0) > 0)
            addOnce(plan.billIds, seenBills, *bill.rid);
        if (hasRelation(bill))
            addOnce(plan.relationIds, seenRelations, *bill.relationId);
    };
    // `current` goes first, so its id and its group head their lists.
    take(current);
    for (const BillBean &bill : bills)
        take(bill);

    SqlConnection &sql = DB::instance().sql();
    // One pass is enough, since the rows found share the id searched for and bring in no further
    // group. Say bill 1 has no group, bill 2 is in A with bill 3, and bill 4 is in B: the bills
    // become 1, 2, 4, 3 and the target is A.
    for (const QString &relationId : std::as_const(plan.relationIds)) {
        const QList<SqlRow> rows
            = sql.rawQuery(QStringLiteral("SELECT rid FROM bill_record WHERE relationId = ?1"), {relationId});
        for (const SqlRow &row : rows) {
            const qint64 rid = row.integer(QStringLiteral("rid"));
            if (rid > 0)
                addOnce(plan.billIds, seenBills, rid);
        }
    }

    if (hasRelation(current))
        plan.targetRelationId = *current.relationId;
    else if (!plan.relationIds.isEmpty())
        plan.targetRelationId = plan.relationIds.first();
    else
        plan.targetRelationId = newRelationId();
    return plan;
}

std::optional<RelationMergePlan> addRelatedBills(BillBean &current, const QList<BillBean> &bills)
{
    if (bills.isEmpty())
        return std::nullopt;
    const RelationMergePlan plan = buildMergePlan(current, bills);
    // None of the bills has a stored id, so nothing is written and `current` keeps its relation.
    if (plan.billIds.isEmpty())
        return std::nullopt;
    SqlConnection &sql = DB::instance().sql();
    sql.transaction([&] {
        sql.execute(
            QStringLiteral("UPDATE bill_record SET relationId = ?1 WHERE rid IN (SELECT value FROM json_each(?2))"),
            {plan.targetRelationId, idListJson(plan.billIds)});
        announceRelation(sql, plan.billIds);
    });
    current.relationId = plan.targetRelationId;
    return plan;
}

QList<qint64> unlinkBill(BillBean &current, const BillBean &bill)
{
    if (!hasRelation(bill))
        return {};
    const QString relationId = *bill.relationId;
    QList<qint64> affected {bill.rid.value_or(0)};
    SqlConnection &sql = DB::instance().sql();
    sql.transaction([&] {
        sql.execute(QStringLiteral("UPDATE bill_record SET relationId = NULL WHERE rid = ?1"), {bill.rid.value_or(0)});
        // Read after the bill was cleared and in the same transaction, so it is no longer counted.
        // Unlinking bill 1 from a pair 1 and 2 finds only 2, clears both and returns both; from a
        // group of three, only bill 1 leaves.
        const QList<SqlRow> left
            = sql.rawQuery(QStringLiteral("SELECT rid FROM bill_record WHERE relationId = ?1"), {relationId});
        if (left.size() == 1) {
            // A group of one relates nothing: it is dissolved.
            affected.append(left.first().integer(QStringLiteral("rid")));
            sql.execute(QStringLiteral("UPDATE bill_record SET relationId = NULL WHERE relationId = ?1"), {relationId});
        }
        announceRelation(sql, affected);
    });
    // `current` may be the bill unlinked or the last one left; otherwise its group still exists
    // and it keeps its id.
    if (affected.contains(current.rid.value_or(0)))
        current.relationId.reset();
    return affected;
}

} // namespace BillRelationWrites
