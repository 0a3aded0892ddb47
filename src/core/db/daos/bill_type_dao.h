#pragma once

#include "core/db/beans/bill_type_bean.h"
#include "core/db/daos/dao_base.h"

// `bill_type` rows as BillTypeBean; every column may be NULL.
class BillTypeDao : public DaoBase
{
public:
    BillTypeDao(SqlConnection &connection, ChangeStream *changeListener);

    static BillTypeBean fromRow(const SqlRow &row);
    static SqlRecord toRow(const BillTypeBean &type);

    QList<BillTypeBean> findAllBillType() const;
    std::unique_ptr<WatchedQuery<QList<BillTypeBean>>> findAllBillTypeAsStream() const;

    qint64 insertFn(const BillTypeBean &type) const;
    // The rows in one statement batch, each with the tid it holds.
    void insertsFn(const QList<BillTypeBean> &types) const;
    qint64 updatesFn(const QList<BillTypeBean> &types) const;
    void deleteFn(const BillTypeBean &type) const;

private:
    EntityAdapter<BillTypeBean> adapter_;
};
