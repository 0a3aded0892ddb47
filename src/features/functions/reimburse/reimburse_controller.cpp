/*
 * Works out how a received sum is divided over paid bills, writes the money-back bills that record
 * it, and undoes, moves, archives or disbands whole reimbursement groups. spreadShares proposes a
 * share per bill, and multiRemiburse takes such a map and stores one money-back bill per share,
 * linked both ways: the new bill's extend2 names its origin, the origin's extend2 lists its linked
 * bills. Cancelling, moving and disbanding follow these links, so both sides have to change
 * together. Writes that span several statements run in a transaction. Pictures are deleted and
 * table changes announced only after the database work, because neither can be taken back.
 */
#include "features/functions/reimburse/reimburse_controller.h"
#include "features/functions/reimburse/reimburse_id_list.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/optional_text.h"
#include "core/db/app_database.h"
#include "core/db/beans/bill_operations.h"
#include "core/db/beans/book_type_records.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/bill_month_sums.h"
#include "core/db/bill_reimburse_sums.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/apis.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_where_sql.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// The tid values of generated bills. The SQL texts below repeat 505, 506 and 507 as literals, so a
// changed value has to be changed there too. Rows with 505 name their origin in extend1, rows with
// 506 and 507 in extend2.
constexpr qint64 kMoneyBackTid = 507;
constexpr qint64 kRefundTid = 506;
constexpr qint64 kFeeTid = 505;

// Handing out a reference to the function's static lets setRemoteImageDeleter replace the very
// object that deleteRemoteImages calls.
std::function<void(const QStringList &)> &reimburseImageDeleter()
{
    static std::function<void(const QStringList &)> deleter = [](const QStringList &references) {
        // The list is a parameter, not a capture: a coroutine keeps its parameters in its own
        // frame, while captures would die with the temporary lambda at the first suspension.
        // Nobody awaits the task, so callers neither wait for the deletion nor learn how it ended.
        [](QStringList list) -> QCoro::Task<> { co_await Apis::batchDeleteImage(std::move(list)); }(references);
    };
    return deleter;
}

// One share of a spread: its key, its whole cents and the cut-off remainder.
struct SharePart
{
    // What the key means depends on the caller: spreadEqual stores a bill's rid, spreadExcess and
    // spreadShortfall store an index into their bill list.
    qint64 key = 0;
    qint64 cents = 0;
    double remainder = 0.0;
};

// The remainder is at least 0 and below 1, as floor rounds downwards for negative input too:
// 333.25 gives 333 and 0.25, -1.25 gives -2 and 0.75.
SharePart sharePartOf(qint64 key, double rawCents)
{
    const double floored = std::floor(rawCents);
    return {key, qint64(floored), rawCents - floored};
}

// Gives the cents still missing to `target` one by one to the largest
// remainders; equal remainders keep their list order.
void giveLargestRemainders(QList<SharePart> &parts, qint64 target)
{
    // Flooring loses less than one cent a part, so the floors can miss the target by a few cents.
    // For 1000 cents in three equal parts, each 333.33, they add up to 999 and one cent is left to
    // give.
    qint64 given = 0;
    for (const SharePart &part : parts)
        given += part.cents;
    // Indices are sorted instead of the parts, because spreadEqual matches parts to map entries by
    // position afterwards.
    QList<qsizetype> order;
    for (qsizetype i = 0; i < parts.size(); ++i)
        order.append(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return parts.at(a).remainder > parts.at(b).remainder; });
    // Each part gets one extra cent at most, and nothing is taken away when the floors already
    // reach the target.
    for (qsizetype i = 0; i < order.size() && given < target; ++i, ++given)
        parts[order.at(i)].cents += 1;
}

// Rounds rather than truncates, since binary fractions fall just short: 0.29 * 100 is slightly
// below 29 and would otherwise become 28 cents.
qint64 wholeCents(double value)
{
    return qint64(std::llround(value * 100));
}

