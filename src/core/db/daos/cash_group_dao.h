/*
 * Declares reads of all account groups, watched or at once, and writes that find their group by
 * cgid.
 */
#pragma once

#include "core/db/beans/cash_group_bean.h"
#include "core/db/daos/dao_base.h"

// `cash_group` rows (account groups) as CashGroupBean.
class CashGroupDao : public DaoBase
{
public:
    CashGroupDao(SqlConnection &connection, ChangeStream *changeListener);

    static CashGroupBean fromRow(const SqlRow &row);
    static SqlRecord toRow(const CashGroupBean &group);

    std::unique_ptr<WatchedQuery<QList<CashGroupBean>>> all() const;
    // The first result of all, read at once.
    QList<CashGroupBean> allNow() const;

    qint64 insertFn(const CashGroupBean &group) const;
    void updateFn(const CashGroupBean &group) const;
    // Runs in one transaction, so a reordering of several groups is stored as a whole or not at
    // all.
    void updatesFn(const QList<CashGroupBean> &groups) const;
    void deleteFn(const CashGroupBean &group) const;

private:
    EntityAdapter<CashGroupBean> adapter_;
};
