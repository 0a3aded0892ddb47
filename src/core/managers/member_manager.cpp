/*
 * Keeps the member list in memory, refreshed by a subscription to the member table, and maintains
 * bill_member_rel, the link rows between members and bills. Lookups scan the list, while the live
 * queries and membersOf read the database. The links repeat what each bill's own members value
 * says, so they are rebuilt by deleting a bill's rows and inserting them again. Methods that are
 * handed a batch only queue statements and leave commit and announcement to the caller; otherwise
 * they do both themselves.
 */
#include "core/managers/member_manager.h"

#include "common/errors.h"
#include "common/file_logger.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/member_dao.h"
#include "core/db/daos/placeholders.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/db/type_converters.h"
#include "core/managers/id_order.h"

namespace {

const QString kLinkTable = QStringLiteral("bill_member_rel");
// Arguments go in the order member, bill, amount. Both ids are integers, so swapped ones would not
// be noticed here.
const QString kInsertLink
    = QStringLiteral("INSERT INTO bill_member_rel (memberId, billId, amount) VALUES (?1, ?2, ?3)");

const MemberDao &memberDao()
{
    return dbInstance().dao<MemberDao>();
}

// The members text of a split: none for no member, the mid of a single one,
// else the JSON form.
std::optional<QString> membersText(const BillMembers &split)
{
    // None is stored as SQL NULL, which the "members IS NOT NULL" queries below rely on to pass
    // over bills without a split.
    if (split.members.isEmpty())
        return std::nullopt;
    return BillMembersConverter::instance().encode(split);
}

} // namespace

MemberManager &MemberManager::instance()
{
    static MemberManager manager;
    return manager;
}

QCoro::Task<> MemberManager::init()
{
    // Cancelled before the reload, so a late delivery of the earlier subscription cannot overwrite
    // the fresh list.
    subscription_.cancel();
    // Fills the list at once, so that readers need not wait for the stream to deliver.
    reload();
    subscription_.follow(memberDao().membersStream(),
                         [this](const QList<MemberBean> &members) { members_.set(members); });
    // Nothing is awaited; this statement is what makes the function a coroutine.
    co_return;
}

void MemberManager::reload()
{
    members_.set(memberDao().members());
}

// Finds members marked del as well, unlike shares and locals.
std::optional<MemberBean> MemberManager::memberOf(qint64 mid) const
{
    for (const MemberBean &member : members()) {
        if (member.mid == mid)
            return member;
    }
    return std::nullopt;
}

std::optional<MemberBean> MemberManager::memberWithSMid(const QString &sMid) const
{
    for (const MemberBean &member : members()) {
        if (member.sMid == sMid)
            return member.deepCopy();
    }
    return std::nullopt;
}

// Both the user id and sBid must match; with several matches the first in list order wins.
std::optional<MemberBean> MemberManager::memberWithUserId(qint64 userId, const QString &sBid) const
{
    for (const MemberBean &member : members()) {
        if (member.userId == userId && member.sBid == sBid)
            return member;
    }
    return std::nullopt;
}

// Together with locals this splits the members not marked del into two lists: each of them is in
// exactly one.
QList<MemberBean> MemberManager::shares() const
{
    QList<MemberBean> result;
    for (const MemberBean &member : members()) {
        if (member.isShare() && !member.del)
            result.append(member);
    }
    return result;
}

QList<MemberBean> MemberManager::locals() const
{
    QList<MemberBean> result;
    for (const MemberBean &member : members()) {
        if (!member.isShare() && !member.del)
            result.append(member);
    }
    return result;
}

// Like the next two, a live query of its own, independent of the list in memory. The caller owns
// it and has to keep it for as long as it wants updates.
std::unique_ptr<WatchedQuery<QList<MemberBean>>> MemberManager::localMembers() const
{
    return memberDao().localMembersStream();
}

std::unique_ptr<WatchedQuery<QList<MemberBean>>> MemberManager::archiveMembers() const
{
    return memberDao().delMembersStream();
}

std::unique_ptr<WatchedQuery<QList<MemberBean>>> MemberManager::bookMembers(const QString &sBid) const
{
    return memberDao().bookMembersStream(sBid);
}