// Returns the first entry with this rid, or null. The pointer leads into the map, so it must not
// be used after a further append.
double *shareOf(ReimburseShareMap &map, qint64 rid)
{
    for (auto &entry : map) {
        if (entry.first == rid)
            return &entry.second;
    }
    return nullptr;
}

double sumOfShares(const ReimburseShareMap &map)
{
    double sum = 0;
    for (const auto &entry : map)
        sum += entry.second;
    return sum;
}

// For a received sum that equals the bills' total. Bills with a positive real amount start with
// all of it, then the negative bills' sum is taken off them in proportion. With 100, 50 and -30
// against 120 received, 30 is split 20 to 10, which leaves 80 and 40.
void spreadEqual(QList<BillBean> &bills, ReimburseShareMap &map)
{
    double negativeSum = 0;
    for (const BillBean &bill : bills) {
        const double real = bill.realAmount();
        if (real > 0)
            map.append({bill.rid.value_or(0), real});
        else
            negativeSum += std::abs(real);
    }
    // This shrinks the caller's own list: bills at zero or below got no entry in the map and drop
    // out, so list and shares name the same bills.
    bills.removeIf([&](const BillBean &bill) { return !shareOf(map, bill.rid.value_or(0)); });
    if (NumExtension::isZero(negativeSum) || map.isEmpty())
        return;
    const qint64 target = wholeCents(NumExtension::toFloorPrecision(negativeSum));
    const double valueSum = sumOfShares(map);
    QList<SharePart> parts;
    for (const auto &[rid, value] : map) {
        const double weight = NumExtension::isZero(valueSum) ? 1.0 / double(map.size()) : value / valueSum;
        parts.append(sharePartOf(rid, double(target) * weight));
    }
    giveLargestRemainders(parts, target);
    // The parts were appended in map order, so index i means the same bill in both. The
    // subtraction runs in whole cents to keep the shares from picking up fractions of a cent.
    for (qsizetype i = 0; i < map.size(); ++i)
        map[i].second = double(wholeCents(NumExtension::toFloorPrecision(map.at(i).second)) - parts.at(i).cents) / 100;
}

// For more money than the bills' total. Positive bills are first covered in full, then the excess
// goes to the bills by their own amounts, not by what is still open. With 100 and 50, both wholly
// open, and 180 received, the excess of 30 splits 20 to 10 and the shares become 120 and 60.
void spreadExcess(const QList<BillBean> &bills, double received, ReimburseShareMap &map)
{
    for (const BillBean &bill : bills) {
        const double real = bill.realAmount();
        if (real > 0)
            map.append({bill.rid.value_or(0), real});
    }
    const double excess = received - sumOfShares(map);
    if (!(excess > 0))
        return;
    const qint64 target = wholeCents(excess);
    double ownSum = 0;
    for (const BillBean &bill : bills)
        ownSum += bill.currencyAmountOrAmount();
    QList<SharePart> parts;
    for (qsizetype i = 0; i < bills.size(); ++i) {
        // When the bills' own amounts cancel out to zero there is no proportion to follow, and
        // dividing by the sum would fail, so the bills share evenly.
        const double weight
            = NumExtension::isZero(ownSum) ? 1.0 / double(bills.size()) : bills.at(i).currencyAmountOrAmount() / ownSum;
        // The key is the list index because this loop covers bills that have no map entry yet.
        parts.append(sharePartOf(i, weight * excess * 100));
    }
    giveLargestRemainders(parts, target);
    for (const SharePart &part : parts) {
        const qint64 rid = bills.at(part.key).rid.value_or(0);
        // A bill with nothing left open was skipped above but still takes part in the excess, so
        // its entry may have to be made here.
        if (double *share = shareOf(map, rid))
            *share += double(part.cents) / 100;
        else
            map.append({rid, double(part.cents) / 100});
    }
}

