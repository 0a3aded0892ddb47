#pragma once

#include "core/db/beans/bill_bean.h"

class SqlBatch;

// The member links of bills, as far as the record operations need them.
class MemberManager
{
public:
    static MemberManager &instance();

    // Queues, in `batch`, the replacement of the bill's `bill_member_rel` rows
    // by one row per member of its split; the caller commits.
    void recreateBillMemberRel(const BillBean &bill, SqlBatch &batch) const;

private:
    MemberManager() = default;
};