QList<MemberBean> MemberManager::membersOf(const QList<qint64> &mids) const
{
    // The ids travel as one JSON array in a single parameter, so the statement stays the same
    // however many there are and does not meet SQLite's limit on bound values.
    return readInIdOrder(QStringLiteral("SELECT * FROM member WHERE mid IN (SELECT value FROM json_each(?1))"), mids,
                         &MemberBean::mid, &MemberDao::fromRow);
}

// Works on a copy: after an insert only the returned member carries the new mid, so the caller
// must go on with that one. Otherwise saving the old one again would insert a second row.
MemberBean MemberManager::updateMember(MemberBean member)
{
    if (member.mid)
        memberDao().updateFn(member);
    else
        member.mid = memberDao().insertFn(member);
    return member;
}

void MemberManager::updateMembers(const QList<MemberBean> &members)
{
    if (members.isEmpty())
        return;
    // The first member decides for the whole list, so a list must hold either only stored members
    // or only new ones.
    if (members.first().mid)
        memberDao().updatesFn(members);
    else
        memberDao().insertsFn(members);
}

bool MemberManager::isMemberUsing(const MemberBean &member) const
{
    // Asks the link table alone and not the members text of the bills, so the answer is as current
    // as the links are. One row is enough to know.
    return !dbInstance()
                .database()
                .rawQuery(QStringLiteral("SELECT 1 FROM bill_member_rel WHERE memberId = ?1 LIMIT 1"),
                          {SqlValue(member.mid)})
                .isEmpty();
}

void MemberManager::recreateBillMemberRel(const BillBean &bill, SqlBatch *batch) const
{
    try {
        // A link needs the bill's id; queuing one without it would only make
        // the caller's commit fail.
        if (!bill.rid)
            throw StateError(QStringLiteral("the bill has no id"));
        // Declared outside the if so that the batch lives until the commit. With the pointer
        // redirected to it, the statements below are the same in both cases.
        std::optional<SqlBatch> own;
        if (!batch) {
            own.emplace(DB::instance().sql().batch());
            batch = &*own;
        }
        const qint64 rid = *bill.rid;
        // Deleted before inserting, so members who left the split lose their link and a repeated
        // call adds no second one. Bill 7 with member 1 at 30 and member 2 at 20 ends with just
        // (1, 7, 30) and (2, 7, 20); without members it ends with none.
        batch->execute(QStringLiteral("DELETE FROM bill_member_rel WHERE billId = ?1"), {rid});
        if (bill.members) {
            for (const BillMember &member : bill.members->members)
                batch->execute(kInsertLink, {member.mid, rid, member.amount});
        }
        // Announced only after the commit, because listeners read the table again. A caller's
        // batch is not committed yet, so here nothing is announced for it.
        if (own) {
            own->commit();
            DB::instance().streamController().announce(kLinkTable);
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("recreateBillMemberRel"), error);
    }
}

void MemberManager::deleteMemberRels(const QList<qint64> &rids, SqlBatch *batch) const
{
    if (rids.isEmpty())
        return;
    const QString sql = QStringLiteral("DELETE FROM bill_member_rel WHERE billId IN (SELECT value FROM json_each(?1))");
    const SqlArgs args {idListJson(rids)};
    // Outside the try: an exception while queuing reaches the caller, who owns the batch, whereas
    // a failure of the direct path below is only logged.
    if (batch) {
        batch->execute(sql, args);
        return;
    }
    try {
        AppDatabase &database = dbInstance();
        // No announcement when no row was deleted, which spares the watching queries a needless
        // read.
        if (database.database().execute(sql, args) > 0)
            database.changeListener().announce(kLinkTable);
    } catch (const std::exception &error) {
        logError(QStringLiteral("deleteMemberRels"), error);
    }
}