void spreadShortfall(const QList<BillBean> &bills, double received, ReimburseShareMap &map)
{
    QList<qsizetype> takingPart;
    double positiveSum = 0;
    for (qsizetype i = 0; i < bills.size(); ++i) {
        const double real = bills.at(i).realAmount();
        if (real > 0) {
            takingPart.append(i);
            positiveSum += real;
        }
    }
    // Without a bill to pay back the map stays empty, which multiRemiburse treats as nothing to
    // record.
    if (takingPart.isEmpty())
        return;
    const qint64 target = wholeCents(NumExtension::toFloorPrecision(received));
    QList<SharePart> parts;
    for (const qsizetype at : takingPart) {
        const double weight = NumExtension::isZero(positiveSum) ? 1.0 / double(takingPart.size())
                                                                : bills.at(at).realAmount() / positiveSum;
        parts.append(sharePartOf(at, received * weight * 100));
    }
    giveLargestRemainders(parts, target);
    for (const SharePart &part : parts)
        map.append({bills.at(part.key).rid.value_or(0), double(part.cents) / 100});
}

// The money-back bill of `origin` for `share`, in the origin's currency.
BillBean moneyBackBillOf(const BillBean &origin, double share, std::optional<qint64> cid, const QDateTime &billTime)
{
    // Starts from a copy, so whatever is not overwritten or reset below carries over from the
    // origin. A new field that belongs to one bill alone needs its own reset here.
    BillBean bill = origin.copy();
    bill.rid.reset();
    bill.tid = kMoneyBackTid;
    bill.income = BillKind::income;
    bill.canReimbursement = false;
    bill.rbid.reset();
    bill.cid = cid;
    bill.billTime = billTime;
    bill.discount.reset();
    bill.refundAmount.reset();
    bill.combine.reset();
    bill.photos.reset();
    bill.remark.reset();
    bill.createTime = Clock::now();
    bill.modifyTime.reset();
    bill.sRid.reset();
    bill.cRid.reset();
    // The amount has to be set before the members, whose copy is made for bill.amount.
    bill.setAmount(share, std::nullopt, false);
    if (origin.members && !origin.members->members.isEmpty())
        bill.members = origin.members->copyWith(bill.amount.value_or(0));
    bill.ensureMembers(false);
    // This is the link back to the origin that disbandReimburseGroup searches by; here extend2
    // holds a single rid, while on the origin it holds a list.
    bill.extend2 = QString::number(origin.rid.value_or(0));
    return bill;
}

// The statements here write bill_record directly, so listeners are told by table name. Call it
// after the transaction, when the new rows can be read.
void announceBills()
{
    dbInstance().changeListener().announce(QStringLiteral("bill_record"));
}

} // namespace

ReimburseGroup ReimburseGroup::copy() const
{
    return *this;
}

// Replaces the deleter for the whole process. An empty function switches remote deletion off, as
// deleteRemoteImages checks for one.
void ReimburseController::setRemoteImageDeleter(std::function<void(const QStringList &)> deleter)
{
    reimburseImageDeleter() = std::move(deleter);
}

void ReimburseController::deleteRemoteImages(const QStringList &references)
{
    if (references.isEmpty())
        return;
    if (const auto &deleter = reimburseImageDeleter())
        deleter(references);
}

