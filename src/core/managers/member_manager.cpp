#include "core/managers/member_manager.h"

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