void MemberManager::rebuildServerMemberRels(const QStringList &sRids) const
{
    try {
        SqlConnection &sql = DB::instance().sql();
        SqlBatch batch = sql.batch();
        if (!sRids.isEmpty()) {
            // Each server id is bound as a value of its own, so the placeholder count must equal
            // the size of this list.
            SqlArgs ids;
            for (const QString &sRid : sRids)
                ids.append(sRid);
            const QList<SqlRow> bills = sql.rawQuery(QStringLiteral("SELECT rid, members, amount FROM bill_record "
                                                                    "WHERE members IS NOT NULL AND sRid IN (%1)")
                                                         .arg(numberedPlaceholders(ids.size())),
                                                     ids);
            if (!bills.isEmpty()) {
                // Runs parallel to bills: rids[i] belongs to bills[i] in the loop below, so every
                // row has to append exactly one value.
                QList<qint64> rids;
                for (const SqlRow &bill : bills)
                    rids.append(bill.optInteger(QStringLiteral("rid")).value_or(0));
                // Queued ahead of the inserts in the same batch; the other way round it would
                // delete the new links.
                deleteMemberRels(rids, &batch);
                for (qsizetype i = 0; i < bills.size(); ++i) {
                    const std::optional<BillMembers> split
                        = BillMembersConverter::instance().decode(bills[i].optText(QStringLiteral("members")));
                    // A bill whose text gives no split gets no new links.
                    if (split)
                        addServerMemberRels(batch, rids[i], *split,
                                            bills[i].optReal(QStringLiteral("amount")).value_or(0.0));
                }
            }
        }
        // Runs for an empty id list too, and clears the links of bills that no longer exist.
        batch.execute(QStringLiteral("DELETE FROM bill_member_rel WHERE billId NOT IN (SELECT rid FROM bill_record)"));
        batch.commit();
        DB::instance().streamController().announce(kLinkTable);
    } catch (const std::exception &error) {
        logError(QStringLiteral("rebuildServerMemberRels"), error);
    }
}

void MemberManager::addServerMemberRels(SqlBatch &batch, qint64 rid, const BillMembers &split, double billAmount)
{
    // A single member carries the whole bill.
    const bool alone = split.members.size() == 1;
    for (const BillMember &member : split.members)
        batch.execute(kInsertLink, {member.mid, rid, alone ? billAmount : member.amount});
}

// Returns false after logging when something threw.
bool MemberManager::deleteMember(qint64 mid, bool markUnsync)
{
    try {
        SqlConnection &sql = DB::instance().sql();
        QList<qint64> billIds;
        // The links lead to the bills concerned, which saves decoding the members text of every
        // bill. They must be read before they are deleted below.
        for (const SqlRow &link :
             sql.rawQuery(QStringLiteral("SELECT billId FROM bill_member_rel WHERE memberId = ?1"), {mid}))
            billIds.append(link.integer(QStringLiteral("billId")));
        const QList<SqlRow> bills
            = sql.rawQuery(QStringLiteral("SELECT rid, members FROM bill_record "
                                          "WHERE members IS NOT NULL AND rid IN (SELECT value FROM json_each(?1))"),
                           {idListJson(billIds)});

        SqlBatch batch = sql.batch();
        // Without markUnsync the unsync column keeps the value it has; it is not cleared.
        const QString setMembers = markUnsync
            ? QStringLiteral("UPDATE bill_record SET members = ?1, unsync = 1 WHERE rid = ?2")
            : QStringLiteral("UPDATE bill_record SET members = ?1 WHERE rid = ?2");
        qsizetype changedBills = 0;
        for (const SqlRow &bill : bills) {
            std::optional<BillMembers> split
                = BillMembersConverter::instance().decode(bill.optText(QStringLiteral("members")));
            if (!split)
                continue;
            // The member has to be out before computeMemberAmount, so that the amounts are worked
            // out for those who remain.
            split->members.removeIf([mid](const BillMember &member) { return member.mid == mid; });
            split->computeMemberAmount();
            // When nobody remains, membersText gives none and the column becomes NULL; with one
            // left it holds just that mid.
            batch.execute(setMembers, {SqlValue(membersText(*split)), bill.value(QStringLiteral("rid"))});
            ++changedBills;
        }
        batch.execute(QStringLiteral("DELETE FROM bill_member_rel WHERE memberId = ?1"), {mid});
        batch.execute(QStringLiteral("DELETE FROM member WHERE mid = ?1"), {mid});
        // Up to here the changes were only queued. Bills, links and member change with this
        // commit, so the announcements have to follow it.
        batch.commit();

        ChangeStream &changes = DB::instance().streamController();
        changes.announce(QStringLiteral("member"));
        changes.announce(kLinkTable);
        // Views of the bills need to read again only if the split of at least one bill was
        // rewritten.
        if (changedBills > 0)
            changes.announce(QStringLiteral("bill_record"));
        return true;
    } catch (const std::exception &error) {
        logError(QStringLiteral("deleteMember"), error);
        return false;
    }
}