ReimburseGroup ReimburseController::getGroupStats(const CommonGroupBean &group)
{
    ReimburseGroup stats;
    stats.bean = group;
    SqlConnection &sql = dbInstance().database();
    const qint64 id = group.cmgid.value_or(0);
    // IFNULL keeps bills without a tid in, since NULL != 507 is not true in SQL. The count leaves
    // out rows whose combine holds a value without a comma, though their amounts still enter the
    // total. TOTAL yields 0.0 instead of NULL when nothing matches. Bills of 100 and 50 plus a
    // money-back bill of 100 give count 2, reimbursed 100 and total 150.
    const QList<SqlRow> totals = sql.rawQuery(
        QStringLiteral("SELECT COUNT(CASE WHEN (combine IS NULL OR combine LIKE '%,%') AND IFNULL(tid, 0) != 507 "
                       "THEN 1 END) AS count, TOTAL(CASE WHEN tid = 507 THEN amount END) AS reimbursed, "
                       "TOTAL(CASE WHEN IFNULL(tid, 0) != 507 THEN amount END) AS total FROM bill_record "
                       "WHERE reimburseGroup = %1")
            .arg(id));
    if (!totals.isEmpty()) {
        stats.count = int(totals.first().optInteger(QStringLiteral("count")).value_or(0));
        stats.reimbursed = totals.first().optReal(QStringLiteral("reimbursed")).value_or(0);
        stats.total = totals.first().optReal(QStringLiteral("total")).value_or(0);
    }
    // The group's cid is that of its bill with the lowest rid; a group without bills keeps it
    // unset.
    const QList<SqlRow> first = sql.rawQuery(
        QStringLiteral("SELECT cid FROM bill_record WHERE reimburseGroup = %1 ORDER BY rid ASC LIMIT 1").arg(id));
    if (!first.isEmpty())
        stats.cid = first.first().optInteger(QStringLiteral("cid"));
    return stats;
}

// Keeps the order of the groups and runs two queries for each, so the cost grows with the list.
QList<ReimburseGroup> ReimburseController::getGroupStatsList(const QList<CommonGroupBean> &groups)
{
    QList<ReimburseGroup> list;
    list.reserve(groups.size());
    for (const CommonGroupBean &group : groups)
        list.append(getGroupStats(group));
    return list;
}

// Removes the group and either deletes its bills or only detaches them. A group without an id
// returns false before anything is touched; a standard exception is logged and returned as false
// rather than passed on.
bool ReimburseController::disbandReimburseGroup(const ReimburseGroup &group, bool deleteBills)
{
    if (!group.bean.cmgid)
        return false;
    const qint64 id = *group.bean.cmgid;
    // Collected inside the transaction but used after it, so an exception in there leaves the
    // remote pictures alone.
    QStringList images;
    try {
        AppDatabase &database = dbInstance();
        SqlConnection &sql = database.database();
        sql.transaction([&] {
            if (deleteBills) {
                QList<qint64> rids;
                for (const SqlRow &row :
                     sql.rawQuery(QStringLiteral("SELECT rid FROM bill_record WHERE reimburseGroup = ?1"), {id}))
                    rids.append(row.integer(QStringLiteral("rid")));
                if (!rids.isEmpty()) {
                    // The pictures of every row the bill delete takes: the
                    // bills and the fee, refund and money-back bills naming them.
                    const QList<SqlRow> photoRows = sql.rawQuery(
                        QStringLiteral(
                            "SELECT photos FROM bill_record WHERE rid IN (SELECT value FROM json_each(?1)) "
                            "OR (tid = 505 AND CAST(extend1 AS INTEGER) IN (SELECT value FROM json_each(?1))) "
                            "OR (tid IN (506, 507) AND CAST(extend2 AS INTEGER) IN "
                            "(SELECT value FROM json_each(?1)))"),
                        {ReimburseIdList::json(rids)});
                    // The references have to be gathered before deleteBillsDB, since they are
                    // stored only in the rows it removes. One photos column can hold several,
                    // separated by commas.
                    for (const SqlRow &row : photoRows) {
                        for (const QString &reference :
                             row.optText(QStringLiteral("photos")).value_or(QString()).split(u',', Qt::SkipEmptyParts))
                            images.append(reference.trimmed());
                    }
                    BillController::instance().deleteBillsDB(rids);
                }
            } else {
                // The bills stay and merely lose their group. Rows with an sBid are flagged
                // unsync, the others keep the flag they had; the other updates in this code follow
                // the same pattern.
                sql.execute(QStringLiteral("UPDATE bill_record SET reimburseGroup = NULL, unsync = CASE WHEN "
                                           "IFNULL(sBid, '') != '' THEN 1 ELSE unsync END WHERE reimburseGroup = ?1"),
                            {id});
            }
            sql.execute(QStringLiteral("DELETE FROM common_group WHERE cmgid = ?1"), {id});
        });
        if (group.bean.icon && !group.bean.icon->trimmed().isEmpty())
            images.append(*group.bean.icon);
        // SkipEmptyParts lets a piece made of blanks through, and trimming turns it into an empty
        // reference, which is removed here.
        images.removeAll(QString());
        deleteRemoteImages(images);
        database.changeListener().announce(QStringLiteral("bill_record"));
        database.changeListener().announce(QStringLiteral("common_group"));
        // The event carries no ids, whether the bills were deleted or detached, so receivers
        // cannot tell from it which ones are affected.
        AppEventBus::instance().post(EventBill {BillChange::deleted, {}});
        return true;
    } catch (const std::exception &error) {
        logError(QStringLiteral("disbandReimburseGroup"), QString::fromUtf8(error.what()));
        return false;
    }
}

