#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/member_bean.h"

#include <QList>

#include <optional>

class SqlBatch;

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

    // Queues, in `batch`, the replacement of the bill's `bill_member_rel` rows
    // by one row per member of its split; the caller commits.
    void recreateBillMemberRel(const BillBean &bill, SqlBatch &batch) const;

private:
    MemberManager() = default;
    QList<MemberBean> members_;
};
