#include "core/managers/member_manager.h"

#include "core/db/sql_connection.h"

MemberManager &MemberManager::instance()
{
    static MemberManager manager;
    return manager;
}

std::optional<MemberBean> MemberManager::memberOf(qint64 mid) const
{
    for (const MemberBean &member : members_) {
        if (member.mid == mid)
            return member;
    }
    return std::nullopt;
}

QList<MemberBean> MemberManager::shares() const
{
    QList<MemberBean> result;
    for (const MemberBean &member : members_) {
        if (member.isShare() && !member.del)
            result.append(member);
    }
    return result;
}

QList<MemberBean> MemberManager::locals() const
{
    QList<MemberBean> result;
    for (const MemberBean &member : members_) {
        if (!member.isShare() && !member.del)
            result.append(member);
    }
    return result;
}

void MemberManager::recreateBillMemberRel(const BillBean &bill, SqlBatch &batch) const
{
    if (!bill.rid)
        return;
    const SqlValue rid(*bill.rid);
    batch.execute(QStringLiteral("DELETE FROM bill_member_rel WHERE billId = ?1"), {rid});
    if (!bill.members)
        return;
    for (const BillMember &member : bill.members->members) {
        batch.execute(
            QStringLiteral("INSERT OR REPLACE INTO bill_member_rel (memberId, billId, amount) VALUES (?1, ?2, ?3)"),
            {SqlValue(member.mid), rid, SqlValue(member.amount)});
    }
}