// Archiving sets del to 1 and leaves the bills untouched. The bean returned by the manager
// replaces the caller's, so the group passed in shows the stored state.
void ReimburseController::archiveGroup(ReimburseGroup &group)
{
    group.bean.del = 1;
    group.bean = CommonGroupManager::instance().updateGroup(group.bean);
}

void ReimburseController::unarchiveGroup(ReimburseGroup &group)
{
    // Back to unset rather than 0, the counterpart of the 1 set by archiveGroup.
    group.bean.del.reset();
    group.bean = CommonGroupManager::instance().updateGroup(group.bean);
}

// Takes back the reimbursement of the selected bills and returns the rids of the linked bills it
// deleted. The selected bills themselves stay; their refund columns are cleared, as are those of
// their combined parts.
QList<qint64> ReimburseController::cancelReimburse(const QList<qint64> &selectedIds)
{
    QList<qint64> toClear;
    QList<qint64> toDelete;
    QStringList photos;
    const BillController &bills = BillController::instance();
    for (const qint64 rid : selectedIds) {
        std::optional<BillBean> bill = bills.billOf(rid);
        if (!bill)
            continue;
        const qint64 tid = bill->tid.value_or(0);
        // Fee, refund and money-back bills cannot be cancelled themselves; they go only as
        // children of a selected bill. Rids that are no longer found are skipped as well.
        if (tid == kFeeTid || tid == kRefundTid || tid == kMoneyBackTid)
            continue;
        bill->loadRelateBills();
        ReimburseIdList::appendUnique(toClear, rid);
        if (bill->combine && !bill->combine->isEmpty()) {
            for (const qint64 part : JsonKinds::idList(bill->combine))
                ReimburseIdList::appendUnique(toClear, part);
        }
        // A child's pictures are noted now because its row is gone by the time they are deleted.
        for (const BillBean &child : bill->refundBills) {
            photos.append(child.photoUrls());
            if (child.rid)
                ReimburseIdList::appendUnique(toDelete, *child.rid);
        }
    }
    SqlConnection &sql = dbInstance().database();
    sql.transaction([&] {
        const SqlArgs deleted {ReimburseIdList::json(toDelete)};
        sql.execute(QStringLiteral("DELETE FROM bill_record WHERE rid IN (SELECT value FROM json_each(?1))"), deleted);
        // Both columns are cleared in the same transaction as the deletion, otherwise extend2
        // would go on naming bills that no longer exist.
        sql.execute(QStringLiteral("UPDATE bill_record SET refundAmount = NULL, extend2 = NULL, unsync = CASE WHEN "
                                   "IFNULL(sBid, '') != '' THEN 1 ELSE unsync END "
                                   "WHERE rid IN (SELECT value FROM json_each(?1))"),
                    {ReimburseIdList::json(toClear)});
        sql.execute(QStringLiteral("DELETE FROM bill_member_rel WHERE billId IN (SELECT value FROM json_each(?1))"),
                    deleted);
        sql.execute(QStringLiteral("DELETE FROM bill_tag_rel WHERE billId IN (SELECT value FROM json_each(?1))"),
                    deleted);
    });
    deleteRemoteImages(photos);
    announceBills();
    // The event names only the deleted bills; the cleared ones are covered by the table
    // announcement before it.
    AppEventBus::instance().post(EventBill {BillChange::deleted, toDelete});
    return toDelete;
}

