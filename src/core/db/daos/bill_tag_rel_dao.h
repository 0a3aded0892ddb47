#pragma once

#include "core/db/beans/bill_link_beans.h"
#include "core/db/daos/dao_base.h"

// Inserts `bill_tag_rel` links; announces nothing (the owners of the links
// announce the table themselves where watchers need it).
class BillTagRelDao : public DaoBase
{
public:
    BillTagRelDao(SqlConnection &connection, ChangeStream *changeListener);

    QList<qint64> insertsFn(const QList<BillTagRelBean> &links) const;

private:
    EntityAdapter<BillTagRelBean> adapter_;
};
