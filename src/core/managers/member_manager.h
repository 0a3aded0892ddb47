#pragma once

#include "core/db/beans/member_bean.h"

#include <QList>

#include <optional>

// The process-wide cache of members; loading is the caller's.
class MemberManager
{
public:
    static MemberManager &instance();

    void setMembers(const QList<MemberBean> &members) { members_ = members; }
    std::optional<MemberBean> memberOf(qint64 mid) const;
    // Not deleted members of shared books, and of no shared book.
    QList<MemberBean> shares() const;
    QList<MemberBean> locals() const;

private:
    MemberManager() = default;
    QList<MemberBean> members_;
};