void ReimburseController::moveBillsToGroup(const QList<qint64> &selectedIds, qint64 cmgid)
{
    QList<qint64> ids = selectedIds;
    SqlConnection &sql = dbInstance().database();
    // Linked bills move along with the selected ones. Left behind, a money-back bill would still
    // count as reimbursed in the old group's getGroupStats while its origin counts in the new one.
    // The link is followed in both directions: a selected money-back bill brings its origin.
    for (const SqlRow &row :
         sql.rawQuery(QStringLiteral("SELECT extend2 FROM bill_record WHERE rid IN (SELECT value FROM json_each(?1))"),
                      {ReimburseIdList::json(selectedIds)})) {
        for (const qint64 id : JsonKinds::idList(row.optText(QStringLiteral("extend2"))))
            ReimburseIdList::appendUnique(ids, id);
    }
    // Zero stands for no bill, so it is kept out of both the update and the event.
    ids.removeAll(0);
    sql.execute(QStringLiteral("UPDATE bill_record SET reimburseGroup = ?1, unsync = CASE WHEN IFNULL(sBid, '') != '' "
                               "THEN 1 ELSE unsync END WHERE rid IN (SELECT value FROM json_each(?2))"),
                {cmgid, ReimburseIdList::json(ids)});
    announceBills();
    AppEventBus::instance().post(EventBill {BillChange::updatedMany, ids});
}

void ReimburseController::updateCombinedReimburse(const QList<qint64> &rids, CombinedColumn column,
                                                  std::optional<qint64> value)
{
    if (rids.isEmpty())
        return;
    // A missing value is bound as a default SqlValue, which keeps it apart from a real 0.
    const SqlValue bound = value ? SqlValue(*value) : SqlValue();
    // Only these fixed column names are ever written into the statement.
    const QString sql = column == CombinedColumn::bid
        ? QStringLiteral("UPDATE bill_record SET bid = ?1, unsync = CASE WHEN IFNULL(sBid, '') != '' THEN 1 ELSE "
                         "unsync END WHERE rid IN (SELECT value FROM json_each(?2))")
        : QStringLiteral("UPDATE bill_record SET cid = ?1, unsync = CASE WHEN IFNULL(sBid, '') != '' THEN 1 ELSE "
                         "unsync END WHERE rid IN (SELECT value FROM json_each(?2))");
    dbInstance().database().execute(sql, {bound, ReimburseIdList::json(rids)});
    announceBills();
    AppEventBus::instance().post(EventBill {BillChange::updatedOne, rids});
}

