#pragma once

#include "core/db/beans/installment_bean.h"
#include "core/db/daos/dao_base.h"

// Table `installment`: installment and mortgage plans; state 0 is running.
class InstallmentDao : public DaoBase
{
public:
    InstallmentDao(SqlConnection &connection, ChangeStream *changeListener);

    std::unique_ptr<WatchedQuery<QList<InstallmentBean>>> allOf(qint64 state) const;
    // The first result of allOf, read at once.
    QList<InstallmentBean> ofState(qint64 state) const;
    std::unique_ptr<WatchedQuery<std::optional<InstallmentBean>>> ofStream(qint64 insId) const;
    // The first result of ofStream, read at once.
    std::optional<InstallmentBean> of(qint64 insId) const;

    qint64 insertFn(const InstallmentBean &plan) const;
    void updateFn(const InstallmentBean &plan) const;
    void updatesFn(const QList<InstallmentBean> &plans) const;
    void deleteFn(const InstallmentBean &plan) const;

    static InstallmentBean fromRow(const SqlRow &row);
    static SqlRecord toRow(const InstallmentBean &plan);

private:
    EntityAdapter<InstallmentBean> adapter_;
};
