/*
 * Declares an insert-only DAO: links go in as a list through one adapter, and the adapter's ids
 * come out.
 */
#pragma once

#include "core/db/beans/bill_link_beans.h"
#include "core/db/daos/dao_base.h"

// Inserts `bill_member_rel` links; announces nothing.
class BillMemberRelDao : public DaoBase
{
public:
    BillMemberRelDao(SqlConnection &connection, ChangeStream *changeListener);

    QList<qint64> insertsFn(const QList<BillMemberRel> &links) const;

private:
    EntityAdapter<BillMemberRel> adapter_;
};