// Deletes exactly the given bills and first takes each one out of the bill it pays back. Returns
// the deleted rids, or an empty list, with nothing written or announced, when no bill has one.
QList<qint64> ReimburseController::deleteCombinedReimburse(const QList<BillBean> &group)
{
    // A copy, so clearing the combine fields below does not reach the caller's list.
    QList<BillBean> doomed = group;
    QList<qint64> ids;
    for (BillBean &bill : doomed) {
        // Cleared so that the deletion takes exactly these bills.
        bill.combine.reset();
        bill.combineBills.reset();
        if (bill.rid)
            ReimburseIdList::appendUnique(ids, *bill.rid);
    }
    if (ids.isEmpty())
        return {};
    const BillController &controller = BillController::instance();
    dbInstance().database().transaction([&] {
        for (const BillBean &bill : doomed) {
            // Read inside the transaction, so a paid-back bill shared by
            // several of the group sees the earlier removals.
            std::optional<BillBean> origin = bill.originBill();
            // A bill without an origin has nothing to settle here but is still deleted below.
            if (!origin || !bill.rid)
                continue;
            origin->removeRefundOrBaoxiao(*bill.rid);
        }
        // Throwing inside the transaction ties the origins' changes to the deletion. The exception
        // goes on to the caller, and neither the announcement nor the event is sent.
        if (!controller.deleteBills(doomed, false))
            throw AppException(QStringLiteral("操作失败"));
    });
    announceBills();
    AppEventBus::instance().post(EventBill {BillChange::deleted, ids});
    return ids;
}

// Picks the way to spread by comparing the received sum with the bills' total, negative bills
// included. For 100 and 50, receiving 150 is equal, 180 is an excess and 100 a shortfall. The
// caller's list can come back shorter, but only in the equal case.
ReimburseShareMap ReimburseController::spreadShares(QList<BillBean> &bills, double received)
{
    ReimburseShareMap map;
    double total = 0;
    for (const BillBean &bill : bills)
        total += bill.realAmount();
    const double difference = received - total;
    // Tested first, so that rounding noise, as in 0.1 + 0.2 against 0.3, is not taken for an
    // excess or a shortfall.
    if (NumExtension::isZero(difference))
        spreadEqual(bills, map);
    else if (difference > 0)
        spreadExcess(bills, received, map);
    else
        spreadShortfall(bills, received, map);
    return map;
}

