/*
 * Declares watched and immediate reads of the groups, and writes that find their row by cmgid.
 */
#pragma once

#include "core/db/beans/common_group_bean.h"
#include "core/db/daos/dao_base.h"

// `common_group` rows (merchants, contacts, reimbursement projects, shopping
// lists) as CommonGroupBean.
class CommonGroupDao : public DaoBase
{
public:
    CommonGroupDao(SqlConnection &connection, ChangeStream *changeListener);

    static CommonGroupBean fromRow(const SqlRow &row);
    static SqlRecord toRow(const CommonGroupBean &group);

    // The optional covers a cmgid that no row has, such as that of a group deleted while it is
    // watched.
    std::unique_ptr<WatchedQuery<std::optional<CommonGroupBean>>> ofCmgid(qint64 cmgid) const;
    // The same rows in the same order as allStream, read once.
    QList<CommonGroupBean> all() const;
    std::unique_ptr<WatchedQuery<QList<CommonGroupBean>>> allStream() const;

    qint64 insertFn(const CommonGroupBean &group) const;
    void updateFn(const CommonGroupBean &group) const;
    void updatesFn(const QList<CommonGroupBean> &groups) const;
    void deleteFn(const CommonGroupBean &group) const;

private:
    EntityAdapter<CommonGroupBean> adapter_;
};