// Checks the whole batch, builds the money-back bills in memory, then inserts and links them in
// one transaction. Failures are thrown as exceptions; shares that are all zero end it quietly
// without a write.
void ReimburseController::multiRemiburse(QList<BillBean> bills, const ReimburseShareMap &shares,
                                         std::optional<qint64> cid, const QDateTime &billTime)
{
    auto shareFor = [&](qint64 rid) -> double {
        for (const auto &[key, value] : shares) {
            if (key == rid)
                return value;
        }
        // A bill that the map does not name counts as a zero share and gets no money-back bill.
        return 0.0;
    };
    for (const auto &entry : shares) {
        // A negative share within rounding noise passes here and is then skipped as zero further
        // down.
        if (entry.second < 0 && !NumExtension::isZero(entry.second))
            throw AppException(QStringLiteral("金额不能小于0"));
    }
    for (const BillBean &bill : bills) {
        // Books of type 1 need a payer and members on every bill, even one whose share is zero. A
        // single bill lacking them stops the batch before anything is written.
        if (bill.book().bookType.value_or(0) != 1)
            continue;
        if (bill.payerMid() == 0)
            throw AppException(QStringLiteral("AA账本收款人为必填项"));
        if (!bill.members || bill.members->members.isEmpty())
            throw AppException(QStringLiteral("AA账本成员为必填项"));
    }

    // Bills of shared books get no money-back bill here; leaving them out
    // before the insert keeps every money-back bill paired with its origin.
    const BookManager &books = BookManager::instance();
    // These two lists run in parallel: moneyBacks[i] pays back origins[i]. Later steps rely on
    // that index, so add to both or to neither.
    QList<BillBean> moneyBacks;
    QList<BillBean> origins;
    for (const BillBean &bill : bills) {
        const double share = shareFor(bill.rid.value_or(0));
        if (NumExtension::isZero(share) || books.bookOf(bill.bid.value_or(1)).isShare())
            continue;
        moneyBacks.append(moneyBackBillOf(bill, share, cid, billTime));
        origins.append(bill);
    }
    if (moneyBacks.isEmpty())
        return;
    // A bill paid back for the first time, alone in the batch and without
    // combined parts: the refunds' spread below gives its money-back bill the
    // bill's own amount (none below zero) as its refund amount. Given at the
    // insert, the money-back bills are not written a second time.
    QHash<qint64, int> timesListed;
    for (const BillBean &origin : std::as_const(origins))
        ++timesListed[origin.rid.value_or(0)];
    for (qsizetype i = 0; i < origins.size(); ++i) {
        const BillBean &origin = origins.at(i);
        // A bill already linked, combined or listed twice needs the full recalculation below, so
        // its refund amount is not set in advance.
        if (hasText(origin.extend2) || hasText(origin.combine) || timesListed.value(origin.rid.value_or(0)) != 1)
            continue;
        const double paid = origin.amount.value_or(0.0);
        moneyBacks[i].refundAmount = std::max(paid, 0.0);
    }

    const BillController &controller = BillController::instance();
    dbInstance().database().transaction([&] {
        // The size is noted beforehand because the check after the insert also covers the list
        // itself. Ids are matched by position, so a single missing one would link money-back bills
        // to the wrong origins.
        const qsizetype sent = moneyBacks.size();
        const QList<qint64> ids = controller.insertBills(moneyBacks);
        if (ids.size() != sent || moneyBacks.size() != sent)
            throw AppException(QStringLiteral("报销失败"));
        QList<BillBean> toSave;
        // Keeps one entry per rid, with the latest state winning. A bill touched by several
        // origins is thus saved once, as the last recalculation left it.
        auto collect = [&](const BillBean &bill) {
            for (BillBean &saved : toSave) {
                if (saved.rid == bill.rid) {
                    saved = bill;
                    return;
                }
            }
            toSave.append(bill);
        };
        for (qsizetype i = 0; i < origins.size(); ++i) {
            moneyBacks[i].rid = ids.at(i);
            BillBean &origin = origins[i];
            // Appends the new id to those already linked, in their old order and without zeros or
            // repeats: 12, 12, 0 and a new 40 become 12, 40. This has to be finished for all
            // origins before their refunds are read.
            std::set<qint64> linked;
            QList<qint64> ordered;
            for (const qint64 id : JsonKinds::idList(origin.extend2)) {
                if (id != 0 && linked.insert(id).second)
                    ordered.append(id);
            }
            if (linked.insert(ids.at(i)).second)
                ordered.append(ids.at(i));
            origin.extend2 = JsonKinds::idListText(ordered);
        }
        // Every origin's refunds in one reading rather than one a bill.
        const std::optional<QHash<qint64, BillBean>> refunds = controller.refundsOfBills(origins);
        // Stands in when the reading yields nothing, so recalculateRefundAmount gets a valid
        // pointer either way.
        const QHash<qint64, BillBean> none;
        for (BillBean &origin : origins) {
            const QList<BillBean> touched = origin.recalculateRefundAmount(refunds ? &*refunds : &none);
            collect(origin);
            for (const BillBean &bill : touched)
                collect(bill);
        }
        // The refund columns change on bills spread over the years: their
        // sums move in grouped statements rather than by the triggers a bill.
        QList<qint64> saved;
        for (const BillBean &bill : std::as_const(toSave))
            saved.append(bill.rid.value_or(0));
        BillMonthSums::rewriteWithoutTriggers(dbInstance().database(), saved, [&] { controller.updateBills(toSave); });
        // Tag and member relations come last because they belong to bills whose rids were only
        // filled in after the insert. The batch is committed inside the transaction, so the
        // relations are written together with their bills.
        SqlBatch batch = dbInstance().database().batch();
        for (const BillBean &bill : moneyBacks) {
            BillOperations::buildTagRel(bill, &batch, false);
            MemberManager::instance().recreateBillMemberRel(bill, &batch);
        }
        batch.commit();
    });
}
